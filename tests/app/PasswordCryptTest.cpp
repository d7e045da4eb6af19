/*
 * Tests the DES code and the password store built on it. The DES functions are checked against
 * published single-block vectors and against OpenSSL's ECB over random data, then for their rules
 * on key and text padding, hexadecimal form and bad input. EncryptPassword and DecryptPassword use
 * a key derived from a pass phrase, a default one unless the settings hold another, and each
 * password test sets up a TTempConfigHome so the settings begin empty. The define keeps OpenSSL
 * from warning about the old DES calls used as reference.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/des.h>

#include <random>

#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UDESCrypt.h"
#include "app/UPasswordCrypt.h"
#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Turns each pair of hex digits into one byte; a lone last digit is dropped.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Published DES vectors (key, plain block, cipher block), all hexadecimal.
struct TDesVector {
    const char* Key;
    const char* Plain;
    const char* Cipher;
};
// A failing case is named by its key.
void PrintTo(const TDesVector& c, std::ostream* os) { *os << ::testing::PrintToString(c.Key); }

class DesPublishedVectors : public ::testing::TestWithParam<TDesVector> {};

TEST_P(DesPublishedVectors, EncryptAndDecryptOneBlock) {
    const std::string key = FromHex(GetParam().Key);
    const std::string plain = FromHex(GetParam().Plain);
    // The hex output is uppercase, as the expected vectors are.
    EXPECT_EQ(DesEncryptToHex(plain, key), GetParam().Cipher);
    EXPECT_EQ(DesDecryptFromHex(GetParam().Cipher, key), plain);
}

INSTANTIATE_TEST_SUITE_P(
    All, DesPublishedVectors,
    ::testing::Values(TDesVector{"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
                      TDesVector{"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
                      TDesVector{"0E329232EA6D0D73", "8787878787878787", "0000000000000000"}));

// Our DES against OpenSSL's over random keys and blocks, both directions.
TEST(DesCrypt, AgreesWithOpenSsl) {
    // A fixed seed makes the 200 rounds the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        DES_cblock key, block, expected;
        for (int i = 0; i < 8; ++i) {
            key[i] = static_cast<unsigned char>(rng());
            block[i] = static_cast<unsigned char>(rng());
        }
        block[7] |= 1;  // a text must not end in NUL
        DES_key_schedule schedule;
        // The unchecked call takes the random key as it is, without parity checks.
        DES_set_key_unchecked(&key, &schedule);
        DES_ecb_encrypt(&block, &expected, &schedule, DES_ENCRYPT);
        const std::string keyText(reinterpret_cast<char*>(key), 8);
        const std::string plain(reinterpret_cast<char*>(block), 8);
        // An 8-byte text is exactly one block, so the result must equal OpenSSL's ECB block with
        // nothing added.
        const std::string cipher = DesEncryptString(plain, keyText);
        ASSERT_EQ(cipher, std::string(reinterpret_cast<char*>(expected), 8)) << "round " << round;
        ASSERT_EQ(DesDecryptString(cipher, keyText), plain);
    }
}

TEST(DesCrypt, PaddingAndHexRules) {
    const std::string key = "k";  // padded with NUL to 8 bytes
    // A key shorter than 8 bytes is padded with NUL; a longer one is cut at 8.
    EXPECT_EQ(DesEncryptString(key, "k"), DesEncryptString(key, std::string("k\0\0\0\0\0\0\0", 8)));
    EXPECT_EQ(DesEncryptString("x", "12345678"), DesEncryptString("x", "12345678-ignored"));

    // Empty input gives empty output both ways.
    EXPECT_EQ(DesEncryptToHex("", key), "");
    EXPECT_EQ(DesDecryptFromHex("", key), "");
    // Text is padded to whole 8-byte blocks, each written as 16 hex digits: 1 to 8 bytes give 16
    // digits, 9 bytes give 32.
    EXPECT_EQ(DesEncryptToHex("a", key).size(), 16u);
    EXPECT_EQ(DesEncryptToHex("12345678", key).size(), 16u);
    EXPECT_EQ(DesEncryptToHex("123456789", key).size(), 32u);
    // A password of four two-byte characters is 8 bytes.
    EXPECT_EQ(DesEncryptToHex("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", key).size(), 16u);

    const std::string hex = DesEncryptToHex("same8bytsame8byt", key);
    EXPECT_EQ(hex.substr(0, 16), hex.substr(16, 16));  // electronic codebook: equal blocks, equal groups
    // No lowercase hex digits appear in the output.
    EXPECT_EQ(hex.find_first_of("abcdef"), std::string::npos);

    std::string lower = hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Decoding accepts lowercase and mixed case alike.
    EXPECT_EQ(DesDecryptFromHex(lower, key), "same8bytsame8byt");
    std::string mixed = hex;
    for (size_t i = 0; i < mixed.size(); i += 2)
        mixed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[i])));
    EXPECT_EQ(DesDecryptFromHex(mixed, key), "same8bytsame8byt");

    // An odd last digit and a trailing partial block are ignored.
    EXPECT_EQ(DesDecryptFromHex(hex + "A", key), "same8bytsame8byt");
    EXPECT_EQ(DesDecryptFromHex(hex.substr(0, 16) + "ABCD", key), "same8byt");
    // Decrypting gives back the short text without its padding bytes.
    EXPECT_EQ(DesDecryptString(DesEncryptString("abc", key), key), "abc");
}

TEST(DesCrypt, Errors) {
    try {
        // A text whose last byte is NUL is refused.
        DesEncryptString(std::string("ab\0", 3), "key");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
    // A bad digit or a space anywhere in a pair raises the same error.
    for (const char* bad : {"0G00000000000000", "00 0000000000000", "-1"}) {
        try {
            DesDecryptFromHex(bad, "key");
            FAIL() << "no exception for " << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Error: not a Hex String");
        }
    }
    // An unpaired last character is not looked at.
    EXPECT_NO_THROW(DesDecryptFromHex("Z", "key"));
}

TEST(PasswordCrypt, StoredFormWithTheDefaultPassPhrase) {
    test::TTempConfigHome home;
    // With no setting the default phrase applies; PasswordKeyText turns a phrase into 32 hex
    // digits.
    EXPECT_EQ(GetPasswordPassPhrase(), "96879");
    EXPECT_EQ(PasswordKeyText("96879"), "a3b479f5845ecea897cfc10a634ffc1f");
    // Reference values computed with OpenSSL's des-ecb under the key "a331a56d".
    EXPECT_EQ(EncryptPassword("secret"), "B04EC597AE59B923");
    // Sixteen bytes are two equal 8-byte blocks, so the hex repeats.
    EXPECT_EQ(EncryptPassword("passwordpassword"), "9F8466C5AF5839BC8D3376C056234290");
    // Decrypting accepts the lowercase form of the stored text.
    EXPECT_EQ(DecryptPassword("b0e38c78bb4c694d"), "secret");
    EXPECT_EQ(EncryptPassword(""), "");
    EXPECT_EQ(DecryptPassword(""), "");
    const std::string unicode = "p\xc3\xa4ss w\xc3\xb6rd \xe2\x82\xac";
    EXPECT_EQ(DecryptPassword(EncryptPassword(unicode)), unicode);
    EXPECT_THROW(DecryptPassword("not hex!"), Exception);
}

TEST(PasswordCrypt, PassPhraseFromTheSettings) {
    test::TTempConfigHome home;
    const std::string stored = EncryptPassword("secret");
    // A phrase in the settings takes over from the default in both directions.
    WriteAppConfig(kPasswordKeySetting, "12345");
    EXPECT_EQ(GetPasswordPassPhrase(), "12345");
    const std::string other = EncryptPassword("secret");
    EXPECT_NE(other, stored);
    EXPECT_EQ(DecryptPassword(other), "secret");
    // Text stored under the old phrase no longer decrypts to the same password.
    EXPECT_NE(DecryptPassword(stored), "secret");  // readable only under the phrase it was written with
    // An empty setting brings back the default phrase.
    WriteAppConfig(kPasswordKeySetting, "");
    EXPECT_EQ(DecryptPassword(stored), "secret");
}

}  // namespace
}  // namespace quorlix
