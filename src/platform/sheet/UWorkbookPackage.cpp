// Office Open XML workbooks: reading a package and writing a changed copy of it through libzip and
// pugixml, and writing a new package through libxlsxwriter.
#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/sheet/UWorkbookImpl.h"

namespace quorlix {

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Namespace that a new sheet's relationship id attribute is put in. PrefixOf looks it up on the
// workbook root, and WriteNewPart declares it as "r" on each new worksheet.
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Relationship type for new sheets when the workbook relationships hold no worksheet relationship.
// If one exists, its own type text is reused so new entries match the package.
constexpr const char* kWorksheetRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
// Content type given to the Override that each new sheet part gets in [Content_Types].xml.
constexpr const char* kWorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
// Parsing keeps everything a rewrite must give back: declarations, comments, blank text.
constexpr unsigned kParseAll = pugi::parse_full | pugi::parse_ws_pcdata;

// Turns a libzip error code, such as the one zip_open reports, into its message. The zip_error_t
// must be finished to release what zip_error_strerror built.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// A package opened for reading.
class TZipReader {
public:
    // Opens the archive read-only. Failure raises with the libzip reason, so callers never hold a
    // reader without an open archive.
    explicit TZipReader(const std::string& fileName) : Name(fileName) {
        int code = 0;
        Zip = zip_open(fileName.c_str(), ZIP_RDONLY, &code);
        if (!Zip) throw EInOutError("Cannot read workbook \"" + fileName + "\": " + ZipErrorText(code));
    }
    // zip_discard closes without writing anything, which suits a reader that never changes the
    // archive.
    ~TZipReader() { zip_discard(Zip); }
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    bool Has(const std::string& part) const { return zip_name_locate(Zip, part.c_str(), 0) >= 0; }

    // Sizes the buffer from the stat's uncompressed size and fills it with one read. A part of
    // size zero skips the read and comes back empty. A read that returns fewer bytes than the stat
    // promised counts as a damaged part.
    std::string Read(const std::string& part) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(Zip, part.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw EInOutError("Cannot read workbook \"" + Name + "\": it has no part " + part);
        zip_file_t* f = zip_fopen(Zip, part.c_str(), 0);
        if (!f)
            throw EInOutError("Cannot read workbook \"" + Name + "\", part " + part + ": " +
                              zip_strerror(Zip));
        std::string bytes(static_cast<size_t>(st.size), '\0');
        const zip_int64_t n = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        if (n < 0 || static_cast<size_t>(n) != bytes.size())
            throw EInOutError("Cannot read workbook \"" + Name + "\", part " + part +
                              ": the part is damaged");
        return bytes;
    }

    // Every entry name in index order. Indices for which libzip gives no name are skipped.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        const zip_int64_t n = zip_get_num_entries(Zip, 0);
        for (zip_int64_t i = 0; i < n; ++i)
            if (const char* name = zip_get_name(Zip, static_cast<zip_uint64_t>(i), 0))
                names.emplace_back(name);
        return names;
    }

private:
    std::string Name;
    zip_t* Zip = nullptr;
};

// kParseAll keeps declarations, comments and whitespace text so the saved copy gives them back.
// The encoding is detected from the bytes. The error names the file, the part and the byte offset
// of the first problem.
void ParseXml(pugi::xml_document& doc, const std::string& bytes, const std::string& file,
              const std::string& part) {
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), kParseAll, pugi::encoding_auto);
    if (!r)
        throw Exception("Cannot read workbook \"" + file + "\": part " + part + " is not well-formed XML (" +
                        r.description() + " at offset " + std::to_string(r.offset) + ")");
}

// Serializes into a string with no indentation added. format_no_declaration stops pugixml adding a
// default declaration, while a declaration node kept by parsing is still written as it stands.
std::string SaveXml(const pugi::xml_document& doc) {
    struct TWriter : pugi::xml_writer {
        std::string Text;
        void write(const void* data, size_t size) override {
            Text.append(static_cast<const char*>(data), size);
        }
    } writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.Text;
}

pugi::xml_node RootElement(const pugi::xml_document& doc) { return doc.document_element(); }

// The folder part of a part name, with its "/" ("xl/" for "xl/workbook.xml").
std::string PartFolder(const std::string& part) {
    // Empty when the part name holds no "/", so a root-level part resolves against the package
    // root.
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string RelsPartOf(const std::string& part) {
    // Works for root-level parts too: "workbook.xml" gives "_rels/workbook.xml.rels".
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + name + ".rels";
}

// A relationship target seen from the folder of its source part, as a part name.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
    // A leading "/" makes the target package-absolute; otherwise it is joined to folder. Then ".."
    // drops the previous segment, and "." and empty segments vanish. Example: folder "xl/" and
    // target "../docProps/app.xml" give "docProps/app.xml". ".." above the root is dropped.
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    for (const std::string& p : SplitString(path, "/")) {
        if (p == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
    }
    return JoinStrings(parts, "/");
}

// Used to match relationship types by their last segment ("/worksheet", "/sharedStrings"),
// whatever URI comes before it.
bool EndsWithType(const char* type, const char* tail) { return EndsStr(tail, type); }

// The prefix under which root declares namespace uri ("r" for xmlns:r); declares "qxr" when none does.
std::string PrefixOf(pugi::xml_node root, const char* uri, const char* fallback) {
    // Only the root's own declarations are searched. A prefix declared deeper is not seen.
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name.substr(0, 6) == "xmlns:" && std::strcmp(a.value(), uri) == 0)
            return std::string(name.substr(6));
    }
    // Adding the declaration changes the parsed document, so it appears in the saved workbook
    // part.
    root.append_attribute((std::string("xmlns:") + fallback).c_str()) = uri;
    return fallback;
}

