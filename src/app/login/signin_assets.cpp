/*
 * Registers the sign-in pictures' Qt resource once, on first use, and resolves an icon name to its
 * SVG there, or else to guestIcon's.
 */
#include "app/login/signin_assets.h"

#include "guest/guest_ui/guest_style.h"
#include "ui_base/shared_icon.h"

#include <QFile>

void initSigninAssets()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(signin_assets);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon signinIcon(const QString &name)
{
    initSigninAssets();
    const QString path = QStringLiteral(":/signin/icons/") + name + QStringLiteral(".svg");
    if (QFile::exists(path))
        return sharedIcon(path);
    return guestIcon(name);
}
