#pragma once

#include <QCoroTask>
#include <QString>

// After the service deleted an account: this device forgets the member. The
// picture cache is emptied and a secret put in the clipboard taken back; the
// app lock entries, the personal key, the secret phrase, the data key, the
// stored token and session secret (and, when asked, the stored display
// settings) are each removed on their own, so one that fails leaves the
// others removed. Gives true when every removal succeeded; a failure is
// logged as "<screen>: <what> could not be removed from this device".
QCoro::Task<bool> forgetMemberOnDevice(QString keyUser, QString screen, bool displaySettingsToo = false);
