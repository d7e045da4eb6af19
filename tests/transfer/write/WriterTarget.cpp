/*
 * Sets up a test table on a real database server and reads it back so the writer tests can check
 * their results. CreatePeople makes a uniquely named table and Seed fills it with "old" rows.
 * Describe or DescribeFromServer then fills a TTableStruct that a writer from MakeWriter is given.
 * RunRows drives that writer with PeopleRow values and collects its failures. Rows reads the table
 * back as normalized text, and CompareRows checks it against PeopleExpected. ReplayScript runs a
 * generated SQL script with the server's own command-line client.
 */
#include "WriterTarget.h"

#include <cstdio>

#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/factory/UDBKindTable.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix::test {

TWriterTarget::TWriterTarget(const TKind& kind)
    : Kind(kind), Db(kind, Connection, "wr"), Helper(CreateDBHelper(kind.DBType)) {
    // The mode is appended to the session's current sql_mode, not set over it, so the server's
    // other modes stay in force.
    if (IsOdbcMariadb())
        Connection.ExecSQL("set session sql_mode = concat(@@session.sql_mode, ',ANSI_QUOTES')");
    // The test's names quoted as the program quotes them for this connection.
    if (Helper) Helper->ReadServer(&Connection);
}

bool TWriterTarget::IsOdbcMariadb() const {
    // The data source whose tests write double-quoted names themselves.
    return std::string(Kind.DBType) == "ODBC" && std::string(Kind.Dsn) == "qx_maria";
}

// sql_mode is a session setting, so the second connection must repeat it to read double-quoted
// names the same way.
std::unique_ptr<TUniConnection> TWriterTarget::Connect() {
    auto c = std::make_unique<TUniConnection>();
    Db.SetUpConnection(*c);
    c->Connect();
    if (IsOdbcMariadb()) c->ExecSQL("set session sql_mode = concat(@@session.sql_mode, ',ANSI_QUOTES')");
    return c;
}

void TWriterTarget::Exec(const std::string& sql) { Connection.ExecSQL(sql); }

// The name is qualified with this target's own schema, so tables of different targets do not meet.
std::string TWriterTarget::Table(const std::string& name) const {
    return Helper->GetFullTableName(Schema, name);
}

// Each call makes a new table under a unique name. PrimaryKey declares id inline, UniqueIndex adds
// a separate unique index "ix_<name>", and None leaves id without a key.
std::string TWriterTarget::CreatePeople(TPeopleKey key) {
    const std::string k = Kind.DBType;
    const std::string name = UniqueName("people");
    auto q = [&](const char* c) { return Helper->QuoteName(c); };
    const std::string floatType = k == "MySQL" || k == "SQLite" ? "double" : "double precision";
    const std::string memo = k == "InterBase" ? "blob sub_type text" : "text";
    Exec("create table " + Table(name) + " (" + q("id") + " integer not null" +
         (key == TPeopleKey::PrimaryKey ? " primary key" : "") + ", " + q("name") + " varchar(100), " +
         q("qty") + " integer, " + q("amount") + " " + floatType + ", " + q("born") + " date, " + q("note") +
         " " + memo + ")");
    if (key == TPeopleKey::UniqueIndex)
        Exec("create unique index ix_" + name + " on " + Table(name) + " (" + q("id") + ")");
    return name;
}

// Inclusive of both ends; from greater than to inserts nothing. Every row holds the values
// OldExpected describes, e.g. Seed(t, 1, 60) issues 60 single inserts.
void TWriterTarget::Seed(const std::string& table, int from, int to) {
    for (int id = from; id <= to; ++id)
        Exec("insert into " + Table(table) + " values (" + IntToStr(id) +
             ", 'old', 0, 0, '2000-01-01', 'old')");
}

// Values are normalized so every server reads back alike: amount is printed with two decimals,
// born keeps only its first ten characters (any time part dropped), and NULL becomes "-". A
// repeated id keeps the last row read.
std::map<int, std::string> TWriterTarget::Rows(const std::string& table) {
    std::map<int, std::string> rows;
    TUniQuery query(&Connection);
    auto q = [&](const char* c) { return Helper->QuoteName(c); };
    query.SetSQL("select " + q("id") + "," + q("name") + "," + q("qty") + "," + q("amount") + "," +
                 q("born") + "," + q("note") + " from " + Table(table));
    query.Open();
    while (!query.Eof()) {
        auto text = [&](int i) {
            return query.Fields()[static_cast<size_t>(i)].IsNull()
                       ? std::string("-")
                       : query.Fields()[static_cast<size_t>(i)].AsString();
        };
        std::string amount = "-";
        if (!query.Fields()[3].IsNull()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", query.Fields()[3].AsFloat());
            amount = buf;
        }
        const std::string born = query.Fields()[4].IsNull() ? "-" : Copy(text(4), 1, 10);
        rows[query.Fields()[0].AsInteger()] =
            text(1) + "|" + text(2) + "|" + amount + "|" + born + "|" + text(5);
        query.Next();
    }
    return rows;
}

