// End-to-end: the error limit ("ErrorsToAllow") of a saved session run from the command line, on
// every write method of each target kind: rows written one at a time (waiting for each, or sent
// ahead of their answers), and batches of many rows whose failed statement is replayed row by row.
// Whatever the method, the item ends at the failure that passes the limit with the stop message,
// the table holds what the rows before it wrote, the rows after it are not written (counted as
// failed and kept in the bad-row file, or left unread), the counts add up to the source, and the
// failures are told in a few short lines.
#include <gtest/gtest.h>

#include "E2EEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

constexpr int kAllowed = 50;
// Documents 10 to 69 fail: the 51st failure, the one that passes the limit, is document 60.
constexpr int kFirstBad = 10, kLastBad = 69;
constexpr int kPassing = kFirstBad + kAllowed;

std::string Code(int i) { return Format("C-%04d", i); }

struct TLimitCase {
    const char* Name;
    const char* LoadType;  // as the session stores it
    int Documents;
    // The table holds every document's row before the run (Update: qty 9999, Delete: qty i).
    bool Filled;
    const char* Key = "code";
};

const TLimitCase kCases[] = {
    // Append and Replace write batches of 1000 rows on SQLite, PostgreSQL and MariaDB: 500 rows are
    // one batch, written when the source is done; of 1500 the first batch is written at row 1000.
    {"AppendOneBatch", "0", 500, false},
    {"AppendTwoBatches", "0", 1500, false},
    {"Replace", "1", 500, false},
    // Row by row; PostgreSQL sends rows ahead of their answers.
    {"Update", "2", 500, true},
    {"Upsert", "3", 500, false},
    // By qty: the failing rows have none, so they are refused before they are sent.
    {"Delete", "Delete", 500, true, "qty"},
};

class ErrorLimit : public TTargetRunTest {
protected:
    // Each case copies the collection of its name into the table of its name.
    std::string Collection;
    std::string Table() const { return Target->Qualified(Target->Name(Collection)); }
    // Document i: {code, qty i, price i.5}; the bad ones break the table's check (qty -1), or,
    // for Delete, have no qty.
    void InsertDocuments(const TLimitCase& c) {
        std::vector<std::string> docs;
        for (int i = 0; i < c.Documents; ++i) {
            const bool bad = i >= kFirstBad && i <= kLastBad;
            const bool deleting = std::string(c.LoadType) == "Delete";
            const std::string qty =
                bad ? (deleting ? "" : "\"qty\": -1, ") : "\"qty\": " + IntToStr(i) + ", ";
            docs.push_back("{\"code\": \"" + Code(i) + "\", " + qty + "\"price\": " + IntToStr(i) + ".5}");
            if (docs.size() == 1000 || i + 1 == c.Documents) {
                Mongo->Insert(Collection, docs);
                docs.clear();
            }
        }
    }
    void CreateTable(const TLimitCase& c) {
        const std::string dbl = Target->Kind == "SQLite"  ? "real"
                                : Target->Kind == "MySQL" ? "double"
                                                          : "double precision";
        Target->Exec(
            "create table " + Table() +
            " (code varchar(20) not null primary key, qty integer not null check (qty >= 0), price " + dbl +
            ")");
        if (!c.Filled) return;
        const bool deleting = std::string(c.LoadType) == "Delete";
        auto row = [&](int i) {
            return "('" + Code(i) + "', " + (deleting ? IntToStr(i) : std::string("9999")) + ", " +
                   IntToStr(i) + ".5)";
        };
        for (int from = 0; from < c.Documents; from += 100) {
            const int to = std::min(c.Documents, from + 100);
            if (Target->Kind == "InterBase") {
                // Firebird takes one row per INSERT.
                for (int i = from; i < to; ++i) Target->Exec("insert into " + Table() + " values " + row(i));
                continue;
            }
            std::string values;
            for (int i = from; i < to; ++i) values += (values.empty() ? "" : ", ") + row(i);
            Target->Exec("insert into " + Table() + " values " + values);
        }
    }
    TKeys Keys(const TLimitCase& c) const {
        return {{"ConvertType", "MongoCollectionToTable"},
                {"SourceType", "MongoCollection"},
                {"DestType", "Table"},
                {"SourceCollection", Collection},
                {"UseComplexData", "0"},
                {"DestSchema", Target->Schema},
                {"DestTable", Target->Name(Collection)},
                {"LoadType", c.LoadType},
                {"UpdateKey", Target->Name(c.Key)},
                {"DestFields", Target->Name("code") + ";;;|" + Target->Name("qty") + ";;;|" +
                                   Target->Name("price") + ";;;"},
                {"ErrorsToAllow", IntToStr(kAllowed)}};
    }
    // The rows of the table: code and qty, in code order.
    TTextRows Rows() {
        return Target->Rows("select " + Target->Name("code") + ", " + Target->Name("qty") + " from " +
                            Table() + " order by " + Target->Name("code"));
    }
};

