#pragma once

// The one-page A4 certificate that carries a 16-byte key on paper: the page
// both certificates share (a faint watermark and a double gold frame; the
// seal, title, information lines, the key as a vector QR code and as typed
// text; an optional phrase box; the explanation at the foot and an optional
// link line), drawn with QPdfWriter. Sizes are in PDF points.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace certificatepdf {

// A4 portrait (210 x 297 mm) as the PDF writer sets its media box, in whole
// points, and the margins.
inline constexpr qreal pageWidth = 595;
inline constexpr qreal pageHeight = 842;
inline constexpr qreal margin = 54;

// The failure of producing a document. Never carries key material.
class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Content {
    std::optional<QImage> seal;      // drawn inside the seal, else the two seal words
    std::optional<QImage> watermark; // drawn faintly behind the page
    QString sealTop;
    qreal sealTopPt = 10;
    QString sealBottom;
    QString title;
    QString subtitle;
    qreal subtitlePt = 12;
    // label and value; the last line is followed by the wider gap
    QList<std::pair<QString, QString>> lines;
    QString qrText;
    QString qrCaption;
    QString typeKey;
    QString readable;
    // heading and phrase of the phrase box; none leaves the box out
    std::optional<std::pair<QString, QString>> phrase;
    QString explanation;
    QString keepSafe;
    // the link line's text and the address it links to; none leaves it out
    std::optional<std::pair<QString, QString>> link;
};

// The PDF document of one page. Throws CertificateError.
QByteArray render(const Content &content);

// A picture from the bytes of an image file; none when absent or unreadable.
std::optional<QImage> picture(const std::optional<QByteArray> &bytes);

// The date of the "issued on" line: "5 mars 2025" (fr), "5 de marzo de 2025"
// (es), "March 5, 2025" (any other language).
QString dateText(const QDate &date, const QString &language);

} // namespace certificatepdf
