/*
 * Logs one MongoDB connection on and off, and switches its database. Each logon, from an ini
 * section or from command-line parameters, runs in a fixed order: the option is loaded, its run
 * settings are checked, it is applied to the connection, and then the connection connects. The
 * settings check gets a callback that names where each key was read, so its errors point at the
 * ini key or the parameter. A failed connect is raised again with the database and a hint
 * attached. The logon form is made only when first asked for, through the static FormCreator.
 */
#include "db/logon/UMongoLogon.h"

#include "db/logon/ULogonOption.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TMongoLogon::TFormCreator TMongoLogon::FormCreator;

TMongoLogon::TMongoLogon() {
    RegisterMongoProvider();
    Connection = std::make_unique<TUniConnection>();
    Connection->ProviderName = "MongoDB";
    Connection->LoginPrompt = false;
    LogonOption = std::make_unique<TMongoLogonOption>();
}

TMongoLogon::~TMongoLogon() {
    // The form refers to the connection and the option: it goes first.
    LogonForm.reset();
    Connection->Disconnect();
}

TMongoLogonForm& TMongoLogon::GetLogonForm() {
    if (!LogonForm) {
        // The same error is raised when no creator is set and when the creator returns nothing.
        if (!FormCreator) throw Exception("The MongoDB logon form is not available without the window");
        LogonForm = FormCreator(*this);
        if (!LogonForm) throw Exception("The MongoDB logon form is not available without the window");
    }
    return *LogonForm;
}

bool TMongoLogon::ConnectOrRaise(const std::string& prefix, const std::string& note) {
    try {
        Connection->Connect();
    } catch (const std::exception& e) {
        // For example, database "shop" and error "Authentication failed." with an empty note give
        // "Can not via ini login database shop. Authentication failed.".
        throw Exception(prefix + Connection->Database + ". " + e.what() + note);
    }
    return Connection->Connected();
}

bool TMongoLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
    LogonOption->LoadFromIni(fileName, section);
    const std::string file = ExpandFileName(fileName);
    LogonOption->CheckRunSettings([&](const std::string& key) { return IniKeyPlace(file, section, key); });
    LogonOption->ApplyToConnection(*Connection);
    // A server's "Authentication failed." does not say that the file holds no password to send.
    const bool noPassword =
        !LogonOption->SavePassword && Connection->Password.empty() && !Trim(Connection->Username).empty();
    return ConnectOrRaise("Can not via ini login database ",
                          noPassword ? " No password was saved for this logon (" +
                                           IniKeyPlace(file, section, "SavePassword") +
                                           " is 0): it was tried without one."
                                     : std::string());
}

bool TMongoLogon::LogonFromParams(const TStringList& params) {
    LogonOption->LoadFromParams(params);
    LogonOption->CheckRunSettings([&](const std::string& key) {
        // The database may also come as "Database"; the other two have one parameter each.
        if (key == "Database")
            return ParamPlace(Trim(params.Values("mongo_database")).empty() &&
                                      !Trim(params.Values("Database")).empty()
                                  ? "Database"
                                  : "mongo_database");
        // Every key other than Database and URI is placed at mongo_connect_type.
        return ParamPlace(key == "URI" ? "mongo_uri" : "mongo_connect_type");
    });
    LogonOption->ApplyToConnection(*Connection);
    return ConnectOrRaise("Can not via cmd login database ");
}

void TMongoLogon::Logoff() { Connection->Disconnect(); }

void TMongoLogon::SwitchDatabase(const std::string& database) {
    const std::string before = Connection->Database;
    Connection->Database = database;
    Connection->Disconnect();
    try {
        Connection->Connect();
    } catch (...) {
        // A failed connect leaves the connection disconnected, with its old database restored.
        Connection->Database = before;
        throw;
    }
    // This runs only after a successful connect, so a failure leaves the option as it was.
    LogonOption->FollowDatabase(database);
}

std::string TMongoLogon::GetConnectionDescription() const {
    return LogonOption->GetConnectionDescription(*Connection);
}

}  // namespace quorlix