// A null connection counts through the target's own connection; another one sees only what was
// committed.
int64_t TWriterTarget::Count(const std::string& table, TUniConnection* connection) {
    TUniQuery query(connection ? connection : &Connection);
    query.SetSQL("select count(*) from " + Table(table));
    query.Open();
    return query.Fields()[0].AsLargeInt();
}

// The properties are cleared first, so a previous description of the same TTableStruct leaves
// nothing behind. The returned reference lives inside tableStruct.
TFieldProperties& TWriterTarget::DescribeTable(TTableStruct& tableStruct, const std::string& table,
                                               const std::string& loadType) {
    tableStruct.SetDBType(Kind.DBType);
    TFieldProperties& p = tableStruct.FieldProperties();
    p.Clear();
    p.DBType = Kind.DBType;
    p.Schema = Schema;
    p.TableName = table;
    p.LoadType = loadType;
    return p;
}

void TWriterTarget::Describe(TTableStruct& tableStruct, const std::string& table,
                             const std::string& loadType) {
    TFieldProperties& p = DescribeTable(tableStruct, table, loadType);
    p.PrimaryKey = "id";
    struct TCol {
        const char* Name;
        TFieldType Type;
        const char* DBType;
    };
    const TCol columns[] = {{"id", ftInteger, "integer"},  {"name", ftString, "varchar(100)"},
                            {"qty", ftInteger, "integer"}, {"amount", ftFloat, "double"},
                            {"born", ftDate, "date"},      {"note", ftMemo, "text"}};
    // Each column goes into both name lists in the order of PeopleRow's values, since writers
    // receive values by index.
    for (const TCol& c : columns) {
        p.FieldNames.Add(c.Name);
        p.SelectedFieldNames.Add(c.Name);
        p.FieldTypes[c.Name] = c.Type;
        p.FieldDBTypes.SetValue(c.Name, c.DBType);
    }
    // Dates arrive as dd/mm/yyyy; each dialect reads them by its own form of that format.
    auto parser = TDBConvertObjectFactory::CreateDateFormatParser(Kind.DBType);
    // The source format matches PeopleRow's "%02d/%02d/%04d" date text.
    p.DateFormats.SetValue("born", parser->ConvertFormat("dd/mm/yyyy"));
}

void TWriterTarget::DescribeFromServer(TTableStruct& tableStruct, const std::string& table,
                                       const std::string& loadType) {
    TFieldProperties& p = DescribeTable(tableStruct, table, loadType);
    TUniQuery query(&Connection);
    // "where 1=0" returns no rows but still the full list of result columns with their provider
    // types.
    query.SetSQL("select * from " + Table(table) + " where 1=0");
    query.Open();
    for (size_t i = 0; i < query.Fields().Count(); ++i) {
        const std::string name = query.Fields()[i].FieldName();
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = query.Fields()[i].DataType();
    }
    // The declared types, and whether the table holds only those, as a run's table structure reads
    // them from the catalog (which an ODBC driver may not answer by schema: then none, as before).
    if (std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(Kind.DBType)) {
        dictionary->SetConnection(&Connection);
        try {
            if (const std::unique_ptr<TStringList> types = dictionary->GetDBFieldTypes(Schema, table))
                p.FieldDBTypes.AddStrings(*types);
            p.StrictTypes = dictionary->HoldsOnlyDeclaredTypes(Schema, table);
        } catch (const Exception&) {
            p.FieldDBTypes.Clear();
        }
    }
    // An empty result leaves the key as DescribeTable's Clear left it.
    if (!p.SelectedFieldNames.Empty()) p.PrimaryKey = p.SelectedFieldNames[0];
}