// "x:" when the element's name has the prefix x.
std::string ElementPrefix(pugi::xml_node node) {
    // Keeps the colon: "x:sheets" gives "x:", an unprefixed name gives "".
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// The value of the attribute whose local name is "id" in a prefixed namespace (r:id).
pugi::xml_attribute RelIdAttribute(pugi::xml_node sheet) {
    // The first attribute whose name ends in ":id" with a prefix before it. The prefix is not
    // checked against the relationship namespace. With none found, the null attribute's value
    // reads as an empty string.
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name.size() > 3 && name.substr(name.size() - 3) == ":id") return a;
    }
    return pugi::xml_attribute();
}

// 1-based row number of a row element, or the one after the previous row when it has none.
int64_t RowNumber(pugi::xml_node row, int64_t previous) {
    // as_llong falls back to previous + 1 when r does not parse. Rows r="3" then one without r
    // give 3 and 4.
    const pugi::xml_attribute r = row.attribute("r");
    return r ? r.as_llong(previous + 1) : previous + 1;
}

// 0-based column of a cell reference ("C7" -> 2); -1 when the text holds no letters.
int64_t ColumnOfReference(const char* ref) {
    // Reads only the leading letters, case-insensitively, in base 26 with A = 1. "AB12": A gives
    // 1, then 1*26+2 = 28, minus 1 gives column 27. A reference starting with a digit or empty
    // gives -1.
    int64_t col = 0;
    bool any = false;
    for (const char* p = ref; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(*p)) - 'A' + 1);
        any = true;
    }
    return any ? col - 1 : -1;
}

// The concatenated texts of a string item (si or is): its t, and the t of its runs; phonetic runs
// are left out.
std::string StringItemText(pugi::xml_node item) {
    // Children other than t and r, such as phonetic runs, are skipped. Escapes are undone once, on
    // the joined text.
    std::string text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = LocalName(child.name());
        if (name == "t") {
            text += child.text().get();
        } else if (name == "r") {
            if (pugi::xml_node t = ChildByLocalName(child, "t")) text += t.text().get();
        }
    }
    return UnescapeCellText(text);
}

// Rows of spooled cells as sheet XML, in the namespace prefix of the sheet ("" or "x:").
class TRowsXmlWriter {
public:
    // P is put in front of every element name written, so new rows use the same prefix as the
    // sheet's own elements.
    TRowsXmlWriter(FILE* out, std::string prefix) : Out(out), P(std::move(prefix)) {}

    // Starts a new row element each time the row changes between consecutive spooled cells.
    // Example: cells (0,0), (0,2), (1,1) give row r="1" with A1 and C1, then row r="2" with B2.
    void WriteAll(TCellSpool& spool) {
        TSpoolCell cell;
        spool.Rewind();
        while (spool.Next(cell)) {
            if (!InRow || cell.Row != Row) {
                if (InRow) Buf += "</" + P + "row>";
                Row = cell.Row;
                InRow = true;
                // Row elements are 1-based while spooled rows are 0-based.
                Buf += "<" + P + "row r=\"" + std::to_string(Row + 1) + "\">";
            }
            const std::string ref = CellReference(cell.Row, cell.Col);
            if (cell.IsNumber) {
                // A cell without a t attribute holds a number, written as FloatToStr text in v.
                Buf += "<" + P + "c r=\"" + ref + "\"><" + P + "v>" + FloatToStr(cell.Number) + "</" + P +
                       "v></" + P + "c>";
            } else {
                // Texts go inline rather than into the shared string table, so the table never has
                // to change. xml:space="preserve" keeps leading and trailing spaces.
                Buf += "<" + P + "c r=\"" + ref + "\" t=\"inlineStr\"><" + P + "is><" + P +
                       "t xml:space=\"preserve\">";
                AppendXmlCellText(Buf, cell.Text);
                Buf += "</" + P + "t></" + P + "is></" + P + "c>";
            }
            // Writes out whenever more than 1 MiB is buffered, so memory stays bounded however
            // many cells the spool holds.
            if (Buf.size() > (1u << 20)) Flush();
        }
        // Closes the last open row. InRow is reset so a later WriteAll starts a fresh row element.
        if (InRow) Buf += "</" + P + "row>";
        InRow = false;
        Flush();
    }

