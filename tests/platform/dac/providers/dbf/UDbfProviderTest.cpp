// The DBF provider on real files in a temp folder: the statements the program sends, every format,
// code pages, units and metadata. Files it writes are read back by an independent reader
// (Python's dbfread) where that reader knows the format (it has no dBase VII support).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QxTestEnv.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UCodecs.h"

namespace quorlix::test {

namespace {

// Runs Python's dbfread on a table and returns its records, one line per record: the values in
// field order as Python's repr, separated by " | ". Empty when no python3 with dbfread is there
// (which fails the test under CI).
std::string DbfRead(const std::string& file, const std::string& encoding = "") {
    TTempDir out;
    std::string script = out.File("read.py");
    WriteWholeFile(script,
                   "import sys, dbfread\n"
                   "enc = sys.argv[2] or None\n"
                   "t = dbfread.DBF(sys.argv[1], encoding=enc, char_decode_errors='strict')\n"
                   "for r in t:\n"
                   "    print(' | '.join(repr(v) for v in r.values()))\n");
    // Debian's interpreter, which the python3-dbfread package installs for.
    std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::string cmd = python + " '" + script + "' '" + file + "' '" + encoding + "' > '" +
                      out.File("out.txt") + "' 2> '" + out.File("err.txt") + "'";
    int rc = std::system(cmd.c_str());
    if (rc != 0) {
        ADD_FAILURE() << "dbfread failed: " << ReadWholeFile(out.File("err.txt"));
        return std::string();
    }
    return ReadWholeFile(out.File("out.txt"));
}

class DbfTest : public ::testing::Test {
protected:
    void Open(const std::string& format, const std::string& codePage = "dpDefault") {
        Conn.Disconnect();
        Conn.ProviderName = "DBF";
        Conn.Database = Dir.Path().string();
        Conn.SpecificOptions.SetValue("DBFFormat", format);
        Conn.SpecificOptions.SetValue("CodePage", codePage);
        Conn.Connect();
    }
    int64_t Count(const std::string& table) {
        TUniQuery q(&Conn);
        q.SetSQL("select count(*) from " + table);
        q.Open();
        return q.Fields()[0].AsLargeInt();
    }
    TTempDir Dir;
    TUniConnection Conn;
};

struct TFormatCase {
    const char* Option;
    const char* Memo;      // memo file extension, "" for none
    bool OtherReader;      // dbfread knows the format
    const char* DateTime;  // how dbfread shows the datetime column's first value
};
void PrintTo(const TFormatCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Option); }

class DbfFormats : public DbfTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(DbfFormats, WritesTheProgramsStatementsAndReadsThemBack) {
    const auto& c = GetParam();
    Open(c.Option);
    // As the table creator writes it.
    Conn.ExecSQL(
        "create table items (\r\n[id] Integer not null ,\r\n[name] char(20),\r\n[price] numeric(15,4),\r\n"
        "[ratio] Double,\r\n[born] Date,\r\n[seen] DateTime,\r\n[ok] Logical,\r\n[notes] Memo,\r\n[pic] "
        "Blob,\r\n"
        "CONSTRAINT pk_items PRIMARY KEY([id])\r\n)");
    EXPECT_TRUE(std::filesystem::exists(Dir.File("items.dbf")));
    if (*c.Memo) {
        EXPECT_TRUE(std::filesystem::exists(Dir.File(std::string("items.") + c.Memo)));
    }
    TUniQuery ins(&Conn);
    ins.SetSQL(
        "insert into items ([id],[name],[price],[ratio],[born],[seen],[ok],[notes],[pic]) \r\n"
        "  values "
        "(:p_id_0,:p_name_1,:p_price_2,:p_ratio_3,:p_born_4,:p_seen_5,:p_ok_6,:p_notes_7,:p_pic_8) ");
    ASSERT_EQ(ins.ParamCount(), 9u);
    const std::string notes = "line one\r\nline two with 'quotes' and \"more\"";
    std::string pic;
    for (int i = 0; i < 700; ++i)
        pic.push_back(static_cast<char>(i % 251 == 26 ? 27 : i % 251));  // no 0x1A (dBase III)
    ins.Params()[0].SetAsInteger(1);
    ins.Params()[1].SetAsString("Widget");
    ins.Params()[2].SetAsString("12.5");
    ins.Params()[3].SetAsFloat(1.5e-3);
    ins.Params()[4].SetAsString("2024-02-29");
    ins.Params()[5].SetAsDateTime(EncodeDateTime(2021, 3, 4, 5, 6, 7, 0));
    ins.Params()[6].SetAsBoolean(true);
    ins.Params()[7].SetAsMemo(notes);
    ins.Params()[8].DataType = ftBlob;
    ins.Params()[8].SetAsBytes(pic);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    for (size_t i = 1; i < ins.ParamCount(); ++i) ins.Params()[i].Clear();
    ins.Params()[0].SetAsInteger(2);
    ins.ExecSQL();
    // A literal row, as the one-by-one executor's retry sends it.
    Conn.ExecSQL("insert into items ([id],[name],[price],[ok]) values (3,'It''s',-0.25,'F')");

