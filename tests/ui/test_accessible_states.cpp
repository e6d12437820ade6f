// What a screen reader hears of the states, values and failures of the
// signed-in and guest screens, against the stand-in: every control that
// shows a chosen state (chips, tiles, switches, the sign-in segment) is
// checkable and tells whether it is chosen, and its "Toggle" moves that
// state as a click does; a dimmed button is unavailable; every field is
// named; the compact header's account button is a button; an error under a
// field is an alert that reads it; a label and its value are read together;
// documents are named by their titles; the painted menus (design, language,
// a document's "More") are popup menus of items, focused as the keys move; a
// screen reader cannot leave a document while its archive runs; the pictures
// of a document are reordered from the keyboard and by accessible actions;
// no Tab stop is read as nothing, and the focus survives a screen's
// rebuilds.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/settings_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/image_reorder_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_filter_sheet2.h"
#include "app/tasks/task_new2_page.h"
#include "app/tasks/tasks2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/personal_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/confirm_message_widget.h"

namespace {
const QString kAnaKey = QStringLiteral("usr-ana");
const QString kPress = QAccessibleActionInterface::pressAction();
const QString kToggle = QAccessibleActionInterface::toggleAction();

MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        hbtest::settleReplaced();
}

// The shown nodes under `root` whose widget inherits `className`, with the
// object name starting `prefix` when one is given.
QList<QAccessibleInterface *> nodesOf(QWidget *root, const char *className, const QString &prefix = {})
{
    QList<QAccessibleInterface *> out;
    hbtest::walkAccessible(root, [&](QAccessibleInterface *i) {
        QObject *o = i->object();
        if (o && o->inherits(className) && (prefix.isEmpty() || o->objectName().startsWith(prefix)))
            out << i;
        return true;
    });
    return out;
}
} // namespace

