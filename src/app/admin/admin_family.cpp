/*
 * Shows the family as a list of cards, the signed-in member's first, and runs what starts there:
 * adding, editing and deleting members, deleting the own account and the second factor. init()
 * reads the family, the members and the checks behind the badges into the store and the page, then
 * redraw() replaces the loader with cards. Later changes arrive through the store's signals and
 * takeMembers(). A deletion veils the page, sends one change, settles a lost reply and starts a
 * detached read of the family, which a newly opened page awaits through familyReadAgain().
 * Coroutines test a weak pointer after awaits before they touch the page.
 */
#include "app/admin/admin_family.h"

#include "app/admin/admin_page.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/member_edit_page.h"
#include "app/login/login2_page.h"
#include "app/twofactor/disable_otp2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/auth_service.h"
#include "services/device_forget.h"
#include "services/signal_wait.h"
#include "services/storage_service.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/kept_focus.h"
#include "widgets/slow_read_note.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

MemoryDataProvider &familyStore() { return MemoryDataProvider::instance(); }

// Reads the exception's text as UTF-8, so accented reasons reach the notice intact.
QString familyFailure(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Starts a read that no page owns: it goes on after the page that began it has gone, so the
// coroutine handed to it must not use a member of the page.
constexpr DetachedStarter detachedFamily{"AdminFamily"};

// The family and the members read again after a change, while that read
// runs: a family page that opens meanwhile (the menu that the change opened
// again at once) takes its end rather than reading them a second time.
struct FamilyReadAgain {
    // The epoch of the session that began the read. familyReadUnderWay() compares it, so that a
    // page opened in a later session does not take the end of an earlier session's read.
    quint64 session = 0;
    // Deleted as the read ends.
    QPointer<QObject> underWay;
    // The reason of a read that failed, or empty; none until it has ended.
    std::shared_ptr<std::optional<QString>> failure;
};
// One slot for the whole process. A read that begins while another runs replaces it here, and
// pages opened from then on wait for the newer one; those already waiting hold their own copy of
// the slot.
FamilyReadAgain &familyReadAgain()
{
    static FamilyReadAgain read;
    return read;
}

// The end of the family read again that runs in this session: the reason of
// a failure, or empty; none when no such read runs (or it went without an
// end, or the session ended meanwhile).
QCoro::Task<std::optional<QString>> familyReadUnderWay()
{
    // A copy, not a reference: the slot may be overwritten during the await below, and the copy
    // shares ownership of this read's failure until it has been returned.
    const FamilyReadAgain running = familyReadAgain();
    const api::SessionMark session;
    // The QPointer turns null by itself once the marker is deleted, so a read that has already
    // ended counts as none under way and the page makes its own.
    if (!running.underWay || running.session != session.epoch())
        co_return std::nullopt;
    // The deletion of the marker is the wake-up. It follows the storing of the failure on the
    // normal road; if the reading coroutine is dropped before that, the marker goes with its
    // frame, *failure still holds no value, and the caller reads for itself.
    co_await nextEmission(running.underWay.data(), &QObject::destroyed);
    if (!session.current())
        co_return std::nullopt;
    co_return *running.failure;
}

// Pushes a confirmation page in the danger style; true once confirmed.
QCoro::Task<bool> confirmedOn(Navigator *nav, QString title, QString message, QString confirmLabel, QString name)
{
    // The button calls back at some later time, so it holds the navigator weakly and does nothing
    // once the navigator has gone.
    QPointer<Navigator> navigator(nav);
    auto *confirm = new ConfirmMessageWidget(title, message, true, confirmLabel, guestDesign().logo, [navigator] {
        if (navigator)
            navigator->pop(true);
    });
    confirm->setObjectName(name);
    // A page closed without a value, by going back for instance, counts as a refusal.
    const std::optional<bool> answer = co_await nav->push<bool>(confirm);
    co_return answer.value_or(false);
}

// A check mark in a rounded square that follows its button's checked state.
class TransferMark : public QWidget {
public:
    // Keeps no state of its own: paintEvent() asks the button whether it is checked. A change
    // therefore shows with the next repaint, which refreshHint() requests through m_box->update().
    TransferMark(const GuestPalette &palette, const QAbstractButton *button, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_button(button)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = m_button && m_button->isChecked();
        // The 1.6 px pen is centred on the outline, so 0.8 px falls outside it. Drawing at 1 px
        // from the edge, a 20 px square in the 22 px widget, keeps the stroke from being cut.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(on ? m_palette.accent : m_palette.textMuted, 1.6));
        p.setBrush(on ? QBrush(m_palette.accent) : Qt::NoBrush);
        p.drawRoundedRect(box, 5, 5);
        // 3 px, a 16 px mark and 3 px make up the 22 px width, so the mark is centred.
        if (on)
            guestDrawIcon(p, guestIcon(QStringLiteral("check")), QPointF(3, 3), 16, m_palette.onButton);
    }

private:
    GuestPalette m_palette;
    QPointer<const QAbstractButton> m_button;
};

// The body of the delete dialog. The transfer box starts ticked; its hint
// follows it.
class DeleteMemberContent : public QWidget {
public:
    // The dialog closes with one of three answers: no value for cancel, true to delete the member
    // and transfer the documents, false to delete the member without a transfer. askDeleteMember()
    // hands this on unchanged.
    DeleteMemberContent(const UserModel &user, QWidget *parent = nullptr) : QWidget(parent)
    {
        const GuestPalette pal = guestPalette();
        m_palette = pal;
        // Kept because refreshHint() writes the name into a new text at each toggle, long after
        // the constructor's argument has gone.
        m_name = user.name;
        setObjectName(QStringLiteral("deleteMemberDialog"));
        const QString title = AdminFamily::translate(QStringLiteral("delete_member_title"));
        setAccessibleName(title);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 22, 24, 20);
        col->setSpacing(14);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new MemberAvatar(user.avatar.keyImageThumbnail, 40));
        head->addWidget(guestTextLabel(title, guestFont(19, 800), pal.text), 1);
        col->addLayout(head);
        col->addWidget(guestTextLabel(AdminFamily::translate(QStringLiteral("delete_member_message"), m_name),
                                      guestFont(14.5, 400), pal.textMuted));

        const QString transfer = AdminFamily::translate(QStringLiteral("transfer_docs"), m_name);
        // The tap action is empty on purpose of the design below: as a checkable button the box
        // flips its own state, and the toggled signal carries the change on.
        m_box = new AdminTapBox(pal, transfer, [] {}, 12);
        m_box->setObjectName(QStringLiteral("transferBox"));
        m_box->setCheckable(true);
        // Ticked before toggled is connected: refreshHint() uses m_hintIcon and m_hint, which are
        // not created yet at this point. The constructor calls it once itself, after both exist.
        m_box->setChecked(true);
        // A click and the accessible toggle both change the state.
        QObject::connect(m_box, &QAbstractButton::toggled, this, [this] { refreshHint(); });
        m_box->setFill(pal.surface, pal.line);
        auto *row = new QHBoxLayout(m_box);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new TransferMark(pal, m_box), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(new GuestText(transfer, guestFont(14.5, 600), pal.text));
        auto *hint = new QHBoxLayout;
        hint->setSpacing(6);
        // A holder of fixed size: refreshHint() exchanges the icon inside it, and the row around
        // it neither moves nor has to be rebuilt.
        m_hintIcon = new QWidget;
        m_hintIcon->setFixedSize(16, 16);
        auto *iconLayout = new QHBoxLayout(m_hintIcon);
        iconLayout->setContentsMargins(0, 0, 0, 0);
        hint->addWidget(m_hintIcon, 0, Qt::AlignTop);
        m_hint = new GuestText(QString(), guestFont(13, 500), pal.textMuted);
        m_hint->setObjectName(QStringLiteral("transferHint"));
        hint->addWidget(m_hint, 1);
        texts->addLayout(hint);
        row->addLayout(texts, 1);
        // Called once the mark and the texts are inside the box: a click on one of them is meant
        // to toggle the box.
        m_box->passPointerThrough();
        col->addWidget(m_box);

        auto *buttons = new GuestButtonRow(10);
        const QString cancelText = AdminFamily::translate(QStringLiteral("cancel"));
        // Pops without a value, which the caller can tell apart from an unticked box, whose answer
        // is false.
        auto *cancel = new GuestSecondaryButton(pal, QIcon(), cancelText, [this] {
            if (Navigator *n = Navigator::of(this))
                n->pop();
        });
        cancel->setObjectName(QStringLiteral("cancelDelete"));
        cancel->setAccessibleName(cancelText);
        const QString deleteText = AdminFamily::translate(QStringLiteral("delete"));
        // The box is read at the moment of the click, so the answer matches the hint the member
        // sees then.
        auto *confirm = new GuestPrimaryButton(pal, deleteText, [this] {
            if (Navigator *n = Navigator::of(this))
                n->pop(m_box->isChecked());
        });
        confirm->setObjectName(QStringLiteral("confirmDelete"));
        confirm->setAccessibleName(deleteText);
        confirm->setColor(pal.error);
        confirm->setTextColor(QColor(Qt::white));
        buttons->addButton(cancel, 1);
        buttons->addButton(confirm, 0);
        col->addSpacing(4);
        col->addLayout(buttons);
        refreshHint();
    }

