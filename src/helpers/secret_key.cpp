/*
 * Seals and opens texts with AES-256-GCM through OpenSSL, and turns 16-byte keys into printed or
 * scanned text and back. encryptText draws a nonce, has seal lay out nonce, ciphertext and tag in
 * one buffer, and encodes that in Base64; decryptText takes the same path backwards through open.
 * Cipher failures are thrown as SecretError, while the parsers of key text answer with an empty
 * optional. The inheritance-hash label is mutable state shared by the whole process, and
 * combinedHash reads it at each call.
 */
#include "helpers/secret_key.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>

// ---------------------------------------------------------------- KeyBytes

KeyBytes::KeyBytes(QByteArrayView bytes)
    : m_bytes(reinterpret_cast<const unsigned char *>(bytes.data()),
              reinterpret_cast<const unsigned char *>(bytes.data()) + bytes.size())
{
}

KeyBytes::KeyBytes(const KeyBytes &other) : m_bytes(other.m_bytes) { }

KeyBytes::KeyBytes(KeyBytes &&other) noexcept : m_bytes(std::move(other.m_bytes))
{
    // Leaves the source plainly empty: its size reads 0 and its destructor has nothing to wipe.
    other.m_bytes.clear();
}

KeyBytes &KeyBytes::operator=(const KeyBytes &other)
{
    // On self-assignment, wipe() would destroy the very bytes about to be copied.
    if (this != &other) {
        // Wiped first, because the vector's assignment may overwrite or free the old storage
        // without cleansing it.
        wipe();
        m_bytes = other.m_bytes;
    }
    return *this;
}

