#pragma once
// TLogonOption: the base of every logon option: the password with its storage flags, the reason a
// validation failed, and the saved logons of the option's kind (one INI file per logon in the
// configuration folder, listed newest first in a recent list of 20).
//
// Passwords are kept exactly as typed. In files they are stored enciphered (EncryptPassword) with
// "PasswordEncrypted" = 1 beside them, and only when SavePassword is set; a plain "Password" is still
// read when the flag is 0. Files this class creates are readable by the user only (0600).
#include <memory>
#include <string>

#include "app/UStoreInfoMRUList.h"

namespace quorlix {

class TIniFile;
class TStringList;

class TLogonOption {
public:
    TLogonOption();
    virtual ~TLogonOption();
    TLogonOption(const TLogonOption&) = delete;
    TLogonOption& operator=(const TLogonOption&) = delete;

    // The entry SaveLogon fills (scratch, owned).
    std::unique_ptr<TStoreInfoDesc> Desc;
    // The recent-logon list; made by InitRecentLogons (owned, empty until then).
    std::unique_ptr<TStoreInfoMRUList> RecentList;
    std::string Password;  // plain in memory
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    // Why Validate returned false.
    std::string ValidateMessage;

    // The short database name: INI section of a saved logon, its file-name prefix and list name.
    virtual std::string GetStoreName() const = 0;
    // True when the settings are complete; otherwise false with ValidateMessage set. Never raises.
    virtual bool Validate() = 0;
    // Validate without asking for a password: the checks of a logon that is written for a later
    // run, which may log on without one (a server that trusts the user or the system account).
    // TDBLogonOption builds both on its kind's FindFault.
    virtual bool ValidateWithoutPassword() { return Validate(); }
    // The password keys "SavePassword", "PasswordEncrypted", "Password" of the section. An empty or
    // missing file reads as the defaults. A stored password that is no cipher text raises
    // (ReadStoredPassword).
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    virtual void SaveToIni(const std::string& fileName, const std::string& section);
    // The database type name used in messages.
    virtual std::string GetDBTypeName() const = 0;
    // Reads the settings from command-line name=value pairs. Reads every name it knows through
    // TDBLogonOption's parameter reads, whatever the values are (the command line's list of known
    // parameters comes from these reads, TDBLogonOption::ReadParamNames).
    virtual void LoadFromParams(const TStringList& params) = 0;
    // The settings as command-line text: " name=\"value\"" per setting, never the password.
    virtual std::string ToCmdLineParams() const = 0;
    // The settings as one log line (never the password); empty here.
    virtual std::string ToLogString() const { return std::string(); }

    // Opens the recent-logon list: "recent_" + [lower-case prefix + "_"] + lower-case store name +
    // "_list.txt", at most 20 entries.
    void InitRecentLogons(const std::string& prefix);
    // Clears list and adds the description of every recent logon, newest first.
    void FillRecentLogons(TStringList& list);
    // Loads the logon saved under the description; an unknown one loads the defaults.
    void LoadLogon(const std::string& description);
    // Saves the option into a new file <config>/<store name>_<yyyy_mm_dd_hh_nn_ss>.ini (a "_2",
    // "_3", ... suffix when that name is taken) and lists it first under the description; an older
    // entry of the same description leaves the list and its file is deleted.
    void SaveLogon(const std::string& description);

protected:
    // The INI file a load reads: the name expanded to a full path (an empty name reads nothing).
    static std::unique_ptr<TIniFile> OpenIniForLoad(const std::string& fileName);
    // The INI file a save writes; a file it creates gets mode 0600.
    static std::unique_ptr<TIniFile> OpenIniForSave(const std::string& fileName);
    // Lists opened by the recent-logon operations before InitRecentLogons get the plain list.
    TStoreInfoMRUList& GetRecentList();
};

// Where a logon setting was read, for the messages that name it: 'key "Port" of section "TargetDB"
// in the file /srv/orders.uld', 'parameter "postgres_port"'.
std::string IniKeyPlace(const std::string& fileName, const std::string& section, const std::string& key);
std::string ParamPlace(const std::string& name);
// A field of a logon window, for the same messages: 'field "Port" of the logon window'.
std::string FieldPlace(const std::string& caption);

// A port as a logon's file or parameters give it: empty (or blanks) gives def, a whole number from
// 1 to 65535 in decimal digits gives itself. Anything else would connect to another port than the one meant,
// so it raises Exception naming the value, the place and what a port is.
int PortNumber(const std::string& text, int def, const std::string& place);
// The message PortNumber raises for the text, or empty when it takes the text: the check of a port
// typed in a logon window, which refuses it instead of raising.
std::string PortFault(const std::string& text, const std::string& place);
// PortNumber of the key's value; def when the key is missing.
int ReadPort(const TIniFile& ini, const std::string& section, const std::string& key, int def);
// The password stored under key: deciphered when encrypted (flagKey, "PasswordEncrypted", says so),
// else as it stands. A text that is no cipher text raises Exception naming the key, the flag, the
// section and the file, never the text.
std::string ReadStoredPassword(const TIniFile& ini, const std::string& section, const std::string& key,
                               const std::string& flagKey, bool encrypted);

}  // namespace quorlix
