// Every text whole: the screens and dialogs of the application opened in
// English, French and Spanish, at 1,280 x 720 and at the window's minimum
// size, and every shown text checked (labels, text blocks, buttons, tiles,
// pills, titles, field hints): none cut with an ellipsis, clipped by its
// box or its parents, broken inside a word, or leaving a punctuation mark
// alone on a line. Each row lists every cut it finds, by screen, language,
// size and text. HB_FIT_PROBE=WxH runs the rows of the smaller size at
// another size instead, to find the narrowest size the layouts take
// (MyApp::minimumWindowSize).
//
// This program replaces QFontMetrics::elidedText and
// QFontMetricsF::elidedText with versions that call Qt's own and note every
// text they shorten (hbtest::elisionRecord()), so that texts cut while
// painting are seen whatever widget paints them.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QTest>

#include <dlfcn.h>

#include <cstring>

#include "app/admin/admin_entities.h"
#include "app/admin/change_pwd_page.h"
#include "app/admin/key_setup2_page.h"
#include "app/admin/admin_page.h"
#include "app/admin/family_export_page.h"
#include "app/admin/member_edit_page.h"
#include "app/admin/settings_page.h"
#include "app/admin/settings_widgets.h"
#include "app/ask/ask2_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/doc_messages2_page.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/sensible_data2_page.h"
#include "app/doc/text_editor2_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/pwd/pwd_view2_page.h"
#include "app/shell/app_shell.h"
#include "app/start/maintenance_page.h"
#include "app/start/no_connection_page.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_new2_page.h"
#include "app/tasks/tasks2_page.h"
#include "app/twofactor/disable_otp2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "app/contact/contact_us2_page.h"
#include "app/pwd/pwd_export.h"
#include "app/start/my_app.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "models/pwd_model.h"
#include "services/app_lock_service.h"
#include "services/storage_service.h"
#include "support/scripted_device_authenticator.h"
#include "ui_base/ui_helpers.h"
#include "support/admin_screen_driving.h"
#include "support/test_paths.h"
#include "support/slow_read_driving.h"
#include "support/text_fit.h"
#include "ui_base/detached_task.h"
#include "widgets/confirm_message_widget.h"

// ---- the ellipsis recorder ----

namespace {
// Qt's own definition of a member function this program replaces.
template <typename Member>
Member qtDefinition(const char *symbol)
{
    void *address = dlvsym(RTLD_NEXT, symbol, "Qt_6");
    if (!address)
        address = dlsym(RTLD_NEXT, symbol);
    if (!address)
        qFatal("%s not found", symbol);
    // A pointer to a non-virtual member function: the address and no
    // adjustment of `this`.
    struct {
        void *address;
        std::ptrdiff_t adjust;
    } raw{address, 0};
    static_assert(sizeof(Member) == sizeof(raw));
    Member member;
    std::memcpy(&member, &raw, sizeof member);
    return member;
}
} // namespace

QString QFontMetrics::elidedText(const QString &text, Qt::TextElideMode mode, int width, int flags) const
{
    using Elide = QString (QFontMetrics::*)(const QString &, Qt::TextElideMode, int, int) const;
    static const Elide qt = qtDefinition<Elide>("_ZNK12QFontMetrics10elidedTextERK7QStringN2Qt13TextElideModeEii");
    QString shown = (this->*qt)(text, mode, width, flags);
    hbtest::elisionRecord().note(text, shown);
    return shown;
}

QString QFontMetricsF::elidedText(const QString &text, Qt::TextElideMode mode, qreal width, int flags) const
{
    using Elide = QString (QFontMetricsF::*)(const QString &, Qt::TextElideMode, qreal, int) const;
    static const Elide qt = qtDefinition<Elide>("_ZNK13QFontMetricsF10elidedTextERK7QStringN2Qt13TextElideModeEdi");
    QString shown = (this->*qt)(text, mode, width, flags);
    hbtest::elisionRecord().note(text, shown);
    return shown;
}

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
constexpr DetachedStarter detachedFit{"TextFit"};

