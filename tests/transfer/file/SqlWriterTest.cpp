// The SQL script writer: layout of the script file for each load type, and a script the disk cannot
// take (every write is checked; the rows whose statement did not go out whole fail, and only whole
// statements stay in the file).
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

// The settings a PostgreSQL script begins with, the character set of a UTF-8 script first.
const std::string kPgSettings =
    "set timezone to 'UTC';\r\nset standard_conforming_strings to on;\r\nset datestyle to 'ISO, MDY';\r\n";
const std::string kPgHead = "set client_encoding to 'UTF8';\r\n" + kPgSettings;

class SqlWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Struct.SetDBType("PostgreSQL");
        TFieldProperties& p = Struct.FieldProperties();
        p.DBType = "PostgreSQL";
        p.TableName = "people";
        p.PrimaryKey = "id";
        for (const char* c : {"id", "name", "qty"}) {
            p.FieldNames.Add(c);
            p.SelectedFieldNames.Add(c);
        }
        p.FieldTypes["id"] = ftInteger;
        p.FieldTypes["name"] = ftString;
        p.FieldTypes["qty"] = ftInteger;
    }
    std::string Run(const std::string& loadType, const std::vector<std::vector<std::string>>& rows,
                    const std::string& encoding = "utf8") {
        Struct.FieldProperties().LoadType = loadType;
        TSqlWriter w;
        w.SetFileName(File);
        w.SetEncoding(encoding);
        w.SetDestTableStruct(&Struct);
        w.BeforeWork();
        for (const auto& row : rows) {
            w.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) w.SetValue(static_cast<int>(i), row[i]);
            try {
                w.Write();
            } catch (const Exception& e) {
                Failed += w.GetFailedRowsText();
                ++FailedRows;
                EXPECT_EQ(w.GetErrorCount(), 1);
            }
        }
        w.Flush();
        w.AfterWork();
        return ReadWholeFile(File);
    }
    test::TTempDir Dir;
    std::string File = Dir.File("script.sql");
    TTableStruct Struct;
    std::string Failed;
    int FailedRows = 0;
};

TEST_F(SqlWriterTest, ReplaceBeginsWithDeleteAll) {
    EXPECT_EQ(Run("rEpLaCe", {{"1", "O'Neil", "3"}}),
              kPgHead +
                  "delete from \"people\";\r\n"
                  "insert into \"people\" (\"id\",\"name\",\"qty\") \r\n  values (1,'O''Neil',3) ;\r\n");
    // A script without rows still sets its session.
    EXPECT_EQ(Run("Append", {}), kPgHead);
}

// The statements before the rows, so that the kind's own client reads the script as the
// program's connection reads its statements: the character set of the script's encoding where the
// client has a name for exactly that encoding, then the session settings of the kind.
TEST_F(SqlWriterTest, BeginsWithTheSettingsOfItsKindAndEncoding) {
    const std::string mysql =
        "set time_zone = '+00:00';\r\nset sql_mode = 'STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,"
        "NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';\r\n";
    struct TCase {
        const char* DBType;
        const char* Encoding;
        std::string Head;
    };
    const TCase cases[] = {
        {"MySQL", "utf8", "set names utf8mb4;\r\n" + mysql},
        {"MySQL", "ansi", "set names latin1;\r\n" + mysql},
        {"MySQL", "koi8", "set names koi8r;\r\n" + mysql},
        // MariaDB's greek is ISO-8859-7, not CP1253.
        {"MySQL", "cp1253", mysql},
        {"PostgreSQL", "utf8bom", "\xEF\xBB\xBF" + kPgHead},
        {"PostgreSQL", "cp1252", "set client_encoding to 'WIN1252';\r\n" + kPgSettings},
        {"PostgreSQL", "cp437", kPgSettings},
        {"Redshift", "utf8", "set timezone to 'UTC';\r\nset datestyle to 'ISO, MDY';\r\n"},
        {"SQLite", "utf8", ""},
        {"InterBase", "utf8", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.DBType) + " " + c.Encoding);
        Struct.SetDBType(c.DBType);
        Struct.FieldProperties().DBType = c.DBType;
        EXPECT_EQ(Run("Append", {}, c.Encoding), c.Head);
    }
}

TEST_F(SqlWriterTest, EveryParameterOfAnUpsertIsReplaced) {
    const std::string script = Run("Upsert", {{"1", "a", "2"}, {"2", "b", ""}});
    EXPECT_EQ(script.find(":p_"), std::string::npos) << script;
    EXPECT_NE(script.find("'b'"), std::string::npos);
    EXPECT_NE(script.find("null"), std::string::npos);
}

TEST_F(SqlWriterTest, UpdateAndDeleteUseTheKey) {
    EXPECT_EQ(Run("Update", {{"1", "a", "2"}}),
              kPgHead + "update \"people\" set \"name\"='a',\"qty\"=2\r\nwhere \"id\"=1 ;\r\n");
    EXPECT_EQ(Run("Delete", {{"1", "a", "x"}}), kPgHead + "delete from \"people\" where \"id\"=1;\r\n");
}

TEST_F(SqlWriterTest, KeyedLoadWithoutItsKeyIsRefused) {
    Struct.FieldProperties().PrimaryKey = "code";
    Struct.FieldProperties().LoadType = "Update";
    TSqlWriter w;
    w.SetFileName(File);
    w.SetDestTableStruct(&Struct);
    EXPECT_THROW(w.BeforeWork(), Exception);
}

