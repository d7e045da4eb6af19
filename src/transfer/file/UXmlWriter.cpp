/*
 * Makes XML names, escapes XML text and writes pugixml nodes back as text, and TXmlWriter uses
 * these to write one record element per row. BeforeWork fills in the default names and opens the
 * file. It then writes the declaration and the opening root tags and fixes RecordName, RootPath,
 * RecordIndent and WithoutRootName, which Write reads for every row. Write builds the row's text
 * in the chosen node mode and buffers it. AfterWork flushes the buffer, closes the roots in
 * reverse order and clears the per-run state. InitBySourceTableStruct must come before the rows,
 * as only it fills the node kinds that "As Origin XML" reads.
 */
#include "transfer/file/UXmlWriter.h"

#include <pugixml.hpp>
#include <set>
#include <vector>

#include "app/UDBUtil.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

// ---- names and texts ----

namespace {

// Both bounds are inclusive, so 0xD6 lies in {0xC0, 0xD6}.
bool InRanges(uint32_t c, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    for (const auto& [lo, hi] : ranges)
        if (c >= lo && c <= hi) return true;
    return false;
}

// XML name characters; characters beyond the basic plane are left out, as older parsers refuse
// them in names.
bool IsNameStartChar(uint32_t c) {
    // ':' is in neither list, so a colon is never a name character and MakeXmlName turns it into
    // "_".
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           InRanges(c, {{0xC0, 0xD6},
                        {0xD8, 0xF6},
                        {0xF8, 0x2FF},
                        {0x370, 0x37D},
                        {0x37F, 0x1FFF},
                        {0x200C, 0x200D},
                        {0x2070, 0x218F},
                        {0x2C00, 0x2FEF},
                        {0x3001, 0xD7FF},
                        {0xF900, 0xFDCF},
                        {0xFDF0, 0xFFFD}});
}

// Digits, '-', '.', U+00B7 and the combining ranges may follow a start character but not begin a
// name, so "a1" is a name and "1a" is not.
bool IsNameChar(uint32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           InRanges(c, {{0x300, 0x36F}, {0x203F, 0x2040}});
}

// This is the XML 1.0 Char set: it leaves out controls below 0x20 other than tab, LF and CR, the
// surrogates D800–DFFF, and FFFE/FFFF.
bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsValidXmlName(const std::string& name) {
    // An empty name is never valid; each code point is read by NextUtf8Char, which advances pos.
    if (name.empty()) return false;
    size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        const uint32_t c = NextUtf8Char(name, pos);
        if (!(first ? IsNameStartChar(c) : IsNameChar(c))) return false;
        first = false;
    }
    return true;
}

// Text escapes markup characters and CR; Attribute also escapes quotes, tab and LF; Cdata escapes
// nothing and only replaces characters XML cannot hold.
enum class TEscape { Text, Attribute, Cdata };

std::string Escape(const std::string& text, TEscape mode) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const uint32_t c = NextUtf8Char(text, pos);
        // A U+FFFD decoded from a single byte comes from an undecodable byte, and the encoded
        // replacement character is written for it instead of the raw byte. A real U+FFFD takes
        // three bytes and is copied as it stands.
        if (!IsXmlChar(c) || (c == kReplacementChar && pos - start == 1)) {
            AppendUtf8(out, kReplacementChar);
            continue;
        }
        if (mode == TEscape::Cdata) {
            out.append(text, start, pos - start);
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // CR is written as a reference in both modes, because a parser would turn a literal CR
            // into LF.
            case '\r': out += "&#13;"; break;
            // Only attribute values, which stand between double quotes here, need quotes escaped.
            // Tab and LF become references there because attribute value normalization would turn
            // them into spaces.
            case '"': out += mode == TEscape::Attribute ? "&quot;" : "\""; break;
            case '\'': out += mode == TEscape::Attribute ? "&apos;" : "'"; break;
            case '\t': out += mode == TEscape::Attribute ? "&#9;" : "\t"; break;
            case '\n': out += mode == TEscape::Attribute ? "&#10;" : "\n"; break;
            default: out.append(text, start, pos - start);
        }
    }
    return out;
}

