#include "app/admin/member_edit_page.h"

#include <algorithm>
#include <memory>

#include "app/admin/admin_family.h"
#include "app/admin/admin_page.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/change_pwd_page.h"
#include "app/doc/doc_editor_kit.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/text_editor2_page.h"
#include "app/tasks/task_list_widgets.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/kept_focus.h"
#include "widgets/list_screen.h"
#include "widgets/slow_read_note.h"
#include "widgets/take_picture_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MemoryDataProvider &editStore() { return MemoryDataProvider::instance(); }

QString editFailure(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The amber of a pending registration: lighter on dark designs.
QColor pendingAmber(const GuestPalette &palette)
{
    return palette.isDark ? QColor::fromRgba(0xFFFFC94D) : QColor::fromRgba(0xFFB7791F);
}

QColor faded(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// A box of one tint with a thin border of the same colour.
class TintBox : public QWidget {
public:
    TintBox(const QColor &colour, qreal fillAlpha, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(faded(colour, fillAlpha)), m_line(faded(colour, 0.35))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_line, 1));
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor m_fill;
    QColor m_line;
};

// The veil over the picture while it uploads.
class UploadVeil : public QWidget {
public:
    UploadVeil(int size, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("avatarVeil"));
        setFixedSize(size, size);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new GuestOrbitLoader(QColor(Qt::white), 32), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(QRectF(rect()));
    }
};

// A person chip in the design's chip colours.
class PersonChip : public QWidget {
public:
    PersonChip(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill)
    {
        setAccessibleName(text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 5, 12, 5);
        auto *label = new GuestText(text, guestFont(13, 600), ink);
        label->setMaxLines(1);
        label->setObjectName(QStringLiteral("chipText"));
        row->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    QColor m_fill;
};

QLabel *bodyText(const QString &text, const QColor &colour, qreal px = 14)
{
    return guestTextLabel(text, guestFont(px, 400), colour);
}

} // namespace

// ------------------------------------------------------------------ page

MemberEditPage::MemberEditPage(const UserModel &user, const FamilyMemberModel &member, QWidget *parent)
    : Page(parent), m_user(user.deepCopy()), m_member(member.deepCopy())
{
    setObjectName(QStringLiteral("MemberEditPage"));
    const GuestPalette pal = guestPalette();
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, pal.background);
    setPalette(bg);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // What the page starts from: a new member is active; the family's
    // memberships as they stand, for the two family rules.
    m_viewerIsAdmin = editStore().isCurrentUserAdmin();
    if (m_member.keyUser.isEmpty())
        m_member.isActive = true;
    for (const FamilyMemberModel &m : editStore().currentFamily().members)
        m_members.append(FamilyMemberModel{m.keyUser, m.admin, m.isActive});
    m_nameText = m_user.name;
    m_heldName = m_user.name;
    m_emailText = m_user.email;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_view && m_view->isAncestorOf(now))
            m_lastFocus = KeptFocus::of(m_view);
    });
    redraw();
    init();
}

bool MemberEditPage::isMe() const
{
    return m_user.keyUser == editStore().currentUser().keyUser;
}

bool MemberEditPage::isCompact() const
{
    const QWidget *w = window();
    return (w ? w->width() : width()) < compactBelow;
}

QString MemberEditPage::title() const
{
    if (isNew())
        return translate(QStringLiteral("new")) + QStringLiteral(" ") + translate(QStringLiteral("family_member"));
    return translate(QStringLiteral("edit"));
}

QCoro::Task<void> MemberEditPage::init()
{
    QPointer<MemberEditPage> self(this);
    const QString keyUser = m_user.keyUser;
    try {
        AppService app(this);
        if (!keyUser.isEmpty()) {
            // A check that could not be made leaves the registration unknown:
            // no invitation is offered on a guess.
            const std::optional<bool> registered = co_await app.isUserAuthenticatedChecked(keyUser);
            if (!self)
                co_return;
            m_registered = registered;
        }
        // Links that could not be read are never saved over: the save
        // would delete every stored link that the page does not hold.
        const api::ListResult<UserKeyPersonModel> links = co_await app.getUserKeyPersonsChecked();
        if (!self)
            co_return;
        m_personLinks.clear();
        m_linksRead = links.ok;
        m_linksFailure = links.message;
        if (links.ok) {
            for (const UserKeyPersonModel &link : links.items)
                if (link.keyUser == keyUser)
                    m_personLinks.append(link);
            m_openedLinks = m_personLinks;
        } else {
            displayErrorMessage(links.message);
        }
    } catch (const std::exception &e) {
        qWarning("MemberEditPage: the member's registration or links could not be read");
        displayErrorMessage(editFailure(e));
    }
    if (!self)
        co_return;
    m_loading = false;
    redraw();
    emit loaded();
}

void MemberEditPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    if (!m_loading && isCompact() != m_compactShown)
        redraw();
}

// ------------------------------------------------------------------ edits

void MemberEditPage::setFlag(bool admin, bool on)
{
    for (FamilyMemberModel &m : m_members)
        if (m.keyUser == m_user.keyUser)
            (admin ? m.admin : m.isActive) = on;
    (admin ? m_member.admin : m_member.isActive) = on;
    m_edits.set(admin ? "admin" : "isActive");
    redraw();
}

void MemberEditPage::setAdmin(bool on)
{
    setFlag(true, on);
}

void MemberEditPage::setActive(bool on)
{
    setFlag(false, on);
}

void MemberEditPage::clearAvatar()
{
    m_user.avatar.keyImage.clear();
    m_user.avatar.keyImageThumbnail.clear();
    m_edits.set("avatar");
    redraw();
}

void MemberEditPage::uploadAvatar()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    QPointer<MemberEditPage> self(this);
    QPointer<Navigator> navigator(nav);
    auto *picker = new TakePictureWidget(translate(QStringLiteral("upload_picture_title")),
                                         translate(QStringLiteral("upload_picture_desc")),
                                         [self, navigator](const QByteArray &bytes, const QString &fileName) {
                                             if (navigator)
                                                 navigator->pop();
                                             if (self)
                                                 self->runUpload(bytes, fileName);
                                         });
    nav->push(picker);
}

