/*
 * Decrypts one vault entry and shows it as labelled rows that can be revealed, copied or opened,
 * with a star, an edit button and a QR dialog for Wi-Fi entries. The constructor draws the page,
 * then load() reads the key from the event loop, decrypts the values and settles m_lock, which
 * decides between the checking view, a locked card and the entry. Handlers change the page's
 * fields and then call rebuild(), which replaces the top bar and the body with new ones built from
 * those fields. The flag's change runs in PwdFavoriteChanges, shared with other screens, whose
 * signals bring the result back here.
 */
#include "app/pwd/pwd_view2_page.h"

#include "app/pwd/pwd_edit2_page.h"
#include "app/pwd/pwd_screen_kit.h"
#include "app/pwd/pwd_star.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "helpers/pwd_texts.h"
#include "providers/memory_data_provider.h"
#include "services/link_launcher.h"
#include "services/pwd_vault.h"
#include "ui_base/change.h"
#include "ui_base/pwd_copy.h"
#include "ui_base/ui_helpers.h"
#include "widgets/qr_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The table is built on the first call and lives on, so the returned reference stays valid. A
// translation must keep "{date}" as written, since buildEntry() replaces exactly that text.
const QList<LabelModel> &pwdViewLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"edit", "Edit"},
        {"open", "Open"},
        {"call", "Call"},
        {"send_email", "Send an email"},
        {"updated", "Updated {date}"},
        {"wifi_qr", "Wi-Fi QR code"},
        {"wifi_qr_hint", "Scan with a phone's camera to join this network."},
        {"wifi_qr_warning", "Anyone who scans this code can join your network."},
        {"close", "Close"},
    }) + pwdFieldActionLabels(PwdLanguage::en) + pwdLockedLabels(PwdLanguage::en) + labelRows({
        {"add_favorite", "Add to favorites"},
        {"remove_favorite", "Remove from favorites"},
        {"favorite_error", "Unable to update the favorite. Check your connection and try again."},
        {"hidden_value", "Hidden"},
    });
    return rows;
}

const QList<LabelModel> &pwdViewLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"edit", "Modifier"},
        {"open", "Ouvrir"},
        {"call", "Appeler"},
        {"send_email", "Envoyer un e-mail"},
        {"updated", "Mis à jour le {date}"},
        {"wifi_qr", "QR code Wi-Fi"},
        {"wifi_qr_hint", "Scannez-le avec l'appareil photo d'un téléphone pour rejoindre ce réseau."},
        {"wifi_qr_warning", "Toute personne qui scanne ce code peut rejoindre votre réseau."},
        {"close", "Fermer"},
    }) + pwdFieldActionLabels(PwdLanguage::fr) + pwdLockedLabels(PwdLanguage::fr) + labelRows({
        {"add_favorite", "Ajouter aux favoris"},
        {"remove_favorite", "Retirer des favoris"},
        {"favorite_error", "Impossible de mettre à jour le favori. Vérifiez votre connexion et réessayez."},
        {"hidden_value", "Masqué"},
    });
    return rows;
}

const QList<LabelModel> &pwdViewLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"edit", "Editar"},
        {"open", "Abrir"},
        {"call", "Llamar"},
        {"send_email", "Enviar un correo"},
        {"updated", "Actualizado el {date}"},
        {"wifi_qr", "Código QR del Wi-Fi"},
        {"wifi_qr_hint", "Escanéalo con la cámara de un teléfono para unirte a esta red."},
        {"wifi_qr_warning", "Cualquiera que escanee este código puede unirse a tu red."},
        {"close", "Cerrar"},
    }) + pwdFieldActionLabels(PwdLanguage::es) + pwdLockedLabels(PwdLanguage::es) + labelRows({
        {"add_favorite", "Añadir a favoritos"},
        {"remove_favorite", "Quitar de favoritos"},
        {"favorite_error", "No se pudo actualizar el favorito. Comprueba tu conexión e inténtalo de nuevo."},
        {"hidden_value", "Oculto"},
    });
    return rows;
}

// Also handed as a function to pwdLockedCard and pwdRevealButton, so that those shared widgets
// take their words from this page's tables.
QString pwdViewT(const QString &key)
{
    return guestScreenT(key, pwdViewLabelsEN(), pwdViewLabelsFR(), pwdViewLabelsES());
}

