#pragma once
// Opens SQL pages (TSqlForm) as child pages of the main window, bound to the target database's
// object set; the prefix of a caption is "Target " + the provider name + ":".
#include "gui/shell/UShellPlugins.h"

namespace quorlix {

class TSqlForm;

class TDBConvertFormManager : public TDBFormManagerBase {
public:
    using TDBFormManagerBase::TDBFormManagerBase;
    void OpenSqlForm(const std::string& prefix) override;
    void OpenSqlFile(const std::string& fileName, const std::string& prefix) override;
    // A page that shows the result of sql at once.
    void OpenTableData(const std::string& sql, const std::string& prefix) override;
    TSqlForm* LastForm = nullptr;

private:
    TSqlForm* NewForm(const std::string& caption);
};

}  // namespace quorlix