QCoro::Task<void> MemberEditPage::runUpload(QByteArray bytes, QString fileName)
{
    QPointer<MemberEditPage> self(this);
    m_uploadingAvatar = true;
    redraw();
    try {
        // A change of the member, in the session of the press, after any
        // earlier change of the member has ended; the editor's until it went
        // out. Nothing reads whether a picture was stored.
        change::Change change(QStringLiteral("member:") + (m_user.keyUser.isEmpty() ? m_user.email : m_user.keyUser),
                              change::what("member_picture", m_user.name), QPointer<QObject>(this));
        if (co_await change.turn()) {
            const api::Checked<ApiPostImageModel> sent = co_await change.app().postImageChecked(bytes, fileName);
            const change::Settled end = co_await change::settle(change, change.note(sent), sent.message, std::nullopt);
            if (end.fate == change::Fate::Done) {
                if (self) {
                    m_user.avatar.keyImage = sent.value.keyImage;
                    m_user.avatar.keyImageThumbnail = sent.value.keyImageThumbnail;
                    m_edits.set("avatar");
                }
            } else if (!end.told) {
                displayErrorMessage(sent.value.message);
            }
        }
    } catch (const std::exception &e) {
        qWarning("MemberEditPage: the picture could not be uploaded");
        displayErrorMessage(editFailure(e));
    }
    if (!self)
        co_return;
    m_uploadingAvatar = false;
    redraw();
    emit avatarFinished();
}

void MemberEditPage::editPersonalInfo()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    QPointer<MemberEditPage> self(this);
    // The text is the member's once the member edited it there: one
    // validated untouched may have been rewritten by the editor's box.
    auto touched = std::make_shared<bool>(false);
    auto *editor = new TextEditor2Page(translate(QStringLiteral("edit_personal_info")), m_user.personalinfo,
                                       [self, touched](const QString &text) {
                                           if (!self || !*touched)
                                               return;
                                           self->m_user.personalinfo = text;
                                           self->m_edits.set("personalinfo");
                                           self->redraw();
                                       });
    connect(editor, &TextEditor2Page::edited, this, [touched] { *touched = true; });
    nav->push(editor);
}

void MemberEditPage::editPersons()
{
    runEditPersons();
}

QCoro::Task<void> MemberEditPage::runEditPersons()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<MemberEditPage> self(this);
    QStringList keys;
    for (const UserKeyPersonModel &link : std::as_const(m_personLinks))
        keys.append(link.keyPerson);
    const DesignModel &design = guestDesign();
    auto *picker = new EditList2Page(translate(QStringLiteral("persons")), keys, QStringLiteral("persons"),
                                     design.personsColor, design.chipTextColor);
    const std::optional<QStringList> chosen = co_await nav->push<QStringList>(picker, Transition::fade(300));
    if (!chosen || !self)
        co_return;
    // The member's additions and removals: all that a save sends of the
    // links.
    m_edits.picked("persons", keys, *chosen);
    // The returned order; a person that already had a link keeps it.
    QList<UserKeyPersonModel> rebuilt;
    for (const QString &key : *chosen) {
        const auto kept = std::find_if(m_personLinks.cbegin(), m_personLinks.cend(),
                                       [&](const UserKeyPersonModel &l) { return l.keyPerson == key; });
        if (kept != m_personLinks.cend())
            rebuilt.append(*kept);
        else
            rebuilt.append(UserKeyPersonModel{QString(), editStore().currentFamily().keyFamily, m_user.keyUser, key});
    }
    m_personLinks = rebuilt;
    redraw();
}

void MemberEditPage::openChangePassword()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(new ChangePwdPage(), Transition::fade(300));
}

// ------------------------------------------------------------------ invitation

void MemberEditPage::sendInvitation()
{
    if (m_sendingInvitation)
        return;
    runInvitation();
}

QCoro::Task<void> MemberEditPage::runInvitation()
{
    QPointer<MemberEditPage> self(this);
    m_sendingInvitation = true;
    const QString typedName = m_nameText;
    const QString logged = QStringLiteral("[ADMIN_MSG04]: ") + m_user.name;
    try {
        // A change of the member, in the session of the press, after any
        // earlier change of the member has ended. Its entry is logged once
        // the service holds it; nothing reads whether an invitation went.
        change::Change change(QStringLiteral("member:") + m_user.keyUser, change::what("member_invite", m_user.name),
                              QPointer<QObject>(this));
        if (co_await change.turn()) {
            const api::Checked<ApiMessageModel> sent = co_await change.app().sendInvitationChecked(m_user.keyUser);
            const change::Fate fate = change.note(sent);
            // Logged only when the service said it sent it: a refusal was
            // not sent, and nothing can tell whether one whose answer was
            // lost went.
            const change::Settled end = co_await change::settle(
                change, fate, sent.message,
                fate == change::Fate::Done
                    ? std::optional<change::LogEntry>(change::LogEntry{logged, QStringLiteral("[ADMIN]"), {}})
                    : std::nullopt);
            if (!end.told) {
                if (end.fate == change::Fate::Done)
                    displaySuccessMessage(
                        translate(QStringLiteral("send_invitation_mesage")).replace(QStringLiteral("[x]"), typedName));
                else
                    displayErrorMessage(sent.value.message);
            }
        }
    } catch (const std::exception &e) {
        qWarning("MemberEditPage: the invitation could not be sent");
        displayErrorMessage(editFailure(e));
    }
    if (!self)
        co_return;
    m_sendingInvitation = false;
    emit invitationFinished();
}

// ------------------------------------------------------------------ save

