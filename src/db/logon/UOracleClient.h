#pragma once
// The local Oracle client: its home, its network configuration folder and the net service names
// of its tnsnames.ora, offered by the Oracle logon form.
//
// The Oracle homes of this machine are ORACLE_HOME and the entries of /etc/oratab; TNS_ADMIN names
// the configuration folder.
#include <string>

namespace quorlix {

class TStringList;

// A setting of the installed Oracle home: "ORACLE_HOME" is $ORACLE_HOME, else the home of the first
// entry of the oratab file; every other name gives empty text.
std::string GetOracleRegistryValue(const std::string& name);
std::string GetOracleHome();
// $TNS_ADMIN when the Oracle home settings have none.
std::string GetTnsAdmin();
// TNS_ADMIN/tnsnames.ora, else <home>/network/admin/tnsnames.ora, else <home>/net80/admin/tnsnames.ora;
// empty when none exists.
std::string FindTnsNamesFile();
// The net service names of the tnsnames.ora found (nothing without one); ".WORLD" domains dropped.
void GetTnsNamesAliases(TStringList& list);
// The net service names of a tnsnames.ora text.
void ParseTnsNamesAliases(const std::string& text, TStringList& list);
// name when folder is empty; folder + name when folder ends with "/"; else folder + "/" + name.
std::string JoinPath(const std::string& folder, const std::string& name);
// The oratab file read for the Oracle home ("/etc/oratab"); tests point it elsewhere.
void SetOratabFileName(const std::string& fileName);

}  // namespace quorlix
