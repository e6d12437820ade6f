#pragma once

// The "family" section of the administration menu: the family's members as
// cards, the signed-in member's own card first. Administrators add, edit and
// delete members (choosing whether a deleted member's documents pass to
// them); every member edits their own record and deletes their own account
// within the rights rules; the own card turns the authenticator second
// factor on or off, or, when its state could not be checked, says so and
// checks again.

#include "models/family_models.h"
#include "models/label_model.h"
#include "services/auth_service.h"
#include "ui_base/navigation.h"
#include "ui_base/queued_call.h"

#include <QCoroTask>
#include <QPointer>

class MemoryDataProvider;

class QVBoxLayout;

class AdminFamily : public Page {
    Q_OBJECT
public:
    static constexpr int columnMaxWidth = 820;
    static constexpr int dialogMaxWidth = 460;

    explicit AdminFamily(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isAdmin() const { return m_isAdmin; }
    bool otpEnabled() const { return m_otp == OtpFactorStatus::SetUp; }
    // Failed while the second factor could not be checked: neither its
    // set-up nor its removal is offered then, only a new check.
    OtpFactorStatus otpStatus() const { return m_otp; }
    bool isCheckingOtp() const { return m_otpChecking; }
    const QList<UserModel> &listedUsers() const { return m_listedUsers; }
    const QStringList &registeredKeys() const { return m_registeredKeys; }
    const QStringList &uncheckedKeys() const { return m_uncheckedKeys; }
    // Some member other than the signed-in one is an active administrator.
    bool otherAdminExists() const;
    // Whether the viewer may edit or delete that member's record.
    bool canEdit(const QString &keyUser) const;
    bool canDelete(const QString &keyUser) const;

    // The actions, as the controls run them.
    void addMember();
    void edit(const UserModel &user);
    void deleteMember(const UserModel &user);
    void deleteMe(const UserModel &user);
    void disableOtp();
    void setUpOtp();
    void checkOtpAgain();

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language; a miss or another language gives
    // "Error: " followed by the key. `userName` replaces "{userName}".
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key, const QString &userName = {});

    // The family and its members read again after a change on the service,
    // with no owner and a short bound: the store learns the change wherever
    // the member has gone, and a family page that shows follows the store.
    // Gives the reason of a read that failed, told as the family page tells
    // it, or nothing when both were read. Nothing is read or kept once
    // `session` (by default the one of the call) has ended.
    // A family page that opens while such a read runs in the session (the
    // menu a change opens again at once) takes that read's end as its own
    // load of them.
    static QCoro::Task<QString> readFamilyAgain(api::SessionMark session = {});

signals:
    // The first load ended (whatever its outcome).
    void loaded();
    // A deletion ended without leaving the page.
    void deletionFailed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> init();
    static QCoro::Task<QString> readFamilyAndMembers(api::SessionMark session);
    QCoro::Task<void> runEdit(UserModel user, FamilyMemberModel member);
    QCoro::Task<void> runDeleteMember(UserModel user);
    QCoro::Task<void> runDeleteMe(UserModel user);
    QCoro::Task<void> runDisableOtp();
    QCoro::Task<void> runCheckOtp();
    // The delete dialog: the transfer box's state, or none when cancelled.
    QCoro::Task<std::optional<bool>> askDeleteMember(const UserModel &user);
    void setBusy(bool busy);
    static void failDeletion(QPointer<AdminFamily> self, const QString &reason);
    void redraw();
    // The cards drawn again from the store's family and users, as they stand
    // after a save or a deletion that ended elsewhere.
    void refreshFromStore();
    // The family, the viewer's role and the listed members, as the store has them.
    void takeMembers(MemoryDataProvider &store);
    QWidget *memberCard(const UserModel &user, bool own);
    QWidget *otpRow();

    bool m_loading = true;
    bool m_busy = false;
    bool m_isAdmin = false;
    OtpFactorStatus m_otp = OtpFactorStatus::Failed;
    bool m_otpChecking = false;
    FamilyModel m_familyCopy;
    QList<UserModel> m_listedUsers;
    QStringList m_registeredKeys;
    // Members whose registration could not be checked.
    QStringList m_uncheckedKeys;
    QVBoxLayout *m_root;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_overlay;
    QueuedCall m_refresh{this, [this] { refreshFromStore(); }};
};