void MemberEditPage::submit()
{
    if (m_saving || m_loading)
        return;
    // The fields as typed: neither trimmed nor changed in case.
    m_nameError.reset();
    m_emailError.reset();
    if (m_nameText.isEmpty())
        m_nameError = translate(QStringLiteral("name_required_error"));
    else if (hasControlCharacter(m_nameText))
        m_nameError = translate(QStringLiteral("name_control_error"));
    else if (isNameTooLong(m_nameText))
        m_nameError = translate(QStringLiteral("name_length_error")).replace(QStringLiteral("{max}"), QString::number(kMaxNameLength));
    if (m_emailText.isEmpty())
        m_emailError = translate(QStringLiteral("email_required_error"));
    else if (!isValidEmail(m_emailText))
        m_emailError = translate(QStringLiteral("email_invalid_error"));
    redraw();
    const bool anyAdmin = std::any_of(m_members.cbegin(), m_members.cend(), [](const FamilyMemberModel &m) { return m.admin; });
    const bool anyActive =
        std::any_of(m_members.cbegin(), m_members.cend(), [](const FamilyMemberModel &m) { return m.isActive; });
    if (!anyAdmin) {
        displayErrorMessage(translate(QStringLiteral("one_admin_required_error")));
        return;
    }
    if (!anyActive) {
        displayErrorMessage(translate(QStringLiteral("one_active_member_required_error")));
        return;
    }
    // The read-only box of a stored address is easy to miss: its refusal is
    // told as well.
    if (m_emailError && !isNew())
        displayErrorMessage(*m_emailError);
    if (m_nameError || m_emailError)
        return;
    runSubmit();
}

namespace {
constexpr DetachedStarter detachedEdit{"MemberEditPage"};

// What a save sends of the person links: the member's own acts, nothing
// else. A row the member never touched sends no link request, so another
// administrator's links, added or removed while the editor was open, stay
// as the service holds them.
struct LinkActs {
    // The member made an administrator by this save (the member's switch):
    // the links the editor read are deleted. Links added since by another
    // administrator are not the editor's and stay.
    QList<UserKeyPersonModel> dropped;
    // The persons the member added to / removed from the links in the
    // picker, applied to the links as the service holds them at the send.
    QStringList added;
    QStringList removed;
    bool any() const { return !dropped.isEmpty() || !added.isEmpty() || !removed.isEmpty(); }
};

// How a save's person links ended.
struct LinksEnd {
    bool wentOut = false; // a change of a link went out
    bool allDone = true;  // every change of a link asked was done
    bool anyDone = false; // at least one may have been done
    bool unknown = false; // one went out and its result is not known
    QStringList posted;   // the persons whose links were posted
    QStringList deleted;  // the keys of the links deleted
};

// Sends the member's acts on the person links: the dropped links deleted;
// else, against the links the service holds for the member now (read
// here), each added person without a link posted and each held link of a
// removed person deleted. Nothing else is posted or deleted.
QCoro::Task<LinksEnd> savePersonLinks(change::Change &run, LinkActs acts, QString keyUser, QString keyFamily)
{
    LinksEnd out;
    const auto note = [&](const api::Checked<ApiMessageModel> &reply) {
        const change::Fate fate = run.note(reply);
        out.allDone = out.allDone && fate == change::Fate::Done;
        out.anyDone = out.anyDone || change::mayBeDone(fate);
        out.unknown = out.unknown || fate == change::Fate::Unknown;
        out.wentOut = out.wentOut || change::wentOut(fate);
    };
    if (!acts.dropped.isEmpty()) {
        for (const UserKeyPersonModel &link : std::as_const(acts.dropped))
            if (!link.keyUserKeyPerson.isEmpty() && !run.stopped()) {
                out.deleted.append(link.keyUserKeyPerson);
                note(co_await run.app().deleteUserKeyPersonChecked(link.keyUserKeyPerson));
            }
        co_return out;
    }
    // Without the stored links nothing is posted or deleted: a guess would
    // add a link twice or miss one another administrator made meanwhile.
    const api::ListResult<UserKeyPersonModel> read = co_await run.app().getUserKeyPersonsChecked();
    if (!read.ok) {
        out.allDone = false;
        co_return out;
    }
    QList<UserKeyPersonModel> held;
    for (const UserKeyPersonModel &link : read.items)
        if (link.keyUser == keyUser && link.keyFamily == keyFamily)
            held.append(link);
    const auto holds = [&held](const QString &keyPerson) {
        return std::any_of(held.cbegin(), held.cend(), [&](const UserKeyPersonModel &l) { return l.keyPerson == keyPerson; });
    };
    for (const QString &person : std::as_const(acts.added))
        if (!holds(person) && !run.stopped()) {
            out.posted.append(person);
            note(co_await run.app().postUserKeyPersonChecked(UserKeyPersonModel{QString(), keyFamily, keyUser, person}));
        }
    for (const UserKeyPersonModel &link : std::as_const(held))
        if (acts.removed.contains(link.keyPerson) && !run.stopped()) {
            out.deleted.append(link.keyUserKeyPerson);
            note(co_await run.app().deleteUserKeyPersonChecked(link.keyUserKeyPerson));
        }
    co_return out;
}

// After a save: the family and the members read again (no owner, a short
// bound), then the signed-in member's own record taken from them when the
// save was theirs. Gives the reason of a read that failed, or nothing.
QCoro::Task<QString> readAgainAfterSave(UserModel user)
{
    const api::SessionMark session;
    const QString failure = co_await AdminFamily::readFamilyAgain();
    if (!session.current())
        co_return QString();
    MemoryDataProvider &store = editStore();
    if (!user.keyUser.isEmpty() && user.keyUser == store.currentUser().keyUser) {
        UserModel reread = store.getUser(user.keyUser);
        store.setCurrentUser(reread.keyUser.isEmpty() ? user : reread);
    }
    co_return failure;
}

// What the service holds of a save whose result is not known, read back
// into the store (the family and the members) with no owner: whether the
// member's record holds every field it sent (name, e-mail, administrator
// and active flags), and whether the person links are as the save asked
// (each posted person linked, each deleted link gone); nothing for what
// could not be read.
struct ReadBack {
    std::optional<bool> record;
    std::optional<bool> links;
};
QCoro::Task<ReadBack> readSaveBack(UserModel user, FamilyMemberModel member, QStringList posted, QStringList deleted,
                                   bool linksAsked)
{
    ReadBack out;
    // Every read in the session of the save.
    const api::SessionMark session;
    const QString failure = co_await readAgainAfterSave(user);
    MemoryDataProvider &store = editStore();
    if (failure.isEmpty()) {
        UserModel held;
        for (const UserModel &u : store.users())
            if (user.keyUser.isEmpty() ? u.email == user.email : u.keyUser == user.keyUser)
                held = u;
        const FamilyMemberModel flags = held.keyUser.isEmpty() ? FamilyMemberModel{} : store.getFamilyMember(held.keyUser);
        out.record = !held.keyUser.isEmpty() && held.name == user.name && held.email == user.email
                     && flags.keyUser == held.keyUser && flags.admin == member.admin
                     && flags.isActive == member.isActive;
        user.keyUser = held.keyUser;
    }
    if (!linksAsked)
        co_return out;
    const api::ListResult<UserKeyPersonModel> read = co_await change::readBack(session).getUserKeyPersonsChecked();
    if (read.ok && !user.keyUser.isEmpty()) {
        QStringList heldPersons, heldKeys;
        for (const UserKeyPersonModel &l : read.items)
            if (l.keyUser == user.keyUser) {
                heldPersons.append(l.keyPerson);
                heldKeys.append(l.keyUserKeyPerson);
            }
        bool asked = true;
        for (const QString &person : std::as_const(posted))
            asked = asked && heldPersons.contains(person);
        for (const QString &key : std::as_const(deleted))
            asked = asked && !heldKeys.contains(key);
        out.links = asked;
    }
    co_return out;
}
} // namespace

