#pragma once
// The string cipher behind stored passwords: single DES in electronic-codebook mode over NUL-padded
// 8-byte blocks, with the cipher bytes as upper-case hexadecimal text. Every rule here (key padding,
// text padding, block order, digit case, what decryption tolerates) is part of the stored format of
// passwords already written to files, so none of it may change.
//
// Keys and texts are byte strings; the key is NUL-padded to 8 bytes and only its first 8 bytes are
// used (the parity bit of each key byte is ignored, as DES does).
#include <string>
#include <string_view>

namespace quorlix {

// Raw cipher bytes, a multiple of 8 long (empty for an empty text). A text whose last byte is NUL
// cannot come back exactly and raises Exception "Error: the last char is NULL char.".
std::string DesEncryptString(std::string_view text, std::string_view key);
// Decrypts every complete 8-byte block (a trailing partial block is ignored) and removes the
// trailing NUL bytes.
std::string DesDecryptString(std::string_view data, std::string_view key);

// DesEncryptString as two upper-case hexadecimal digits per byte.
std::string DesEncryptToHex(std::string_view text, std::string_view key);
// Hexadecimal pairs (digits of either case) to bytes, then DesDecryptString; a last unpaired digit is
// ignored; any other character in a used position raises Exception "Error: not a Hex String".
std::string DesDecryptFromHex(std::string_view hex, std::string_view key);

}  // namespace quorlix
