#include "db/USqlExecutor.h"

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniScript.h"

namespace quorlix {

TUniSqlExecutor::TUniSqlExecutor() : Script(std::make_unique<TUniScript>()) {
    Script->OnError = [this](TUniScript&, const EDatabaseError& error, const std::string&, TErrorAction& action) {
        action = eaAbort;
        Success = false;
        throw Exception(error.Message());
    };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& script) {
    TLog::Global().Debug(script);
    Success = true;
    Script->SetConnection(Connection);
    Script->SetSQL(script);
    Script->Execute();
    bool result = Success;
    if (Connection && Connection->ProviderName == "DBF") {
        // The DBF provider reads its files at open: reopen so that later reads see the changes.
        Connection->Disconnect();
        Connection->Connect();
    }
    return result;
}

}  // namespace quorlix
