#pragma once

// The end of a session, one way whatever ends it: Log out (the account
// sheet, the lock screen, the second factor's way out), the service's
// refusal of the session, and the window's close. What comes while one end
// runs joins it, so that each is done once and in one order: the wait for
// the member's changes under way, the sign-out, the close. What comes once
// its wait was dismissed (while the stored session is put back) is an end
// of its own, which follows: nothing asked is dropped.

#include <QCoroTask>
#include <QString>

class QWidget;

// Log out. While the member's changes are still in the outbox, a dialog
// lists them by name, closes by itself once none is left, and offers "Sign
// out now"; dismissed, the member stays signed in. Then it keeps the
// store's language and design index across clearSession(), deletes the
// secure-store entries "token" and then "sessionSecret" (each attempted even
// when the other fails) and replaces the whole navigation stack with the
// sign-in screen on its sign-in view, fading in over `transitionMs`. When a
// deletion failed, the session could come back at the next start: the error
// notice `failureText` says so once the sign-in screen shows; else, changes
// cut short by "Sign out now" are named there. Ends once all that is done
// (or the dialog was dismissed). The stored session is deleted at once,
// before the wait: a sign-out asked for holds even if the process ends
// during the wait; the wait's requests use the session held in memory, and
// a dismissed wait puts the stored session back. Whether the member was
// signed out (false: the wait was dismissed, and the screen that asked is
// to stay as it was).
QCoro::Task<bool> appSignOut(int transitionMs, QString failureText);
// The same, for a caller that stays as it is either way.
QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText);

// The account sheet's sign-out: asks to confirm, then signs out (600 ms).
void appConfirmSignOut();

// The service no longer knows the session: none of its requests goes out
// any more (api::call), and it ends as above (600 ms), whatever the member
// presses: a wait showing ends, and none is shown. The sign-in shows `text`
// (the service's words for it, translated) as an error notice, followed by
// the changes the refusal cut, each with what of it was done.
void appSessionRefused(QString text);

// The window's close goes through the session's end: while the member's
// changes are under way it waits for them in the same dialog ("Close now"),
// and a sign-out asked for is done before the window closes.
void appWatchWindowClose(QWidget *window);
