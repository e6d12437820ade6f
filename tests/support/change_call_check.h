#pragma once

// Every request of a member's change goes through the change itself
// (`change::Change`, its `app()`), so that it belongs to the session of the
// press. This check reads the sources: it finds the changing endpoints of
// the backend client and names each call of one in src/app that is not made
// on a change's service.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace hbtest {

// `text` with its comments, string and character literals and preprocessor
// lines blanked out (newlines kept, so offsets and lines stay).
QString codeOnly(const QString &text);

// The methods of AppService and AuthService, read from their sources (file
// name → text), whose request changes, counts or spends something on the
// service: built with api::post, api::getOnce, api::upload or
// api::postCounted, in the method itself or in what it calls among the
// helpers of its file and the methods of its service. Sorted, each once.
QStringList changingEndpointsIn(const QMap<QString, QString> &sources);

// The same, read from services/app_service*.cpp and services/auth_service*.cpp
// under `srcRoot`.
QStringList changingEndpoints(const QString &srcRoot);

struct ChangeCall {
    QString file;   // relative to src/
    int line = 0;   // 1-based, the line of the method's name
    QString method; // as called ("postTaskChecked")
};

// The calls in `text` of a method named in `changing` that are not made as
// `<name>.app().<method>(` with <name> a `change::Change` declared in
// the same function, as a parameter or a local. A call is `.method(`, `->method(` or `AppService::method(` /
// `AuthService::method(`; a screen's own method of the same name, called
// without a receiver, is not one.
QList<ChangeCall> callsOutsideTheChangeIn(const QString &file, const QString &text, const QStringList &changing);

// The same for every .h/.cpp under app/ of `srcRoot`, in file order.
QList<ChangeCall> callsOutsideTheChange(const QString &srcRoot, const QStringList &changing);

// A method whose calls are no member change, and why.
struct AllowedCall {
    QString method; // also covers its "...Checked" variant
    QString reason;
};
const QList<AllowedCall> &changeCallAllowList();

// A member change still made outside a change::Change, in a file, being
// moved onto one. The list only shrinks: an entry that matches no call
// fails the check.
struct NotMovedYet {
    QString file;   // relative to src/
    QString method; // as called
};
const QList<NotMovedYet> &notMovedYet();

struct ChangeCallFault {
    QString file; // relative to src/
    int line = 0; // 0 for an entry of "not moved yet" that matches nothing
    QString reason;
};

// Each call neither allowed nor listed as not moved yet, then each entry of
// `pending` that matches no call.
QList<ChangeCallFault> judgeChangeCalls(const QList<ChangeCall> &calls, const QList<AllowedCall> &allowed,
                                        const QList<NotMovedYet> &pending);

// The whole check on the tree under `srcRoot` with the two lists above.
QList<ChangeCallFault> checkChangeCalls(const QString &srcRoot);

// "src/file:line: reason" for each fault, one per line.
QString describe(const QList<ChangeCallFault> &faults);

} // namespace hbtest
