/*
 * Builds the widgets of the key pages as free functions that keep nothing between calls apart from
 * the once-only loading of the icons. The cards, icon lines and key tiles are made without a
 * parent, so the caller places each in a layout, which then owns it. Callbacks and texts are
 * handed to the buttons by value and outlive the call. For a certificate the order is fixed:
 * openCertificate tries to open the file and returns a result, and tellCertificate turns that
 * result into a message for the same path.
 */
#include "app/admin/key_page_kit.h"

#include "app/help/help_link_button.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_style.h"
#include "services/clipboard.h"
#include "services/link_launcher.h"
#include "services/user_folders.h"
#include "ui_base/shared_icon.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_assets.h"
#include "widgets/slow_read_note.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

// Stands outside the keykit namespace because Q_INIT_RESOURCE declares a function of the global
// namespace and fails to link when used inside another one.
static void initKeyIcons()
{
    // A local static is initialised on the first call alone, even with several threads, so later
    // calls cost next to nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(key_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace keykit {

QIcon icon(const QString &name)
{
    // A null icon means the kit has none by that name; a name present in both places therefore
    // gives the kit's drawing.
    QIcon kit = guestIcon(name);
    if (!kit.isNull())
        return kit;
    // The resources must be registered before the path below is looked up, or it would not be
    // found where they are linked from a static library. For "print" the path is
    // ":/admin/key/icons/print.svg".
    initKeyIcons();
    return sharedIcon(QStringLiteral(":/admin/key/icons/%1.svg").arg(name));
}

QWidget *loadingView(const GuestPalette &palette, const QString &name, const QString &loaderName,
                     std::function<void()> onBack)
{
    auto *loader = new GuestOrbitLoader(palette.accent, 56);
    loader->setObjectName(loaderName);
    return SlowReadNote::centredLoader(loader, name, SlowReadNote::Way::back, std::move(onBack));
}

QWidget *header(const GuestPalette &palette, const HeaderLook &look, const QString &title, const QString &subtitle,
                std::optional<HelpTopic> help, std::function<void()> onBack)
{
    auto *card = new GuestCard(palette, cardRadius);
    card->setObjectName(QStringLiteral("keyHeader"));
    // With no title the card takes the subtitle as its accessible name, so a screen reader still
    // has something to say.
    card->setAccessibleName(title.isEmpty() ? subtitle : title);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    // An empty function means no back button; the picture then comes first in the row.
    if (onBack) {
        auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 40,
                                         guestT(QStringLiteral("back")), std::move(onBack));
        back->setObjectName(QStringLiteral("importBack"));
        row->addWidget(back, 0, Qt::AlignVCenter);
    }
    auto *picture = new AppAssetImage(look.asset, look.pictureHeight);
    picture->setObjectName(QStringLiteral("keyPicture"));
    picture->setFixedSize(look.pictureHeight, look.pictureHeight);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and its twin after the help link share the spare height, which centres the
    // texts beside the picture.
    texts->addStretch(1);
    if (!title.isEmpty()) {
        QLabel *t = guestTextLabel(title, guestFont(look.titlePx, 700), palette.text);
        t->setObjectName(QStringLiteral("keyTitle"));
        texts->addWidget(t);
    }
    if (!subtitle.isEmpty()) {
        QLabel *s = guestTextLabel(subtitle, guestFont(14.5, 400), palette.textMuted);
        s->setObjectName(QStringLiteral("keySubtitle"));
        texts->addWidget(s);
    }
    if (help)
        texts->addWidget(new HelpLinkButton(*help), 0, Qt::AlignRight);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return card;
}

QWidget *card(const GuestPalette &palette, const QList<QWidget *> &children, int spacing)
{
    auto *c = new GuestCard(palette, cardRadius);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(20, 18, 20, 20);
    col->setSpacing(spacing);
    // Adding a child to the layout also makes the card its parent. With accessible names "", "Key"
    // and "Copy" in that order, the card becomes "Key": once it has a name, later children leave
    // it alone.
    for (QWidget *w : children) {
        col->addWidget(w);
        // The card is named by its first text.
        if (c->accessibleName().isEmpty() && !w->accessibleName().isEmpty())
            c->setAccessibleName(w->accessibleName());
    }
    return c;
}

