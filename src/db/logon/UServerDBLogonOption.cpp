/*
 * Checks a server logon in a fixed order and returns the first fault found. User, server and port
 * emptiness count only on a Complete check, and the password only when asked for. The port's
 * setting fault, the kind's fault, the SSL fault and the tunnel's fault are then tested in turn.
 */
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

TLogonFault TServerDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (check.Complete && Username.empty()) return {"Username", "Please enter Username."};
    if (check.Password && Password.empty()) return {"Password", "Please enter Password."};
    if (check.Complete && Server.empty()) return {"Server", "Please enter Server (hostname or ip)."};
    if (check.Complete && Port.empty()) return {"Port", "Please enter Port."};
    if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    if (TLogonFault fault = KindFault(check)) return fault;
    if (TLogonFault fault = SSLFault()) return fault;
    return SSHFault(check);
}

}  // namespace quorlix
