/*
 * Supplies the parts that a vault entry's viewer and editor have in common: text tables,
 * ready-built widgets and three small navigation and key steps. The widget builders take a lookup
 * function `t` where their words vary by screen, so the keys they ask for must exist in the tables
 * that the screen assembles from the label functions. Reading the key yields a result rather than
 * an error, and its two flags tell a screen whether to show the locked card. That card's button
 * can lead into the key set-up, after which the key has to be read again.
 */
#include "app/pwd/pwd_screen_kit.h"

#include "app/admin/key_setup2_page.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/pwd_texts.h"
#include "services/secret_service.h"
#include "ui_base/navigation.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using guestcolor::withOpacity;

QList<LabelModel> pwdFieldActionLabels(PwdLanguage language)
{
    // There is no default branch: English breaks out to the return below the switch, so a value
    // outside the three enumerators also gets English rows. The 30 seconds are plain text in each
    // of the three tables, so a different delay means editing all of them.
    switch (language) {
    case PwdLanguage::fr:
        return labelRows({
            {"show", "Afficher"},
            {"hide", "Masquer"},
            {"copy", "Copier"},
            {"copied", "Copié"},
            {"copied_secret", "Copié. Le presse-papiers sera vidé dans 30 secondes."},
        });
    case PwdLanguage::es:
        return labelRows({
            {"show", "Mostrar"},
            {"hide", "Ocultar"},
            {"copy", "Copiar"},
            {"copied", "Copiado"},
            {"copied_secret", "Copiado. El portapapeles se vaciará en 30 segundos."},
        });
    case PwdLanguage::en:
        break;
    }
    return labelRows({
        {"show", "Show"},
        {"hide", "Hide"},
        {"copy", "Copy"},
        {"copied", "Copied"},
        {"copied_secret", "Copied. The clipboard will be cleared in 30 seconds."},
    });
}

QList<LabelModel> pwdLockedLabels(PwdLanguage language)
{
    // pwdLockedCard() asks for these five keys by their literal spelling, so a key renamed here
    // must be renamed there and in all three languages.
    switch (language) {
    case PwdLanguage::fr:
        return labelRows({
            {"nokey_title", "Clé personnelle requise"},
            {"nokey_text",
             "Vos mots de passe sont chiffrés avec votre clé personnelle. Créez-la ou importez-la sur cet appareil "
             "pour continuer."},
            {"setup_key", "Configurer ma clé"},
            {"wrongkey_title", "Ce mot de passe ne peut pas être lu sur cet appareil"},
            {"wrongkey_text",
             "La clé de cet appareil n'est pas celle qui a servi à le chiffrer. Restaurez la clé d'origine pour le "
             "voir ou le modifier. Rien n'a été modifié."},
        });
    case PwdLanguage::es:
        return labelRows({
            {"nokey_title", "Se requiere la clave personal"},
            {"nokey_text",
             "Tus contraseñas están cifradas con tu clave personal. Créala o impórtala en este dispositivo para "
             "continuar."},
            {"setup_key", "Configurar mi clave"},
            {"wrongkey_title", "Esta contraseña no se puede leer en este dispositivo"},
            {"wrongkey_text",
             "La clave de este dispositivo no es la que se usó para cifrarla. Restaura la clave original para verla o "
             "editarla. No se ha cambiado nada."},
        });
    case PwdLanguage::en:
        break;
    }
    return labelRows({
        {"nokey_title", "Personal key required"},
        {"nokey_text",
         "Your passwords are encrypted with your personal key. Create or import it on this device to continue."},
        {"setup_key", "Set up my key"},
        {"wrongkey_title", "This password can't be read on this device"},
        {"wrongkey_text",
         "The key on this device is not the one used to encrypt it. Restore the original key to view or edit it. "
         "Nothing has been changed."},
    });
}

// The key goes in unchanged, so two rows with the same key on one screen get equal object names
// and a lookup by name cannot tell them apart.
QString pwdRowName(const QString &what, const QString &key) { return what + u'_' + key; }

