/*
 * Shows whether a family has its pair of inheritance keys and runs the three actions on them:
 * generating, printing as PDF and deleting. The page draws from the shared session store, which
 * refreshFamily() fills, and from two members that exist for the page's own lifetime: the fresh
 * keys and an author override. An action passes a busy guard, sets the busy flag, works in a
 * coroutine and normally finishes in endAction(), which redraws. Coroutines can outlive the page,
 * so they hold a QPointer to it and test that after a wait before touching members.
 */
#include "app/admin/admin_inheritace_page.h"

#include "app/admin/admin_page.h"
#include "app/admin/key_page_kit.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/internet_service.h"
#include "services/key_certificates.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MemoryDataProvider &sessionStore() { return MemoryDataProvider::instance(); }

QString inhT(const char *key) { return AdminInheritacePage::translate(QString::fromLatin1(key)); }


// The status colours: keys in place, and no keys yet.
QColor okColor(const GuestPalette &p) { return QColor::fromRgba(p.isDark ? 0xFF69DB7C : 0xFF2B8A3E); }
QColor warningColor(const GuestPalette &p) { return QColor::fromRgba(p.isDark ? 0xFFFFC94D : 0xFFB7791F); }

// Reads the family and then its members into the store. A read that fails
// leaves what the store holds (an unread family is not a family without
// keys) and its reason comes back; "" when both were read. With an `owner`
// (the page that opens), the reads end with it; without one (the reading
// again after a change), the store is written even when the page that asked
// is gone, so that it learns of the change, and the reads end within the
// silence time-out however their replies come.
QCoro::Task<QString> refreshFamily(QObject *owner = nullptr, api::SessionMark session = {})
{
    // In the session given: a member who signed out meanwhile keeps nothing.
    const AppService app = (owner ? AppService(owner) : AppService::unattended()).inSession(session);
    FamilyModel family = co_await app.getFamily();
    // A session that ended during the wait returns "", the same as success, and writes nothing
    // more. Callers that need to tell the two apart must test the session themselves, as
    // familyHoldsKeys() does.
    if (!session.current())
        co_return QString();
    // getFamily() returns a bare model with no ok flag, so an empty keyFamily is the sign of a
    // failed read. Storing such a model would make the page look as if the family had no keys.
    const bool familyRead = !family.keyFamily.isEmpty();
    if (familyRead)
        sessionStore().setCurrentFamily(std::move(family));
    // The members are read even when the family was not, so one failed read does not hold back the
    // other. If both fail, the message of this one is returned.
    api::ListResult<UserModel> users = co_await app.getUsersChecked();
    if (!session.current())
        co_return QString();
    if (users.ok)
        sessionStore().setUsers(std::move(users.items));
    if (!users.ok)
        co_return users.message;
    // Reached when the members were read and the family was not. The connection check picks the
    // text: online gives the server error, offline gives the no-internet one.
    if (!familyRead) {
        // The empty family does not say why: no connection, or the service.
        const bool online = co_await InternetService().checkUserConnection();
        co_return app.translate(online ? QStringLiteral("[SERVER_ERROR]") : QStringLiteral("[NO_INTERNET]"));
    }
    co_return QString();
}

// Whether the family read again holds the keys whose combined hash is
// `hash` (empty: no keys); nothing when it could not be read.
QCoro::Task<std::optional<bool>> familyHoldsKeys(api::SessionMark session, QString hash)
{
    const QString failure = co_await refreshFamily(nullptr, session);
    // The session test is needed beside the failure test, because refreshFamily() also returns ""
    // for an ended session and the store would then not hold a fresh family.
    if (!failure.isEmpty() || !session.current())
        co_return std::nullopt;
    // A successful refresh has just put the family in the store, so the comparison is with what
    // the service holds now. After a generation the hash is that of the new pair; after a deletion
    // it is empty.
    co_return sessionStore().currentFamily().inheritanceKey == hash;
}

} // namespace

