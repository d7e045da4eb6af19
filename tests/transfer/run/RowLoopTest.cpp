// The row loop over the convert item with a scripted source and target: every row ends written or
// counted as failed (and, where it has values, in the bad-row file), the stop conditions, the
// several-to-one writer's opening and finishing, and the item's messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "RunnerTestDoubles.h"
#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/run/UBadFileCreator.h"
#include "transfer/run/UGridDataConverter.h"
#include "transfer/run/UOutputer.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix::test {
namespace {

struct TLoopCase {
    const char* Name;
    int Rows;
    int64_t Announced;  // -2: the number of rows
    std::set<int64_t> FailNext;
    std::set<std::pair<int64_t, int>> FailValue;
    std::set<std::pair<int64_t, int>> RefuseValue;
    std::set<int64_t> FailWrite;
    std::set<int64_t> FailNewRecord;
    int64_t ErrorsToAllow;
    int64_t Converted;
    int64_t Errors;
    size_t Written;
    int BadRows;  // data lines in the bad-row file
};

void PrintTo(const TLoopCase& c, std::ostream* os) { *os << c.Name; }

const TLoopCase kLoopCases[] = {
    {"AllRowsWritten", 5, -2, {}, {}, {}, {}, {}, 50, 5, 0, 5, 0},
    {"WriteFailureGoesToBadFile", 5, -2, {}, {}, {}, {2}, {}, 50, 4, 1, 4, 1},
    {"RefusedValueGoesToBadFile", 5, -2, {}, {}, {{3, 1}}, {}, {}, 50, 4, 1, 4, 1},
    // A row that could not be read is counted, and neither written nor in the bad-row file.
    {"UnreadableRowIsNotWritten", 5, -2, {1}, {}, {}, {}, {}, 50, 4, 1, 4, 0},
    // A value the reader cannot give fails its row, which goes to the bad-row file as the reader
    // gives it.
    {"UngivenValueGoesToBadFile", 5, -2, {}, {{2, 1}}, {}, {}, {}, 50, 4, 1, 4, 1},
    // A failure before the row's own error was recorded still counts.
    {"NewRecordFailureCounts", 5, -2, {}, {}, {}, {}, {4}, 50, 4, 1, 4, 1},
    // A source that grew after it was counted is read to its end.
    {"RowsBeyondTheCountAreKept", 6, 3, {}, {}, {}, {}, {}, 50, 6, 0, 6, 0},
    // One error allowed: the loop stops before the row after the second failure.
    {"ErrorLimitStopsTheLoop", 6, -2, {}, {}, {}, {0, 1, 2}, {}, 1, 0, 2, 0, 2},
    {"NoErrorLimitWithZero", 6, -2, {}, {}, {}, {0, 1, 2, 3}, {}, 0, 2, 4, 2, 4},
};

class RowLoop : public ::testing::TestWithParam<TLoopCase> {};

TEST_P(RowLoop, AccountsForEveryRow) {
    const TLoopCase& c = GetParam();
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(c.Rows);
    s.Source->Reader()->Announced = c.Announced;
    s.Source->Reader()->FailNext = c.FailNext;
    s.Source->Reader()->FailValue = c.FailValue;
    TScriptWriter& w = *s.Dest->Writer();
    w.RefuseValue = c.RefuseValue;
    w.FailWrite = c.FailWrite;
    w.FailNewRecord = c.FailNewRecord;
    s.Misc->ErrorsToAllow = c.ErrorsToAllow;

    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    EXPECT_TRUE(loop.Execute());
    EXPECT_EQ(loop.Status().ConvertedRows, c.Converted);
    EXPECT_EQ(loop.Status().ErrorCount, c.Errors);
    EXPECT_EQ(w.Written.size(), c.Written);
    // Every row of the source is counted once: converted, failed or left unread.
    const TConvertStatus& st = loop.Status();
    EXPECT_EQ(st.ConvertedRows + st.ErrorCount + st.InDoubtRows + st.UnreadRows, c.Rows);
    const std::string bad = home.ConfigPath() + "items_bad.csv";
    if (c.BadRows == 0) {
        EXPECT_FALSE(FileExists(bad));
        EXPECT_EQ(s.Item.GetBadFileMessage(), "");
    } else {
        // BOM, header, one line per failed row.
        const std::string text = ReadWholeFile(bad);
        int lines = 0;
        for (char ch : text) lines += ch == '\n';
        EXPECT_EQ(lines - 1, c.BadRows) << text;
        EXPECT_EQ(s.Item.GetBadFileMessage(), "Please see the Bad File: " + bad + ".");
    }
    if (c.ErrorsToAllow == 1) {
        // The stop says how much of the source was never read.
        EXPECT_EQ(loop.Status().StopMessage, "Maxinum error count (1) exceeded. " +
                                                 IntToStr(c.Rows - c.Errors) +
                                                 " records of the source were left unread.");
    }
    if (c.Announced >= 0 && c.Errors == 0) {
        EXPECT_EQ(loop.Status().TotalRows, c.Converted);
    }
    EXPECT_EQ(w.AfterWorkCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowLoop, ::testing::ValuesIn(kLoopCases),
                         [](const ::testing::TestParamInfo<TLoopCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST(RowLoopTest, FailedBatchCountsItsRowsAndLaterRowsFollowItsText) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(8);
    TScriptWriter& w = *s.Dest->Writer();
    w.Batch = true;
    w.FailBatchRows = {1};     // the first batch of three rows fails
    w.RefuseValue = {{5, 0}};  // then a single row
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    loop.Execute();
    EXPECT_EQ(loop.Status().ErrorCount, 4);
    EXPECT_EQ(loop.Status().ConvertedRows, 4);
    EXPECT_EQ(w.Written.size(), 4u);
    const std::string bad = home.ConfigPath() + "items_bad.csv";
    // One mark and header, the batch's text, then the row refused later (no second file start).
    EXPECT_EQ(ReadWholeFile(bad),
              "\xEF\xBB\xBF\"id\",\"name\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"6\",\"n6\"\r\n");
    EXPECT_FALSE(FileExists(bad + ".bak"));
}

// A failure that leaves the loop (here the source cannot position) still finishes the target:
// the rows counted converted are flushed and committed, nothing stays open for the next item.
TEST(RowLoopTest, FailureLeavingTheLoopStillFinishesTheTarget) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(6);
    s.Source->Reader()->FailHasRow = {5};
    TScriptWriter& w = *s.Dest->Writer();
    w.Batch = true;  // rows 3 and 4 are still pending when the loop fails
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    EXPECT_THROW(loop.Execute(), Exception);
    EXPECT_EQ(w.AfterWorkCalls, 1);
    EXPECT_EQ(w.Written.size(), 5u);
    EXPECT_EQ(loop.Status().ConvertedRows, 5);
    EXPECT_EQ(loop.Status().ErrorCount, 0);
}

TEST(RowLoopTest, FailedFinishIsNeverASuccess) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(3);
    s.Dest->Writer()->FinishError = "commit failed";
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    int ends = 0;
    loop.Status().OnEnd = [&](TConvertStatus&) { ++ends; };
    loop.Execute();
    EXPECT_GE(loop.Status().ErrorCount, 1);
    EXPECT_EQ(loop.Status().ConvertedRows + loop.Status().ErrorCount, 3);
    EXPECT_NE(loop.Status().ErrorText.find("commit failed"), std::string::npos);
    EXPECT_EQ(ends, 0);
}

TEST(RowLoopTest, RowsOfAFailedFinalCommitGoToTheBadRowFile) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(5);
    TScriptWriter& w = *s.Dest->Writer();
    w.Batch = true;
    w.BatchSize = 100;
    w.FinishError = "commit failed";
    w.FinishFailedRows = 2;
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    loop.Execute();
    EXPECT_EQ(loop.Status().ErrorCount, 2);
    EXPECT_EQ(loop.Status().ConvertedRows, 3);
    EXPECT_NE(ReadWholeFile(home.ConfigPath() + "items_bad.csv").find("\"uncommitted\"\r\n"),
              std::string::npos);
}

