/*
 * Encodes a text's UTF-8 bytes with libqrencode and copies the resulting square of modules, row by
 * row, into Qt lists.
 */
#include "helpers/qr_code.h"

#include <qrencode.h>

namespace qrcode {

QList<QList<bool>> modules(const QString &data)
{
    const QByteArray bytes = data.toUtf8();
    QList<QList<bool>> out;
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_L);
    if (!code)
        return out;
    const int width = code->width;
    for (int y = 0; y < width; ++y) {
        QList<bool> row(width);
        // libqrencode keeps other flags in the higher bits of a module's byte; bit 0 tells dark
        // from light.
        for (int x = 0; x < width; ++x)
            row[x] = code->data[y * width + x] & 1;
        out.append(row);
    }
    QRcode_free(code);
    return out;
}

} // namespace qrcode