// Texts that a screen may cut with an ellipsis, by widget class or name:
// names, titles and e-mail addresses that come from the family's data.
const QStringList kMayElide{
    // A conversation's first question, in the narrow history column.
    QStringLiteral("AskConversationTile"),
    // The assistant's title and its filter's label give way on narrow
    // windows (one line cut with an ellipsis; the filter at most 160 px).
    QStringLiteral("QWidget#chatHeader/QLabel#title"),
    QStringLiteral("AskFilterButton"),
    // An editor's title, on one line.
    QStringLiteral("EditorTopBar#topBar/QLabel#title"),
    // The language tiles on narrow windows (one line cut with an ellipsis).
    QStringLiteral("SettingsTile#language_"),
    // A vault type's description: at most two lines on its card of fixed height.
    QStringLiteral("GuestText#typeDescription"),
    // The member's name and e-mail address on the frame's account tile, each
    // on one line.
    QStringLiteral("GuestTappable#accountTile"),
};
} // namespace

class TestTextFitEverywhere : public hbtest::AdminScreenTest {
    Q_OBJECT

    QStringList faults;
    QString language;
    QSize size;

    // The row's language and window size; Ana signed in with what sign-in loads.
    void startRow()
    {
        faults.clear();
        QFETCH(QString, lang);
        QFETCH(QSize, windowSize);
        language = lang;
        size = windowSize;
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(*backend, hbtest::stamp | hbtest::tasks | hbtest::favorites);
        store().setLanguage(language);
        hbtest::elisionRecord().cuts.clear();
        hbtest::elisionRecord().on = true;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(5);
            nav->finishAnimations();
            hbtest::settleReplaced();
        }
    }
    // Checks what the window shows now; saves a screenshot of it.
    void look(const QString &screen)
    {
        settle();
        const QStringList cuts = hbtest::textCuts(nav.get(), kMayElide);
        for (const QString &cut : cuts)
            faults.append(QStringLiteral("%1, %2, %3x%4: %5")
                              .arg(screen, language)
                              .arg(size.width())
                              .arg(size.height())
                              .arg(cut));
        // Light compression: hundreds of screenshots are written.
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("fit_%1_%2").arg(screen).arg(size.height()),
                                                hbtest::designName(store().designIndex()), language, size.width()),
                         "PNG", 85);
    }
    // Every cut of the row on a line of its own, then the row fails.
    void verdict()
    {
        hbtest::elisionRecord().on = false;
        for (const QString &fault : std::as_const(faults))
            qInfo().noquote() << "CUT" << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 cut texts").arg(faults.size())));
    }
    template <typename P>
    P *openPage(P *page)
    {
        nav.reset();
        hbtest::settleReplaced();
        return hbtest::openAlone(nav, page, size, true);
    }
    void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    template <typename T = QWidget>
    T *shownNamed(const QString &name)
    {
        return hbtest::shownChild<T>(nav.get(), name, nav->top());
    }
    void closeTop()
    {
        nav->pop();
        settle();
    }

