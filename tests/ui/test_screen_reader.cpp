// The screens as a keyboard user and a screen reader work them, against the
// stand-in: every checkable control's accessible action has the effect of a
// click (the home tabs, the documents tab's chips and avatars, the
// passwords tab's chips, the backup-codes box); a refused sign-in is an
// alert that reads its message; Enter walks the forms' fields and submits
// from the last; the sign-in road from the keyboard alone and from
// accessible actions alone; no control and no Tab stop without a name.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

#include "app/contact/contact_us2_page.h"
#include "app/ask/ask2_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/image_reorder_page.h"
#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/start/maintenance_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "guest/guest_ui/guest_fields.h"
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

namespace {
// The account signed in by hand in the sign-in tests. kAnaKey is the user key under which init()
// records that the second factor was declined.
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kAnaKey = QStringLiteral("usr-ana");
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);
// Qt's names for the two accessible actions. A checkable control is worked with "Toggle" in most
// tests here and with "Press" on the avatar, while plain buttons and links get "Press".
const QString kPress = QAccessibleActionInterface::pressAction();
const QString kToggle = QAccessibleActionInterface::toggleAction();

// Gives the text that firstScreensFitAt1280x720() puts in its failure message for a control that
// does not fit.
QString describeOf(QAccessibleInterface *iface)
{
    return hbtest::describeNode(iface);
}

// Selects tabs, chips, avatars and tick boxes alike, by their accessible state and not by widget
// class. A control without an action interface is left out, because the tests work what they find
// here through that interface.
bool isCheckable(QAccessibleInterface *iface)
{
    return iface->state().checkable && iface->actionInterface();
}

