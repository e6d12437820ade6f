#pragma once

// What the personal key page and the inheritance keys page share: their
// icons, their cards (the header with its picture and help link, a card of
// parts one under the other, an icon beside a text, the tile of a key shown
// once with its copy button), the pictures a certificate carries, and the
// opening of a printed certificate with the message that names its folder.

#include "app/admin/admin_help.h"
#include "guest/guest_ui/guest_palette.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace keykit {

// The kit's icons first, then the key pages' own (delete, key_off,
// no_account, password, pdf, people, person, phone, print, qr_code,
// qr_scanner, refresh, verified).
QIcon icon(const QString &name);

// The pages' cards: the design's card with 16-px corners.
constexpr qreal cardRadius = 16;

// The view while a page opens: the accent spinner (56) in the middle. With
// `onBack` (a page whose opening reads from the service), a read that waits
// says so under the spinner and offers Back, which runs `onBack`.
QWidget *loadingView(const GuestPalette &palette, const QString &name, const QString &loaderName,
                     std::function<void()> onBack = {});

// The header card: the picture `asset` `pictureHeight` high, the title (in
// `titlePx`, left out when empty), the subtitle (left out when empty), the
// "Need help?" link on `help` when given, and a back button first when
// `onBack` is set.
struct HeaderLook {
    QString asset;
    int pictureHeight = 68;
    qreal titlePx = 22;
};
QWidget *header(const GuestPalette &palette, const HeaderLook &look, const QString &title, const QString &subtitle,
                std::optional<HelpTopic> help, std::function<void()> onBack = {});

// A card holding `children` one under the other; it is named by the first
// child that has an accessible name.
QWidget *card(const GuestPalette &palette, const QList<QWidget *> &children, int spacing = 14);

// An icon beside a wrapping text.
QWidget *iconLine(const GuestPalette &palette, const QString &icon, const QString &text, const QColor &iconColor,
                  qreal textPx = 14, const QColor &textColor = QColor(), int textWeight = 400);

// A key shown once: icon, caption, the value in a selectable monospace text
// (named `name` + "Value") and a copy button (`name` + "Copy") that puts the
// value on the clipboard and shows `copiedMessage`.
QWidget *keyTile(const GuestPalette &palette, const QString &icon, const QString &caption, const QString &value,
                 const QString &name, const QString &copiedMessage);

// The PNG bytes of an application picture; none when it cannot be drawn.
std::optional<QByteArray> pictureBytes(const QString &asset);

// The certificate written at `path` opened with the system's handler:
// whether it opened, and the label key of the message naming its folder
// ("pdf_in_downloads" or "pdf_in_documents").
struct CertificateOpening {
    bool opened = false;
    QString folderKey;
};
CertificateOpening openCertificate(const QString &path);

// Tells how the opening went, with `translate` (a page's label lookup):
// the folder message; when the file could not be opened, "pdf_not_opened"
// before it, and the folder is opened instead so that the file can be found.
void tellCertificate(const QString &path, const CertificateOpening &opening,
                     const std::function<QString(const QString &)> &translate);

} // namespace keykit
