#pragma once

#include "app/twofactor/twofactor_pieces.h"
#include "guest/guest_ui/guest_form_page.h"
#include "models/otp_model.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class GuestField;
class GuestOtpInput;
class GuestPrimaryButton;
class QVariantAnimation;
class SlowReadNote;

// The authenticator second-factor screen: the offer to set one up, the
// three set-up steps, the code check, the recovery code and the set-up
// again after it. `origin` is "login" (right after a sign-in: the session is
// in memory only, and is kept on this machine when the member goes home) or
// "admin_family" (set-up from the family administration, which it returns
// to). Opened and left by replacing the whole stack.
class OtpCode2Page : public twofactor::CodeCheckPage {
    Q_OBJECT
public:
    // The steps, in this order.
    enum class Step { ask, install, connect, backup, check, recovery, recoverySetup, recoveryBackup, recoveryCheck, loading };
    Q_ENUM(Step)

    explicit OtpCode2Page(const QString &origin, QWidget *parent = nullptr);
    ~OtpCode2Page() override;

    QString origin() const { return m_origin; }
    Step step() const { return m_step; }
    bool backupSaved() const { return m_backupSaved; }
    std::optional<QString> recoveryError() const { return m_recoveryError; }
    // The last reply of a set-up or of a recovery code.
    const OTPGoogleModel &otp() const { return m_otp; }
    QString recoveryText() const { return m_recovery; }
    // The text of the QR code: the authenticator URI of the current secret.
    QString otpauthUri() const;

    // The label lookup of this screen.
    static QString t(const QString &key);

    // Shows `step` (clearing the busy flag).
    void go(Step step);
    // The actions of the views.
    void leave();
    void logout();
    void dontAskAgain();
    void verifyCode();
    void verifyRecovery();
    void createSecret();
    void pasteRecovery();
    void setBackupSaved(bool saved);

    // Back never closes the screen; it moves install, connect, backup and
    // recovery one step back while nothing is under way. While the new key
    // is asked for, it leaves the set-up (stepBack).
    bool canPop() const override { return false; }
    void backRefused() override;

    GuestField *recoveryField() const;

protected:
    QWidget *buildHero(const QSize &size) override;
    QWidget *buildCompactHero() override;
    void shellOptions(GuestShellOptions &options) override;
    QWidget *buildView() override;
    void viewShown() override;

private:
    QWidget *buildLoadingView();
    QWidget *buildAskView();
    QWidget *buildCodeView();
    QWidget *buildRecoveryView();
    QWidget *buildInstallView();
    QWidget *buildConnectView(bool resetup);
    QWidget *buildBackupView(bool resetup);
    QWidget *stepHeader(int n, Step previous);
    // The set-up step's Back (its link and the back keys): one step back to
    // `previous`; while the new key is asked for, the set-up left as by the
    // top bar's Back.
    void stepBack(Step previous);
    // The install step's note follows the new key's request: it counts while
    // the request is out, and says after a while that it waits.
    void followKeyWait();
    QWidget *qrCard();
    QWidget *keyCard();
    void copy(const QString &text);
    void updateCheckButton(bool animate);

    QCoro::Task<void> init();
    // The note's "Try again" under the first check's loader: the check
    // waiting is dropped and made afresh.
    void checkAfresh();
    QCoro::Task<void> runLeave();
    QCoro::Task<void> runDontAskAgain();
    QCoro::Task<void> runVerifyCode();
    QCoro::Task<void> runVerifyRecovery();
    QCoro::Task<void> runCreateSecret();

    QString m_origin;
    Step m_step = Step::loading;
    Step m_shownStep = Step::loading; // the step of the view on screen
    bool m_backupSaved = false;
    // A new secret was made here: the code check turns the factor on.
    bool m_settingUp = false;
    std::optional<QString> m_recoveryError;
    OTPGoogleModel m_otp;
    QString m_recovery;

    QPointer<GuestField> m_recoveryField;
    QPointer<GuestPrimaryButton> m_checkButton;
    QPointer<QWidget> m_checkHolder;
    QPointer<QVariantAnimation> m_checkFade;
    // The owner of the first check's read, dropped by "Try again".
    QPointer<QObject> m_initRead;
    // The new key's request is out (from Next on the install step until its
    // end shows a step).
    bool m_keyAsked = false;
    // The install step's Next, busy while the new key is asked for, and the
    // note under it that says the request waits.
    QPointer<GuestPrimaryButton> m_keyNext;
    QPointer<SlowReadNote> m_keyWait;
};
