#pragma once
// Opens MongoDB query pages (TMongoQueryForm) as child pages of the main window, bound to the
// MongoDB object set of the run.
#include "gui/shell/UShellPlugins.h"

namespace quorlix {

class TMongoQueryForm;

class TMongoConvertFormManager : public TMongoFormManagerBase {
public:
    using TMongoFormManagerBase::TMongoFormManagerBase;
    // A page captioned caption + " Query".
    void OpenQueryForm(const std::string& caption) override;
    // A page captioned caption + " " + command that runs the command at once.
    void OpenCollectionData(const std::string& command, const std::string& caption) override;
    // The page made last (nullptr when making it failed).
    TMongoQueryForm* LastForm = nullptr;

private:
    TMongoQueryForm* NewForm(const std::string& caption);
};

}  // namespace quorlix