    // Writes at once, so fixed text and WriteAll output reach the file in call order.
    void Write(std::string_view text) {
        Buf += text;
        Flush();
    }

private:
    // A short fwrite raises with errno, naming the temp folder since the part file has no
    // user-facing name.
    void Flush() {
        if (!Buf.empty() && std::fwrite(Buf.data(), 1, Buf.size(), Out) != Buf.size())
            RaiseFileError("write", "(sheet part in " + GetTempDir() + ")", errno);
        Buf.clear();
    }
    FILE* Out;
    std::string P;
    std::string Buf;
    bool InRow = false;
    uint32_t Row = 0;
};

// A temp file for one part, removed with the object.
class TPartFile {
public:
    // MakeTempFile creates the file with a unique name, and fopen "wb" then opens it empty for
    // writing.
    TPartFile() : Name(MakeTempFile(GetTempDir(), "qx_part_")) {
        File = std::fopen(Name.c_str(), "wb");
        if (!File) RaiseFileError("create", Name, errno);
    }
    // The file is removed when the object goes, so its path must not be read afterwards.
    ~TPartFile() {
        if (File) std::fclose(File);
        ::remove(Name.c_str());
    }
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;
    // Must follow the last write: fclose flushes, so a full disk shows up here as a write error.
    // File is nulled so the destructor does not close it twice.
    void Close() {
        const int rc = std::fclose(File);
        File = nullptr;
        if (rc != 0) RaiseFileError("write", Name, errno);
    }
    std::string Name;
    FILE* File = nullptr;
};

// The range "A1:C10" of the spooled cells joined with an existing range text.
std::string JoinedDimension(const std::string& existing, const TCellSpool& spool) {
    // Starts from the spool's bounds, so callers pass a spool with Count > 0. Each end of the
    // existing text widens them. Example: "A1:C10" joined with spooled rows 10..11 in columns A..B
    // gives "A1:C12". An end without letters or with a row below 1 is ignored.
    uint32_t minRow = spool.MinRow, maxRow = spool.MaxRow, minCol = spool.MinCol, maxCol = spool.MaxCol;
    if (!existing.empty()) {
        const std::vector<std::string> ends = SplitString(existing, ":");
        for (const std::string& end : ends) {
            const int64_t col = ColumnOfReference(end.c_str());
            size_t digits = 0;
            while (digits < end.size() && std::isalpha(static_cast<unsigned char>(end[digits]))) ++digits;
            // The digits after the letters; unparsable text defaults to 0 and becomes row -1,
            // which the check below rejects.
            const int64_t row = StrToInt64Def(end.substr(digits), 0) - 1;
            if (col >= 0 && row >= 0) {
                minRow = std::min<uint32_t>(minRow, static_cast<uint32_t>(row));
                maxRow = std::max<uint32_t>(maxRow, static_cast<uint32_t>(row));
                minCol = std::min<uint32_t>(minCol, static_cast<uint32_t>(col));
                maxCol = std::max<uint32_t>(maxCol, static_cast<uint32_t>(col));
            }
        }
    }
    return CellReference(minRow, minCol) + ":" + CellReference(maxRow, maxCol);
}

// A new sheet's part: the spooled cells in a worksheet of the workbook's main namespace.
void WriteNewPart(TWorksheet::TState& sheet, const std::string& mainNs, TPartFile& part) {
    // The worksheet uses the main namespace as default, so elements get no prefix.
    TRowsXmlWriter w(part.File, "");
    // A sheet with no cells gets the dimension "A1".
    const std::string dimension = sheet.Cells.Count
                                      ? CellReference(sheet.Cells.MinRow, sheet.Cells.MinCol) + ":" +
                                            CellReference(sheet.Cells.MaxRow, sheet.Cells.MaxCol)
                                      : "A1";
    w.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"" + mainNs +
            "\" xmlns:r=\"" + kRelNs + "\"><dimension ref=\"" + dimension + "\"/><sheetData>");
    w.WriteAll(sheet.Cells);
    w.Write("</sheetData></worksheet>");
    part.Close();
}

