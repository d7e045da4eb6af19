/*
 * The logon form of InterBase and Firebird: the server form built from a shared design, plus a
 * client-library file edit whose value LoadFromOption and SaveToOption carry to and from the
 * InterBase option after the base has handled the common server fields.
 */
#include "gui/logon/UInterbaseLogonForm.h"

#include "db/logon/UInterbaseDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

namespace {
// The design TServerLogonForm builds this form's controls from; its fields are read only by the
// base constructor.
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
    // InitRecentDatabases has to run first, since the count read here is that of the combo it
    // fills; the defaults are set only when no recent logon exists.
    if (cbbRecentDatabases->count() == 0) SetDefaults("SYSDBA", "localhost", "3050");
}

void TInterbaseLogonForm::LoadFromOption(TDBLogonOption& o) {
    TServerLogonForm::LoadFromOption(o);
    // The option passed in must be a TInterbaseDBLogonOption; the static_cast does not check it.
    edtClientLibrary->SetFileName(static_cast<TInterbaseDBLogonOption&>(o).ClientLibrary);
}

void TInterbaseLogonForm::SaveToOption(TDBLogonOption& o) {
    TServerLogonForm::SaveToOption(o);
    // A file name as it stands.
    static_cast<TInterbaseDBLogonOption&>(o).ClientLibrary = edtClientLibrary->FileName();
}

}  // namespace quorlix