// A read that fails and ends the source (the server went away) is no row: the rows the source
// announced and never delivered are counted once, as not read, and none as failed.
TEST(RowLoopTest, RowsLeftUnreadByAReadErrorAreNotReadNotFailed) {
    for (const int64_t announced : {int64_t{-2}, int64_t{-1}}) {
        SCOPED_TRACE(announced);
        TTempConfigHome home;
        TScriptItem s;
        s.SetRows(10);
        s.Source->Reader()->Announced = announced;
        s.Source->Reader()->FailNext = {3};
        s.Source->Reader()->StopAfterFailure = true;
        s.Dest->Writer()->Batch = true;  // the rows before the failure still go out at the end
        TGridDataConverter loop;
        loop.SetConvertItem(&s.Item);
        std::string errors;
        loop.Status().OnError = [&](TConvertStatus& st) { errors += st.ErrorText + "\n"; };
        loop.Execute();
        const TConvertStatus& st = loop.Status();
        EXPECT_EQ(st.ConvertedRows, 3);
        EXPECT_EQ(s.Dest->Writer()->Written.size(), 3u);
        EXPECT_EQ(st.ErrorCount, 0);
        EXPECT_TRUE(st.SourceFailed);
        EXPECT_NE(errors.find("cannot read row 3"), std::string::npos) << errors;
        if (announced == -2) {
            EXPECT_EQ(st.UnreadRows, 7);
            EXPECT_EQ(st.ConvertedRows + st.ErrorCount + st.InDoubtRows + st.UnreadRows, 10);
            EXPECT_EQ(st.TotalRows, 10);  // not fixed to the rows converted
            EXPECT_NE(errors.find("7 of its 10 rows were not read"), std::string::npos) << errors;
        } else {
            // A source of unknown size: how many rows were left cannot be told.
            EXPECT_EQ(st.UnreadRows, -1);
            EXPECT_NE(errors.find("were left unread (how many is not known)"), std::string::npos) << errors;
        }
        EXPECT_FALSE(FileExists(home.ConfigPath() + "items_bad.csv"));
    }
}

