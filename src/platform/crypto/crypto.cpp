/*
 * Wraps OpenSSL's ciphers, PBKDF2 and random source behind byte vectors, with a hand-written
 * Base64 codec beside them. Failures leave as exceptions, so a returned vector is a finished
 * result. An Aes object checks key, mode, padding and IV once, in its constructor; Encrypt and
 * Decrypt then both go straight to Run, which builds a fresh cipher context per call and carries
 * nothing from one message to the next.
 */
#include "platform/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace eng::crypto {

namespace {

// A value outside the enum falls past the switch to the throw, so OpenSSL is not handed a null
// digest.
const EVP_MD* Digest(HashKind hash) {
    switch (hash) {
        case HashKind::MD5: return EVP_md5();
        case HashKind::SHA1: return EVP_sha1();
        case HashKind::SHA256: return EVP_sha256();
        case HashKind::SHA384: return EVP_sha384();
        case HashKind::SHA512: return EVP_sha512();
    }
    throw NotImplementedError("unknown hash algorithm");
}

// Lets unique_ptr free the context when Run throws part-way.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

constexpr const char* kPaddingError = "Padding is invalid and cannot be removed.";
constexpr const char* kBase64Error = "The input is not a valid Base-64 string.";
// A character's index is its 6-bit value. Sextet has to stay the exact inverse of this order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, so Base64Decode has to deal with padding before it treats -1 as an error.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The result depends on nothing but the arguments: the same password, salt, iteration count and
// hash are needed to derive a key again. A shorter length gives a prefix of the longer output.
Bytes Pbkdf2(std::string_view password, const Bytes& salt, int iterations, HashKind hash, size_t length) {
    if (iterations < 1) throw CryptoError("PBKDF2 needs at least one iteration");
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, Digest(hash), static_cast<int>(length), out.data()) != 1)
        throw CryptoError("PBKDF2 derivation failed");
    return out;
}

Bytes RandomBytes(size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        throw CryptoError("the cryptographic random source failed");
    return out;
}

std::string Base64Encode(const Bytes& b) {
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((b.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < b.size(); i += 3) {
        // Three bytes become one 24-bit number, read back as four 6-bit indices: "Man" is
        // 0x4D616E, indices 19, 22, 5, 46, so "TWFu".
        uint32_t n = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes are left over, and the absent ones count as zero bits: "M" gives "TQ==" and
    // "Ma" gives "TWE=".
    if (size_t rest = b.size() - i; rest > 0) {
        uint32_t n = uint32_t{b[i]} << 16;
        if (rest == 2) n |= uint32_t{b[i + 1]} << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Bytes Base64Decode(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    // Tested after white space is dropped, so line-wrapped text is measured by its real
    // characters. Empty text passes and decodes to no bytes.
    if (s.size() % 4 != 0) throw CryptoError(kBase64Error);
    Bytes out;
    out.reserve(s.size() / 4 * 3);
    for (size_t i = 0; i < s.size(); i += 4) {
        bool last = i + 4 == s.size();
        int pad = 0;
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = s[i + j];
            int v = Sextet(c);
            // '=' counts as padding just in the third or fourth place of the last group. Once one
            // is seen, pad > 0 rejects an ordinary character after it, so "TQ=a" throws.
            if (c == '=' && last && j >= 2) {
                ++pad;
                v = 0;
            } else if (v < 0 || pad > 0) {
                throw CryptoError(kBase64Error);
            }
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<uint8_t>(n >> 16));
        // Each '=' takes one byte off the group: "TQ==" has pad 2 and yields 0x4D alone.
        if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

Aes::Aes(Bytes key, Bytes iv, CipherMode mode, PaddingMode padding)
    : key_(std::move(key)), iv_(std::move(iv)), mode_(mode), padding_(padding) {
    if (key_.size() != 16 && key_.size() != 24 && key_.size() != 32)
        throw CryptoError("AES needs a key of 128, 192 or 256 bits");
    if (mode_ != CipherMode::CBC && mode_ != CipherMode::ECB)
        throw NotImplementedError("only the CBC and ECB cipher modes are implemented");
    if (padding_ != PaddingMode::PKCS7 && padding_ != PaddingMode::None)
        throw NotImplementedError("only PKCS7 padding and no padding are implemented");
    // ECB accepts an IV of any length, as Run passes none to OpenSSL in that mode.
    if (mode_ == CipherMode::CBC && iv_.size() != 16) throw CryptoError("AES-CBC needs an IV of 128 bits");
}

Aes::~Aes() {
    // OPENSSL_cleanse is used because a plain memset on memory about to be freed may be optimised
    // away. Copies the caller holds are not touched.
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(iv_.data(), iv_.size());
}

Bytes Aes::Encrypt(const Bytes& plain) const { return Run(plain, true); }
Bytes Aes::Decrypt(const Bytes& cipher) const { return Run(cipher, false); }

Bytes Aes::Run(const Bytes& in, bool encrypt) const {
    const EVP_CIPHER* cipher = nullptr;
    bool cbc = mode_ == CipherMode::CBC;
    switch (key_.size()) {
        case 16: cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb(); break;
        case 24: cipher = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb(); break;
        // The constructor admits no other size, so this is the 32-byte key.
        default: cipher = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb(); break;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptoError("out of memory for a cipher");
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key_.data(), cbc ? iv_.data() : nullptr, encrypt ? 1 : 0) != 1)
        throw CryptoError("cipher set-up failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding_ == PaddingMode::PKCS7 ? 1 : 0);
    // An empty text cannot be valid PKCS7, which always adds 1 to 16 bytes. Without padding, empty
    // input is allowed and gives empty output.
    if (!encrypt && (in.size() % 16 != 0 || (in.empty() && padding_ == PaddingMode::PKCS7)))
        throw CryptoError(kPaddingError);
    if (encrypt && padding_ == PaddingMode::None && in.size() % 16 != 0)
        throw CryptoError("without padding the input must be a whole number of 16-byte blocks");
    // Room for one extra block: 16 bytes of plain text encrypt to 32 under PKCS7.
    Bytes out(in.size() + 16);
    int n = 0, tail = 0;
    // Final writes behind the n bytes of Update. When decrypting with PKCS7, the last block is
    // held back until Final has checked its padding.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
        // On a failed decryption the buffer may already hold plain text, so it is wiped before the
        // throw.
        OPENSSL_cleanse(out.data(), out.size());
        throw CryptoError(encrypt ? "encryption failed" : kPaddingError);
    }
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace eng::crypto
