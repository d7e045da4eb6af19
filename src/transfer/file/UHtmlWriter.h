#pragma once
// THtmlWriter: rows as one HTML table inside a page. The page comes from a template file or from
// the built-in template; "{TableContent}" marks where the rows go, "{TableHeader}" the header row
// (after the head part when absent), "{TableName}" and "{TableCaption}" the table's name.
//
// The table name, the column names and every value are escaped where they are placed ("&", "<",
// ">", and the quotes, since a template may put the name into an attribute), so a value holding
// markup shows as text.
#include <string>

#include "transfer/file/UFlatFileWriter.h"

namespace quorlix {

class THtmlWriter : public TFlatFileWriter {
public:
    // Empty: the built-in template.
    std::string TemplateFile;
    std::string PageHead;
    std::string PageTail;

    void SetTemplateFile(const std::string& name) { TemplateFile = name; }

    bool NullAsEmpty() override { return true; }
    // Raises "Template file %s not exists." and "%s is not a valid template file, no {TableContent}
    // tag." (after the file was opened, so it holds at most its byte-order mark).
    void BeforeWork() override;
    void Write() override;
    void AfterWork() override;

    void LoadTemplate();
    // The built-in template.
    static std::string DefaultTemplate();
};

// "&", "<", ">", the double and the single quote as character references.
std::string HtmlEscape(const std::string& text);

}  // namespace quorlix
