#pragma once
// TXmlWriter: rows as an XML document: an optional XML declaration, nested root elements, and one
// record element per row whose columns become child elements ("Child Element"), attributes of the
// record ("Attribute"), or parts of a small document built per row from the source's node kinds
// ("As Origin XML"). A column name holding "/" becomes nested elements.
//
// What it writes is always well-formed: element and attribute names that are no XML names are made
// valid (each character that may not stand in a name becomes "_", a name that may not start as it
// does gets a leading "_"; a ":" becomes "_" as no namespace is declared; an empty name, a column
// without a name included, is "_", so its values are kept) and repeated attribute names get "_2",
// "_3"; texts and attribute values are escaped; characters XML cannot hold at all
// (control characters other than tab and line ends) become U+FFFD; a CDATA section is split around
// "]]>". A value that is an element of the column's own name is copied as markup only when it
// parses as XML, and then as its parsed (re-escaped) content.
//
// The declaration names the encoding the file is written in: "UTF-8", "UTF-16" and "UTF-16BE" for
// the Unicode encodings, "windows-1252" for ANSI, the ISO names of the ISO-8859 code pages; any other
// encoding is written as UTF-8 and declared so.
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/file/UFlatFileWriter.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace quorlix {

class TXmlWriter : public TFlatFileWriter {
public:
    TXmlWriter();
    ~TXmlWriter() override;

    // "Child Element" (default), "Attribute" or "As Origin XML".
    std::string FieldNodeType;
    // Root element path ("/" separates nested roots); "DataSet" by default.
    std::string RootName;
    // Element name of one row; the source table's name by default, else "Record".
    std::string RecordName;
    bool WithoutRootName = false;
    bool WithoutXmlHeader = false;
    // name=kind ("Attribute" or "Element") of the source columns, for "As Origin XML".
    TStringList ColumnNodeKinds;
    TStringList RootPath;
    std::string RecordIndent;
    std::unique_ptr<pugi::xml_document> RowDocument;

    void SetFieldNodeType(const std::string& type) { FieldNodeType = type; }
    void SetRootName(const std::string& name) { RootName = name; }
    void SetRecordName(const std::string& name) { RecordName = name; }
    void SetWithoutRootName(bool value) { WithoutRootName = value; }
    void SetWithoutXmlHeader(bool value) { WithoutXmlHeader = value; }

    bool NullAsEmpty() override { return true; }
    void InitBySourceTableStruct(TTableStruct& tableStruct) override;
    void BeforeWork() override;
    void Write() override;
    void AfterWork() override;

    // The encoding name of the declaration for the writer's encoding; an encoding that cannot be
    // declared switches the writer to UTF-8.
    std::string DeclarationEncoding();

private:
    std::string MemberText(size_t index, const std::string& prev, const std::string& next);
    std::string RowDocumentText();
};

// name made a valid XML name (without ":"), as described above.
std::string MakeXmlName(const std::string& name);
// Text for an element's content or an attribute value: escaped, CR kept as a reference (and, in
// attributes, tab and LF too), characters XML cannot hold replaced by U+FFFD.
std::string XmlEscapeText(const std::string& text);
std::string XmlEscapeAttribute(const std::string& text);
// The node as text: a node whose one child has no children gives that child's text; a node with
// neither children nor attributes gives nothing; otherwise its markup. Attributes and children stop
// being added once the text is longer than maxLength (when maxLength > 0).
std::string NodeToXmlText(const pugi::xml_node& node, size_t maxLength);

}  // namespace quorlix
