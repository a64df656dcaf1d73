#include "persistence/encryption.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/settings.h"
#include "platform/crypto/crypto.h"

using eng::crypto::CryptoError;

namespace {

// The suite's own pass phrase (29 ASCII letters); the game's comes from its settings.
constexpr const char* kPass = "QuietRiverUnderPaleMoonlightX";

// Hex text of bytes, upper case, as the openssl command line prints keys.
std::string Hex(const eng::crypto::Bytes& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s;
}

Encryption WithSalt(const std::string& salt) {
    Encryption e;
    e.SecretKey = kPass;
    e.UseCustomSalt = true;
    e.CustomSalt = salt;
    return e;
}

// Known answers made outside this code base. For the 8-byte salt "KnownSlt":
//   openssl enc -aes-256-cbc -pbkdf2 -iter 1000 -md sha1 -S 4b6e6f776e536c74 -k <pass> -P
//       (prints key and iv)
//   printf '%s' "$text" | openssl enc -aes-256-cbc -K $key -iv $iv -base64 -A
// For the 16-byte salt (openssl enc takes at most 8 salt bytes) key and IV came from
// Python: hashlib.pbkdf2_hmac('sha1', pass, b'WBFqAe5mZC5FBSR5', 1000, 48), then the
// same openssl enc line.
TEST(Encryption, MatchesIndependentlyMadeVectors) {
    struct Case {
        const char* salt;
        const char* plain;
        const char* cipher;
    };
    for (Case c : {Case{"KnownSlt", "", "xsQ8+S/d3k9nED5B0FtuiQ=="},
                   {"KnownSlt", "0", "q/jMatJD5maozDMD8uLAZg=="},
                   {"KnownSlt", "True", "oNvJxLUryiYZEzqhKVXnGw=="},
                   {"KnownSlt", "Grüße, 世界 & more", "HQGq1CvxQqxhC9brk/UOIwU1fE5EfybwY7T2dH6h4wA="},
                   {"WBFqAe5mZC5FBSR5", "250", "MoY9pvDjoubpFd6Vt17xxw=="}}) {
        Encryption e = WithSalt(c.salt);
        EXPECT_EQ(e.Encrypt(c.plain), c.cipher) << c.plain;
        EXPECT_EQ(e.Decrypt(c.cipher), c.plain);
    }
}

TEST(Encryption, CustomSaltIsDeterministicAndRoundTrips) {
    Encryption e = WithSalt("KnownSlt");
    EXPECT_EQ(e.Encrypt("1234"), e.Encrypt("1234"));
    EXPECT_NE(e.Encrypt("1234"), WithSalt("OtherSlt").Encrypt("1234"));
    Encryption other = e;  // shares the derived cipher
    EXPECT_EQ(other.Encrypt("1234"), e.Encrypt("1234"));
    other.SecretKey = "AnotherPassPhraseOfTheSuiteXY";
    EXPECT_NE(other.Encrypt("1234"), e.Encrypt("1234"));  // the cached cipher follows the pass phrase
    other.SecretKey = kPass;
    other.CustomSalt = "OtherSlt";
    EXPECT_EQ(other.Encrypt("1234"), WithSalt("OtherSlt").Encrypt("1234"));  // and the salt
    EXPECT_EQ(e.Decrypt(e.Encrypt(std::string(1000, 'z'))), std::string(1000, 'z'));
}

TEST(Encryption, RandomSaltIsStoredInFrontAndReadsBack) {
    Encryption e;
    e.SecretKey = kPass;
    std::string a = e.Encrypt("True");
    std::string b = e.Encrypt("True");
    EXPECT_NE(a, b);
    EXPECT_EQ(e.Decrypt(a), "True");
    EXPECT_EQ(e.Decrypt(b), "True");
    // Salt (16) + one block (16) = 32 bytes = 44 Base64 characters.
    EXPECT_EQ(a.size(), 44u);
    // The tail decrypts with a standard cipher keyed from the leading salt.
    eng::crypto::Bytes raw = eng::crypto::Base64Decode(a);
    eng::crypto::Bytes salt(raw.begin(), raw.begin() + 16), body(raw.begin() + 16, raw.end());
    eng::crypto::Bytes d = eng::crypto::Pbkdf2(kPass, salt, 1000, eng::crypto::HashKind::SHA1, 48);
    eng::crypto::Aes aes({d.begin(), d.begin() + 32}, {d.begin() + 32, d.end()});
    EXPECT_EQ(eng::crypto::ToText(aes.Decrypt(body)), "True");
}

TEST(Encryption, BadStoredTextFailsWithAnError) {
    Encryption e = WithSalt("KnownSlt");
    std::string good = e.Encrypt("12345");
    std::string otherKey = WithSalt("OtherSlt").Encrypt("12345");
    for (const std::string& bad : {std::string(""), std::string("not base64!"), std::string("abc"),
                                   std::string("q/jMatJD5maozDMD8uLA"),  // cut short
                                   otherKey}) {
        EXPECT_THROW(e.Decrypt(bad), CryptoError) << "'" << bad << "'";
    }
    Encryption random;
    random.SecretKey = kPass;
    EXPECT_THROW(random.Decrypt(good), CryptoError);  // too short to hold a salt and a block
}

TEST(Encryption, ConfigurationErrorsAreReported) {
    Encryption none = WithSalt("KnownSlt");
    none.SecretKey.clear();
    EXPECT_THROW(none.Encrypt("x"), CryptoError);
    EXPECT_THROW(none.Prepare(), CryptoError);
    EXPECT_THROW(WithSalt("short").Prepare(), CryptoError);
    EXPECT_NO_THROW(WithSalt("KnownSlt").Prepare());
}

TEST(Encryption, SaltIsTheAsciiBytesOfTheCustomSalt) {
    EXPECT_EQ(eng::crypto::ToText(WithSalt("KnownSlt").GenerateSalt()), "KnownSlt");
    EXPECT_EQ(eng::crypto::ToText(WithSalt("Sälz😀x").GenerateSalt()), "S?lz??x");
    Encryption r;
    r.RandomSaltSize = 24;
    EXPECT_EQ(r.GenerateSalt().size(), 24u);
    EXPECT_NE(r.GenerateSalt(), r.GenerateSalt());
}

// CreateAes follows the configurable fields. Key and IV from
//   openssl enc -aes-128-cbc -pbkdf2 -iter 1000 -md sha256 -S 4b6e6f776e536c74 -k <pass> -P
//   openssl enc -aes-192-cbc -pbkdf2 -iter 50 -md sha512 -S 4b6e6f776e536c74 -k <pass> -P
TEST(Encryption, CreateAesUsesHashKeySizeAndIterations) {
    Encryption e;
    e.KeySize = EncryptionKeySize::_128_Bits;
    auto aes = e.CreateAes(kPass, eng::crypto::ToBytes("KnownSlt"));
    EXPECT_EQ(Hex(aes->key()), "0E8FC5533DDB7E8DD1FCDDB05B503D82");
    EXPECT_EQ(Hex(aes->iv()), "77436E770F1B8B3DD0BD7C8C46CCDD20");
    e.KeySize = EncryptionKeySize::_192_Bits;
    e.HashAlgorithm = EncryptionHashAlgorithm::SHA512;
    e.Iterations = 50;
    aes = e.CreateAes(kPass, eng::crypto::ToBytes("KnownSlt"));
    EXPECT_EQ(Hex(aes->key()), "D7030894B49D0210BD06AF14C950426D7F69D93329C83467");
    EXPECT_EQ(Hex(aes->iv()), "F952C71C373F1D13B839AEAB3748E97A");

    e.HashAlgorithm = static_cast<EncryptionHashAlgorithm>(9);
    EXPECT_THROW(e.CreateAes(kPass, eng::crypto::ToBytes("KnownSlt")), eng::crypto::NotImplementedError);
    e.HashAlgorithm = EncryptionHashAlgorithm::SHA1;
    e.CipherMode = eng::crypto::CipherMode::CTS;
    EXPECT_THROW(e.CreateAes(kPass, eng::crypto::ToBytes("KnownSlt")), eng::crypto::NotImplementedError);
}

TEST(Encryption, HashAlgorithmNames) {
    EXPECT_EQ(Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm::MD5), "MD5");
    EXPECT_EQ(Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm::SHA1), "SHA1");
    EXPECT_EQ(Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm::SHA256), "SHA256");
    EXPECT_EQ(Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm::SHA384), "SHA384");
    EXPECT_EQ(Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm::SHA512), "SHA512");
    EXPECT_THROW(Encryption::GetHashAlgorithmName(static_cast<EncryptionHashAlgorithm>(5)),
                 eng::crypto::NotImplementedError);
}

TEST(Encryption, DefaultsAndPassPhraseSetting) {
    Encryption e;
    EXPECT_EQ(e.CipherMode, eng::crypto::CipherMode::CBC);
    EXPECT_EQ(e.PaddingMode, eng::crypto::PaddingMode::PKCS7);
    EXPECT_EQ(e.HashAlgorithm, EncryptionHashAlgorithm::SHA256);
    EXPECT_EQ(e.KeySize, EncryptionKeySize::_256_Bits);
    EXPECT_EQ(e.Iterations, 1000);
    EXPECT_FALSE(e.UseCustomSalt);
    EXPECT_EQ(e.RandomSaltSize, 16);
    eng::Settings::Global().Set("storage.pass_phrase", kPass);
    EXPECT_EQ(Encryption().SecretKey, kPass);
    eng::Settings::Global().Clear();
}

}  // namespace
