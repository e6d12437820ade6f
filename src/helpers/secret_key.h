#pragma once

// Key material and the client-side cryptography of the personal key and the
// inheritance keys: AES-256-GCM sealing in our text form (standard Base64 of
// nonce, ciphertext and tag), SHA-256, and the text forms of 16-byte keys.
// Every key byte lives in KeyBytes, which wipes its memory when dropped.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// Bytes of a key. Copies are deep and every buffer is wiped with
// OPENSSL_cleanse when it is dropped or overwritten.
class KeyBytes {
public:
    KeyBytes() = default;
    explicit KeyBytes(QByteArrayView bytes);
    KeyBytes(const KeyBytes &other);
    KeyBytes(KeyBytes &&other) noexcept;
    KeyBytes &operator=(const KeyBytes &other);
    KeyBytes &operator=(KeyBytes &&other) noexcept;
    ~KeyBytes();

    qsizetype size() const { return qsizetype(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.empty(); }
    const unsigned char *data() const { return m_bytes.data(); }
    unsigned char *data() { return m_bytes.data(); }
    QByteArrayView view() const { return QByteArrayView(m_bytes.data(), size()); }

    // Constant-time comparison.
    friend bool operator==(const KeyBytes &a, const KeyBytes &b);

private:
    void wipe();
    std::vector<unsigned char> m_bytes;
};

// Wipes the bytes of a buffer that nothing else shares, then empties it.
void wipeBuffer(QByteArray &bytes);
void wipeBuffer(QString &text);

// The failures of the key cryptography. Never carries key material.
class SecretError : public std::runtime_error {
public:
    enum class Kind {
        Format,         // not Base64, or too short to hold nonce and tag
        KeyLength,      // a key of another length than 32 bytes
        Authentication, // the tag did not verify: wrong key or altered text
        Encoding,       // the decrypted bytes are not valid UTF-8
        Random,         // the secure random source failed
        Cipher,         // the cipher library refused an operation
    };
    SecretError(Kind kind, const char *what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

namespace secretcrypto {
constexpr qsizetype keySize = 32;
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;

// `count` bytes from the secure random source; throws SecretError(Random).
KeyBytes randomBytes(qsizetype count);

// AES-256-GCM of `plain` under `key` and `nonce` without associated data,
// returned as nonce, ciphertext and tag. Throws SecretError(KeyLength) for a
// key that is not 32 bytes.
QByteArray seal(const KeyBytes &key, QByteArrayView nonce, QByteArrayView plain);
// The reverse: splits nonce, ciphertext and tag, verifies the tag. Throws
// SecretError(Format) when shorter than 28 bytes, (KeyLength), or
// (Authentication).
QByteArray open(const KeyBytes &key, QByteArrayView sealed);

// The text form: standard Base64 of seal() with a fresh nonce.
QString encryptText(const KeyBytes &key, const QString &text);
// Decodes the text form strictly and opens it; the plain bytes must be valid
// UTF-8. Throws SecretError.
QString decryptText(const KeyBytes &key, const QString &encoded);

// SHA-256 of `data`, as 64 lower-case hexadecimal digits.
QString sha256Hex(QByteArrayView data);

// Strict standard Base64 (padding required, no stray characters); none when
// malformed.
std::optional<QByteArray> decodeBase64(const QString &text);
} // namespace secretcrypto

// The personal key: the 256-bit AES key kept in the secure store.
struct SecretKey {
    KeyBytes bytes;
};

// What the personal key can be rebuilt from: the 16-byte security key and the
// secret phrase. Printed on the recovery certificate.
struct RecoveryMaterial {
    KeyBytes secretKey;
    QString phrase;

    QString secretKeyReadable() const;
    // "SF1:" followed by Base64url of exactly 16 bytes; no trimming.
    static std::optional<KeyBytes> keyFromQr(const QString &text);
};

// One of the two keys handed to the heirs.
struct InheritanceKey {
    KeyBytes bytes;

    static InheritanceKey generate();
    QString hex() const;
    QString readable() const;
    QString qrPayload() const;
    static std::optional<InheritanceKey> fromReadable(const QString &text);
    static std::optional<InheritanceKey> fromQr(const QString &text);
    // SHA-256 of label + hex(first) + "|" + hex(second), in lower-case hex.
    // The order of the keys matters.
    static QCoro::Task<QString> combinedHash(InheritanceKey first, InheritanceKey second);
};

// The readable form of a freshly generated inheritance key, for display.
struct InheritanceKeyModel {
    QString keyText;
};

// Text forms shared by the security key and the inheritance keys.
namespace keytext {
inline constexpr QLatin1StringView qrPrefix{"SF1:"};
QString hex(QByteArrayView bytes);
// Upper-case hex cut into groups of four joined by "-".
QString readable(QByteArrayView bytes);
QString qrPayload(QByteArrayView bytes);
// The bytes of a QR payload ("SF1:" and Base64url of exactly 16 bytes).
std::optional<KeyBytes> fromQrPayload(QStringView text);
} // namespace keytext

// The inheritance-hash label: a domain-separation text shared with the
// backend, 26 lower-case printable ASCII characters ending with "|". A build
// default that configuration can replace.
QString inheritanceHashLabel();
bool isValidInheritanceHashLabel(const QString &label);
// Replaces the label; refuses (false) a text that breaks the rule above.
bool setInheritanceHashLabel(const QString &label);
