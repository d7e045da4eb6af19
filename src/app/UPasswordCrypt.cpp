#include "app/UPasswordCrypt.h"

#include <openssl/evp.h>

#include "app/UAppConfig.h"
#include "app/UDESCrypt.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Turns passwords into their stored hexadecimal DES form and back. The key text is derived from
// the pass phrase in the settings on every encrypt and decrypt call, so a changed setting takes
// effect on the next call.
std::string GetPasswordPassPhrase() {
    std::string phrase = ReadAppConfig(kPasswordKeySetting);
    return phrase.empty() ? std::string(kDefaultPasswordPassPhrase) : phrase;
}

std::string PasswordKeyText(std::string_view passPhrase) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw Exception("MD5 digest is not available");
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // Each digest byte gives two digits, high half first: 0x3C gives "3c", and MD5's 16 bytes give
    // 32 digits.
    for (unsigned int i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0x0F];
    }
    return text;
}

std::string EncryptPassword(std::string_view password) {
    return DesEncryptToHex(password, PasswordKeyText(GetPasswordPassPhrase()));
}

std::string DecryptPassword(std::string_view text) {
    return DesDecryptFromHex(text, PasswordKeyText(GetPasswordPassPhrase()));
}

}  // namespace quorlix
