/*
 * Builds the DBF dialect's table-creation pieces on top of the shared table creator. It fills the
 * type lists, and SetSqlExecutor reads the connection's "DBFFormat" and new-table code page. It
 * maps varchar types to char outside Visual FoxPro and logs indexes instead of creating them.
 * BeforeExecute and AfterExecute reconnect a "dfAuto" connection as dBase VII for the run and then
 * back, sharing the FormatSwitched flag.
 */
#include "db/dialect/UDBFTableCreator.h"

#include "app/ULog.h"
#include "db/USqlExecutor.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TDBFTableCreator::LoadDataTypes() {
    Fill(DataTypes, {"Varchar(254)", "Memo", "Blob", "Numeric", "Integer", "Double", "Float", "DateTime",
                     "Date", "Currency", "Logical", "General"});
    DefaultFieldType = "Varchar(254)";
}

void TDBFTableCreator::LoadLobTypes() { Fill(LobTypes, {"General", "Memo"}); }

void TDBFTableCreator::SetSqlExecutor(TSqlExecutor* executor) {
    SqlExecutor = executor;
    TUniConnection* connection = ExecutorConnection();
    if (!connection) throw Exception("The DBF table creator needs an executor on a database connection.");
    static_cast<TDBFDBHelper&>(*DBHelper).NameCodePage = TDBFDBHelper::NewTableCodePage(*connection);
    DBFFormat = connection->SpecificOptions.Values("DBFFormat");
    // Both "dfAuto" and an empty option become one word here, so each later check on DBFFormat
    // compares against "dfdBaseVII" alone.
    if (DBFFormat.empty() || DBFFormat == "dfAuto") DBFFormat = "dfdBaseVII";
    if (DBFFormat != "dfVisualFoxPro") DefaultFieldType = "char(254)";
}

int TDBFTableCreator::GetMaxFieldNameLength() const {
    // Also accepts "dfAuto" and empty, since DBFFormat is still empty until SetSqlExecutor has
    // run; that case gives 32.
    return (DBFFormat == "dfdBaseVII" || DBFFormat == "dfAuto" || DBFFormat.empty()) ? 32 : 10;
}

std::string TDBFTableCreator::MapFieldType(const std::string& type) {
    // In a non-Visual FoxPro format, "varchar(255)" becomes "varchar(254)" and then "char(254)";
    // other types keep their size.
    std::string t = type == "varchar(255)" ? "varchar(254)" : type;
    if (DBFFormat != "dfVisualFoxPro") t = ReplaceFirst(t, "varchar", "char");
    return t;
}

// Quoted as every other statement names the table: a name the DBF statements take only in
// brackets (a backtick, a percent sign) is still a file name the folder can hold.
std::string TDBFTableCreator::GetFullTableName() {
    return DBHelper->GetFullTableName("", TableInfo->TableName);
}

void TDBFTableCreator::BuildCreateIndexSqls() {
    CreateIndexSqls.Clear();
    const TStringList& indexes = TableInfo->IndexColumns;
    if (indexes.Empty()) return;
    std::string names;
    for (size_t i = 0; i < indexes.Count(); ++i) names += (i ? ", " : "") + indexes.Names(i);
    TLog::Global().Info("Indexes are not created for DBF tables (no index files): table " +
                        TableInfo->TableName + ", indexes " + names);
}

void TDBFTableCreator::Reopen(const std::string& format) {
    TUniConnection* connection = ExecutorConnection();
    // The option is changed while disconnected, so the next Connect opens the folder with the new
    // format.
    connection->Disconnect();
    connection->SpecificOptions.SetValue("DBFFormat", format);
    connection->Connect();
}

void TDBFTableCreator::BeforeExecute() {
    TUniConnection* connection = ExecutorConnection();
    if (connection && connection->SpecificOptions.Values("DBFFormat") == "dfAuto") {
        Reopen("dfdBaseVII");
        FormatSwitched = true;
    }
}

void TDBFTableCreator::AfterExecute() {
    // Restores "dfAuto" only when BeforeExecute made the switch; a connection set to another
    // format is left alone.
    if (FormatSwitched) Reopen("dfAuto");
}

}  // namespace quorlix
