#pragma once

#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>

class GuestAmbientAnimation;
class GuestOtpInput;
class GuestPrimaryButton;
class GuestShell;

// Turns the authenticator second factor off once the member types a current
// code; opened from the family administration, to which it always returns.
// A removal also clears this machine's "don't ask again" flag of the member,
// so that the next sign-in offers the set-up again.
class DisableOTP2Page : public Page {
    Q_OBJECT
public:
    explicit DisableOTP2Page(QWidget *parent = nullptr);
    ~DisableOTP2Page() override;

    bool isBusy() const { return m_busy; }
    bool hasCodeError() const { return m_codeError; }
    QString codeText() const { return m_code; }

    static QString t(const QString &key);

    // The removal, and the way back without it.
    void disable();
    void cancel();

    // Back leads to the administration as the back arrow does.
    bool canPop() const override { return false; }
    void backRefused() override;

    GuestShell *shell() const;
    GuestOtpInput *otpInput() const;
    QWidget *form() const { return m_form; }

protected:
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    QWidget *buildForm();
    QWidget *buildHero(const QSize &size);
    QWidget *buildCompactHero();
    void setBusy(bool busy);
    void setCodeError(bool error);
    QCoro::Task<void> runDisable();

    bool m_busy = false;
    bool m_codeError = false;
    bool m_leaving = false;
    QString m_code;
    GuestAmbientAnimation *m_ambient = nullptr;
    QPointer<GuestShell> m_shell;
    QPointer<QWidget> m_form;
    QPointer<GuestOtpInput> m_otpInput;
    QPointer<GuestPrimaryButton> m_primary;
    bool m_compactLarge = true;
};
