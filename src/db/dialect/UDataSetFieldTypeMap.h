#pragma once
// TDataSetFieldTypeMap: the first guess of a target column type for a result-set column, from its
// field type name ("ftString", "ftInteger", ...), for the selected target database.
#include <string>

namespace quorlix {

class TDataSetFieldTypeMap {
public:
    // Selects the table of a database type name (compared exactly); "SQL Server"/"Azure SQL" share
    // one table, "PostgreSQL"/"Redshift" another; any other name (such as "ODBC") keeps the
    // current selection.
    void SetDBType(const std::string& dbType);
    const std::string& DBType() const { return LastDBType; }

    // The column type of a field type name: empty while no table is selected; the configured
    // DefaultFieldType for strings when one is set; else the table's entry, or its "unknown" entry
    // for a name it does not list.
    std::string GetColumnType(const std::string& fieldTypeName) const;

private:
    int Current = -1;  // column of the selected table, -1 for none
    std::string LastDBType;
};

}  // namespace quorlix