    TUniQuery q(&Conn);
    q.SetSQL("select * from items");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 9u);
    EXPECT_EQ(q.FieldByName("id").DataType(), ftLargeint);
    EXPECT_EQ(q.FieldByName("name").DataType(), ftString);
    EXPECT_EQ(q.FieldByName("name").Size(), 20);
    EXPECT_EQ(q.FieldByName("born").DataType(), ftDate);
    EXPECT_EQ(q.FieldByName("ok").DataType(), ftBoolean);
    EXPECT_EQ(q.FieldByName("notes").DataType(), ftMemo);
    EXPECT_EQ(q.FieldByName("pic").DataType(), ftBlob);
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("name").AsString(), "Widget");
    EXPECT_DOUBLE_EQ(q.FieldByName("price").AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("ratio").AsFloat(), 1.5e-3);
    EXPECT_EQ(q.FieldByName("born").AsString(), "2024-02-29");
    std::string seen = FormatDateTime("yyyy-mm-dd hh:nn:ss", q.FieldByName("seen").AsDateTime());
    EXPECT_EQ(seen,
              StartsStr("datetime.datetime", c.DateTime) ? "2021-03-04 05:06:07" : "2021-03-04 00:00:00");
    EXPECT_TRUE(q.FieldByName("ok").AsBoolean());
    EXPECT_EQ(q.FieldByName("notes").AsString(), notes);
    EXPECT_EQ(q.FieldByName("pic").AsBytes(), pic);
    q.Next();
    for (const char* f : {"name", "price", "ratio", "born", "seen", "ok", "notes", "pic"})
        EXPECT_TRUE(q.FieldByName(f).IsNull()) << f;
    q.Next();
    EXPECT_EQ(q.FieldByName("name").AsString(), "It's");
    EXPECT_DOUBLE_EQ(q.FieldByName("price").AsFloat(), -0.25);
    EXPECT_FALSE(q.FieldByName("ok").AsBoolean());
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();

    if (c.OtherReader) {
        std::string rows = DbfRead(Dir.File("items.dbf"));
        std::string first = rows.substr(0, rows.find('\n'));
        EXPECT_NE(first.find("1 | 'Widget' | 12.5 | 0.0015 | datetime.date(2024, 2, 29) | " +
                             std::string(c.DateTime) + " | True | "),
                  std::string::npos)
            << rows;
        EXPECT_NE(first.find("line one\\r\\nline two with"), std::string::npos) << rows;
        EXPECT_NE(rows.find("3 | \"It's\" | -0.25 | None | None |"), std::string::npos) << rows;
    }

    // Update and delete by key, then pack; a replace clears with truncate.
    TUniQuery up(&Conn);
    up.SetSQL("update items set [name]=:p_name_1,[price]=:p_price_2\r\nwhere [id]=:p_id_0 ");
    up.ParamByName("p_name_1").SetAsString("Gadget");
    up.ParamByName("p_price_2").SetAsFloat(7);
    up.ParamByName("p_id_0").SetAsInteger(1);
    up.ExecSQL();
    EXPECT_EQ(up.RowsAffected(), 1);
    TUniQuery del(&Conn);
    del.SetSQL("delete from items where [id]=:p_id_0");
    del.ParamByName("p_id_0").SetAsInteger(2);
    del.ExecSQL();
    EXPECT_EQ(del.RowsAffected(), 1);
    EXPECT_EQ(Count("items"), 2);
    Conn.ExecSQL("pack items");
    TUniQuery check(&Conn);
    check.SetSQL("select name, price from items where id = 1");
    check.Open();
    EXPECT_EQ(check.Fields()[0].AsString(), "Gadget");
    EXPECT_DOUBLE_EQ(check.Fields()[1].AsFloat(), 7);
    check.Close();
    if (c.OtherReader) {
        std::string rows = DbfRead(Dir.File("items.dbf"));
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;
        EXPECT_NE(rows.find("'Gadget' | 7.0"), std::string::npos) << rows;
    }
    Conn.ExecSQL("truncate table items");
    EXPECT_EQ(Count("items"), 0);
    Conn.ExecSQL("drop table items");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("items.dbf")));
    if (*c.Memo) {
        EXPECT_FALSE(std::filesystem::exists(Dir.File(std::string("items.") + c.Memo)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, DbfFormats,
    ::testing::Values(TFormatCase{"dfdBaseIII", "dbt", true, "datetime.date(2021, 3, 4)"},
                      TFormatCase{"dfdBaseIV", "dbt", true, "datetime.date(2021, 3, 4)"},
                      TFormatCase{"dfdBaseVII", "dbt", false, "datetime.datetime(2021, 3, 4, 5, 6, 7)"},
                      TFormatCase{"dfFoxPro2", "fpt", true, "datetime.date(2021, 3, 4)"},
                      TFormatCase{"dfVisualFoxPro", "fpt", true, "datetime.datetime(2021, 3, 4, 5, 6, 7)"},
                      TFormatCase{"dfClipper", "dbt", true, "datetime.date(2021, 3, 4)"}),
    [](const auto& info) { return std::string(info.param.Option).substr(2); });

// A floating field keeps each double whole (the declared decimals when they hold it, else the
// shortest text that does); a numeric field keeps its decimals and every digit of an integer, and
// a value it cannot hold fails naming the digits it takes before the point.
TEST_F(DbfTest, NumberFieldsKeepTheirValuesOrSayWhatTheyHold) {
    Open("dfdBaseIV");
    Conn.ExecSQL("create table nums (f double, n numeric(20,6), m numeric(15,4))");
    struct TCase {
        const char* F;  // bound as a float; "" for null
        const char* N;  // bound as the writers bind numbers: text
        const char* M;
        const char *FRead, *NRead, *MRead;  // as dbfread gives them back (repr)
    };
    const TCase cases[] = {
        {"3.141592653589793", "1234567890123", "3.141592653589793", "3.141592653589793", "1234567890123.0",
         "3.1416"},
        {"1e-05", "-999999999999", "0.00005", "1e-05", "-999999999999.0", "0.0001"},
        {"-2.5e+100", "0.5", "-0.00004", "-2.5e+100", "0.5", "-0.0"},
        {"9.5", "", "", "9.5", "None", "None"},
        {"", "7", "1", "None", "7.0", "1.0"},
        // Whole numbers wider than the decimals leave room for: every digit, without the decimals.
        {"9007199254740992", "12345678901234567", "", "9007199254740992.0", "12345678901234567", "None"},
    };
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into nums (f, n, m) values (:f, :n, :m)");
    for (const TCase& c : cases) {
        if (*c.F)
            ins.ParamByName("f").SetAsFloat(std::stod(c.F));
        else
            ins.ParamByName("f").Clear();
        if (*c.N)
            ins.ParamByName("n").SetAsString(c.N);
        else
            ins.ParamByName("n").Clear();
        if (*c.M)
            ins.ParamByName("m").SetAsString(c.M);
        else
            ins.ParamByName("m").Clear();
        ins.ExecSQL();
    }
    TUniQuery q(&Conn);
    q.SetSQL("select f from nums");
    q.Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.F);
        EXPECT_EQ(q.Fields()[0].IsNull(), !*c.F);
        if (*c.F) {
            EXPECT_EQ(q.Fields()[0].AsFloat(), std::stod(c.F));
        }
        q.Next();
    }
    q.Close();
    std::string expected;
    for (const TCase& c : cases) expected += std::string(c.FRead) + " | " + c.NRead + " | " + c.MRead + "\n";
    EXPECT_EQ(DbfRead(Dir.File("nums.dbf")), expected);

    // Every digit of a 64-bit integer, in a column wide enough for it.
    Conn.ExecSQL("create table big (b bigint)");
    TUniQuery b(&Conn);
    b.SetSQL("insert into big (b) values (:b)");
    for (const char* v : {"9223372036854775807", "-9223372036854775808", "9007199254740993"}) {
        b.ParamByName("b").SetAsString(v);
        b.ExecSQL();
    }
    TUniQuery rb(&Conn);
    rb.SetSQL("select b from big");
    rb.Open();
    EXPECT_EQ(rb.Fields()[0].DataType(), ftLargeint);
    for (const char* v : {"9223372036854775807", "-9223372036854775808", "9007199254740993"}) {
        EXPECT_EQ(rb.Fields()[0].AsString(), v);
        rb.Next();
    }
    rb.Close();
    EXPECT_EQ(DbfRead(Dir.File("big.dbf")), "9223372036854775807\n-9223372036854775808\n9007199254740993\n");

    // What does not fit is refused, saying what the column takes.
    const struct {
        const char* Column;
        const char* Value;
        const char* Says;
    } refused[] = {
        {"n", "12345678901234.5",
         "does not fit the column's N(20,6): it takes at most 13 characters before "
         "the decimal point, the sign included"},
        {"m", "1234567890123456",
         "does not fit the column's N(15,4): it takes at most 15 digits, the sign included"},
        {"f", "-1.2345678901234567e-300",
         "does not fit the column's F(20,10): the shortest text that holds it, -1.2345678901234568e-300, "
         "has 24 characters"},
        // Its 15 digits would be greater than the largest double: never rounded.
        {"f", "1.7976931348623157e308",
         "does not fit the column's F(20,10): the shortest text that holds it, 1.7976931348623157e308, "
         "has 22 characters"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Column);
        TUniQuery one(&Conn);
        one.SetSQL(std::string("insert into nums (") + r.Column + ") values (:v)");
        if (std::string(r.Column) == "f")
            one.ParamByName("v").SetAsFloat(std::stod(r.Value));
        else
            one.ParamByName("v").SetAsString(r.Value);
        try {
            one.ExecSQL();
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(r.Says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + r.Column + "\""), std::string::npos)
                << e.what();
        }
    }
}

