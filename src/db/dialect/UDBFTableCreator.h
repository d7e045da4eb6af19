#pragma once
// DBF files: types and name limits follow the connection's "DBFFormat" option (dBase VII when
// "dfAuto" or empty); a run on an "dfAuto" connection switches it to dBase VII and back.
// DBF tables here carry no index files: no CREATE INDEX statement is built (the provider refuses
// them), and the indexes a description asks for are named in the log instead.
#include "db/dialect/UDBFDBHelper.h"
#include "db/dialect/UTableCreator.h"

namespace quorlix {

class TUniConnection;

class TDBFTableCreator : public TTableCreator {
public:
    TDBFTableCreator() { Initialize(); }

    bool FormatSwitched = false;
    std::string DBFFormat;

    void CreateDBHelper() override { DBHelper = std::make_unique<TDBFDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    // Takes DBFFormat from the executor's connection (a TUniSqlExecutor's), and the code page a
    // new table is made in: a character of a name that it cannot hold becomes "_".
    void SetSqlExecutor(TSqlExecutor* executor) override;
    // The file format's: 32 for dBase VII, 10 for the others.
    int GetMaxFieldNameLength() const override;
    std::string MapFieldType(const std::string& type) override;
    // The table name quoted as the dialect's other statements name it (no schema: DBF tables are
    // files of the folder).
    std::string GetFullTableName() override;
    void BeforeExecute() override;
    void AfterExecute() override;

protected:
    // Leaves CreateIndexSqls empty; logs the table's indexes as not created.
    void BuildCreateIndexSqls() override;

private:
    void Reopen(const std::string& format);
};

}  // namespace quorlix
