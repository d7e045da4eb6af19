/*
 * Finds the CA bundle a TLS client verifies servers against. A non-empty SSL_CERT_FILE wins;
 * otherwise the first listed bundle file that exists is used. The same list builds the error text,
 * so the message names exactly the places that were searched.
 */
#include "platform/dac/USystemTrustStore.h"

#include <cstdlib>

#include "platform/rtl/UFileUtils.h"

namespace quorlix {

namespace {

constexpr const char* kBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",  // Debian, Ubuntu, Arch
    "/etc/pki/tls/certs/ca-bundle.crt",    // Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",              // openSUSE
    "/etc/ssl/cert.pem",                   // Alpine
};

}  // namespace

std::string SystemTrustStoreFile() {
    // An empty SSL_CERT_FILE counts as unset and falls through to the bundle files.
    if (const char* own = std::getenv("SSL_CERT_FILE"); own && *own) return own;
    for (const char* bundle : kBundles)
        if (FileExists(bundle)) return bundle;
    return std::string();
}

std::string NoSystemTrustStoreText() {
    std::string places;
    // Joins the paths with ", ", skipping the separator before the first one.
    for (const char* bundle : kBundles) places += std::string(places.empty() ? "" : ", ") + bundle;
    return "No CA file is given (SSLCACert) and the system has no trust store (SSL_CERT_FILE unset, none "
           "of " +
           places + "): the server's certificate cannot be verified.";
}

}  // namespace quorlix