// The side leaves 120 pixels of the window's shorter side free, within 180 to 320: 400 gives 280,
// 250 would give 130 and is raised to 180, 1080 would give 960 and is cut to 320.
int pwdWifiQrSide(int shortSide) { return qBound(180, shortSide - 120, 320); }

// Turns a field's value into something the system can open. An empty QUrl means there is nothing
// to open, for a value that does not fit its kind as for a kind without links; launch() tests for
// it with isValid().
QUrl pwdFieldLink(const QString &kind, const QString &value)
{
    if (kind == pwdkind::url) {
        const QString text = value.contains(QLatin1String("://")) ? value : QStringLiteral("https://") + value;
        // Strict mode makes a malformed address invalid, where Qt's default tolerant mode would
        // try to repair it and might open something other than what was typed.
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return {};
        return url;
    }
    if (kind == pwdkind::phone) {
        // Keeps ASCII digits and "+" and drops the punctuation people type: "+1 (555) 010" becomes
        // "+1555010".
        QString digits;
        for (const QChar c : value)
            if ((c >= u'0' && c <= u'9') || c == u'+')
                digits.append(c);
        if (digits.isEmpty())
            return {};
        QUrl url;
        url.setScheme(QStringLiteral("tel"));
        url.setPath(digits);
        return url;
    }
    if (kind == pwdkind::email) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        // Set as a path rather than parsed from a whole address, so a "?" in the value stays part
        // of the path and does not begin a query.
        url.setPath(value.trimmed());
        // The emptiness test is needed besides isValid(), because a QUrl with a scheme and no path
        // still counts as valid.
        return url.isValid() && !value.trimmed().isEmpty() ? url : QUrl();
    }
    return {};
}

namespace {
// Alpha comes first in a QRgb; the value is read with QColor::fromRgba, which keeps it.
constexpr QRgb kAmber = 0xFFF59E0B;
// The mask has the same eight bullets whatever the value, so it does not give away the length.
const QString kBullets = QStringLiteral("••••••••");
} // namespace

PwdView2Page::PwdView2Page(PwdModel entry, QWidget *parent) : Page(parent), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("PwdView2Page"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, guestPalette().background);
    setPalette(pal);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
    // Deferred to the event loop, so the constructor returns before any reading starts. With the
    // page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
    // One change of the flag at a time, here or on the list under this
    // page: the star waits while one runs, and shows the flag it ended with.
    PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
    // The page is the context of both connections, so they end with it; the changes object is a
    // singleton that outlives the page. The signals come for whichever entry changes, hence the
    // key test.
    connect(&changes, &PwdFavoriteChanges::started, this, [this](const QString &keyPwd) {
        if (keyPwd == m_entry.keyPwd)
            rebuild();
    });
    connect(&changes, &PwdFavoriteChanges::ended, this, [this](const QString &keyPwd, bool isFavorite) {
        if (keyPwd != m_entry.keyPwd)
            return;
        // Stored before the rebuild, since buildTopBar() picks the star's icon and label from it.
        // The change is no longer under way when ended() is emitted, so the new star can be
        // pressed.
        m_entry.isFavorite = isFavorite;
        rebuild();
    });
}

// The decrypted values stay in m_values for the page's life. The loop goes by reference so that
// wipeBuffer() gets the stored strings and not copies.
PwdView2Page::~PwdView2Page()
{
    for (QString &v : m_values)
        wipeBuffer(v);
}

// Decides whether the star and the edit button are drawn, and is asked again by their handlers
// before they act.
bool PwdView2Page::isAuthor() const
{
    return m_entry.keyUser == MemoryDataProvider::instance().currentUser().keyUser;
}

// The entry's own title comes from decrypted values, so it is used only once they are readable.
// Otherwise the type's name stands in, and the title is empty while the type is not set, as when
// load() finds no key.
QString PwdView2Page::title() const
{
    if (m_lock == Lock::none) {
        const QString t = pwdTitles(m_type, m_values).first;
        if (!t.isEmpty())
            return t;
    }
    return m_type ? pwdTr(m_type->name) : QString();
}

// Looks the row up by the object name buildRow() gave it. A field with an empty value has no row,
// and widgets discarded by rebuild() are not found because m_body already points to the new body.
bool PwdView2Page::hasRow(const QString &key) const
{
    return m_body && m_body->findChild<QWidget *>(pwdRowName(QStringLiteral("row"), key));
}

