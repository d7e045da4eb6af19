/*
 * Sets up the program's SSH tunnels to keep known server keys in its configuration folder and to
 * decide on unknown keys through ConfirmUnknownServerKey. That handler asks the user through the
 * UI agent only in the window mode with an agent present. Otherwise it raises an Exception, so the
 * connection fails. ServerKeyQuestion builds the question text with CR-LF line breaks.
 */
#include "db/logon/USSHServerKeyPrompt.h"

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/UUIAgent.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void PrepareSSHConnection(TSSHConnection& ssh) {
    ssh.KeyStoragePath = GetAppConfigPath("Quorlix");
    ssh.OnUnknownServerKey = ConfirmUnknownServerKey;
}

std::string ServerKeyQuestion(const TSSHServerKeyInfo& key) {
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received from "
           "server: " +
           key.Fingerprint + ".\r\n" + "Key length: " + IntToStr(key.Bits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

bool ConfirmUnknownServerKey(const TSSHServerKeyInfo& key) {
    // Both the window mode and an agent are needed; either one missing raises the error.
    if (!gGUIMode || !gUIAgent)
        throw Exception(
            Format("The key of SSH server %s (%s %s) is not known yet, and a run without the window "
                   "cannot ask about it; the connection is refused. To accept the key, log on through "
                   "this SSH server once in the program's window.",
                   key.Name, key.KeyType, key.Fingerprint));
    // With the window agent this returns false when no Qt application object exists, so the key is
    // then refused.
    return gUIAgent->Confirm(ServerKeyQuestion(key));
}

}  // namespace quorlix
