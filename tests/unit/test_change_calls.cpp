// Every request of a member's change goes through the change itself: the
// screens call a changing endpoint only on `<change>.app()`, and hand a
// helper that changes something through the service it takes only a
// change's service, but for the calls that are no member change (allowed,
// with their reason) and those still being moved (a list that only
// shrinks). The endpoints are read from the services, the helpers from the
// whole tree, the calls from the layers above the services.

#include "support/change_call_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef HB_SOURCE_DIR
#error "HB_SOURCE_DIR must name the checkout"
#endif

using hbtest::ChangeCall;
using hbtest::ChangeCallFault;

// File name → content.
using SourceFiles = QMap<QString, QString>;

namespace {
// HB_SOURCE_DIR is a string literal, so the compiler joins it to "/src" here. The tests that use
// this path read the sources when they run, so the checkout has to be there then, not only when
// the test is built.
const QString kSrc = QStringLiteral(HB_SOURCE_DIR "/src");

// Turns each call into text such as "3:postTask" and keeps the order of the list, so a comparison
// with the expected strings also fails on a call found twice or in another order. The file is left
// out; callsInFixtureSources checks it on its own.
QStringList lineAndMethod(const QList<ChangeCall> &calls)
{
    QStringList out;
    for (const ChangeCall &c : calls)
        out << QStringLiteral("%1:%2").arg(c.line).arg(c.method);
    return out;
}

// "name/parameter/fewest-most arguments" of each helper.
QStringList helperTexts(const QList<hbtest::ServiceHelper> &helpers)
{
    QStringList out;
    // serviceArg counts parameters from zero: saveStar(key, on, service, session) takes its
    // service third and gives "saveStar/2/4-4". A default value lowers only the first number of
    // the range, as in "starAgain/1/1-2".
    for (const hbtest::ServiceHelper &h : helpers)
        out << QStringLiteral("%1/%2/%3-%4").arg(h.name).arg(h.serviceArg).arg(h.minArgs).arg(h.maxArgs);
    return out;
}

// The helpers the rows of callsInFixtureSources call.
const QList<hbtest::ServiceHelper> kFixtureHelpers{{"saveStar", 2, 4, 4}, {"starAgain", 1, 1, 2}};
} // namespace

// Some slots run the check on the real tree under kSrc, the others on small sources written as
// strings, where each expected line can be counted by hand. A slot ending in _data fills the table
// for the slot of the same name, which Qt Test then runs once for each row. The steps are tested
// one by one: finding the endpoints, finding the helpers, finding the calls, judging them, and at
// last the whole check on a tree on disk.
class TestChangeCalls : public QObject {
    Q_OBJECT
private slots:
    // Applies the rule to the real screens. A new direct call to a changing endpoint makes this
    // slot fail, with the faults listed in the message.
    void appCallsGoThroughTheChangeOrAreListed()
    {
        // Proves the path first, so that an empty fault list below cannot come from a checkout
        // that is not there.
        QVERIFY(QFileInfo::exists(kSrc + QStringLiteral("/app")));
        const QList<ChangeCallFault> faults = hbtest::checkChangeCalls(kSrc);
        QVERIFY2(faults.isEmpty(), qPrintable(hbtest::describe(faults)));
    }