GuestIconButton *pwdRevealButton(const QString &key, bool masked, QString (*t)(const QString &),
                                 std::function<void()> onTap, QWidget *parent)
{
    const GuestPalette palette = guestPalette();
    // Icon and tooltip are chosen once, from `masked` at the time of the call. Nothing here
    // updates them later, so code that flips the value must also refresh or replace the button.
    auto *reveal = new GuestIconButton(
        palette, pwdIcon(masked ? QStringLiteral("visibility") : QStringLiteral("visibility_off")), 20,
        palette.textMuted, 38, t(masked ? QStringLiteral("show") : QStringLiteral("hide")), std::move(onTap), parent);
    reveal->setObjectName(pwdRowName(QStringLiteral("reveal"), key));
    return reveal;
}

QHBoxLayout *pwdTopBar(QWidget *bar, const QString &title, std::function<void()> onBack)
{
    const GuestPalette palette = guestPalette();
    bar->setObjectName(QStringLiteral("topBar"));
    // Installs the layout on `bar`, which must not have one yet: Qt refuses a second layout on the
    // same widget.
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    // Created without a parent; adding it to the row below makes `bar` its owner.
    auto *back = new GuestIconButton(palette, pwdIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), std::move(onBack));
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);
    auto *heading = new GuestText(title, guestFont(20, 750), palette.text, 1.2, bar);
    heading->setObjectName(QStringLiteral("title"));
    heading->setMaxLines(1);
    // The stretch of 1 gives the title all the spare width, which pushes whatever is added to the
    // row afterwards to the right end.
    row->addWidget(heading, 1, Qt::AlignVCenter);
    return row;
}

QWidget *pwdCheckingView(QWidget *parent, const QString &accessibleName)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("checking"));
    auto *col = new QVBoxLayout(holder);
    auto *loader = new GuestOrbitLoader(guestPalette().accent, 64, holder);
    loader->setObjectName(QStringLiteral("spinner"));
    loader->setAccessibleName(accessibleName);
    col->addWidget(loader, 0, Qt::AlignCenter);
    return holder;
}

// `content` starts without a parent and the struct has no destructor, so until finish() hands it
// to the scroll area nothing frees it.
PwdBody::PwdBody(QWidget *parent) : scroll(new QScrollArea(parent)), content(new QWidget)
{
    scroll->setObjectName(QStringLiteral("bodyScroll"));
    guestThinScrollBars(scroll, guestPalette());
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, and with the horizontal bar off, a column whose
    // minimum width exceeds the view is cut off instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = scroll->palette();
    pal.setColor(QPalette::Window, guestPalette().background);
    scroll->setPalette(pal);
    content->setAutoFillBackground(true);
    content->setPalette(pal);
    column = new QVBoxLayout(content);
}

QScrollArea *PwdBody::finish()
{
    // The scroll area takes ownership of the content here. Qt wants the layout in place before
    // this call, which the constructor has seen to.
    scroll->setWidget(content);
    return scroll;
}

GuestCard *pwdLockedCard(bool noKey, QString (*t)(const QString &), std::function<void()> onSetup)
{
    const GuestPalette palette = guestPalette();
    // The card has no parent, so the caller owns it until it is put into a layout or given one.
    auto *card = new GuestCard(palette.card, palette.line, 20);
    card->setObjectName(noKey ? QStringLiteral("noKeyCard") : QStringLiteral("wrongKeyCard"));
    const QString title = t(noKey ? QStringLiteral("nokey_title") : QStringLiteral("wrongkey_title"));
    card->setAccessibleName(title);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(12);
    col->addWidget(new GuestIconBadge(palette, pwdIcon(noKey ? QStringLiteral("key_off") : QStringLiteral("person_lock")),
                                      card),
                   0, Qt::AlignLeft);
    auto *heading = new GuestText(title, guestFont(21, 750), palette.text, 1.25, card);
    heading->setObjectName(QStringLiteral("lockedTitle"));
    col->addWidget(heading);
    auto *text = new GuestText(t(noKey ? QStringLiteral("nokey_text") : QStringLiteral("wrongkey_text")),
                               guestFont(14.5, 500), palette.textMuted, 1.45, card);
    text->setObjectName(QStringLiteral("lockedText"));
    col->addWidget(text);
    col->addSpacing(10);
    const QString setup = t(QStringLiteral("setup_key"));
    // Both variants end in the same button and the same `onSetup`; only the name, icon, title and
    // text depend on `noKey`.
    auto *button = new GuestPrimaryButton(palette, setup, std::move(onSetup), card);
    button->setObjectName(QStringLiteral("setupKey"));
    button->setAccessibleName(setup);
    button->setButtonIcon(pwdIcon(QStringLiteral("key")));
    col->addWidget(button);
    return card;
}

