/*
 * Checks Base64, PBKDF2 key derivation and AES against published vectors and by round trips. Text
 * and hex inputs become Bytes first, and results are compared as bytes or as Base64 text. Bad
 * input must throw CryptoError, while a mode that can be named but is not supported must throw
 * NotImplementedError.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng::crypto;

namespace {

// Reads two digits at a time, so "603d" gives 0x60 and 0x3d; an odd last digit is dropped.
Bytes FromHex(const std::string& h) {
    Bytes b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

TEST(Base64, EncodesAndDecodesStrictly) {
    struct Case {
        const char* plain;
        const char* text;
    };
    // RFC 4648 section 10.
    for (Case c : {Case{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(Base64Encode(ToBytes(c.plain)), c.text);
        EXPECT_EQ(ToText(Base64Decode(c.text)), c.plain);
    }
    // Spaces and line breaks are skipped, also in the middle of the text.
    EXPECT_EQ(ToText(Base64Decode(" Zm9v\r\nYmFy ")), "foobar");
    // Wrong lengths, padding in the wrong place or amount, a foreign character, and data after the
    // padding.
    for (const char* bad : {"Zm9", "Zm9v=", "Z===", "Zm=v", "Zm9v!A==", "====", "Zg==Zg=="})
        EXPECT_THROW(Base64Decode(bad), CryptoError) << bad;
}

// RFC 6070 test vectors for PBKDF2-HMAC-SHA1.
TEST(Pbkdf2, MatchesRfc6070) {
    EXPECT_EQ(Base64Encode(Pbkdf2("password", ToBytes("salt"), 1, HashKind::SHA1, 20)), "DGWGP0QzUiIzgvYpj7VQDe/lP8S=");
    EXPECT_EQ(Base64Encode(Pbkdf2("password", ToBytes("salt"), 4096, HashKind::SHA1, 20)),
              "SwB5AbdlSJq+rUnZJvch0GWkKcE=");
    EXPECT_THROW(Pbkdf2("p", ToBytes("salt"), 0, HashKind::SHA1, 20), CryptoError);
}

// NIST SP 800-38A F.2.5 (CBC-AES256, first block), without padding.
TEST(Aes, CbcMatchesNistVector) {
    Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    // Without padding the input must fill whole blocks; these 16 bytes are exactly one, so the
    // output is one block too.
    Aes aes(key, iv, CipherMode::CBC, PaddingMode::None);
    EXPECT_EQ(aes.Encrypt(plain), FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    // The second Encrypt must start from the same IV again, or the decrypted block would differ.
    EXPECT_EQ(aes.Decrypt(aes.Encrypt(plain)), plain);
}

TEST(Aes, PaddingErrorsAndUnsupportedChoices) {
    Aes aes(Bytes(32, 7), Bytes(16, 9));
    Bytes c = aes.Encrypt(ToBytes("hello"));
    EXPECT_EQ(c.size(), 16u);
    EXPECT_EQ(ToText(aes.Decrypt(c)), "hello");
    EXPECT_THROW(aes.Decrypt({}), CryptoError);
    EXPECT_THROW(aes.Decrypt(Bytes(c.begin(), c.begin() + 15)), CryptoError);
    // CBC has no check of its own, so a wrong key shows only as broken padding; the fixed keys
    // make the outcome repeatable.
    EXPECT_THROW(Aes(Bytes(32, 8), Bytes(16, 9)).Decrypt(c), CryptoError);
    EXPECT_THROW(Aes(Bytes(31, 1), Bytes(16, 1)), CryptoError);
    EXPECT_THROW(Aes(Bytes(32, 1), Bytes(16, 1), CipherMode::OFB), NotImplementedError);
    EXPECT_THROW(Aes(Bytes(32, 1), Bytes(16, 1), CipherMode::CBC, PaddingMode::ISO10126), NotImplementedError);
    EXPECT_EQ(RandomBytes(32).size(), 32u);
    EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

}  // namespace
