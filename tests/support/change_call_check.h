#pragma once

// Every request of a member's change goes through the change itself
// (`change::Change`, its `app()`), so that it belongs to the session of the
// press. This check reads the sources: it finds the changing endpoints of
// the backend client and the helpers that make such a call on a service
// they are given, and names each call of one in the layers above the
// services (the screens, the shared widgets and what they build on) that
// is not made on a change's service.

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

// A function that takes a service (an AppService or AuthService parameter)
// and makes a changing call on it, directly or by handing it on to another
// such function ("saveDocFavorite(key, flag, service, session)"): a call of
// it is a change made through the service passed.
struct ServiceHelper {
    QString name;
    int serviceArg = 0; // 0-based index of the service parameter
    int minArgs = 0;    // a call passes from minArgs (defaults, as declared
    int maxArgs = 0;    // anywhere) to maxArgs arguments
};

// The helpers defined in `sources` (file name → text; every .h/.cpp, so
// that the defaults of declarations are seen) that reach a method named in
// `changing` through a service parameter. A function with two such
// parameters is there twice. Sorted by name, then parameter.
QList<ServiceHelper> serviceHelpersIn(const QMap<QString, QString> &sources, const QStringList &changing);

// The same, read from every .h/.cpp under `srcRoot`.
QList<ServiceHelper> serviceHelpers(const QString &srcRoot, const QStringList &changing);

struct ChangeCall {
    QString file;        // relative to src/
    int line = 0;        // 1-based, the line of the method's name
    QString method;      // as called ("postTaskChecked", or a helper's name)
    bool helper = false; // a helper given a service that is no change's
};

// The calls in `text` of a method named in `changing` that are not made as
// `<name>.app().<method>(` with <name> a `change::Change` declared in
// the same function, as a parameter or a local. A call is `.method(`, `->method(` or `AppService::method(` /
// `AuthService::method(`; a screen's own method of the same name, called
// without a receiver, is not one. Then the calls of a helper of `helpers`
// (by name and number of arguments, with or without a receiver) whose
// service argument is not `<name>.app()` / `<name>.auth()` with <name> such
// a change, or is left to its default. In the order of the text.
QList<ChangeCall> callsOutsideTheChangeIn(const QString &file, const QString &text, const QStringList &changing,
                                          const QList<ServiceHelper> &helpers = {});

// Whether the file at `relativePath` (under src/) lies in a layer above the
// services, where member changes are made: ui_base, guest, widgets, app,
// engine, main.cpp, and a file that no layer of the table holds.
bool readForChangeCalls(const QString &relativePath);

// callsOutsideTheChangeIn for every .h/.cpp of `srcRoot` that
// readForChangeCalls accepts, in file order.
QList<ChangeCall> callsOutsideTheChange(const QString &srcRoot, const QStringList &changing,
                                        const QList<ServiceHelper> &helpers = {});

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

// The whole check on the tree under `srcRoot` with the two lists above: the
// changing endpoints, the helpers that reach one that the allow-list does
// not allow, and the calls of either outside a change.
QList<ChangeCallFault> checkChangeCalls(const QString &srcRoot);

// "src/file:line: reason" for each fault, one per line.
QString describe(const QList<ChangeCallFault> &faults);

} // namespace hbtest
