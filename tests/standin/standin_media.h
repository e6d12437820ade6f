#pragma once

// Pictures, PDF files and multipart uploads as the stand-in backend needs
// them: small real PNG and PDF files made in code, the reading of an upload
// body, and the little that the stand-in's "analysis" reads from a file.

#include "standin/standin_server.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace standin::media {

// One part of a multipart/form-data body.
struct FormPart {
    QByteArray name;        // the form field name
    QString fileName;       // the file name, "" when the part has none
    QByteArray contentType; // as sent, "" when absent
    QByteArray bytes;
};

// The parts of a multipart/form-data request (the boundary is taken from its
// Content-Type header); none when the request is not one or is malformed.
std::optional<QList<FormPart>> parseMultipart(const RecordedRequest &request);

// The content type of a picture by its first bytes: "image/jpeg",
// "image/png", "image/gif" or "image/webp"; "" for anything else.
QByteArray pictureType(const QByteArray &bytes);
bool isPdf(const QByteArray &bytes);

// A PNG picture of a paper document: a page of the given size with a coloured
// heading band and grey text lines; `seed` varies the lines.
QByteArray paperPng(int width, int height, QColor accent, int seed);
// A PNG thumbnail of a picture (longest side 160 pixels); none when the
// bytes cannot be decoded.
std::optional<QByteArray> thumbnailPng(const QByteArray &picture);

// A PDF file whose pages hold the given lines of text (Helvetica, Latin-1).
QByteArray makePdf(const QList<QStringList> &pages);
// The number of pages of a PDF file (its page objects counted).
int pdfPageCount(const QByteArray &pdf);
// The text strings shown on the pages of a simple PDF file (uncompressed
// text operators, as makePdf writes them): one list per content stream that
// shows text, in file order.
QList<QStringList> pdfText(const QByteArray &pdf);

} // namespace standin::media
