// The frame of the signed-in screens: its three layouts by window width, the
// open-task badge, initials, destinations, the account sheet and sign-out.
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/admin_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "app/tasks/tasks2_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "services/share_service.h"
#include "widgets/common_widgets.h"
#include "widgets/confirm_message_widget.h"
#include "providers/memory_data_provider.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {
// Asks for the singleton at each call instead of keeping a reference. The shell under test reads
// the same instance, so setting a value here is how a test feeds the badge, the avatar and the
// labels.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

UserModel member(const QString &key, const QString &name)
{
    UserModel u = newUserModel();
    u.keyUser = key;
    u.name = name;
    u.email = key + QStringLiteral("@family.test");
    return u;
}

// Sets just the two fields the badge tests vary: the status, which decides whether the task is
// open, and the person keys, which decide whose it is.
TaskModel task(const QString &status, const QStringList &persons)
{
    TaskModel t;
    t.status = status;
    t.listKeyPerson = persons;
    return t;
}

// Builds n equal tasks assigned to "u1", the member init() signs in, so the badge of that member
// should count exactly n. With 0 the list is empty.
QList<TaskModel> openTasks(int n)
{
    QList<TaskModel> list;
    for (int i = 0; i < n; ++i)
        list.append(task(QStringLiteral("TODO"), {QStringLiteral("u1")}));
    return list;
}

// A screen framed like the four top-level ones.
class FramedPage : public Page {
public:
    // Without a create action the shell gets an empty std::function. The conversion is spelled out
    // because a lambda and nullptr have no common type for the conditional operator. Both
    // callbacks capture this page, which is sound as long as the shell lives inside it.
    FramedPage(AppDestination dest, bool withCreate, bool railOnly)
    {
        auto *l = new QVBoxLayout(this);
        // No margins, so the shell is as wide as the window and the widths in the tests can be
        // compared with the layout limits directly.
        l->setContentsMargins(0, 0, 0, 0);
        shell = new AppShell(dest, new QWidget, [this] { ++settingsChanged; }, withCreate ? std::function<void()>([this] { ++created; }) : nullptr,
                             QStringLiteral("Create"), railOnly);
        // Adding the shell to the layout makes it a child of the page, which then deletes it; the
        // member pointer only borrows it.
        l->addWidget(shell);
    }
    AppShell *shell;
    int created = 0;
    int settingsChanged = 0;
};

// Turns the layout into the word used in the data rows, so a failed comparison prints "rail"
// against "bottom" rather than two numbers.
QString layoutName(AppShell::Layout l)
{
    switch (l) {
    case AppShell::Layout::sidebar:
        return QStringLiteral("sidebar");
    case AppShell::Layout::rail:
        return QStringLiteral("rail");
    case AppShell::Layout::bottom:
        return QStringLiteral("bottom");
    }
    // Reached only for a value outside the enumeration; the null string it gives matches no data
    // row. Leaving out a default case lets the compiler warn when a new layout is not handled
    // above.
    return {};
}
} // namespace

// Opens the account sheet over `page` without waiting for it to close.
void openSheet(QWidget *page, std::function<void()> onSettingsChanged)
{
    // The coroutine takes the page and the callback as parameters because parameters are copied or
    // moved into its frame. Captures would belong to the temporary lambda, which is gone once this
    // statement ends, while the sheet is still open.
    [](QWidget *p, std::function<void()> f) -> QCoro::Task<void> {
        co_await showAppAccountSheet(p, std::move(f));
    }(page, std::move(onSettingsChanged));
}

// Most tests follow one path: fill the store, open a window of a given width, put a FramedPage or
// a real screen in it, let the events run, then look up widgets by object name. The object names
// are therefore part of what the shell must keep stable.
class TestAppShell : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Held by the fixture and not by the test, because a failed QCOMPARE returns from the test at
    // once and cleanup() must still be able to close the window.
    std::unique_ptr<Navigator> nav;

    // Sizes the window before showing it, so the first layout already sees the wanted width. The
    // pointer returned is borrowed from `nav` and is good until cleanup().
    Navigator *window(int width, int height = 760)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        nav->show();
        return nav.get();
    }

