#pragma once

// What the certificate tests share: a desk in place of the member's desktop
// (a link launcher that records what it opens, a clipboard in memory, and
// Downloads and documents folders of their own), and the PDF tools a
// member's machine would read a certificate with (pdftotext, and pdftoppm
// with zbarimg for its QR code).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class MemoryClipboard;

namespace hbtest {

class FakeLinkLauncher;

struct CertificateDesk {
    FakeLinkLauncher *launcher = nullptr;
    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<QTemporaryDir> downloads;
    std::unique_ptr<QTemporaryDir> documents;

    // Puts the fake launcher, the clipboard and two new folders in place.
    void install();
    // Puts the system's back.
    void uninstall();
    // The PDF files of a folder, oldest first.
    static QStringList certificates(const QTemporaryDir &dir);
};

bool haveTool(const char *name);
// The standard output of a tool that ended normally within a minute, else "".
QByteArray runTool(const QString &program, const QStringList &args);
// The text of a PDF laid out as on the page, ligatures folded into letters.
QString pdfText(const QString &path);
// Renders the page to "<picture>.png" beside the screenshots and gives the
// text of its QR code ("" when none reads).
QString pageQr(const QString &path, const QString &picture);

} // namespace hbtest