void MemberEditPage::endSaving()
{
    m_saving = false;
    for (const QPointer<GuestPrimaryButton> &b : std::as_const(m_submitButtons))
        if (b)
            b->setBusy(false);
    emit saveFinished();
}

QCoro::Task<void> MemberEditPage::runSubmit()
{
    QPointer<MemberEditPage> self(this);
    QPointer<Navigator> navigator(Navigator::of(this));
    m_saving = true;
    for (const QPointer<GuestPrimaryButton> &b : std::as_const(m_submitButtons))
        if (b)
            b->setBusy(true);
    try {
        // A failed creation followed by a retry on this page is an update.
        const bool creation = m_member.keyUser.isEmpty();
        if (creation)
            m_member.keyUser = generateKey();
        m_user.name = m_nameText;
        m_user.email = m_emailText;
        m_user.dateLastUpdate = DateTime::nowLocal();
        // The member's edit; once the save's turn comes, applied onto the
        // member as the service holds it.
        const change::Edits edits = m_edits;
        const UserModel edited = m_user;
        const FamilyMemberModel editedMember = m_member;
        UserModel user = edited;
        FamilyMemberModel member = editedMember;
        // The person links the save sends: only the member's acts on them.
        // Links that could not be read when the page opened are never
        // written (the picker was not offered).
        LinkActs linkActs;
        if (m_linksRead) {
            if (edits.has("admin") && editedMember.admin) {
                linkActs.dropped = m_openedLinks;
            } else {
                linkActs.added = edits.added("persons");
                linkActs.removed = edits.removed("persons");
            }
        }
        const bool linksAsked = linkActs.any();
        const change::LogEntry entry{
            (creation ? QStringLiteral("[ADMIN_MSG02]: ") : QStringLiteral("[ADMIN_MSG03]: ")) + user.name,
            QStringLiteral("[ADMIN]"), {}};
        const QString what = change::what("member_save", user.name);
        // The save is one change of the member: the editor's until its first
        // change went out, then finished without it; in the session of the
        // press, after any earlier change of the member has ended.
        change::Change run(QStringLiteral("member:") + (user.keyUser.isEmpty() ? user.email : user.keyUser), what,
                           QPointer<QObject>(this));
        run.setHeldName(change::what("member_save", m_heldName));
        if (!co_await run.turn()) {
            if (self)
                endSaving();
            co_return;
        }
        // What goes: the member's record as the service sent it (every key,
        // unknown ones too, each value in its own spelling) with only the
        // fields the member set written over it, and the flags as held with
        // the member's switches. A new member is the editor's record.
        Json body = RecordBody::of(edited).json();
        // An edit is built on the member as the service holds it now (the
        // store's copy may be behind: another administrator's change, one of
        // this editor's saves whose result stayed unknown): the family and
        // the members are read first, and every field the member set since
        // the editor opened is written onto the record as held; the others
        // go back as the service holds them. When they cannot be read nothing
        // is sent, the reason shows and the edit stays.
        if (!user.keyUser.isEmpty()) {
            const change::Built<change::HeldMember> built = co_await change::buildBody(
                run, change::memberReader(user.keyUser),
                [edits, editedJson = edited.toJson()](RecordBody &held, const change::HeldMember &) {
                    for (const char *field : {"name", "email", "personalinfo", "avatar"})
                        edits.take(held, editedJson, field);
                });
            // Left meanwhile: nothing was sent, nor is.
            if (!self)
                co_return;
            if (!built.record) {
                // Nothing was sent: the members could not be read (the
                // reason shows), or the member is no longer held (deleted
                // meanwhile; the change piece told it by name).
                displayErrorMessage(built.message);
                endSaving();
                co_return;
            }
            body = built.body;
            user = built.record->user;
            // A member the family does not list has no flags held: the
            // editor's go.
            if (built.record->flags) {
                member = *built.record->flags;
                edits.take(member, editedMember, &FamilyMemberModel::admin, "admin");
                edits.take(member, editedMember, &FamilyMemberModel::isActive, "isActive");
            }
        }
        LinksEnd linksEnd;
        if (linksAsked)
            linksEnd = co_await savePersonLinks(run, std::move(linkActs), user.keyUser,
                                                editStore().currentFamily().keyFamily);
        // Left before anything went out: nothing more is sent.
        if (run.stopped()) {
            co_return;
        }
        const api::Checked<ApiMessageModel> sent =
            co_await run.app().postUserChecked(member.isActive, member.admin, body);
        change::Fate record = run.note(sent);
        // Signed out meanwhile: nothing more of it is read, logged or told.
        if (!run.current()) {
            co_await change::settle(run, change::Fate::Ended, {}, std::nullopt);
            co_return;
        }
        bool linksDone = linksEnd.allDone;
        bool linksMaybe = linksEnd.anyDone;
        ApiMessageModel reply = sent.value;
        if (record == change::Fate::Unknown || linksEnd.unknown) {
            // Decided by what the service holds of every field the save
            // changed, read back into the store.
            const ReadBack back =
                co_await readSaveBack(user, member, linksEnd.posted, linksEnd.deleted, linksAsked);
            if (record == change::Fate::Unknown && back.record) {
                record = *back.record ? change::Fate::Done : change::Fate::Refused;
                reply.error = !*back.record;
                // Decided: the lost reply's text no longer applies.
                reply.message.clear();
            }
            if (linksEnd.unknown && back.links) {
                linksDone = *back.links;
                linksMaybe = *back.links;
            }
        }
        const bool recordDone = record == change::Fate::Done;
        // The whole save's end: done, partly done, not done or not known.
        change::Fate whole = record;
        QString detail = reply.message;
        if (recordDone && linksAsked && !linksDone) {
            whole = change::Fate::Partly;
            detail = translate(QStringLiteral("persons_not_saved"));
        } else if (!recordDone && record != change::Fate::Unknown && linksMaybe) {
            whole = change::Fate::Partly;
            // An administrator's links are all removed: saved, that means the
            // member now sees every document.
            // Links that ended known, some done and some not, were partly
            // changed; one whose end is not known may have been.
            detail = translate(!linksDone && linksEnd.unknown ? QStringLiteral("links_maybe_record_not")
                               : !linksDone                   ? QStringLiteral("links_partly_record_not")
                               : member.admin                 ? QStringLiteral("links_removed_record_not")
                                                              : QStringLiteral("links_saved_record_not"))
                     + (reply.message.isEmpty() ? QString() : QLatin1Char(' ') + reply.message);
        } else if (record == change::Fate::NotSent && run.wentOut()) {
            whole = change::Fate::Partly;
            detail = translate(QStringLiteral("links_maybe_record_not"));
        }
        if (recordDone) {
            // The family and the members are read again without holding
            // anyone. Only a save that ends while the editor is still what
            // the member sees opens the menu again, at once: the family page
            // opened there takes that read as its load (not read twice) and
            // tells how it ended. One that ends after the member went
            // elsewhere (back, another destination, the lock screen) moves
            // no one: a notice tells it where the member is, and the family
            // list redraws from the store in place.
            QCoro::Task<QString> reread = readAgainAfterSave(user);
            // An editor the member has left: the store holds the saved member
            // before the member hears of it.
            std::optional<QString> readFailure;
            if (!(self && navigator && navigator->isOnTop(self)))
                readFailure = co_await std::move(reread);
            const change::Settled end = co_await change::settle(run, whole, detail, entry);
            const bool leave = !end.told && self && navigator && navigator->isOnTop(self);
            if (leave) {
                // The family page opened now takes the read under way as its
                // load, and tells its end.
                if (!readFailure)
                    detachedEdit([](QCoro::Task<QString> t) -> QCoro::Task<void> { co_await t; }(std::move(reread)),
                                 "family read after a save");
                // The menu's account card shows one's own saved record at
                // once; the record read again replaces it when it comes.
                if (!user.keyUser.isEmpty() && user.keyUser == editStore().currentUser().keyUser)
                    editStore().setCurrentUser(user);
                navigator->replaceAll(new AdminPage(QStringLiteral("family")), Transition::fade(500));
                // The save counts; links that the service refused would otherwise
                // leave the member seeing documents meant to be hidden, unseen.
                if (whole == change::Fate::Partly)
                    displayErrorMessage(translate(QStringLiteral("persons_not_saved")));
                co_return;
            }
            // Nobody waits on this page: the editor that the member may come
            // back to learns the saved member's key from the reads.
            if (!readFailure)
                readFailure = co_await std::move(reread);
            MemoryDataProvider &store = editStore();
            if (!end.told) {
                if (whole == change::Fate::Done)
                    displaySuccessMessage(
                        translate(QStringLiteral("member_saved")).replace(QStringLiteral("{name}"), user.name));
                else
                    displayErrorMessage(translate(QStringLiteral("persons_not_saved")));
            }
            // Told after the save's notice, which it replaces: the members
            // shown may be those from before the save.
            displayErrorMessage(*readFailure);
            if (!self)
                co_return;
            // The editor is still under another page: it now edits the saved
            // member, so that a second save updates rather than creates again
            // and sends only what is changed after this save.
            m_edits = change::Edits();
            m_openedLinks = m_personLinks;
            if (m_user.keyUser.isEmpty())
                for (const UserModel &u : store.users())
                    if (!u.keyUser.isEmpty() && u.email == user.email) {
                        m_user.keyUser = u.keyUser;
                        m_member.keyUser = u.keyUser;
                        break;
                    }
            m_saving = false;
            redraw();
            emit saveFinished();
            co_return;
        }
        // Not saved, or not known: what went out is read into the store all
        // the same, so that what is shown is what the service holds.
        if (run.wentOut())
            detachedEdit([](QCoro::Task<QString> t) -> QCoro::Task<void> { co_await t; }(readAgainAfterSave(user)),
                         "family read after a save not done");
        const change::Settled end = co_await change::settle(run, whole, detail, entry);
        if (!end.told) {
            // A record the members read back shows not saved has no text of
            // its own any more: the rule's "not done" says it.
            if (whole == change::Fate::Partly || reply.message.isEmpty())
                displayErrorMessage(change::toldText(whole, what, detail));
            else
                displayErrorMessage(reply.message);
        }
    } catch (const std::exception &e) {
        qWarning("MemberEditPage: the member could not be saved");
        displayErrorMessage(editFailure(e));
    }
    if (!self)
        co_return;
    endSaving();
}