// An existing sheet's part with the spooled rows added after its own.
void WriteExtendedPart(TWorksheet::TState& sheet, TPartFile& part) {
    // LoadPart caches the parsed part, and PartLastRow comes from it.
    sheet.LoadPart();
    pugi::xml_node root = sheet.PartDoc->document_element();
    pugi::xml_node data = ChildByLocalName(root, "sheetData");
    if (!data) throw Exception("Sheet \"" + sheet.Name + "\" has no sheetData element");
    // Rows without cells beyond the last used one would collide with the new rows.
    int64_t number = 0;
    // Rows numbered past PartLastRow hold no cells, for example formatted empty rows. Removing
    // them keeps a spooled row from being written beside an existing row element with the same r.
    // next is taken first because removal invalidates row.
    for (pugi::xml_node row = data.first_child(); row;) {
        pugi::xml_node next = row.next_sibling();
        if (row.type() == pugi::node_element && LocalName(row.name()) == "row") {
            number = RowNumber(row, number);
            if (number - 1 > sheet.PartLastRow) data.remove_child(row);
        }
        row = next;
    }
    // The dimension is updated only when the part has one; a missing ref attribute is added.
    if (pugi::xml_node dim = ChildByLocalName(root, "dimension")) {
        pugi::xml_attribute ref = dim.attribute("ref");
        if (!ref) ref = dim.append_attribute("ref");
        ref.set_value(JoinedDimension(ref.value(), sheet.Cells).c_str());
    }
    // The new rows go where this marker stands.
    static const char* const kMarker = "qx-new-rows-6f1c";
    // A comment placed last in sheetData marks where the streamed rows go, so spooled cells never
    // enter the DOM.
    data.append_child(pugi::node_comment).set_value(kMarker);
    const std::string text = SaveXml(*sheet.PartDoc);
    // The last child is the marker just appended. Taking it out leaves PartDoc as it was before
    // the save.
    data.remove_child(data.last_child());
    const std::string marker = std::string("<!--") + kMarker + "-->";
    const size_t at = text.find(marker);
    if (at == std::string::npos) throw Exception("Sheet \"" + sheet.Name + "\": cannot place the new rows");
    // The prefix of sheetData, so the new row and c elements are in the same namespace form as the
    // existing ones.
    TRowsXmlWriter w(part.File, ElementPrefix(data));
    w.Write(std::string_view(text).substr(0, at));
    w.WriteAll(sheet.Cells);
    w.Write(std::string_view(text).substr(at + marker.size()));
    part.Close();
}

// An open archive being changed; discarded unless closed.
class TZipEditor {
public:
    // Opens an existing archive for change; without ZIP_CREATE the file must already exist. libzip
    // records changes and writes them only in zip_close.
    explicit TZipEditor(const std::string& fileName) : Name(fileName) {
        int code = 0;
        Zip = zip_open(fileName.c_str(), 0, &code);
        if (!Zip) throw EInOutError("Cannot write workbook \"" + fileName + "\": " + ZipErrorText(code));
    }
    // An editor not closed successfully drops every recorded change, leaving the file as it was.
    ~TZipEditor() {
        if (Zip) zip_discard(Zip);
    }
    TZipEditor(const TZipEditor&) = delete;
    TZipEditor& operator=(const TZipEditor&) = delete;

    // zip_source_buffer with freep set takes the malloc copy and frees it itself, so the caller's
    // string may go before Close. At least one byte is allocated so an empty part still gets a
    // valid buffer. If the source cannot be made, the copy is freed here.
    void PutBytes(const std::string& part, const std::string& bytes) {
        void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
        if (!copy) throw Exception("Out of memory writing workbook \"" + Name + "\"");
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* src = zip_source_buffer(Zip, copy, bytes.size(), 1);
        if (!src) {
            std::free(copy);
            Fail(part);
        }
        Put(part, src);
    }
    // libzip reads the file when the archive is closed, not now, so the file must still exist at
    // Close. A length of -1 takes it to its end.
    void PutFile(const std::string& part, const std::string& file) {
        zip_source_t* src = zip_source_file(Zip, file.c_str(), 0, -1);
        if (!src) Fail(part);
        Put(part, src);
    }
    // A part not in the archive is ignored; only a failing delete raises.
    void Delete(const std::string& part) {
        const zip_int64_t at = zip_name_locate(Zip, part.c_str(), 0);
        if (at >= 0 && zip_delete(Zip, static_cast<zip_uint64_t>(at)) != 0) Fail(part);
    }
    // The error text is read before zip_discard frees the handle. Zip is nulled on both paths so
    // the destructor does nothing more.
    void Close() {
        if (zip_close(Zip) != 0) {
            const std::string why = zip_strerror(Zip);
            zip_discard(Zip);
            Zip = nullptr;
            throw EInOutError("Cannot write workbook \"" + Name + "\": " + why);
        }
        Zip = nullptr;
    }

private:
    // ZIP_FL_OVERWRITE replaces an entry of the same name. zip_file_add does not take the source
    // on failure, so it is freed here.
    void Put(const std::string& part, zip_source_t* src) {
        if (zip_file_add(Zip, part.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            Fail(part);
        }
    }
    [[noreturn]] void Fail(const std::string& part) {
        throw EInOutError("Cannot write workbook \"" + Name + "\", part " + part + ": " + zip_strerror(Zip));
    }
    std::string Name;
    zip_t* Zip = nullptr;
};

// A null node when the workbook has no sheets element; pugixml calls on a null node do nothing and
// return null nodes.
pugi::xml_node SheetsElement(TWorkbook::TState& book) {
    return ChildByLocalName(RootElement(book.WorkbookDoc), "sheets");
}

// The workbook's sheet element of a part's relationship id.
pugi::xml_node SheetElementOf(TWorkbook::TState& book, const std::string& relId, int* index) {
    int i = 0;
    for (pugi::xml_node s = SheetsElement(book).first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || LocalName(s.name()) != "sheet") continue;
        if (RelIdAttribute(s).value() == relId) {
            if (index) *index = i;
            return s;
        }
        ++i;
    }
    return pugi::xml_node();
}

