#pragma once
// How the program's SSH tunnels deal with server keys: the known keys live in the configuration
// folder; an unknown key is shown to the user for confirmation in the window, and refused without
// a window (a command-line run cannot ask) with a message saying how to accept it.
#include <string>

namespace quorlix {

class TSSHConnection;
struct TSSHServerKeyInfo;

// The key store folder and the unknown-key handler for a tunnel of this program.
void PrepareSSHConnection(TSSHConnection& ssh);
// The question shown for an unknown key.
std::string ServerKeyQuestion(const TSSHServerKeyInfo& key);
// The handler PrepareSSHConnection installs: in the window asks through the UI agent (true when
// the user confirms); without the window raises Exception naming the server, its fingerprint and
// how to accept the key.
bool ConfirmUnknownServerKey(const TSSHServerKeyInfo& key);

}  // namespace quorlix