private:
    // Sets the text, the colour and the icon from the one checked state, so they cannot disagree.
    // Ticked: the transfer hint, muted, with the lock. Unticked: the warning that the documents
    // are deleted, in the error colour.
    void refreshHint()
    {
        const bool on = m_box->isChecked();
        const QColor colour = on ? m_palette.textMuted : m_palette.error;
        m_hint->setText(AdminFamily::translate(on ? QStringLiteral("transfer_docs_help")
                                                  : QStringLiteral("delete_docs_help"),
                                               m_name));
        m_hint->setColor(colour);
        // The hint is a separate widget inside the box; as the box's description, a screen reader
        // can give it together with the choice.
        m_box->setAccessibleDescription(m_hint->text());
        // Deleting a widget also takes it out of its layout, so the holder ends up with one icon
        // after each toggle. The search stops at direct children: a nested child would be deleted
        // by its parent and then a second time by qDeleteAll().
        qDeleteAll(m_hintIcon->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        auto *icon = new GuestTintedIcon(adminIcon(on ? QStringLiteral("lock") : QStringLiteral("warning")), 16,
                                         colour);
        m_hintIcon->layout()->addWidget(icon);
        m_box->update();
    }

    GuestPalette m_palette;
    QString m_name;
    AdminTapBox *m_box;
    QWidget *m_hintIcon;
    GuestText *m_hint;
};

// Covers the family page while a deletion runs and takes every input.
class BusyVeil : public QWidget {
public:
    explicit BusyVeil(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyOverlay"));
        const GuestPalette pal = guestPalette();
        m_fill = pal.background;
        // At an opacity of 0.6 the cards still show faintly through the veil.
        m_fill.setAlphaF(0.6);
        auto *l = new QVBoxLayout(this);
        l->addWidget(new GuestOrbitLoader(pal.accent, 52), 0, Qt::AlignCenter);
        // Lets the veil hold the keyboard focus that setBusy() gives it, so that Space or Return
        // does not reach a button on the covered page.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_fill);
    }

private:
    QColor m_fill;
};

} // namespace

// ------------------------------------------------------------------ labels