// Only the first relationship with that Id is removed.
void RemoveRelationship(pugi::xml_document& rels, const std::string& id) {
    pugi::xml_node root = RootElement(rels);
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
        if (r.type() == pugi::node_element && id == r.attribute("Id").value()) {
            root.remove_child(r);
            return;
        }
}

// Override part names are package-absolute, hence the leading "/". They are compared with
// SameText.
void RemoveOverride(pugi::xml_document& types, const std::string& part) {
    pugi::xml_node root = RootElement(types);
    const std::string name = "/" + part;
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling())
        if (o.type() == pugi::node_element && LocalName(o.name()) == "Override" &&
            SameText(o.attribute("PartName").value(), name)) {
            root.remove_child(o);
            return;
        }
}

// The first "rId<n>" no relationship uses.
std::string FreeRelId(const pugi::xml_document& rels) {
    // The smallest free number: with rId1, rId2 and rId4 used, rId3 comes back. The loop ends
    // because only finitely many ids are used.
    std::set<std::string> used;
    for (pugi::xml_node r = RootElement(rels).first_child(); r; r = r.next_sibling())
        used.insert(r.attribute("Id").value());
    for (int n = 1;; ++n) {
        const std::string id = "rId" + std::to_string(n);
        if (!used.count(id)) return id;
    }
}

}  // namespace

// ---- package state ----

std::string TWorkbook::TState::ReadPart(const std::string& partName) const {
    // Reopens the source file on every call, so it must still be there and unchanged while parts
    // are read on demand.
    return TZipReader(SourceFile).Read(partName);
}

bool TWorkbook::TState::HasEntry(const std::string& partName) const {
    for (const std::string& n : EntryNames)
        if (n == partName) return true;
    return false;
}

// Parses once; sheets without a part have nothing to load. PartLastRow is the 0-based number of
// the last row holding a c element, or -1. Example: r="1" and r="2" with cells, then an empty
// r="5", give 1.
void TWorksheet::TState::LoadPart() {
    if (PartDoc || !HasPart()) return;
    auto doc = std::make_unique<pugi::xml_document>();
    ParseXml(*doc, Book->ReadPart(PartName), Book->SourceFile, PartName);
    int64_t last = -1, number = 0;
    if (pugi::xml_node data = ChildByLocalName(doc->document_element(), "sheetData")) {
        for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element || LocalName(row.name()) != "row") continue;
            number = RowNumber(row, number);
            if (ChildByLocalName(row, "c")) last = std::max(last, number - 1);
        }
    }
    PartLastRow = last;
    // PartDoc is set only after parsing succeeds, so a failed load leaves it empty and a later
    // call tries again.
    PartDoc = std::move(doc);
}

// Order: content types, package relationships, then the workbook part they point to and its
// relationships. Each missing part raises from Read.
std::vector<std::unique_ptr<TWorksheet::TState>> ReadPackage(TWorkbook::TState& book,
                                                             const std::string& fileName) {
    TZipReader zip(fileName);
    book.EntryNames = zip.Names();
    ParseXml(book.ContentTypes, zip.Read("[Content_Types].xml"), fileName, "[Content_Types].xml");
    pugi::xml_document packageRels;
    ParseXml(packageRels, zip.Read("_rels/.rels"), fileName, "_rels/.rels");
    for (pugi::xml_node r = RootElement(packageRels).first_child(); r; r = r.next_sibling())
        if (EndsWithType(r.attribute("Type").value(), "/officeDocument"))
            book.WorkbookPart = ResolveTarget("", r.attribute("Target").value());
    if (book.WorkbookPart.empty())
        throw Exception("Cannot read workbook \"" + fileName + "\": the package holds no workbook");
    ParseXml(book.WorkbookDoc, zip.Read(book.WorkbookPart), fileName, book.WorkbookPart);
    book.WorkbookRelsPart = RelsPartOf(book.WorkbookPart);
    ParseXml(book.WorkbookRels, zip.Read(book.WorkbookRelsPart), fileName, book.WorkbookRelsPart);

    const std::string folder = PartFolder(book.WorkbookPart);
    std::map<std::string, std::pair<std::string, std::string>> targets;  // id -> (part, type)
    for (pugi::xml_node r = RootElement(book.WorkbookRels).first_child(); r; r = r.next_sibling()) {
        // External targets are not parts of the package, so they get no entry.
        if (r.type() != pugi::node_element || SameText(r.attribute("TargetMode").value(), "External"))
            continue;
        const std::string part = ResolveTarget(folder, r.attribute("Target").value());
        targets[r.attribute("Id").value()] = {part, r.attribute("Type").value()};
        if (EndsWithType(r.attribute("Type").value(), "/sharedStrings")) book.SharedStringsPart = part;
    }

    std::vector<std::unique_ptr<TWorksheet::TState>> sheets;
    // Sheets come back in document order. Each must have a relationship, or reading fails naming
    // the sheet. IsWorksheet is false for other sheet kinds such as chart sheets.
    for (pugi::xml_node s = SheetsElement(book).first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || LocalName(s.name()) != "sheet") continue;
        auto st = std::make_unique<TWorksheet::TState>();
        st->Name = s.attribute("name").value();
        st->SheetId = s.attribute("sheetId").as_uint();
        st->RelId = RelIdAttribute(s).value();
        auto it = targets.find(st->RelId);
        if (it == targets.end())
            throw Exception("Cannot read workbook \"" + fileName + "\": sheet \"" + st->Name +
                            "\" has no part");
        st->PartName = it->second.first;
        st->IsWorksheet = EndsWithType(it->second.second.c_str(), "/worksheet");
        sheets.push_back(std::move(st));
    }
    return sheets;
}

