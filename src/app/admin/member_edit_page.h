#pragma once

// Creates one family member or edits one: name, e-mail (while creating),
// picture and personal information; for an administrator viewer also the
// member's administrator and active flags and the persons whose documents a
// member who is not an administrator may see; a new invitation e-mail for a
// member who has not registered; and, on the own record, the way to the
// password change. Edits stay in copies until a save succeeds, which
// reopens the administration menu on its family section; a save sends the
// member as the service holds it with only what the member set written
// over it, and only the person links the member added or removed.

#include "models/family_models.h"
#include "models/label_model.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"
#include "widgets/kept_focus.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class GuestField;
class GuestPrimaryButton;
class QScrollArea;
class QVBoxLayout;

class MemberEditPage : public Page {
    Q_OBJECT
public:
    // Below this window width the page is compact.
    static constexpr int compactBelow = 600;
    static constexpr int columnMaxWidth = 680;

    MemberEditPage(const UserModel &user, const FamilyMemberModel &member, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUploadingAvatar() const { return m_uploadingAvatar; }
    bool isSendingInvitation() const { return m_sendingInvitation; }
    bool viewerIsAdmin() const { return m_viewerIsAdmin; }
    // Whether the member has signed in once; nullopt when it could not be
    // checked.
    std::optional<bool> registration() const { return m_registered; }
    bool isRegistered() const { return m_registered.value_or(false); }
    // False when the person links could not be read: the save leaves them.
    bool linksRead() const { return m_linksRead; }
    bool isNew() const { return m_user.keyUser.isEmpty(); }
    bool isMe() const;
    const UserModel &user() const { return m_user; }
    const FamilyMemberModel &member() const { return m_member; }
    const QList<FamilyMemberModel> &members() const { return m_members; }
    const QList<UserKeyPersonModel> &personLinks() const { return m_personLinks; }
    const std::optional<QString> &nameError() const { return m_nameError; }
    const std::optional<QString> &emailError() const { return m_emailError; }
    // The title of the top bar.
    QString title() const;

    // The actions, as the controls run them.
    void submit();
    void sendInvitation();
    void uploadAvatar();
    void clearAvatar();
    void editPersonalInfo();
    void editPersons();
    void setAdmin(bool on);
    void setActive(bool on);
    void openChangePassword();

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language; a miss or another language gives
    // "Error: " followed by the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

signals:
    void loaded();
    // A save, an upload or an invitation ended without leaving the page.
    void saveFinished();
    void avatarFinished();
    void invitationFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> init();
    QCoro::Task<void> runSubmit();
    // The save has ended, whatever became of it: the form takes presses again.
    void endSaving();
    QCoro::Task<void> runInvitation();
    QCoro::Task<void> runUpload(QByteArray bytes, QString fileName);
    QCoro::Task<void> runEditPersons();
    bool isCompact() const;
    void setFlag(bool admin, bool on);
    void redraw();
    // The scrolling column of cards, centred.
    QWidget *buildColumn();

    QWidget *topBar();
    QWidget *profileCard();
    QWidget *invitationCard();
    QWidget *personalInfoCard();
    QWidget *accessCard();
    QWidget *newMemberHelp();
    QWidget *switchRow(const QString &labelKey, bool on, const QString &name, std::function<void(bool)> onChange);
    GuestPrimaryButton *submitButton(const QString &name);

    bool m_loading = true;
    bool m_saving = false;
    bool m_uploadingAvatar = false;
    bool m_sendingInvitation = false;
    bool m_viewerIsAdmin = false;
    // Unknown while not read or when the check failed.
    std::optional<bool> m_registered;
    // False when the links could not be read; m_linksFailure says why.
    bool m_linksRead = true;
    QString m_linksFailure;
    UserModel m_user;
    // The member's name as the page opened it: a save that finds the member
    // gone names it so, not by what was typed.
    QString m_heldName;
    FamilyMemberModel m_member;
    // The fields the member set since the page opened (or since its last
    // save, done while the page stayed under another): a save applies each
    // of them onto the member as the service holds it, whatever its value.
    change::Edits m_edits;
    QList<FamilyMemberModel> m_members;
    // The person links as shown (the member's picks applied), and as the
    // page read them: a save sends only the member's additions and removals
    // (m_edits' picks of "persons"), against the links as the service holds
    // them then; a member made an administrator loses the links read here.
    QList<UserKeyPersonModel> m_personLinks;
    QList<UserKeyPersonModel> m_openedLinks;
    QString m_nameText;
    QString m_emailText;
    std::optional<QString> m_nameError;
    std::optional<QString> m_emailError;
    bool m_compactShown = false;

    QVBoxLayout *m_root;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_column;
    QPointer<QWidget> m_topBar;
    QPointer<QScrollArea> m_scroll;
    // The control of this page that had the focus last.
    KeptFocus m_lastFocus;
    QList<QPointer<GuestPrimaryButton>> m_submitButtons;
};
