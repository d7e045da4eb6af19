#pragma once
// THttpProxySettings: the proxy through which a file source is fetched by URL. Stored in the source's
// section (the table kProxyKeys, which the file source walks as one of its rows), the password
// enciphered with a flag before it; a password stored without the flag (older files) is read as it
// stands. In memory the password is plain.
#include <span>
#include <string>

#include "transfer/base/USessionKeys.h"

namespace quorlix {

class THttpProxySettings {
public:
    bool UseHttpProxy = false;
    std::string HttpProxyHost;
    std::string HttpProxyPort = "8080";
    std::string HttpProxyUsername;
    std::string HttpProxyPassword;

    static std::span<const TSessionKey<THttpProxySettings>> SessionKeys();
    void SaveToFile(const std::string& fileName, const std::string& section) const;
    void LoadFromFile(const std::string& fileName, const std::string& section);
    // All five fields equal (texts case-sensitive).
    bool Equals(const THttpProxySettings& other) const;
};

}  // namespace quorlix