// ------------------------------------------------------------------ views

GuestPrimaryButton *MemberEditPage::submitButton(const QString &name)
{
    const QString label = translate(QStringLiteral("submit_button"));
    auto *button = new GuestPrimaryButton(guestPalette(), label, [this] { submit(); });
    button->setObjectName(name);
    button->setAccessibleName(label);
    button->setButtonIcon(guestIcon(QStringLiteral("check")));
    button->setBusy(m_saving);
    m_submitButtons.append(button);
    return button;
}

QWidget *MemberEditPage::topBar()
{
    GuestPrimaryButton *submit = nullptr;
    if (!m_loading) {
        submit = submitButton(QStringLiteral("submitTop"));
        // As wide as its label needs, at least the bar's usual width.
        submit->setFixedWidth(std::max(isCompact() ? 130 : 170, submit->sizeHint().width()));
    }
    return adminTopBar(guestPalette(), title(), this, submit);
}

void MemberEditPage::redraw()
{
    // The focused control (a field with its cursor, a switch, a link) and
    // the scroll position stay across the redraw: a flip of a switch below
    // the fold, or a return from a page opened here, leaves the member where
    // they were.
    KeptFocus focus = KeptFocus::of(m_view);
    // Under another page (the personal-information editor calls back
    // before it closes) the control that had the focus last takes it again
    // when the page shows.
    if (focus.isEmpty() && !isVisible())
        focus = m_lastFocus;
    m_submitButtons.clear();
    m_compactShown = isCompact();
    const GuestPalette pal = guestPalette();
    if (m_loading || !m_view || !m_scroll) {
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
        }
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("memberEditView"));
        auto *col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        m_topBar = topBar();
        col->addWidget(m_topBar);
        if (m_loading) {
            // A load that waits offers the top bar's Back, which drops its
            // reads with the page. Nothing redraws the page while it loads,
            // so the wait runs under the one loader.
            col->addWidget(SlowReadNote::centredLoader(new GuestOrbitLoader(pal.accent, 56),
                                                       QStringLiteral("memberEditLoading"), SlowReadNote::Way::back,
                                                       [this] { adminBack(this); }),
                           1);
        } else {
            m_scroll = listScrollArea(QStringLiteral("memberEditScroll"), pal);
            showListContent(m_scroll, buildColumn(), 0);
            col->addWidget(m_scroll, 1);
        }
        m_view = view;
        m_root->addWidget(view);
        view->show();
        focus.restoreIn(view);
        return;
    }
    // The frame stays; the top bar and the column are made again.
    auto *col = static_cast<QVBoxLayout *>(m_view->layout());
    QWidget *oldBar = m_topBar;
    m_topBar = topBar();
    col->insertWidget(0, m_topBar);
    if (oldBar) {
        oldBar->hide();
        oldBar->setParent(nullptr);
        oldBar->deleteLater();
    }
    const int scrollY = m_scroll->verticalScrollBar()->value();
    const int oldHeight = m_scroll->widget() ? m_scroll->widget()->height() : 0;
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget *content = buildColumn();
    // Under a member who scrolled, the column does not get shorter (a flip
    // of "Administrator" hides the people row): what they just clicked stays
    // where it was instead of the column sliding down by what it lost.
    if (scrollY > 0)
        content->setMinimumHeight(oldHeight);
    showListContent(m_scroll, content, scrollY);
    // Heights that settle once the new column is laid out may have held the
    // bar short of where it was.
    QTimer::singleShot(0, m_scroll, [guard = QPointer<QScrollArea>(m_scroll), scrollY] {
        if (guard && guard->verticalScrollBar()->value() != scrollY)
            guard->verticalScrollBar()->setValue(scrollY);
    });
    focus.restoreIn(m_view);
}

