#include "gui/logon/UInterbaseLogonForm.h"

#include <QLineEdit>

#include "db/logon/UInterbaseDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

namespace {
constexpr TServerFormDesign kDesign{"InterbaseLogonForm",
                                    "InterBase / FireBird",
                                    "Host",
                                    "localhost",
                                    "edPort",
                                    "3050",
                                    "",
                                    false,
                                    false,
                                    true};
}

TInterbaseLogonForm::TInterbaseLogonForm(QWidget* parent) : TServerLogonForm(kDesign, parent) {}

void TInterbaseLogonForm::InitControls() {
    InitRecentDatabases();
    if (cbbRecentDatabases->count() == 0) SetDefaults("SYSDBA", "localhost", "3050");
}

bool TInterbaseLogonForm::Validate() {
    if (!TServerLogonForm::Validate()) return false;
    // Without a database the client opens a local file named after the server, with a message
    // that does not say what is missing.
    if (Trim(edtDatabase->text().toStdString()).empty()) return Refuse("Please enter Database.", edtDatabase);
    const std::string library = Trim(edtClientLibrary->FileName());
    if (!library.empty()) {
        const std::string fault = TInterbaseDBLogonOption::ClientLibraryFault(library);
        if (!fault.empty()) return Refuse(fault, edtClientLibrary);
    }
    return true;
}

void TInterbaseLogonForm::LoadFromOption(TDBLogonOption& o) {
    TServerLogonForm::LoadFromOption(o);
    edtClientLibrary->SetFileName(static_cast<TInterbaseDBLogonOption&>(o).ClientLibrary);
}

void TInterbaseLogonForm::SaveToOption(TDBLogonOption& o) {
    TServerLogonForm::SaveToOption(o);
    // A file name as it stands.
    static_cast<TInterbaseDBLogonOption&>(o).ClientLibrary = edtClientLibrary->FileName();
}

}  // namespace quorlix