TEST_P(ErrorLimit, EndsTheItemAtTheFailureThatPassesItOnEveryWriteMethod) {
    for (const TLimitCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        Collection = "lim_" + LowerCase(c.Name);
        InsertDocuments(c);
        CreateTable(c);
        const std::string name = std::string(c.Name) + ".uld";
        const TRunResult r = RunSessionFile(Keys(c), *Mongo, *Target, name);
        EXPECT_EQ(r.Status, 1) << r.Log;

        // Batches of many rows: those of the batch that holds the passing failure after it are
        // not written, the rest of the source is not read. Row by row: the rows after it are not
        // read.
        const bool batches =
            (c.LoadType == std::string("0") || c.LoadType == std::string("1")) && Target->Kind != "InterBase";
        const int unread = batches ? std::max(0, c.Documents - 1000) : c.Documents - kPassing - 1;
        const int failed = c.Documents - kFirstBad - unread;
        EXPECT_NE(r.Log.find("Maxinum error count (" + IntToStr(kAllowed) + ") exceeded. " +
                             IntToStr(unread) + " records of the source were left unread."),
                  std::string::npos)
            << r.Log;
        EXPECT_NE(r.Log.find(IntToStr(failed) + " records can not convert."), std::string::npos) << r.Log;
        if (batches) {
            EXPECT_NE(r.Log.find("Not written, the error limit was passed: rows " + IntToStr(kPassing + 2) +
                                 " to " + IntToStr(c.Documents - unread)),
                      std::string::npos)
                << r.Log;
        } else {
            EXPECT_EQ(r.Log.find("Not written"), std::string::npos) << r.Log;
        }

        // What the rows before the limit wrote, and nothing after it.
        TTextRows expected;
        const std::string loadType = c.LoadType;
        if (loadType == "2") {
            for (int i = 0; i < c.Documents; ++i)
                expected.push_back({Code(i), i < kFirstBad ? IntToStr(i) : "9999"});
        } else if (loadType == "Delete") {
            for (int i = kFirstBad; i < c.Documents; ++i) expected.push_back({Code(i), IntToStr(i)});
        } else {
            for (int i = 0; i < kFirstBad; ++i) expected.push_back({Code(i), IntToStr(i)});
        }
        EXPECT_TRUE(SameRows(Rows(), expected)) << r.Log;

        // Every failed row is in the bad-row file (each row's line holds its price i.5).
        TStringList bad;
        bad.SetText(ReadWholeFile(Home->ConfigPath() + Collection + "_bad.csv"));
        int rowLines = 0;
        for (const std::string& line : bad) rowLines += line.find(".5") != std::string::npos ? 1 : 0;
        EXPECT_EQ(rowLines, failed);

        // The failed rows of a batch are named briefly, with their count, not one number each.
        TStringList lines;
        lines.SetText(r.Log);
        for (const std::string& line : lines) {
            if (const size_t at = line.find("Write error at index"); at != std::string::npos) {
                EXPECT_LT(line.size() - at, 200u) << line.substr(at);
            }
        }
        EXPECT_LE(CountOf(r.Log, "Write error at index"), 2u) << r.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ErrorLimit, ::testing::ValuesIn(kTargetKinds), KindName);

}  // namespace
}  // namespace quorlix::test