// Date-times of the timestamp fields keep their milliseconds, also before 1899-12-30, where the
// day counts backwards and the time of day forwards.
TEST_F(DbfTest, TimestampFieldsKeepTheDayAndTheMilliseconds) {
    const TDateTime values[] = {
        EncodeDateTime(1899, 12, 29, 6, 0, 0, 123), EncodeDateTime(1899, 12, 30, 23, 59, 59, 999),
        EncodeDateTime(1, 1, 1, 0, 0, 0, 1),        EncodeDateTime(1850, 6, 15, 12, 30, 0, 500),
        EncodeDateTime(2024, 5, 6, 7, 8, 9, 456),   EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)};
    for (const char* format : {"dfdBaseVII", "dfVisualFoxPro"}) {
        SCOPED_TRACE(format);
        Open(format);
        const std::string table = std::string("t") + (format[2] == 'd' ? "vii" : "vfp");
        Conn.ExecSQL("create table " + table + " (at datetime)");
        TUniQuery ins(&Conn);
        ins.SetSQL("insert into " + table + " (at) values (:at)");
        for (TDateTime v : values) {
            ins.ParamByName("at").SetAsDateTime(v);
            ins.ExecSQL();
        }
        TUniQuery q(&Conn);
        q.SetSQL("select at from " + table);
        q.Open();
        std::string read;
        for (TDateTime v : values) {
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields()[0].AsDateTime()),
                      FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v));
            const TDateParts p = DecodeDateTime(v);
            read += "datetime.datetime(";
            for (int part : {p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second})
                read += IntToStr(part) + ", ";
            read += IntToStr(static_cast<int64_t>(p.MilliSecond) * 1000) + ")\n";
            q.Next();
        }
        q.Close();
        if (std::string(format) == "dfVisualFoxPro") {
            EXPECT_EQ(DbfRead(Dir.File(table + ".dbf")), read);
        }
    }
}