    // The endpoints as the services define them.
    void endpointsOfTheServices_data()
    {
        // The names are real methods of the services, and each row's title says which way of
        // writing a definition it covers. Renaming one of the methods marked true makes its row
        // fail until the name is changed here too.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("changing");
        QTest::newRow("a post") << "postTask" << true;
        QTest::newRow("its checked variant") << "postTaskChecked" << true;
        QTest::newRow("a deletion's endpoint builder") << "deleteDoc" << true;
        QTest::newRow("the builder shared with the checked variant") << "deleteDocChecked" << true;
        QTest::newRow("a body built by a helper") << "postNewMessage" << true;
        QTest::newRow("the contact form's sender") << "contactUsWeb" << true;
        QTest::newRow("a plain variant awaiting the checked one") << "postUser" << true;
        QTest::newRow("an upload") << "postImage" << true;
        // The name reads like a lookup, yet the method is a change: what counts is the kind of
        // request it sends, not how it is called.
        QTest::newRow("a counted post") << "checkRequestFamilyCode" << true;
        // A GET can be a change as well. The fixture below shows the difference: a request built
        // with api::getOnce counts as changing, one built with api::get does not.
        QTest::newRow("a get sent once") << "refreshTokenChecked" << true;
        QTest::newRow("a session opened by a helper") << "signInOTPCodeChecked" << true;
        QTest::newRow("the activity entry started unawaited") << "logActivity" << true;
        // From here on the rows expect the name to be absent. Such a row also passes for a name
        // that exists nowhere, so a renamed read goes unnoticed here and has to be updated by
        // hand.
        QTest::newRow("a read") << "getDocs" << false;
        QTest::newRow("a read of tasks") << "getTasks" << false;
        QTest::newRow("its checked read") << "getTasksChecked" << false;
        QTest::newRow("a plain read awaiting the checked one") << "getJob" << false;
        QTest::newRow("a read kept in the store") << "refreshDocs" << false;
        // The opposite of the counted post: a request built with api::postCheck only asks
        // something, so it is left out although it is a POST.
        QTest::newRow("a lookup by postCheck") << "checkemail" << false;
        QTest::newRow("a factor's status through a helper") << "checkCodeOTPGoogle" << false;
    }
    void endpointsOfTheServices()
    {
        QFETCH(QString, method);
        QFETCH(bool, changing);
        // The slot runs once for each of the 19 rows. The static list is derived from the tree on
        // the first row and shared by the rest.
        static const QStringList endpoints = hbtest::changingEndpoints(kSrc);
        // Compares in both directions: a missing change fails, and so does a read taken for a
        // change.
        QCOMPARE(endpoints.contains(method), changing);
    }

    // Checks how an endpoint is recognised when the request is not written in the method itself.
    // Free functions and the constructor in the sources must not appear in the result, only
    // methods of the service that lead to a change.
    void derivationOnFixtureSources()
    {
        // removeThing reaches api::getOnce through removal(), sendIt hands an api::post to
        // sender(), and plain only awaits plainChecked. fireAndForget needs the longest path: it
        // calls later(), which calls stamp(), and stamp() is defined in the second file, so names
        // have to be followed across files. readIt holds "api::post(" only in a comment and in a
        // string, so it must stay out; a plain text search would take it for a change.
        const SourceFiles sources{
            {"app_service_x.cpp",
             "namespace {\n"
             "api::Endpoint removal(const QString &k) { return api::getOnce(QStringLiteral(\"/x/\"), H, {k}); }\n"
             "QCoro::Task<QString> sender(api::ServiceContext c, api::Endpoint e) { co_return co_await go(c, e); }\n"
             "QCoro::Task<void> later() { co_await AppService::unattended().stamp(); }\n"
             "} // namespace\n"
             "AppService::AppService(QObject *o) : m_ctx(context()) {}\n"
             "QCoro::Task<X> AppService::removeThing(const QString &k) const { return api::action<X>(m_ctx, removal(k)); }\n"
             "QCoro::Task<QString> AppService::sendIt() const { return sender(m_ctx, api::post(P, H, J)); }\n"
             "QCoro::Task<X> AppService::readIt() const\n{\n    // not api::post(\n"
             "    return api::list<X>(m_ctx, api::get(QStringLiteral(\"api::post(\"), H));\n}\n"
             "QCoro::Task<X> AppService::lookUp() const { return api::action<X>(m_ctx, api::postCheck(P, H, J)); }\n"
             "QCoro::Task<X> AppService::plain() const { co_return (co_await plainChecked()).value; }\n"
             "QCoro::Task<C> AppService::plainChecked() const\n"
             "{\n    return api::checkedAction<X>(m_ctx,\n        api::postCounted(P, H, J));\n}\n"
             "void AppService::fireAndForget() { later(); }\n"},
            {"app_service_y.cpp",
             "QCoro::Task<X> AppService::stamp() const { return api::action<X>(m_ctx, api::upload(P, b, n)); }\n"
             "QCoro::Task<X> AppService::readOther() const { return api::text(m_ctx, api::get(P, H)); }\n"},
        };
        // The expected names are in alphabetical order, not in the order of the sources, where
        // removeThing comes first. Each name stands once, however many paths lead to a change.
        QCOMPARE(hbtest::changingEndpointsIn(sources),
                 (QStringList{"fireAndForget", "plain", "plainChecked", "removeThing", "sendIt", "stamp"}));
    }