TEST(RowLoopTest, StopKeepsTheAnnouncedTotal) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(10);
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    loop.Status().OnProgress = [&](TConvertStatus& st) {
        if (st.ConvertedRows == 5) loop.Stop();
    };
    loop.Execute();
    EXPECT_TRUE(loop.IsStopped());
    EXPECT_EQ(s.Dest->Writer()->Written.size(), 5u);
    EXPECT_EQ(loop.Status().TotalRows, 10);
    EXPECT_EQ(loop.Status().UnreadRows, 5);
}

// Stop before the first row (as the item is prepared, or as the first progress display pumps the
// window's messages): no row is written, and every row of the source is left unread, by the count
// the item took.
TEST(RowLoopTest, StopBeforeTheFirstRowLeavesEveryRowUnread) {
    for (const bool beforeInit : {true, false}) {
        SCOPED_TRACE(beforeInit ? "before init" : "at start");
        TTempConfigHome home;
        TScriptItem s;
        s.SetRows(10);
        TGridDataConverter loop;
        loop.SetConvertItem(&s.Item);
        (beforeInit ? loop.Status().OnBeforeInit : loop.Status().OnStart) = [&](TConvertStatus&) {
            loop.Stop();
        };
        loop.Execute();
        EXPECT_TRUE(loop.IsStopped());
        EXPECT_EQ(s.Dest->Writer()->Written.size(), 0u);
        EXPECT_EQ(loop.Status().ConvertedRows, 0);
        EXPECT_EQ(loop.Status().UnreadRows, 10);
    }
}

// An output that takes no more rows (a script on a full disk) ends the item at the failed row, as
// the error limit does: later rows are not read only to fail the same way.
TEST(RowLoopTest, OutputThatTakesNoMoreRowsStopsTheItem) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(10);
    s.Misc->ErrorsToAllow = 0;  // no limit
    s.Dest->Writer()->BreakOutputAt = 3;
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    loop.Execute();
    EXPECT_EQ(s.Dest->Writer()->Written.size(), 3u);
    EXPECT_EQ(loop.Status().ConvertedRows, 3);
    EXPECT_EQ(loop.Status().ErrorCount, 1);
    EXPECT_EQ(loop.Status().StopMessage,
              "Cannot write file \"script\": No space left on device. 6 records of the "
              "source were left unread.");
    EXPECT_EQ(loop.Status().UnreadRows, 6);
}

