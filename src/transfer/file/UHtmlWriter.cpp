/*
 * Writes rows as one HTML table inside a page built from a template. BeforeWork opens the output,
 * splits the template at "{TableContent}" into PageHead and PageTail, and writes the head with an
 * escaped header row. Each Write then appends one escaped "<tr>" row, and AfterWork writes the
 * tail and closes the output. LoadTemplate must run before the head is written, because it is what
 * fills PageHead and PageTail.
 */
#include "transfer/file/UHtmlWriter.h"

#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"

namespace quorlix {

// The text is passed through SanitizeUtf8 first and then escaped one byte at a time, so bytes of
// multibyte characters fall to the default case unchanged. For example, "a<b" becomes "a&lt;b".
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : SanitizeUtf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\r': out += "&#13;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string THtmlWriter::DefaultTemplate() {
    return "<html>\r\n"
           "<style type=\"text/css\">\r\n"
           "body { text-align: center;}\r\n"
           "table { width: 90%;  border-collapse: collapse; }\r\n"
           "caption {  font-weight: bold;  font-size: 24px;  text-align: left;  color: #333;}\r\n"
           "thead {\tbackground-color: #333;\tcolor: white;\tfont-size: 0.875rem;\ttext-transform: "
           "uppercase;\t"
           "letter-spacing: 2%;}\r\n"
           "</style>\r\n"
           "<body>\r\n"
           "<table>\r\n"
           "<caption>{TableCaption}</caption>\r\n"
           "<thead>\r\n"
           "{TableHeader}\r\n"
           "</thead>\r\n"
           "<tbody>\r\n"
           "{TableContent}\r\n"
           "</tbody>\r\n"
           "</table>\r\n"
           "</body>\r\n"
           "</html>";
}

void THtmlWriter::LoadTemplate() {
    std::string text;
    // A name of only spaces counts as no name, so the built-in template is used.
    if (!Trim(TemplateFile).empty()) {
        if (!FileExists(TemplateFile)) throw Exception(Format("Template file %s not exists.", TemplateFile));
        text = LoadTextFromFile(TemplateFile);
    } else {
        text = DefaultTemplate();
    }
    const size_t at = text.find("{TableContent}");
    if (at == std::string::npos)
        throw Exception(Format("%s is not a valid template file, no {TableContent} tag.", TemplateFile));
    // Only the first "{TableContent}" splits the page: "A{TableContent}B" gives head "A" and tail
    // "B", and any later tag stays literal in the tail.
    PageHead = text.substr(0, at);
    PageTail = text.substr(at + std::string("{TableContent}").size());
    std::string tableName = SourceTableName;
    // With no source table, the name is the output file name without its extension, cut at the
    // first "_#". For example, "orders_#" becomes "orders".
    if (tableName.empty()) {
        tableName = ExtractFileNameNoExt(FileNamePattern);
        const size_t placeholder = tableName.find("_#");
        if (placeholder != std::string::npos) tableName.resize(placeholder);
    }
    const std::string name = HtmlEscape(tableName);
    // The name tags are replaced in the head only; the same tags in the tail are written as they
    // stand.
    PageHead = ReplaceAll(ReplaceAll(PageHead, "{TableName}", name), "{TableCaption}", name);
}

void THtmlWriter::BeforeWork() {
    OpenFile();
    LoadTemplate();
    std::string header = "<tr>\r\n";
    for (size_t i = 0; i < FieldNames.Count(); ++i)
        header += "<th>" + HtmlEscape(FieldNames[i]) + "</th>\r\n";
    header += "</tr>\r\n";
    // A template without "{TableHeader}" gets the header row directly after its head part.
    if (PageHead.find("{TableHeader}") != std::string::npos)
        WriteText(ReplaceAll(PageHead, "{TableHeader}", header));
    else
        WriteText(PageHead + header);
    NewRecord();
}

void THtmlWriter::Write() {
    std::string row = "<tr>\r\n";
    for (size_t i = 0; i < Values.Count(); ++i) row += "<td>" + HtmlEscape(Values[i]) + "</td>\r\n";
    row += "</tr>\r\n";
    WriteText(row);
}

void THtmlWriter::AfterWork() {
    // The tail is written only while an output stream exists; CloseOutput runs either way.
    if (Stream) WriteText(PageTail);
    CloseOutput();
}

}  // namespace quorlix