std::string Cdata(const std::string& text) {
    // "]]>" would end the section early, so it is split across two sections: "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>", which reads back as "a]]" followed by ">b".
    return "<![CDATA[" + ReplaceAll(Escape(text, TEscape::Cdata), "]]>", "]]]]><![CDATA[>") + "]]>";
}

// The segments of a "/" path, each made an XML name.
std::vector<std::string> NameSegments(const std::string& path) {
    std::vector<std::string> segments = SplitString(path, "/");
    for (std::string& s : segments) s = MakeXmlName(s);
    return segments;
}

// How many leading segments the parent paths (all but the last segment) of a and b share.
size_t SharedParents(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t n = 0;
    while (n + 1 < a.size() && n + 1 < b.size() && a[n] == b[n]) ++n;
    return n;
}

// The walk is recursive. A processing instruction, declaration or doctype anywhere below refuses
// the tree, as does any element or attribute name that fails IsValidXmlName.
bool AllNamesValid(const pugi::xml_node& node) {
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pi || n.type() == pugi::node_declaration || n.type() == pugi::node_doctype)
            return false;
        if (n.type() != pugi::node_element) continue;
        if (!IsValidXmlName(n.name())) return false;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            if (!IsValidXmlName(a.name())) return false;
        if (!AllNamesValid(n)) return false;
    }
    return true;
}

// The one element of a value that is an element named name and parses as XML; empty otherwise.
bool ParseOwnElement(const std::string& value, const std::string& name, pugi::xml_document& doc,
                     pugi::xml_node& element) {
    // parse_fragment lets text and several top-level nodes parse, so the loop below can require
    // exactly one element.
    if (!doc.load_buffer(value.data(), value.size(), pugi::parse_default | pugi::parse_fragment,
                         pugi::encoding_utf8))
        return false;
    pugi::xml_node found;
    // Only whitespace text and comments may stand beside the element: "<a>x</a> <!--c-->" passes,
    // while "<a/>x" and "<a/><b/>" fail.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            if (found) return false;
            found = n;
        } else if (n.type() == pugi::node_pcdata && !Trim(n.value()).empty()) {
            return false;
        } else if (n.type() != pugi::node_pcdata && n.type() != pugi::node_comment) {
            return false;
        }
    }
    // The names are checked again by this file's own rules, so only names valid here are later
    // copied as markup.
    if (!found || name != found.name() || !IsValidXmlName(found.name()) || !AllNamesValid(doc)) return false;
    element = found;
    return true;
}

// Collects pugixml's print output into a string.
struct TStringWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

// Only text, CDATA and elements are written; comments and other nodes are dropped. The length
// limit is checked before each attribute and child, so the text can pass maxLength by one of them,
// but every opened tag is still closed.
void WriteNode(const pugi::xml_node& node, std::string& out, size_t maxLength) {
    const auto full = [&] { return maxLength > 0 && out.size() > maxLength; };
    switch (node.type()) {
        case pugi::node_pcdata: out += XmlEscapeText(node.value()); return;
        case pugi::node_cdata: out += Cdata(node.value()); return;
        case pugi::node_element: break;
        default: return;
    }
    out += "<";
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a && !full(); a = a.next_attribute())
        out += std::string(" ") + a.name() + "=\"" + XmlEscapeAttribute(a.value()) + "\"";
    out += ">";
    for (pugi::xml_node c = node.first_child(); c && !full(); c = c.next_sibling())
        WriteNode(c, out, maxLength);
    out += "</";
    out += node.name();
    out += ">";
}

// Elements reached from parent by the path segments, in document order.
void ElementsAt(pugi::xml_node parent, const std::vector<std::string>& path, size_t at,
                std::vector<pugi::xml_node>& out) {
    // Once every segment has been matched, parent is one of the results; for the path [a,b] this
    // means each b under each a.
    if (at == path.size()) {
        out.push_back(parent);
        return;
    }
    for (pugi::xml_node c = parent.child(path[at].c_str()); c; c = c.next_sibling(path[at].c_str()))
        ElementsAt(c, path, at + 1, out);
}

}  // namespace