QWidget *MemberEditPage::buildColumn()
{
    const GuestPalette pal = guestPalette();
    auto *column = new QWidget;
    auto *cards = new QVBoxLayout(column);
    const int side = m_compactShown ? 12 : 24;
    cards->setContentsMargins(side, 18, side, 28);
    cards->setSpacing(14);
    cards->addWidget(profileCard());
    if (!isNew() && m_registered == false)
        cards->addWidget(invitationCard());
    if (!isNew())
        cards->addWidget(personalInfoCard());
    if (m_viewerIsAdmin)
        cards->addWidget(accessCard());
    if (isMe()) {
        auto *tile = new GuestActionTile(pal, adminIcon(QStringLiteral("password")),
                                         translate(QStringLiteral("change_password_button")),
                                         [this] { openChangePassword(); });
        tile->setObjectName(QStringLiteral("changePassword"));
        tile->setAccessibleName(translate(QStringLiteral("change_password_button")));
        cards->addWidget(tile);
    }
    if (isNew())
        cards->addWidget(newMemberHelp());
    cards->addSpacing(6);
    cards->addWidget(submitButton(QStringLiteral("submitBottom")));
    cards->addStretch(1);
    m_column = column;
    return centredColumn(column, columnMaxWidth, QStringLiteral("memberEditColumn"));
}