// A log that cannot take the report of a failed row (its disk is full) stops the item at the next
// row, as an output that takes no more rows does: the failed row is counted, the rows written stay
// written, and the rest of the source is left unread.
TEST(RowLoopTest, LogThatTakesNoMoreLinesStopsTheItemAtTheNextRow) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(10);
    s.Misc->ErrorsToAllow = 0;  // no limit
    s.Dest->Writer()->FailWrite = {3};
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    TLogConvertOutputer out;
    out.SetLogFile(home.ConfigPath() + "no such folder/run.log");
    out.SetStatus(&loop.Status());
    out.Bind();
    EXPECT_TRUE(loop.Execute());
    EXPECT_EQ(s.Dest->Writer()->Written.size(), 3u);
    EXPECT_EQ(loop.Status().ConvertedRows, 3);
    EXPECT_EQ(loop.Status().ErrorCount, 1);
    EXPECT_EQ(loop.Status().UnreadRows, 6);
    ASSERT_FALSE(out.WriteFailure.empty());
    EXPECT_EQ(loop.Status().LogFailure, out.WriteFailure);
    EXPECT_EQ(loop.Status().StopMessage, out.WriteFailure + ". 6 records of the source were left unread.");
    EXPECT_EQ(s.Dest->Writer()->AfterWorkCalls, 1);
}

// Failed rows the bad-row file could not keep are said to be lost, with how many and why; the
// item does not claim they are in the file.
TEST(RowLoopTest, FailedRowsTheBadRowFileCannotKeepAreReported) {
    TTempConfigHome home;
    std::filesystem::create_directories(home.ConfigPath());
    const std::string bad = home.ConfigPath() + "items_bad.csv";
    LinkToFullDisk(bad);
    TScriptItem s;
    s.SetRows(5);
    s.Dest->Writer()->FailWrite = {1, 3};
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    std::string errors;
    loop.Status().OnError = [&](TConvertStatus& st) { errors += st.ErrorText + "\n"; };
    loop.Execute();
    EXPECT_EQ(loop.Status().ErrorCount, 2);
    EXPECT_NE(
        errors.find("Failed rows could not be kept: 2 of the 2 failed rows are not in the bad-row file " +
                    bad + " (Cannot write file \"" + bad + "\": No space left on device)."),
        std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Please see the Bad File"), std::string::npos) << errors;
}

TEST(RowLoopTest, EmptySourceIsSkippedWhenConfigured) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(0);
    TRestoreOnExit skipEmpty(gNotCreateEmptyExportFile, true);
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    int starts = 0;
    loop.Status().OnStart = [&](TConvertStatus&) { ++starts; };
    // Counts left by an earlier item on the same converter.
    loop.Status().ConvertedRows = 98;
    loop.Status().ErrorCount = 2;
    loop.Status().InDoubtRows = 3;
    loop.Status().UnreadRows = 4;
    loop.Status().SourceFailed = true;
    loop.Execute();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(loop.Status().ConvertedRows, 0);
    EXPECT_EQ(loop.Status().ErrorCount, 0);
    EXPECT_EQ(loop.Status().InDoubtRows, 0);
    EXPECT_EQ(loop.Status().UnreadRows, 0);
    EXPECT_FALSE(loop.Status().SourceFailed);
    EXPECT_EQ(s.Dest->Writer()->BeforeWorkCalls, 0);
    EXPECT_GE(s.Source->Reader()->CloseCalls, 1);
}

TEST(ConvertItemTest, RowRangeChecksTheSkipAgainstTheCount) {
    TTempConfigHome home;
    for (const int64_t skip : {100, 99}) {
        TScriptItem s;
        s.SetRows(100);
        s.Rows->LoadRowsType = "PART";
        s.Rows->SkipRows = skip;
        s.Rows->LoadRows = 10;
        TGridDataConverter loop;
        loop.SetConvertItem(&s.Item);
        if (skip == 100) {
            try {
                loop.Execute();
                FAIL() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "Error: Skip rows (100) >= Total rows (100)");
            }
        } else {
            loop.Execute();
            ASSERT_EQ(s.Dest->Writer()->Written.size(), 1u);
            EXPECT_EQ(s.Dest->Writer()->Written[0][0], "100");
        }
    }
}