std::string MakeXmlName(const std::string& name) {
    std::string out;
    size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        const size_t start = pos;
        const uint32_t c = NextUtf8Char(name, pos);
        // A first character that may only follow gets a "_" in front and is then kept: "1x" gives
        // "_1x".
        if (first && !IsNameStartChar(c) && IsNameChar(c)) out += "_";
        if (first ? IsNameStartChar(c) || IsNameChar(c) : IsNameChar(c))
            out.append(name, start, pos - start);
        else
            out += "_";
        first = false;
    }
    return out.empty() ? "_" : out;
}

std::string XmlEscapeText(const std::string& text) { return Escape(text, TEscape::Text); }
std::string XmlEscapeAttribute(const std::string& text) { return Escape(text, TEscape::Attribute); }

std::string NodeToXmlText(const pugi::xml_node& node, size_t maxLength) {
    // A single childless child gives only its escaped text, so <v>abc</v> gives "abc" without
    // tags.
    pugi::xml_node only = node.first_child();
    if (only && !only.next_sibling() && !only.first_child())
        return only.type() == pugi::node_cdata ? Cdata(only.value()) : XmlEscapeText(only.value());
    if (!node.first_child() && !node.first_attribute()) return std::string();
    std::string out;
    WriteNode(node, out, maxLength);
    return out;
}

// ---- TXmlWriter ----

TXmlWriter::TXmlWriter() = default;
TXmlWriter::~TXmlWriter() = default;

// The node kinds are copied here because RowDocumentText reads them for every row.
void TXmlWriter::InitBySourceTableStruct(TTableStruct& tableStruct) {
    TFileWriter::InitBySourceTableStruct(tableStruct);
    ColumnNodeKinds.Assign(tableStruct.FieldProperties().NodeKinds);
}

std::string TXmlWriter::DeclarationEncoding() {
    const std::string code = EncodingCode();
    if (code == "ansi") return "windows-1252";
    // An empty encoding code is declared as UTF-8.
    if (code == "utf8" || code == "utf8bom" || code.empty()) return "UTF-8";
    if (code == "ucs2le") return "UTF-16";
    if (code == "ucs2be") return "UTF-16BE";
    if (code == "iso88591") return "ISO-8859-1";
    if (code == "iso88592") return "ISO-8859-2";
    if (code == "iso885915") return "ISO-8859-15";
    // EncodingName is set to "utf8" so that an unknown code leaves the file in the encoding the
    // declaration names.
    EncodingName = "utf8";
    return "UTF-8";
}

void TXmlWriter::BeforeWork() {
    RowDocument = std::make_unique<pugi::xml_document>();
    RecordIndent.clear();
    if (FieldNodeType.empty()) FieldNodeType = "Child Element";
    if (RootName.empty()) RootName = "DataSet";
    if (RecordName.empty()) RecordName = SourceTableName.empty() ? "Record" : SourceTableName;
    // A name given from outside is made valid as well; BeforeWork runs this after the defaults
    // have been filled in.
    RecordName = MakeXmlName(RecordName);
    RootPath.Clear();
    // RootName "Data/Rows" gives RootPath [Data, Rows], which is written as "<Data>" and
    // "\t<Rows>" on their own lines.
    for (const std::string& part : NameSegments(RootName)) RootPath.Add(part);
    OpenFile();
    const std::string encoding = DeclarationEncoding();
    if (!WithoutXmlHeader) WriteText("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n");
    // RootName is compared unchanged, and its one segment is compared in its made-name form;
    // either match drops the root wrapper.
    if (RootName == RecordName || (RootPath.Count() == 1 && RootPath[0] == RecordName))
        WithoutRootName = true;
    if (!WithoutRootName) {
        // RecordIndent is as deep as the innermost root: one tab for [Data, Rows]. Records go one
        // tab deeper (see Write).
        RecordIndent.assign(RootPath.Count() - 1, '\t');
        std::string text;
        for (size_t i = 0; i < RootPath.Count(); ++i)
            text += std::string(i, '\t') + "<" + RootPath[i] + ">\r\n";
        WriteText(text);
    }
    NewRecord();
}

