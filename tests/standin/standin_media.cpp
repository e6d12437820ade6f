/*
 * Splits uploaded form bodies into parts, recognises pictures and PDFs by their leading bytes, and
 * makes the sample pictures, thumbnails and PDFs. The functions share no changing state: each
 * takes its input and returns new bytes, text or an empty result. makePdf and pdfText belong
 * together, since the reader looks for the uncompressed "(text) Tj" form that the writer produces,
 * and pdfString's escapes are what pdfText undoes. A change to how text is written must therefore
 * be made on both sides.
 */
#include "standin/standin_media.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace standin::media {

namespace {

// The parameter name must be passed in lower case, since only the header's side is lowered. The
// value keeps its case, which matters for a multipart boundary. Returns an empty array when the
// parameter is absent.
QByteArray headerParam(const QByteArray &value, const QByteArray &param)
{
    // name=value or name="value", in a header value such as
    // `form-data; name="file"; filename="a.png"`.
    const QList<QByteArray> items = value.split(';');
    for (const QByteArray &item : items) {
        const QByteArray t = item.trimmed();
        // Only the first '=' separates name and value, so a boundary that itself contains '='
        // stays whole. Items without one, such as "form-data", are skipped.
        const qsizetype eq = t.indexOf('=');
        if (eq < 0 || t.left(eq).trimmed().toLower() != param)
            continue;
        QByteArray v = t.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2).replace("\\\"", "\"");
        return v;
    }
    return {};
}

QByteArray encodePng(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Writes one byte for each UTF-16 unit: "é" (U+00E9) becomes byte E9, while "€" (U+20AC) is above
// 255 and becomes '?'. Parentheses and backslashes are escaped, because they would otherwise end
// or alter the PDF string.
QByteArray pdfString(const QString &text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char b = u < 256 ? char(u) : '?';
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += b;
    }
    out += ')';
    return out;
}

} // namespace

// Returns nullopt for another content type, a missing boundary or a body that breaks the format at
// some point; parts read before the break are dropped with it. Text before the first delimiter is
// ignored.
std::optional<QList<FormPart>> parseMultipart(const RecordedRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    if (!type.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = headerParam(type, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<FormPart> parts;
    while (true) {
        // At the top of the loop pos is at the start of a delimiter. The two bytes after it
        // decide: "--" closes the body, a line break opens a part, and anything else is malformed.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, so it is searched for with
        // it and left out of the part's bytes. An empty part has next equal to headEnd + 4 and
        // gives zero bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        FormPart part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParam(value, "name");
                part.fileName = QString::fromUtf8(headerParam(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.bytes = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over the line break only, so that the next round starts on the delimiter itself.
        pos = next + 2;
    }
}

QByteArray pictureType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "image/png";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    // RIFF is a container shared with other formats, such as WAV. Bytes 4 to 7 hold a size, so the
    // kind is read at byte 8.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "image/webp";
    return {};
}

bool isPdf(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF-");
}

QByteArray paperPng(int width, int height, QColor accent, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xF8, 0xF2));
    QPainter p(&image);
    const int margin = width / 10;
    p.fillRect(margin, margin, width - 2 * margin, height / 12, accent);
    p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), qMax(1, height / 160)));
    int line = 0;
    for (int y = margin + height / 12 + height / 20; y < height - margin; y += height / 28, ++line) {
        // Varies the right edge by 0 to 4 sixteenths of the width, the same way for the same seed.
        // Seed 1 gives 7 % 5 = 2 for the first line, 20 % 5 = 0 for the second and 33 % 5 = 3 for
        // the third.
        const int shorten = ((seed * 7 + line * 13) % 5) * (width / 16);
        p.drawLine(margin, y, width - margin - shorten, y);
    }
    p.end();
    return encodePng(image);
}

std::optional<QByteArray> thumbnailPng(const QByteArray &picture)
{
    QImage image;
    if (!image.loadFromData(picture) || image.isNull())
        return std::nullopt;
    // Fits the picture in a 160 by 160 box and keeps its shape: 800 by 400 becomes 160 by 80. A
    // smaller picture is enlarged to the box, and the result is PNG whatever the input was.
    return encodePng(image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QByteArray makePdf(const QList<QStringList> &pages)
{
    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its content
    // stream for each page.
    QList<QByteArray> objects;
    QByteArray kids;
    // Page i is object 4 + 2i and its content 5 + 2i, so two pages use 4, 5, 6 and 7. The numbers
    // come from the order of the appends below, so an object added before the pages would shift
    // them all.
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QByteArray content = "BT /F1 12 Tf 56 780 Td 18 TL\n";
        for (const QString &line : pages[i])
            content += pdfString(line) + " Tj T*\n";
        content += "ET\n";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position of each object, so it is noted before
        // the object is written. The header takes 15 bytes, which makes the first entry
        // 0000000015. Entries must be exactly 20 bytes long, hence the padding and the space
        // before the line end.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

int pdfPageCount(const QByteArray &pdf)
{
    // The lookahead keeps the page tree's "/Type /Pages" from being counted as a page. Only the
    // raw bytes are searched, so page objects inside compressed streams are not seen.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int n = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

// Each stream that shows text gives one list of lines; a stream without any gives no entry.
// Nothing is decompressed, so text in a compressed stream is not found.
QList<QStringList> pdfText(const QByteArray &pdf)
{
    static const QRegularExpression shown(QStringLiteral("\\(((?:[^()\\\\]|\\\\.)*)\\)\\s*Tj"));
    QList<QStringList> pages;
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = pdf.indexOf("stream", pos);
        if (start < 0)
            break;
        const qsizetype end = pdf.indexOf("endstream", start + 6);
        if (end < 0)
            break;
        QStringList lines;
        auto it = shown.globalMatch(QString::fromLatin1(pdf.mid(start + 6, end - start - 6)));
        while (it.hasNext()) {
            const QString s = it.next().captured(1);
            QString plain;
            for (qsizetype i = 0; i < s.size(); ++i) {
                // Drops the backslash and keeps the character after it, so "Rent \(May\)" reads
                // "Rent (May)".
                if (s[i] == QLatin1Char('\\') && i + 1 < s.size())
                    ++i;
                plain += s[i];
            }
            lines.append(plain);
        }
        if (!lines.isEmpty())
            pages.append(lines);
        // Moves past the whole word "endstream"; otherwise the "stream" inside it would be taken
        // as the start of the next one.
        pos = end + 9;
    }
    return pages;
}

} // namespace standin::media