const QList<LabelModel> &AdminFamily::labelsEN()
{
    // Built on the first call and kept, which makes the returned reference valid for the life of
    // the program. The three languages hold the same keys; a key added here needs its row in the
    // other two tables.
    static const QList<LabelModel> rows = labelRows({
        {"your_family", "Your Family"},
        {"add_family_member", "Add member"},
        {"administrator", "Administrator"},
        {"disabled", "Disabled"},
        {"actif", "Active"},
        {"registration_unknown", "Status unknown"},
        {"edit", "Edit"},
        {"delete_member_title", "Delete Member"},
        {"delete_member_message",
         "{userName} will no longer be able to sign in. Their passwords will be permanently deleted."},
        {"transfer_docs", "Transfer {userName}'s documents to me"},
        {"transfer_docs_help", "Sensitive data encrypted by {userName} will remain unreadable."},
        {"delete_docs_help", "The documents created by {userName} will be permanently deleted."},
        {"delete_me_title", "Delete my account"},
        {"delete_me_message",
         "This action is final. Your account will be deleted along with your passwords and the documents you "
         "created. The other documents of the family are not affected."},
        {"account_deleted", "Your account has been deleted."},
        {"local_wipe_incomplete", "Some of its data could not be removed from this device."},
        {"cancel", "Cancel"},
        {"delete", "Delete"},
        {"otp_already_enabled", "Two-factor authentication is already enabled."},
        {"otp_disable_confirm", "Are you sure you want to disable two-factor authentication?"},
        {"otp_disable", "Disable Two-Factor Authentication"},
        {"otp_setup", "Set Up Two-Factor Authentication"},
        {"otp_unknown", "The two-factor authentication status could not be checked."},
        {"otp_retry", "Try again"},
        {"remove", "Remove"},
    });
    return rows;
}

const QList<LabelModel> &AdminFamily::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"your_family", "Votre famille"},
        {"add_family_member", "Ajouter un membre"},
        {"administrator", "Administrateur"},
        {"disabled", "Désactivé"},
        {"actif", "Actif"},
        {"registration_unknown", "Statut inconnu"},
        {"edit", "Modifier"},
        {"delete_member_title", "Supprimer le membre"},
        {"delete_member_message",
         "{userName} ne pourra plus se connecter. Ses mots de passe seront définitivement supprimés."},
        {"transfer_docs", "Me transférer les documents de {userName}"},
        {"transfer_docs_help", "Les données sensibles chiffrées par {userName} resteront illisibles."},
        {"delete_docs_help", "Les documents créés par {userName} seront définitivement supprimés."},
        {"delete_me_title", "Supprimer mon compte"},
        {"delete_me_message",
         "Cette action est définitive. Votre compte sera supprimé avec vos mots de passe et les documents que vous "
         "avez créés. Les autres documents de la famille ne sont pas touchés."},
        {"account_deleted", "Votre compte a été supprimé."},
        {"local_wipe_incomplete", "Certaines de ses données n'ont pas pu être effacées de cet appareil."},
        {"cancel", "Annuler"},
        {"delete", "Supprimer"},
        {"otp_already_enabled", "L'authentification à deux facteurs est déjà activée."},
        {"otp_disable_confirm", "Voulez-vous vraiment désactiver l'authentification à deux facteurs\u00A0?"},
        {"otp_disable", "Désactiver l'authentification à deux facteurs"},
        {"otp_setup", "Configurer l'authentification à deux facteurs"},
        {"otp_unknown", "L'état de l'authentification à deux facteurs n'a pas pu être vérifié."},
        {"otp_retry", "Réessayer"},
        {"remove", "Retirer"},
    });
    return rows;
}

const QList<LabelModel> &AdminFamily::labelsES()
{
    // {userName} is a placeholder and stays untranslated, here as in the other tables: translate()
    // searches for exactly this text.
    static const QList<LabelModel> rows = labelRows({
        {"your_family", "Tu familia"},
        {"add_family_member", "Añadir miembro"},
        {"administrator", "Administrador"},
        {"disabled", "Desactivado"},
        {"actif", "Activo"},
        {"registration_unknown", "Estado desconocido"},
        {"edit", "Editar"},
        {"delete_member_title", "Eliminar miembro"},
        {"delete_member_message",
         "{userName} ya no podrá iniciar sesión. Sus contraseñas se eliminarán definitivamente."},
        {"transfer_docs", "Transferirme los documentos de {userName}"},
        {"transfer_docs_help", "Los datos sensibles cifrados por {userName} seguirán siendo ilegibles."},
        {"delete_docs_help", "Los documentos creados por {userName} se eliminarán definitivamente."},
        {"delete_me_title", "Eliminar mi cuenta"},
        {"delete_me_message",
         "Esta acción es definitiva. Tu cuenta se eliminará junto con tus contraseñas y los documentos que has "
         "creado. Los demás documentos de la familia no se ven afectados."},
        {"account_deleted", "Tu cuenta ha sido eliminada."},
        {"local_wipe_incomplete", "Algunos de sus datos no se han podido borrar de este dispositivo."},
        {"cancel", "Cancelar"},
        {"delete", "Eliminar"},
        {"otp_already_enabled", "La autenticación de dos factores ya está activada."},
        {"otp_disable_confirm", "¿Seguro que quieres desactivar la autenticación de dos factores?"},
        {"otp_disable", "Desactivar la autenticación de dos factores"},
        {"otp_setup", "Configurar la autenticación de dos factores"},
        {"otp_unknown", "No se pudo comprobar el estado de la autenticación de dos factores."},
        {"otp_retry", "Reintentar"},
        {"remove", "Quitar"},
    });
    return rows;
}

// The name is put in after the lookup, so each language places it where its grammar wants it. With
// the key delete_docs_help and the name "Papa", the English text becomes "The documents created by
// Papa will be permanently deleted."
QString AdminFamily::translate(const QString &key, const QString &userName)
{
    return labelOrError(familyStore().language(), labelsEN(), labelsFR(), labelsES(), key)
        .replace(QStringLiteral("{userName}"), userName);
}

// ------------------------------------------------------------------ page

AdminFamily::AdminFamily(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminFamily"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // A member saved or deleted while this page shows (the editor's save
    // ending after the member came back here) changes the store: the cards
    // follow it in place.
    MemoryDataProvider &store = familyStore();
    // The page is the context object of both connections, so they end when it is destroyed.
    connect(&store, &MemoryDataProvider::currentFamilyChanged, this, [this] { m_refresh.schedule(); });
    connect(&store, &MemoryDataProvider::usersChanged, this, [this] { m_refresh.schedule(); });
    // Drawn before init() starts, so that the loader already stands while the first read is
    // awaited.
    redraw();
    // The returned task is dropped: a QCoro task starts at once and runs to its end by itself,
    // even if the page is destroyed meanwhile. That is why init() tests self after its awaits.
    init();
}

