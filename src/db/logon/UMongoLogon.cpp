#include "db/logon/UMongoLogon.h"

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
        if (!FormCreator) throw Exception("The MongoDB logon form is not available without the window");
        LogonForm = FormCreator(*this);
        if (!LogonForm) throw Exception("The MongoDB logon form is not available without the window");
    }
    return *LogonForm;
}

bool TMongoLogon::ConnectOrRaise(const std::string& prefix) {
    try {
        Connection->Connect();
    } catch (const std::exception& e) {
        throw Exception(prefix + Connection->Database + ". " + e.what());
    }
    return Connection->Connected();
}

bool TMongoLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
    LogonOption->LoadFromIni(fileName, section);
    const std::string file = ExpandFileName(fileName);
    LogonOption->CheckRunSettings([&](const std::string& key) { return IniKeyPlace(file, section, key); });
    LogonOption->ApplyToConnection(*Connection);
    return ConnectOrRaise("Can not via ini login database ");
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
        Connection->Database = before;
        throw;
    }
    LogonOption->FollowDatabase(database);
}

std::string TMongoLogon::GetConnectionDescription() const {
    return LogonOption->GetConnectionDescription(*Connection);
}

}  // namespace quorlix