// Shared strings are loaded once per workbook, on the first sheet read. Without a shared string
// part the table stays empty, so any "s" cell raises.
void ReadPartCells(TWorksheet::TState& sheet, TCellSpool& spool) {
    sheet.LoadPart();
    TWorkbook::TState& book = *sheet.Book;
    if (!book.SharedStringsLoaded) {
        book.SharedStringsLoaded = true;
        if (!book.SharedStringsPart.empty() && book.HasEntry(book.SharedStringsPart)) {
            pugi::xml_document sst;
            ParseXml(sst, book.ReadPart(book.SharedStringsPart), book.SourceFile, book.SharedStringsPart);
            for (pugi::xml_node si = RootElement(sst).first_child(); si; si = si.next_sibling())
                if (si.type() == pugi::node_element && LocalName(si.name()) == "si")
                    book.SharedStrings.push_back(StringItemText(si));
        }
    }
    // A part without sheetData gives a null node, and the loop below then runs zero times.
    pugi::xml_node data = ChildByLocalName(sheet.PartDoc->document_element(), "sheetData");
    int64_t number = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || LocalName(row.name()) != "row") continue;
        number = RowNumber(row, number);
        int64_t col = -1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
            const int64_t at = ColumnOfReference(c.attribute("r").value());
            // A cell without a usable r takes the column after the previous cell: after C1, a cell
            // with no r lands in D.
            col = at >= 0 ? at : col + 1;
            const std::string type = c.attribute("t").value();
            pugi::xml_node v = ChildByLocalName(c, "v");
            const auto r = static_cast<uint32_t>(number - 1);
            const auto k = static_cast<uint32_t>(col);
            // Checked before the value test because inline text lives in is, not v.
            if (type == "inlineStr") {
                if (pugi::xml_node is = ChildByLocalName(c, "is")) spool.AddText(r, k, StringItemText(is));
            } else if (!v || !*v.text().get()) {
                continue;  // no value (a formula never calculated has none)
            } else if (type == "s") {
                const size_t index = static_cast<size_t>(v.text().as_ullong());
                // A text the table does not hold would be lost without a word.
                if (index >= book.SharedStrings.size())
                    throw Exception("Cannot read workbook \"" + book.SourceFile + "\": sheet \"" +
                                    sheet.Name + "\" is damaged (cell " + CellReference(r, k) +
                                    " names shared string " + std::to_string(index) + " of " +
                                    std::to_string(book.SharedStrings.size()) + ")");
                // Empty shared strings add no cell.
                if (!book.SharedStrings[index].empty()) spool.AddText(r, k, book.SharedStrings[index]);
            } else if (type == "b") {
                // Any nonzero value reads as TRUE.
                spool.AddText(r, k, v.text().as_int() ? "TRUE" : "FALSE");
            } else if (type.empty() || type == "n") {
                double value = 0;
                // A value that does not parse as a number is kept as text, so nothing is dropped.
                if (TryStrToFloat(v.text().get(), value))
                    spool.AddNumber(r, k, value);
                else
                    spool.AddText(r, k, v.text().get());
            } else if (*v.text().get()) {
                spool.AddText(r, k, UnescapeCellText(v.text().get()));
            }
        }
    }
}

