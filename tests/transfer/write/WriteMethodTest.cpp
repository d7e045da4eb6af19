// The write method each database writer chooses for a load type.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/dac/UUniConnection.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/USqlCreator.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix {
namespace {

// One row of the expected table: the connection's provider name, the load type, whether the single
// field is a blob (ftBlob) rather than a memo (ftMemo), and the write method the writer should
// pick.
struct TMethodCase {
    const char* Provider;  // the connection's provider name
    const char* LoadType;
    bool BinaryLob;
    const char* Method;
};
// Prints only the provider and the expected method, so rows such as ODBC Upsert and ODBC Append
// show the same label in failure output.
void PrintTo(const TMethodCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Provider) << " " << ::testing::PrintToString(c.Method);
}

class WriteMethods : public ::testing::TestWithParam<TMethodCase> {};

TEST_P(WriteMethods, FollowTheTable) {
    const TMethodCase& c = GetParam();
    // Runs for every row, before the factory is asked for a writer built from the connection's
    // provider.
    RegisterDBWriters();
    TUniConnection connection;
    connection.ProviderName = c.Provider;
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);
    std::unique_ptr<TDataWriter> created = factory.CreateWriter();
    // A reference dynamic_cast throws std::bad_cast if the factory returns another writer type, so
    // the test fails rather than using a null pointer.
    auto& writer = dynamic_cast<TUniDBWriter&>(*created);
    TTableStruct tableStruct;
    TFieldProperties& p = tableStruct.FieldProperties();
    // DBType stays SQLite for every row; only the provider, load type and field type vary between
    // rows.
    p.DBType = "SQLite";
    p.TableName = "t";
    p.LoadType = c.LoadType;
    p.SelectedFieldNames.Add("a");
    // The one selected field is a blob or a memo; for MySQL and Oracle the blob rows expect
    // one_by_one.
    p.FieldTypes["a"] = c.BinaryLob ? ftBlob : ftMemo;
    writer.SetTableStruct(&tableStruct);
    // The SQL creator is prepared before the write method is chosen, the order every row uses.
    writer.SqlCreator->Prepare();
    writer.InitWriteMethod();
    EXPECT_EQ(writer.WriteMethod, c.Method);
    // Only one_by_one and simple_upsert count as non-batch, so values_array and batch_operate must
    // report batch writing.
    EXPECT_EQ(writer.IsBatchWrite(),
              std::string(c.Method) != "one_by_one" && std::string(c.Method) != "simple_upsert");
}

// Rows mix load-type spellings such as append and UPSERT, and an empty provider is expected to
// give one_by_one.
INSTANTIATE_TEST_SUITE_P(Table, WriteMethods,
                         ::testing::Values(TMethodCase{"ODBC", "Upsert", false, "one_by_one"},
                                           TMethodCase{"ODBC", "Append", false, "one_by_one"},
                                           TMethodCase{"", "Replace", false, "one_by_one"},
                                           TMethodCase{"Access", "Upsert", false, "simple_upsert"},
                                           TMethodCase{"Access", "append", false, "one_by_one"},
                                           TMethodCase{"DBF", "UPSERT", false, "simple_upsert"},
                                           TMethodCase{"InterBase", "Upsert", false, "one_by_one"},
                                           TMethodCase{"InterBase", "Update", false, "one_by_one"},
                                           TMethodCase{"PostgreSQL", "Upsert", false, "one_by_one"},
                                           TMethodCase{"PostgreSQL", "Append", false, "values_array"},
                                           TMethodCase{"MySQL", "Append", true, "one_by_one"},
                                           TMethodCase{"MySQL", "Replace", false, "values_array"},
                                           TMethodCase{"SQL Server", "Append", false, "values_array"},
                                           TMethodCase{"SQLite", "Delete", false, "one_by_one"},
                                           TMethodCase{"DB2", "Append", false, "values_array"},
                                           TMethodCase{"Redshift", "Replace", false, "values_array"},
                                           TMethodCase{"Oracle", "Replace", false, "batch_operate"},
                                           TMethodCase{"Oracle", "Append", true, "one_by_one"},
                                           TMethodCase{"Oracle", "Upsert", false, "one_by_one"}));

TEST(DBWriter, ColumnMappingPlacesAndDropsValues) {
    TUniDBWriter writer;
    TTableStruct tableStruct;
    for (const char* c : {"a", "b"}) tableStruct.FieldProperties().SelectedFieldNames.Add(c);
    writer.SetTableStruct(&tableStruct);
    writer.ColumnMapping.Add("1");
    writer.ColumnMapping.Add("-1");
    writer.ColumnMapping.Add("0");
    // The count follows the three mapping entries, not the two selected fields.
    EXPECT_EQ(writer.GetFieldCount(), 3);
    // Each mapping entry is the target slot for the value of that index: value 0 goes to slot 1,
    // value 1 with -1 is dropped, value 2 goes to slot 0.
    writer.NewRecord();
    writer.SetValue(0, "x");
    writer.SetValue(1, "dropped");
    writer.SetValue(2, "z");
    // Slot 0 holds z and slot 1 holds x, each followed by the _|_^_ separator, including the last.
    EXPECT_EQ(writer.Values.Text(), "z_|_^_x_|_^_");
}

}  // namespace
}  // namespace quorlix
