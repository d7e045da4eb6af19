#include "../DacProviderSuite.h"

namespace quorlix::test {

namespace {
void ConfigureFb(TUniConnection& c) {
    SetUpKindConnection(c, kFirebird);
    // The harness gives a folder the server may write to; each test run makes its own database there.
    static const std::string db = !ServiceVar("FB", "DATABASE").empty()
                                      ? ServiceVar("FB", "DATABASE")
                                      : ServiceVar("FB", "DBDIR") + "/" + UniqueName("dac") + ".fdb";
    c.Database = db;
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
}
}  // namespace

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kFirebird);
        k.Configure = ConfigureFb;
        k.Float = "double precision";
        k.LongText = "blob sub_type text";
        k.CatalogName = [](const std::string& s) { return UpperCase(s); };
        return k;
    }();
    return kit;
}

TEST(InterbaseConnect, WrongPasswordAndMissingClientLibraryAreReported) {
    QX_REQUIRE_SERVICE("FB");
    TUniConnection c;
    ConfigureFb(c);
    c.Password = "wrong-" + c.Password;
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
    ConfigureFb(c);
    c.Port = 1;
    EXPECT_THROW(c.Connect(), EDatabaseError);
    ConfigureFb(c);
    c.SpecificOptions.SetValue("ClientLibrary", "/nonexistent/libfbclient.so.9");
    // A named client library that does not load falls back to the system one; a missing system
    // library is named in the message (checked by the loader itself).
    c.Connect();
    EXPECT_TRUE(c.Connected());
    c.Disconnect();
    // A library of another name is never loaded (its code would run), nor replaced by the system one.
    c.SpecificOptions.SetValue("ClientLibrary", "/nonexistent/libqxclient.so");
    try {
        c.Connect();
        FAIL() << "connected";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(
            std::string(e.what()).find("The client library \"/nonexistent/libqxclient.so\" is not loaded"),
            std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST_F(ProviderTest, InterbaseSetTermScriptAndScaledNumbers) {
    Create("a integer, n numeric(9,2), c char(5)");
    TUniScript s(&Conn);
    s.SetSQL("SET TERM ^ ;\ncreate procedure " + Table + "_p as begin insert into " + Table +
             " (a, n, c) values (1, -0.05, 'ab'); end^\nSET TERM ; ^\nexecute procedure " + Table +
             "_p;\ndrop procedure " + Table + "_p;");
    s.Execute();
    TUniQuery q(&Conn);
    q.SetSQL("select a, n, c from " + Table);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[1].AsString(), "-0.05");
    EXPECT_EQ(q.Fields()[1].DataType(), ftFMTBcd);
    EXPECT_EQ(q.Fields()[2].DataType(), ftFixedChar);
    EXPECT_EQ(q.Fields()[2].AsString(), "ab");
    q.Options.TrimFixedChar = false;
    EXPECT_EQ(q.Fields()[2].AsString(), "ab   ");
}

// A prepared statement executed again: a NULL after a value (whose text length the binding
// carried) leaves the values of the markers after it intact.
TEST_F(ProviderTest, InterbasePreparedNullAfterAValueKeepsTheOtherValues) {
    Create("id integer, qty integer, price double precision, born date, note blob sub_type text");
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table +
             " (id, qty, price, born, note) values (:id, :qty, :price, :born, :note)");
    q.Prepare();
    for (int id = 1; id <= 4; ++id) {
        q.ParamByName("id").SetAsInteger(id);
        if (id % 2 == 0)
            q.ParamByName("qty").Clear();
        else
            q.ParamByName("qty").SetAsString(IntToStr(id * 3));  // a text shorter than an integer
        q.ParamByName("price").SetAsString("1.25");
        q.ParamByName("born").SetAsString("2005-06-06");
        q.ParamByName("note").SetAsMemo("note " + IntToStr(id));
        q.Execute();
    }
    TUniQuery c(&Conn);
    c.SetSQL("select id, qty, price, born, note from " + Table + " order by id");
    c.Open();
    for (int id = 1; id <= 4; ++id, c.Next()) {
        ASSERT_FALSE(c.Eof());
        EXPECT_EQ(c.Fields()[1].IsNull(), id % 2 == 0) << id;
        EXPECT_EQ(c.Fields()[2].AsFloat(), 1.25) << id;
        EXPECT_FALSE(c.Fields()[3].IsNull()) << id;
        EXPECT_EQ(c.Fields()[4].AsString(), "note " + IntToStr(id)) << id;
    }
}

}  // namespace quorlix::test
