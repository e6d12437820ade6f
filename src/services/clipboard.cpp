#include "services/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::unique_ptr<Clipboard> &installed()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard &Clipboard::instance()
{
    static SystemClipboard system;
    if (auto &own = installed())
        return *own;
    return system;
}

void Clipboard::setInstance(std::unique_ptr<Clipboard> clipboard)
{
    installed() = std::move(clipboard);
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