QWidget *MemberEditPage::profileCard()
{
    const GuestPalette pal = guestPalette();
    auto *card = new AdminCard(pal, adminIcon(QStringLiteral("person")), translate(QStringLiteral("profile_title")));
    card->setObjectName(QStringLiteral("profileCard"));
    QBoxLayout *content = card->content();

    auto *avatarRow = new QHBoxLayout;
    avatarRow->setSpacing(18);
    constexpr int side = 96;
    auto *holder = new QWidget;
    holder->setFixedSize(side + 6, side + 6);
    const QString shownKey = m_user.avatar.keyImage.isEmpty() ? QString() : m_user.avatar.keyImageThumbnail;
    auto *avatar = new MemberAvatar(shownKey, side, holder);
    avatar->setObjectName(QStringLiteral("avatar"));
    if (m_uploadingAvatar)
        new UploadVeil(side, holder);
    const QString uploadText = translate(QStringLiteral("upload_avatar_button"));
    // The round camera button on the picture's corner does nothing while an
    // upload runs.
    auto *camera = new AdminTapBox(pal, uploadText, [this] {
        if (!m_uploadingAvatar)
            uploadAvatar();
    }, 17, holder);
    camera->setObjectName(QStringLiteral("cameraButton"));
    camera->setToolTip(uploadText);
    // It looks as unavailable as it is while an upload runs.
    camera->setEnabled(!m_uploadingAvatar);
    camera->setFill(m_uploadingAvatar ? faded(pal.button, 0.4) : pal.button, pal.card);
    camera->setFixedSize(34, 34);
    auto *cameraIcon = new GuestTintedIcon(adminIcon(QStringLiteral("camera")), 18,
                                           m_uploadingAvatar ? faded(pal.onButton, 0.5) : pal.onButton, camera);
    cameraIcon->move(8, 8);
    camera->move(side + 6 - 34, side + 6 - 34);
    avatarRow->addWidget(holder, 0, Qt::AlignVCenter);
    auto *links = new QVBoxLayout;
    links->setSpacing(6);
    auto *upload = new GuestLinkButton(pal, uploadText, [this] { uploadAvatar(); }, adminIcon(QStringLiteral("camera")));
    upload->setObjectName(QStringLiteral("uploadAvatar"));
    upload->setAccessibleName(uploadText);
    links->addWidget(upload, 0, Qt::AlignLeft);
    if (!m_user.avatar.keyImage.isEmpty()) {
        const QString clearText = translate(QStringLiteral("clear_avatar_button"));
        GuestPalette danger = pal;
        danger.link = pal.error;
        auto *clear = new GuestLinkButton(danger, clearText, [this] { clearAvatar(); }, adminIcon(QStringLiteral("delete")));
        clear->setObjectName(QStringLiteral("clearAvatar"));
        clear->setAccessibleName(clearText);
        links->addWidget(clear, 0, Qt::AlignLeft);
    }
    avatarRow->addLayout(links, 1);
    content->addLayout(avatarRow);

    GuestFieldOptions nameOptions;
    nameOptions.icon = adminIcon(QStringLiteral("person"));
    nameOptions.textCapitalization = GuestCapitalization::words;
    nameOptions.keyboardType = GuestKeyboard::name;
    nameOptions.errorText = m_nameError;
    auto *name = new GuestField(pal, translate(QStringLiteral("member_name_label")), nameOptions);
    name->setObjectName(QStringLiteral("nameField"));
    name->setText(m_nameText);
    QPointer<GuestField> nameGuard(name);
    // The fields' callbacks come from the member's acts only (typed, pasted,
    // set by a screen reader): each marks its field as part of the edit.
    name->setOnChanged([this, nameGuard](const QString &text) {
        m_nameText = text;
        m_edits.set("name");
        if (m_nameError) {
            m_nameError.reset();
            if (nameGuard)
                nameGuard->setErrorText(std::nullopt);
        }
    });
    content->addWidget(name);

    if (!isNew()) {
        auto *box = new TintBox(pal.textMuted, 0.08);
        box->setObjectName(QStringLiteral("emailBox"));
        box->setAccessibleName(translate(QStringLiteral("email_label")));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("mail")), 20, pal.textMuted));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(guestTextLabel(translate(QStringLiteral("email_label")), guestFont(12, 600), pal.textMuted));
        auto *value = new GuestText(m_emailText.isEmpty() ? QStringLiteral("—") : m_emailText, guestFont(15, 500),
                                    pal.text);
        value->setObjectName(QStringLiteral("emailValue"));
        value->setMaxLines(1);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("lock")), 18, pal.textMuted));
        content->addWidget(box);
        // A stored address that fails the check stops the save: it says so here.
        if (m_emailError) {
            QLabel *error = bodyText(*m_emailError, pal.error, 13);
            error->setObjectName(QStringLiteral("emailError"));
            error->setAccessibleName(*m_emailError);
            content->addWidget(error);
        }
        content->addWidget(bodyText(translate(QStringLiteral("email_info_text")), pal.textMuted, 13));
    } else {
        GuestFieldOptions emailOptions;
        emailOptions.icon = adminIcon(QStringLiteral("mail"));
        emailOptions.keyboardType = GuestKeyboard::emailAddress;
        emailOptions.textCapitalization = GuestCapitalization::none;
        emailOptions.supportText = translate(QStringLiteral("email_info_text"));
        emailOptions.errorText = m_emailError;
        emailOptions.onSubmitted = [this](const QString &) { submit(); };
        auto *email = new GuestField(pal, translate(QStringLiteral("email_label")), emailOptions);
        email->setObjectName(QStringLiteral("emailField"));
        email->setText(m_emailText);
        QPointer<GuestField> emailGuard(email);
        email->setOnChanged([this, emailGuard](const QString &text) {
            m_emailText = text;
            m_edits.set("email");
            if (m_emailError) {
                m_emailError.reset();
                if (emailGuard)
                    emailGuard->setErrorText(std::nullopt);
            }
        });
        name->setOnSubmitted([emailGuard](const QString &) {
            if (emailGuard)
                emailGuard->setFocus();
        });
        content->addWidget(email);
    }
    if (!isNew())
        name->setOnSubmitted([this](const QString &) { submit(); });
    return card;
}

QWidget *MemberEditPage::invitationCard()
{
    const GuestPalette pal = guestPalette();
    const QColor amber = pendingAmber(pal);
    auto *card = new TintBox(amber, 0.12);
    card->setObjectName(QStringLiteral("invitationCard"));
    const QString text = translate(QStringLiteral("not_registered_text")).replace(QStringLiteral("{name}"), m_user.name);
    card->setAccessibleName(text);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("mail_unread")), 22, amber), 0, Qt::AlignTop);
    QLabel *label = bodyText(text, pal.text, 14.5);
    label->setObjectName(QStringLiteral("notRegisteredText"));
    row->addWidget(label, 1);
    col->addLayout(row);
    const QString buttonText = translate(QStringLiteral("send_invitation_button"));
    auto *send = new GuestSecondaryButton(pal, adminIcon(QStringLiteral("send")), buttonText, [this] { sendInvitation(); });
    send->setObjectName(QStringLiteral("sendInvitation"));
    send->setAccessibleName(buttonText);
    send->setMaximumWidth(320);
    col->addWidget(send, 0, Qt::AlignLeft);
    send->setFixedWidth(320);
    return card;
}

