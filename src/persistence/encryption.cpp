/*
 * Turns text into Base64 AES cipher text and back, with key and IV derived from a pass phrase and
 * a salt. Encrypt and Decrypt both take their cipher from ValueCipher, which keeps the last one in
 * mutable members, so even these const calls change the object and concurrent use needs outside
 * locking. CreateAes is a separate path: it follows the configurable hash, key size, iterations
 * and modes, which the stored values do not use.
 */
#include "persistence/encryption.h"

#include "platform/core/settings.h"
#include "platform/core/utf8.h"

using eng::crypto::Bytes;
using eng::crypto::CryptoError;

namespace {

// Part of the stored format: with another value here, the same pass phrase and salt would give a
// different key or IV, and values written earlier could not be read.
constexpr int kValueIterations = 1000;
constexpr size_t kValueKeyBytes = 32;
constexpr size_t kBlockBytes = 16;
// The derivation function refuses shorter salts (RFC 8018 recommends at least 64 bits).
constexpr size_t kMinimumSaltBytes = 8;

eng::crypto::HashKind ToHashKind(EncryptionHashAlgorithm h) {
    switch (h) {
        case EncryptionHashAlgorithm::MD5: return eng::crypto::HashKind::MD5;
        case EncryptionHashAlgorithm::SHA1: return eng::crypto::HashKind::SHA1;
        case EncryptionHashAlgorithm::SHA256: return eng::crypto::HashKind::SHA256;
        case EncryptionHashAlgorithm::SHA384: return eng::crypto::HashKind::SHA384;
        case EncryptionHashAlgorithm::SHA512: return eng::crypto::HashKind::SHA512;
    }
    throw eng::crypto::NotImplementedError("Unknown hash algorithm " + std::to_string(static_cast<int>(h)));
}

}  // namespace

std::string Encryption::DefaultPassPhrase() { return eng::Settings::Global().GetString("storage.pass_phrase", ""); }

std::string Encryption::GetHashAlgorithmName(EncryptionHashAlgorithm hashAlgorithm) {
    switch (hashAlgorithm) {
        case EncryptionHashAlgorithm::MD5: return "MD5";
        case EncryptionHashAlgorithm::SHA1: return "SHA1";
        case EncryptionHashAlgorithm::SHA256: return "SHA256";
        case EncryptionHashAlgorithm::SHA384: return "SHA384";
        case EncryptionHashAlgorithm::SHA512: return "SHA512";
    }
    throw eng::crypto::NotImplementedError("Unknown hash algorithm " +
                                           std::to_string(static_cast<int>(hashAlgorithm)));
}

Bytes Encryption::GenerateSalt() const {
    // A negative size counts as zero here; ValueCipher then refuses the empty salt.
    if (!UseCustomSalt) return eng::crypto::RandomBytes(static_cast<size_t>(RandomSaltSize < 0 ? 0 : RandomSaltSize));
    // ASCII encoding: one '?' per character outside ASCII (two for characters beyond
    // the 16-bit range, which take two UTF-16 units).
    // A malformed sequence reads as U+FFFD, so it too becomes one '?'.
    Bytes salt;
    salt.reserve(CustomSalt.size());
    for (char32_t c : eng::DecodeUtf8(CustomSalt)) {
        if (c < 0x80) salt.push_back(static_cast<unsigned char>(c));
        else salt.insert(salt.end(), c > 0xFFFF ? 2 : 1, '?');
    }
    // The 8-byte minimum applies to these bytes, not to the UTF-8 length of CustomSalt: four
    // two-byte letters fill 8 bytes there but give 4 here, which is too short.
    return salt;
}