TEST_F(DbfTest, CodePagesAreWrittenAndMarkedSoOtherReadersDecodeThem) {
    Open("dfdBaseIV", "dpCyrillicANSI");
    Conn.ExecSQL("create table ru (name char(30))");
    TUniQuery q(&Conn);
    q.SetSQL("insert into ru (name) values (:n)");
    q.ParamByName("n").SetAsString("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // "Привет"
    q.ExecSQL();
    std::string bytes = ReadWholeFile(Dir.File("ru.dbf"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9);  // the mark of CP1251
    EXPECT_NE(
        bytes.find(ConvertEncoding("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "UTF-8", "CP1251")),
        std::string::npos);
    EXPECT_EQ(DbfRead(Dir.File("ru.dbf")), "'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82'\n");
    // A character the code page cannot hold fails the row and names the column.
    q.ParamByName("n").SetAsString("\xE2\x82\xAC and \xE4\xB8\xAD");
    q.Params()[0].SetAsString("\xE4\xB8\xAD");
    try {
        q.ExecSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("\"name\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("CP1251"), std::string::npos) << e.what();
    }
    // Default: the file's own code page when reading.
    Open("dfdBaseIV", "dpDefault");
    TUniQuery r(&Conn);
    r.SetSQL("select * from ru");
    r.Open();
    EXPECT_EQ(r.Fields()[0].AsString(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(r.RecordCount(), 1);
}

// "UseUnicode" with the code page Default makes UTF-8 tables: the header's mark 0 and a .cpg file
// saying UTF-8, which the provider (and any reader told so) reads back; a table of another program
// with such a .cpg is read so too. Without it a new table is CP1252, and a named code page is that
// page either way. A column name the code page cannot hold is refused by name, and DROP removes the
// .cpg with the table.
TEST_F(DbfTest, UseUnicodeMakesUtf8TablesMarkedByACpgFile) {
    const std::string text = "\xE5\x8C\x97\xE4\xBA\xAC \xF0\x9F\x98\x80 caf\xC3\xA9";  // 北京 😀 café
    struct TCase {
        const char* CodePage;
        const char* Unicode;
        const char* Cpg;  // "" for none
        unsigned char Mark;
    };
    const TCase cases[] = {
        {"dpDefault", "True", "UTF-8", 0x00},
        {"dpDefault", "False", "", 0x03},
        {"dpCyrillicANSI", "True", "", 0xC9},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.CodePage) + " " + c.Unicode);
        Conn.Disconnect();
        Conn.SpecificOptions.SetValue("UseUnicode", c.Unicode);
        Open("dfFoxPro2", c.CodePage);
        Conn.ExecSQL("create table u (name char(40))");
        EXPECT_EQ(static_cast<unsigned char>(ReadWholeFile(Dir.File("u.dbf"))[29]), c.Mark);
        EXPECT_EQ(std::filesystem::exists(Dir.File("u.cpg")), *c.Cpg != 0);
        TUniQuery q(&Conn);
        q.SetSQL("insert into u (name) values (:n)");
        q.ParamByName("n").SetAsString(text);
        if (*c.Cpg) {
            EXPECT_EQ(ReadWholeFile(Dir.File("u.cpg")), c.Cpg);
            q.ExecSQL();
            Conn.SpecificOptions.SetValue("UseUnicode", "False");
            Open("dfFoxPro2", "dpDefault");  // read by its .cpg, "UseUnicode" or not
            TUniQuery r(&Conn);
            r.SetSQL("select name from u");
            r.Open();
            EXPECT_EQ(r.Fields()[0].AsString(), text);
            r.Close();
            EXPECT_EQ(DbfRead(Dir.File("u.dbf"), "utf-8"), "'" + text + "'\n");
        } else {
            EXPECT_THROW(q.ExecSQL(), EDatabaseError);
        }
        Conn.ExecSQL("drop table u");
        EXPECT_FALSE(std::filesystem::exists(Dir.File("u.cpg")));
    }
    // A table another program made, with its .cpg.
    Conn.SpecificOptions.SetValue("UseUnicode", "False");
    Open("dfdBaseIII", "dpDefault");
    Conn.ExecSQL("create table other (name char(40))");
    WriteWholeFile(Dir.File("other.cpg"), "utf8\r\n");
    Open("dfdBaseIII", "dpDefault");
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into other (name) values (:n)");
    ins.ParamByName("n").SetAsString(text);
    ins.ExecSQL();
    EXPECT_NE(ReadWholeFile(Dir.File("other.dbf")).find(text), std::string::npos);
    // A column name CP1252 cannot hold.
    try {
        Conn.ExecSQL("create table named ([\xE5\x90\x8D] char(10))");
        ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(
            std::string(e.what()).find("\"\xE5\x90\x8D\" has characters that code page CP1252 cannot hold"),
            std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("named.dbf")));
}

TEST_F(DbfTest, ArraysLoadsAndTransactionsAreAllOrNothing) {
    Open("dfVisualFoxPro");
    Conn.ExecSQL("create table t (id integer, s char(5), m memo)");
    TUniQuery q(&Conn);
    q.SetSQL("insert into t (id, s, m) values (:id, :s, :m)");
    q.Params().SetArraySize(10);
    for (size_t i = 0; i < 10; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i));
        q.ParamByName("s")[i].SetAsString(i == 6 ? "too long" : "ok");
        q.ParamByName("m")[i].SetAsString("memo " + std::to_string(i));
    }
    try {
        q.Execute(10);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 6);
        EXPECT_NE(std::string(e.what()).find("\"s\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(Count("t"), 0);
    q.ParamByName("s")[6].SetAsString("fixed");
    q.Execute(10);
    EXPECT_EQ(q.RowsAffected(), 10);

    TUniLoader l(&Conn);
    l.TableName = "t";
    l.CreateColumns();
    ASSERT_EQ(l.Columns().size(), 3u);
    for (size_t r = 1; r <= 5; ++r) {
        l.PutColumnData(0, r, TDBValue::Integer(static_cast<int64_t>(100 + r)));
        l.PutColumnData(1, r, TDBValue::Text(r == 4 ? "abcdef" : "x"));
        l.PutColumnData(2, r, TDBValue::Text("loaded"));
    }
    try {
        l.Load();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 3);
    }
    EXPECT_EQ(Count("t"), 10);
    l.PutColumnData(1, 4, TDBValue::Text("y"));
    l.Load();
    EXPECT_EQ(Count("t"), 15);

    // A transaction undoes inserts, updates, deletes and even a truncate.
    Conn.StartTransaction();
    Conn.ExecSQL("insert into t (id, s) values (99, 'tx')");
    Conn.ExecSQL("update t set s = 'chg', m = 'changed' where id = 1");
    Conn.ExecSQL("delete from t where id = 2");
    Conn.ExecSQL("pack t");
    Conn.ExecSQL("truncate table t");
    EXPECT_EQ(Count("t"), 0);
    Conn.Rollback();
    EXPECT_EQ(Count("t"), 15);
    TUniQuery r(&Conn);
    r.SetSQL("select s, m from t where id = 1");
    r.Open();
    EXPECT_EQ(r.Fields()[0].AsString(), "ok");
    EXPECT_EQ(r.Fields()[1].AsString(), "memo 1");
    r.Close();
    Conn.StartTransaction();
    Conn.ExecSQL("delete from t where id = 3");
    Conn.Commit();
    EXPECT_EQ(Count("t"), 14);
    std::string rows = DbfRead(Dir.File("t.dbf"));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 14) << rows;
    EXPECT_NE(rows.find("105 | 'x' | 'loaded'"), std::string::npos) << rows;
}

// A field of a Visual FoxPro table as another program makes it: name, type, length, decimals,
// and whether it holds NULL (its flag, with a bit in the table's hidden _NullFlags field).
struct TVfpField {
    const char* Name;
    char Type;
    int Length;
    int Decimals;
    bool Nullable;
};

// Writes an empty Visual FoxPro table of those fields, as Visual FoxPro lays it out: version 0x30,
// the field descriptors (their offsets in the record), _NullFlags last where a field holds NULL,
// and the 263 bytes of the database container's path.
void WriteVfpTable(const std::string& path, std::vector<TVfpField> fields) {
    int nullable = 0;
    for (const TVfpField& f : fields) nullable += f.Nullable;
    if (nullable > 0) fields.push_back({"_NullFlags", '0', (nullable + 7) / 8, 0, false});
    const size_t headerLength = 32 + 32 * fields.size() + 1 + 263;
    int recordLength = 1;
    for (const TVfpField& f : fields) recordLength += f.Length;
    std::string h(headerLength, '\0');
    h[0] = 0x30;
    h[1] = 124;  // 2024-01-01
    h[2] = 1;
    h[3] = 1;
    h[8] = static_cast<char>(headerLength & 0xff);
    h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength & 0xff);
    h[11] = static_cast<char>(recordLength >> 8);
    h[29] = 0x03;  // code page 1252
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        char* d = &h[32 + 32 * i];
        std::memcpy(d, fields[i].Name, std::min<size_t>(std::strlen(fields[i].Name), 10));
        d[11] = fields[i].Type;
        d[12] = static_cast<char>(offset & 0xff);
        d[13] = static_cast<char>(offset >> 8);
        d[16] = static_cast<char>(fields[i].Length);
        d[17] = static_cast<char>(fields[i].Decimals);
        d[18] = static_cast<char>(fields[i].Type == '0' ? 0x05 : fields[i].Nullable ? 0x02 : 0);
        offset += fields[i].Length;
    }
    h[32 + 32 * fields.size()] = 0x0D;
    WriteWholeFile(path, h + "\x1a");
}

// How a value reaches a field: bound as the row-by-row writer binds a number (its text), written
// into the statement as the upsert's literals are (a number bare), or bound as a double.
enum TRoute { kBoundText = 1, kLiteral = 2, kBoundDouble = 4 };

// The fields of a Visual FoxPro table made by another program hold what their type holds: an
// integer (I), a double (B) or a currency (Y) field without NULL refuses a NULL by name (its zero
// would read back as 0), a field that holds NULL keeps it; a currency keeps every digit of its
// number and refuses what lies beyond its four decimals and its 64 bits; a double keeps its sign
// of zero. Alike whether the value is bound or a literal of the statement. (A numeric field rounds
// to its decimals, as the other formats' do: the writers refuse such a value before, by the
// field's declared numeric(12,3).)
TEST_F(DbfTest, VisualFoxProFieldsHoldTheirValuesOrRefuseThemByName) {
    WriteVfpTable(Dir.File("vfp.dbf"), {{"ii", 'I', 4, 0, false},
                                        {"bb", 'B', 8, 2, false},
                                        {"yy", 'Y', 8, 4, false},
                                        {"nn", 'N', 12, 3, false},
                                        {"ni", 'I', 4, 0, true},
                                        {"yn", 'Y', 8, 4, true}});
    Open("dfVisualFoxPro");
    const struct {
        const char* Column;
        const char* Value;  // nullptr: NULL
        const char* Back;   // as the provider reads it back ("<null>"), or nullptr: refused
        const char* Says = "";
        int Routes = kBoundText | kLiteral;
    } cases[] = {
        {"ii", nullptr, nullptr, "is NULL, which its field of type I cannot hold"},
        {"bb", nullptr, nullptr, "is NULL, which its field of type B cannot hold"},
        {"yy", nullptr, nullptr, "is NULL, which its field of type Y cannot hold"},
        {"ni", nullptr, "<null>"},
        {"yn", nullptr, "<null>"},
        {"ii", "-7", "-7"},
        {"ni", "2147483647", "2147483647"},
        {"yy", "99999999999999", "99999999999999"},
        {"yy", "-922337203685477.5808", "-922337203685477.5808"},
        {"yy", "0.0001", "0.0001"},
        {"yy", "922337203685477.5808", nullptr, "yy"},
        {"yy", "10000000000000000", nullptr, "yy"},
        {"yy", "1.23456", nullptr, "yy"},
        {"nn", "1234.567", "1234.567"},
        // A double's product with 10000 would be 99999999999999.0016.
        {"yy", "99999999999999", "99999999999999", "", kBoundText | kLiteral | kBoundDouble},
        {"yy", "0.125", "0.125", "", kBoundText | kLiteral | kBoundDouble},
        {"yy", "1e16", nullptr, "yy", kBoundDouble},
        {"bb", "-0", "-0", "", kBoundText | kLiteral | kBoundDouble},
        {"bb", "-0.0", "-0", ""},
        {"bb", "1.7976931348623157e+308", "1.7976931348623157e+308", "",
         kBoundText | kLiteral | kBoundDouble},
    };
    for (const auto& c : cases)
        for (const int route : {kBoundText, kLiteral, kBoundDouble}) {
            if (!(c.Routes & route)) continue;
            SCOPED_TRACE(std::string(c.Column) + " " + (c.Value ? c.Value : "NULL") +
                         (route == kBoundText ? " bound"
                          : route == kLiteral ? " as a literal"
                                              : " as a double"));
            Conn.ExecSQL("delete from vfp");
            Conn.ExecSQL("pack vfp");
            TUniQuery ins(&Conn);
            const std::string literal = route == kLiteral ? (c.Value ? c.Value : "null") : ":v";
            ins.SetSQL(std::string("insert into vfp (") + c.Column + ") values (" + literal + ")");
            if (route == kBoundDouble)
                ins.ParamByName("v").SetAsFloat(std::stod(c.Value));
            else if (route == kBoundText && c.Value)
                ins.ParamByName("v").SetAsString(c.Value);
            else if (route == kBoundText)
                ins.ParamByName("v").Clear();
            try {
                ins.ExecSQL();
                if (!c.Back) ADD_FAILURE() << "not refused";
            } catch (const EDatabaseError& e) {
                EXPECT_FALSE(c.Back) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
                EXPECT_EQ(Count("vfp"), 0);
                continue;
            }
            if (!c.Back) continue;
            TUniQuery q(&Conn);
            q.SetSQL(std::string("select ") + c.Column + " from vfp");
            q.Open();
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.Fields()[0].IsNull() ? std::string("<null>") : q.Fields()[0].AsString(), c.Back);
        }
}