QWidget *MemberEditPage::personalInfoCard()
{
    const GuestPalette pal = guestPalette();
    auto *card = new AdminCard(pal, adminIcon(QStringLiteral("edit")), translate(QStringLiteral("personal_info_title")));
    card->setObjectName(QStringLiteral("personalInfoCard"));
    QBoxLayout *content = card->content();
    const bool empty = m_user.personalinfo.isEmpty();
    const QString shown = translate(QStringLiteral("info_label"))
        + (empty ? translate(QStringLiteral("no_info_yet")) : m_user.personalinfo);
    auto *box = new AdminTapBox(pal, shown, [this] { editPersonalInfo(); }, 12);
    box->setObjectName(QStringLiteral("personalInfoBox"));
    box->setFill(pal.surface, pal.line);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    auto *text = new GuestText(shown, guestFont(14, 400, 0, empty), empty ? pal.textMuted : pal.text);
    text->setObjectName(QStringLiteral("personalInfoText"));
    text->setMaxLines(3);
    row->addWidget(text, 1);
    box->passPointerThrough();
    content->addWidget(box);
    const QString linkText = translate(QStringLiteral("edit_personal_info"));
    auto *link = new GuestLinkButton(pal, linkText, [this] { editPersonalInfo(); }, adminIcon(QStringLiteral("edit")), true);
    link->setObjectName(QStringLiteral("editPersonalInfo"));
    link->setAccessibleName(linkText);
    content->addWidget(link, 0, Qt::AlignLeft);
    content->addWidget(bodyText(translate(QStringLiteral("personal_info_text")), pal.textMuted, 13));
    return card;
}

QWidget *MemberEditPage::switchRow(const QString &labelKey, bool on, const QString &name,
                                   std::function<void(bool)> onChange)
{
    const GuestPalette pal = guestPalette();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString label = translate(labelKey);
    line->addWidget(guestTextLabel(label, guestFont(15, 600), pal.text), 1, Qt::AlignVCenter);
    auto *toggle = new TaskSwitch(pal, on, std::move(onChange));
    toggle->setObjectName(name);
    toggle->setAccessibleName(label);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QWidget *MemberEditPage::accessCard()
{
    const GuestPalette pal = guestPalette();
    auto *card = new AdminCard(pal, adminIcon(QStringLiteral("admin_shield")), translate(QStringLiteral("administrator")));
    card->setObjectName(QStringLiteral("accessCard"));
    QBoxLayout *content = card->content();
    content->addWidget(bodyText(translate(QStringLiteral("admin_info_text")), pal.textMuted, 13.5));
    content->addWidget(switchRow(QStringLiteral("admin_checkbox"), m_member.admin, QStringLiteral("adminSwitch"),
                                 [this](bool v) { setAdmin(v); }));

    auto *info = new TintBox(pal.accent, 0.07);
    info->setObjectName(QStringLiteral("accessInfo"));
    auto *infoCol = new QVBoxLayout(info);
    infoCol->setContentsMargins(14, 12, 14, 12);
    infoCol->setSpacing(10);
    if (m_member.admin) {
        infoCol->addWidget(bodyText(translate(QStringLiteral("msg001")), pal.text, 13.5));
    } else {
        infoCol->addWidget(bodyText(translate(QStringLiteral("msg002")), pal.text, 13.5));
        auto *people = new QHBoxLayout;
        people->setSpacing(8);
        people->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("people")), 18, pal.accent));
        // Links that could not be read show why, and cannot be edited.
        const QString count = !m_linksRead ? m_linksFailure
            : m_personLinks.isEmpty()
            ? translate(QStringLiteral("no_persons"))
            : QString::number(m_personLinks.size()) + QStringLiteral(" ") + translate(QStringLiteral("persons"));
        QLabel *countLabel = guestTextLabel(count, guestFont(14, 600), m_linksRead ? pal.text : pal.error);
        countLabel->setObjectName(QStringLiteral("personsCount"));
        countLabel->setWordWrap(true);
        people->addWidget(countLabel, 1);
        if (m_linksRead) {
            const QString editText = translate(QStringLiteral("edit"));
            auto *edit =
                new GuestLinkButton(pal, editText, [this] { editPersons(); }, adminIcon(QStringLiteral("edit")), true);
            edit->setObjectName(QStringLiteral("editPersons"));
            edit->setAccessibleName(editText);
            people->addWidget(edit);
        }
        infoCol->addLayout(people);
        if (!m_personLinks.isEmpty()) {
            const DesignModel &design = guestDesign();
            auto *chipBox = new QWidget;
            chipBox->setObjectName(QStringLiteral("personChips"));
            auto *chips = new EditorFlowLayout(chipBox, 6, 6);
            for (const UserKeyPersonModel &link : std::as_const(m_personLinks))
                chips->addWidget(new PersonChip(editStore().getFilterNameByKey(link.keyPerson),
                                                QColor::fromRgba(design.personsColor),
                                                QColor::fromRgba(design.chipTextColor)));
            infoCol->addWidget(chipBox);
        }
    }
    content->addWidget(info);
    content->addWidget(switchRow(QStringLiteral("active_member_checkbox"), m_member.isActive,
                                 QStringLiteral("activeSwitch"), [this](bool v) { setActive(v); }));
    return card;
}

QWidget *MemberEditPage::newMemberHelp()
{
    const GuestPalette pal = guestPalette();
    auto *card = new AdminCard(pal, adminIcon(QStringLiteral("person_add")), translate(QStringLiteral("add_member_panel_title")));
    card->setObjectName(QStringLiteral("newMemberHelp"));
    QBoxLayout *content = card->content();
    for (int i = 1; i <= 3; ++i)
        content->addWidget(new NumberedRow(pal, QString::number(i), translate(QStringLiteral("add_member_panel_msg%1").arg(i))));
    content->addWidget(guestTextLabel(translate(QStringLiteral("add_member_panel_msg4")), guestFont(14, 700), pal.accent));
    return card;
}
