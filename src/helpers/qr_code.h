#pragma once

// The modules of a QR code, for drawing it as vectors where no widget is at
// hand (printed certificates).

#include <QList>
#include <QString>

namespace qrcode {
// The QR code of `data` (UTF-8 bytes, byte mode, error-correction level L,
// the smallest version that holds them): one row of booleans (true: dark)
// per line, without quiet zone; empty when the text cannot be encoded.
QList<QList<bool>> modules(const QString &data);
} // namespace qrcode