// The parameter is called iconName here, since a parameter named icon would hide the function
// icon() called below.
QWidget *iconLine(const GuestPalette &palette, const QString &iconName, const QString &text, const QColor &iconColor,
                  qreal textPx, const QColor &textColor, int textWeight)
{
    auto *w = new QWidget;
    w->setAccessibleName(text);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so that the icon stays by the first line when the text wraps.
    row->addWidget(new GuestTintedIcon(icon(iconName), 22, iconColor), 0, Qt::AlignTop);
    QLabel *label =
        guestTextLabel(text, guestFont(textPx, textWeight), textColor.isValid() ? textColor : palette.text);
    // The text is a plain caption: it can be neither selected nor focused, unlike the value in
    // keyTile.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    row->addWidget(label, 1);
    return w;
}

QWidget *keyTile(const GuestPalette &palette, const QString &iconName, const QString &caption, const QString &value,
                 const QString &name, const QString &copiedMessage)
{
    auto *tile = new GuestCard(palette, cardRadius);
    tile->setObjectName(name);
    tile->setAccessibleName(caption);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(14);
    row->addWidget(new GuestTintedIcon(icon(iconName), 24, palette.accent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(guestTextLabel(caption, guestFont(13, 600), palette.textMuted));
    QFont mono(QStringLiteral("monospace"));
    // The style hint chooses a fixed-pitch replacement on systems that have no family called
    // "monospace".
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(17);
    mono.setWeight(QFont::DemiBold);
    QLabel *v = guestTextLabel(value, mono, palette.text);
    v->setObjectName(name + QStringLiteral("Value"));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A screen reader hears the key or the phrase itself, under its caption.
    v->setAccessibleName(value);
    v->setAccessibleDescription(caption);
    texts->addWidget(v);
    row->addLayout(texts, 1);
    // The lambda holds its own copies of the key and the message, as it runs long after this
    // function has returned. It copies the value itself, whatever part of the label is selected.
    auto *copyButton = new GuestIconButton(palette, guestIcon(QStringLiteral("copy")), 20, palette.link, 40,
                                           guestT(QStringLiteral("copy")), [value, copiedMessage] {
                                               Clipboard::instance().setText(value);
                                               displaySuccessMessage(copiedMessage);
                                           });
    copyButton->setObjectName(name + QStringLiteral("Copy"));
    row->addWidget(copyButton, 0, Qt::AlignVCenter);
    return tile;
}

std::optional<QByteArray> pictureBytes(const QString &asset)
{
    const QPixmap pm = appAssetPixmap(asset, 512, 1);
    if (pm.isNull())
        return std::nullopt;
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    // A failure to open or to encode gives no result at all, so a caller never receives a
    // half-written picture.
    if (!buffer.open(QIODevice::WriteOnly) || !pm.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

CertificateOpening openCertificate(const QString &path)
{
    CertificateOpening opening;
    opening.opened = LinkLauncher::instance().launch(QUrl::fromLocalFile(path));
    const QString downloads = UserFolders::instance().downloads();
    // The empty check comes first because QDir("") stands for the working directory, which would
    // then be compared by mistake. Comparing QFileInfo objects instead of strings follows the file
    // system's own case rule. The file must lie directly in Downloads: for Downloads/keys/a.pdf
    // the folder compared is Downloads/keys, which gives "pdf_in_documents".
    const bool inDownloads = !downloads.isEmpty()
        && QFileInfo(QFileInfo(path).absolutePath()) == QFileInfo(QDir(downloads).absolutePath());
    opening.folderKey = inDownloads ? QStringLiteral("pdf_in_downloads") : QStringLiteral("pdf_in_documents");
    return opening;
}

void tellCertificate(const QString &path, const CertificateOpening &opening,
                     const std::function<QString(const QString &)> &translate)
{
    if (opening.opened) {
        displaySuccessMessage(translate(opening.folderKey));
        return;
    }
    // The file is saved: the member is told where, and its folder opens.
    displayErrorMessage(translate(QStringLiteral("pdf_not_opened")) + QLatin1Char(' ') + translate(opening.folderKey));
    // The folder is launched after the message, and its own result is not looked at: the message
    // has already named the place.
    LinkLauncher::instance().launch(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace keykit
