/*
 * Gives callers one clipboard object, either the installed replacement or the system one. Image
 * reads go through mimeNames, which hasImage and image walk in the same order, so both recognise
 * the same formats.
 */
#include "services/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// Returned by reference so that setInstance can replace the pointer held here; null means that no
// replacement is installed.
std::unique_ptr<Clipboard> &installedClipboard()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard &Clipboard::instance()
{
    static SystemClipboard system;
    if (auto &own = installedClipboard())
        return *own;
    return system;
}

// The clipboard installed before is destroyed here, so a reference to it from instance() must not
// be kept across this call.
void Clipboard::setInstance(std::unique_ptr<Clipboard> clipboard)
{
    installedClipboard() = std::move(clipboard);
}

QString SystemClipboard::text()
{
    QClipboard *board = QGuiApplication::clipboard();
    return board ? board->text(QClipboard::Clipboard) : QString();
}

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text, QClipboard::Clipboard);
}

namespace {
// The names under which Qt offers each format: the media type, then the
// Windows clipboard format as Qt names formats it has no converter for.
QStringList mimeNames(ClipboardImageFormat format)
{
    // Without a default case, compilers that check enum switches can warn when a new format has no
    // names.
    switch (format) {
    case ClipboardImageFormat::png:
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-windows-mime;value=\"PNG\"")};
    case ClipboardImageFormat::jpeg:
        return {QStringLiteral("image/jpeg"), QStringLiteral("application/x-qt-windows-mime;value=\"JFIF\"")};
    case ClipboardImageFormat::gif:
        return {QStringLiteral("image/gif"), QStringLiteral("application/x-qt-windows-mime;value=\"GIF\"")};
    }
    return {};
}

// The clipboard keeps ownership of the data: use the pointer at once, and neither delete nor store
// it.
const QMimeData *clipboardData()
{
    QClipboard *board = QGuiApplication::clipboard();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}
} // namespace

bool SystemClipboard::hasImage(ClipboardImageFormat format)
{
    const QMimeData *data = clipboardData();
    if (!data)
        return false;
    for (const QString &name : mimeNames(format))
        if (data->hasFormat(name))
            return true;
    return false;
}

std::optional<QByteArray> SystemClipboard::image(ClipboardImageFormat format)
{
    const QMimeData *data = clipboardData();
    if (!data)
        return std::nullopt;
    // The first name offered wins, the media type before the Windows one. A format offered with no
    // bytes gives an empty array, not nullopt.
    for (const QString &name : mimeNames(format))
        if (data->hasFormat(name))
            return data->data(name);
    return std::nullopt;
}