// Gives the text as drawn: the bullets for a masked field, the value once revealed, and an empty
// string when there is no such row.
QString PwdView2Page::shownValue(const QString &key) const
{
    if (!m_body)
        return {};
    auto *value = m_body->findChild<QLabel *>(pwdRowName(QStringLiteral("value"), key));
    return value ? value->text() : QString();
}

// `action` is the name buildRow() used for the button, such as "copy", "open", "call" or
// "send_email".
GuestIconButton *PwdView2Page::rowButton(const QString &key, const QString &action) const
{
    return m_body ? m_body->findChild<GuestIconButton *>(pwdRowName(action, key)) : nullptr;
}

void PwdView2Page::closeWith(std::optional<bool> result) { pwdClose(this, result); }

// The result true tells the opener that the flag changed here; closing without a change gives no
// result at all.
void PwdView2Page::requestBack() { closeWith(m_changed ? std::optional<bool>(true) : std::nullopt); }

// Reads the key, then decrypts, and leaves m_lock at noKey, wrongKey or none. Runs again after a
// key setup, so it must work from any earlier state.
QCoro::Task<void> PwdView2Page::load()
{
    // The page may be destroyed during either wait below, so after each one this pointer is tested
    // before a member is touched.
    QPointer<PwdView2Page> self(this);
    PwdKeyRead read = co_await pwdReadKey("PwdView2Page");
    if (!self)
        co_return;
    if (!read.key && !read.unreadable) {
        m_lock = Lock::noKey;
        rebuild();
        co_return;
    }
    // Set before the unreadable case is handled, so that the page can still be titled with the
    // type's name when the key cannot be used.
    m_type = pwdTypeOf(m_entry);
    if (read.unreadable) {
        m_lock = Lock::wrongKey;
        rebuild();
        co_return;
    }
    PwdValues values;
    bool readable = true;
    try {
        // The key is present here: the two returns above took the cases without one and with an
        // unreadable one. It is moved out, so read.key must not be used afterwards.
        values = co_await pwdDecryptValues(m_entry, std::move(*read.key));
    } catch (const std::exception &e) {
        // One failing value locks the whole entry: the exception leaves `values` unfilled and the
        // page shows the same card as for an unreadable key.
        qWarning("PwdView2Page: an entry value could not be decrypted: %s", e.what());
        readable = false;
    }
    if (!self) {
        // With the page gone, its destructor can no longer wipe these values, so they are wiped
        // here while still local.
        for (QString &v : values)
            wipeBuffer(v);
        co_return;
    }
    if (readable)
        m_values = std::move(values);
    // Set after the values are in place and before the rebuild, which draws the rows from both.
    m_lock = readable ? Lock::none : Lock::wrongKey;
    rebuild();
}

QCoro::Task<void> PwdView2Page::openKeySetup()
{
    if (!co_await pwdKeySetup(this))
        co_return;
    // Replaces the locked card with the checking view while load() tries the key again and settles
    // the state.
    m_lock = Lock::checking;
    rebuild();
    co_await load();
}

void PwdView2Page::toggleReveal(const QString &key)
{
    // remove() returns false when the key was not in the set, which is the masked case. The set is
    // kept across rebuilds, so revealed fields stay so when, say, the star changes.
    if (!m_revealed.remove(key))
        m_revealed.insert(key);
    rebuild();
}

// Copies the stored value, not the shown text, so it works while the field is masked. The field's
// hidden flag goes along with both wordings for pwdCopy() to use.
void PwdView2Page::copyField(const QString &key)
{
    const PwdField *field = m_type ? m_type->field(key) : nullptr;
    if (!field)
        return;
    pwdCopy(m_values.value(key), pwdViewT(QStringLiteral("copied_secret")), pwdViewT(QStringLiteral("copied")),
            field->hidden);
}

void PwdView2Page::launch(const QString &key)
{
    const PwdField *field = m_type ? m_type->field(key) : nullptr;
    if (!field)
        return;
    const QUrl url = pwdFieldLink(field->kind, m_values.value(key));
    // A value with no usable link, such as a phone field without digits, makes the press do
    // nothing.
    if (!url.isValid())
        return;
    try {
        LinkLauncher::instance().launch(url);
    } catch (const std::exception &e) {
        // Logged and stopped here, since this runs from a button's press and nothing above it
        // handles the failure.
        qWarning("PwdView2Page: the link could not be opened: %s", e.what());
    }
}