class TestAccessibleStates : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    void signIn()
    {
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks | hbtest::favorites);
        // The personal key on this machine, so that the vault opens.
        const QString user = store().currentUser().keyUser;
        const KeyBytes dataKey =
            personalkey::deriveDataKey(KeyBytes(standin::Backend::demoSecurityKey()), standin::Backend::demoPhrase());
        secure->entries.insert(StorageService::secretPrefix + user,
                               QString::fromLatin1(standin::Backend::demoSecurityKey().toBase64()));
        secure->entries.insert(StorageService::phrasePrefix + user, standin::Backend::demoPhrase());
        secure->entries.insert(StorageService::dataKeyPrefix + user,
                               QString::fromLatin1(dataKey.view().toByteArray().toBase64()));
    }

    // Pages pushed over an empty first page, so that they can close.
    template <typename P>
    P *open(P *page, QSize size = QSize(1100, 900))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        nav->activateWindow();
        nav->push(page, Transition::none());
        if (!QTest::qWaitForWindowActive(nav.get()))
            qWarning("window not active");
        settle();
        return page;
    }

    TaskModel storedTask()
    {
        const QList<TaskModel> tasks = store().tasks();
        return tasks.isEmpty() ? TaskModel{} : tasks.first();
    }

    // The screen of the row, opened and brought to where its selectors show.
    QWidget *openSelectors(const QString &screen)
    {
        if (screen == QLatin1String("sign-in")) {
            return hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 800), true);
        } else if (screen == QLatin1String("settings")) {
            return open(new SettingsPage);
        } else if (screen == QLatin1String("new task")) {
            return open(new TaskNew2Page(newTaskEventItemModel(), DocModel()));
        } else if (screen == QLatin1String("task detail")) {
            return open(new TaskDetail2Page(storedTask()));
        } else if (screen == QLatin1String("task filter")) {
            TaskFilter2 filter;
            filter.statuses = {QStringLiteral("TODO")};
            auto *sheet = new TaskFilterSheet2(
                guestPalette(), filter, QStringList{store().currentUser().keyUser},
                [](const QString &key) { return store().getUser(key).name; }, [](const QString &key) { return key; },
                [](const TaskFilter2 &) { return 3; });
            return hbtest::openAlone(nav, sheet, QSize(900, 900), true);
        }
        auto *page = open(new PwdEdit2Page);
        if (!QTest::qWaitFor([page] { return page->lock() == PwdEdit2Page::Lock::none; }, 5000))
            return nullptr;
        hbtest::clickCentre(page->findChild<QWidget *>(QStringLiteral("type_") + screen.section(u' ', 1)));
        settle();
        return page;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
        backend.setJobStepMs(0);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        secure->entries[QStringLiteral("needtwoauth_") + kAnaKey] = QStringLiteral("YES");
        Delay::setManualForTests(true);
    }
    void cleanup() { nav.reset(); }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void selectorsTellTheirState_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("least");
        QTest::newRow("sign-in segment") << "sign-in" << QByteArray("QAbstractButton") << "segment" << 2;
        QTest::newRow("settings tiles") << "settings" << QByteArray("SettingsTile") << "" << 6;
        QTest::newRow("new task statuses") << "new task" << QByteArray("TaskStatusChip") << "" << 3;
        QTest::newRow("new task important") << "new task" << QByteArray("TaskSwitch") << "" << 1;
        QTest::newRow("task detail statuses") << "task detail" << QByteArray("TaskStatusChip") << "" << 3;
        QTest::newRow("task filter chips") << "task filter" << QByteArray("TaskChoiceChip") << "" << 6;
        QTest::newRow("task filter important") << "task filter" << QByteArray("TaskSwitch") << "" << 1;
        QTest::newRow("card types") << "vault bank_card" << QByteArray("PwdChoiceChip") << "" << 3;
        QTest::newRow("Wi-Fi security") << "vault wifi" << QByteArray("PwdChoiceChip") << "" << 3;
    }
    void selectorsTellTheirState()
    {
        QFETCH(QString, screen);
        QFETCH(QByteArray, className);
        QFETCH(QString, prefix);
        QFETCH(int, least);
        signIn();
        QVERIFY(openSelectors(screen));
        QList<QAccessibleInterface *> nodes = nodesOf(nav.get(), className.constData(), prefix);
        QVERIFY2(nodes.size() >= least, qPrintable(QString::number(nodes.size())));
        QStringList notCheckable;
        QList<hbtest::AccessibleKey> unchecked;
        int checked = 0;
        for (QAccessibleInterface *i : nodes) {
            const QAccessible::State s = i->state();
            if (!s.checkable || !i->actionInterface() || !i->actionInterface()->actionNames().contains(kToggle))
                notCheckable << hbtest::describeNode(i) + u' ' + i->text(QAccessible::Name);
            checked += s.checked ? 1 : 0;
            if (!s.checked)
                unchecked << hbtest::AccessibleKey{i->role(), i->text(QAccessible::Name), 0};
        }
        QVERIFY2(notCheckable.isEmpty(), qPrintable(notCheckable.join(QStringLiteral("; "))));
        // A switch may be off; a set of chips shows its choice.
        if (nodes.size() > 1)
            QVERIFY(checked >= 1);
        QVERIFY(!unchecked.isEmpty());
        if (screen == QLatin1String("settings"))
            return; // a tile's choice changes the design or language of every name
        // "Toggle" on an unchosen one chooses it, as a click does.
        const hbtest::AccessibleKey key = unchecked.last();
        QVERIFY(hbtest::doAccessibleAction(hbtest::findAccessible(nav.get(), key), kToggle));
        settle();
        QAccessibleInterface *after = nullptr;
        for (QAccessibleInterface *i : nodesOf(nav.get(), className.constData(), prefix))
            if (i->text(QAccessible::Name) == key.name)
                after = i;
        QVERIFY2(after, qPrintable(key.name));
        QVERIFY2(after->state().checked, qPrintable(key.name));
    }

    void dimmedCheckIsUnavailable()
    {
        // The authenticator set-up: "Check your code" is dimmed until the
        // codes are saved, and unavailable to the keyboard and screen readers.
        signIn();
        auto *page = hbtest::openAlone(nav, new OtpCode2Page(QStringLiteral("login")), QSize(1280, 900), true);
        QTRY_VERIFY(page->step() == OtpCode2Page::Step::ask);
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("enable"), page));
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("next"), page));
        QTRY_VERIFY(page->step() == OtpCode2Page::Step::connect);
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("next"), page));
        settle();
        QCOMPARE(page->step(), OtpCode2Page::Step::backup);
        QWidget *check = hbtest::shownChild(page->viewWidget(), QStringLiteral("checkCode"), page);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(check);
        QVERIFY(iface->state().disabled);
        QVERIFY(!hbtest::doAccessibleAction(iface, kPress));
        for (QWidget *w : hbtest::tabStops(nav.get()))
            QVERIFY(w != check);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(hbtest::shownChild(
                                               page->viewWidget(), QStringLiteral("savedConfirm"), page)),
                                           kToggle));
        settle();
        QVERIFY(!iface->state().disabled);
        QVERIFY(hbtest::doAccessibleAction(iface, kPress));
        QCOMPARE(page->step(), OtpCode2Page::Step::check);
        // The code's field is named.
        settle();
        const QStringList missing = hbtest::unnamedControls(nav.get());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
        auto *input = hbtest::shownChild<QLineEdit>(page->viewWidget(), QString(), page);
        QVERIFY(input);
        QCOMPARE(hbtest::accessibleName(input), QStringLiteral("Enter the 6-digit code"));
    }

    void compactAccountIsAButton()
    {
        // The compact home header: "My account" is a button that opens the
        // account sheet by its "Press", brought into view when Tab reaches
        // it from the bottom of the list.
        signIn();
        auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(420, 800), true);
        QTRY_VERIFY(home->isReady());
        settle();
        QAccessibleInterface *account = nullptr;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (!account && i->text(QAccessible::Name) == QStringLiteral("My account"))
                account = i;
            return true;
        });
        QVERIFY(account);
        QCOMPARE(account->role(), QAccessible::PushButton);
        // Scrolled away, Tab still brings it into view as it takes the focus.
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        auto *scroll = nav->findChild<QScrollArea *>(QStringLiteral("homeScroll"));
        QVERIFY(scroll);
        auto *button = qobject_cast<QWidget *>(account->object());
        bool reached = false;
        for (int i = 0; i < 200 && !reached; ++i) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::keyClick(focused() ? focused() : nav.get(), Qt::Key_Tab);
            reached = focused() == button;
        }
        QVERIFY(reached);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        const QRect shown(button->mapTo(scroll->viewport(), QPoint()), button->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1,%2").arg(shown.y()).arg(shown.height())));
        QVERIFY(hbtest::doAccessibleAction(account, kPress));
        QTRY_COMPARE(nav->top()->objectName(), QStringLiteral("accountSheet"));
    }

    void fieldErrorsAreAlerts()
    {
        // The registration refused as typed: each error under its field is
        // an alert that reads it, the password rule among them.
        auto *page = hbtest::openAlone(nav, new Login2Page(false), QSize(1280, 800), true);
        settle();
        QVERIFY(hbtest::shownAlerts(nav.get()).isEmpty());
        auto *password = hbtest::findAccessible(nav.get(), {QAccessible::EditableText, QStringLiteral("Your Password"), 0});
        QVERIFY(password && password->editableTextInterface());
        password->editableTextInterface()->insertText(0, QStringLiteral("short"));
        page->submitRegister();
        settle();
        const QString rule = *Login2Page::passwordError(QStringLiteral("short"));
        QVERIFY2(hbtest::alertReads(nav.get(), rule), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("registration_errors"), QStringLiteral("dark"),
                                                QStringLiteral("en"), nav->width()));
        QVERIFY(hbtest::alertReads(nav.get(), Login2Page::t(QStringLiteral("error_field_required"))));
        // Mended, the password's alert goes.
        password = hbtest::findAccessible(nav.get(), {QAccessible::EditableText, QStringLiteral("Your Password"), 0});
        password->editableTextInterface()->replaceText(0, 5, QStringLiteral("Hearth-Box-2027!"));
        settle();
        QVERIFY(!hbtest::alertReads(nav.get(), rule));
    }

    void documentFactsReadWithTheirLabels()
    {
        // Every label and value pair of the document's facts: the label is
        // the name, the value the description; none is read as its label
        // alone.
        signIn();
        open(new DocDetail2Page(QStringLiteral("doc-002"), false), QSize(1280, 900));
        QTest::qWait(50);
        settle();
        QStringList pairs, mute;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            QObject *o = i->object();
            const bool pair = o && (o->objectName() == QLatin1String("value") || o->inherits("ChipsRow"));
            if (!pair)
                return true;
            const QString line = i->text(QAccessible::Name) + QStringLiteral(": ") + i->text(QAccessible::Description);
            pairs << line;
            if (i->text(QAccessible::Description).trimmed().isEmpty())
                mute << line;
            return true;
        });
        QVERIFY2(pairs.size() >= 4, qPrintable(pairs.join(u';')));
        QVERIFY2(mute.isEmpty(), qPrintable(mute.join(u';')));
        QVERIFY2(pairs.contains(QStringLiteral("People: Ana Martin, Ben Martin")), qPrintable(pairs.join(u';')));
    }

    void wizardDocumentsAreNamedByTitle()
    {
        // The event wizard's list: each document read by its title, and two
        // documents of one category told apart.
        signIn();
        open(new AnalyzeDocEvent2Page(std::nullopt));
        QStringList names;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (i->object() && i->object()->objectName() == QLatin1String("docRow"))
                names << i->text(QAccessible::Name);
            return true;
        });
        QVERIFY(names.size() >= 4);
        QVERIFY2(names.contains(QStringLiteral("Receipt, Home")), qPrintable(names.join(u';')));
        QStringList twice;
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.size() * 2 < names.size(), qPrintable(twice.join(u';')));
    }

    void paintedMenusAreMenus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("choices");
        QTest::newRow("design") << "design" << "Theme" << 4 << true;
        QTest::newRow("language") << "language" << "Language" << 3 << true;
        QTest::newRow("account sheet design") << "sheet" << "Theme" << 4 << true;
        QTest::newRow("document more") << "more" << "More" << 2 << false;
    }
    void paintedMenusAreMenus()
    {
        // Opened by the opener's "Press", the menu is a popup menu of
        // items; Down focuses the next item; an item's "Press" chooses it,
        // as a click does. (The offscreen platform delivers no events: the
        // focus events of the keys are not heard here.)
        QFETCH(QString, menu);
        QFETCH(QString, opener);
        QFETCH(int, entries);
        QFETCH(bool, choices);
        signIn();
        if (menu == QLatin1String("more")) {
            open(new DocDetail2Page(QStringLiteral("doc-002"), false), QSize(1280, 900));
        } else if (menu == QLatin1String("sheet")) {
            auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            QTRY_VERIFY(home->isReady());
            [](QWidget *p) -> QCoro::Task<void> { co_await showAppAccountSheet(p, [] {}); }(home);
        } else {
            hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 800), true);
        }
        settle();
        QAccessibleInterface *button = nullptr;
        hbtest::walkAccessible(nav->top() ? nav->top() : nav.get(), [&](QAccessibleInterface *i) {
            if (!button && i->role() == QAccessible::PushButton && i->text(QAccessible::Name) == opener)
                button = i;
            return true;
        });
        QVERIFY2(button, qPrintable(opener));
        QVERIFY(hbtest::doAccessibleAction(button, kPress));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *popup = QApplication::activePopupWidget();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(popup);
        QCOMPARE(iface->role(), QAccessible::PopupMenu);
        QCOMPARE(iface->childCount(), entries);
        int checked = 0;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *item = iface->child(i);
            QCOMPARE(item->role(), QAccessible::MenuItem);
            QVERIFY(!item->text(QAccessible::Name).isEmpty());
            QCOMPARE(item->parent(), iface);
            QCOMPARE(iface->indexOfChild(item), i);
            QVERIFY(item->actionInterface()->actionNames().contains(kPress));
            QCOMPARE(bool(item->state().checkable), choices);
            checked += item->state().checked ? 1 : 0;
        }
        QCOMPARE(checked, choices ? 1 : 0);
        // The keys move: the item reached is the focused one.
        QTest::keyClick(popup, Qt::Key_Down);
        QVERIFY(iface->child(0)->state().focused);
        QTest::keyClick(popup, Qt::Key_Down);
        QVERIFY(iface->child(1)->state().focused);
        QVERIFY(!iface->child(0)->state().focused);
        QCOMPARE(iface->focusChild(), iface->child(1));
        // The second item chosen by its action.
        const int designBefore = store().designIndex();
        const QString languageBefore = store().language();
        const QString second = iface->child(1)->text(QAccessible::Name);
        QVERIFY(hbtest::doAccessibleAction(iface->child(1), kPress));
        settle();
        QVERIFY(!QApplication::activePopupWidget());
        if (menu == QLatin1String("language"))
            QVERIFY(store().language() != languageBefore);
        else if (menu == QLatin1String("more"))
            QTRY_VERIFY(nav->top()->objectName().startsWith(QLatin1String("confirm")));
        else
            QVERIFY(store().designIndex() != designBefore);
        Q_UNUSED(second);
    }

    void noLeavingDuringASlowArchive()
    {
        // The archive waits on the service: the controls under the busy
        // layer are unavailable, so a screen reader's "Back" does nothing,
        // and once the answer comes home no longer lists the document.
        signIn();
        auto *detail = open(new DocDetail2Page(QStringLiteral("doc-002"), false), QSize(1280, 900));
        backend.server().setBehaviour("/api/app/setDocArchive/*", standin::Behaviour::holdRoute());
        // Archive, as the "More" menu starts it.
        [](DocDetail2Page *p) -> QCoro::Task<void> { co_await p->archive(); }(detail);
        QTRY_COMPARE(nav->top()->objectName(), QStringLiteral("confirmArchive"));
        settle();
        auto *question = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(question);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(question->confirmButton()), kPress));
        QTRY_COMPARE(nav->top(), detail);
        QTRY_VERIFY(!backend.server().requestsTo("/api/app/setDocArchive/doc-002").isEmpty());
        settle();
        QVERIFY(detail->findChild<QWidget *>(QStringLiteral("busyLayer")));
        // Every control a screen reader could press is unavailable now.
        QStringList pressable;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (i->actionInterface() && i->actionInterface()->actionNames().contains(kPress))
                pressable << i->text(QAccessible::Name);
            return true;
        });
        QVERIFY2(pressable.isEmpty(), qPrintable(pressable.join(u';')));
        nav->back();
        QCOMPARE(nav->top(), detail);
        backend.server().release("/api/app/setDocArchive/*");
        QTRY_VERIFY(nav->top() != detail);
        for (const DocModel &d : store().docs())
            QVERIFY(d.keyDoc != QLatin1String("doc-002"));
    }

    void picturesMoveWithoutAMouse()
    {
        signIn();
        DocModel doc = store().docs().first();
        doc.pictures.clear();
        for (int i = 0; i < 3; ++i)
            doc.pictures.append(DocImageModel{QStringLiteral("img-%1").arg(i), QStringLiteral("thumb-%1").arg(i)});
        auto *page = open(new ImageReorderPage(doc));
        // Every row is a named Tab stop, in the order shown.
        QList<QWidget *> rows;
        for (QWidget *w : hbtest::tabStops(nav.get()))
            if (w->objectName() == QLatin1String("imageTile"))
                rows << w;
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1), page->list()->rowAt(1));
        // Ctrl+Up on the second row: it comes first, keeps the focus and is
        // read by its new place.
        QWidget *second = rows.at(1);
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Up, Qt::ControlModifier);
        settle();
        QCOMPARE(page->order(), (QList<int>{1, 0, 2}));
        QCOMPARE(focused(), second);
        QCOMPARE(hbtest::accessibleName(second), QStringLiteral("1 / 3 images, Default image."));
        QCOMPARE(hbtest::accessibleName(rows.at(0)), QStringLiteral("2 / 3 images"));
        // Up again: the first stays first.
        QTest::keyClick(second, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(page->order(), (QList<int>{1, 0, 2}));
        // A screen reader's "Move down", twice: it goes last.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(second);
        QCOMPARE(iface->role(), QAccessible::ListItem);
        QCOMPARE(iface->actionInterface()->keyBindingsForAction(QStringLiteral("Move down")).size(), 1);
        QVERIFY(hbtest::doAccessibleAction(iface, QStringLiteral("Move down")));
        QVERIFY(hbtest::doAccessibleAction(iface, QStringLiteral("Move down")));
        settle();
        QCOMPARE(page->order(), (QList<int>{0, 2, 1}));
        QCOMPARE(hbtest::accessibleName(second), QStringLiteral("3 / 3 images"));
        QVERIFY(page->isOrderChanged());
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("picture_order_keyboard"), QStringLiteral("dark"),
                                                QStringLiteral("en"), nav->width()));
    }

    void noNamelessTabStop_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"introduction", "tasks", "home", "document", "task detail", "new task", "settings"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void noNamelessTabStop()
    {
        // Once round the Tab cycle: every stop is read with a name; no page
        // or other container covering the window is a stop.
        QFETCH(QString, screen);
        signIn();
        if (screen == QLatin1String("introduction")) {
            hbtest::openAlone(nav, new Onboarding2Page, QSize(1280, 720), true);
        } else if (screen == QLatin1String("tasks")) {
            open(new Tasks2Page());
            QTest::qWait(50);
        } else if (screen == QLatin1String("home")) {
            auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            QTRY_VERIFY(home->isReady());
        } else if (screen == QLatin1String("document")) {
            open(new DocDetail2Page(QStringLiteral("doc-002"), false));
            QTest::qWait(50);
        } else if (screen == QLatin1String("task detail")) {
            open(new TaskDetail2Page(storedTask()));
        } else {
            QVERIFY(openSelectors(screen));
        }
        settle();
        QStringList stuck, nameless;
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        const QList<QWidget *> stops = hbtest::tabStops(nav.get(), &stuck);
        QVERIFY(stops.size() > 2);
        for (QWidget *w : stops)
            if (hbtest::accessibleName(w).trimmed().isEmpty() || qobject_cast<Page *>(w))
                nameless << hbtest::describeNode(QAccessible::queryAccessibleInterface(w));
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(u';')));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u';')));
    }

    void focusSurvivesARebuild_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("task status") << "task status";
        QTest::newRow("home tab") << "home tab";
        QTest::newRow("design") << "design";
        QTest::newRow("sort order") << "sort order";
    }
    void focusSurvivesARebuild()
    {
        // A control worked from the keyboard makes its screen build its
        // content again: the focus is on that control in the new content.
        QFETCH(QString, screen);
        signIn();
        QString name;
        if (screen == QLatin1String("task status")) {
            open(new TaskDetail2Page(storedTask()));
            QWidget *chip = nullptr;
            for (auto *c : nav->findChildren<QAbstractButton *>())
                if (c->inherits("TaskStatusChip") && c->isVisible() && !QAccessible::queryAccessibleInterface(c)->state().checked)
                    chip = c;
            QVERIFY(chip);
            name = chip->accessibleName();
            chip->setFocus(Qt::TabFocusReason);
            QTest::keyClick(chip, Qt::Key_Space);
        } else if (screen == QLatin1String("home tab")) {
            auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            QTRY_VERIFY(home->isReady());
            settle();
            nav->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(nav.get()));
            name = QStringLiteral("Passwords");
            QWidget *segment = nullptr;
            for (QWidget *w : hbtest::tabStops(nav.get()))
                if (hbtest::accessibleName(w) == name)
                    segment = w;
            QVERIFY(segment);
            segment->setFocus(Qt::TabFocusReason);
            QTest::keyClick(segment, Qt::Key_Space);
            QTRY_COMPARE(home->selectedTab(), 1);
        } else if (screen == QLatin1String("sort order")) {
            auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            QTRY_VERIFY(home->isReady());
            settle();
            nav->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(nav.get()));
            QWidget *sort = nav->findChild<QWidget *>(QStringLiteral("sortButton"));
            QVERIFY(sort && sort->isVisible());
            name = hbtest::accessibleName(sort);
            sort->setFocus(Qt::TabFocusReason);
            QTest::keyClick(sort, Qt::Key_Space);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QWidget *menu = QApplication::activePopupWidget();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QTRY_VERIFY(home->sort() != DocSort::newest);
            nav->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        } else {
            hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 800), true);
            QVERIFY(QTest::qWaitForWindowActive(nav.get()));
            settle();
            name = QStringLiteral("Theme");
            QWidget *theme = nullptr;
            for (QWidget *w : hbtest::tabStops(nav.get()))
                if (hbtest::accessibleName(w) == name)
                    theme = w;
            QVERIFY(theme);
            theme->setFocus(Qt::TabFocusReason);
            QTest::keyClick(theme, Qt::Key_Space);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QWidget *menu = QApplication::activePopupWidget();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            // The offscreen platform does not give the window back after a
            // popup by itself.
            nav->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        }
        settle();
        QTest::qWait(20);
        settle();
        QWidget *f = nav->focusWidget();
        QVERIFY2(f && f->isVisible() && hbtest::accessibleName(f) == name,
                 qPrintable(f ? hbtest::describeNode(QAccessible::queryAccessibleInterface(f)) + u' ' + hbtest::accessibleName(f)
                              : QStringLiteral("nowhere")));
    }

    void anOpenedScreenTakesTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("a document from home") << "home";
        QTest::newRow("a new task from the tasks") << "tasks";
    }
    void anOpenedScreenTakesTheFocus()
    {
        // A control worked from the keyboard opens a screen over its own:
        // the focus is on a named control of the new screen, not nowhere.
        QFETCH(QString, from);
        signIn();
        QWidget *control = nullptr;
        if (from == QLatin1String("home")) {
            auto *home = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            QTRY_VERIFY(home->isReady());
            settle();
            for (QWidget *w : nav->findChildren<QWidget *>(QStringLiteral("docCard")))
                if (!control && w->isVisible())
                    control = w;
        } else {
            hbtest::openAlone(nav, new Tasks2Page(), QSize(1280, 900), true);
            QTest::qWait(50);
            settle();
            control = nav->findChild<QWidget *>(QStringLiteral("sidebarCreate"));
        }
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QVERIFY(control && control->isVisible());
        QWidget *before = nav->top();
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
        QTRY_VERIFY(nav->top() != before);
        QTest::qWait(50);
        settle();
        QWidget *f = focused();
        QVERIFY2(f && nav->top()->isAncestorOf(f) && !hbtest::accessibleName(f).isEmpty(),
                 qPrintable(f ? hbtest::describeNode(QAccessible::queryAccessibleInterface(f)) : QStringLiteral("nowhere")));
    }

    void signInTabOrderFollowsTheForm_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("as opened") << false;
        QTest::newRow("frame built again") << true;
    }
    void signInTabOrderFollowsTheForm()
    {
        // Forward Tab on the sign-in: the view's switch, the form's fields,
        // "Forgot Password?", the buttons, and the footer's links last; also
        // once the frame was built again (the window crossed 800 px).
        QFETCH(bool, rebuilt);
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 860), true);
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        settle();
        if (rebuilt) {
            nav->resize(1280, 720);
            QTRY_VERIFY(page->tight());
            settle();
        }
        QStringList stops;
        for (QWidget *w : hbtest::tabStops(nav.get()))
            stops << (w->objectName().isEmpty() ? hbtest::accessibleName(w) : w->objectName());
        const QStringList form{"segmentSignIn", "segmentRegister", "Your Email", "Your Password", "Show password",
                               "forgotLink", "logIn", "receiveCode", "inheritanceTile", "Privacy Policy", "Terms of Use"};
        const qsizetype first = stops.indexOf(form.first());
        QVERIFY2(first >= 0, qPrintable(stops.join(u',')));
        QCOMPARE(stops.mid(first), form);
    }
};

QTEST_MAIN(TestAccessibleStates)
#include "test_accessible_states.moc"