// Asks the top-level window for the focus widget it remembers. QApplication::focusWidget() would
// be null while the application has no active window. The result can still be null when nothing in
// the window has taken the focus.
QWidget *focused(QWidget *window)
{
    return window->window()->focusWidget();
}
} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Holds the window under test. It is empty between tests because cleanup() resets it, so
    // pointers to pages, fields or accessible nodes must not outlive one test.
    std::unique_ptr<Navigator> nav;

    // Rebuilds from the event loop, then the replaced parts gone.
    static void settle()
    {
        // The second pass takes up what the first one leaves behind, such as a deletion or a
        // rebuild queued while the first was running. Without it a walk of the tree could still
        // meet parts about to go.
        hbtest::settleReplaced();
        hbtest::settleReplaced();
    }

    // A screen of the row, opened afresh and brought to where its checkable
    // controls show.
    QWidget *openScreen(const QString &screen)
    {
        // Names beginning with "home" open the dashboard; any other name goes on to the
        // backup-codes step. The result is null when a wait runs out, so callers check it before
        // they use it.
        if (screen.startsWith(QLatin1String("home"))) {
            auto *page = hbtest::openAlone(nav, new Dashboard2Page(QStringList()), QSize(1280, 900), true);
            if (!QTest::qWaitFor([page] { return page->isReady(); }, 10000))
                return nullptr;
            // The dashboard opens on the documents tab, so the passwords tab has to be chosen
            // here. The selected index is waited for, and the extra 50 ms lets the list follow
            // before anyone reads the tree.
            if (screen == QLatin1String("home passwords")) {
                page->setTab(1);
                settle();
                if (!QTest::qWaitFor([page] { return page->selectedTab() == 1; }, 5000))
                    return nullptr;
                QTest::qWait(50);
            }
            settle();
            return page;
        }
        // The backup codes cannot be opened directly: the page is walked from ask through connect
        // to backup with real clicks, as a user gets there. It needs the session made by
        // signInHomeSession().
        auto *page = hbtest::openAlone(nav, new OtpCode2Page(QStringLiteral("login")), QSize(1280, 900), true);
        if (!QTest::qWaitFor([page] { return page->step() == OtpCode2Page::Step::ask; }, 5000))
            return nullptr;
        // "enable" makes the choice and "next" confirms it. The buttons are looked up through
        // viewWidget() for each click, since a step may replace the view that held the earlier
        // ones.
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("enable"), page));
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("next"), page));
        if (!QTest::qWaitFor([page] { return page->step() == OtpCode2Page::Step::connect; }, 5000))
            return nullptr;
        hbtest::clickCentre(hbtest::shownChild(page->viewWidget(), QStringLiteral("next"), page));
        settle();
        // There is no further wait for this last step. If the page has not reached backup once the
        // loop has settled, the caller gets null instead of a page in the wrong step.
        return page->step() == OtpCode2Page::Step::backup ? page : nullptr;
    }

    // What the screen shows after the control of `key` was worked by a
    // mouse click (`byClick`) or by its accessible "Toggle".
    QStringList printAfter(const QString &screen, const hbtest::AccessibleKey &key, bool byClick)
    {
        // The screen is opened anew for each action, so a click and a toggle of the same control
        // both start from the same state. A step that fails is reported as a one-line list in
        // place of the print.
        QWidget *page = openScreen(screen);
        if (!page)
            return {QStringLiteral("screen did not open")};
        // The control is found again by its key, because reopening the screen replaced the widgets
        // that an earlier interface pointer belonged to.
        QAccessibleInterface *iface = hbtest::findAccessible(nav.get(), key);
        if (!iface)
            return {QStringLiteral("control not found")};
        // The mouse route needs a real QAbstractButton behind the accessible node, whereas the
        // toggle route needs nothing but the action interface.
        if (byClick) {
            auto *button = qobject_cast<QAbstractButton *>(iface->object());
            if (!button || !hbtest::clickButton(button))
                return {QStringLiteral("click not taken")};
        } else if (!hbtest::doAccessibleAction(iface, kToggle)) {
            return {QStringLiteral("no toggle action")};
        }
        // The pause between the two settles gives short timers started by the action time to fire,
        // and the second settle clears what they replaced. The print is taken after that.
        settle();
        QTest::qWait(30);
        settle();
        return hbtest::accessiblePrint(nav.get());
    }

    void signInHomeSession()
    {
        // The session has to exist before the next lines, because the user key that names the
        // store entries is read from the current user.
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks | hbtest::favorites);
        // The personal key on this machine, so that the passwords tab lists.
        const QString user = MemoryDataProvider::instance().currentUser().keyUser;
        // The data key is derived from the demo security key and phrase, so the three entries
        // belong together. Storing one that does not match the others would leave the passwords
        // tab with a key that cannot open its data.
        const KeyBytes dataKey =
            personalkey::deriveDataKey(KeyBytes(standin::Backend::demoSecurityKey()), standin::Backend::demoPhrase());
        // The security key and the data key are stored as base64 text and the phrase as it is.
        // Each entry is named by a prefix of StorageService followed by the user key. init()
        // empties the store, so this is done again for each test.
        secure->entries.insert(StorageService::secretPrefix + user,
                               QString::fromLatin1(standin::Backend::demoSecurityKey().toBase64()));
        secure->entries.insert(StorageService::phrasePrefix + user, standin::Backend::demoPhrase());
        secure->entries.insert(StorageService::dataKeyPrefix + user,
                               QString::fromLatin1(dataKey.view().toByteArray().toBase64()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
        backend.setJobStepMs(0);
    }
    // Runs before each test function and before each data row. The store must be cleared before
    // the "needtwoauth_" entry is written, or that entry would be lost and the offer of a second
    // factor could come up on the way home.
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        // The offer of a second factor was declined on this machine before.
        secure->entries[QStringLiteral("needtwoauth_") + kAnaKey] = QStringLiteral("YES");
        Delay::setManualForTests(true);
    }
    // Qt Test calls this after a failed test too, so a window left open by a failure does not keep
    // the focus from the next test.
    void cleanup() { nav.reset(); }
    void cleanupTestCase() { setConnectivity(nullptr); }

    // "least" is the smallest number of checkable controls the screen must offer. Without it, a
    // screen on which none were found would pass, since the loop over them would do nothing.
    void checkableControlsActAsAClick_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("least");
        QTest::newRow("home documents") << "home documents" << 6;
        QTest::newRow("home passwords") << "home passwords" << 4;
        QTest::newRow("backup codes") << "backup codes" << 1;
    }
    // The screen is opened twice untouched to learn which lines vary by themselves, then twice
    // more per control, once clicked and once toggled. With six controls that makes 14 openings.
    void checkableControlsActAsAClick()
    {
        QFETCH(QString, screen);
        QFETCH(int, least);
        signInHomeSession();
        QVERIFY(openScreen(screen));
        const QStringList before = hbtest::accessiblePrint(nav.get());
        // Lines that differ between two openings (fresh backup codes) are
        // not the control's doing.
        QVERIFY(openScreen(screen));
        const QStringList again = hbtest::accessiblePrint(nav.get());
        // The two untouched prints must have the same length, because the comparison below pairs
        // their lines by position.
        QCOMPARE(again.size(), before.size());
        auto same = [&](const QStringList &a, const QStringList &b, QString *first) {
            for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
                if (a.value(i) == b.value(i) || (a.size() == before.size() && before.value(i) != again.value(i)))
                    continue;
                *first = QStringLiteral("'%1' / '%2'").arg(a.value(i), b.value(i));
                return false;
            }
            return a.size() == b.size();
        };
        // Keys are plain values of role and name, not pointers, so they stay usable while
        // printAfter() reopens the screen for each of them.
        const QList<hbtest::AccessibleKey> keys = hbtest::accessibleKeys(nav.get(), isCheckable);
        QVERIFY2(keys.size() >= least, qPrintable(QString::number(keys.size())));
        // Taken now, before any control is worked, because the ticked state that matters is the
        // one the screen opens with.
        const QList<hbtest::AccessibleKey> unchecked = hbtest::accessibleKeys(nav.get(), [](QAccessibleInterface *i) {
            return isCheckable(i) && !i->state().checked;
        });
        for (const hbtest::AccessibleKey &key : keys) {
            const QStringList clicked = printAfter(screen, key, true);
            const QStringList acted = printAfter(screen, key, false);
            QString differs;
            // An unticked control changes the screen (a selected tab or
            // "All" chip may change nothing).
            const bool wasUnchecked = std::any_of(unchecked.begin(), unchecked.end(), [&](const hbtest::AccessibleKey &u) {
                // Matches on name and role alone. Where several controls share both, one unticked
                // among them makes all of them count as unticked here.
                return u.name == key.name && u.role == key.role;
            });
            // Guards the comparison that follows: if neither the click nor the toggle did
            // anything, both prints would agree and the test would prove nothing.
            if (wasUnchecked)
                QVERIFY2(!same(clicked, before, &differs), qPrintable(key.text() + QStringLiteral(" changes nothing")));
            QVERIFY2(same(clicked, acted, &differs), qPrintable(key.text() + QStringLiteral(": clicked / toggled ") + differs));
        }
    }

    void accessibleActionsReachThePasswordsTabAndFilter()
    {
        signInHomeSession();
        // openScreen() returns the Dashboard2Page for names beginning with "home", so the static
        // cast fits, and a null result stays null for the check on the next line.
        auto *home = static_cast<Dashboard2Page *>(openScreen(QStringLiteral("home documents")));
        QVERIFY(home);
        // The Passwords segment: the tab changes, as a click changes it.
        const QList<hbtest::AccessibleKey> segments = hbtest::accessibleKeys(nav.get(), [](QAccessibleInterface *i) {
            return isCheckable(i) && i->text(QAccessible::Name) == QStringLiteral("Passwords");
        });
        // Exactly one match is required, so that taking the first one below cannot pick a
        // different control of the same name.
        QCOMPARE(segments.size(), 1);
        QVERIFY(hbtest::doAccessibleAction(hbtest::findAccessible(nav.get(), segments.first()), kToggle));
        QTRY_COMPARE(home->selectedTab(), 1);

        // A person's avatar filters the documents.
        home = static_cast<Dashboard2Page *>(openScreen(QStringLiteral("home documents")));
        // The screen was opened again, and the filter must start empty: the count of 1 at the end
        // can then come only from the avatar.
        QVERIFY(home->filter().persons.isEmpty());
        QAccessibleInterface *avatar = nullptr;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            // The class is tested by its name as a string, so its header is not needed here. The
            // walk goes on after a match, and the `!avatar` test keeps the first one found.
            if (!avatar && isCheckable(i) && i->object()->inherits("DocPersonAvatar"))
                avatar = i;
            return true;
        });
        QVERIFY(avatar);
        // Uses "Press" where the segment above used "Toggle", so a checkable control is shown to
        // answer to both actions.
        QVERIFY(hbtest::doAccessibleAction(avatar, kPress));
        QTRY_COMPARE(home->filter().persons.size(), 1);
    }

    // Ticks the box by its accessible action and checks the effect in both places, in the page's
    // own backupSaved() and in the state a screen reader would read. Then it presses on to the
    // code check.
    void backupBoxOpensTheCodeCheck()
    {
        signInHomeSession();
        auto *page = static_cast<OtpCode2Page *>(openScreen(QStringLiteral("backup codes")));
        QVERIFY(page);
        auto *box = QAccessible::queryAccessibleInterface(
            hbtest::shownChild(page->viewWidget(), QStringLiteral("savedConfirm"), page));
        // The box must start unticked. Were it ticked already, the toggle would clear it and the
        // following checks would fail for a misleading reason.
        QVERIFY(box && box->state().checkable && !box->state().checked);
        QVERIFY(hbtest::doAccessibleAction(box, kToggle));
        QVERIFY(page->backupSaved());
        QVERIFY(box->state().checked);
        auto *check = QAccessible::queryAccessibleInterface(
            hbtest::shownChild(page->viewWidget(), QStringLiteral("checkCode"), page));
        QVERIFY(hbtest::doAccessibleAction(check, kPress));
        QCOMPARE(page->step(), OtpCode2Page::Step::check);
    }

    void refusedSignInIsAnAlert()
    {
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 720), true);
        QLineEdit *email = hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("email"), page)->lineEdit();
        QTest::keyClicks(email, kAna);
        QTest::keyClick(email, Qt::Key_Return);
        // The keys go to whatever has the focus now, which is the password field once Enter has
        // left the e-mail field. If Enter did not move the focus, the password would land in the
        // e-mail.
        QTest::keyClicks(focused(page), QStringLiteral("Hearth-2027"));
        QTest::keyClick(focused(page), Qt::Key_Return);
        const QString message = QStringLiteral("Unable to sign you in. Please try again.");
        // The refusal comes back through the event loop, so the notice is waited for and not
        // expected at once.
        QTRY_VERIFY(nav->isNoticeShown());
        // In the tree while it shows: an alert, the title its name and the
        // message its description.
        QStringList alerts;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (i->role() == QAccessible::AlertMessage)
                alerts << i->text(QAccessible::Name) + u'|' + i->text(QAccessible::Description);
            return true;
        });
        // Comparing the whole list also proves that there is just one alert; a notice that
        // appeared twice in the tree would fail here.
        QCOMPARE(alerts, QStringList{QStringLiteral("Error|") + message});
    }

    void enterWalksTheSignInFields()
    {
        // E-mail, Enter, password, Enter: signed in and home.
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        nav->replaceAll(new Login2Page(true), Transition::none());
        nav->show();
        nav->activateWindow();
        settle();
        // Fetched from the navigator after settling, so it is the page now on top. It is not used
        // after the sign-in, when the dashboard has taken its place.
        auto *page = qobject_cast<Login2Page *>(nav->top());
        auto *email = hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("email"), page);
        auto *password = hbtest::shownChild<GuestPasswordField>(page->viewWidget(), QStringLiteral("password"), page);
        email->lineEdit()->setFocus();
        QTest::keyClicks(focused(page), kAna);
        QTest::keyClick(focused(page), Qt::Key_Return);
        // Checks the move itself before typing on, so a broken Enter fails here and not later as a
        // sign-in that never comes.
        QCOMPARE(focused(page), password->field()->lineEdit());
        QTest::keyClicks(focused(page), kPassword);
        QTest::keyClick(focused(page), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dashboard2Page *>(nav->top()), 10000);
    }

    // The fields are object names, listed in the order in which Enter has to visit them.
    void enterWalksTheOtherForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("registration") << "registration" << QStringList{"regName", "regEmail", "regPassword"};
        QTest::newRow("inheritance") << "inheritance" << QStringList{"key1", "key2"};
        QTest::newRow("contact") << "contact" << QStringList{"name", "email", "message"};
    }
    void enterWalksTheOtherForms()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, fields);
        GuestFormPage *page = nullptr;
        if (form == QLatin1String("contact")) {
            page = hbtest::openAlone(nav, new ContactUs2Page, QSize(1280, 720), true);
        } else {
            // The flag opens the login page on sign-in when true and on registration when false.
            // Inheritance is a view of the same page, so it is opened on sign-in first and then
            // switched.
            auto *login = hbtest::openAlone(nav, new Login2Page(form != QLatin1String("registration")), QSize(1280, 720), true);
            if (form == QLatin1String("inheritance"))
                login->show(Login2Page::View::inheritance);
            page = login;
        }
        settle();
        // Turns a field's object name into the widget that takes the keys: the inner editor for a
        // GuestField, and the line edit of the nested field for a GuestPasswordField. Anything
        // else gives null.
        auto editorOf = [page](const QString &name) -> QWidget * {
            QWidget *w = hbtest::shownChild(page->viewWidget(), name, page);
            if (auto *f = qobject_cast<GuestField *>(w))
                return f->editor();
            if (auto *p = qobject_cast<GuestPasswordField *>(w))
                return p->field()->lineEdit();
            return nullptr;
        };
        editorOf(fields.first())->setFocus();
        // Stops one short of the end, because Enter in the last field would submit the form or, in
        // the contact message, add a line. For the three registration fields that is two presses:
        // regName to regEmail, then regEmail to regPassword.
        for (int i = 0; i + 1 < fields.size(); ++i) {
            QCOMPARE(focused(page), editorOf(fields[i]));
            QTest::keyClick(focused(page), Qt::Key_Return);
            QVERIFY2(focused(page) == editorOf(fields[i + 1]),
                     qPrintable(fields[i] + QStringLiteral(" -> ") + (focused(page) ? focused(page)->objectName() : "none")));
        }
        if (form == QLatin1String("contact")) {
            // Enter is a new line in the message; Tab reaches Submit.
            QTest::keyClick(focused(page), Qt::Key_Tab);
            QCOMPARE(focused(page), hbtest::shownChild(page->viewWidget(), QStringLiteral("submit"), page));
        }
    }

    // Pressing the link replaces the sign-in view, so the field is looked up only after settling.
    // The focus must land in it without a click or a Tab.
    void forgotPasswordPutsTheFocusInItsField()
    {
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 720), true);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(hbtest::shownChild(
                                               page->viewWidget(), QStringLiteral("forgotLink"), page)),
                                           kPress));
        settle();
        QCOMPARE(page->view(), Login2Page::View::forgot);
        auto *field = hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("forgotEmail"), page);
        QCOMPARE(focused(page), field->lineEdit());
    }

    void signInRoadByAccessibleActionsAlone()
    {
        // A screen-reader driver: it finds controls by role and name, sets
        // text through the text interface of the field and presses.
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 720), true);
        // Looks in the tree as it is at the moment of the call, so it can be used again for the
        // dashboard after the sign-in. The result is null when nothing matches.
        auto find = [this](QAccessible::Role role, const QString &name) {
            return hbtest::findAccessible(nav.get(), hbtest::AccessibleKey{role, name, 0});
        };
        QAccessibleInterface *email = find(QAccessible::EditableText, QStringLiteral("Your Email"));
        QAccessibleInterface *password = find(QAccessible::EditableText, QStringLiteral("Your Password"));
        QVERIFY(email && email->editableTextInterface() && password && password->editableTextInterface());
        // Both fields are still empty, so inserting at position 0 sets the whole text. Neither
        // field needs the focus for this, and no key is sent.
        email->editableTextInterface()->insertText(0, kAna);
        password->editableTextInterface()->insertText(0, kPassword);
        // "Log In" names the view's segment and the form's button; the
        // button is the one that is not a selector.
        QAccessibleInterface *logIn = nullptr;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (i->role() == QAccessible::PushButton && i->text(QAccessible::Name) == QStringLiteral("Log In")
                && !i->state().checkable)
                logIn = i;
            return true;
        });
        QVERIFY(hbtest::doAccessibleAction(logIn, kPress));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dashboard2Page *>(nav->top()), 10000);
        auto *home = qobject_cast<Dashboard2Page *>(nav->top());
        QTRY_VERIFY(home->isReady());
        settle();
        QVERIFY(hbtest::doAccessibleAction(find(QAccessible::PushButton, QStringLiteral("Passwords")), kToggle));
        QTRY_COMPARE(home->selectedTab(), 1);
        Q_UNUSED(page);
    }

    // Where "distinctButtons" is false, the test ends after the name checks, and buttons that
    // share a name are accepted on that screen.
    void everyShownControlHasAName_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("distinctButtons");
        QTest::newRow("sign-in") << "sign-in" << false;
        QTest::newRow("registration") << "registration" << false;
        QTest::newRow("forgot") << "forgot" << true;
        QTest::newRow("inheritance") << "inheritance" << false;
        QTest::newRow("contact") << "contact" << true;
        QTest::newRow("introduction") << "introduction" << true;
        QTest::newRow("home") << "home" << false;
        QTest::newRow("new document") << "new document" << true;
        QTest::newRow("picture order") << "picture order" << true;
        QTest::newRow("update") << "update" << true;
        QTest::newRow("ask") << "ask" << false;
    }
    void everyShownControlHasAName()
    {
        // No button, field or Tab stop without a name; on the screens
        // marked, no two buttons (selectors aside) of the same name.
        QFETCH(QString, screen);
        QFETCH(bool, distinctButtons);
        // Every row gets a signed-in session, although the login and introduction screens do not
        // depend on it; the document screens below take their model from its data.
        signInHomeSession();
        const QSize size(1280, 720);
        if (screen == QLatin1String("contact")) {
            hbtest::openAlone(nav, new ContactUs2Page, size);
        } else if (screen == QLatin1String("introduction")) {
            hbtest::openAlone(nav, new Onboarding2Page, size);
        } else if (screen == QLatin1String("home")) {
            QVERIFY(openScreen(QStringLiteral("home documents")));
        } else if (screen == QLatin1String("new document")) {
            // Works on a local copy of the first document. With persons, categories, locations and
            // description emptied, the form shows its unfilled state, where a control has no
            // chosen value to borrow a name from.
            DocModel doc = MemoryDataProvider::instance().docs().first();
            doc.personsKey.clear();
            doc.categoriesKey.clear();
            doc.locationsKey.clear();
            doc.description.clear();
            hbtest::openAlone(nav, new DocsNew2Page(doc), size);
        } else if (screen == QLatin1String("picture order")) {
            DocModel doc = MemoryDataProvider::instance().docs().first();
            // Fills the document up to three pictures, so there is a first, a middle and a last
            // row. With one picture to begin with, img-1 and img-2 are added; with three or more,
            // nothing is.
            while (doc.pictures.size() < 3)
                doc.pictures.append(DocImageModel{QStringLiteral("img-%1").arg(doc.pictures.size()),
                                                  QStringLiteral("thumb-%1").arg(doc.pictures.size())});
            hbtest::openAlone(nav, new ImageReorderPage(doc), size);
            // Rows are read by their place, not by the pictures' keys.
            QStringList rows;
            hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
                if (i->object() && i->object()->objectName() == QLatin1String("imageTile"))
                    rows << i->text(QAccessible::Name);
                return true;
            });
            // With three pictures the first row has to read "1 / 3 images, Default image." and the
            // last "3 / 3 images". In the last pattern arg() fills both places of %1 with the same
            // number.
            QCOMPARE(rows.size(), doc.pictures.size());
            QCOMPARE(rows.first(), QStringLiteral("1 / %1 images, Default image.").arg(rows.size()));
            QCOMPARE(rows.last(), QStringLiteral("%1 / %1 images").arg(rows.size()));
        } else if (screen == QLatin1String("update")) {
            ApiVersionModel config;
            config.version = QStringLiteral("1.1.0+40");
            config.messages = {QStringLiteral("Faster search")};
            hbtest::openAlone(nav, new MaintenancePage(config), size);
        } else if (screen == QLatin1String("ask")) {
            hbtest::openAlone(nav, new Ask2Page, size);
            QTest::qWait(100);
            // With a text, so that the search's clear button shows.
            auto *search = nav->findChild<QLineEdit *>(QStringLiteral("conversationSearch"));
            QVERIFY(search && search->isVisibleTo(nav.get()));
            search->setText(QStringLiteral("tax"));
        } else {
            auto *login = hbtest::openAlone(nav, new Login2Page(screen != QLatin1String("registration")), size);
            if (screen == QLatin1String("forgot"))
                login->goForgot();
            else if (screen == QLatin1String("inheritance"))
                login->show(Login2Page::View::inheritance);
        }
        settle();
        int visited = 0;
        const QStringList missing = hbtest::unnamedControls(nav.get(), &visited);
        // An empty tree would also have no unnamed controls, so a minimum number of visited ones
        // shows that the screen was really there.
        QVERIFY(visited > 5);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
        // Tab once round in the active window: every stop is read with a
        // name, and no page covering the window is one.
        nav->activateWindow();
        // Moving by Tab depends on the window being active, so the stops are collected only once
        // it is.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QStringList stuck, nameless;
        const QList<QWidget *> stops = hbtest::tabStops(nav.get(), &stuck);
        QVERIFY(stops.size() > 1);
        // A name made of blanks counts as none. A stop that is itself a Page is reported even if
        // it has a name.
        for (QWidget *w : stops)
            if (hbtest::accessibleName(w).trimmed().isEmpty() || qobject_cast<Page *>(w))
                nameless << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QStringLiteral("; "))));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("; "))));
        if (!distinctButtons)
            return;
        QStringList names;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            if (i->role() == QAccessible::PushButton && !i->state().checkable)
                names << i->text(QAccessible::Name);
            return true;
        });
        QStringList twice;
        // Each repeated name is listed once: for Save, Close, Save the result is just Save.
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
    }

    void introductionOffersOnlyWhatShows()
    {
        // Back is not there on the first slide, Skip not on the last: not
        // in the tree, not in the Tab order.
        auto *page = hbtest::openAlone(nav, new Onboarding2Page, QSize(1280, 720), true);
        settle();
        // Reads the accessible tree afresh at each call, so the same helper serves before and
        // after a change of slide.
        auto shownButtons = [this] {
            QStringList names;
            hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
                if (i->role() == QAccessible::PushButton)
                    names << i->text(QAccessible::Name);
                return true;
            });
            return names;
        };
        // Reads the order from the focus chain without pressing Tab. The chain is a ring through
        // the whole window, so the loop ends when it is back at the start, and widgets outside the
        // page, hidden ones and those that do not take Tab are passed over.
        auto tabStops = [page] {
            QStringList names;
            QWidget *start = page->body();
            for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && page->isAncestorOf(w))
                    names << w->objectName();
            return names;
        };
        QVERIFY(shownButtons().contains(QStringLiteral("Skip")));
        QVERIFY(!shownButtons().contains(QStringLiteral("Back")));
        QVERIFY(tabStops().contains(QStringLiteral("skip")));
        QVERIFY(!tabStops().contains(QStringLiteral("back")));
        // The arrows work at once: the screen holds the window's focus.
        QCOMPARE(focused(page), page);
        // Slides count from 0, so the last one is slideCount - 1.
        page->goTo(Onboarding2Page::slideCount - 1);
        settle();
        QVERIFY(shownButtons().contains(QStringLiteral("Back")));
        QVERIFY(!shownButtons().contains(QStringLiteral("Skip")));
        QVERIFY(tabStops().contains(QStringLiteral("back")));
        QVERIFY(!tabStops().contains(QStringLiteral("skip")));
        // Going back shows that the hiding works in both directions: Skip has to return and Back
        // has to leave the Tab order again.
        page->goTo(0);
        settle();
        QVERIFY(shownButtons().contains(QStringLiteral("Skip")));
        QVERIFY(!tabStops().contains(QStringLiteral("back")));
    }

    // Five screens in three languages make 15 rows, named like "introduction 2 fr". Longer
    // translations can push a control out of the window where the English text still fits.
    void firstScreensFitAt1280x720_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("language");
        for (const char *screen : {"sign-in", "registration", "contact", "introduction", "introduction 2"})
            for (const char *language : {"en", "fr", "es"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(screen), QLatin1String(language))))
                    << QString::fromLatin1(screen) << QString::fromLatin1(language);
    }
    void firstScreensFitAt1280x720()
    {
        // Every control of the first screens shows whole in a 1,280 x 720
        // window, nothing to scroll to.
        QFETCH(QString, screen);
        QFETCH(QString, language);
        // Set before the page is built, so that its texts are created in this language.
        MemoryDataProvider::instance().setLanguage(language);
        const QSize size(1280, 720);
        if (screen == QLatin1String("contact")) {
            hbtest::openAlone(nav, new ContactUs2Page, size);
        } else if (screen.startsWith(QLatin1String("introduction"))) {
            auto *page = hbtest::openAlone(nav, new Onboarding2Page, size);
            // "introduction 2" means the second slide, which has index 1.
            if (screen.endsWith(u'2'))
                page->goTo(1);
        } else {
            hbtest::openAlone(nav, new Login2Page(screen == QLatin1String("sign-in")), size);
        }
        settle();
        QTest::qWait(20);
        const QRect window(QPoint(), nav->size());
        QStringList outside;
        hbtest::walkAccessible(nav.get(), [&](QAccessibleInterface *i) {
            auto *w = qobject_cast<QWidget *>(i->object());
            // Controls and plain texts are measured. Containers are passed over, since a scrolled
            // container may well be larger than the window without hiding anything that matters.
            if (!w || !(hbtest::isNamedControl(i->role()) || i->role() == QAccessible::StaticText))
                return true;
            const QRect r(w->mapTo(nav.get(), QPoint()), w->size());
            // Inside the window and not clipped by a scrolling view.
            QRect visible = r;
            // Cuts the rectangle down by each parent on the way up to the window. A button 40 px
            // high at y 580, inside a view that ends at y 600, keeps 20 px, so it differs from r
            // and is reported. One of the same height at y 690 already fails the window test, as
            // it would end at 730 of 720.
            for (QWidget *p = w->parentWidget(); p && p != nav.get(); p = p->parentWidget())
                visible &= QRect(p->mapTo(nav.get(), QPoint()), p->size());
            if (!window.contains(r) || visible != r)
                outside << QStringLiteral("%1 '%2' at %3,%4 %5x%6").arg(describeOf(i), i->text(QAccessible::Name))
                               .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            return true;
        });
        // Saved before the check below, so a failing row leaves a picture to look at. replace()
        // changes `screen` itself, which is not needed afterwards.
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("fit_") + screen.replace(u' ', u'_'), QStringLiteral("dark"),
                                                language, 1280));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    void crossingTheTightHeightKeepsTheField()
    {
        // The frame is built again when the window crosses 800 px of
        // height; the field being typed in keeps the focus and its cursor.
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 860), true);
        settle();
        // 860 px lies above the limit, so the page must start in its roomy form; otherwise the
        // resize to 720 would cross nothing.
        QVERIFY(!page->tight());
        QLineEdit *email = hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("email"), page)->lineEdit();
        email->setFocus();
        QTest::keyClicks(email, kAna);
        // A position inside the text, since a rebuilt field that merely got its text set again
        // would have the cursor somewhere else, usually at the end.
        email->setCursorPosition(3);
        nav->resize(1280, 720);
        QTRY_VERIFY(page->tight());
        settle();
        // The old pointer belongs to the frame that was replaced, so the field must be looked up
        // again before its text, focus and cursor are compared.
        email = hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("email"), page)->lineEdit();
        QCOMPARE(email->text(), kAna);
        QCOMPARE(focused(page), email);
        QCOMPARE(email->cursorPosition(), 3);
    }

    void signInRoadByKeyboardAlone()
    {
        auto *page = hbtest::openAlone(nav, new Login2Page(true), QSize(1280, 720), true);
        // The one step not done by key: it sets the starting point. From here on, keys go to
        // whichever widget has the focus.
        hbtest::shownChild<GuestField>(page->viewWidget(), QStringLiteral("email"), page)->lineEdit()->setFocus();
        QTest::keyClicks(focused(page), kAna);
        QTest::keyClick(focused(page), Qt::Key_Return);
        QTest::keyClicks(focused(page), kPassword);
        QTest::keyClick(focused(page), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dashboard2Page *>(nav->top()), 10000);
        auto *home = qobject_cast<Dashboard2Page *>(nav->top());
        QTRY_VERIFY(home->isReady());
        settle();
        // Tab until the Passwords segment has the focus, then Space.
        QWidget *segment = nullptr;
        // The limit of 60 presses keeps the loop from running for ever if the segment is not in
        // the Tab order; the check after it then fails.
        for (int i = 0; i < 60 && !segment; ++i) {
            // The focus widget is asked for at each turn, because every Tab moves it. While
            // nothing has the focus, the key goes to the page itself to get the round started.
            QTest::keyClick(focused(home) ? focused(home) : home, Qt::Key_Tab);
            QWidget *f = focused(home);
            if (f && f->accessibleName() == QStringLiteral("Passwords"))
                segment = f;
        }
        QVERIFY(segment);
        QTest::keyClick(segment, Qt::Key_Space);
        QTRY_COMPARE(home->selectedTab(), 1);
    }
};

// Makes the main() that creates the application object and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScreenReader)
#include "test_screen_reader.moc"