// Awkward text appears by divisibility: 7 adds a quote, 11 a parameter-like name, 13 a backslash,
// 17 a semicolon and 19 a backslash-quote sequence. Example id 21: "name 21 it's", qty "63",
// amount "5.25", born "22/10/2001", note "null".
std::vector<std::string> PeopleRow(int id) {
    std::string name = "name " + IntToStr(id);
    if (id % 7 == 0) name += " it's";
    if (id % 11 == 0) name += " :p_name_0";
    if (id % 13 == 0) name += " x\\y";
    if (id % 17 == 0) name += " a;b";
    if (id % 19 == 0) name += " \\'); --";  // ends a literal that escapes quotes with a backslash
    // Every fifth id gives an empty qty, which PeopleExpected reads back as NULL.
    const std::string qty = id % 5 == 0 ? "" : IntToStr(id * 3);
    char amount[32];
    // Ids ending in 3 get a negative amount, e.g. id 3 gives "-0.75".
    std::snprintf(amount, sizeof amount, id % 10 == 3 ? "-%.2f" : "%.2f", id * 0.25);
    char born[16];
    std::snprintf(born, sizeof born, "%02d/%02d/%04d", 1 + id % 28, 1 + id % 12, 2000 + id % 20);
    const std::string note = id % 3 == 0 ? "null" : "note " + IntToStr(id) + "\r\nline";
    return {IntToStr(id), name, qty, amount, born, note};
}

// id 21 yields "name 21 it's|63|5.25|2001-10-22|-". An empty qty and the note text "null" are
// expected back as "-".
std::string PeopleExpected(int id) {
    const std::vector<std::string> v = PeopleRow(id);
    char amount[32];
    // The sign is applied to the number here but to the format in PeopleRow; both give "-0.75" for
    // id 3.
    std::snprintf(amount, sizeof amount, "%.2f", id % 10 == 3 ? -id * 0.25 : id * 0.25);
    char born[16];
    std::snprintf(born, sizeof born, "%04d-%02d-%02d", 2000 + id % 20, 1 + id % 12, 1 + id % 28);
    return v[1] + "|" + (v[2].empty() ? "-" : v[2]) + "|" + amount + "|" + born + "|" +
           (v[5] == "null" ? "-" : v[5]);
}

// A forced writer skips the factory and registration altogether.
std::unique_ptr<TUniDBWriter> MakeWriter(TUniConnection& connection, const std::string& forced) {
    if (!forced.empty()) {
        auto w = std::make_unique<TForcedWriter>();
        w->Forced = forced;
        w->SetConnection(&connection);
        return w;
    }
    RegisterDBWriters();
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);
    std::unique_ptr<TDataWriter> w = factory.CreateWriter();
    // The checked pointer is the one wrapped, not w.get(), because a cast through inheritance may
    // change the address. w gives up ownership first so the object is deleted only once.
    auto* uni = dynamic_cast<TUniDBWriter*>(w.get());
    if (!uni) throw Exception("the factory made no database writer for " + connection.ProviderName);
    w.release();
    return std::unique_ptr<TUniDBWriter>(uni);
}

// Calls run in the order BeforeWork, then NewRecord, values and Write for each row, then Flush for
// batch writers, then AfterWork.
TRunResult RunRows(TDataWriter& writer, const std::vector<std::vector<std::string>>& rows,
                   const std::vector<std::vector<bool>>& nulls) {
    TRunResult r;
    // Batch writers report their own error count and failed-row text. Any other writer counts one
    // error per exception, labelled with the row's first value.
    auto failed = [&](const Exception& e, const std::string& id) {
        if (writer.IsBatchWrite()) {
            r.Errors += writer.GetErrorCount();
            r.BadRowsText += writer.GetFailedRowsText();
            r.Messages += writer.GetErrorsText();
        } else {
            r.Errors += 1;
            r.BadRowsText += "row " + id + "\r\n";
        }
        r.Messages += std::string(e.what()) + "\r\n";
    };
    writer.BeforeWork();
    const bool marks = writer.TakesNullMarks();
    for (size_t n = 0; n < rows.size(); ++n) {
        const auto& row = rows[n];
        writer.NewRecord();
        for (size_t i = 0; i < row.size(); ++i) {
            // nulls may be shorter than rows or absent; any value without a mark goes to SetValue.
            if (marks && n < nulls.size() && i < nulls[n].size() && nulls[n][i])
                writer.SetNull(static_cast<int>(i));
            else
                writer.SetValue(static_cast<int>(i), row[i]);
        }
        try {
            writer.Write();
        } catch (const Exception& e) {
            failed(e, row.empty() ? "" : row[0]);
        }
    }
    // Flush writes the rows a batch writer still holds; its failure is labelled "flush".
    if (writer.IsBatchWrite()) {
        try {
            writer.Flush();
        } catch (const Exception& e) {
            failed(e, "flush");
        }
    }
    // A failure of AfterWork is kept apart in CloseError and does not add to Errors.
    try {
        writer.AfterWork();
    } catch (const Exception& e) {
        r.CloseError = e.what();
    }
    return r;
}

