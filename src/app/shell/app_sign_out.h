#pragma once

// The end of a sign-out, shared by the account sheet and the lock screen.

#include <QCoroTask>
#include <QString>

// Keeps the store's language and design index across clearSession(), deletes
// the secure-store entries "token" and then "sessionSecret" (each attempted
// even when the other fails) and replaces the whole navigation stack with
// the sign-in screen on its sign-in view, fading in over `transitionMs`. When
// a deletion failed, the session could come back at the next start: the
// error notice `failureText` says so once the sign-in screen shows.
QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText);

// The account sheet's sign-out: asks to confirm, then signs out (600 ms).
void appConfirmSignOut();

// The service no longer knows the session: signs out as above (600 ms) and
// shows `text` (its words for it, translated) as an error notice on the
// sign-in screen.
void appSessionRefused(QString text);
