// The session executor over a scripted row loop: per-item states, totals, listener calls, stop,
// failures of configuration, row loop and output, and the "recent_" copy of a run with the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "SessionTestDoubles.h"
#include "app/UApp.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/session/UCmdLineProcessor.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/USessionExecutor.h"

namespace quorlix {
namespace {

using test::TItemScript;

class SessionExecutorTest : public ::testing::Test {
protected:
    // A session of the type; items names the chosen collections of a several-item type.
    void MakeSession(const std::string& type, const std::string& items = "") {
        Session = Scope.Factory.NewConvertSession(*TConvertTypeOptions::CreateByName(type));
        if (!items.empty())
            static_cast<test::TTestChoiceOptions*>(
                static_cast<TNItemSourceSetOptions&>(Session->SourceSet()).ChoiceOptions())
                ->Names.SetCommaText(items);
        else
            Session->SourceSet().SourceOptions()->SetItemName("orders");
        Dest()->Table = "target";
    }
    // Runs the session with the script; returns Execute's result.
    bool Run(std::vector<TItemScript> script) {
        auto converter = std::make_unique<test::TScriptedConverter>();
        Converter = converter.get();
        Converter->Script = std::move(script);
        Executor = std::make_unique<TConvertSessionExecutor>(std::move(converter));
        Converter->OnStopPressed = [this] { Executor->Stop(); };
        Executor->SetSession(Session.get());
        Executor->SetOutputer(&Out);
        Executor->SetListener(&Listener);
        return Executor->Execute();
    }
    test::TTestDestOptions* Dest() {
        return static_cast<test::TTestDestOptions*>(Session->DestSet().DestOptions());
    }
    // The output lines from "Total Convert Records: " on.
    std::vector<std::string> Totals() const {
        for (size_t i = 0; i < Out.Lines.size(); ++i)
            if (Out.Lines[i].rfind("Total Convert Records: ", 0) == 0)
                return std::vector<std::string>(Out.Lines.begin() + static_cast<std::ptrdiff_t>(i),
                                                Out.Lines.end());
        return {};
    }
    bool HasLine(const std::string& line) const {
        return std::find(Out.Lines.begin(), Out.Lines.end(), line) != Out.Lines.end();
    }