// Edits the parsed workbook, its relationships and content types, and lists the sheet part and its
// relationships part for deletion. These changes reach the file only in WritePackage.
void RemovePackageSheet(TWorkbook::TState& book, TWorksheet::TState& sheet) {
    int index = -1;
    if (pugi::xml_node s = SheetElementOf(book, sheet.RelId, &index)) SheetsElement(book).remove_child(s);
    if (pugi::xml_node names = ChildByLocalName(RootElement(book.WorkbookDoc), "definedNames")) {
        // Names local to the removed sheet go with it; those of later sheets move down one place.
        for (pugi::xml_node n = names.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            pugi::xml_attribute local = n.attribute("localSheetId");
            // Example: removing sheet index 1 drops names with localSheetId 1, turns 2 into 1 and
            // keeps 0. With no sheet element found, index stays -1 and names are left alone.
            if (local && index >= 0) {
                const int at = local.as_int();
                if (at == index)
                    names.remove_child(n);
                else if (at > index)
                    local.set_value(at - 1);
            }
            n = next;
        }
        // A definedNames element left without any definedName is removed as a whole.
        if (!ChildByLocalName(names, "definedName")) RootElement(book.WorkbookDoc).remove_child(names);
    }
    RemoveRelationship(book.WorkbookRels, sheet.RelId);
    RemoveOverride(book.ContentTypes, sheet.PartName);
    book.DeletedParts.push_back(sheet.PartName);
    const std::string rels = RelsPartOf(sheet.PartName);
    // The relationships part is listed only when the package has one.
    if (book.HasEntry(rels)) book.DeletedParts.push_back(rels);
    book.SheetRemoved = true;
}

// The source is copied to tempFile and the copy is edited in place. The source file itself is
// never opened for writing.
void WritePackage(TWorkbook::TState& book, const std::vector<TWorksheet::TState*>& sheets,
                  const std::string& tempFile) {
    std::error_code ec;
    std::filesystem::copy_file(book.SourceFile, tempFile, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec)
        throw EInOutError("Cannot copy workbook \"" + book.SourceFile + "\" to \"" + tempFile +
                          "\": " + ec.message());

    pugi::xml_node root = RootElement(book.WorkbookDoc);
    // A new part uses the workbook root's default namespace, or kMainNs when there is none.
    const std::string mainNs = root.attribute("xmlns") ? root.attribute("xmlns").value() : kMainNs;
    std::string worksheetType = kWorksheetRelType;
    uint32_t maxSheetId = 0;
    for (pugi::xml_node r = RootElement(book.WorkbookRels).first_child(); r; r = r.next_sibling())
        if (EndsWithType(r.attribute("Type").value(), "/worksheet"))
            worksheetType = r.attribute("Type").value();
    // New sheets get ids above the highest one in the workbook or in any sheet state: with a
    // maximum of 3, two new sheets get 4 and 5.
    for (pugi::xml_node s = SheetsElement(book).first_child(); s; s = s.next_sibling())
        maxSheetId = std::max(maxSheetId, s.attribute("sheetId").as_uint());
    for (const TWorksheet::TState* s : sheets) maxSheetId = std::max(maxSheetId, s->SheetId);

    // files is declared before zip, so the part files outlive zip.Close, which reads them.
    std::vector<std::unique_ptr<TPartFile>> files;
    std::vector<std::pair<std::string, std::string>> puts;  // part, file
    // RemovePackageSheet does not take names out of EntryNames, so a part being deleted stays
    // taken and no new sheet reuses its name in this write.
    std::set<std::string> takenParts(book.EntryNames.begin(), book.EntryNames.end());
    const std::string folder = PartFolder(book.WorkbookPart);
    for (TWorksheet::TState* s : sheets) {
        if (s->HasPart()) {
            // A read sheet with no added cells keeps its part as it is in the copy.
            if (s->Cells.Count == 0) continue;
            files.push_back(std::make_unique<TPartFile>());
            WriteExtendedPart(*s, *files.back());
            puts.emplace_back(s->PartName, files.back()->Name);
            continue;
        }
        std::string part;
        // The first free name: with sheet1 to sheet3 taken, a new sheet becomes sheet4.xml.
        for (int n = 1;; ++n) {
            part = folder + "worksheets/sheet" + std::to_string(n) + ".xml";
            if (!takenParts.count(part)) break;
        }
        takenParts.insert(part);
        // The relationships added for earlier new sheets are already in the document, so each new
        // sheet gets a distinct id.
        const std::string relId = FreeRelId(book.WorkbookRels);
        pugi::xml_node rels = RootElement(book.WorkbookRels);
        const std::string relPrefix = rels.first_child() ? ElementPrefix(rels.first_child()) : std::string();
        pugi::xml_node rel = rels.append_child((relPrefix + "Relationship").c_str());
        rel.append_attribute("Id") = relId.c_str();
        rel.append_attribute("Type") = worksheetType.c_str();
        // The target is relative to the workbook folder: "xl/worksheets/sheet4.xml" becomes
        // "worksheets/sheet4.xml".
        rel.append_attribute("Target") = part.substr(folder.size()).c_str();
        pugi::xml_node types = RootElement(book.ContentTypes);
        pugi::xml_node over = types.append_child((ElementPrefix(types) + "Override").c_str());
        over.append_attribute("PartName") = ("/" + part).c_str();
        over.append_attribute("ContentType") = kWorksheetContentType;
        pugi::xml_node sheetsNode = SheetsElement(book);
        const std::string r = PrefixOf(root, kRelNs, "r");
        pugi::xml_node el = sheetsNode.append_child((ElementPrefix(sheetsNode) + "sheet").c_str());
        el.append_attribute("name") = s->Name.c_str();
        el.append_attribute("sheetId") = ++maxSheetId;
        el.append_attribute((r + ":id").c_str()) = relId.c_str();
        files.push_back(std::make_unique<TPartFile>());
        WriteNewPart(*s, mainNs, *files.back());
        puts.emplace_back(part, files.back()->Name);
    }

    // A copy, so calculation chain parts added below are not kept in the book's state for later
    // writes.
    std::vector<std::string> deleted = book.DeletedParts;
    if (book.SheetRemoved) {
        // The calculation chain names cells of the removed sheet; the program rebuilds it.
        pugi::xml_node rels = RootElement(book.WorkbookRels);
        for (pugi::xml_node r = rels.first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            // The part is deleted, and its Override and relationship are dropped, so nothing
            // points to it.
            if (EndsWithType(r.attribute("Type").value(), "/calcChain")) {
                const std::string part = ResolveTarget(folder, r.attribute("Target").value());
                deleted.push_back(part);
                RemoveOverride(book.ContentTypes, part);
                rels.remove_child(r);
            }
            r = next;
        }
    }
    if (pugi::xml_node views = ChildByLocalName(root, "bookViews")) {
        for (pugi::xml_node v = views.first_child(); v; v = v.next_sibling()) {
            for (const char* a : {"activeTab", "firstSheet"}) {
                pugi::xml_attribute at = v.attribute(a);
                // Example: three sheets left with activeTab="3" gives activeTab="0".
                if (at && at.as_int() >= static_cast<int>(sheets.size())) at.set_value(0);
            }
        }
    }

    // Deletions come first and puts replace entries of the same name. The three parsed parts are
    // written last. Nothing reaches the file before Close, and a throw before it leaves tempFile
    // as the plain copy.
    TZipEditor zip(tempFile);
    for (const std::string& part : deleted) zip.Delete(part);
    for (const auto& [part, file] : puts) zip.PutFile(part, file);
    zip.PutBytes(book.WorkbookPart, SaveXml(book.WorkbookDoc));
    zip.PutBytes(book.WorkbookRelsPart, SaveXml(book.WorkbookRels));
    zip.PutBytes("[Content_Types].xml", SaveXml(book.ContentTypes));
    zip.Close();
}