std::string TXmlWriter::MemberText(size_t index, const std::string& prev, const std::string& next) {
    const std::string& column = FieldNames[index];
    const std::string value = index < Values.Count() ? Values[index] : std::string();
    // mi is the indent of a member: one level inside the record element.
    const std::string mi = WithoutRootName ? "\t" : RecordIndent + "\t\t";
    // Field types are kept under the source names.
    bool lob = false;
    // The field type is looked up under both the target name and the source name, because the
    // types are kept under the source names.
    for (const std::string& n :
         {column, index < SourceFieldNames.Count() ? SourceFieldNames[index] : std::string()}) {
        const auto it = FieldTypes.find(n);
        if (it != FieldTypes.end() && IsLobFieldType(it->second)) lob = true;
    }
    // Paths below the record: a leading record name is not a level of its own.
    const auto below = [&](const std::string& name) {
        // With RecordName "Record", the column "Record/a/b" gives "a/b", while "Record" alone
        // stays as it is.
        return name != RecordName && StartsStr(RecordName + "/", name) ? name.substr(RecordName.size() + 1)
                                                                       : name;
    };
    const std::string path = below(column);
    const std::vector<std::string> segments = NameSegments(path);
    const std::string leaf = segments.back();
    std::string valueText;
    pugi::xml_document fragment;
    pugi::xml_node element;
    if (lob) {
        // A non-empty LOB value goes into CDATA padded with CR LF; an empty one gives an empty
        // element.
        if (!value.empty()) valueText = "\r\n" + Cdata("\r\n" + value + "\r\n") + "\r\n    ";
    } else if ((StartsStr("<" + leaf + ">", value) || StartsStr("<" + leaf + " ", value)) &&
               ParseOwnElement(value, leaf, fragment, element)) {
        TStringWriter inner;
        // Only the parsed element's children are printed, tab-indented by pugixml. Each non-blank
        // line is placed one level deeper than the member, between tags written here.
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
            c.print(inner, "\t", pugi::format_indent | pugi::format_skip_control_chars, pugi::encoding_utf8);
        for (const std::string& line : SplitString(ReplaceAll(inner.Text, "\r\n", "\n"), "\n"))
            if (!Trim(line).empty()) valueText += mi + "\t" + line + "\r\n";
        valueText += mi;
    } else {
        valueText = XmlEscapeText(value);
    }
    if (column.find('/') == std::string::npos)
        return mi + "<" + leaf + ">" + valueText + "</" + leaf + ">\r\n";
    if (column == RecordName) return valueText;
    // Nesting depends on column order: only parents shared with the neighbouring columns stay
    // open. For "a/b/x", "a/b/y", "a/z", the column "a/b/y" opens nothing (2 parents shared with
    // "a/b/x") and closes b (1 shared with "a/z"); "a/z" then closes a.
    const size_t k = segments.size() - 1;
    const size_t opened = prev.empty() ? 0 : SharedParents(NameSegments(below(prev)), segments);
    const size_t kept = next.empty() ? 0 : SharedParents(segments, NameSegments(below(next)));
    std::string text;
    for (size_t j = opened; j < k; ++j) text += mi + std::string(j, '\t') + "<" + segments[j] + ">\r\n";
    text += mi + std::string(k, '\t') + "<" + leaf + ">" + valueText + "</" + leaf + ">\r\n";
    for (size_t j = k; j-- > kept;) text += mi + std::string(j, '\t') + "</" + segments[j] + ">\r\n";
    return text;
}