// Does nothing during the load, when the signals can come from init()'s own writes to the store;
// init() takes the members itself and redraws at its end. Afterwards the list and the admin right
// are renewed here, while the registration keys stay those of the load.
void AdminFamily::refreshFromStore()
{
    if (m_loading)
        return;
    takeMembers(familyStore());
    redraw();
}

// Takes the page's picture of the store: the family, the admin right and the users to list. The
// cards follow the order of the family's member list, not that of the store's users.
void AdminFamily::takeMembers(MemoryDataProvider &store)
{
    // A deep copy, so that otherAdminExists() judges by the same family the listed cards were
    // taken from until the next call.
    m_familyCopy = store.currentFamily().deepCopy();
    m_isAdmin = store.isCurrentUserAdmin();
    m_listedUsers.clear();
    for (const FamilyMemberModel &m : std::as_const(m_familyCopy.members)) {
        UserModel user = store.getUser(m.keyUser);
        // A membership whose user the store does not hold comes back with an empty key and gets no
        // card.
        if (!user.keyUser.isEmpty())
            m_listedUsers.append(user);
    }
}

QCoro::Task<void> AdminFamily::init()
{
    // The page may be destroyed during an await. The weak pointer lives in the coroutine's frame,
    // so it can still be tested when the members of the page can no longer be touched.
    QPointer<AdminFamily> self(this);
    try {
        AppService app(this);
        MemoryDataProvider &store = familyStore();
        // Opened by a change that has the family and the members read again
        // (a member's save or deletion, which opens the menu at once): that
        // read is the page's, not made a second time.
        std::optional<QString> shownFailure = co_await familyReadUnderWay();
        if (!self)
            co_return;
        // Three cases: no value means that no other read was there to wait for, so the page reads
        // for itself; an empty text means that the awaited read went well; other text is the
        // reason it failed.
        if (!shownFailure) {
            // A family or members that could not be read leave the store's
            // in place; the page says why instead of listing no one.
            const api::Checked<FamilyModel> family = co_await app.getFamilyChecked();
            // An answer that is ok but carries no family key is left aside too, and the store
            // keeps the family it has.
            if (family.ok() && !family.value.keyFamily.isEmpty())
                store.setCurrentFamily(family.value);
            // The reads are this page's: once it is gone they are dropped,
            // and say nothing.
            if (!self)
                co_return;
            const api::ListResult<UserModel> users = co_await app.refreshUsers();
            if (!self)
                co_return;
            // When both reads fail, the family's reason is the one shown. The text is emptied only
            // when both went well. Either way shownFailure holds a value from here on, which the
            // dereferences below rely on.
            shownFailure = family.ok() ? users.message : family.message;
            if (family.ok() && users.ok)
                shownFailure = QString();
        }
        displayErrorMessage(*shownFailure);
        takeMembers(store);
        // Every registration check is under way before the first is awaited.
        std::vector<QCoro::Task<std::optional<bool>>> checks;
        // keys and checks are filled in the same loop, so the same index means the same member in
        // both. The answers are matched through this list, without going back to m_listedUsers.
        QStringList keys;
        for (const UserModel &u : std::as_const(m_listedUsers)) {
            keys.append(u.keyUser);
            checks.push_back(app.isUserAuthenticatedChecked(u.keyUser));
        }
        // Awaited in the order they were started, so answers[i] belongs to keys[i] whichever check
        // ends first. The loop works on locals, and the page is tested once after it.
        QList<std::optional<bool>> answers;
        for (QCoro::Task<std::optional<bool>> &check : checks)
            answers.append(co_await check);
        if (!self)
            co_return;
        // A check that could not be made is shown as such, not as "not
        // registered".
        m_registeredKeys.clear();
        m_uncheckedKeys.clear();
        // Sorts the answers: true goes to the registered keys, no value to the unchecked ones, and
        // false to neither, which leaves that member's card without a registration badge.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const std::optional<bool> answer = answers.value(i);
            if (!answer)
                m_uncheckedKeys.append(keys[i]);
            else if (*answer)
                m_registeredKeys.append(keys[i]);
        }
        // A check that failed claims neither a second factor nor its
        // absence: the row says the state is unknown, and a notice why
        // (unless the family's read has just given the same reason).
        const api::Checked<OtpFactorStatus> otp = co_await AuthService(this).checkCodeOTPGoogleChecked();
        if (!self)
            co_return;
        // Stored before the message is considered, since otpRow() chooses between its three forms
        // by this value.
        m_otp = otp.value;
        if (!otp.ok() && otp.message != *shownFailure)
            displayErrorMessage(otp.message);
    } catch (const std::exception &e) {
        // An exception skips the remaining reads but not the end of the load below.
        qWarning("AdminFamily: the family could not be loaded");
        displayErrorMessage(familyFailure(e));
    }
    if (!self)
        co_return;
    // Reached after a failure as well, so the loader gives way to a page built from whatever was
    // taken until then. The flag must fall before redraw(), which would otherwise draw the loader
    // again, and loaded() comes last, when the cards stand.
    m_loading = false;
    redraw();
    emit loaded();
}

// A disabled administrator does not count. With the signed-in administrator and one other who is
// disabled the result is false; once that other one is active it is true.
bool AdminFamily::otherAdminExists() const
{
    const QString me = familyStore().currentUser().keyUser;
    for (const FamilyMemberModel &m : m_familyCopy.members)
        if (m.keyUser != me && m.admin && m.isActive)
            return true;
    return false;
}

// Members edit themselves; administrators edit everyone listed. memberCard() leaves the edit
// button out when this is false.
bool AdminFamily::canEdit(const QString &keyUser) const
{
    return keyUser == familyStore().currentUser().keyUser || m_isAdmin;
}

// On the own card, an administrator may go only while another active one stays, so the family is
// not left without one; a member without that right may delete the own account at will. On another
// member's card, the administrator's right decides.
bool AdminFamily::canDelete(const QString &keyUser) const
{
    if (keyUser == familyStore().currentUser().keyUser)
        return !m_isAdmin || otherAdminExists();
    return m_isAdmin;
}

