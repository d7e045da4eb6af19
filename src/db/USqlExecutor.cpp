/*
 * Runs DDL scripts through TUniScript on a connection set beforehand. The constructor's error
 * handler aborts the script and raises an Exception carrying the database's message.
 */
#include "db/USqlExecutor.h"

#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniScript.h"

namespace quorlix {

TUniSqlExecutor::TUniSqlExecutor() : Script(std::make_unique<TUniScript>()) {
    Script->OnError = [this](TUniScript&, const EDatabaseError& error, const std::string&,
                             TErrorAction& action) {
        action = eaAbort;
        Success = false;
        throw Exception(error.Message());
    };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& script) {
    TLog::Global().Debug(script);
    // Reset on each run so that a failure from an earlier script does not carry over.
    Success = true;
    Script->SetConnection(Connection);
    Script->SetSQL(script);
    Script->Execute();
    bool result = Success;
    if (Connection) ReconnectIfDBF(*Connection);
    return result;
}

}  // namespace quorlix