// A memo of an empty text is no memo: its pointer stays blank, as a text field keeps an empty
// text as blanks, so it reads back as NULL (also to dbfread) whether the text was bound or a
// literal of the statement. Binary data goes into a memo field bound or as an X'...' literal,
// binary data of no bytes too (a memo of no bytes), and a NULL is none.
TEST_F(DbfTest, MemosReadBackAlikeWhetherBoundOrWrittenAsLiterals) {
    const struct {
        const char* Memo;  // the m value: a literal, or ":m" bound as the text Text
        const char* Text;
        const char* Binary;  // the g value: a literal, or ":g" bound as the bytes Bytes
        std::string Bytes;
        const char* MemoBack;    // read back: the text, or "<null>"
        const char* BinaryBack;  // read back: the bytes in hexadecimal digits, or "<null>"
    } rows[] = {
        {":m", "", ":g", std::string("\x00\xff", 2), "<null>", "00ff"},
        {"''", "", "X'00fF'", "", "<null>", "00ff"},
        {"null", "", "null", "", "<null>", "<null>"},
        {"'x'", "", "X''", "", "x", ""},
        {":m", "line\r\n", ":g", "ab", "line\r\n", "6162"},
        {"''", "", ":g", "", "<null>", ""},
    };
    const auto hex = [](const std::string& bytes) {
        std::string out;
        for (unsigned char b : bytes) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
        return out;
    };
    for (const char* format : {"dfdBaseIII", "dfdBaseIV", "dfdBaseVII", "dfFoxPro2", "dfVisualFoxPro"}) {
        SCOPED_TRACE(format);
        Open(format);
        Conn.ExecSQL("create table memos (id integer, m memo, g blob)");
        int id = 0;
        for (const auto& r : rows) {
            TUniQuery ins(&Conn);
            ins.SetSQL("insert into memos (id, m, g) values (" + std::to_string(++id) + ", " + r.Memo + ", " +
                       r.Binary + ")");
            if (std::string(r.Memo) == ":m") ins.ParamByName("m").SetAsMemo(r.Text);
            if (std::string(r.Binary) == ":g") {
                ins.ParamByName("g").DataType = ftBlob;
                ins.ParamByName("g").SetAsBytes(r.Bytes);
            }
            ins.ExecSQL();
        }
        TUniQuery q(&Conn);
        q.SetSQL("select m, g from memos");
        q.Open();
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.Memo) + ", " + r.Binary);
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.Fields()[0].IsNull() ? std::string("<null>") : q.Fields()[0].AsString(), r.MemoBack);
            EXPECT_EQ(q.Fields()[1].IsNull() ? std::string("<null>") : hex(q.Fields()[1].AsBytes()),
                      r.BinaryBack);
            q.Next();
        }
        q.Close();
        if (std::string(format) != "dfdBaseVII") {
            const std::string read = DbfRead(Dir.File("memos.dbf"));
            EXPECT_NE(read.find("1 | None | "), std::string::npos) << read;
            EXPECT_NE(read.find("2 | None | "), std::string::npos) << read;
            EXPECT_NE(read.find("3 | None | None"), std::string::npos) << read;
            EXPECT_NE(read.find("4 | 'x"), std::string::npos) << read;
        }
        Conn.ExecSQL("drop table memos");
    }
}