private slots:
    void initTestCase()
    {
        // Qt's test mode moves the standard writable locations to separate test directories, so a
        // run leaves the user's own settings alone.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        // The store and the fixture share one object, so a test can put entries in and look at
        // what is left through `secure->entries`.
        SecureStore::setShared(secure);
        // The home screen checks the published version and the document
        // stamp; with no connection those calls end at once, on this machine.
        setConnectivity(std::make_shared<FixedConnectivity>(false));
    }
    void cleanupTestCase() { setConnectivity(nullptr); }
    // Runs before each test and again before each data row. The reset comes first; done after the
    // sign-in, it would undo the user and the token set below.
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        secure->failing = false;
        store().setCurrentUser(member(QStringLiteral("u1"), QStringLiteral("Jean de la Fontaine")));
        store().setToken(QStringLiteral("token-1"));
    }
    // Runs after a failed test too. Closing the window here means no page of one test is still
    // alive when the next init() resets the store.
    void cleanup() { nav.reset(); }

    // The rows stand on both sides of the two limits: 1100 and up gives the sidebar, 850 to 1099
    // the rail, 849 and less the bottom bar.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("railOnly");
        QTest::addColumn<QString>("layout");
        QTest::newRow("1100") << 1100 << false << "sidebar";
        QTest::newRow("1099") << 1099 << false << "rail";
        QTest::newRow("850") << 850 << false << "rail";
        QTest::newRow("849") << 849 << false << "bottom";
        // A rail-only screen never widens to the sidebar, even at 1600, but the next row shows
        // that it still gives way to the bottom bar when narrow.
        QTest::newRow("railOnly 1600") << 1600 << true << "rail";
        QTest::newRow("railOnly 800") << 800 << true << "bottom";
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, railOnly);
        QFETCH(QString, layout);
        store().setTaks(openTasks(3));
        Navigator *n = window(width);
        auto *page = new FramedPage(AppDestination::home, true, railOnly);
        n->replaceAll(page, Transition::none());
        // Lets the pending show, resize and layout events run; the shell's layout is read only
        // after that.
        QCoreApplication::processEvents();
        QCOMPARE(layoutName(page->shell->currentLayout()), layout);
        QVERIFY(page->shell->navigationWidget()->isVisible());
        const bool bottom = layout == QLatin1String("bottom");
        // The floating create button belongs to the bottom layout only, the
        // create square to the rail, the create button to the sidebar.
        QCOMPARE(page->shell->createFab() != nullptr, bottom);
        QCOMPARE(page->shell->findChild<QWidget *>(QStringLiteral("createSquare")) != nullptr,
                 layout == QLatin1String("rail"));
        QCOMPARE(page->shell->findChild<QWidget *>(QStringLiteral("sidebarCreate")) != nullptr,
                 layout == QLatin1String("sidebar"));
        // One picture per layout is enough, so only the widths at a limit are saved: 1100 for the
        // sidebar, 850 for the rail and 849 for the bottom bar.
        if (!railOnly && (width == 1100 || width == 850 || width == 849))
            page->grab().save(hbtest::screenshotPath(QStringLiteral("app_shell_") + layout, QStringLiteral("dark"),
                                                     QStringLiteral("en"), width));
    }

    // Takes one living page through all three layouts, 1200 to 700 to 900, whereas the rows above
    // build a new page for each width. Each resize needs its own event run before the layout is
    // read.
    void windowResizeSwitchesTheLayout()
    {
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::tasks, false, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        QCOMPARE(page->shell->currentLayout(), AppShell::Layout::sidebar);
        n->resize(700, 760);
        QCoreApplication::processEvents();
        QCOMPARE(page->shell->currentLayout(), AppShell::Layout::bottom);
        // No create action: no floating button either.
        QVERIFY(!page->shell->createFab());
        n->resize(900, 760);
        QCoreApplication::processEvents();
        QCOMPARE(page->shell->currentLayout(), AppShell::Layout::rail);
        // The rail shows the create square when there is an action, as the width rows check; this
        // page was built without one, so the square must be missing.
        QVERIFY(!page->shell->findChild<QWidget *>(QStringLiteral("createSquare")));
    }

    void otherDesignsAndLanguages()
    {
        store().setDesignIndex(2);
        store().setLanguage(QStringLiteral("fr"));
        // Far more than 99 open tasks, so the picture shows the badge with its longest text,
        // "99+".
        store().setTaks(openTasks(120));
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::settings, true, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        auto *item = page->shell->findChild<QWidget *>(QStringLiteral("sideItem_nav_tasks"));
        QVERIFY(item);
        // The object name holds the destination's key and stays the same in each language; the
        // accessible name carries the translated label, so that is what is compared.
        QCOMPARE(item->accessibleName(), QStringLiteral("Tâches"));
        page->grab().save(hbtest::screenshotPath(QStringLiteral("app_shell_sidebar"), QStringLiteral("light"),
                                                 QStringLiteral("fr"), 1200));
        store().setLanguage(QStringLiteral("es"));
        n->resize(600, 800);
        // The language changed after the frame was built, so the frame is rebuilt to take its
        // labels anew. At 600 px it is the bottom bar, whose items have the prefix "bottomItem_"
        // instead of "sideItem_".
        page->shell->rebuild();
        QCoreApplication::processEvents();
        auto *bottomItem = page->shell->findChild<QWidget *>(QStringLiteral("bottomItem_nav_settings"));
        QVERIFY(bottomItem);
        QCOMPARE(bottomItem->accessibleName(), QStringLiteral("Ajustes"));
        page->grab().save(hbtest::screenshotPath(QStringLiteral("app_shell_bottom"), QStringLiteral("light"),
                                                 QStringLiteral("es"), 600));
    }

    void badgeCountsOpenTasksOfTheMember_data()
    {
        QTest::addColumn<QList<TaskModel>>("tasks");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<TaskModel>{} << "";
        // None of these count for "u1": five statuses that are not open and two tasks of other
        // members. "u10" is there because it begins with "u1"; keys must match whole, not by their
        // start.
        QTest::newRow("closed or someone else's")
            << QList<TaskModel>{task("DRAFT", {"u1"}), task("TESTING", {"u1"}), task("CANCELLED", {"u1"}),
                                task("ARCHIVED", {"u1"}), task("COMPLETED", {"u1"}), task("TODO", {"u2"}),
                                task("TODO", {"u10"})}
            << "";
        // The status is compared with regard to case, so "completed" is not the closed status
        // "COMPLETED" and the task counts. The member may also stand anywhere in the list, here
        // second.
        QTest::newRow("lower-case completed is open") << QList<TaskModel>{task("completed", {"u2", "u1"})} << "1";
        // The last number shown as it is; one more task, in the next row, turns the text into
        // "99+".
        QTest::newRow("99") << openTasks(99) << "99";
        QTest::newRow("100") << openTasks(100) << "99+";
    }
    void badgeCountsOpenTasksOfTheMember()
    {
        QFETCH(QList<TaskModel>, tasks);
        QFETCH(QString, text);
        store().setTaks(tasks);
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::home, false, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        auto *badge = page->shell->findChild<AppTaskBadge *>(QStringLiteral("taskBadge"));
        // The badge must exist even when there is nothing to count: it is then hidden with an
        // empty text, not left out of the frame.
        QVERIFY(badge);
        QCOMPARE(badge->text(), text);
        QCOMPARE(badge->isVisible(), !text.isEmpty());
    }

    // Uses a badge alone, without window or event run between the steps, so the text has to follow
    // the store within the setter's own call.
    void badgeFollowsTheStore()
    {
        AppTaskBadge badge(guestPalette(), true);
        QCOMPARE(badge.text(), QString());
        store().setTaks(openTasks(2));
        QCOMPARE(badge.text(), QStringLiteral("2"));
        // The two tasks still belong to "u1"; only the member changes, and that alone must empty
        // the badge.
        store().setCurrentUser(member(QStringLiteral("u2"), QStringLiteral("Other")));
        QCOMPARE(badge.text(), QString());
    }

    // The rule is the first character of the first part and of the last part, in upper case, with
    // the parts between left out: "Jean de la Fontaine" gives "JF". A single part gives one letter
    // and a name without any part gives "?".
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("several parts") << "Jean de la Fontaine" << "JF";
        QTest::newRow("three parts") << "Ana Maria Lopez" << "AL";
        QTest::newRow("accented single") << "émile" << "É";
        QTest::newRow("blank") << "  " << "?";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("tabs and newlines") << "\tzoé\n  martin " << "ZM";
        // The letter and its accent are two code points but one character to the reader, so both
        // must be taken: cutting after the first would give a bare "E".
        QTest::newRow("combining accent") << QString::fromUtf8("e\u0301lise") << QString::fromUtf8("E\u0301");
        // This letter takes two UTF-16 units in a QString. Taking one unit would leave half a
        // pair, which is no character at all.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001D49C lice") << QString::fromUtf8("\U0001D49CL");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(appInitials(name), initials);
    }

    // Walks up the order of preference: no image key leaves the initials, a full image is used
    // when it is all there is, and a thumbnail wins over the full image. A new avatar is built
    // after each change of the user.
    void avatarPrefersTheThumbnail()
    {
        UserModel u = member(QStringLiteral("u1"), QStringLiteral("Zoé"));
        store().setCurrentUser(u);
        AppAvatar none(guestPalette(), 38);
        QCOMPARE(none.imageKey(), QString());
        QCOMPARE(none.initials(), QStringLiteral("Z"));
        u.avatar.keyImage = QStringLiteral("full");
        store().setCurrentUser(u);
        QCOMPARE(AppAvatar(guestPalette(), 38).imageKey(), QStringLiteral("full"));
        u.avatar.keyImageThumbnail = QStringLiteral("thumb");
        store().setCurrentUser(u);
        QCOMPARE(AppAvatar(guestPalette(), 38).imageKey(), QStringLiteral("thumb"));
    }

    void navigationReplacesTheStack()
    {
        Navigator *n = window(1200);
        n->replaceAll(new Dashboard2Page(QStringList()), Transition::none());
        n->push(new Page);
        // Going to the destination already shown does nothing, so the pushed page stays and the
        // depth is still 2. Only a different destination clears the stack, as the next call shows.
        appNavigate(AppDestination::home, AppDestination::home);
        QCOMPARE(n->depth(), 2);
        appNavigate(AppDestination::tasks, AppDestination::home);
        // The transition's own duration is recorded even though initTestCase() makes motion
        // instant.
        QCOMPARE(n->lastTransitionMs(), 250);
        QCOMPARE(n->depth(), 1);
        QVERIFY(qobject_cast<Tasks2Page *>(n->top()));
        // A tap on another destination of the frame does the same.
        auto *tasks = static_cast<Tasks2Page *>(n->top());
        QCoreApplication::processEvents();
        auto *settings = tasks->shell()->findChild<QAbstractButton *>(QStringLiteral("sideItem_nav_settings"));
        QVERIFY(settings);
        // The click replaces the tasks screen, so `tasks` and `settings` must not be used after
        // this line.
        QTest::mouseClick(settings, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(n->depth(), 1);
        auto *admin = qobject_cast<AdminPage *>(n->top());
        QVERIFY(admin);
        QCOMPARE(admin->section(), QString());
        // With one page on the stack there is nothing to go back to, and back() says so by
        // returning false.
        QVERIFY(!n->back());
    }

    void labelsFallBackToTheCommonTable()
    {
        // The sizes are compared first because the loop below uses one index for all three tables;
        // a shorter table would be read past its end.
        QCOMPARE(shellLabelsEN().size(), shellLabelsFR().size());
        QCOMPARE(shellLabelsEN().size(), shellLabelsES().size());
        for (int i = 0; i < shellLabelsEN().size(); ++i) {
            QCOMPARE(shellLabelsFR()[i].code, shellLabelsEN()[i].code);
            QCOMPARE(shellLabelsES()[i].code, shellLabelsEN()[i].code);
        }
        // There is no German table, so the English text is expected. A key found nowhere gives
        // "Error: " and the key, as the last check shows.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(shellT(QStringLiteral("logout_msg")), QStringLiteral("do you want to log out of your account?"));
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(shellT(QStringLiteral("logout_msg")), QStringLiteral("voulez-vous vous déconnecter de votre compte ?"));
        QCOMPARE(shellT(QStringLiteral("no_such_key")), QStringLiteral("Error: no_such_key"));
    }

    void accountSheetShowsMemberAndVersion()
    {
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::home, false, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        auto *tile = page->shell->findChild<QAbstractButton *>(QStringLiteral("accountTile"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The sheet is an entry of the navigator's stack on top of the page, which is why the
        // depth grows and top() is the sheet.
        QCOMPARE(n->depth(), 2);
        QWidget *sheet = n->top();
        QCOMPARE(sheet->objectName(), QStringLiteral("accountSheet"));
        // The version is written out here and again in accountSheetChangesDesignAndLanguage(), so
        // a new version number has to be entered in both.
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("versionLine"))->text(), QStringLiteral("Version 1.0.0+37"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("memberName"))->text(), QStringLiteral("Jean de la Fontaine"));
        n->grab().save(hbtest::screenshotPath(QStringLiteral("app_account_sheet"), QStringLiteral("dark"),
                                              QStringLiteral("en"), 1200));
    }

    void accountSheetChangesDesignAndLanguage()
    {
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::home, false, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        // Counts on the page, so the checks below can tell that each choice in the sheet calls
        // back exactly once: 1 after the language, 2 after the design.
        openSheet(page, [page] { ++page->settingsChanged; });
        QCoreApplication::processEvents();
        QWidget *sheet = n->top();
        QCOMPARE(sheet->objectName(), QStringLiteral("accountSheet"));
        auto *controls = sheet->findChild<GuestTopControls *>(QStringLiteral("appearanceControls"));
        QVERIFY(controls);
        // Only the design and the language menus.
        QVERIFY(controls->designButton() && controls->languageButton());
        QVERIFY(!controls->contactButton() || !controls->contactButton()->isVisibleTo(controls));

        controls->chooseLanguage(QStringLiteral("fr"));
        // processEvents() does not deliver deferred deletions posted at this level, so they are
        // sent by hand. Otherwise a replaced label could still be found under the same object name
        // with its old text.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(store().language(), QStringLiteral("fr"));
        QCOMPARE(page->settingsChanged, 1);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("appearance"))->text(), QStringLiteral("Thème et langue"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("versionLine"))->text(), QStringLiteral("Version 1.0.0+37"));
        // The settings record follows.
        QTRY_COMPARE(hbtest::awaitTask(ShareService().getCurrentSetting()).value_or(ShareSettingModel()).language,
                     QStringLiteral("fr"));

        // Looks the controls up again and does not use `controls`, since the language change may
        // have replaced them.
        sheet->findChild<GuestTopControls *>(QStringLiteral("appearanceControls"))->chooseDesign(2);
        QCOMPARE(store().designIndex(), 2);
        QCOMPARE(page->settingsChanged, 2);
        n->grab().save(hbtest::screenshotPath(QStringLiteral("app_account_sheet"), QStringLiteral("design2"),
                                              QStringLiteral("fr"), 1200));
    }

    void logOutAsksFirst_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("confirm");
        // The message is the member's name, a comma and the translated question, so it depends on
        // the name set in init(). The title and the button differ in English only by the case of
        // one letter.
        QTest::newRow("en") << "en" << "Log Out" << "Jean de la Fontaine, do you want to log out of your account?"
                            << "Log out";
        QTest::newRow("fr") << "fr" << "Déconnexion"
                            << "Jean de la Fontaine, voulez-vous vous déconnecter de votre compte ?" << "Se déconnecter";
        QTest::newRow("es") << "es" << "Cerrar sesión" << "Jean de la Fontaine, ¿quieres cerrar la sesión de tu cuenta?"
                            << "Cerrar sesión";
    }
    void logOutAsksFirst()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, confirm);
        store().setLanguage(language);
        // Puts both session entries in the secure store so that their removal can be seen;
        // checking an empty store at the end would prove nothing.
        secure->entries.insert(QStringLiteral("token"), QStringLiteral("token-1"));
        secure->entries.insert(QStringLiteral("sessionSecret"), QStringLiteral("secret-1"));
        Navigator *n = window(1200);
        auto *page = new FramedPage(AppDestination::home, false, false);
        n->replaceAll(page, Transition::none());
        QCoreApplication::processEvents();

        // From the account sheet's sign-out row.
        openSheet(page, [] {});
        QCoreApplication::processEvents();
        auto *row = n->top()->findChild<QWidget *>(QStringLiteral("logoutRow"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(n->top()));
        auto *ask = qobject_cast<ConfirmMessageWidget *>(n->top());
        QCOMPARE(ask->titleWidget()->text(), title);
        QCOMPARE(ask->messageWidget()->text(), message);
        QVERIFY(ask->isDanger());
        QCOMPARE(ask->confirmButton()->text(), confirm);
        n->grab().save(hbtest::screenshotPath(QStringLiteral("app_logout_confirm"), QStringLiteral("dark"), language, 1200));

        // Cancel: back on the screen, still signed in.
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        // The top is the page itself, so cancelling has closed the account sheet as well as the
        // question.
        QTRY_COMPARE(n->top(), page);
        QCOMPARE(store().token(), QStringLiteral("token-1"));
        QVERIFY(secure->entries.contains(QStringLiteral("token")));

        // Confirm: sign-in, the session gone, language kept.
        appLogout();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(n->top()));
        QTest::mouseClick(qobject_cast<ConfirmMessageWidget *>(n->top())->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<Login2Page *>(n->top()));
        // Sign-in is the only page left, so no signed-in screen can be reached by going back.
        QCOMPARE(n->depth(), 1);
        QCOMPARE(store().token(), QString());
        QCOMPARE(store().language(), language);
        QVERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// below, after the class.
QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
