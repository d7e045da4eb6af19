#pragma once
// TSSHConnection: an SSH tunnel for one database logon (local port forwarding over libssh).
//
// OpenTunnel logs on to the SSH server, checks its host key against the known-key store, listens on
// 127.0.0.1:LocalPort and starts the forwarding loop on a worker thread of its own: every client
// that connects to the local port gets a channel to DestHost:DestPort, opened by the SSH server (so
// the destination is named as the SSH server sees it; "localhost" is the SSH host itself). The
// worker is needed because the caller's thread blocks inside the database connect that uses the
// tunnel.
//
// Threading: the public operations are called from one thread (the GUI thread). Between OpenTunnel
// and CloseTunnel the SSH session belongs to the worker; the caller's thread only stops it.
//
// Host keys: the store is a known-hosts file in KeyStoragePath, one entry per host and port. A key
// that differs from the stored one is refused (never replaced); an unknown key is shown to
// OnUnknownServerKey, which may accept it (it is then stored) or raise its own message; without a
// handler an unknown key is refused.
#include <functional>
#include <memory>
#include <string>

namespace quorlix {

// What the server showed of its host key.
struct TSSHServerKeyInfo {
    std::string Name;         // the store's name for the server: host, or "[host]:port" off port 22
    std::string KeyType;      // "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", ...
    std::string Fingerprint;  // "SHA256:" + unpadded base64 of the key's SHA-256 digest
    int Bits = 0;             // key length in bits (0 when unknown)
};

class TSSHConnection {
public:
    TSSHConnection();
    ~TSSHConnection();  // CloseTunnel
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    std::string Host;
    int Port = 22;  // 0 or less means 22
    std::string UserName;
    // "Password" selects password authentication; any other text public-key authentication.
    std::string AuthKind = "Password";
    // The password, or the passphrase of KeyFile for public-key authentication (plain in memory).
    std::string Password;
    // Public-key authentication: the private key file; empty: the SSH agent and the user's own
    // default identities (~/.ssh/id_*).
    std::string KeyFile;
    // The local listening port; raised by one after each failed bind and kept.
    int LocalPort = 4217;
    // The database behind the tunnel, as the SSH server names it; DestHost empty means Host.
    std::string DestHost;
    int DestPort = 0;
    // Seconds for connecting and for each SSH exchange.
    int Timeout = 15;
    // The folder of the known-key store ("ssh_known_hosts" inside it; the folder is created 0700
    // when missing). Empty: the store is not used and every key counts as unknown.
    std::string KeyStoragePath;
    // Asked about a server key the store does not hold; true accepts and stores it. May raise to
    // refuse with its own message.
    std::function<bool(const TSSHServerKeyInfo&)> OnUnknownServerKey;

    // Connects, authenticates and starts forwarding; raises Exception on failure (the tunnel is then
    // closed). Three binds are tried from LocalPort on; when all fail: "Can not use SSH tunneling:
    // bind listen port error.".
    void OpenTunnel();
    // Stops the forwarding loop, closes every forwarded connection and the SSH session. Never raises.
    void CloseTunnel();
    // Listening, and the SSH session still up.
    bool IsTunnelOpen() const;
    // The known-key store file ("" without KeyStoragePath).
    std::string KnownHostsFile() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

}  // namespace quorlix