// Takes the old veil away before it makes a new one, so repeated calls do not stack veils.
// m_overlay may already be null, since the veil is a child that is deleted later by the event
// loop.
void AdminFamily::setBusy(bool busy)
{
    m_busy = busy;
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    if (busy) {
        // The veil is not in m_root, so no layout sizes or stacks it: the geometry is set here and
        // in resizeEvent(), and redraw() raises it again above a view it has added.
        m_overlay = new BusyVeil(this);
        m_overlay->setGeometry(rect());
        m_overlay->show();
        m_overlay->raise();
        m_overlay->setFocus();
    }
}

void AdminFamily::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

// ------------------------------------------------------------------ actions

void AdminFamily::addMember()
{
    // Takes the same road as an edit, with fresh models in place of those of an existing member.
    runEdit(newUserModel(), newFamilyMemberModel());
}

void AdminFamily::edit(const UserModel &user)
{
    // The membership is looked up in the store at the click, not taken from the copy the card was
    // built from.
    runEdit(user, familyStore().getFamilyMember(user.keyUser));
}

QCoro::Task<void> AdminFamily::runEdit(UserModel user, FamilyMemberModel member)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<AdminFamily> self(this);
    auto *editor = new MemberEditPage(user, member);
    co_await nav->push<bool>(editor);
    // Redrawn whatever the editor answered. A save that is still running at this point reaches the
    // cards later, through the store's signals.
    if (self)
        redraw();
}

// Works through self alone and uses no member before the test, since a deletion may fail after the
// page has gone. The reason is shown in that case too.
void AdminFamily::failDeletion(QPointer<AdminFamily> self, const QString &reason)
{
    // The list stays as it was; the page takes input again.
    displayErrorMessage(reason);
    if (!self)
        return;
    // The veil goes before the signal is sent, so whoever listens finds a page that takes input.
    self->setBusy(false);
    emit self->deletionFailed();
}

void AdminFamily::deleteMember(const UserModel &user)
{
    // Allows one deletion at a time on this page: deleteMe() tests the same flag, so the own
    // account cannot be deleted while another member's deletion runs, nor the other way round.
    if (!m_busy)
        runDeleteMember(user);
}

void AdminFamily::deleteMe(const UserModel &user)
{
    if (!m_busy)
        runDeleteMe(user);
}

// Gives no value when the dialog is cancelled or the page has no navigator, else whether the
// documents are transferred. The reference to the user is used before the await and not after it.
QCoro::Task<std::optional<bool>> AdminFamily::askDeleteMember(const UserModel &user)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return std::nullopt;
    DialogOptions options;
    options.maxWidth = dialogMaxWidth;
    options.background = guestPalette().card;
    auto *content = new DeleteMemberContent(user);
    co_return co_await nav->showDialog<bool>(content, options);
}

// Takes the user by value: the coroutine's frame keeps it through the awaits, while the card whose
// button passed it may be deleted by a redraw in the meantime.
QCoro::Task<void> AdminFamily::runDeleteMember(UserModel user)
{
    QPointer<AdminFamily> self(this);
    const std::optional<bool> transfer = co_await askDeleteMember(user);
    // Tests whether there is an answer, not what it is: false means "delete without a transfer"
    // and goes on.
    if (!transfer || !self)
        co_return;
    setBusy(true);
    try {
        // One change of the member, in the session of the confirmation,
        // after any earlier change of the member has ended. The deletion is
        // the page's until it went out: not sent once the page has gone.
        change::Change change(QStringLiteral("member:") + user.keyUser, change::what("member_delete", user.name),
                              QPointer<QObject>(this));
        // Without a turn nothing has been sent, so the veil is lifted and no message is shown.
        if (!co_await change.turn()) {
            if (self)
                setBusy(false);
            co_return;
        }
        const api::Checked<ApiMessageModel> sent = co_await change.app().deleteUserChecked(user.keyUser, *transfer);
        // Kept apart from the settled fate: further down, the two together tell a refusal that the
        // service sent from a lost reply that a read has decided.
        const change::Fate fate = change.note(sent);
        // A lost reply: the members read again tell whether the member is
        // still there (and the store learns it).
        const api::SessionMark session = change.session();
        // The read-back below captures this copy and the session, not the page, which may have
        // gone by the time it runs.
        const QString keyUser = user.keyUser;
        const change::Settled end = co_await change::settle(
            change, fate, sent.message,
            change::LogEntry{QStringLiteral("[ADMIN_MSG01]: ") + user.name, QStringLiteral("[ADMIN]"), {}},
            [session, keyUser]() -> QCoro::Task<std::optional<bool>> {
                const api::ListResult<UserModel> users =
                    co_await change::readBack(session).refreshUsers();
                // A list that could not be read proves nothing, so the question stays open instead
                // of being answered from the store's older members.
                if (!users.ok)
                    co_return std::nullopt;
                // True means that the deletion took place. After deleting k2, a list of k1 and k3
                // gives true, while k1 and k2 gives false.
                co_return std::none_of(users.items.cbegin(), users.items.cend(),
                                       [&keyUser](const UserModel &u) { return u.keyUser == keyUser; });
            });
        if (end.fate == change::Fate::Ended)
            co_return;
        const bool done = end.fate == change::Fate::Done;
        // The family and the members are read again without holding anyone:
        // the menu opens again at once when the member still looks at this
        // page, and the family page opened there takes that read as its
        // load and tells its end; a deletion that ends after they went
        // elsewhere moves no one (its end is told there), and a page still
        // alive under another one redraws its cards from the store when the
        // reads end.
        Navigator *nav = self ? Navigator::of(self) : nullptr;
        // Needs all of it: the deletion is done, nobody has been told yet, and the page is still
        // alive and on top. In the other cases the screen stays as it is.
        const bool leave = done && !end.told && nav && nav->isOnTop(self);
        // Started before replaceAll() below: the task runs at once up to its first await and so
        // has filled the shared slot when the new family page looks for it. The lambda takes its
        // values as parameters because those are copied into the coroutine's frame, whereas
        // captures would die with the temporary lambda.
        if (change::mayBeDone(end.fate))
            detachedFamily(
                [](bool tell, api::SessionMark session) -> QCoro::Task<void> {
                    // The failure is told here only when the member was not led to a new family
                    // page; that page awaits the same read and shows the reason itself, so it
                    // would appear twice.
                    const QString failure = co_await readFamilyAgain(session);
                    if (tell && session.current())
                        displayErrorMessage(failure);
                }(!leave && done, session),
                "family read after a deletion");
        if (!self || end.told)
            co_return;
        if (!done) {
            // A refusal shows the service's text; a lost reply the read
            // found not done, or could not decide, is told by name.
            const QString what = change.what();
            // Example: the reply is lost, so fate is Unknown; the members read again still hold
            // the key, and end.fate becomes Refused. There is no text from the service for this,
            // so the change is told by its name.
            failDeletion(self, fate == change::Fate::Unknown && end.fate == change::Fate::Refused
                                   ? change::toldText(end.fate, what)
                                   : sent.value.message);
            co_return;
        }
        // Falls back on the change's own wording when the service gave no text, as after a lost
        // reply that the read found done.
        displaySuccessMessage(sent.value.message.isEmpty() ? change::toldText(end.fate, change.what())
                                                           : sent.value.message);
        if (leave) {
            nav->hideNotice();
            // Puts a new menu, opened on the family, in place of the whole stack, this page
            // included. That is why the coroutine ends here without lifting the veil.
            nav->replaceAll(new AdminPage(QStringLiteral("family")), Transition::fade(500));
            co_return;
        }
        // The page stays, for instance beneath another one. It takes input again now, and the
        // deleted member's card goes when the detached read has changed the store.
        setBusy(false);
    } catch (const std::exception &e) {
        qWarning("AdminFamily: a member could not be deleted");
        failDeletion(self, familyFailure(e));
    }
}