// A disk that fills under the table (here: a file that may grow no further). The write the system
// refuses, of the table file or of its memo file, fails the statement as a fault of the whole
// target, not of the row (the row loop ends the item on it instead of failing every later row
// alone), and the rows before it stay whole and readable; once there is room again the table
// takes rows.
TEST_F(DbfTest, AFileThatCannotGrowFailsTheTargetAndKeepsTheRowsBefore) {
    struct TCase {
        const char* Name;
        size_t MemoBytes;     // the memo of each row; 0: none (null)
        const char* Refused;  // the file named in the error
    };
    const TCase cases[] = {{"table file", 0, "t.dbf"}, {"memo file", 6000, "t.fpt"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open("dfVisualFoxPro");
        Conn.ExecSQL("create table t (id integer, s char(20), m memo)");
        const std::string memo(c.MemoBytes, 'm');
        int64_t written = 0;
        bool targetUnusable = false;
        std::string message;
        {
            const TFileSizeLimit limit(48 * 1024);
            for (; written < 5000; ++written) {
                try {
                    Conn.ExecSQL("insert into t (id, s, m) values (" + std::to_string(written) + ", 'row', " +
                                 (memo.empty() ? "null" : "'" + memo + "'") + ")");
                } catch (const EDatabaseError& e) {
                    targetUnusable = e.TargetUnusable;
                    message = e.what();
                    break;
                }
            }
        }
        EXPECT_LT(written, 5000);
        EXPECT_TRUE(targetUnusable) << message;
        EXPECT_NE(message.find("Cannot write file"), std::string::npos) << message;
        EXPECT_NE(message.find(c.Refused), std::string::npos) << message;
        EXPECT_EQ(Count("t"), written);
        TUniQuery q(&Conn);
        q.SetSQL("select id, m from t where id = " + std::to_string(written - 1));
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields()[1].AsString(), memo);
        q.Close();
        Conn.ExecSQL("insert into t (id, s, m) values (-1, 'after', 'x')");
        EXPECT_EQ(Count("t"), written + 1);
        Conn.ExecSQL("drop table t");
    }
}