    // The helpers that change something through a service they take.
    void helpersOnFixtureSources()
    {
        // The default value of starAgain's service stands only in the header and the body only in
        // the .cpp file, so the two have to be read together to get the range 1-2. forward sits in
        // an unnamed namespace under app, which shows that helpers are collected outside the
        // services folder too.
        const SourceFiles sources{
            {"services/star.h",
             "QCoro::Task<E> saveStar(QString key, bool on, AppService service, api::SessionMark session);\n"
             "QCoro::Task<bool> saveStar(QString key, bool on, QObject *owner);\n"
             "QCoro::Task<E> starAgain(QString key, AppService service = AppService());\n"},
            {"services/star.cpp",
             "QCoro::Task<E> saveStar(QString key, bool on, AppService service, api::SessionMark session)\n"
             "{\n    const auto sent = co_await service.postStarChecked(key, on);\n}\n"
             "QCoro::Task<bool> saveStar(QString key, bool on, QObject *owner)\n"
             "{\n    const AppService service(owner);\n    co_return (co_await saveStar(key, on, service, {})).ok;\n}\n"
             "QCoro::Task<E> starAgain(QString key, AppService service)\n"
             "{\n    co_return co_await saveStar(key, true, std::move(service), api::SessionMark());\n}\n"
             "QCoro::Task<R> readStars(const AppService &service) { co_return co_await service.getStars(); }\n"
             "QCoro::Task<void> logElsewhere(AppService service)\n"
             "{\n    co_await service.getStars();\n    co_await AppService::unattended().postStarChecked(k, true);\n"
             "    co_await other.service.postStarChecked(k, true);\n    // service.postStar(k, true);\n}\n"},
            {"services/account.cpp",
             "QCoro::Task<E> removeFactor(int n, const AuthService &auth, api::SessionMark s)\n"
             "{\n    co_await auth.inSession(s)\n        .deleteFactorChecked(n);\n}\n"
             "QCoro::Task<void> keep(AuthService auth, AppService app) { m_auth = auth; co_await app.postStar(k, true); }\n"},
            {"app/x/pieces.cpp",
             "namespace {\nQCoro::Task<void> forward(AppService app, QString k)\n{\n    co_await starAgain(k, app);\n}\n}\n"
             "class Holder {\n    QCoro::Task<void> pass(AppService s) { co_await readStars(s); }\n};\n"},
        };
        // Only these names count as changes, so readStars, which calls getStars, is no helper, and
        // neither is pass, which just hands its service to readStars. logElsewhere does post
        // stars, but through unattended() and through a member of another object, never through
        // its own parameter; the one line that uses the parameter that way is a comment.
        const QStringList changing{"deleteFactorChecked", "postStar", "postStarChecked"};
        // saveStar by its service (the overload that makes its own is none);
        // starAgain through saveStar, with its service's default from the
        // header; forward through starAgain; an AuthService through a chain;
        // the parameter that changes of two services.
        QCOMPARE(helperTexts(hbtest::serviceHelpersIn(sources, changing)),
                 (QStringList{"forward/0/2-2", "keep/1/2-2", "removeFactor/1/3-3", "saveStar/2/4-4", "starAgain/1/1-2"}));
    }