TEST(ConvertItemTest, FewerWriterFieldsThanColumnsFailTheItem) {
    TTempConfigHome home;
    TScriptItem s;
    s.SetRows(2);
    s.Dest->Writer()->Fields.Delete(1);
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    try {
        loop.Execute();
        FAIL() << "no exception";
    } catch (const ESessionSettingError& e) {
        // Raised before the writer is opened (nothing cleared or written), naming the key.
        EXPECT_EQ(e.Key, "DestFields");
        EXPECT_EQ(e.Message(),
                  "The source has 2 columns, but only 1 destination columns are named for them: give "
                  "each source column its destination column, or choose fewer source columns (Columns)");
        EXPECT_EQ(s.Dest->Writer()->BeforeWorkCalls, 0);
    }
}

TEST(ConvertItemTest, FailureMessagesNameThePositionAndTheValues) {
    TTempConfigHome home;
    TScriptItem s;
    s.Source->Reader()->Rows = {{"1", "  x "}, {"2", "y"}};
    s.Dest->Writer()->FailWrite = {0};
    s.Dest->Writer()->RefuseValue = {{1, 1}};
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    std::vector<std::string> errors;
    loop.Status().OnError = [&](TConvertStatus& st) { errors.push_back(st.ErrorText); };
    loop.Execute();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Write Data Error, at:  Row 1\r\nCol: 0  Value: 1  Length: 1\r\n"
                              "Col: 1  Value: x  Length: 1\r\n",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("Set Value Error, at  Row 2, Col: 1 [name], Value: y", 0), 0u) << errors[1];
}

// Several items into one open target: opened by the first item that gets there, finished whatever
// the last item does.
TEST(ConvertItemTest, SeveralToOneWriterIsOpenedAndFinishedOnce) {
    struct TCase {
        const char* Name;
        bool FirstFails, LastFails;
    };
    for (const TCase c :
         {TCase{"AllRun", false, false}, TCase{"FirstFails", true, false}, TCase{"LastFails", false, true}}) {
        SCOPED_TRACE(c.Name);
        TTempConfigHome home;
        TScriptItem s("MongoCollectionSetToTable");
        s.SetRows(2);
        TGridDataConverter loop;
        loop.SetConvertItem(&s.Item);
        for (int i = 0; i < 3; ++i) {
            s.Dest->PartOfNTo1 = true;
            s.Dest->IsFirstItem = i == 0;
            s.Dest->IsLastItem = i == 2;
            s.Source->PrepareError = ((i == 0 && c.FirstFails) || (i == 2 && c.LastFails)) ? "gone" : "";
            try {
                loop.Execute();
            } catch (const Exception&) {
                // the failing item
            }
        }
        s.Item.CloseOutput();
        EXPECT_EQ(s.Dest->Writer()->BeforeWorkCalls, 1);
        EXPECT_EQ(s.Dest->Writer()->AfterWorkCalls, 1);
        EXPECT_EQ(s.Dest->Writer()->Written.size(), c.FirstFails || c.LastFails ? 4u : 6u);
    }
}

// The last item of a several-to-one run fails before it writes, and the final commit of what the
// earlier items wrote then fails: the rows it could not keep are reported in the run log.
TEST(ConvertItemTest, RowsOfAFailedSeveralToOneFinishAreReported) {
    TTempConfigHome home;
    TMemoryLogAppender log;
    TLog::Global().AddAppender(&log);
    TScriptItem s("MongoCollectionSetToTable");
    s.SetRows(2);
    TScriptWriter& w = *s.Dest->Writer();
    w.Batch = true;
    w.BatchSize = 10;  // the rows stay pending until the finish
    w.FinishError = "commit failed";
    w.FinishFailedRows = 2;
    TGridDataConverter loop;
    loop.SetConvertItem(&s.Item);
    for (int i = 0; i < 2; ++i) {
        s.Dest->PartOfNTo1 = true;
        s.Dest->IsFirstItem = i == 0;
        s.Dest->IsLastItem = i == 1;
        s.Source->PrepareError = i == 1 ? "gone" : "";
        try {
            loop.Execute();
        } catch (const Exception&) {
            // the last item
        }
    }
    TLog::Global().RemoveAppender(&log);
    EXPECT_EQ(w.AfterWorkCalls, 1);
    EXPECT_NE(log.GetText().find("Rows the target could not keep: \"uncommitted\""), std::string::npos)
        << log.GetText();
}

}  // namespace
}  // namespace quorlix::test

