// The Access provider: the ODBC call-level engine over unixODBC and the Access driver installed on
// the machine (UOdbcEngine.cpp documents the type table and parameters).
//
// The driver is the one registered under a name containing "Access" or "MDB", else mdbtools'
// libmdbodbc.so from the system's ODBC driver folder. mdbtools' driver only reads: with it every
// statement but a query, and every load, fails with an error naming the driver. No driver here can
// create a database file ("ForceCreateDatabase" on a missing file fails naming the driver). Access
// has no savepoints.
// Options: "ForceCreateDatabase", "DriverVersion" (dvAuto / dvAccdb: the format of a file to be
// created), "ConnectionTimeout"; "Direct" and "UseUnicode" are kept.
#include "platform/dac/providers/access/UAccessProvider.h"

#include <filesystem>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Drivers known to read Access files without writing them.
const std::vector<std::string> kReadOnlyAccessDrivers = {"mdbodbc", "MDBTools"};

std::string FindAccessDriver() {
    for (const auto& name : ListCliDrivers(LoadOdbcDriverManager()))
        if (ContainsText(name, "Access") || ContainsText(name, "MDB")) return name;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/odbc/", "/usr/lib64/", "/usr/local/lib/"}) {
        std::string p = std::string(dir) + "libmdbodbc.so";
        if (std::filesystem::exists(p)) return p;
    }
    throw EDatabaseError(
        "Access: no Access ODBC driver is installed: no registered driver named Access or MDB and "
        "no libmdbodbc.so (mdbtools) in the system's ODBC driver folders");
}

TCliProfile AccessProfile() {
    TCliProfile p;
    p.KindName = "Access";
    p.LoadLibrary = [](const TConnectParams&) -> TClientLibrary& { return LoadOdbcDriverManager(); };
    p.Target = [](const TConnectParams& c) {
        std::string file = Trim(c.Database);
        if (file.empty()) throw EDatabaseError("Access: no database file given");
        std::string driver = FindAccessDriver();
        if (!std::filesystem::exists(file)) {
            // No driver on this system creates Access files (the ODBC way to do it is a Windows
            // setup call), so a file to be created is refused with the driver's name.
            if (ProviderBoolOption(c.Options, "ForceCreateDatabase", false))
                throw EDatabaseError("Cannot create Access file \"" + file + "\": the Access driver " +
                                     driver + " cannot create database files");
            throw EDatabaseError("Cannot open Access file \"" + file + "\": the file does not exist");
        }
        TCliConnectTarget t;
        t.ConnectionString = AccessConnectionString(c, driver);
        return t;
    };
    p.Unit.Savepoint.clear();
    p.Unit.RollbackTo.clear();
    p.Unit.Release.clear();
    p.ReadOnlyDrivers = kReadOnlyAccessDrivers;
    return p;
}

class TAccessProvider : public IProvider {
public:
    TAccessProvider() {
        Desc.Name = "Access";
        Desc.ParamStyle = TParamStyle::psQuestion;
        Desc.Lex.Brackets = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return CreateCliConnection(AccessProfile());
    }

private:
    TProviderInfo Desc;
};

}  // namespace

std::string AccessConnectionString(const TConnectParams& params, const std::string& driver) {
    std::string s = "DRIVER=" + (driver.find_first_of("{};= ") == std::string::npos
                                     ? driver
                                     : "{" + ReplaceAll(driver, "}", "}}") + "}");
    s += ";DBQ=" + CliConnectValue(Trim(params.Database));
    if (!Trim(params.Username).empty())
        s += ";UID=" + CliConnectValue(params.Username) + ";PWD=" + CliConnectValue(params.Password);
    return s;
}

std::unique_ptr<IProvider> CreateAccessProvider() { return std::make_unique<TAccessProvider>(); }

}  // namespace quorlix
