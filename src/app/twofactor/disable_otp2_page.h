#pragma once

#include "app/twofactor/twofactor_pieces.h"
#include "guest/guest_ui/guest_form_page.h"

#include <QCoroTask>
#include <QPointer>

// Turns the authenticator second factor off once the member types a current
// code; opened from the family administration, to which it always returns.
// A removal also clears this machine's "don't ask again" flag of the member,
// so that the next sign-in offers the set-up again.
class DisableOTP2Page : public twofactor::CodeCheckPage {
    Q_OBJECT
public:
    explicit DisableOTP2Page(QWidget *parent = nullptr);
    ~DisableOTP2Page() override;


    static QString t(const QString &key);

    // The removal, and the way back without it.
    void disable();
    void cancel();

    // Back leads to the administration as the back arrow does.
    bool canPop() const override { return false; }
    void backRefused() override;

    QWidget *form() const { return m_form; }

protected:
    QWidget *buildForm() override;
    QWidget *buildHero(const QSize &size) override;
    QWidget *buildCompactHero() override;
    void shellOptions(GuestShellOptions &options) override;

private:
    QCoro::Task<void> runDisable();

    QPointer<QWidget> m_form;
};