// Asks the shared changes object rather than a flag of this page, so a change started from the
// list counts as well.
bool PwdView2Page::isBusy() const
{
    return PwdFavoriteChanges::instance().isUnderWay(m_entry.keyPwd);
}

QCoro::Task<void> PwdView2Page::toggleFavorite()
{
    // Tested again although the star is drawn only for an unlocked entry of its author and is
    // disabled while busy: a call that comes otherwise must not start a second change.
    if (isBusy() || m_lock != Lock::none || !isAuthor())
        co_return;
    QPointer<PwdView2Page> self(this);
    // Taken before the wait, because the ended() handler overwrites m_entry.isFavorite meanwhile.
    // Compared with the new flag afterwards, the member would always match and m_changed would
    // stay unset.
    const bool before = m_entry.isFavorite;
    // A star whose flag is not known asks again for the flag last chosen.
    const bool asked = PwdFavoriteChanges::instance().notKnown(m_entry.keyPwd).value_or(!before);
    // The star is a change of the entry: its session is the press's, and it
    // waits for an earlier change of the entry to end.
    change::Change change(QStringLiteral("vault:") + m_entry.keyPwd, pwdStarWhat(asked, title()),
                          QPointer<QObject>(this));
    // The entry goes as a copy: the page may close while it waits. The star
    // waits while the change runs (started and ended rebuild it).
    const std::optional<PwdStarEnd> end =
        co_await PwdFavoriteChanges::instance().change(change, m_entry.deepCopy(), asked);
    // The page gone meanwhile (or its member signed out): the end was told
    // where the member is.
    if (!end || end->told || !self)
        co_return;
    // After a lost reply the star shows what the service holds, and the
    // list under this page hears of it when that is not what it showed.
    const PwdFavoriteChange &ended = end->change;
    m_entry.isFavorite = ended.isFavorite;
    if (ended.isFavorite != before)
        m_changed = true;
    // Told as the change ended: a lost reply the vault read again decided
    // says nothing more than the star; a vault that could not be read, why.
    displayErrorMessage(end->toldText(pwdViewT(QStringLiteral("favorite_error"))));
    rebuild();
}

// Opens the editor on top of this page and waits for its result; a cancelled edit leaves this page
// as it was.
QCoro::Task<void> PwdView2Page::edit()
{
    Navigator *nav = navigator();
    if (!nav || m_lock != Lock::none || !isAuthor())
        co_return;
    QPointer<PwdView2Page> self(this);
    auto *const next = new PwdEdit2Page(m_entry);
    const std::optional<bool> saved = co_await nav->push<bool>(next, Transition::fade(300));
    // This page still holds the entry and values from before the edit, so after a save it closes
    // with true instead of showing them. It may also have gone during the wait, hence the test of
    // self first.
    if (self && saved.value_or(false))
        closeWith(true);
}