AdminInheritacePage::AdminInheritacePage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminInheritacePage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, guestPalette().background);
    setPalette(pal);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // Drawn before init() so that the page has a view while the reads wait. init() redraws once
    // they have ended.
    redraw();
    init();
}

// The readable key texts are overwritten before the members are destroyed, since destroying a
// QString releases its memory without clearing it.
AdminInheritacePage::~AdminInheritacePage()
{
    wipeBuffer(m_shownKey1.keyText);
    wipeBuffer(m_shownKey2.keyText);
}

// Measures the window and not the page, falling back to the page's own width. The comparison is
// strict, so a width equal to compactBelow gets the wide layout.
bool AdminInheritacePage::isCompact() const
{
    const QWidget *w = window();
    return (w ? w->width() : width()) < compactBelow;
}

// Loads the data once. A failed read is reported, yet the page still leaves the loading view and
// draws what the store holds; loaded() is emitted in both cases.
QCoro::Task<void> AdminInheritacePage::init()
{
    QPointer<AdminInheritacePage> self(this);
    // Taken once, before the first wait. The buttons and generate() use this value for as long as
    // the page lives.
    m_isAdmin = sessionStore().isCurrentUserAdmin();
    QString failure;
    try {
        failure = co_await refreshFamily(this);
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        displayErrorMessage(failure);
    m_loading = false;
    redraw();
    emit loaded();
}

// Key of the member who made the current keys, empty when there are none. An override set after an
// accepted change wins over the store, which may still be stale. For example, with author "A" in
// the store and an override of "", the result is "" and hasKeys() is false.
QString AdminInheritacePage::authorKey() const
{
    return m_authorAccepted.value_or(sessionStore().currentFamily().inheritanceKeyUser);
}

bool AdminInheritacePage::hasKeys() const
{
    return !authorKey().isEmpty();
}

// hasKeys() comes first so that an empty author never matches a current user whose own key is
// empty.
bool AdminInheritacePage::isAuthor() const
{
    return hasKeys() && authorKey() == sessionStore().currentUser().keyUser;
}

// Drops the keys and their readable texts together, so that the print rows and the key tiles
// vanish at the same redraw. It does not redraw; the callers do that through setBusy() or
// endAction().
void AdminInheritacePage::clearShownKeys()
{
    m_key1.reset();
    m_key2.reset();
    // Wiped before the models are replaced, because assigning a new model would let go of the old
    // text without overwriting it.
    wipeBuffer(m_shownKey1.keyText);
    wipeBuffer(m_shownKey2.keyText);
    m_shownKey1 = InheritanceKeyModel{};
    m_shownKey2 = InheritanceKeyModel{};
}

// Redraws the whole content, because the buttons read m_busy when they are built and do not follow
// it afterwards.
void AdminInheritacePage::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

// The common end of an action: reports a failure if there is one, unlocks the buttons, then
// signals. The signal comes last, so a listener finds the page idle and already redrawn. An empty
// text ends the action without a message.
void AdminInheritacePage::endAction(const QString &failure)
{
    if (!failure.isEmpty())
        displayErrorMessage(failure);
    setBusy(false);
    emit actionFinished();
}

// ------------------------------------------------------------------ actions

void AdminInheritacePage::generate()
{
    // The button is disabled in these cases too, but the guards stand here as well because the
    // method can be called without it. A second run would replace the keys while the first pair is
    // being sent.
    if (m_busy)
        return;
    if (!m_isAdmin) {
        displayErrorMessage(inhT("admin_only"));
        return;
    }
    runGenerate();
}

QCoro::Task<void> AdminInheritacePage::runGenerate()
{
    QPointer<AdminInheritacePage> self(this);
    // The keys show while the service is asked.
    const InheritanceKey first = InheritanceKey::generate();
    const InheritanceKey second = InheritanceKey::generate();
    m_key1 = first;
    m_key2 = second;
    m_shownKey1.keyText = first.readable();
    m_shownKey2.keyText = second.readable();
    // Comes after the keys are in the members, since this redraw is what puts them on the page.
    setBusy(true);
    // Taken before the first wait, so that the author recorded is the member who pressed the
    // button.
    const QString keyUser = sessionStore().currentUser().keyUser;
    // A change of the family, in the session of the press, after any earlier
    // change of the family has ended.
    change::Change change(QStringLiteral("family"), change::t(QStringLiteral("inherit_set")), QPointer<QObject>(this));
    QString failure;
    try {
        const bool turn = co_await change.turn();
        QString hash;
        if (turn)
            hash = co_await InheritanceKey::combinedHash(first, second);
        // The keys are the page's: once it has gone, they are not sent.
        if (!turn || !self) {
            if (self) {
                clearShownKeys();
                endAction(QString());
            }
            co_return;
        }
        // What is sent is the combined hash of both keys and the author's key; the keys themselves
        // are not arguments of this call.
        const api::Checked<ApiMessageModel> sent = co_await change.app().setInheritanceKeyChecked(hash, keyUser);
        const change::Fate fate = change.note(sent);
        const api::SessionMark session = change.session();
        // A lost reply: the family read again tells whether it holds the keys.
        const change::Settled end = co_await change::settle(
            change, fate, sent.message, std::nullopt, [session, hash] { return familyHoldsKeys(session, hash); });
        if (end.fate == change::Fate::Ended)
            co_return;
        // Keys whose acceptance was not confirmed must not stay printable, so they are taken off
        // the page.
        if (end.fate != change::Fate::Done) {
            if (self)
                clearShownKeys();
            // When end.told is set, failure stays empty and endAction() shows nothing. If the
            // reply was lost and the second read showed a refusal, there is no service message to
            // quote, so a general text is used; otherwise the message of the reply is shown.
            if (!end.told)
                failure = fate == change::Fate::Unknown && end.fate == change::Fate::Refused
                              ? change::toldText(end.fate, change.what())
                              : sent.value.message;
        } else if (fate == change::Fate::Done) {
            // From here the page counts the keys as set, even if the read that follows fails and
            // the store keeps the old family.
            if (self)
                m_authorAccepted = keyUser;
            failure = co_await refreshFamily(nullptr, session);
            // The override goes once the store is up to date. After a failed read it stays, or the
            // page would fall back to the state before the change and offer to generate again.
            if (self && failure.isEmpty())
                m_authorAccepted.reset();
            if (end.told || !session.current())
                failure.clear();
        }
    } catch (const std::exception &e) {
        // An exception leaves it open whether the keys were accepted, so they are treated like a
        // refused pair.
        if (self)
            clearShownKeys();
        failure = exceptionText(e);
    }
    if (self)
        endAction(failure);
}

void AdminInheritacePage::printPdf(int index)
{
    if (m_busy)
        return;
    runPrint(index);
}

// Makes and opens the certificate of one key: index 0 is the first, any other value the second. It
// needs the key bytes in memory, so it works for a pair generated on this page and not for one
// read from the service.
QCoro::Task<void> AdminInheritacePage::runPrint(int index)
{
    QPointer<AdminInheritacePage> self(this);
    setBusy(true);
    // Copied now so that the certificate and the message about it share one language, even if the
    // setting changes while the file is made.
    const QString language = sessionStore().language();
    const std::optional<QByteArray> watermark = keykit::pictureBytes(QStringLiteral("assets/images/logo2.png"));
    const std::optional<QByteArray> seal = keykit::pictureBytes(QStringLiteral("assets/images/badge.png"));
    // A copy held by the coroutine, so the key outlasts the page or a clearing of its members
    // while the PDF is being written.
    const std::optional<InheritanceKey> key = index == 0 ? m_key1 : m_key2;
    if (!key) {
        // Needs no test of self: nothing has been awaited yet, so the page still exists.
        endAction(inhT("key_empty"));
        co_return;
    }
    const QString number = translate(index == 0 ? QStringLiteral("key_1_of_2") : QStringLiteral("key_2_of_2"));
    const QString holder = sessionStore().currentUser().name;
    QString failure;
    try {
        const QString path =
            co_await InheritanceKeyPdf::generateInheritanceKey(key->bytes, seal, number, language, watermark, holder);
        // Runs even if the page has gone. The lambda captures the language and not the page, which
        // works because translate() is static.
        keykit::tellCertificate(path, keykit::openCertificate(path),
                                [language](const QString &key) { return translate(key, language); });
    } catch (const std::exception &e) {
        qWarning("AdminInheritacePage: the certificate could not be produced");
        failure = exceptionText(e);
    }
    if (self)
        endAction(failure);
}

void AdminInheritacePage::askDelete()
{
    if (m_busy)
        return;
    runDelete();
}

// Asks for confirmation, then clears the family's keys at the service. The busy flag is not set
// while the dialog is open, which is why it is tested again afterwards.
QCoro::Task<void> AdminInheritacePage::runDelete()
{
    QPointer<AdminInheritacePage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    // The dialog's button may be pressed when the navigator no longer exists, so the lambda holds
    // a guarded pointer.
    QPointer<Navigator> navigator(nav);
    auto *confirm = new ConfirmMessageWidget(inhT("delete_keys_title"), inhT("delete_keys_message"), true,
                                             inhT("delete"), guestDesign().logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    confirm->setObjectName(QStringLiteral("deleteInheritanceConfirm"));
    const std::optional<bool> confirmed = co_await nav->push<bool>(confirm);
    // No value means the dialog was closed without an answer. The page may also have gone, or
    // another action may have started, while it was open.
    if (!confirmed || !*confirmed || !self || m_busy)
        co_return;
    // Nothing is left to print while the service is asked.
    clearShownKeys();
    // The local keys are already gone here and do not return if the service refuses; the family
    // then still has its keys, but they can no longer be printed from this page.
    setBusy(true);
    QString failure;
    try {
        // A change of the family, in the session of the confirmation.
        change::Change change(QStringLiteral("family"), change::t(QStringLiteral("inherit_clear")),
                              QPointer<QObject>(this));
        if (!co_await change.turn()) {
            if (self)
                endAction(QString());
            co_return;
        }
        const api::Checked<ApiMessageModel> sent = co_await change.app().clearInheritanceKeyChecked();
        const change::Fate fate = change.note(sent);
        const api::SessionMark session = change.session();
        // A lost reply: the family read again tells whether its keys are gone.
        const change::Settled end = co_await change::settle(
            change, fate, sent.message, std::nullopt, [session] { return familyHoldsKeys(session, QString()); });
        if (end.fate == change::Fate::Ended)
            co_return;
        if (end.fate != change::Fate::Done) {
            if (!end.told)
                failure = fate == change::Fate::Unknown && end.fate == change::Fate::Refused
                              ? change::toldText(end.fate, change.what())
                              : sent.value.message;
        } else if (fate == change::Fate::Done) {
            // An empty string, not an unset optional: it states that there are no keys. An unset
            // one would make authorKey() read the old author from the store.
            if (self)
                m_authorAccepted = QString();
            failure = co_await refreshFamily(nullptr, session);
            // As after a generation, the override is lifted once the store has been read again.
            if (self && failure.isEmpty())
                m_authorAccepted.reset();
            if (end.told || !session.current())
                failure.clear();
        }
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (self)
        endAction(failure);
}

// ------------------------------------------------------------------ views

void AdminInheritacePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    if (isCompact() != m_compact)
        redraw();
}

// Replaces the content with widgets built from the present state. Focus and scroll position are
// saved before the old widgets go and restored on the new ones.
void AdminInheritacePage::redraw()
{
    // Set first, because the builders below read m_compact for margins, sizes and the kind of
    // print button.
    m_compact = isCompact();
    // The control that had the keyboard focus gets it back by its name.
    QString focused;
    // The name is the link between old and new widgets, so a control must keep a stable objectName
    // to get its focus back. "print1", for example, is found again after a redraw; an unnamed
    // control is not.
    if (QWidget *f = focusWidget(); f && isAncestorOf(f))
        focused = f->objectName();
    if (m_loading) {
        if (!m_view) {
            m_view = buildLoading();
            m_root->addWidget(m_view);
        }
        return;
    }
    // The cast gives null while the loading view is still in place, which is then swapped for the
    // scroll area. Later redraws find the scroll area and change just its content.
    auto *scroll = qobject_cast<QScrollArea *>(m_view.data());
    if (!scroll) {
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
        }
        scroll = listScrollArea(QStringLiteral("inheritanceScroll"), guestPalette());
        m_view = scroll;
        m_root->addWidget(scroll);
    }
    // The old content goes once the event that redrew (a tap on one of its
    // buttons) has ended; the scroll position stays where it was.
    const int scrollY = scroll->verticalScrollBar()->value();
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    showListContent(scroll, centredColumn(buildContent(), columnMaxWidth, QStringLiteral("inheritanceColumn")),
                    scrollY);
    // Set again on the next turn of the event loop. A scroll bar clamps to its current range, so a
    // saved 300 would become 0 if the new content had not been laid out yet. With the scroll area
    // as context, the call is dropped if that is destroyed.
    QTimer::singleShot(0, scroll, [guard = QPointer<QScrollArea>(scroll), scrollY] {
        if (guard)
            guard->verticalScrollBar()->setValue(scrollY);
    });
    if (!focused.isEmpty())
        if (auto *w = scroll->widget()->findChild<QWidget *>(focused); w && w->isEnabled())
            w->setFocus(Qt::TabFocusReason);
}

QWidget *AdminInheritacePage::buildLoading()
{
    // A read that waits offers the way back out of the section (the page is
    // built once while it loads).
    return keykit::loadingView(guestPalette(), QStringLiteral("inheritanceLoading"), QStringLiteral("inheritanceLoader"),
                               [this] { AdminPage::leaveSection(this); });
}

QWidget *AdminInheritacePage::buildContent()
{
    const GuestPalette palette = guestPalette();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inheritanceContent"));
    auto *col = new QVBoxLayout(content);
    const int side = m_compact ? 12 : 20;
    col->setContentsMargins(side, 16, side, 32);
    col->setSpacing(16);
    const keykit::HeaderLook look{QStringLiteral("assets/images/badge.png"), m_compact ? 64 : 84,
                                  m_compact ? 19.0 : 22.0};
    col->addWidget(keykit::header(palette, look, inhT("title"), hasKeys() ? QString() : inhT("subtitle"),
                                  HelpTopic::inheritance));
    col->addWidget(statusCard());
    // The author sees this card whenever keys exist. m_key1 adds the time just after generating,
    // when the service has not answered and hasKeys() may still be false.
    if ((hasKeys() && isAuthor()) || m_key1)
        col->addWidget(certificatesCard());
    if (!m_shownKey1.keyText.isEmpty() || !m_shownKey2.keyText.isEmpty())
        col->addWidget(keysCard());
    // While a new pair waits for its reply on a family without keys, the introduction is therefore
    // shown together with the certificates and the key tiles.
    if (!hasKeys())
        col->addWidget(introCards());
    col->addStretch(1);
    return content;
}

QWidget *AdminInheritacePage::statusCard()
{
    const GuestPalette palette = guestPalette();
    const bool keys = hasKeys();
    const QColor color = keys ? okColor(palette) : warningColor(palette);
    auto *card = new GuestCard(palette.card, color, keykit::cardRadius);
    card->setObjectName(QStringLiteral("statusCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 20);
    col->setSpacing(14);
    const QString status = inhT(keys ? "keys_generated" : "keys_not_generated");
    card->setAccessibleName(status);
    QWidget *line = keykit::iconLine(palette, keys ? QStringLiteral("verified") : QStringLiteral("key_off"), status,
                                     color, 15.5, color, 700);
    line->setObjectName(QStringLiteral("status"));
    col->addWidget(line);
    // Shown when the family has keys that this page does not hold, so there are no print rows to
    // go with the status.
    if (keys && !m_key1) {
        QLabel *notice = guestTextLabel(inhT("keys_generated2"), guestFont(14, 400), palette.textSoft);
        notice->setObjectName(QStringLiteral("keysGenerated2"));
        notice->setAccessibleName(notice->text());
        col->addWidget(notice);
    }
    if (keys) {
        // A member no longer in the list gives an empty name.
        const QString name = sessionStore().getUser(authorKey()).name;
        auto *by = new QWidget;
        by->setObjectName(QStringLiteral("generatedBy"));
        by->setAccessibleName(inhT("generated_by") + name);
        auto *row = new QHBoxLayout(by);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new GuestTintedIcon(docsIcon(QStringLiteral("person")), 22, palette.textMuted), 0,
                       Qt::AlignVCenter);
        QLabel *text = guestTextLabel(inhT("generated_by") + name, guestFont(14, 500), palette.text);
        text->setObjectName(QStringLiteral("generatedByText"));
        row->addWidget(text, 1);
        col->addWidget(by);
    } else {
        auto *button = new GuestPrimaryButton(palette, inhT("generate_keys"), [this] { generate(); });
        button->setObjectName(QStringLiteral("generateKeys"));
        button->setAccessibleName(inhT("generate_keys"));
        button->setButtonIcon(keykit::icon(QStringLiteral("key")));
        button->setFixedWidth(260);
        button->setBusy(m_busy);
        // Disabled for members who are not admins and during an action. The grey colour below
        // marks the first case, and the busy state the second.
        button->setEnabled(m_isAdmin && !m_busy);
        if (!m_isAdmin)
            button->setColor(guestcolor::withOpacity(palette.textMuted, 0.35));
        col->addWidget(button, 0, Qt::AlignLeft);
    }
    if (!m_isAdmin) {
        QWidget *note = keykit::iconLine(palette, QStringLiteral("lock"), inhT("admin_only"), palette.textMuted, 13.5,
                                         palette.textMuted);
        note->setObjectName(QStringLiteral("adminOnly"));
        col->addWidget(note);
    }
    return card;
}

// Print rows appear for a pair held in memory; for keys known from the service alone, the card
// contains just the delete link.
QWidget *AdminInheritacePage::certificatesCard()
{
    const GuestPalette palette = guestPalette();
    QList<QWidget *> parts;
    if (m_key1) {
        for (int index = 0; index < 2; ++index) {
            const QString title = inhT(index == 0 ? "key_1_of_2" : "key_2_of_2");
            const QString label = inhT(index == 0 ? "print_first" : "print_second");
            auto *row = new QWidget;
            // Names count from 1 while printPdf() takes the index from 0: index 0 gives
            // "certificate1" and "print1" and prints m_key1.
            row->setObjectName(QStringLiteral("certificate%1").arg(index + 1));
            row->setAccessibleName(title);
            auto *r = new QHBoxLayout(row);
            r->setContentsMargins(0, 0, 0, 0);
            r->setSpacing(12);
            auto *number = new QLabel(QString::number(index + 1));
            number->setAlignment(Qt::AlignCenter);
            number->setFixedSize(32, 32);
            number->setFont(guestFont(14, 700));
            // The radius of 16px is half of the fixed 32 by 32 size, which makes the label a
            // circle.
            number->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:16px}")
                                      .arg(guestcolor::withOpacity(palette.accent, 0.18).name(QColor::HexArgb),
                                           palette.accent.name()));
            r->addWidget(number, 0, Qt::AlignVCenter);
            r->addWidget(guestTextLabel(title, guestFont(15, 600), palette.text), 1, Qt::AlignVCenter);
            QAbstractButton *print = nullptr;
            // The compact button shows an icon without text, so the accessible name and tooltip
            // set below carry its label.
            if (m_compact)
                print = new GuestIconButton(palette, keykit::icon(QStringLiteral("pdf")), 22, palette.link, 44, label,
                                            [this, index] { printPdf(index); });
            else
                print = new GuestSecondaryButton(palette, keykit::icon(QStringLiteral("pdf")), label,
                                                 [this, index] { printPdf(index); });
            print->setObjectName(QStringLiteral("print%1").arg(index + 1));
            print->setAccessibleName(label);
            print->setToolTip(label);
            print->setEnabled(!m_busy);
            r->addWidget(print, 0, Qt::AlignVCenter);
            parts.append(row);
        }
    }
    // A changed copy of the palette gives the delete link the error colour and leaves the other
    // parts of the card as they are.
    GuestPalette danger = palette;
    danger.link = palette.error;
    auto *remove = new GuestLinkButton(danger, inhT("delete_certificate"), [this] { askDelete(); },
                                       keykit::icon(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("deleteCertificates"));
    remove->setAccessibleName(inhT("delete_certificate"));
    remove->setEnabled(!m_busy);
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(remove, 0, Qt::AlignLeft);
    h->addStretch(1);
    parts.append(holder);
    QWidget *card = keykit::card(palette, parts, 14);
    card->setObjectName(QStringLiteral("certificatesCard"));
    // A name the card already has is kept; the delete label is the fallback.
    if (card->accessibleName().isEmpty())
        card->setAccessibleName(inhT("delete_certificate"));
    return card;
}

// Shows the readable texts for copying. They are set and cleared along with m_key1 and m_key2, so
// the card disappears once clearShownKeys() has run and the page is redrawn.
QWidget *AdminInheritacePage::keysCard()
{
    const GuestPalette palette = guestPalette();
    auto *card = new GuestCard(palette.card, palette.accent, keykit::cardRadius);
    card->setObjectName(QStringLiteral("keysCard"));
    card->setAccessibleName(inhT("print_now"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 20);
    col->setSpacing(14);
    col->addWidget(keykit::iconLine(palette, QStringLiteral("warning"), inhT("print_now"), warningColor(palette), 14.5,
                                    palette.text, 700));
    if (!m_shownKey1.keyText.isEmpty())
        col->addWidget(keykit::keyTile(palette, QStringLiteral("key"), inhT("key_1"), m_shownKey1.keyText,
                                       QStringLiteral("shownKey1"), inhT("copied")));
    if (!m_shownKey2.keyText.isEmpty())
        col->addWidget(keykit::keyTile(palette, QStringLiteral("key"), inhT("key_2"), m_shownKey2.keyText,
                                       QStringLiteral("shownKey2"), inhT("copied")));
    return card;
}

QWidget *AdminInheritacePage::introCards()
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("introCards"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QLabel *intro = guestTextLabel(inhT("intro"), guestFont(14.5, 400), palette.text);
    intro->setAccessibleName(intro->text());
    QWidget *introCard = keykit::card(palette, {intro});
    introCard->setObjectName(QStringLiteral("introCard"));
    col->addWidget(introCard);
    QLabel *steps = guestTextLabel(inhT("steps"), guestFont(14.5, 400), palette.text);
    steps->setAccessibleName(steps->text());
    QWidget *stepsCard = keykit::card(palette, {steps});
    stepsCard->setObjectName(QStringLiteral("stepsCard"));
    col->addWidget(stepsCard);
    // Another changed copy: the notice takes the warning colour as its accent, while the cards
    // above keep the normal one.
    GuestPalette tinted = palette;
    tinted.accent = warningColor(palette);
    auto *notes = new GuestNotice(tinted, keykit::icon(QStringLiteral("shield")), inhT("security_notes"));
    notes->setObjectName(QStringLiteral("securityNotes"));
    notes->setAccessibleName(inhT("security_notes"));
    col->addWidget(notes);
    return box;
}