KeyBytes &KeyBytes::operator=(KeyBytes &&other) noexcept
{
    if (this != &other) {
        // The move releases the old buffer, so its key must be cleansed while this object still
        // owns it.
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

KeyBytes::~KeyBytes() { wipe(); }

void KeyBytes::wipe()
{
    // OPENSSL_cleanse is not optimised away, as a plain memset before a release can be. It has to
    // run before clear(), which sets the size it relies on to 0.
    if (!m_bytes.empty())
        OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

bool operator==(const KeyBytes &a, const KeyBytes &b)
{
    // CRYPTO_memcmp reads the same count from both sides, so the sizes must match first. Its time
    // does not depend on where the bytes differ; two empty keys are equal.
    return a.m_bytes.size() == b.m_bytes.size()
        && (a.m_bytes.empty() || CRYPTO_memcmp(a.m_bytes.data(), b.m_bytes.data(), a.m_bytes.size()) == 0);
}

void wipeBuffer(QByteArray &bytes)
{
    // On a shared buffer data() would detach, and the wipe would hit the new copy instead of the
    // original. Such a buffer is therefore just let go, its bytes untouched.
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipeBuffer(QString &text)
{
    // The length is in UTF-16 units, so it is scaled to bytes: 32 characters are 64 bytes.
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

// ------------------------------------------------------------ secretcrypto

namespace secretcrypto {
namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Qt's strict mode still accepts a missing padding; our stored and printed
// forms are always padded, so anything else is malformed.
std::optional<QByteArray> strictBase64(QStringView text, QByteArray::Base64Options alphabet)
{
    // "QUI=" has four characters and goes on; "QUI" has three and is refused. The empty text
    // passes and decodes to no bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    // toLatin1 cannot represent characters above Latin-1, so non-ASCII text is turned away before
    // the conversion.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), alphabet | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

const unsigned char *bytesOf(QByteArrayView v) { return reinterpret_cast<const unsigned char *>(v.data()); }

[[noreturn]] void cipherFailure(const char *what) { throw SecretError(SecretError::Kind::Cipher, what); }

CipherCtx gcmContext(bool encrypting, const KeyBytes &key, QByteArrayView nonce)
{
    // OpenSSL gets the key and the nonce as bare pointers and reads a fixed number of bytes from
    // each, so both sizes are checked before it sees them.
    if (key.size() != keySize)
        throw SecretError(SecretError::Kind::KeyLength, "the key is not 32 bytes long");
    if (nonce.size() != nonceSize)
        cipherFailure("the nonce is not 12 bytes long");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        cipherFailure("no cipher context");
    const auto init = encrypting ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // The order matters: the cipher is chosen first, then the nonce length is set, and the last
    // call loads key and nonce using that length.
    if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceSize), nullptr) != 1
        || init(ctx.get(), nullptr, nullptr, key.data(), bytesOf(nonce)) != 1)
        cipherFailure("the cipher could not be set up");
    return ctx;
}

} // namespace

KeyBytes randomBytes(qsizetype count)
{
    std::vector<unsigned char> buf(size_t(count), 0);
    // A count of 0 skips the source and yields empty KeyBytes.
    if (count > 0 && RAND_bytes(buf.data(), int(count)) != 1) {
        OPENSSL_cleanse(buf.data(), buf.size());
        throw SecretError(SecretError::Kind::Random, "the secure random source failed");
    }
    KeyBytes out(QByteArrayView(buf.data(), count));
    // A plain vector does not wipe itself, so it is cleansed here after the copy, just as on the
    // failure path.
    OPENSSL_cleanse(buf.data(), buf.size());
    return out;
}

QByteArray seal(const KeyBytes &key, QByteArrayView nonce, QByteArrayView plain)
{
    // OpenSSL takes lengths as int. Subtracting the 28 extra bytes from the limit, rather than
    // adding them to the size, keeps the check itself from overflowing.
    if (plain.size() > INT_MAX - nonceSize - tagSize)
        cipherFailure("the text is too long");
    // Must precede the memcpy below, as it proves that the nonce really holds 12 bytes.
    CipherCtx ctx = gcmContext(true, key, nonce);
    // A 5-byte text gives 12 + 5 + 16 = 33 bytes: nonce at 0, ciphertext at 12, tag at 17.
    QByteArray out(nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    std::memcpy(out.data(), nonce.data(), size_t(nonceSize));
    auto *body = reinterpret_cast<unsigned char *>(out.data()) + nonceSize;
    int len = 0;
    if (!plain.isEmpty() && EVP_EncryptUpdate(ctx.get(), body, &len, bytesOf(plain), int(plain.size())) != 1)
        cipherFailure("encryption failed");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), body + len, &tail) != 1 || len + tail != plain.size())
        cipherFailure("encryption failed");
    // The tag exists only once EVP_EncryptFinal_ex has run; it goes right behind the ciphertext,
    // which in GCM is as long as the plain text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(tagSize), body + plain.size()) != 1)
        cipherFailure("encryption failed");
    return out;
}

QByteArray open(const KeyBytes &key, QByteArrayView sealed)
{
    // Exactly 28 bytes is allowed: it is a sealed empty text, whose tag is still verified.
    if (sealed.size() < nonceSize + tagSize)
        throw SecretError(SecretError::Kind::Format, "the encrypted text is too short");
    const QByteArrayView nonce = sealed.first(nonceSize);
    const QByteArrayView body = sealed.sliced(nonceSize, sealed.size() - nonceSize - tagSize);
    // A copy, because EVP_CIPHER_CTX_ctrl takes a non-const pointer.
    QByteArray tag = sealed.last(tagSize).toByteArray();
    CipherCtx ctx = gcmContext(false, key, nonce);
    QByteArray plain(body.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int len = 0;
    if (!body.isEmpty() && EVP_DecryptUpdate(ctx.get(), out, &len, bytesOf(body), int(body.size())) != 1) {
        wipeBuffer(plain);
        cipherFailure("decryption failed");
    }
    int tail = 0;
    // Until the final call has compared the tag, the bytes in plain are unverified. They are wiped
    // on a mismatch and must not be used or returned earlier.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tagSize), tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) != 1) {
        wipeBuffer(plain);
        throw SecretError(SecretError::Kind::Authentication, "the encrypted text did not verify");
    }
    return plain;
}

QString encryptText(const KeyBytes &key, const QString &text)
{
    // gcmContext checks this too; here a wrong key fails before a nonce is drawn or the text is
    // copied.
    if (key.size() != keySize)
        throw SecretError(SecretError::Kind::KeyLength, "the key is not 32 bytes long");
    // GCM loses its protection if a nonce repeats under one key, so each call draws its own. The
    // same text thus encrypts to a different result each time.
    const KeyBytes nonce = randomBytes(nonceSize);
    QByteArray plain = text.toUtf8();
    QByteArray sealed;
    try {
        sealed = seal(key, nonce.view(), plain);
    } catch (...) {
        wipeBuffer(plain);
        throw;
    }
    wipeBuffer(plain);
    return QString::fromLatin1(sealed.toBase64());
}

QString decryptText(const KeyBytes &key, const QString &encoded)
{
    const std::optional<QByteArray> sealed = decodeBase64(encoded);
    if (!sealed)
        throw SecretError(SecretError::Kind::Format, "the encrypted text is not Base64");
    QByteArray plain = open(key, *sealed);
    // Malformed UTF-8 is an error rather than replacement characters; a
    // leading byte-order mark is kept as the character it is.
    QStringDecoder toUtf16(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = toUtf16(plain);
    // Wiped before the error test so that both outcomes are covered. hasError tells the result
    // only after the assignment above has run the conversion.
    wipeBuffer(plain);
    if (toUtf16.hasError()) {
        wipeBuffer(text);
        throw SecretError(SecretError::Kind::Encoding, "the decrypted text is not valid UTF-8");
    }
    return text;
}

QString sha256Hex(QByteArrayView data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        cipherFailure("the digest failed");
    // Only the bytes written count, not the whole array: SHA-256 sets length to 32, giving 64
    // digits.
    return keytext::hex(QByteArrayView(digest, qsizetype(length)));
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    return strictBase64(text, QByteArray::Base64Encoding);
}
} // namespace secretcrypto

// ----------------------------------------------------------------- keytext

namespace keytext {

QString hex(QByteArrayView bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar *p = out.data();
    for (const char b : bytes) {
        // char may be signed, and a negative value would index outside the digits. The byte 0xaf
        // splits into 10 and 15, giving "af".
        const auto v = static_cast<unsigned char>(b);
        *p++ = QLatin1Char(digits[v >> 4]);
        *p++ = QLatin1Char(digits[v & 0x0f]);
    }
    return out;
}

QString readable(QByteArrayView bytes)
{
    const QString digits = hex(bytes).toUpper();
    QString out;
    out.reserve(digits.size() + digits.size() / 4);
    for (qsizetype i = 0; i < digits.size(); i += 4) {
        if (i > 0)
            out += u'-';
        // The last group may be shorter: three bytes make six digits, as in "ABCD-EF". A 16-byte
        // key gives eight full groups and seven dashes, 39 characters.
        out += QStringView(digits).sliced(i, qMin<qsizetype>(4, digits.size() - i));
    }
    return out;
}

QString qrPayload(QByteArrayView bytes)
{
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    // The padding stays in: 16 bytes become 24 characters ending in "==", 28 with the prefix.
    // strictBase64 would refuse the payload on reading if the padding were omitted.
    return QString(qrPrefix) + QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<KeyBytes> fromQrPayload(QStringView text)
{
    if (!text.startsWith(qrPrefix))
        return std::nullopt;
    std::optional<QByteArray> decoded = secretcrypto::strictBase64(text.sliced(qrPrefix.size()), QByteArray::Base64UrlEncoding);
    if (!decoded)
        return std::nullopt;
    std::optional<KeyBytes> key;
    if (decoded->size() == 16)
        key.emplace(*decoded);
    // KeyBytes holds its own copy by now, so the decoded bytes are wiped whether or not the length
    // was right.
    wipeBuffer(*decoded);
    return key;
}
} // namespace keytext

// -------------------------------------------------------- RecoveryMaterial

QString RecoveryMaterial::secretKeyReadable() const { return keytext::readable(secretKey.view()); }

std::optional<KeyBytes> RecoveryMaterial::keyFromQr(const QString &text) { return keytext::fromQrPayload(text); }

// ---------------------------------------------------------- InheritanceKey

InheritanceKey InheritanceKey::generate() { return InheritanceKey{secretcrypto::randomBytes(16)}; }

QString InheritanceKey::hex() const { return keytext::hex(bytes.view()); }

QString InheritanceKey::readable() const { return keytext::readable(bytes.view()); }

QString InheritanceKey::qrPayload() const { return keytext::qrPayload(bytes.view()); }

std::optional<InheritanceKey> InheritanceKey::fromReadable(const QString &text)
{
    QByteArray digits;
    // Room for a whole key up front keeps append from reallocating and leaving unwiped digits
    // behind.
    digits.reserve(32);
    // Anything but a hex digit is skipped, so dashes, spaces and line breaks do no harm. Letters
    // from a to f in stray words do count, and then the total is no longer 32.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            digits.append(char(u));
    }
    std::optional<InheritanceKey> key;
    if (digits.size() == 32) {
        QByteArray raw = QByteArray::fromHex(digits);
        key.emplace(InheritanceKey{KeyBytes(raw)});
        wipeBuffer(raw);
    }
    wipeBuffer(digits);
    return key;
}

std::optional<InheritanceKey> InheritanceKey::fromQr(const QString &text)
{
    // Trimmed here, unlike in RecoveryMaterial::keyFromQr, since a trailing line break would make
    // the strict decoding fail.
    std::optional<KeyBytes> bytes = keytext::fromQrPayload(text.trimmed());
    if (!bytes)
        return std::nullopt;
    return InheritanceKey{std::move(*bytes)};
}

QCoro::Task<QString> InheritanceKey::combinedHash(InheritanceKey first, InheritanceKey second)
{
    // The label brings its own closing "|". With 16-byte keys the hashed text is 26 + 32 + 1 + 32
    // = 91 characters.
    QString text = inheritanceHashLabel() + first.hex() + u'|' + second.hex();
    QByteArray utf8 = text.toUtf8();
    QString digest = secretcrypto::sha256Hex(utf8);
    wipeBuffer(utf8);
    wipeBuffer(text);
    co_return digest;
}

// ------------------------------------------------------ inheritance label

namespace {
// Returned by reference so that setInheritanceHashLabel can replace the value in place.
QString &hashLabel()
{
    // Shared with the backend; changing it breaks every inheritance key
    // already printed.
    static QString label = QStringLiteral("hearthbox-inheritance-v01|");
    return label;
}
} // namespace

QString inheritanceHashLabel() { return hashLabel(); }

bool isValidInheritanceHashLabel(const QString &label)
{
    if (label.size() != 26 || !label.endsWith(u'|'))
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        // Space and further "|" characters are allowed; only upper-case letters are excluded from
        // the printable range.
        if (u < 0x20 || u > 0x7e || (u >= 'A' && u <= 'Z'))
            return false;
    }
    return true;
}

bool setInheritanceHashLabel(const QString &label)
{
    if (!isValidInheritanceHashLabel(label))
        return false;
    // A refused label leaves the current one standing. After a replacement the same pair of keys
    // hashes to another digest.
    hashLabel() = label;
    return true;
}