// ---- new packages ----

namespace {

// Texts go to libxlsxwriter with literal escape forms protected; it escapes control characters itself.
std::string ProtectEscapes(const std::string& text) {
    // Text without "_x" is returned unchanged. Before each literal "_xHHHH_" form, "_x005F" is
    // put: "_x0041_" becomes "_x005F_x0041_", so undoing the escapes gives back the literal form.
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsCellEscapeAt(text, i)) out += "_x005F";
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// In constant_memory mode libxlsxwriter writes each row out once a later row starts, so cells must
// arrive in row order, as the spool gives them back.
void WriteNewXlsx(const std::vector<TWorksheet::TState*>& sheets, const std::string& tempFile) {
    int64_t bytes = 0;
    for (const TWorksheet::TState* s : sheets) bytes += s->Cells.Bytes;
    std::string tmpdir = GetTempDir();
    lxw_workbook_options options{};
    options.constant_memory = 1;
    // tmpdir points into a local string that lives until the workbook is closed at the end of this
    // function.
    options.tmpdir = tmpdir.data();
    // The zip container's 4 GiB limits come into reach only for very large sheets.
    options.use_zip64 = bytes > (int64_t(1) << 30) ? 1 : 0;
    lxw_workbook* wb = workbook_new_opt(tempFile.c_str(), &options);
    if (!wb) throw EInOutError("Cannot create workbook \"" + tempFile + "\"");
    // workbook_close frees the workbook before the throw, so no failure path leaks it.
    const auto fail = [&](const std::string& what, lxw_error err) {
        workbook_close(wb);
        throw Exception("Cannot write workbook: " + what + ": " + lxw_strerror(err));
    };
    for (TWorksheet::TState* s : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s->Name.c_str());
        // On failure the reason comes from validating the name, such as a duplicate or an invalid
        // sheet name.
        if (!ws) fail("sheet \"" + s->Name + "\"", workbook_validate_sheet_name(wb, s->Name.c_str()));
        TSpoolCell cell;
        s->Cells.Rewind();
        while (s->Cells.Next(cell)) {
            const lxw_error err = cell.IsNumber
                                      ? worksheet_write_number(ws, cell.Row, static_cast<lxw_col_t>(cell.Col),
                                                               cell.Number, nullptr)
                                      : worksheet_write_string(ws, cell.Row, static_cast<lxw_col_t>(cell.Col),
                                                               ProtectEscapes(cell.Text).c_str(), nullptr);
            if (err != LXW_NO_ERROR)
                fail("sheet \"" + s->Name + "\" cell " + CellReference(cell.Row, cell.Col), err);
        }
    }
    // Closing writes the package to tempFile; only now do write errors such as a full disk show
    // up.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw EInOutError("Cannot write workbook \"" + tempFile + "\": " + lxw_strerror(err));
}

}  // namespace quorlix