QCoro::Task<QString> AdminFamily::readFamilyAgain(api::SessionMark session)
{
    // Under way for a family page that opens meanwhile.
    auto underWay = std::make_unique<QObject>();
    // Shared with the slot and its copies, so a waiting page can still read the reason after this
    // coroutine and the marker have gone.
    const auto ended = std::make_shared<std::optional<QString>>();
    // Registered before the first await: from the moment this function is called, a page that
    // opens can find the read.
    familyReadAgain() = FamilyReadAgain{session.epoch(), underWay.get(), ended};
    *ended = co_await readFamilyAndMembers(session);
    const QString failure = **ended;
    // Wakes the waiting pages. It has to come after *ended is set, since they read the reason as
    // soon as the marker is destroyed; the other way round they would find no value and read
    // again.
    underWay.reset();
    co_return failure;
}

QCoro::Task<QString> AdminFamily::readFamilyAndMembers(api::SessionMark session)
{
    QString failure;
    try {
        // In the session given: a member who signed out meanwhile reads and
        // keeps nothing.
        const AppService app = change::readBack(session);
        MemoryDataProvider &store = familyStore();
        // A read that fails keeps the store's family and members; the members'
        // failure stays in the store for the family page to show.
        const api::Checked<FamilyModel> family = co_await app.getFamilyChecked();
        // Tested after each read, before anything is written: the store may by now belong to
        // another session. The empty reason leaves the caller nothing to tell.
        if (!session.current())
            co_return QString();
        if (family.ok() && !family.value.keyFamily.isEmpty())
            store.setCurrentFamily(family.value);
        const api::ListResult<UserModel> users = co_await app.refreshUsers();
        if (!session.current())
            co_return QString();
        // As in init(), the family's reason goes before the members' when both reads fail.
        if (!family.ok() || !users.ok)
            failure = family.ok() ? users.message : family.message;
    } catch (const std::exception &e) {
        qWarning("AdminFamily: the family could not be read again");
        failure = familyFailure(e);
    }
    co_return failure;
}

QCoro::Task<void> AdminFamily::runDeleteMe(UserModel user)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<AdminFamily> self(this);
    const bool confirmed = co_await confirmedOn(nav, translate(QStringLiteral("delete_me_title")),
                                                translate(QStringLiteral("delete_me_message")),
                                                translate(QStringLiteral("delete")), QStringLiteral("deleteMeConfirm"));
    if (!confirmed || !self)
        co_return;
    setBusy(true);
    // Declared outside the try block because the outcome is judged after it, once the change
    // itself has gone out of scope.
    change::Settled end;
    api::Checked<ApiMessageModel> sent{{}, api::Failure::None, {}};
    try {
        // One change of the member's own record, in the session of the
        // confirmation. No read decides a lost reply: once the account is
        // gone, its session can read nothing.
        change::Change change(QStringLiteral("member:") + user.keyUser, change::t(QStringLiteral("own_delete")),
                              QPointer<QObject>(this));
        if (!co_await change.turn()) {
            if (self)
                setBusy(false);
            co_return;
        }
        // false means no transfer: the confirmation has announced that the documents the member
        // created are deleted with the account.
        sent = co_await change.app().deleteUserChecked(user.keyUser, false);
        end = co_await change::settle(change, change.note(sent), sent.message, std::nullopt);
    } catch (const std::exception &e) {
        qWarning("AdminFamily: the own account could not be deleted");
        failDeletion(self, familyFailure(e));
        co_return;
    }
    if (end.fate == change::Fate::Ended)
        co_return;
    if (end.fate != change::Fate::Done) {
        // Says nothing when the page has gone or the end has already been told elsewhere.
        if (self && !end.told)
            failDeletion(self, sent.value.message);
        co_return;
    }

    // The account is gone on the service: this device forgets it. Each entry
    // is removed on its own, so one that fails leaves the others removed,
    // and the road ends on the registration view whatever happened.
    MemoryDataProvider &store = familyStore();
    // The texts, the language and the design are taken before clearSession(): translate() reads
    // the language from the store, and both settings are put back afterwards, so the registration
    // view keeps them. From here on no member of the page is used, so the device is cleaned up
    // even if the page has gone.
    const QString deletedText = translate(QStringLiteral("account_deleted"));
    const QString incompleteText = translate(QStringLiteral("local_wipe_incomplete"));
    const QString language = store.language();
    const int designIndex = store.designIndex();
    const QString keyUser = user.keyUser;
    // Runs while the session is still in the store, before clearSession(). The result chooses the
    // closing notice and stops none of the steps that follow.
    const bool wiped = co_await forgetMemberOnDevice(keyUser, QStringLiteral("AdminFamily"));
    store.clearSession();
    store.setLanguage(language);
    store.setDesignIndex(designIndex);
    // Asks for the navigator that is current now; the pointer taken at the start may no longer be
    // valid after the awaits.
    if (Navigator *current = Navigator::current())
        current->replaceAll(new Login2Page(false), Transition::fade(1000));
    if (wiped)
        displaySuccessMessage(deletedText);
    else
        displayErrorMessage(deletedText + QStringLiteral(" ") + incompleteText);
}

