#pragma once
// The DB2 server's version (read once) and row counts of statements, for the DB2 dialect and
// reader. Neither operation raises: an error gives an empty version or a count of 0.
#include <cstdint>
#include <memory>
#include <string>

namespace quorlix {

class TUniConnection;
class TUniQuery;

class TDB2RecordCounter {
public:
    TDB2RecordCounter();
    ~TDB2RecordCounter();

    std::unique_ptr<TUniQuery> Query;  // owned
    std::string Version;               // empty until loaded

    // The connection the query runs on (not owned).
    void SetConnection(TUniConnection* connection);
    // Version := VERSIONNUMBER of sysibm.sysversions (first row), empty on any error.
    void LoadVersion();
    // The version text starts with "6" (loaded on first use).
    bool IsVersion6();
    // select count(1) from (<sql>); 0 on any error.
    int64_t CountRecords(const std::string& sql);
};

}  // namespace quorlix