    test::TTestFactoryScope Scope;
    std::unique_ptr<TConvertSession> Session;
    test::TScriptedConverter* Converter = nullptr;
    std::unique_ptr<TConvertSessionExecutor> Executor;
    test::TLinesOutputer Out;
    test::TRecordingListener Listener;
};

TEST_F(SessionExecutorTest, OneItemPrintsItsRowsAndNoKindTotals) {
    MakeSession("MongoCollectionToTable");
    EXPECT_TRUE(Run({{1000, 0}}));
    EXPECT_EQ(Out.Lines.front(), "Converting...");
    EXPECT_EQ(Out.Lines[1], "Start Convert");
    EXPECT_EQ(Totals(), (std::vector<std::string>{"Total Convert Records: 1000", "End Convert"}));
    EXPECT_TRUE(Executor->AllItemsSucceeded());
    EXPECT_EQ(Listener.Calls, (std::vector<std::string>{"Start()", "SetTotal(1)", "SetSourceItem(orders)",
                                                        "SetResult(Success)", "SetRows(1000)",
                                                        "SetDestItem(target)", "Finish(1000)"}));
    EXPECT_EQ(Dest()->Writer()->CloseOutputCalls, 1);
}

TEST_F(SessionExecutorTest, TwoCollectionsOneRowFailed) {
    MakeSession("MongoCollectionSetToTable", "first,second");
    EXPECT_TRUE(Run({{1000, 0}, {999, 1}}));
    EXPECT_EQ(Totals(), (std::vector<std::string>{"Total Convert Records: 1999", "End Convert",
                                                  "Total 2 collections", "Converted 2 collections",
                                                  "Succeeded 1 collections", "Failed (partly) 1 collections",
                                                  "Failed (partly) collections:", "second"}));
    EXPECT_FALSE(Executor->AllItemsSucceeded());
    auto* choice = static_cast<test::TTestChoiceOptions*>(
        static_cast<TNItemSourceSetOptions&>(Session->SourceSet()).ChoiceOptions());
    EXPECT_EQ(choice->Succeeded.CommaText(), "first");
}

// Rows an item never read (its source failed, or it ended early) are counted apart in the totals,
// and the item is not a success, also when its source failed after its last row.
TEST_F(SessionExecutorTest, RowsLeftUnreadAreTotalledAndFailTheirItem) {
    MakeSession("MongoCollectionSetToTable", "first,second,third,fourth");
    TItemScript failedSource{700, 0, "", "", false, 300, true};
    TItemScript failedAtTheEnd{1000, 0, "", "", false, 0, true};
    TItemScript unknownRest{10, 0, "", "", false, -1, true};
    EXPECT_TRUE(Run({{1000, 0}, failedSource, failedAtTheEnd, unknownRest}));
    EXPECT_EQ(
        Totals(),
        (std::vector<std::string>{
            "Total Convert Records: 2710",
            "Total Records Not Read: 300 and more, how many is not known (the items ended before these "
            "records of their source were read)",
            "End Convert", "Total 4 collections", "Converted 4 collections", "Succeeded 1 collections",
            "Failed (partly) 3 collections", "Failed (partly) collections:", "second", "third", "fourth"}));
    EXPECT_FALSE(Executor->AllItemsSucceeded());
}

TEST_F(SessionExecutorTest, TotalsAreSixtyFourBit) {
    MakeSession("MongoCollectionSetToTable", "a,b");
    EXPECT_TRUE(Run({{3000000000LL, 0}, {3000000000LL, 0}}));
    EXPECT_EQ(Executor->TotalRows, 6000000000LL);
    EXPECT_EQ(Totals().front(), "Total Convert Records: 6000000000");
}

TEST_F(SessionExecutorTest, StopDuringTheFirstOfThreeItems) {
    MakeSession("MongoCollectionSetToTable", "a,b,c");
    EXPECT_TRUE(Run({{5, 0, "", "", true}, {10, 0}, {10, 0}}));
    EXPECT_EQ(Converter->Runs, 1u);
    EXPECT_TRUE(HasLine("Stopped"));
    // The collections b and c were not read: how many rows they hold is not known.
    EXPECT_EQ(Totals(),
              (std::vector<std::string>{"Total Convert Records: 5",
                                        "Total Records Not Read: 0 and more, how many is not known "
                                        "(the items ended before these records of their source "
                                        "were read)",
                                        "End Convert", "Total 3 collections", "Converted 1 collections",
                                        "Succeeded 0 collections", "Failed (partly) 1 collections",
                                        "Failed (partly) collections:", "a"}));
    EXPECT_FALSE(Executor->Stopped);  // cleared when the loop ends
    EXPECT_FALSE(Executor->AllItemsSucceeded());
}

// A log that cannot take a line (its disk is full) ends the run before the next item, as Stop
// does, and the run does not stand as completed.
TEST_F(SessionExecutorTest, LogThatTakesNoMoreLinesEndsTheRunBeforeTheNextItem) {
    MakeSession("MongoCollectionSetToTable", "a,b,c");
    Out.Room = 2;  // "Converting..." and "Start Convert": the first item's end line is refused
    EXPECT_FALSE(Run({{5, 0}, {10, 0}, {10, 0}}));
    EXPECT_EQ(Converter->Runs, 1u);
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"Converting...", "Start Convert"}));
    // The refused line came from the row loop's status, which tells the loop to stop.
    EXPECT_EQ(Converter->Status().LogFailure, "Cannot write log file \"run.log\": No space left on device");
    EXPECT_EQ(Executor->StartedItems, 1);
    EXPECT_EQ(Executor->TotalRows, 5);
    // The collections b and c were not read, which the totals a stop that cannot wait prints say.
    EXPECT_EQ(Executor->Totals.Counts.NotReadUnknown, 1);
    EXPECT_FALSE(Executor->AllItemsSucceeded());
}

// Stop pressed before an item read a row: the rows of that item are not read, and the totals say
// so (how many is not known: no count was taken for it); the items after it did not run.
struct TEarlyStopCase {
    const char* Name;
    const char* Listener;  // the listener call the Stop comes in; empty: none
    bool InConfiguration;  // the Stop comes while the first item is configured
    size_t Runs;           // row loops run
    std::vector<std::string> Totals;
};

void PrintTo(const TEarlyStopCase& c, std::ostream* os) { *os << c.Name; }

const char* const kUnknownUnread =
    "Total Records Not Read: 0 and more, how many is not known (the items ended before these records of "
    "their source were read)";