void AdminFamily::disableOtp()
{
    runDisableOtp();
}

QCoro::Task<void> AdminFamily::runDisableOtp()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    // After the answer the navigator is needed, not the page, so the navigator is the one that is
    // held weakly and tested.
    QPointer<Navigator> navigator(nav);
    const bool confirmed = co_await confirmedOn(nav, QString(), translate(QStringLiteral("otp_disable_confirm")),
                                                translate(QStringLiteral("remove")), QStringLiteral("disableOtpConfirm"));
    if (!confirmed || !navigator)
        co_return;
    navigator->replaceAll(new DisableOTP2Page(), Transition::fade(1000));
}

void AdminFamily::checkOtpAgain()
{
    runCheckOtp();
}

QCoro::Task<void> AdminFamily::runCheckOtp()
{
    // init() makes the same check during the load, and a second click while one runs must not
    // start another whose answer could arrive out of order.
    if (m_loading || m_otpChecking)
        co_return;
    QPointer<AdminFamily> self(this);
    m_otpChecking = true;
    // Starts as a failure: if the call throws, the state stays Failed and ok() stays false, so the
    // reason is shown and the row offers another try instead of the setup.
    api::Checked<OtpFactorStatus> otp{OtpFactorStatus::Failed, api::Failure::ServerError, {}};
    try {
        otp = co_await AuthService(this).checkCodeOTPGoogleChecked();
    } catch (const std::exception &e) {
        qWarning("AdminFamily: the second factor could not be checked");
        otp.message = familyFailure(e);
    }
    if (!self)
        co_return;
    // Lowered after an exception as well, else the retry link would do nothing from then on.
    m_otpChecking = false;
    m_otp = otp.value;
    if (!otp.ok())
        displayErrorMessage(otp.message);
    redraw();
}

void AdminFamily::setUpOtp()
{
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new OtpCode2Page(QStringLiteral("admin_family")), Transition::fade(1000));
}

// ------------------------------------------------------------------ views

void AdminFamily::redraw()
{
    // A redraw in place keeps the scroll position and the focused control.
    const KeptFocus focus = KeptFocus::of(m_view);
    // Null during the load, and also when the current view is the loader, which is no scroll area.
    // Then the old view is dropped and a new one is made; otherwise the scroll area stays and only
    // its content is exchanged.
    auto *keptScroll = m_loading ? nullptr : qobject_cast<QScrollArea *>(m_view.data());
    if (m_view && !keptScroll) {
        m_view->hide();
        m_view->deleteLater();
    }
    const GuestPalette pal = guestPalette();
    if (m_loading) {
        // A read that waits says so, with the section's Back.
        QWidget *view = SlowReadNote::centredLoader(new GuestOrbitLoader(pal.accent, 56), QStringLiteral("familyLoading"),
                                                    SlowReadNote::Way::back, [this] { AdminPage::leaveSection(this); });
        m_view = view;
        m_root->addWidget(view);
        view->show();
        return;
    }
    QScrollArea *scroll = keptScroll ? keptScroll : listScrollArea(QStringLiteral("familyScroll"), pal);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    QLabel *title = guestTextLabel(translate(QStringLiteral("your_family")), guestFont(20, 800), pal.text);
    title->setObjectName(QStringLiteral("familyTitle"));
    head->addWidget(title, 1);
    // The button is for administrators, who are also the ones canEdit() lets change other members.
    if (m_isAdmin) {
        const QString label = translate(QStringLiteral("add_family_member"));
        auto *add = new AdminTapBox(pal, label, [this] { addMember(); }, 12);
        add->setObjectName(QStringLiteral("addMember"));
        add->setFill(pal.button);
        add->setFixedHeight(44);
        auto *row = new QHBoxLayout(add);
        row->setContentsMargins(14, 0, 16, 0);
        row->setSpacing(8);
        row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("person_add")), 20, pal.onButton));
        auto *text = new GuestText(label, guestFont(14.5, 700), pal.onButton);
        text->setMaxLines(1);
        row->addWidget(text, 0, Qt::AlignVCenter);
        add->passPointerThrough();
        head->addWidget(add, 0, Qt::AlignVCenter);
    }
    col->addLayout(head);
    const UserModel &me = familyStore().currentUser();
    // Built from the store's current user, not from the listed members, so the own card is there
    // even when the members could not be read. The loop below skips the same key to avoid a second
    // card.
    col->addWidget(memberCard(me, true));
    const QString failure = familyStore().usersFailure();
    bool othersListed = false;
    for (const UserModel &u : std::as_const(m_listedUsers)) {
        if (u.keyUser != me.keyUser) {
            col->addWidget(memberCard(u, false));
            othersListed = true;
        }
    }
    // With other cards on show, kept from an earlier read, the list is not empty and this line is
    // left out.
    if (!othersListed && !failure.isEmpty()) {
        // The members could not be read: not a family of one.
        QLabel *failed = guestTextLabel(failure, guestFont(14.5, 500), pal.error);
        failed->setObjectName(QStringLiteral("membersFailed"));
        failed->setAccessibleName(failure);
        col->addWidget(failed);
    }
    col->addStretch(1);
    QWidget *content = centredColumn(column, columnMaxWidth, QStringLiteral("familyColumn"));
    if (keptScroll) {
        // Read while the old content is in place: a QScrollArea sets its bars back to 0 when it
        // gets a new widget, so the position has to be handed on.
        const int scrollY = keptScroll->verticalScrollBar()->value();
        if (QWidget *old = keptScroll->takeWidget()) {
            old->hide();
            // Deleted later, not at once: the redraw may have been set off by a button inside this
            // very content, whose handler must still be able to return.
            old->deleteLater();
        }
        showListContent(keptScroll, content, scrollY);
        // Comes after the exchange, because the control that takes the focus back is one of the
        // new content.
        focus.restoreIn(keptScroll);
    } else {
        showListContent(scroll, content, 0);
        m_view = scroll;
        m_root->addWidget(scroll);
        scroll->show();
    }
    // A widget that is added later lies above its siblings, so a new view would cover the veil and
    // take input during a deletion.
    if (m_overlay)
        m_overlay->raise();
}