std::string TXmlWriter::RowDocumentText() {
    // The document is reused for every row; reset drops the previous row's nodes.
    RowDocument->reset();
    pugi::xml_node root = RowDocument->append_child(RecordName.c_str());
    for (size_t i = 0; i < FieldNames.Count(); ++i) {
        const std::string& column = FieldNames[i];
        const std::string value = i < Values.Count() ? Values[i] : std::string();
        if (value.empty()) continue;
        // A column whose kind is neither "Attribute" nor "Element" is left out of this mode.
        const std::string kind = ColumnNodeKinds.Values(column);
        if (kind != "Attribute" && kind != "Element") continue;
        std::vector<std::string> parentPath = NameSegments(column);
        const std::string leaf = parentPath.back();
        parentPath.pop_back();
        pugi::xml_node parent = root;
        for (const std::string& s : parentPath) {
            pugi::xml_node child = parent.child(s.c_str());
            // The first existing child with a segment's name is reused, so columns with the same
            // parent path share one element.
            parent = child ? child : parent.append_child(s.c_str());
        }
        const bool several = value.find(';') != std::string::npos;
        const std::vector<std::string> parts =
            several ? SplitString(value, ";") : std::vector<std::string>{value};
        if (kind == "Attribute") {
            std::vector<pugi::xml_node> targets;
            // A value with ";" spreads its parts over the elements at the parent path, in document
            // order. Parts beyond the elements found are not written.
            if (several)
                ElementsAt(root, parentPath, 0, targets);
            else
                targets.push_back(parent);
            for (size_t j = 0; j < parts.size() && j < targets.size(); ++j) {
                pugi::xml_attribute a = targets[j].attribute(leaf.c_str());
                if (!a) a = targets[j].append_attribute(leaf.c_str());
                a.set_value(parts[j].c_str());
            }
            continue;
        }
        // Each part becomes its own element: "1;2" in column "a/b" gives <a><b>1</b><b>2</b></a>.
        // A part is copied as markup only when it is the leaf element itself and parses.
        for (const std::string& part : parts) {
            pugi::xml_document piece;
            pugi::xml_node element;
            if (StartsStr("<" + leaf, part) && EndsStr("</" + leaf + ">", part) &&
                ParseOwnElement(part, leaf, piece, element))
                parent.append_copy(element);
            else
                parent.append_child(leaf.c_str()).text().set(part.c_str());
        }
    }
    // Output is capped near 1 MiB (1048576 bytes). A row with no written values gives "", so its
    // line is only the indent.
    return NodeToXmlText(root, 1048576);
}

void TXmlWriter::Write() {
    // ri is the record indent, one tab deeper than the innermost root, or none without roots.
    const std::string ri = WithoutRootName ? std::string() : RecordIndent + "\t";
    const size_t n = FieldNames.Count();
    Line.clear();
    if (FieldNodeType == "Child Element") {
        Line = ri + "<" + RecordName + ">\r\n";
        // A column without a name is written under the name MakeXmlName gives it ("_").
        for (size_t i = 0; i < n; ++i)
            Line += MemberText(i, i > 0 ? FieldNames[i - 1] : std::string(),
                               i + 1 < n ? FieldNames[i + 1] : std::string());
        Line += ri + "</" + RecordName + ">\r\n";
    } else if (FieldNodeType == "Attribute") {
        Line = ri + "<" + RecordName + " ";
        std::set<std::string> used;
        for (size_t i = 0; i < n; ++i) {
            std::string name = MakeXmlName(FieldNames[i]);
            // Repeated made names get a counter: "a", "a", "a" become a, a_2 and a_3.
            for (int k = 2; used.count(name); ++k) name = MakeXmlName(FieldNames[i]) + "_" + IntToStr(k);
            used.insert(name);
            Line += " " + name + "=\"" + XmlEscapeAttribute(i < Values.Count() ? Values[i] : std::string()) +
                    "\"";
        }
        Line += "/>\r\n";
    } else if (FieldNodeType == "As Origin XML") {
        Line = ri + RowDocumentText() + "\r\n";
    } else {
        // Any other FieldNodeType writes nothing for the row.
        return;
    }
    BufferLine();
}

void TXmlWriter::AfterWork() {
    // Buffered rows go out first so that they come before the closing root tags.
    FlushBuffer();
    // The root tags are only closed when a file stream is open.
    if (!WithoutRootName && Stream) {
        std::string text;
        for (size_t i = RootPath.Count(); i-- > 0;)
            text += std::string(i, '\t') + "</" + RootPath[i] + ">\r\n";
        WriteText(text);
    }
    CloseOutput();
    // RecordName is cleared so that the next BeforeWork works out its default again.
    RecordName.clear();
    RowDocument.reset();
}

}  // namespace quorlix
