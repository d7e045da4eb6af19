/*
 * Logs on to a folder of DBF tables, with a DBF format and a code page picked from fixed lists.
 * The combos show bare names, while the option stores them with the prefixes "df" and "dp".
 * SaveToOption adds the prefixes and LoadFromOption strips them with TextAfterPrefix. Choosing an
 * empty folder switches the format to "dBaseVII".
 */
#include "gui/logon/UDBFLogonForm.h"

#include "app/UTextFileUtil.h"
#include "db/logon/UDBFDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

const std::vector<std::string> TDBFLogonForm::kFormats = {"Auto",     "dBaseIII", "dBaseIV",      "dBaseV",
                                                          "dBaseVII", "FoxPro2",  "VisualFoxPro", "HiPerSix",
                                                          "Codebase", "Clipper"};
const std::vector<std::string> TDBFLogonForm::kCodePages = {"Default",
                                                            "UnitedStatesOEM",
                                                            "GreekDOS",
                                                            "WesternEuropeanDOS",
                                                            "TurkishDOS",
                                                            "CentralEuropeanDOS",
                                                            "PortugueseDOS",
                                                            "IcelandicDOS",
                                                            "FrenchCanadianDOS",
                                                            "NordicDOS",
                                                            "CyrillicDOS",
                                                            "Thai",
                                                            "Japanese",
                                                            "ChineseSimplified",
                                                            "ChineseTraditional",
                                                            "Korean",
                                                            "CentralEuropeanANSI",
                                                            "CyrillicANSI",
                                                            "WesternEuropeanANSI",
                                                            "GreekANSI",
                                                            "TurkishANSI",
                                                            "HebrewANSI",
                                                            "ArabicANSI",
                                                            "BalticANSI"};

namespace {
// Drops the first two characters when the text starts with the prefix, so the prefix must be two
// characters long; for example "dfFoxPro2" with "df" gives "FoxPro2". Text without the prefix, an
// empty value included, gives an empty string.
std::string TextAfterPrefix(const std::string& text, const char* prefix) {
    return StartsStr(prefix, text) ? text.substr(2) : std::string();
}
}  // namespace

TDBFLogonForm::TDBFLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("DBFLogonForm");
    setMinimumSize(420, 280);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    edtDbfPath = new TDirectoryEdit(body);
    edtDbfPath->setObjectName("edtDbfPath");
    grid.Add("DBF Path (Folder)", edtDbfPath);
    cbbDBFFormat = new TPickComboBox(body);
    cbbDBFFormat->setObjectName("cbbDBFFormat");
    cbbDBFFormat->SetItems(kFormats);
    // The first item of each list is the value shown before any logon is loaded.
    cbbDBFFormat->SetText("Auto");
    grid.Add("DBF Format", cbbDBFFormat);
    cbbCodePage = new TPickComboBox(body);
    cbbCodePage->setObjectName("cbbCodePage");
    cbbCodePage->SetItems(kCodePages);
    cbbCodePage->SetText("Default");
    grid.Add("Code Page", cbbCodePage);
    Credentials.AddLogonRows(grid);
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    BuildFrame(body);
    edtDbfPath->OnChange = [this] { edtDbfPathChange(); };
}

void TDBFLogonForm::edtDbfPathChange() {
    const std::string folder = Trim(edtDbfPath->Directory());
    // A blank edit is skipped. For a folder that IsFolderEmpty reports as empty, "dfdBaseVII" goes
    // through TextAfterPrefix and selects "dBaseVII". A folder that holds files keeps the current
    // format.
    if (!folder.empty() && IsFolderEmpty(folder)) cbbDBFFormat->SetText(TextAfterPrefix("dfdBaseVII", "df"));
}

TKeyControls TDBFLogonForm::KeyControls() const {
    return Credentials.With({{"Database", edtDbfPath->Edit()}});
}

void TDBFLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TDBFDBLogonOption&>(o);
    edtDbfPath->SetDirectory(option.Database);
    // A stored "dfAuto" loads as "Auto"; a value without the prefix puts an empty text into the
    // combo.
    cbbDBFFormat->SetText(TextAfterPrefix(option.DBFFormat, "df"));
    cbbCodePage->SetText(TextAfterPrefix(option.CodePage, "dp"));
    Credentials.LoadFromOption(option, &option.Username);
}

void TDBFLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TDBFDBLogonOption&>(o);
    option.Database = Trim(edtDbfPath->Directory());
    // The prefix is always added: "VisualFoxPro" is stored as "dfVisualFoxPro", and LoadFromOption
    // turns that back into the same item.
    option.DBFFormat = "df" + cbbDBFFormat->Text();
    option.CodePage = "dp" + cbbCodePage->Text();
    Credentials.SaveToOption(option, &option.Username);
}

}  // namespace quorlix