// The choice follows the service, so an ODBC kind gets the columns of its backing server. SQLite
// is recognized by DBType because its own provider also allows an untyped column.
std::vector<TBinaryColumn> BinaryColumnsOf(const TKind& kind) {
    const std::string server = kind.Service;
    if (server == "PG") return {{"b", "bytea", 0}};
    if (server == "MYSQL") return {{"b", "blob", 0}, {"vb", "varbinary(16)", 0}, {"f", "binary(16)", 16}};
    if (server == "FB")
        return {{"b", "blob sub_type binary", 0},
                {"vb", "varchar(16) character set octets", 0},
                {"f", "char(16) character set octets", 16}};
    // SQLite's own provider: a column without a type takes binary data as a blob as well.
    if (std::string(kind.DBType) == "SQLite") return {{"b", "blob", 0}, {"a", "", 0}};
    return {{"b", "blob", 0}};
}

std::string BinaryReadBack(const TBinaryColumn& column, const char* hex) {
    if (!hex) return "-";
    std::string bytes = UpperCase(hex);
    // Example: Fixed 16 and "ab01" give "AB01" followed by 28 zeros, 32 digits in all.
    if (column.Fixed) bytes.resize(2 * column.Fixed, '0');
    return bytes;
}

// An empty report means both maps agree. Every difference is counted but only the first five are
// shown; eight differences give five lines and "3 more differences".
std::string CompareRows(const std::map<int, std::string>& expected,
                        const std::map<int, std::string>& actual) {
    std::string report;
    int shown = 0;
    for (const auto& [id, text] : expected) {
        const auto it = actual.find(id);
        if (it == actual.end()) {
            if (shown++ < 5) report += "missing " + IntToStr(id) + ": " + text + "\n";
        } else if (it->second != text) {
            if (shown++ < 5)
                report += "differs " + IntToStr(id) + ": expected " + text + ", got " + it->second + "\n";
        }
    }
    for (const auto& [id, text] : actual)
        if (!expected.count(id) && shown++ < 5) report += "extra " + IntToStr(id) + ": " + text + "\n";
    if (shown > 5) report += IntToStr(shown - 5) + " more differences\n";
    return report;
}

int ReplayScript(TWriterTarget& target, const std::string& file, std::string& output,
                 const std::vector<std::string>& clientArgs) {
    const std::string k = target.Kind.DBType;
    std::vector<std::string> args = clientArgs;
    if (k == "SQLite") {
        // -bail makes sqlite3 stop at the first failing statement; the script is read into the
        // target's database file.
        args.insert(args.end(), {"-bail", target.Connection.Database, ".read " + file});
        return RunProcess("sqlite3", args, output);
    }
    const std::string s = target.Kind.Service;
    const std::string host = ServiceVar(s, "HOST"), port = ServiceVar(s, "PORT");
    const std::string user = ServiceVar(s, "USER"), password = ServiceVar(s, "PASSWORD");
    if (k == "PostgreSQL") {
        // The password travels in PGPASSWORD for this call only, and ON_ERROR_STOP=1 makes psql
        // end non-zero at the first error.
        const TScopedEnv pgPassword("PGPASSWORD", password);
        args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user,
                                 "-d", target.Connection.Database, "-f", file});
        return RunProcess("psql", args, output);
    }
    if (k == "MySQL") {
        // mariadb takes an inline password only attached to -p, with no blank between them.
        args.insert(args.end(), {"--abort-source-on-error", "-h", host, "-P", port, "-u", user,
                                 "-p" + password, target.Connection.Database, "-e", "source " + file});
        return RunProcess("mariadb", args, output);
    }
    // Any other kind is taken as Firebird, addressed as host/port:database.
    args.insert(args.end(), {"-q", "-b", "-ch", "UTF8", "-u", user, "-p", password,
                             host + "/" + port + ":" + target.Connection.Database, "-i", file});
    return RunProcess("isql-fb", args, output);
}

}  // namespace quorlix::test