void PwdView2Page::showWifiQr()
{
    Navigator *nav = navigator();
    // Trimmed for the test, the code and the caption alike, so a name of spaces alone opens
    // nothing.
    const QString ssid = m_values.value(QStringLiteral("SSID")).trimmed();
    if (!nav || ssid.isEmpty())
        return;
    // The value is text: "true" in any letter case means a hidden network, and anything else, a
    // missing value included, means a visible one.
    const bool hidden = m_values.value(QStringLiteral("HIDDEN")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // The password goes in untrimmed, unlike the name, since spaces at its ends can belong to it.
    const QString payload = pwdWifiQrPayload(ssid, m_values.value(QStringLiteral("PASSWORD")),
                                             m_values.value(QStringLiteral("SECURITY")), hidden);
    QWidget *window = nav->window();
    const int side = pwdWifiQrSide(qMin(window->width(), window->height()));

    // White whatever the design, so that a camera reads it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wifiQrDialog"));
    content->setAccessibleName(pwdViewT(QStringLiteral("wifi_qr")));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(12);
    // Fixed dark inks rather than the palette's text colours, which could be too light on this
    // white ground in a dark design.
    const QColor ink(0x11, 0x18, 0x27);
    auto *heading = new GuestText(pwdViewT(QStringLiteral("wifi_qr")), guestFont(19, 750), ink, 1.25, content);
    heading->setAlignment(Qt::AlignHCenter);
    col->addWidget(heading);
    auto *qr = new QrView(payload, side, content);
    qr->setObjectName(QStringLiteral("wifiQr"));
    qr->setFixedSize(side, side);
    col->addWidget(qr, 0, Qt::AlignHCenter);
    auto *name = new GuestText(ssid, guestFont(16, 750), ink, 1.25, content);
    name->setObjectName(QStringLiteral("wifiQrName"));
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    auto *hint = new GuestText(pwdViewT(QStringLiteral("wifi_qr_hint")), guestFont(13.5, 500), QColor(0x4B, 0x55, 0x63),
                               1.35, content);
    hint->setAlignment(Qt::AlignHCenter);
    col->addWidget(hint);
    auto *warning = new GuestCard(QColor(0xFF, 0xF7, 0xE0), QColor(0xF5, 0xD0, 0x8A), 12, content);
    auto *wrow = new QHBoxLayout(warning);
    wrow->setContentsMargins(12, 10, 12, 10);
    wrow->setSpacing(10);
    wrow->addWidget(new GuestTintedIcon(pwdIcon(QStringLiteral("warning_triangle")), 18, QColor(0xB4, 0x53, 0x09),
                                        warning),
                    0, Qt::AlignTop);
    wrow->addWidget(new GuestText(pwdViewT(QStringLiteral("wifi_qr_warning")), guestFont(13, 600),
                                  QColor(0x78, 0x35, 0x0F), 1.35, warning),
                    1);
    col->addWidget(warning);
    const QString closeLabel = pwdViewT(QStringLiteral("close"));
    // The navigator is found from the dialog's content at the press, so the button holds no
    // pointer to this page.
    auto *close = new GuestLinkButton(guestPalette(), closeLabel, [content] {
        if (Navigator *n = Navigator::of(content))
            n->pop();
    });
    close->setObjectName(QStringLiteral("wifiQrClose"));
    close->setAccessibleName(closeLabel);
    col->addWidget(close, 0, Qt::AlignRight);
    DialogOptions options;
    // The code's side plus the 24 pixel margins left and right: a side of 280 gives 328, so the
    // code fits without being squeezed.
    options.maxWidth = side + 48;
    options.background = Qt::white;
    nav->showDialog(content, options);
}

// ------------------------------------------------------------------ widgets

void PwdView2Page::rebuild()
{
    // The new body would start at the top, so the position is carried over. It stays 0 when the
    // old body is not a scroll area.
    int scroll = 0;
    if (m_body)
        if (auto *area = qobject_cast<QScrollArea *>(m_body))
            scroll = area->verticalScrollBar()->value();
    // Goes over the addresses of the two members, so that the loop can also set them to null.
    for (QWidget **w : {&m_topBar, &m_body}) {
        if (*w) {
            // The rebuild is often started by a button inside these very widgets, such as the star
            // or a reveal button. Deleting at once would destroy the button during its own press;
            // deleteLater() waits for the event loop, and hiding keeps the old widgets from
            // showing until then.
            m_column->removeWidget(*w);
            (*w)->hide();
            (*w)->deleteLater();
            *w = nullptr;
        }
    }
    m_topBar = buildTopBar();
    m_column->addWidget(m_topBar);
    m_body = buildBody();
    m_column->addWidget(m_body, 1);
    if (auto *area = qobject_cast<QScrollArea *>(m_body)) {
        // The content has to get its size first: until then the scroll bar's range may be too
        // short, and setValue() would cut the saved position down to it.
        area->widget()->adjustSize();
        area->verticalScrollBar()->setValue(scroll);
    }
}

QWidget *PwdView2Page::buildTopBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget(this);
    QHBoxLayout *row = pwdTopBar(bar, title(), [this] { requestBack(); });
    row->setSpacing(6);
    // A locked entry, or one of another member, gets the bar with its title and back button but
    // neither star nor edit.
    if (m_lock == Lock::none && isAuthor()) {
        const bool favorite = m_entry.isFavorite;
        auto *star = new GuestIconButton(
            palette, pwdIcon(favorite ? QStringLiteral("star_filled") : QStringLiteral("star")), 22,
            favorite ? QColor::fromRgba(kAmber) : palette.textMuted, 44,
            pwdViewT(favorite ? QStringLiteral("remove_favorite") : QStringLiteral("add_favorite")),
            [this] { toggleFavorite(); });
        star->setObjectName(QStringLiteral("favorite"));
        // Stays disabled until the ended() signal rebuilds the bar, also when another screen
        // started the change.
        star->setEnabled(!isBusy());
        // A mark from an earlier change can still be set while a new one runs. The star then shows
        // the plain flag, disabled, and the "?" comes back only if the mark outlasts the change.
        if (const std::optional<bool> asks = PwdFavoriteChanges::instance().notKnown(m_entry.keyPwd);
            asks && !isBusy())
            pwdShowStarNotKnown(star, *asks);
        row->addWidget(star);
        auto *editButton = new GuestIconButton(palette, pwdIcon(QStringLiteral("edit")), 21, palette.text, 44,
                                               pwdViewT(QStringLiteral("edit")), [this] { edit(); });
        editButton->setObjectName(QStringLiteral("edit"));
        row->addWidget(editButton);
    }
    return bar;
}

