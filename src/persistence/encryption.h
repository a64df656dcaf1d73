#pragma once
// The encryption of stored values: a text becomes the Base64 form of its AES-256-CBC
// encryption (PKCS7), with key and IV derived by PBKDF2-HMAC-SHA1 (1000 iterations)
// from the pass phrase and the salt: key = the first 32 derived bytes, IV = the
// next 16. Any standard PBKDF2/AES implementation reads these values back.
//
// Salt: with UseCustomSalt, the ASCII bytes of CustomSalt (the stored form is then
// the bare cipher text). Without it, a fresh random salt of RandomSaltSize bytes is
// drawn for every value and stored in front of the cipher bytes, so that the value
// can be read back.
//
// The derived key and IV are kept for the last (pass phrase, salt) pair: with a
// custom salt one derivation (about a millisecond) serves every read and write.
// Prepare() does it at start-up so that none runs inside a gameplay frame.
#include <memory>
#include <string>
#include <string_view>

#include "platform/crypto/crypto.h"

enum class EncryptionKeySize { _128_Bits = 128, _192_Bits = 192, _256_Bits = 256 };

enum class EncryptionHashAlgorithm { MD5 = 0, SHA1 = 1, SHA256 = 2, SHA384 = 3, SHA512 = 4 };

class Encryption {
public:
    eng::crypto::CipherMode CipherMode = eng::crypto::CipherMode::CBC;
    eng::crypto::PaddingMode PaddingMode = eng::crypto::PaddingMode::PKCS7;
    EncryptionHashAlgorithm HashAlgorithm = EncryptionHashAlgorithm::SHA256;
    bool UseRandomSecretKey = false;  // configuration flag only; nothing reads it
    std::string SecretKey = DefaultPassPhrase();
    EncryptionKeySize KeySize = EncryptionKeySize::_256_Bits;
    int Iterations = 1000;
    bool UseCustomSalt = false;
    std::string CustomSalt;
    int RandomSaltSize = 16;

    // Throws eng::crypto::CryptoError when no pass phrase is configured.
    std::string Encrypt(std::string_view input) const;
    // Throws eng::crypto::CryptoError for text that is not Base64, an empty value,
    // or a value written with another pass phrase or salt.
    std::string Decrypt(std::string_view input) const;

    // The custom salt's ASCII bytes (a non-ASCII character becomes '?'), or
    // RandomSaltSize random bytes.
    eng::crypto::Bytes GenerateSalt() const;
    // An AES cipher from the configurable fields: PBKDF2 with Iterations and
    // HashAlgorithm, key of KeySize bits, IV of the next 16 bytes, CipherMode, PaddingMode.
    std::unique_ptr<eng::crypto::Aes> CreateAes(std::string_view password, const eng::crypto::Bytes& salt) const;
    // "MD5", "SHA1", "SHA256", "SHA384", "SHA512"; another value throws
    // eng::crypto::NotImplementedError.
    static std::string GetHashAlgorithmName(EncryptionHashAlgorithm hashAlgorithm);

    // Checks the configuration and derives the custom salt's key and IV now.
    // Throws eng::crypto::CryptoError naming what is wrong.
    void Prepare() const;

    // The setting "storage.pass_phrase" (empty when not configured).
    static std::string DefaultPassPhrase();

private:
    // The value cipher for `salt`, derived once per (pass phrase, salt).
    const eng::crypto::Aes& ValueCipher(const eng::crypto::Bytes& salt) const;

    // Shared by copies: it is immutable and keyed by (pass phrase, salt), so a copied
    // entry does not derive again.
    mutable std::shared_ptr<const eng::crypto::Aes> cipher_;
    mutable std::string cachedPassPhrase_;
    mutable eng::crypto::Bytes cachedSalt_;
};