    // The helpers of the tree that the stars go through.
    void helpersOfTheTree_data()
    {
        // The column holds the helper's name and the zero-based position of its service, so
        // "saveDocFavorite/2" is a helper that takes the service as its third argument.
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("changing");
        QTest::newRow("a document's star") << "saveDocFavorite/2" << true;
        QTest::newRow("a vault entry's star") << "pwdSaveFavorite/2" << true;
        // Taking a service is not enough to be a helper in this sense: the function has to change
        // something through it.
        QTest::newRow("a picture order read back through a change's service") << "orderHeld/1" << false;
    }
    void helpersOfTheTree()
    {
        QFETCH(QString, helper);
        QFETCH(bool, changing);
        // The endpoints come first because a helper is recognised by the changing endpoints it
        // reaches. Both passes read the tree, so the result is kept for the other rows.
        static const QList<hbtest::ServiceHelper> helpers =
            hbtest::serviceHelpers(kSrc, hbtest::changingEndpoints(kSrc));
        QStringList found;
        for (const hbtest::ServiceHelper &h : helpers)
            found << QStringLiteral("%1/%2").arg(h.name).arg(h.serviceArg);
        // The position is part of the comparison, so a row marked true also fails when the service
        // moves to another place in the parameter list.
        QCOMPARE(found.contains(helper), changing);
    }

