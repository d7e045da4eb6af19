/*
 * Runs the catalog query and count queries on one owned query, closing it after each run. Errors
 * are swallowed: the version is left empty and a count returns 0.
 */
#include "db/UDB2RecordCounter.h"

#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TDB2RecordCounter::TDB2RecordCounter() : Query(std::make_unique<TUniQuery>()) {}

TDB2RecordCounter::~TDB2RecordCounter() = default;

void TDB2RecordCounter::SetConnection(TUniConnection* connection) { Query->SetConnection(connection); }

void TDB2RecordCounter::LoadVersion() {
    Version.clear();
    try {
        Query->SetSQL("select VERSIONNUMBER from sysibm.sysversions");
        Query->Open();
        if (!Query->Eof() && Query->FieldCount() > 0) Version = Query->Fields()[0].AsString();
    } catch (const std::exception&) {
        // A server without the catalog view has no version here.
    }
    // Closed outside the try, so a failed Open still leaves the query closed.
    Query->Close();
}

bool TDB2RecordCounter::IsVersion6() {
    if (Version.empty()) LoadVersion();
    // When loading leaves the version empty, the result is false and the next call loads again.
    return !Version.empty() && Version[0] == '6';
}

int64_t TDB2RecordCounter::CountRecords(const std::string& sql) {
    int64_t count = 0;
    try {
        Query->Close();
        // Wrapping the statement as a derived table counts any select unchanged: "select * from t"
        // becomes select count(1) from (select * from t).
        Query->SetSQL("select count(1) from (" + sql + ")");
        Query->Open();
        if (!Query->Eof() && Query->FieldCount() > 0) count = Query->Fields()[0].AsLargeInt();
    } catch (const std::exception&) {
        count = 0;  // a statement that cannot be counted counts as empty
    }
    Query->Close();
    return count;
}

}  // namespace quorlix
