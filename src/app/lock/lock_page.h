#pragma once

// The lock screen over everything while the app lock is closed, and the
// one-time offer to turn the lock on.

#include "services/app_lock_service.h"
#include "ui_base/navigation.h"

#include <QCoroTask>

#include <functional>

class GuestPrimaryButton;

class LockPage : public Page {
    Q_OBJECT
public:
    // `onUnlocked` runs after a successful unlock.
    explicit LockPage(std::function<void()> onUnlocked, QWidget *parent = nullptr);
    ~LockPage() override;

    void setOnUnlocked(std::function<void()> onUnlocked) { m_onUnlocked = std::move(onUnlocked); }
    bool canPop() const override { return false; }
    bool isBusy() const { return m_busy; }

    // The unlock button's action and the sign-out link's.
    void unlock();
    void signOut();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The device's prompt, once, after the first frame the member can see
    // (a page shown while the window is minimised waits for its return).
    void startPrompt();
    QCoro::Task<void> runUnlock();
    QCoro::Task<void> runSignOut();

    std::function<void()> m_onUnlocked;
    GuestPrimaryButton *m_button = nullptr;
    bool m_busy = false;
    bool m_started = false;
    bool m_watchingWindow = false;
};

// The offer dialog; none when it closed without an answer.
QCoro::Task<std::optional<AppLockOfferChoice>> showAppLockOffer();

// Gives the shared app lock its screens: the lock screen over the current
// page, whole from its first frame (Navigator::lock: the screens beneath
// leave the window until the unlock) and the offer dialog.
void installAppLockScreens();