private slots:
    void initTestCase() { startFresh(); }
    void cleanup()
    {
        nav.reset();
        hbtest::settleReplaced();
        store().setLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { tearDown(); }

    void rows()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QSize>("windowSize");
        QSize smallest = MyApp::minimumWindowSize;
        if (const QByteArray probe = qgetenv("HB_FIT_PROBE"); !probe.isEmpty())
            smallest = QSize(probe.split('x').value(0).toInt(), probe.split('x').value(1).toInt());
        for (const QSize s : {QSize(1280, 720), smallest})
            for (const char *l : {"en", "fr", "es"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(QLatin1String(l)).arg(s.width()).arg(s.height())))
                    << QString::fromLatin1(l) << s;
    }

    // The administration menu and each of its sections.
    void administration_data() { rows(); }
    void administration()
    {
        startRow();
        auto *menu = openPage(new AdminPage);
        look(QStringLiteral("admin_menu"));
        for (const QString &key : menu->visibleSectionKeys()) {
            openPage(new AdminPage(key));
            look(QStringLiteral("admin_") + key);
        }
        verdict();
    }

    // The settings page and its confirmations: family export, account deletion
    // and its password dialog.
    void settingsDialogs_data() { rows(); }
    void settingsDialogs()
    {
        startRow();
        // The app lock on, so that its delays show.
        AppLockService::resetForTests();
        AppLockService::instance().setAuthenticator(std::make_shared<ScriptedDeviceAuthenticator>());
        secure->entries.insert(QStringLiteral("sf_applock_") + store().currentUser().keyUser, QStringLiteral("1"));
        openPage(new AdminPage(QStringLiteral("settings")));
        QVERIFY(QTest::qWaitFor([&] { return shownNamed(QStringLiteral("delay_0")); }));
        look(QStringLiteral("settings"));
        // Scrolled down to the lock's delays, for the screenshot.
        QWidget *delays = shownNamed(QStringLiteral("delayGrid"));
        for (QWidget *w = delays; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(delays, 0, 80);
                break;
            }
        look(QStringLiteral("settings_lock"));
        click(shownNamed(QStringLiteral("exportRequest")));
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<ConfirmMessageWidget *>(nav->top()); }));
        look(QStringLiteral("settings_export_confirm"));
        closeTop();
        click(shownNamed(QStringLiteral("deleteAccount")));
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<ConfirmMessageWidget *>(nav->top()); }));
        look(QStringLiteral("settings_delete_confirm"));
        click(qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton());
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<DeletePasswordDialog *>(nav->top()); }));
        look(QStringLiteral("settings_delete_password"));
        closeTop();
        secure->entries.remove(QStringLiteral("sf_applock_") + store().currentUser().keyUser);
        AppLockService::resetForTests();
        openPage(new FamilyExportPage);
        look(QStringLiteral("family_export"));
        openPage(new Page);
        nav->push(new ChangePwdPage, Transition::none());
        look(QStringLiteral("change_password"));
        openPage(new Page);
        nav->push(new KeySetup2Page, Transition::none());
        look(QStringLiteral("key_setup"));
        verdict();
    }

    // The lists section's editor and deletion question.
    void listDialogs_data() { rows(); }
    void listDialogs()
    {
        startRow();
        // An entry of every list that nothing uses, so that it can be deleted.
        QList<FilterItemModel> items = store().filterItems();
        for (const char *type : {"persons", "categories", "locations"}) {
            FilterItemModel spare = newFilterItemModel();
            spare.keyFilter = QStringLiteral("fit-") + QLatin1String(type);
            spare.keyFamily = store().currentFamily().keyFamily;
            spare.type = QLatin1String(type);
            spare.value = QStringLiteral("Zoé");
            items.append(spare);
        }
        store().setFilterItems(items);
        openPage(new AdminPage(QStringLiteral("lists")));
        settle();
        click(shownNamed(QStringLiteral("addButton")));
        QVERIFY(QTest::qWaitFor([&] {
            return nav->top() && nav->top()->objectName() == QLatin1String("editItemDialog");
        }));
        look(QStringLiteral("list_editor"));
        closeTop();
        // The question of an entry that nothing uses.
        QWidget *bin = nullptr;
        for (QWidget *w : nav->top()->findChildren<QWidget *>(QStringLiteral("delete")))
            if (w->isVisible() && !w->property("dimmed").toBool())
                bin = w;
        QVERIFY(bin);
        click(bin);
        QVERIFY(QTest::qWaitFor([&] {
            return nav->top() && nav->top()->objectName() == QLatin1String("deleteQuestion");
        }));
        look(QStringLiteral("list_delete"));
        closeTop();
        verdict();
    }

    // The member editor, for a new member and for Ben.
    void memberEditor_data() { rows(); }
    void memberEditor()
    {
        startRow();
        for (const QString &key : {QString(), QStringLiteral("usr-ben")}) {
            openPage(new Page);
            const UserModel user = key.isEmpty() ? newUserModel() : store().getUser(key);
            const FamilyMemberModel member = key.isEmpty() ? newFamilyMemberModel() : store().getFamilyMember(key);
            auto *page = new MemberEditPage(user, member);
            nav->push(page, Transition::none());
            QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }));
            look(key.isEmpty() ? QStringLiteral("member_new") : QStringLiteral("member_ben"));
        }
        verdict();
    }

    // The contact form and the assistant with its conversations.
    void contactAndAsk_data() { rows(); }
    void contactAndAsk()
    {
        startRow();
        openPage(new Page);
        nav->push(new ContactUs2Page, Transition::none());
        look(QStringLiteral("contact"));
        auto *ask = openPage(new Ask2Page);
        QVERIFY(QTest::qWaitFor([&] { return !ask->isLoadingChats(); }));
        look(QStringLiteral("ask"));
        verdict();
    }

    // The password export's phrase dialog, and after a wrong phrase.
    void passwordExport_data() { rows(); }
    void passwordExport()
    {
        startRow();
        const QString me = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + me, QStringLiteral("c2VjdXJpdHk="));
        secure->entries.insert(StorageService::phrasePrefix + me, QStringLiteral("river-lamp"));
        secure->entries.insert(StorageService::dataKeyPrefix + me,
                               QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU="));
        auto *screen = openPage(new Page);
        DetachedStarter{"TextFit"}(pwdExportFlow(screen, {newPwdModel()}), "export");
        QVERIFY(QTest::qWaitFor([&] {
            return nav->top() && nav->top()->objectName() == QLatin1String("exportPhraseDialog");
        }));
        look(QStringLiteral("pwd_export"));
        auto *field = nav->top()->findChild<GuestPasswordField *>(QStringLiteral("exportPhrase"));
        QVERIFY(field);
        field->field()->editor()->setFocus();
        QTest::keyClicks(field->field()->editor(), QStringLiteral("wrong-phrase"));
        click(nav->top()->findChild<QWidget *>(QStringLiteral("exportSubmit")));
        look(QStringLiteral("pwd_export_wrong"));
        closeTop();
        verdict();
    }

    // The screens before sign-in: introduction, sign-in, the code check, no
    // connection, the lock.
    void guestScreens_data() { rows(); }
    void guestScreens()
    {
        startRow();
        openPage(new Onboarding2Page);
        look(QStringLiteral("onboarding"));
        openPage(new Login2Page(true));
        look(QStringLiteral("sign_in"));
        openPage(new Login2Page(false));
        look(QStringLiteral("sign_up"));
        openPage(new OtpCode2Page(QStringLiteral("login")));
        look(QStringLiteral("otp_code"));
        openPage(new NoConnectionPage);
        look(QStringLiteral("no_connection"));
        openPage(new LockPage([] {}));
        look(QStringLiteral("lock"));
        openPage(new DisableOTP2Page);
        look(QStringLiteral("disable_second_factor"));
        verdict();
    }

    // Home with its two tabs, its filter sheet, the account sheet, a notice
    // and the offer to lock the app.
    void home_data() { rows(); }
    void home()
    {
        startRow();
        auto *page = openPage(new Dashboard2Page(QStringList()));
        QVERIFY(QTest::qWaitFor([&] { return page->isReady(); }));
        look(QStringLiteral("home_documents"));
        click(shownNamed(QStringLiteral("filtersChip")));
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("home_filter_sheet"));
        closeTop();
        page->setTab(1);
        look(QStringLiteral("home_passwords"));
        DetachedStarter{"TextFit"}(showAppAccountSheet(page, {}), "account sheet");
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("account_sheet"));
        closeTop();
        displayErrorMessage(store().language() == u"fr" ? QStringLiteral("Impossible d'enregistrer le document.")
                                                         : QStringLiteral("The document could not be saved."));
        look(QStringLiteral("notice"));
        // The offer to lock the app, as sign-in makes it.
        DetachedStarter{"TextFit"}([]() -> QCoro::Task<void> { co_await showAppLockOffer(); }(), "lock offer");
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("lock_offer"));
        closeTop();
        verdict();
    }

    // A document, a new document and the event wizard.
    void documents_data() { rows(); }
    void documents()
    {
        startRow();
        const DocModel doc = store().docs().first();
        openPage(new Page);
        nav->push(new DocDetail2Page(doc.keyDoc, false), Transition::none());
        look(QStringLiteral("doc_detail"));
        openPage(new Page);
        nav->push(new DocsNew2Page(), Transition::none());
        look(QStringLiteral("doc_new"));
        openPage(new Page);
        nav->push(new AnalyzeDocEvent2Page(doc), Transition::none());
        look(QStringLiteral("event_wizard"));
        // The document's editors: notes, a long text, its sensitive data and
        // the pickers of its lists.
        openPage(new Page);
        nav->push(new DocMessages2Page(doc), Transition::none());
        look(QStringLiteral("doc_notes"));
        openPage(new Page);
        nav->push(new TextEditor2Page(QStringLiteral("Full text"), QString(), {}), Transition::none());
        look(QStringLiteral("text_editor"));
        openPage(new Page);
        nav->push(new SensibleData2Page(doc, {}), Transition::none());
        look(QStringLiteral("sensitive_data"));
        openPage(new Page);
        nav->push(new EditList2Page(QStringLiteral("People"), {}, QStringLiteral("persons"), 0xFF84C1FF, 0xD3000000),
                  Transition::none());
        look(QStringLiteral("list_picker"));
        verdict();
    }

    // The task list, a new task, a task's detail and the list that could not
    // be read.
    void tasks_data() { rows(); }
    void tasks()
    {
        startRow();
        openPage(new Tasks2Page());
        look(QStringLiteral("tasks"));
        openPage(new Page);
        nav->push(new TaskNew2Page(newTaskEventItemModel(), store().docs().first()), Transition::none());
        look(QStringLiteral("task_new"));
        if (!store().tasks().isEmpty()) {
            openPage(new Page);
            nav->push(new TaskDetail2Page(store().tasks().first()), Transition::none());
            look(QStringLiteral("task_detail"));
        }
        // The list that could not be read, told in place of the tasks.
        const QList<TaskModel> held = store().tasks();
        store().setTaks({});
        store().setTasksFailed(QStringLiteral("A server error occurred. Please try again later."));
        openPage(new Tasks2Page());
        look(QStringLiteral("tasks_load_error"));
        store().setTaks(held);
        verdict();
    }

    // A task marked done without the comment it requires: the error under
    // the comment shows whole inside the window (the screen scrolls to it
    // when it falls below the view), and a screen reader on the comment
    // hears it as the field's error.
    void taskCommentRequired_data() { rows(); }
    void taskCommentRequired()
    {
        startRow();
        QVERIFY(!store().tasks().isEmpty());
        openPage(new Page);
        auto *page = new TaskDetail2Page(store().tasks().first());
        nav->push(page, Transition::none());
        settle();
        page->pickStatus(QStringLiteral("COMPLETED"));
        QCOMPARE(page->newStatus(), QStringLiteral("COMPLETED"));
        settle();
        click(page->mainButton());
        const QString required = TaskDetail2Page::t(QStringLiteral("comment_required"));
        QCOMPARE(page->commentError(), std::optional<QString>(required));
        look(QStringLiteral("task_detail_comment_required"));
        auto *error = shownNamed<QLabel>(QStringLiteral("commentError"));
        QVERIFY(error);
        QCOMPARE(error->text(), required);
        if (!hbtest::inView(error))
            faults.append(QStringLiteral("task_detail_comment_required, %1, %2x%3: \"%4\" not in view")
                              .arg(language)
                              .arg(size.width())
                              .arg(size.height())
                              .arg(required));
        verdict();
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(page->commentField());
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Description), required);
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(error);
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), required);
    }

    // The line and the way out of a read that waits, under each loader that
    // has them: the task list's reload, Ask's conversations, the activity
    // log, the family page, the lists, home's start check, the update screen.
    void slowReads_data() { rows(); }
    void slowReads()
    {
        startRow();
        const auto heldThenLook = [&](const QByteArray &path, const QString &screen, auto &&open) {
            backend->server().setBehaviour(path, standin::Behaviour::holdRoute());
            open();
            settle();
            Delay::advanceForTests(WayOut::afterMs);
            settle();
            QVERIFY2(hbtest::shownSlowNote(nav.get()), qPrintable(screen));
            look(screen);
            nav.reset();
            hbtest::settleReplaced();
            backend->server().clearBehaviour(path);
            backend->server().release(path);
        };
        const QList<TaskModel> held = store().tasks();
        store().setTaks({});
        store().setTasksFailed(QStringLiteral("A server error occurred. Please try again later."));
        heldThenLook("/api/app/getTasks/", QStringLiteral("tasks_slow_read"), [&] {
            openPage(new Tasks2Page());
            click(shownNamed(QStringLiteral("tasksReload")));
        });
        store().setTaks(held);
        heldThenLook("/api/app/getChats/", QStringLiteral("ask_slow_read"), [&] {
            auto *ask = openPage(new Ask2Page);
            // Narrow, the history is a sheet.
            if (!ask->showsHistoryColumn())
                detachedFit(ask->openConversationsSheet(), "history sheet");
        });
        heldThenLook("/api/app/getFamilyLogs/", QStringLiteral("logs_slow_read"),
                     [&] { openPage(new AdminPage(QStringLiteral("logs"))); });
        heldThenLook("/api/app/getUsers/", QStringLiteral("family_slow_read"),
                     [&] { openPage(new AdminPage(QStringLiteral("family"))); });
        heldThenLook("/api/app/getUserKeyPersons/", QStringLiteral("lists_slow_read"),
                     [&] { openPage(new AdminPage(QStringLiteral("lists"))); });
        heldThenLook("/assets/download/config_windows.json", QStringLiteral("home_slow_read"),
                     [&] { openPage(new Dashboard2Page(QStringList())); });
        heldThenLook("/assets/download/config_windows.json", QStringLiteral("update_slow_read"), [&] {
            ApiVersionModel version = getVersionModelEmpty();
            version.version = QStringLiteral("2.4.0");
            version.needToUpgrade = true;
            openPage(new MaintenancePage(version))->checkAgain();
        });
        verdict();
    }

    // The filter sheets of the tasks and the assistant; the family
    // page's deletion of a member; the update screen.
    void sheetsAndMore_data() { rows(); }
    void sheetsAndMore()
    {
        startRow();
        openPage(new Tasks2Page());
        click(shownNamed(QStringLiteral("filterButton")));
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("tasks_filter_sheet"));
        closeTop();
        auto *ask = openPage(new Ask2Page);
        QVERIFY(QTest::qWaitFor([&] { return !ask->isLoadingChats(); }));
        click(shownNamed(QStringLiteral("filterButton")));
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("ask_filter_sheet"));
        closeTop();
        openPage(new AdminPage(QStringLiteral("family")));
        QWidget *ben = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ben = shownNamed(QStringLiteral("card_usr-ben"))) != nullptr; }));
        QWidget *bin = nullptr;
        for (QWidget *w : ben->findChildren<QWidget *>(QStringLiteral("delete")))
            if (w->isVisible())
                bin = w;
        QVERIFY(bin);
        click(bin);
        QVERIFY(QTest::qWaitFor([&] { return nav->depth() > 1; }));
        look(QStringLiteral("family_delete_member"));
        closeTop();
        ApiVersionModel version = getVersionModelEmpty();
        version.version = QStringLiteral("2.4.0");
        version.needToUpgrade = true;
        version.messages = {QStringLiteral("Faster search"), QStringLiteral("A new look for the vault")};
        openPage(new MaintenancePage(version));
        look(QStringLiteral("update"));
        verdict();
    }

    // The vault's editor (without a personal key on the device: its locked card).
    void vault_data() { rows(); }
    void vault()
    {
        startRow();
        openPage(new Page);
        nav->push(new PwdEdit2Page(), Transition::none());
        look(QStringLiteral("vault_new"));
        PwdModel entry = newPwdModel();
        entry.keyPwdType = QStringLiteral("website");
        entry.lstValues = {LabelModel{QStringLiteral("name"), QStringLiteral("Energy")}};
        openPage(new Page);
        nav->push(new PwdView2Page(entry), Transition::none());
        look(QStringLiteral("vault_view"));
        verdict();
    }
};

QTEST_MAIN(TestTextFitEverywhere)
#include "test_text_fit_everywhere.moc"