TEST_F(DbfTest, CountQueriesAndConditionsWorkAsTheReadersUseThem) {
    Open("dfdBaseIV");
    Conn.ExecSQL("create table c (a integer, b char(3))");
    for (int i = 0; i < 7; ++i)
        Conn.ExecSQL("insert into c (a, b) values (" + std::to_string(i) + ", '" + (i % 2 ? "odd" : "ev") +
                     "')");
    TUniQuery q(&Conn);
    q.Options.QueryRecCount = true;
    q.SetSQL("select * from c where b = :b");
    q.ParamByName("b").SetAsString("odd");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    int n = 0;
    for (; !q.Eof(); q.Next()) ++n;
    EXPECT_EQ(n, 3);
    q.Close();
    q.SetSQL("select count(1) from c where a = 2 and b = 'ev'");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 1);
    q.Close();
    q.SetSQL("select * from c where 1=0");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldCount(), 2u);
}

TEST_F(DbfTest, StatementsItDoesNotInterpretFailNamingTheStatement) {
    Open("dfdBaseIV");
    Conn.ExecSQL("create table u (a integer)");
    for (const char* sql :
         {"select a from u order by a", "create index ux on u (a)", "alter table u add b integer",
          "update u set a = a + 1", "select * from u where a > 1", "merge into u using x"}) {
        try {
            Conn.ExecSQL(sql);
            FAIL() << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(sql), std::string::npos) << e.what();
            // ... and what the DBF SQL takes instead.
            EXPECT_NE(std::string(e.what()).find("a condition is comparisons column = value joined by AND"),
                      std::string::npos)
                << e.what();
            EXPECT_EQ(e.Sql, sql);
            EXPECT_FALSE(e.CannotOpenFile) << sql;  // the table's file opened
        }
    }
    try {
        Conn.ExecSQL("create table bad (a varray)");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("varray"), std::string::npos) << e.what();
    }
}

