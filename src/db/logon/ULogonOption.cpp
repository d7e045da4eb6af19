/*
 * Keeps a logon option's password settings in INI sections and saves whole logons as timestamped
 * files tracked by a recent-logon list. SaveLogon writes the option through SaveToIni under the
 * store name's section, then adds a described entry to the list. LoadLogon finds that file by its
 * description and reads it back with LoadFromIni. GetRecentList builds the list on first use
 * unless InitRecentLogons was called first with a prefix. Free helpers check ports and read stored
 * passwords, and their messages name where a bad value came from.
 */
#include "db/logon/ULogonOption.h"

#include "app/UAppConfig.h"
#include "app/UDateTimeText.h"
#include "app/UPasswordCrypt.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// Capacity handed to the recent-logon list.
constexpr int kRecentLogonCount = 20;
}  // namespace

TLogonOption::TLogonOption() : Desc(std::make_unique<TStoreInfoDesc>()) {}

TLogonOption::~TLogonOption() = default;

std::unique_ptr<TIniFile> TLogonOption::OpenIniForLoad(const std::string& fileName) {
    // An empty name (an unknown saved logon) must read as the defaults, not as some file of the
    // current folder.
    return std::make_unique<TIniFile>(fileName.empty() ? std::string() : ExpandFileName(fileName));
}

std::unique_ptr<TIniFile> TLogonOption::OpenIniForSave(const std::string& fileName) {
    return std::make_unique<TIniFile>(fileName, 0600);
}

// If ReadStoredPassword raises, SavePassword and PasswordEncrypted already hold the file's values
// while Password keeps its old one.
void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    auto ini = OpenIniForLoad(fileName);
    SavePassword = ini->ReadBool(section, "SavePassword", false);
    if (SavePassword) {
        PasswordEncrypted = ini->ReadBool(section, "PasswordEncrypted", false);
        Password = ReadStoredPassword(*ini, section, "Password", "PasswordEncrypted", PasswordEncrypted);
    } else {
        PasswordEncrypted = false;
        // A password left in the file is ignored whenever SavePassword is off.
        Password.clear();
    }
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    auto ini = OpenIniForSave(fileName);
    ini->WriteBool(section, "SavePassword", SavePassword);
    if (SavePassword) {
        // The flag is written as set even for an empty password; ReadStoredPassword returns an
        // empty stored text without deciphering it, so the pair reads back as empty.
        ini->WriteBool(section, "PasswordEncrypted", true);
        ini->WriteString(section, "Password", Password.empty() ? std::string() : EncryptPassword(Password));
    } else {
        ini->WriteBool(section, "PasswordEncrypted", false);
        // Blanks any password an earlier save left in the same section.
        ini->WriteString(section, "Password", "");
    }
}

void TLogonOption::InitRecentLogons(const std::string& prefix) {
    std::string name = LowerCase(GetStoreName());
    // Example: prefix "Sync" and store name "PG" give "sync_pg".
    if (!prefix.empty()) name = LowerCase(prefix) + "_" + name;
    RecentList.reset();
    RecentList = std::make_unique<TStoreInfoMRUList>(name, kRecentLogonCount);
}

TStoreInfoMRUList& TLogonOption::GetRecentList() {
    // Without an earlier InitRecentLogons call, the list is opened with no prefix.
    if (!RecentList) InitRecentLogons(std::string());
    return *RecentList;
}

void TLogonOption::FillRecentLogons(TStringList& list) {
    list.Clear();
    TStoreInfoMRUList& recent = GetRecentList();
    // One entry is reused for every item, and only its Name is taken.
    TStoreInfoDesc desc;
    for (size_t i = 0; i < recent.Count(); ++i) {
        recent.GetItem(i, desc);
        list.Add(desc.Name);
    }
}

void TLogonOption::LoadLogon(const std::string& description) {
    // The section is the store name, the same one SaveLogon writes.
    LoadFromIni(GetRecentList().FindFileName(description), GetStoreName());
}

void TLogonOption::SaveLogon(const std::string& description) {
    const std::string name = GetStoreName();
    const TDateTime now = Now();
    const std::string folder = ForceAppConfigPath();
    // Two saves within one second would get the same name: the second takes a free one, so it
    // never writes into (or deletes) the file of another logon.
    const std::string base = folder + name + "_" + DateTimeToFileStamp(now);
    std::string file = base + ".ini";
    // If base.ini exists, base_2.ini is tried, then base_3.ini, and so on.
    for (int n = 2; FileExists(file); ++n) file = base + "_" + IntToStr(n) + ".ini";
    // The file is written before the entry is listed, so a save that raises adds nothing to the
    // list.
    SaveToIni(file, name);
    Desc->Time = DateTimeToText(now);
    Desc->FileName = file;
    Desc->Name = description;
    GetRecentList().Add(*Desc);
}

std::string IniKeyPlace(const std::string& fileName, const std::string& section, const std::string& key) {
    return "key \"" + key + "\" of section \"" + section + "\" in the file " + fileName;
}

std::string ParamPlace(const std::string& name) { return "parameter \"" + name + "\""; }

std::string FieldPlace(const std::string& caption) { return "field \"" + caption + "\" of the logon window"; }

std::string PortFault(const std::string& text, const std::string& place) {
    const std::string value = Trim(text);
    int port = 0;
    // Decimal digits only: the platform's conversion would also take "0x1538" and "+5432".
    const bool decimal = value.find_first_not_of("0123456789") == std::string::npos;
    // TryStrToInt also refuses digit strings too long for an int, such as "99999999999". The text
    // " 5432 " passes after trimming, while "0" and "65536" fail the range check.
    if (value.empty() || (decimal && TryStrToInt(value, port) && port >= 1 && port <= 65535))
        return std::string();
    // The message quotes the text as given, before trimming.
    return "\"" + text + "\" is not a port (" + place +
           "): a port is a number from 1 to 65535, or empty for the default port.";
}

int PortNumber(const std::string& text, int def, const std::string& place) {
    const std::string fault = PortFault(text, place);
    if (!fault.empty()) throw Exception(fault);
    const std::string value = Trim(text);
    // StrToInt cannot fail here because PortFault accepted the value; blanks alone give def.
    return value.empty() ? def : StrToInt(value);
}

int ReadPort(const TIniFile& ini, const std::string& section, const std::string& key, int def) {
    // A missing key reads as empty text, so it yields def.
    return PortNumber(ini.ReadString(section, key, ""), def, IniKeyPlace(ini.FileName(), section, key));
}

std::string ReadStoredPassword(const TIniFile& ini, const std::string& section, const std::string& key,
                               const std::string& flagKey, bool encrypted) {
    const std::string stored = ini.ReadString(section, key, "");
    // When the flag is off, the stored text is returned as it stands.
    if (!encrypted || stored.empty()) return stored;
    try {
        return DecryptPassword(stored);
    } catch (const std::exception&) {
        // The cipher's own message names neither the key nor the file.
        throw Exception("The password (" + IniKeyPlace(ini.FileName(), section, key) + ") is not the " +
                        "program's enciphered form, hexadecimal text, though " + flagKey +
                        "=1 says it is: write the enciphered password, or the plain password with " +
                        flagKey + "=0.");
    }
}

}  // namespace quorlix