const TEarlyStopCase kEarlyStopCases[] = {
    {"WhileTheRunIsPrepared",
     "SetTotal(3)",
     false,
     0,
     {"Total Convert Records: 0", kUnknownUnread, "End Convert", "Total 3 collections",
      "Converted 0 collections", "Succeeded 0 collections", "Failed (partly) 0 collections"}},
    {"WhileTheFirstItemIsConfigured",
     "",
     true,
     0,
     {"Total Convert Records: 0", kUnknownUnread, "End Convert", "Total 3 collections",
      "Converted 0 collections", "Succeeded 0 collections", "Failed (partly) 0 collections"}},
    {"BetweenTwoItems",
     "SetDestItem(target)",
     false,
     1,
     {"Total Convert Records: 5", kUnknownUnread, "End Convert", "Total 3 collections",
      "Converted 1 collections", "Succeeded 1 collections", "Failed (partly) 0 collections"}},
};

class SessionExecutorEarlyStop : public SessionExecutorTest,
                                 public ::testing::WithParamInterface<TEarlyStopCase> {};

TEST_P(SessionExecutorEarlyStop, LeavesTheItemsRowsNotRead) {
    const TEarlyStopCase& c = GetParam();
    MakeSession("MongoCollectionSetToTable", "a,b,c");
    bool pressed = false;
    auto press = [&] {
        if (pressed) return;
        pressed = true;
        Executor->Stop();
    };
    Listener.OnCall = [&](const std::string& call) {
        if (call == c.Listener) press();
    };
    static_cast<test::TTestChoiceOptions*>(
        static_cast<TNItemSourceSetOptions&>(Session->SourceSet()).ChoiceOptions())
        ->OnConfigure = [&](int) {
        if (c.InConfiguration) press();
    };
    EXPECT_TRUE(Run({{5, 0}, {10, 0}, {10, 0}}));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Converter->Runs, c.Runs);
    EXPECT_EQ(Totals(), c.Totals);
    EXPECT_FALSE(Executor->AllItemsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionExecutorEarlyStop, ::testing::ValuesIn(kEarlyStopCases),
                         [](const ::testing::TestParamInfo<TEarlyStopCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST_F(SessionExecutorTest, ARowLoopThatRaisesFailsItsItemOnly) {
    MakeSession("MongoCollectionSetToTable", "a,b");
    EXPECT_TRUE(Run({{0, 0, "cannot open the source", "HasNext"}, {4, 0}}));
    const std::vector<std::string> expected{
        "Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
        "cannot open the source"};
    auto it = std::search(Out.Lines.begin(), Out.Lines.end(), expected.begin(), expected.end());
    EXPECT_NE(it, Out.Lines.end());
    EXPECT_EQ(Executor->FailedItems.CommaText(), "a");
    EXPECT_EQ(Executor->SucceededItems.CommaText(), "b");
    EXPECT_EQ(Executor->TotalRows, 4);
    EXPECT_EQ(Listener.Calls[2], "SetSourceItem(a)");
    EXPECT_EQ(Listener.Calls[3], "SetResult(Failed)");
    EXPECT_EQ(Listener.Calls[4], "SetDestItem(target)");  // no SetRows for a failed item
}

TEST_F(SessionExecutorTest, ConfigurationFailureOfAnUnnamedItem) {
    MakeSession("MongoCollectionSetToTable", "bad,b");
    EXPECT_TRUE(Run({{4, 0}}));
    EXPECT_TRUE(HasLine("ConvertSessionExecutor.Convert ConvertSession.ConfigOne(0) Exception"));
    EXPECT_TRUE(HasLine("cannot open bad"));
    EXPECT_EQ(Executor->FailedItems.Lines(), (std::vector<std::string>{"Item on index: 0"}));
    EXPECT_EQ(Converter->Runs, 1u);
}

TEST_F(SessionExecutorTest, StructureOnlyItemCountsNoRowsOfTheItemBefore) {
    MakeSession("MongoCollectionSetToTableSet", "a,b");
    auto& map = static_cast<TNToNItemMapOptions&>(Session->ItemMap());
    TStringList names;
    names.SetCommaText("a,b");
    map.SourceColumnOptions()->SetSourceItems(names);
    map.Items[0]->DestItemName = "ta";
    map.Items[1]->DestItemName = "struct_b";
    EXPECT_TRUE(Run({{10, 2}}));
    EXPECT_EQ(Converter->Runs, 1u);  // the structure-only item runs no rows
    EXPECT_EQ(Executor->TotalRows, 10);
    EXPECT_EQ(Executor->FailedItems.CommaText(), "a");
    EXPECT_EQ(Executor->SucceededItems.CommaText(), "b");
    EXPECT_NE(std::find(Listener.Calls.begin(), Listener.Calls.end(), "SetRows(0)"), Listener.Calls.end());
}

TEST_F(SessionExecutorTest, FailedCloseOutputFailsTheRun) {
    MakeSession("MongoCollectionToTable");
    Dest()->Writer()->CloseOutputError = "commit failed";
    EXPECT_FALSE(Run({{3, 0}}));
    EXPECT_EQ(Out.Lines.back(), "commit failed");
    EXPECT_FALSE(Executor->AllItemsSucceeded());
}

TEST_F(SessionExecutorTest, AnOutputerOfAnotherClassFailsTheRun) {
    MakeSession("MongoCollectionToTable");
    class TPlain : public TOutputer {
    public:
        std::vector<std::string> Lines;
        void Bind() override {}
        void Output(const std::string& m) override { Lines.push_back(m); }
    } plain;
    auto converter = std::make_unique<test::TScriptedConverter>();
    TConvertSessionExecutor executor(std::move(converter));
    executor.SetSession(Session.get());
    executor.SetOutputer(&plain);
    EXPECT_FALSE(executor.Execute());
    ASSERT_FALSE(plain.Lines.empty());
    // A fault of the program, and the output says so: not to be taken for a database's answer.
    EXPECT_EQ(plain.Lines.back(), "Program fault: Invalid class typecast: TConvertOutputer");
}

TEST_F(SessionExecutorTest, RecentCopyOnlyWithTheWindow) {
    test::TTempConfigHome home;
    MakeSession("MongoCollectionToTable");
    static_cast<test::TTestSourceOptions*>(Session->SourceSet().SourceOptions())->ProxyPassword = "s3cret";
    EXPECT_TRUE(Run({{1, 0}}));
    EXPECT_FALSE(std::filesystem::exists(home.ConfigPath()) && !std::filesystem::is_empty(home.ConfigPath()));

    const bool ok = [&] {
        TRestoreOnExit window(gGUIMode, true);
        return Run({{1, 0}});
    }();
    EXPECT_TRUE(ok);
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(home.ConfigPath()))
        if (e.path().filename().string().rfind("recent_", 0) == 0) copies.push_back(e.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].substr(copies[0].size() - 4), ".uld");
    EXPECT_EQ(std::filesystem::path(copies[0]).filename().string().size(),
              std::string("recent_2024_03_01_14_05_09.uld").size());
    const std::string text = test::ReadWholeFile(copies[0]);
    EXPECT_NE(text.find("ConvertType=MongoCollectionToTable"), std::string::npos);
    EXPECT_NE(text.find("HttpProxyPasswordEncrypted=1"), std::string::npos);
    EXPECT_EQ(text.find("HttpProxyPassword="), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_TRUE(Session->FileName.empty());  // the copy is no save of the session
}

// The writers that read the current convert type see the running session's on the command line,
// and nothing once the session is freed.
TEST(CommandLineSession, CurrentConvertTypeIsTheSessionsWhileItRuns) {
    class TWatchingExecutor : public TSessionExecutor {
    public:
        TWatchingExecutor(TConvertTypeOptions** seen, TConvertTypeOptions** own) : Seen(seen), Own(own) {}
        bool Execute() override {
            *Seen = gCurrentConvertTypeOptions;
            *Own = &static_cast<TConvertSession*>(Session)->ConvertTypeOptions();
            return true;
        }
        void Stop() override {}
        TConvertTypeOptions** Seen;
        TConvertTypeOptions** Own;
    };
    class TWatchingFactory : public test::TTestSessionObjectFactory {
    public:
        std::unique_ptr<TSessionExecutor> NewSessionExecutor(const std::string&) override {
            return std::make_unique<TWatchingExecutor>(&Seen, &Own);
        }
        TConvertTypeOptions* Seen = nullptr;
        TConvertTypeOptions* Own = nullptr;
    };
    test::TTempConfigHome home;
    test::TTempDir dir;
    const std::string session = dir.File("run.uld");
    test::WriteWholeFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    TWatchingFactory sessions;
    TRestoreOnExit published(gSessionObjectFactory, &sessions);
    TConvertSessionCmdHandler handler(&sessions);
    handler.Run(session, dir.File("run.log"));
    ASSERT_NE(sessions.Own, nullptr);
    EXPECT_EQ(sessions.Seen, sessions.Own);
    EXPECT_EQ(gCurrentConvertTypeOptions, nullptr);
}

}  // namespace
}  // namespace quorlix
