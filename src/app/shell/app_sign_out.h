#pragma once

// The end of a sign-out, shared by the account sheet and the lock screen.

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Waits for the member's changes still in the outbox to end before the
// session goes (`closing`: before the window closes), in a dialog that lists
// them by name, closes by itself once none is left, and offers to go at once
// ("Sign out now", "Close now"). False when the member gave up going (the
// dialog closed without a choice); the names of the changes cut short are
// added to `cutShort`. True at once when no change is under way.
QCoro::Task<bool> appWaitForChanges(bool closing, QStringList &cutShort);

// Waits for the member's changes under way (appWaitForChanges), keeps the
// store's language and design index across clearSession(), deletes
// the secure-store entries "token" and then "sessionSecret" (each attempted
// even when the other fails) and replaces the whole navigation stack with
// the sign-in screen on its sign-in view, fading in over `transitionMs`. When
// a deletion failed, the session could come back at the next start: the
// error notice `failureText` says so once the sign-in screen shows; else,
// changes cut short by "Sign out now" are named there.
QCoro::Task<void> appSignOutToLogin(int transitionMs, QString failureText);

// The account sheet's sign-out: asks to confirm, then signs out (600 ms).
void appConfirmSignOut();

// The service no longer knows the session: signs out as above (600 ms) and
// shows `text` (its words for it, translated) as an error notice on the
// sign-in screen.
void appSessionRefused(QString text);
