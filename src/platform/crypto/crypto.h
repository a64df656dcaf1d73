#pragma once
// Symmetric encryption and key derivation on OpenSSL: AES (CBC or ECB, PKCS7 or
// no padding), PBKDF2 with a choice of HMAC hash, a cryptographic random source
// and Base64. Every OpenSSL object is released on every path.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng::crypto {

using Bytes = std::vector<uint8_t>;

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A choice of the caller that this layer does not offer.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class HashKind { MD5, SHA1, SHA256, SHA384, SHA512 };
enum class CipherMode { CBC, ECB, OFB, CFB, CTS };
enum class PaddingMode { None, PKCS7, Zeros, ANSIX923, ISO10126 };

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);

// `length` bytes of PBKDF2 (RFC 8018) with HMAC-`hash`.
Bytes Pbkdf2(std::string_view password, const Bytes& salt, int iterations, HashKind hash, size_t length);

// Bytes from the operating system's cryptographic random source.
Bytes RandomBytes(size_t count);

std::string Base64Encode(const Bytes& bytes);
// Standard alphabet with '=' padding; white space is skipped. Throws CryptoError
// "The input is not a valid Base-64 string." otherwise.
Bytes Base64Decode(std::string_view text);

// An AES cipher with a fixed key and IV. Key of 16, 24 or 32 bytes; IV of 16 bytes
// (ignored in ECB). Modes other than CBC and ECB, and paddings other than PKCS7 and
// None, throw NotImplementedError.
class Aes {
public:
    Aes(Bytes key, Bytes iv, CipherMode mode = CipherMode::CBC, PaddingMode padding = PaddingMode::PKCS7);
    ~Aes();
    Aes(const Aes&) = delete;
    Aes& operator=(const Aes&) = delete;

    // One whole-message operation. Decrypt throws CryptoError "Padding is invalid
    // and cannot be removed." for a wrong key, a tampered text or a bad length.
    Bytes Encrypt(const Bytes& plain) const;
    Bytes Decrypt(const Bytes& cipher) const;

    const Bytes& key() const { return key_; }
    const Bytes& iv() const { return iv_; }

private:
    Bytes Run(const Bytes& in, bool encrypt) const;

    Bytes key_, iv_;
    CipherMode mode_;
    PaddingMode padding_;
};

}  // namespace eng::crypto
