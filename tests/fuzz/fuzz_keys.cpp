// Key texts and encrypted texts from outside (a typed or scanned key, a
// stored or received ciphertext): reading never crashes, and a key that was
// read gives back its own texts.

#include "helpers/secret_key.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto k = InheritanceKey::fromReadable(text)) {
        if (InheritanceKey::fromReadable(k->readable())->hex() != k->hex())
            std::abort();
    }
    if (const auto k = InheritanceKey::fromQr(text)) {
        if (InheritanceKey::fromQr(k->qrPayload())->hex() != k->hex())
            std::abort();
    }
    (void)RecoveryMaterial::keyFromQr(text);
    (void)keytext::fromQrPayload(text);
    (void)secretcrypto::decodeBase64(text);

    static const KeyBytes key(QByteArray(32, '\x2a'));
    try {
        (void)secretcrypto::decryptText(key, text);
    } catch (const SecretError &) {
    }
    return 0;
}