QWidget *PwdView2Page::buildBody()
{
    // Comes before the body's column is made, since the checking view is a complete body of its
    // own.
    if (m_lock == Lock::checking)
        return pwdCheckingView(this, pwdTr(m_type ? m_type->name : QString()));
    PwdBody body(this);
    QVBoxLayout *col = body.column;
    // Narrower side margins below 600 pixels; a width of 0 says nothing about the window yet and
    // gets the wide ones.
    const int side = width() > 0 && width() < 600 ? 16 : 24;
    col->setContentsMargins(side, 8, side, 32);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QWidget *inner = nullptr;
    int maxWidth = 720;
    if (m_lock == Lock::none) {
        inner = buildEntry();
    } else {
        inner = buildLockedCard(m_lock == Lock::noKey);
        maxWidth = 520;
        // One part of stretch above and two below place the locked card a third of the way down
        // the free height. An entry gets stretch below only and stays at the top.
        col->addStretch(1);
    }
    inner->setMaximumWidth(maxWidth);
    // With stretch 100 against 1 on each side, the content takes nearly the full width until it
    // reaches its maximum; what is left over then goes to both sides equally and centres it.
    row->addWidget(inner, 100);
    row->addStretch(1);
    col->addLayout(row);
    col->addStretch(m_lock == Lock::none ? 1 : 2);
    return body.finish();
}

// Both locked states offer the same way out, openKeySetup(); `noKey` only tells the card which of
// the two it shows.
QWidget *PwdView2Page::buildLockedCard(bool noKey)
{
    return pwdLockedCard(noKey, pwdViewT, [this] { openKeySetup(); });
}

QWidget *PwdView2Page::buildEntry()
{
    const GuestPalette palette = guestPalette();
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("entry"));
    auto *col = new QVBoxLayout(entry);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(14);
    // The code below dereferences the type, so without one the entry stays an empty widget.
    if (!m_type)
        return entry;

    auto *header = new PwdTypeHeader(*m_type);
    auto *updated = new GuestText(pwdViewT(QStringLiteral("updated")).replace(QStringLiteral("{date}"),
                                                                              formatDate(m_entry.updatedAt)),
                                  guestFont(13, 500), palette.textMuted, 1.3, header);
    updated->setObjectName(QStringLiteral("updated"));
    header->texts()->addWidget(updated);
    col->addWidget(header);

    // The same test on the name as in showWifiQr(), so the button is not offered when its press
    // would do nothing.
    if (m_type->code == QLatin1String("wifi") && !m_values.value(QStringLiteral("SSID")).trimmed().isEmpty()) {
        const QString label = pwdViewT(QStringLiteral("wifi_qr"));
        auto *qr = new GuestSecondaryButton(palette, pwdIcon(QStringLiteral("qr_code")), label, [this] { showWifiQr(); },
                                            entry);
        qr->setObjectName(QStringLiteral("wifiQrButton"));
        qr->setAccessibleName(label);
        col->addWidget(qr);
    }

    // Built before the card, so that an entry whose fields are all empty gets no empty frame. The
    // rows have no parent until the card's layout takes them in.
    QList<QWidget *> rows;
    for (const PwdField &field : pwdSortedFields(*m_type))
        if (!m_values.value(field.key).isEmpty())
            rows.append(buildRow(field));
    if (!rows.isEmpty()) {
        auto *card = new GuestCard(palette.card, palette.line, 18);
        card->setObjectName(QStringLiteral("fieldsCard"));
        card->setAccessibleName(pwdTr(m_type->name));
        auto *rcol = new QVBoxLayout(card);
        rcol->setContentsMargins(16, 6, 10, 6);
        rcol->setSpacing(0);
        for (int i = 0; i < rows.size(); ++i) {
            // Lines go between rows and not above the first: three rows get two.
            if (i > 0) {
                auto *divider = new QFrame(card);
                divider->setFixedHeight(1);
                divider->setAutoFillBackground(true);
                QPalette dp = divider->palette();
                dp.setColor(QPalette::Window, palette.line);
                divider->setPalette(dp);
                rcol->addWidget(divider);
            }
            rcol->addWidget(rows[i]);
        }
        col->addWidget(card);
    }
    return entry;
}

