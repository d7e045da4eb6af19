#pragma once
// The "Oracle" provider over the Oracle Call Interface (libclntsh.so), loaded at run time when a
// connection connects.
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

// The database type codes of Oracle result columns (TColumnDesc::DBType), which the connection's
// data-type rules name.
enum TOracleDBType : int {
    odtChar = 101,
    odtVarchar,
    odtNumber,
    odtBinaryFloat,
    odtBinaryDouble,
    odtDate,
    odtTimeStamp,
    odtTimeStampTZ,
    odtTimeStampLTZ,
    odtIntervalYM,
    odtIntervalDS,
    odtLong,
    odtClob,
    odtRaw,
    odtLongRaw,
    odtBlob,
    odtRowId,
    odtXmlType = 130,
};

std::unique_ptr<IProvider> CreateOracleProvider();

// The provider's errors carry the Oracle error number as EDatabaseError::ErrorCode (12899 for
// "ORA-12899: ..."): callers tell an error by it, not by its text.
inline constexpr int kOraValueTooLarge = 12899;  // a value too large for its column (names the column)

// Where libclntsh.so is looked for, in order: $ORACLE_HOME/lib, the homes listed in /etc/oratab
// (oratab names another file for tests), then the bare names along the system's library path
// (Instant Client folders are found through LD_LIBRARY_PATH or the loader's cache).
std::vector<std::string> OracleLibraryCandidates(const std::string& oratab = "/etc/oratab");

// The connect text OCI is given for the connection's Server: a net service name (TNS alias)
// stays as it is; "host:port:sid", "host:port:sid=SID" and "host:port:sn=SERVICE" become a
// connect descriptor. EDatabaseError when a part holds characters that would change the
// descriptor ("(", ")", "=" in host, port or name) or the port is no number. A descriptor made
// here carries connectTimeout (seconds, when above 0) as its bound for reaching the listener and
// the instance; a net service name keeps the bounds its own description gives.
std::string OracleConnectText(const std::string& server, int connectTimeout = 0);

// The OCI session mode of the option "ConnectMode" (cmNormal, cmSYSDBA, cmSYSOPER, cmSYSASM,
// cmSYSBACKUP, cmSYSDG, cmSYSKM; letter case ignored). EDatabaseError for other words.
unsigned OracleConnectMode(const std::string& option);

}  // namespace quorlix