// fromRgba() keeps the alpha byte of the type's colour, unlike fromRgb(), so the colour must be
// stored with its alpha. `type` is only read during construction and no reference to it is kept.
PwdTypeHeader::PwdTypeHeader(const PwdType &type, QWidget *parent)
    : GuestCard(withOpacity(QColor::fromRgba(type.color), guestPalette().isDark ? 0.16 : 0.10),
                withOpacity(QColor::fromRgba(type.color), 0.35), 18, parent)
{
    const GuestPalette palette = guestPalette();
    const QColor color = QColor::fromRgba(type.color);
    setObjectName(QStringLiteral("typeHeader"));
    const QString typeName = pwdTr(type.name);
    setAccessibleName(typeName);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 14, 16, 14);
    m_row->setSpacing(14);
    auto *iconBox = new GuestCard(withOpacity(color, palette.isDark ? 0.28 : 0.18), Qt::transparent, 12, this);
    iconBox->setFixedSize(44, 44);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new GuestTintedIcon(pwdIcon(type.icon), 24, color, iconBox), 0, Qt::AlignCenter);
    m_row->addWidget(iconBox, 0, Qt::AlignVCenter);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_name = new GuestText(typeName, guestFont(17, 750), palette.text, 1.25, this);
    m_name->setObjectName(QStringLiteral("typeName"));
    m_texts->addWidget(m_name);
    // Hands the text column to the row and lets it take the spare width, so widgets that a screen
    // appends through row() sit at the right.
    m_row->addLayout(m_texts, 1);
}

void pwdClose(Page *page, std::optional<bool> result)
{
    Navigator *nav = page->navigator();
    // A call that arrives late, when the page is covered by another route or already off the
    // navigator, does nothing; without this check it would pop someone else's route.
    if (!nav || !nav->isOnTop(page))
        return;
    // Tests whether a result is present, not its value: an optional holding false still pops with
    // false, and only an empty one pops without a result.
    if (result)
        nav->pop(*result);
    else
        nav->pop();
}

// `screen` is kept as a bare pointer and used after the wait, so it must outlive the task; a
// string literal does.
QCoro::Task<PwdKeyRead> pwdReadKey(const char *screen)
{
    PwdKeyRead read;
    try {
        // The temporary service lives until the end of this full expression, so it outlasts the
        // wait.
        read.key = co_await SecretService().getKey();
        // A key of the wrong size stays in `key` while `unreadable` is set, so callers must check
        // `unreadable` before they use the key. No key at all leaves both unset.
        if (read.key && read.key->bytes.size() != secretcrypto::keySize)
            read.unreadable = true;
    } catch (const std::exception &e) {
        // A failed read ends up in the result instead of reaching the caller, though only for
        // exceptions derived from std::exception.
        qWarning("%s: the personal key could not be read: %s", screen, e.what());
        read.unreadable = true;
    }
    co_return read;
}

QCoro::Task<bool> pwdKeySetup(Page *page)
{
    Navigator *nav = page->navigator();
    if (!nav)
        co_return false;
    // The page can be destroyed while the set-up is open, so it is tracked from before the wait
    // and the raw pointer is not touched afterwards.
    QPointer<Page> self(page);
    auto *const next = new KeySetup2Page();
    co_await nav->push(next, Transition::fade(300));
    // True means only that the page still exists, not that a key was made; the caller learns that
    // by calling pwdReadKey() again. On false it must not touch the page if it was waiting on the
    // set-up.
    co_return !self.isNull();
}