QWidget *PwdView2Page::buildRow(const PwdField &field)
{
    const GuestPalette palette = guestPalette();
    const QString key = field.key;
    const QString value = m_values.value(key);
    auto *row = new QWidget;
    row->setObjectName(pwdRowName(QStringLiteral("row"), key));
    row->setAccessibleName(pwdTr(field.label));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(12);
    line->addWidget(new GuestTintedIcon(pwdIcon(field.icon), 20, palette.textMuted, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new GuestText(pwdTr(field.label), guestFont(12.5, 600, 0.1), palette.textMuted, 1.25, row));
    // Only fields marked hidden are ever masked, and each is revealed on its own by its key.
    const bool masked = field.hidden && !m_revealed.contains(key);
    auto *shown = new QLabel(row);
    shown->setObjectName(pwdRowName(QStringLiteral("value"), key));
    // Without this QLabel guesses the format, and a value such as "<b>x</b>" would be drawn as
    // markup instead of as stored.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    // A screen reader hears the value under the field's name; a masked one
    // is "hidden" until it is shown.
    shown->setAccessibleDescription(pwdTr(field.label));
    QPalette lp = shown->palette();
    lp.setColor(QPalette::WindowText, palette.text);
    shown->setPalette(lp);
    if (masked) {
        shown->setText(kBullets);
        shown->setAccessibleName(pwdViewT(QStringLiteral("hidden_value")));
        shown->setFont(guestFont(15.5, 600, 1.5));
    } else {
        // A select field's value is passed through pwdTr() like the labels; other values appear
        // exactly as decrypted.
        shown->setText(field.kind == pwdkind::select ? pwdTr(value) : value);
        shown->setAccessibleName(shown->text());
        // Set in this branch only, so the bullets of a masked field cannot be selected and copied
        // in place of the value.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (field.kind == pwdkind::secret) {
            QFont mono = guestFont(15, 700, 0.6);
            // Qt takes the first family installed; the style hint below steers the choice when
            // none of them is.
            mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("Courier New"),
                              QStringLiteral("monospace")});
            mono.setStyleHint(QFont::Monospace);
            shown->setFont(mono);
        } else {
            shown->setFont(guestFont(15.5, 500));
        }
    }
    texts->addWidget(shown);
    line->addLayout(texts, 1);

    // Captures by reference, which holds because it is called only within this method. The press
    // handlers given to it run later and so capture the key by value.
    auto addButton = [&](const QString &action, const QString &icon, const QString &tip, std::function<void()> fn) {
        auto *b = new GuestIconButton(palette, pwdIcon(icon), 20, palette.textMuted, 38, tip, std::move(fn), row);
        b->setObjectName(pwdRowName(action, key));
        line->addWidget(b, 0, Qt::AlignVCenter);
    };
    // The reveal button is added before the others, and rebuild() gives it its new state after
    // each press, since `masked` is worked out anew.
    if (field.hidden)
        line->addWidget(pwdRevealButton(key, masked, pwdViewT, [this, key] { toggleReveal(key); }, row), 0,
                        Qt::AlignVCenter);
    if (field.copyable)
        addButton(QStringLiteral("copy"), QStringLiteral("copy"), pwdViewT(QStringLiteral("copy")),
                  [this, key] { copyField(key); });
    if (field.kind == pwdkind::url)
        addButton(QStringLiteral("open"), QStringLiteral("open_link"), pwdViewT(QStringLiteral("open")),
                  [this, key] { launch(key); });
    else if (field.kind == pwdkind::phone)
        addButton(QStringLiteral("call"), QStringLiteral("telephone"), pwdViewT(QStringLiteral("call")),
                  [this, key] { launch(key); });
    else if (field.kind == pwdkind::email)
        addButton(QStringLiteral("send_email"), QStringLiteral("envelope"), pwdViewT(QStringLiteral("send_email")),
                  [this, key] { launch(key); });
    return row;
}