namespace quorlix::test {
namespace {

// The target of a several-to-one run: one real SQLite writer for all items.
// Stores nothing.
class TSqliteDestOptions : public TKeyedModel<TSqliteDestOptions, TDestOptions> {
public:
    TUniConnection* Connection = nullptr;
    TTableStruct* Struct = nullptr;
    std::unique_ptr<TDataWriter> CreateDataWriter() override { return std::make_unique<TSqliteWriter>(); }
    void ConfigDataWriter() override {
        auto* writer = static_cast<TUniDBWriter*>(DataWriter());
        writer->SetConnection(Connection);
        writer->SetTableStruct(Struct);
    }
    void AdjustForNTo1(const TStringList&) override {}
    std::string GetItemName() override { return "child"; }
    std::string GetItemShortName() override { return "child"; }
    void InitDestItemInfos() override {}
    static std::span<const TSessionKey<TSqliteDestOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TSqliteDestOptions"; }
};

// A row of the first item breaks a deferred constraint, which only its commit finds: the failure
// is the first item's (its counts, its bad-row file), not that of the item whose commit would come
// next.
TEST(ConvertItemTest, SeveralToOneCommitFailuresStayWithTheirItem) {
    TTempConfigHome home;
    TTempDir dir;
    TUniConnection connection;
    connection.LoginPrompt = false;
    connection.ProviderName = "SQLite";
    connection.Database = dir.File("target.db");
    connection.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    connection.Connect();
    connection.ExecSQL("PRAGMA foreign_keys = ON");
    connection.ExecSQL("create table parent (id integer primary key)");
    connection.ExecSQL("insert into parent values (1)");
    connection.ExecSQL(
        "create table child (id integer primary key, pid integer references parent(id) "
        "deferrable initially deferred, name varchar(20))");
    TTableStruct tableStruct;
    tableStruct.SetDBType("SQLite");
    TFieldProperties& p = tableStruct.FieldProperties();
    p.DBType = "SQLite";
    p.TableName = "child";
    p.LoadType = "Upsert";  // row by row in a transaction
    p.PrimaryKey = "id";
    for (const auto& [name, type] : {std::pair{"id", ftInteger}, {"pid", ftInteger}, {"name", ftString}}) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = type;
    }

    auto type = TConvertTypeOptions::CreateByName("MongoCollectionSetToTable");
    auto source = NewModel<TScriptSourceOptions>();
    auto dest = NewModel<TSqliteDestOptions>();
    dest->Connection = &connection;
    dest->Struct = &tableStruct;
    auto rowsSelect = NewModel<TConvertRowsSelectOptions>();
    auto misc = NewModel<TConvertMiscOptions>();
    TConvertItem item;
    item.SetOptions(type.get(), source.get(), dest.get(), rowsSelect.get(), misc.get());
    TGridDataConverter loop;
    loop.SetConvertItem(&item);

    struct TItem {
        const char* Name;
        TRows Rows;
        int64_t Converted, Errors;
    };
    const TItem items[] = {{"part_a", {{"1", "1", "a"}, {"2", "99", "b"}, {"3", "1", "c"}}, 2, 1},
                           {"part_b", {{"4", "1", "d"}, {"5", "1", "e"}}, 2, 0}};
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].Name);
        source->SetItemName(items[i].Name);
        TScriptReader& reader = *source->Reader();
        reader.Names = {"id", "pid", "name"};
        reader.Rows = items[i].Rows;
        reader.BadFileName = std::string(items[i].Name) + "_bad.csv";
        dest->PartOfNTo1 = true;
        dest->IsFirstItem = i == 0;
        dest->IsLastItem = i + 1 == std::size(items);
        EXPECT_NO_THROW(loop.Execute());
        EXPECT_EQ(loop.Status().ConvertedRows, items[i].Converted);
        EXPECT_EQ(loop.Status().ErrorCount, items[i].Errors);
    }
    item.CloseOutput();
    const std::string badA = ReadWholeFile(home.ConfigPath() + "part_a_bad.csv");
    EXPECT_NE(badA.find("\"2\",\"99\",\"b\""), std::string::npos) << badA;
    EXPECT_FALSE(FileExists(home.ConfigPath() + "part_b_bad.csv"));
    TUniQuery q(&connection);
    q.SetSQL("select group_concat(id) from (select id from child order by id)");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), "1,3,4,5");
}

}  // namespace
}  // namespace quorlix::test