TEST_F(SqlWriterTest, ARowThatDoesNotConvertLeavesNothing) {
    const std::string script = Run("Append", {{"1", "a", "x"}, {"2", "b", "5"}});
    EXPECT_EQ(script,
              kPgHead + "insert into \"people\" (\"id\",\"name\",\"qty\") \r\n  values (2,'b',5) ;\r\n");
    EXPECT_EQ(FailedRows, 1);
    EXPECT_EQ(Failed, "\"1\",\"a\",\"x\"\r\n");
}

// psql reads no UTF-16 script, so it names no character set; the rest is UTF-16 as well.
TEST_F(SqlWriterTest, Utf16Script) {
    const std::string script = Run("Replace", {}, "ucs2le");
    EXPECT_EQ(script, "\xFF\xFE" + Utf8ToUtf16LE(kPgSettings + "delete from \"people\";\r\n"));
}

TEST_F(SqlWriterTest, OlderScriptMovesToBak) {
    Run("Append", {{"1", "a", "1"}});
    Run("Append", {{"2", "b", "2"}});
    EXPECT_NE(ReadWholeFile(File + ".bak").find("'a'"), std::string::npos);
    EXPECT_NE(ReadWholeFile(File).find("'b'"), std::string::npos);
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class SqlWriterWriteError : public SqlWriterTest {
protected:
    void Start(const std::string& encoding = "utf8") {
        Struct.FieldProperties().LoadType = "Append";
        Writer.SetFileName(File);
        Writer.SetEncoding(encoding);
        Writer.SetDestTableStruct(&Struct);
        Writer.BeforeWork();
    }
    // Row i is (i, "name-i", i); a failure's rows are added to Failed.
    void WriteRows(int from, int to) {
        for (int i = from; i <= to; ++i) {
            Writer.NewRecord();
            Writer.SetValue(0, IntToStr(i));
            Writer.SetValue(1, "name-" + IntToStr(i));
            Writer.SetValue(2, IntToStr(i));
            try {
                Writer.Write();
            } catch (const EInOutError& e) {
                Note(e);
            }
        }
    }
    void FlushAndFinish() {
        try {
            Writer.Flush();
        } catch (const EInOutError& e) {
            Note(e);
        }
        Writer.AfterWork();  // nothing more to write: the failure was reported once
    }
    void Note(const EInOutError& e) {
        Messages += e.Message() + "\n";
        Failed += Writer.GetFailedRowsText();
        FailedCount += Writer.GetErrorCount();
    }
    static std::string Row(int i) {
        return "\"" + IntToStr(i) + "\",\"name-" + IntToStr(i) + "\",\"" + IntToStr(i) + "\"";
    }

    TSqlWriter Writer;
    std::string Messages;
    int64_t FailedCount = 0;
};

// /dev/full takes nothing: every row fails, with the file's name and the system's reason, and the
// device stays where it is (it is neither moved aside as an older script nor locked).
TEST_F(SqlWriterWriteError, FullDiskFailsEveryRow) {
    test::LinkToFullDisk(File);
    Start();
    WriteRows(1, 3);
    FlushAndFinish();
    EXPECT_EQ(FailedCount, 3);
    EXPECT_EQ(Failed, Row(1) + "\r\n" + Row(2) + "\r\n" + Row(3) + "\r\n");
    const std::string reason = "Cannot write file \"" + File + "\": No space left on device";
    EXPECT_NE(Messages.find(reason), std::string::npos) << Messages;
    EXPECT_EQ(Writer.GetOutputFailure(), reason);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink(File, ec), "/dev/full");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full", ec));
    EXPECT_FALSE(std::filesystem::exists(File + ".bak", ec));

    // After the failure the script takes no row: it would have a gap.
    Messages.clear();
    Failed.clear();
    FailedCount = 0;
    WriteRows(4, 4);
    EXPECT_EQ(FailedCount, 1);
    EXPECT_EQ(Failed, Row(4) + "\r\n");
}

// A disk that fills up in the middle of the pending text (here: a file-size limit): the statements
// that went out whole stay, the cut one is taken back, and exactly the rows after them fail.
TEST_F(SqlWriterWriteError, DiskFillingUpKeepsOnlyWholeStatements) {
    struct TCase {
        const char* Encoding;
        std::string (*Encode)(const std::string&);
        const char* Mark;
        int HeadStatements;  // the settings before the rows
    };
    const TCase cases[] = {
        {"utf8", [](const std::string& s) { return s; }, "", 4},
        {"ucs2le", [](const std::string& s) { return Utf8ToUtf16LE(s); }, "\xFF\xFE", 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Encoding);
        Messages.clear();
        Failed.clear();
        FailedCount = 0;
        {
            test::TFileSizeLimit limit(3000);
            Start(c.Encoding);
            WriteRows(1, 100);
            FlushAndFinish();
        }
        const std::string script = ReadWholeFile(File), end = c.Encode(";\r\n");
        const int whole = static_cast<int>(Occurrences(script, end)) - c.HeadStatements;
        ASSERT_GT(whole, 0) << script;
        ASSERT_LT(whole, 100) << script;
        EXPECT_EQ(script.substr(0, std::string(c.Mark).size()), c.Mark);
        EXPECT_EQ(script.substr(script.size() - end.size()), end) << "a cut statement is left at the end";
        EXPECT_NE(script.find(c.Encode("values (" + IntToStr(whole) + ",'name-" + IntToStr(whole) + "'")),
                  std::string::npos);
        EXPECT_EQ(FailedCount, 100 - whole);
        EXPECT_EQ(Failed.substr(0, Failed.find("\r\n")), Row(whole + 1));
        EXPECT_EQ(Occurrences(Failed, "\r\n"), static_cast<size_t>(100 - whole));
        EXPECT_NE(Messages.find("File too large"), std::string::npos) << Messages;
    }
}

}  // namespace
}  // namespace quorlix
