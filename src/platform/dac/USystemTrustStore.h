#pragma once
// The system's trust store: the file of CA certificates a TLS client checks a server against when
// the logon names no CA file of its own. SSL_CERT_FILE when set (OpenSSL's own variable), else the
// first of the distributions' bundle files that exists.
#include <string>

namespace quorlix {

// The bundle's path; empty when the system has none.
std::string SystemTrustStoreFile();

// The message of a verified connection that has no CA file to check the server against (names the
// places looked at).
std::string NoSystemTrustStoreText();

}  // namespace quorlix
