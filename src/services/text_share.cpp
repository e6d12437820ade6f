/*
 * Serves each caller the installed share when one is set, else a clipboard one.
 */
#include "services/text_share.h"

#include "services/clipboard.h"

namespace {
std::unique_ptr<TextShare> &installedTextShare()
{
    static std::unique_ptr<TextShare> share;
    return share;
}
} // namespace

TextShare &TextShare::instance()
{
    static ClipboardTextShare system;
    if (auto &own = installedTextShare())
        return *own;
    return system;
}

void TextShare::setInstance(std::unique_ptr<TextShare> share)
{
    // Destroys the share installed before, so a reference from instance() must not be kept across
    // this call.
    installedTextShare() = std::move(share);
}

bool ClipboardTextShare::share(const QString &text)
{
    Clipboard::instance().setText(text);
    return true;
}
