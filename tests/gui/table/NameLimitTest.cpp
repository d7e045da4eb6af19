// The create-table dialog on the real servers checks names against the limit of the server the
// user is on (our Firebird 3 takes 31 bytes, MariaDB 64 characters, PostgreSQL 63 bytes, SQLite
// 255 bytes) before anything is created, naming the name and the limit; and the names it proposes
// for a source fit that limit.
#include <QLineEdit>

#include "TableTestEnv.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UCreateTableDlg.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/base/UDataReader.h"
#include "transfer/options/UDestTableCreator.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix::test {
namespace {

struct TLimitCase {
    TKind Kind;
    size_t Limit;
    bool Characters;    // the limit counts characters (else bytes)
    const char* Type;   // a column type of the kind
    const char* Table;  // the catalog's spelling of a table made as "t"
};

void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Kind.DBType; }

const TLimitCase kCases[] = {
    {{"SQLite", ""}, 255, false, "INTEGER", "t"},
    {{"PostgreSQL", "PG"}, 63, false, "integer", "t"},
    {{"MySQL", "MYSQL"}, 64, true, "int", "t"},
    {{"InterBase", "FB"}, 31, false, "integer", "T"},
};

// "é" as often as the limit takes: bytes where the server counts characters, so that a limit in
// bytes would refuse it.
std::string NameOfLength(const TLimitCase& c, size_t length) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += c.Characters ? "\xC3\xA9" : "n";
    return name;
}

std::string Column(TStringGrid* g, int col) {
    std::string out;
    for (int r = 1; r < g->RowCount(); ++r) out += (r > 1 ? "|" : "") + g->Cells(col, r);
    return out;
}

class NameLimit : public TTableDialogTest, public ::testing::WithParamInterface<TLimitCase> {
protected:
    void SetUp() override {
        TTableDialogTest::SetUp();
        QX_REQUIRE_KIND(GetParam().Kind);
        Db = std::make_unique<TKindDatabase>(GetParam().Kind, true);
    }
    std::unique_ptr<TKindDatabase> Db;
};

TEST_P(NameLimit, CreateTableRefusesNamesOverTheServersLimitBeforeCreating) {
    const TLimitCase& c = GetParam();
    const std::string unit = c.Characters ? " characters." : " bytes.";
    const std::string longest = NameOfLength(c, c.Limit), over = NameOfLength(c, c.Limit + 1);
    bool executed = false;
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        TStringGrid* g = dlg->grdColumns;
        g->SetRowCount(2);
        g->SetCells(gcDataType, 1, c.Type);
        dlg->edtTableName->setText(QString::fromStdString(over));
        g->SetCells(gcFieldName, 1, "id");
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastMessage(), "Table Name length can not > " + IntToStr(static_cast<int64_t>(c.Limit)) +
                                     ". \"" + over + "\" has " + IntToStr(static_cast<int64_t>(c.Limit + 1)) +
                                     unit);
        dlg->edtTableName->setText("t");
        g->SetCells(gcFieldName, 1, over);
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastMessage(), "Field Name length can not > " + IntToStr(static_cast<int64_t>(c.Limit)) +
                                     ". \"" + over + "\" has " + IntToStr(static_cast<int64_t>(c.Limit + 1)) +
                                     unit + " Row: 1");
        EXPECT_TRUE(dlg->isVisible());
        // At the limit the table is made.
        g->SetCells(gcFieldName, 1, longest);
        WhenModal([&](QWidget* exec) {
            executed = true;
            Click(exec, "BitBtn1");
        });
        Click(dlg, "OKBtn");
    });
    ASSERT_TRUE(TShellPlugins::CreateTable(*Db->Factory, nullptr)) << LastError();
    EXPECT_TRUE(executed);
    const std::unique_ptr<TTableInfo> info = Db->Factory->GetDictionary()->GetTableInfo(Db->Schema, c.Table);
    ASSERT_EQ(info->FieldNames.Count(), 1u);
    // Firebird keeps the upper-case name the creator gives an unquoted one.
    EXPECT_TRUE(SameText(info->FieldNames[0], longest)) << info->FieldNames[0];
}

// A source whose collection and field names are longer than the server takes.
class TLongNamesReader : public TDataReader {
public:
    explicit TLongNamesReader(std::string field) : Field(std::move(field)) {}
    void Open() override {}
    void Close() override {}
    void GotoIndex(int64_t) override {}
    bool HasRow() override { return false; }
    void Next() override {}
    std::string GetFieldName(int i) override { return i == 0 ? Field + "_1" : Field + "_2"; }
    std::string GetValue(int) override { return ""; }
    int64_t GetRecordCount() override { return 0; }
    int GetFieldCount() override { return 2; }
    std::string GetSourceText() override { return "test"; }
    std::string GetBadFileName() override { return "test_bad.csv"; }
    std::string Field;
};
class TLongNamesSource : public TSourceOptions {
public:
    std::unique_ptr<TDataReader> CreateDataReader() override {
        return std::make_unique<TLongNamesReader>(Field);
    }
    void ConfigDataReader() override {}
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    std::string ClassName() const override { return "TLongNamesSource"; }
    std::string Field;
};

// The names the wizards' "Create New Table" proposes: cut to the server's limit, the two fields
// that are equal once cut kept apart.
TEST_P(NameLimit, ProposedNamesFitTheServersLimit) {
    const TLimitCase& c = GetParam();
    TRestoreOnExit<TMultipleProxyDBObjectFactory*> destFactory(TDBGlobalStore::DestDBObjectFactory,
                                                               Db->Proxy());
    ASSERT_NE(TDBGlobalStore::DestDBObjectFactory, nullptr);
    auto source = NewModel<TLongNamesSource>();
    source->Field = NameOfLength(c, c.Limit);
    source->SetItemName(NameOfLength(c, c.Limit + 5));
    source->Refresh();
    source->SelectAllColumns();
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        const auto length = [&](const std::string& s) { return c.Characters ? Utf8CharCount(s) : s.size(); };
        EXPECT_EQ(length(dlg->GetTableName()), c.Limit) << dlg->GetTableName();
        const std::vector<std::string> names = SplitString(Column(dlg->grdColumns, gcFieldName), "|");
        ASSERT_EQ(names.size(), 2u);
        for (const std::string& n : names) EXPECT_LE(length(n), c.Limit) << n;
        EXPECT_FALSE(SameText(names[0], names[1]));
        Click(dlg, "CancelBtn");
    });
    {
        TDestTableCreator creator;
        creator.Schema = Db->Schema;
        creator.SetSourceOptions(source.get());
        EXPECT_FALSE(creator.Execute());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, NameLimit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TLimitCase>& info) {
                             return std::string(info.param.Kind.DBType);
                         });

}  // namespace
}  // namespace quorlix::test