TEST_F(DbfTest, MissingTablesAndUnsafeNamesAreRefused) {
    Open("dfdBaseIV");
    try {
        Conn.ExecSQL("delete from nothere");
        FAIL();
    } catch (const EDatabaseError& e) {
        // The database writer tells this error by its flag when it clears a table that is not there.
        EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos) << e.what();
        EXPECT_TRUE(e.CannotOpenFile);
    }
    for (const char* sql : {"create table [../escape] (a integer)", "select * from [/etc/passwd]"}) {
        EXPECT_THROW(Conn.ExecSQL(sql), EDatabaseError) << sql;
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.Path().parent_path() / "escape.dbf"));
    TUniConnection other;
    other.ProviderName = "DBF";
    other.Database = Dir.File("no_such_folder");
    EXPECT_THROW(other.Connect(), EDatabaseError);
    other.Database = Dir.Path().string();
    other.SpecificOptions.SetValue("DBFFormat", "dfParadox");
    try {
        other.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("dfParadox"), std::string::npos);
    }
}

TEST_F(DbfTest, MetadataListsTablesAndColumnsAndNoIndexes) {
    Open("dfdBaseVII");
    Conn.ExecSQL("create table Alpha (id integer, name char(40), amount numeric(12,3), d date)");
    Conn.ExecSQL("create table beta (x logical)");
    TUniMetaData md(&Conn);
    md.MetaDataKind = "Tables";
    md.Open();
    std::vector<std::string> tables;
    for (; !md.Eof(); md.Next()) tables.push_back(md.FieldByName("TABLE_NAME").AsString());
    EXPECT_EQ(tables, (std::vector<std::string>{"Alpha", "beta"}));
    md.Close();
    md.MetaDataKind = "Columns";
    md.Restrictions.SetValue("TABLE_NAME", "[alpha]");
    md.Open();
    std::vector<std::string> cols;
    for (; !md.Eof(); md.Next()) {
        cols.push_back(md.FieldByName("COLUMN_NAME").AsString() + ":" +
                       md.FieldByName("DATA_TYPE").AsString());
        if (md.FieldByName("COLUMN_NAME").AsString() == "name") {
            EXPECT_EQ(md.FieldByName("DATA_LENGTH").AsInteger(), 40);
        }
        if (md.FieldByName("COLUMN_NAME").AsString() == "amount") {
            EXPECT_EQ(md.FieldByName("DATA_PRECISION").AsInteger(), 12);
            EXPECT_EQ(md.FieldByName("DATA_SCALE").AsInteger(), 3);
        }
    }
    EXPECT_EQ(cols, (std::vector<std::string>{"id:numeric", "name:char", "amount:numeric", "d:date"}));
    md.Close();
    for (const char* kind : {"Indexes", "IndexColumns", "SpecialColumns"}) {
        md.MetaDataKind = kind;
        md.Open();
        EXPECT_TRUE(md.Eof()) << kind;
        md.Close();
    }
}

}  // namespace

}  // namespace quorlix::test