// The returned reference holds until a call with another pass phrase or salt replaces cipher_, so
// use it at once.
const eng::crypto::Aes& Encryption::ValueCipher(const Bytes& salt) const {
    if (SecretKey.empty())
        throw CryptoError("No pass phrase for stored values is configured: set the setting storage.pass_phrase");
    if (salt.size() < kMinimumSaltBytes)
        throw CryptoError("The salt of an encrypted value must be at least 8 bytes long");
    // SecretKey is a public field that can change between calls, so the cache is compared with its
    // present value as well as with the salt.
    if (!cipher_ || cachedSalt_ != salt || cachedPassPhrase_ != SecretKey) {
        // One derivation gives 48 bytes: 0 to 31 are the key, 32 to 47 the IV. The IV therefore
        // needs no storing, as the salt brings it back. If this throws, the old cipher and its
        // matching pair stay in place.
        Bytes derived = eng::crypto::Pbkdf2(SecretKey, salt, kValueIterations, eng::crypto::HashKind::SHA1,
                                            kValueKeyBytes + kBlockBytes);
        Bytes key(derived.begin(), derived.begin() + kValueKeyBytes);
        Bytes iv(derived.begin() + kValueKeyBytes, derived.end());
        cipher_ = std::make_shared<const eng::crypto::Aes>(std::move(key), std::move(iv));
        cachedSalt_ = salt;
        cachedPassPhrase_ = SecretKey;
    }
    return *cipher_;
}

void Encryption::Prepare() const {
    if (UseCustomSalt) {
        ValueCipher(GenerateSalt());
    } else {
        // A random salt leaves nothing to derive ahead of time, so only the conditions that
        // ValueCipher would refuse later are checked.
        if (RandomSaltSize < static_cast<int>(kMinimumSaltBytes))
            throw CryptoError("RandomSaltSize must be at least 8 bytes");
        if (SecretKey.empty())
            throw CryptoError("No pass phrase for stored values is configured: set the setting storage.pass_phrase");
    }
}

std::string Encryption::Encrypt(std::string_view input) const {
    Bytes salt = GenerateSalt();
    Bytes cipher = ValueCipher(salt).Encrypt(eng::crypto::ToBytes(input));
    if (UseCustomSalt) return eng::crypto::Base64Encode(cipher);
    // Random salt: keep it in front of the cipher bytes, or the value is lost.
    salt.insert(salt.end(), cipher.begin(), cipher.end());
    // With a 16-byte salt, "hello" is padded to one 16-byte block, so 32 bytes are encoded as 44
    // characters.
    return eng::crypto::Base64Encode(salt);
}

std::string Encryption::Decrypt(std::string_view input) const {
    Bytes bytes = eng::crypto::Base64Decode(input);
    if (UseCustomSalt) return eng::crypto::ToText(ValueCipher(GenerateSalt()).Decrypt(bytes));
    // The salt's length is not stored, so RandomSaltSize must be what it was at writing, or the
    // split falls at the wrong byte.
    size_t saltSize = static_cast<size_t>(RandomSaltSize < 0 ? 0 : RandomSaltSize);
    // PKCS7 adds at least one byte, so even an empty text fills a block: with a 16-byte salt,
    // fewer than 32 bytes hold no value. The check also keeps the slices below in range.
    if (bytes.size() < saltSize + kBlockBytes) throw CryptoError("Padding is invalid and cannot be removed.");
    Bytes salt(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(saltSize));
    Bytes cipher(bytes.begin() + static_cast<std::ptrdiff_t>(saltSize), bytes.end());
    return eng::crypto::ToText(ValueCipher(salt).Decrypt(cipher));
}

std::unique_ptr<eng::crypto::Aes> Encryption::CreateAes(std::string_view password, const Bytes& salt) const {
    eng::crypto::HashKind hash = ToHashKind(HashAlgorithm);
    (void)GetHashAlgorithmName(HashAlgorithm);
    // 256 bits give 32 key bytes, so 48 bytes are derived below.
    size_t keyBytes = static_cast<size_t>(KeySize) / 8;
    if (keyBytes != 16 && keyBytes != 24 && keyBytes != 32) throw CryptoError("KeySize must be 128, 192 or 256 bits");
    Bytes derived = eng::crypto::Pbkdf2(password, salt, Iterations, hash, keyBytes + kBlockBytes);
    Bytes key(derived.begin(), derived.begin() + static_cast<std::ptrdiff_t>(keyBytes));
    Bytes iv(derived.begin() + static_cast<std::ptrdiff_t>(keyBytes), derived.end());
    return std::make_unique<eng::crypto::Aes>(std::move(key), std::move(iv), CipherMode, PaddingMode);
}