QWidget *AdminFamily::memberCard(const UserModel &user, bool own)
{
    const GuestPalette pal = guestPalette();
    auto *card = new AdminCardFrame(pal, own);
    card->setObjectName(QStringLiteral("card_") + user.keyUser);
    card->setAccessibleName(user.name);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 12, 14);
    col->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new MemberAvatar(user.avatar.keyImageThumbnail, 52), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = new GuestText(user.name, guestFont(16, 700), pal.text);
    name->setMaxLines(1);
    name->setObjectName(QStringLiteral("memberName"));
    texts->addWidget(name);
    auto *email = new GuestText(user.email, guestFont(13.5, 400), pal.textMuted);
    email->setMaxLines(1);
    texts->addWidget(email);
    const FamilyMemberModel member = familyStore().getFamilyMember(user.keyUser);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    const auto badge = [&](const QString &key, const QColor &colour) {
        auto *pill = new AdminPill(translate(key), colour);
        pill->setObjectName(QStringLiteral("badge_") + key);
        badges->addWidget(pill);
    };
    // The own card uses the page's flag, the same one that canEdit() and canDelete() go by; the
    // other cards use the membership in the store.
    if (own ? m_isAdmin : member.admin)
        badge(QStringLiteral("administrator"), pal.accent);
    if (!member.isActive)
        badge(QStringLiteral("disabled"), pal.error);
    // The own account needs no check, since its member is signed in. For the others there are
    // three outcomes: registered, unknown, and no badge at all when the check answered that they
    // are not registered.
    if (own || m_registeredKeys.contains(user.keyUser))
        badge(QStringLiteral("actif"), adminActiveGreen(pal));
    else if (m_uncheckedKeys.contains(user.keyUser))
        badge(QStringLiteral("registration_unknown"), pal.textMuted);
    badges->addStretch(1);
    texts->addSpacing(4);
    texts->addLayout(badges);
    row->addLayout(texts, 1);
    if (canEdit(user.keyUser)) {
        // The handler holds its own copy of the user, as the reference passed to this method need
        // not live as long as the card.
        auto *edit = new GuestIconButton(pal, adminIcon(QStringLiteral("edit")), 20, pal.textMuted, 40,
                                         translate(QStringLiteral("edit")), [this, user] { this->edit(user); });
        edit->setObjectName(QStringLiteral("edit"));
        row->addWidget(edit, 0, Qt::AlignTop);
    }
    if (canDelete(user.keyUser)) {
        const QString tip = translate(own ? QStringLiteral("delete_me_title") : QStringLiteral("delete_member_title"));
        // The own account takes a separate road: it is confirmed on a full page, offers no
        // transfer and ends with this device being cleared.
        auto *remove = new GuestIconButton(pal, adminIcon(QStringLiteral("delete")), 20, pal.error, 40, tip,
                                           [this, user, own] { own ? deleteMe(user) : deleteMember(user); });
        remove->setObjectName(QStringLiteral("delete"));
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    col->addLayout(row);
    if (own) {
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette dp = divider->palette();
        dp.setColor(QPalette::Window, pal.line);
        divider->setPalette(dp);
        col->addWidget(divider);
        col->addWidget(otpRow());
    }
    return card;
}

// Built anew at each redraw from m_otp, so runCheckOtp() has only to set the state and redraw. The
// setup is offered in the remaining case alone; a failed check leads to a retry, so that a factor
// already in place is not set up again by mistake.
QWidget *AdminFamily::otpRow()
{
    const GuestPalette pal = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("otpRow"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (m_otp == OtpFactorStatus::SetUp) {
        const QColor green = adminActiveGreen(pal);
        row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("verified_user")), 20, green), 0, Qt::AlignVCenter);
        QLabel *text = guestTextLabel(translate(QStringLiteral("otp_already_enabled")), guestFont(14, 600), pal.text);
        text->setObjectName(QStringLiteral("otpEnabledText"));
        row->addWidget(text, 1);
        const QString label = translate(QStringLiteral("otp_disable"));
        auto *link = new GuestLinkButton(pal, label, [this] { disableOtp(); }, QIcon(), true);
        link->setObjectName(QStringLiteral("otpDisable"));
        link->setAccessibleName(label);
        row->addWidget(link, 0, Qt::AlignVCenter);
    } else if (m_otp == OtpFactorStatus::Failed) {
        row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("help")), 20, pal.textMuted), 0, Qt::AlignVCenter);
        const QString unknown = translate(QStringLiteral("otp_unknown"));
        QLabel *text = guestTextLabel(unknown, guestFont(14, 600), pal.textMuted);
        text->setObjectName(QStringLiteral("otpUnknownText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        const QString label = translate(QStringLiteral("otp_retry"));
        auto *retry = new GuestLinkButton(pal, label, [this] { checkOtpAgain(); }, QIcon(), true);
        retry->setObjectName(QStringLiteral("otpRetry"));
        retry->setAccessibleName(label);
        row->addWidget(retry, 0, Qt::AlignVCenter);
    } else {
        const QString label = translate(QStringLiteral("otp_setup"));
        auto *setup = new GuestSecondaryButton(pal, adminIcon(QStringLiteral("qr_code")), label, [this] { setUpOtp(); });
        setup->setObjectName(QStringLiteral("otpSetup"));
        setup->setAccessibleName(label);
        row->addWidget(setup, 1);
    }
    return box;
}
