#pragma once
// The cipher of stored passwords (saved logons, SSH and HTTP proxy passwords): DES over the bytes of
// the password with a key derived from a pass phrase, written as upper-case hexadecimal text.
//
// The pass phrase is the setting "PasswordKey" of section "App" in "conf.ini"; when it is missing or
// empty the built-in default "96879" is used, the phrase every stored password so far was written
// with. Files written under one pass phrase can be read back only under the same one.
//
// Not thread-safe beyond what the settings file allows: call from one thread at a time.
#include <string>
#include <string_view>

namespace quorlix {

// The settings key and the default pass phrase.
inline constexpr const char* kPasswordKeySetting = "PasswordKey";
inline constexpr const char* kDefaultPasswordPassPhrase = "96879";

// The pass phrase in force: the setting, or the default when the setting is missing or empty.
std::string GetPasswordPassPhrase();
// The DES key text of a pass phrase: its MD5 digest as 32 lower-case hexadecimal digits (DES uses the
// first 8 of them).
std::string PasswordKeyText(std::string_view passPhrase);

// The stored form of a password, and the password of a stored form. DecryptPassword raises
// Exception "Error: not a Hex String" for a text that is no hexadecimal cipher text.
std::string EncryptPassword(std::string_view password);
std::string DecryptPassword(std::string_view text);

}  // namespace quorlix