    // Calls found in a made-up screen: "line:method" of each call outside a change.
    void callsInFixtureSources_data()
    {
        // Each text is a whole source file, and its lines are counted from 1. The expected number
        // is the line that holds the method's name.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a direct call is named")
            << "QCoro::Task<void> P::save()\n{\n    co_await AppService(this).postTask(t);\n}\n"
            << QStringList{"3:postTask"};
        // The variable has the same name as the namespace of its type, and its constructor
        // arguments hold nested brackets and a template. The declaration still has to be
        // recognised as a change.
        QTest::newRow("a call on the change's service is not")
            << "QCoro::Task<void> P::save()\n{\n"
               "    change::Change change(QStringLiteral(\"task:\") + k, w, QPointer<QObject>(this));\n"
               "    co_await change.app().postTask(t);\n}\n"
            << QStringList{};
        QTest::newRow("split over lines")
            << "QCoro::Task<void> P::save()\n{\n    change::Change run(r, w, this);\n"
               "    co_await run\n        .app()\n        .postTaskChecked(t);\n"
               "    co_await AppService(this)\n        .deleteDoc(\n            k);\n}\n"
            << QStringList{"8:deleteDoc"};
        // A parameter is known as a change by its type, whatever its name is: run here, unit in
        // the second function.
        QTest::newRow("a change as parameter, by reference and by const reference")
            << "QCoro::Task<E> links(change::Change &run, L l)\n{\n    co_await run.app().postTask(t);\n}\n"
               "QCoro::Task<void> go(const change::Change &unit)\n{\n    unit.app().deleteTask(k);\n}\n"
            << QStringList{};
        // The type stands only inside the make_unique call, as the variable is declared with auto,
        // and the service is reached with an arrow instead of a dot.
        QTest::newRow("a change held by a pointer or an optional, and the account's calls")
            << "QCoro::Task<void> P::send()\n{\n    auto change = std::make_unique<change::Change>(r, w, this);\n"
               "    co_await change->app().postTaskChecked(t);\n    std::optional<change::Change> other;\n"
               "    co_await other->auth().deleteCodeOTPGoogleChecked(c);\n}\n"
            << QStringList{};
        QTest::newRow("a change of another function")
            << "void P::a()\n{\n    change::Change change(r, w, this);\n}\n"
               "void P::b()\n{\n    change.app().postTask(t);\n}\n"
            << QStringList{"7:postTask"};
        // The name of the variable proves nothing; the declared type decides, and Holder is no
        // change.
        QTest::newRow("app() of what is no change")
            << "void P::a()\n{\n    Holder change;\n    co_await change.app().postTask(t);\n}\n"
            << QStringList{"4:postTask"};
        // A local change of that name exists, so looking only at the word before .app() would let
        // this call pass. The whole chain counts, and it starts at m_job.
        QTest::newRow("app() of another object's member of the same name")
            << "void P::a()\n{\n    change::Change change(r, w, this);\n    co_await m_job.change.app().postTask(t);\n}\n"
            << QStringList{"4:postTask"};
        // The lambda's braces open no new function: c is still the change declared around it.
        QTest::newRow("a lambda of the function that holds the change")
            << "void P::a()\n{\n    change::Change c(r, w, this);\n"
               "    auto send = [&c](T t) { return c.app().postTaskChecked(t); };\n}\n"
            << QStringList{};
        // The endpoint is found after "::" as well as after a dot, and on a service object that
        // was made earlier and captured, not only on one made on the spot.
        QTest::newRow("a static call and a service in a lambda")
            << "void P::a()\n{\n    AppService::logActivity(a, b);\n"
               "    const AuthService auth(this);\n    auto f = [auth](QString c) { return auth.deleteTask(c); };\n}\n"
            << QStringList{"3:logActivity", "5:deleteTask"};
        // deleteTask() has no object in front of it, so it is taken for the screen's own method
        // although an endpoint has the same name. getTasksChecked is called on a plain service but
        // is not in the list of changes.
        QTest::newRow("comments, strings, reads and the screen's own methods")
            << "void P::a()\n{\n    // AppService(this).postTask(t);\n    /* .deleteDoc(k) */\n"
               "    const QString s = QStringLiteral(\".postTask(\");\n"
               "    co_await AppService(this).getTasksChecked();\n    deleteTask();\n}\n"
            << QStringList{};
        QTest::newRow("inline in a class of a header")
            << "namespace x {\nclass P : public QWidget {\n    Q_OBJECT\npublic:\n"
               "    void a() { change::Change c(r, w, this); c.app().postTask(t); }\n"
               "    void b() { c.app().deleteDoc(k); }\n};\n}\n"
            << QStringList{"6:deleteDoc"};
        // AppService(this) stands at position 2, where saveStar expects its service. The fault
        // carries the helper's name, since no endpoint is called in this text.
        QTest::newRow("a helper given a plain service")
            << "QCoro::Task<void> P::star()\n{\n    co_await saveStar(k, true, AppService(this), api::SessionMark());\n}\n"
            << QStringList{"3:saveStar"};
        // The argument at position 2 has to be found across line breaks, and c.app() there makes
        // the call pass. The second helper is recognised behind a namespace and accepts the
        // change's auth() as well.
        QTest::newRow("a helper given the change's service, over lines")
            << "QCoro::Task<void> P::star()\n{\n    change::Change c(r, w, this);\n"
               "    co_await saveStar(k,\n        !on,\n        c.app(),\n        c.session());\n"
               "    co_await ui::starAgain(k, c.auth());\n}\n"
            << QStringList{};
        QTest::newRow("a helper given another object's change, a kept service or its default")
            << "QCoro::Task<void> P::star(change::Change &c)\n{\n    co_await saveStar(k, true, m_job.change.app(), s);\n"
               "    const AppService kept = c.app();\n    co_await m_pieces->saveStar(k, true, kept, s);\n"
               "    co_await starAgain(k);\n    co_await c.app().postTask(t);\n}\n"
            << QStringList{"3:saveStar", "5:saveStar", "6:starAgain"};
        // The declaration and the definition have the right number of parameters but call nothing,
        // even with the return type on a line of its own. The call inside passes three arguments,
        // outside the range 4-4 of the helper, so it must be another overload.
        QTest::newRow("a helper's declaration and definition, and an overload that is not the helper")
            << "QCoro::Task<E> saveStar(QString key, bool on, AppService service, api::SessionMark session);\n"
               "QCoro::Task<E>\nPieces::saveStar(QString key, bool on, AppService service, api::SessionMark session)\n"
               "{\n    co_return co_await saveStar(key, on, this);\n}\n"
            << QStringList{};
    }
    void callsInFixtureSources()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // A fixed list instead of the services' real endpoints keeps the rows independent of the
        // tree. A name that is neither here nor among kFixtureHelpers is not reported.
        const QStringList changing{"deleteDoc", "deleteTask", "logActivity", "postTask", "postTaskChecked"};
        // The path is only a label for the results; the text is passed in and no file has to
        // exist.
        const QList<ChangeCall> calls =
            hbtest::callsOutsideTheChangeIn(QStringLiteral("app/x/p.cpp"), text, changing, kFixtureHelpers);
        QCOMPARE(lineAndMethod(calls), expected);
        // The strings compared above leave the file out, so it is checked here for each call.
        for (const ChangeCall &c : calls)
            QCOMPARE(c.file, QStringLiteral("app/x/p.cpp"));
    }

    // What the check says of calls: "file:line" of each fault.
    void judgement_data()
    {
        // The names in this column become entries for app/a.cpp, one for each name, so an empty
        // list means that no call there is excused.
        QTest::addColumn<QStringList>("pendingMethods");
        QTest::addColumn<QStringList>("expected");
        // The calls judged in each row: postTask and deleteDocChecked in a.cpp,
        // signInEmailPwd and chekCodeOTPGoogleChecked in b.cpp.
        QTest::newRow("unlisted calls are named") << QStringList{} << QStringList{"app/a.cpp:3", "app/a.cpp:9"};
        QTest::newRow("calls not moved yet pass") << QStringList{"postTask", "deleteDocChecked"} << QStringList{};
        QTest::newRow("a listed call passes, the other is named")
            << QStringList{"deleteDocChecked"} << QStringList{"app/a.cpp:3"};
        QTest::newRow("an entry that matches no call fails")
            << QStringList{"postTask", "deleteDocChecked", "deleteDoc"} << QStringList{"app/a.cpp:0"};
    }
    // Judges a fixed set of calls against two lists: the allowed ones, which hold in any file, and
    // the pending ones, which name a file and a method. The two calls in b.cpp are allowed in each
    // row, so only a.cpp appears among the expected faults.
    void judgement()
    {
        QFETCH(QStringList, pendingMethods);
        QFETCH(QStringList, expected);
        const QList<ChangeCall> calls{{"app/a.cpp", 3, "postTask"},
                                      {"app/a.cpp", 9, "deleteDocChecked"},
                                      {"app/b.cpp", 4, "signInEmailPwd"},
                                      {"app/b.cpp", 7, "chekCodeOTPGoogleChecked"}};
        // The second entry is written without the ending "Checked", yet it covers the call
        // chekCodeOTPGoogleChecked, so one entry serves both variants of an endpoint. The second
        // field is the reason for the exception.
        const QList<hbtest::AllowedCall> allowed{{"signInEmailPwd", "counted"}, {"chekCodeOTPGoogle", "spent"}};
        QList<hbtest::NotMovedYet> pending;
        for (const QString &m : pendingMethods)
            pending.append({QStringLiteral("app/a.cpp"), m});
        const QList<ChangeCallFault> faults = hbtest::judgeChangeCalls(calls, allowed, pending);
        QStringList got;
        for (const ChangeCallFault &f : faults)
            got << QStringLiteral("%1:%2").arg(f.file).arg(f.line);
        QCOMPARE(got, expected);
        for (const ChangeCallFault &f : faults)
            QVERIFY(hbtest::describe({f}).startsWith(QStringLiteral("src/%1:%2: ").arg(f.file).arg(f.line)));
    }

    // The whole check on a made-up tree: the calls are read in every layer
    // above the services, not in the services or below; a helper is found
    // where it is defined and judged where it is called, but for one that
    // reaches only an allowed call.
    void checkOfAFixtureTree()
    {
        const QString plainCall = QStringLiteral("void f()\n{\n    AppService().postStar(k);\n}\n");
        // The endpoints and the helpers are defined only under services, so the check has to
        // derive them from this tree before it can judge anything. app/a/a.cpp uses a helper and
        // an endpoint through its change, a read on a plain service and the allowed sign-in, and
        // so has no fault.
        const SourceFiles tree{
            {"services/app_service.cpp",
             "QCoro::Task<X> AppService::postStar(const QString &k) const { return api::action<X>(m_ctx, api::post(P, H, J)); }\n"
             "QCoro::Task<X> AppService::getStars() const { return api::list<X>(m_ctx, api::get(P, H)); }\n"},
            {"services/auth_service.cpp",
             "QCoro::Task<A> AuthService::signInEmailPwd(E e) const { return open(m_ctx, api::postCounted(P, H, J)); }\n"},
            {"services/star.cpp",
             "QCoro::Task<X> saveStar(QString k, AppService service)\n{\n    co_return co_await service.postStar(k);\n}\n"
             "QCoro::Task<A> signIn(AuthService auth) { co_return co_await auth.signInEmailPwd(e); }\n" + plainCall},
            {"helpers/h.cpp", plainCall},
            {"ui_base/u.cpp", plainCall},
            {"guest/kit/g.cpp", plainCall},
            {"widgets/w.cpp", "void W::a()\n{\n    co_await saveStar(k, AppService(this));\n}\n"},
            {"app/a/a.cpp",
             "void A::a()\n{\n    change::Change c(r, w, this);\n    co_await saveStar(k, c.app());\n"
             "    co_await c.app().postStar(k);\n    co_await AppService(this).getStars();\n"
             "    co_await signIn(AuthService(this));\n}\n"},
            {"engine/e.cpp", plainCall},
            {"main.cpp", plainCall},
        };
        // The directory and the files in it are deleted when this object goes out of scope, also
        // when a check below ends the slot early.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString src = dir.filePath(QStringLiteral("src"));
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            const QString path = src + QLatin1Char('/') + it.key();
            // QFile creates a file but not its folders, so the parent folders are made first.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // The file object ends with each pass of the loop, which closes it and writes out what
            // is buffered. The check below then reads complete files.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value().toUtf8());
        }
        QStringList got;
        for (const ChangeCallFault &f : hbtest::checkChangeCalls(src))
            got << QStringLiteral("%1:%2").arg(f.file).arg(f.line);
        // The faults come ordered by path, and a file directly under src is read too. The widget's
        // fault is its call of saveStar with a plain service, not the endpoint behind it.
        QCOMPARE(got, (QStringList{"engine/e.cpp:3", "guest/kit/g.cpp:3", "main.cpp:3", "ui_base/u.cpp:3",
                                   "widgets/w.cpp:3"}));
    }

    // An allow-list entry that names no changing endpoint (a rename, a typo)
    // would allow nothing and hide the list's meaning.
    void allowListNamesChangingEndpoints()
    {
        // Names are compared exactly with the endpoints derived from the real services, so an
        // entry has to be written just as the method is defined there.
        const QStringList endpoints = hbtest::changingEndpoints(kSrc);
        for (const hbtest::AllowedCall &a : hbtest::changeCallAllowList())
            QVERIFY2(endpoints.contains(a.method), qPrintable(a.method));
        // The pending list gets the same test, so a renamed endpoint is reported here by its name
        // and not only as an entry without a call.
        for (const hbtest::NotMovedYet &n : hbtest::notMovedYet())
            QVERIFY2(endpoints.contains(n.method), qPrintable(n.method));
    }
};

// The guiless main creates a QCoreApplication, which is enough for reading files and needs no
// display. The .moc file has to be included because the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestChangeCalls)
#include "test_change_calls.moc"
