// The family members section on the stand-in's demo family: the load and
// its order, the cards with their badges and rights for an administrator and
// a member, the delete dialog with and without the transfer of documents,
// deleting one's own account (the local wipe, also when the secure store
// fails), the second-factor row, a load without connection, the labels,
// and screenshots.
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "app/admin/admin_family.h"
#include "app/admin/admin_page.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/member_edit_page.h"
#include "app/login/login2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_text.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "services/share_service.h"
#include "services/storage_service.h"
#include "support/admin_screen_driving.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "widgets/confirm_message_widget.h"

namespace {
// Hands out the one shared instance, so a language or design a test sets through it is the same
// one the page reads.
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// Collects the badge texts of a card in the order the pills were added to it, which is why tests
// can compare whole lists such as "Administrator", "Active". Hidden pills would be included, as
// findChildren does not look at visibility. The card must not be null; a card without badges gives
// an empty list.
QStringList badgesOf(QWidget *card)
{
    QStringList out;
    for (AdminPill *pill : card->findChildren<AdminPill *>())
        out.append(pill->text());
    return out;
}
} // namespace

class TestAdminFamily : public hbtest::AdminScreenTest {
    Q_OBJECT

    // The family page alone in a navigator, once loaded; the requests made
    // by the load are kept.
    AdminFamily *open(int width = 900, int height = 1000)
    {
        // Cleared before the page exists, so that later request checks see only this load and what
        // the test does after it, not the sign-in.
        backend->server().clearRequests();
        auto *page = hbtest::openAlone(nav, new AdminFamily(), QSize(width, height));
        // Gives the load ten seconds. The null pointer on a timeout is meant for the caller's
        // QVERIFY(page), which then ends the test before the page is used.
        if (!QTest::qWaitFor([&] { return !page->isLoading(); }, 10000))
            return nullptr;
        hbtest::settleReplaced();
        return page;
    }

    // Finds a card by its object name, so "usr-ben" looks for "card_usr-ben". The result is null
    // when no such card is shown, for instance after the member was deleted.
    QWidget *card(const QString &keyUser)
    {
        return hbtest::shownChild(nav.get(), QStringLiteral("card_") + keyUser, nav->top());
    }

    // Whether the card shows a control of that name.
    bool hasControl(const QString &keyUser, const QString &name)
    {
        // A missing card also gives false. A test that expects a control to be absent should
        // therefore check the card itself somewhere too, or it would pass for a member who is not
        // listed at all.
        QWidget *c = card(keyUser);
        return c && hbtest::shownChild(c, name, nav->top());
    }

    // Looks the hint up anew on each call, so it gives the text as it stands after the last
    // toggle. An empty string means that no hint is shown.
    QString hintText()
    {
        auto *hint = hbtest::shownChild<GuestText>(nav.get(), QStringLiteral("transferHint"), nav.get());
        return hint ? hint->text() : QString();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, and cleanup()
    // after each of them, also when a check failed. Rows therefore do not inherit each other's
    // pages or server behaviours.
    void init() { startFresh(); }
    void cleanup() { tearDown(); }

    // The family and the users are read first, then every registration
    // check is sent before the first answer is awaited, then the second factor.
    void loadsInOrderWithTheChecksTogether()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Only Ana's check is held back. If the page awaited each answer before sending the next
        // check, Ben's and Léa's requests would never arrive and the wait for five requests below
        // would fail.
        backend->server().setBehaviour("/api/app/isUserAuthenticated/usr-ana", standin::Behaviour::holdRoute());
        backend->server().clearRequests();
        auto *page = hbtest::openAlone(nav, new AdminFamily(), QSize(900, 1000));
        // Five is the two list reads plus one registration check for each of the three members.
        QVERIFY(backend->server().waitForRequests(5));
        // Leaves time for a second-factor request sent too early to arrive; the exact list
        // compared next would then hold a sixth line.
        QTest::qWait(50);
        QCOMPARE(hbtest::requestLines(*backend, "/api/"),
                 (QStringList{"GET /api/app/getFamily/", "GET /api/app/getUsers/",
                              "GET /api/app/isUserAuthenticated/usr-ana", "GET /api/app/isUserAuthenticated/usr-ben",
                              "GET /api/app/isUserAuthenticated/usr-lea"}));
        // One unanswered check is enough to keep the whole page loading, although the other two
        // have nothing holding them.
        QVERIFY(page->isLoading());
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("familyLoading"), page));
        backend->server().release("/api/app/isUserAuthenticated/usr-ana");
        QTRY_VERIFY(!page->isLoading());
        // The second factor is asked for only now, after the last registration answer was
        // released.
        QCOMPARE(hbtest::requestLines(*backend, "/api/").last(), QStringLiteral("GET /api/auth/checkCodeOTPGoogle"));
        // Léa is missing here because her check answered no, while the store still holds all three
        // members: not being registered does not remove anyone from the list.
        QCOMPARE(page->registeredKeys(), (QStringList{"usr-ana", "usr-ben"}));
        QCOMPARE(store().users().size(), 3);
    }

    // A registration check that fails (an error status, a reply that is not
    // a truth value) shows "Status unknown", not a member without the
    // "Active" badge.
    void failedRegistrationCheckShowsUnknown_data()
    {
        // Status and body are separate columns so that both ways of failing are covered: an error
        // status, and a status of 200 whose body is valid JSON but a string instead of true or
        // false.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("500") << "en" << QByteArray("500") << QByteArray("{}") << "Status unknown";
        QTest::newRow("not a truth value fr") << "fr" << QByteArray("200") << QByteArray(R"("yes")") << "Statut inconnu";
        QTest::newRow("500 es") << "es" << QByteArray("500") << QByteArray("{}") << "Estado desconocido";
    }
    void failedRegistrationCheckShowsUnknown()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, unknown);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        store().setLanguage(language);
        // Set after the sign-in and before the page opens, so that the load is what meets the
        // failure. Only Ben's path is changed, and the other two checks answer as usual.
        backend->server().setBehaviour("/api/app/isUserAuthenticated/usr-ben",
                                       standin::Behaviour::answer(status.toInt(), body));
        AdminFamily *page = open();
        QVERIFY(page);
        // One failed check stays with its own member. Ben is listed as unchecked and carries the
        // unknown badge alone, while Léa, whose check did answer no, has no badge at all. The two
        // cases must not look the same.
        QCOMPARE(page->uncheckedKeys(), QStringList{"usr-ben"});
        QCOMPARE(badgesOf(card("usr-ben")), QStringList{unknown});
        QCOMPARE(badgesOf(card("usr-lea")), QStringList{});
        nav->grab().save(hbtest::screenshotPath("admin_family_unchecked", "dark", language, nav->width()));
    }

    // Leaving the page while its members are read drops the read: the store
    // keeps its members and records no failure.
    void leavingWhileLoadingDropsTheReads()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Holding the members' read keeps the load in its second step: the family has been
        // answered, the members have not.
        backend->server().setBehaviour("/api/app/getUsers/", standin::Behaviour::holdRoute());
        backend->server().clearRequests();
        auto *page = hbtest::openAlone(nav, new AdminFamily(), QSize(900, 1000));
        QVERIFY(page->isLoading());
        // Two requests mean that the family and the members were both asked for, so the page is
        // destroyed with a read truly in flight.
        QVERIFY(backend->server().waitForRequests(2));
        // Destroys the navigator and the page in it while the reply is still outstanding.
        nav.reset();
        // Gives a handler that outlived the page time to run, so that a failure it recorded in the
        // store would be seen below.
        QTest::qWait(100);
        QCOMPARE(store().usersFailure(), QString());
        QCOMPARE(store().users().size(), 3);
        // The count of one shows that the members' read was still held by the server until now, so
        // the checks above were not made after an ordinary answer.
        QCOMPARE(backend->server().release("/api/app/getUsers/"), 1);
    }

    // The members' load waiting in the client's queue or on the wire: after
    // WayOut::afterMs the loading view says so, and its Back leaves the
    // section, which drops the read; nothing is recorded as a failure.
    void aLoadThatWaitsOffersBack_data()
    {
        // The two rows differ in where the request is stuck. Queued, it waits inside the client
        // because the connections are busy and the server never sees it; otherwise it has reached
        // the server, which withholds the answer. The widths cover a wide and a narrow window.
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("width");
        QTest::newRow("family queued, wide") << true << QByteArray("/api/app/getFamily/") << 1280;
        QTest::newRow("members on the wire, narrow") << false << QByteArray("/api/app/getUsers/") << 700;
    }
    void aLoadThatWaitsOffersBack()
    {
        QFETCH(bool, queued);
        QFETCH(QByteArray, path);
        QFETCH(int, width);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        backend->server().clearRequests();
        // The result is empty when no connections had to be kept busy, hence the test for a value
        // before each use.
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(*backend, queued, path);
        QVERIFY(!busy || busy->ok());
        auto *admin = hbtest::openAlone(nav, new AdminPage(QStringLiteral("family")), QSize(width, 900));
        // A guarded pointer, because going back destroys the section page. It turns null at that
        // moment, which the wait after the button press relies on.
        QPointer<AdminFamily> family = qobject_cast<AdminFamily *>(admin->sectionPage());
        QVERIFY(family);
        // Counts on the client's side, so the queued read counts as one here although the server
        // has received nothing yet.
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        QVERIFY(family->isLoading());
        hbtest::expectSlowNoteAfterWayOut(family, nav.get());
        nav->grab().save(hbtest::screenshotPath("admin_family_slow_read", "dark", "en", width));
        // Presses the way out offered by the loading view. The section page must then disappear
        // and the count of requests under way fall to zero, which shows that the read was dropped
        // and not merely ignored.
        QVERIFY(hbtest::pressSlowWayOut(family));
        QTRY_VERIFY(!family);
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 0);
        // The administration page itself stays open; only its section changes. No failure is
        // stored and no notice appears, since leaving was the member's own choice.
        QVERIFY(admin->sectionPageKey() != QStringLiteral("family"));
        QCOMPARE(store().usersFailure(), QString());
        QVERIFY(!nav->isNoticeShown());
        if (busy)
            QVERIFY(busy->releaseThenRead());
        // Queued, the read never went out.
        QCOMPARE(backend->server().requestsTo(path).size(), queued ? 0 : 1);
        backend->server().clearBehaviour(path);
    }

    // Goes through three states of the same family: Ana as sole administrator, Ben as a second
    // active administrator, and Ben as an administrator who was disabled. Her right to delete her
    // own account must follow these changes: no, yes, no.
    void administratorSeesEveryoneWithBadgesAndRights()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        AdminFamily *page = open();
        QVERIFY(page);
        QVERIFY(page->isAdmin());
        QVERIFY(!page->otherAdminExists());
        // Her own card comes first, with the stronger border.
        auto cards = nav->top()->findChildren<AdminCardFrame *>();
        // The cards are found in the order they were added to the page, so the first entry tells
        // whose card was built first.
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0]->objectName(), QStringLiteral("card_usr-ana"));
        QVERIFY(cards[0]->isStrong());
        QCOMPARE(badgesOf(card("usr-ana")), (QStringList{"Administrator", "Active"}));
        QCOMPARE(badgesOf(card("usr-ben")), QStringList{"Active"});
        // Léa is neither an administrator nor registered, so nothing earns her a badge.
        QCOMPARE(badgesOf(card("usr-lea")), QStringList{});
        // A sole administrator cannot delete herself; she edits and deletes the others.
        QVERIFY(hasControl("usr-ana", "edit"));
        QVERIFY(!hasControl("usr-ana", "delete"));
        for (const char *other : {"usr-ben", "usr-lea"}) {
            QVERIFY(hasControl(other, "edit"));
            QVERIFY(hasControl(other, "delete"));
        }
        // Adding members is offered to an administrator; the test for an ordinary member checks
        // that the same button is absent.
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("addMember"), page));
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));
        QVERIFY(!page->otpEnabled());

        // With a second active administrator she may delete her own account;
        // an inactive one does not count.
        backend->withData([](standin::FamilyData &d) { d.families["fam-demo"].member("usr-ben")->admin = true; });
        // The page is opened again because the change was made on the server, and the rights are
        // worked out from what a load reads.
        page = open();
        QVERIFY(hasControl("usr-ana", "delete"));
        QCOMPARE(badgesOf(card("usr-ben")), (QStringList{"Administrator", "Active"}));
        backend->withData([](standin::FamilyData &d) { d.families["fam-demo"].member("usr-ben")->isActive = false; });
        page = open();
        QVERIFY(!hasControl("usr-ana", "delete"));
        // "Disabled" and "Active" can stand side by side because they have different sources: the
        // first follows the member's isActive flag, the second the registration check, which still
        // answers yes for Ben.
        QCOMPARE(badgesOf(card("usr-ben")), (QStringList{"Administrator", "Disabled", "Active"}));
        // Puts Ben back to an active, ordinary member, as the demo data had him.
        backend->withData([](standin::FamilyData &d) {
            d.families["fam-demo"].member("usr-ben")->admin = false;
            d.families["fam-demo"].member("usr-ben")->isActive = true;
        });
    }

    // The counterpart of the administrator's test: Ben sees the whole family, but has controls on
    // his own card only and no button to add members.
    void memberEditsAndDeletesOnlyTheirOwnCard()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        AdminFamily *page = open();
        QVERIFY(page);
        QVERIFY(!page->isAdmin());
        QCOMPARE(badgesOf(card("usr-ben")), QStringList{"Active"});
        QVERIFY(hasControl("usr-ben", "edit"));
        QVERIFY(hasControl("usr-ben", "delete"));
        for (const char *other : {"usr-ana", "usr-lea"}) {
            // The card is checked before its controls, as a missing card would make the two
            // negative checks below pass for the wrong reason.
            QVERIFY(card(other));
            QVERIFY(!hasControl(other, "edit"));
            QVERIFY(!hasControl(other, "delete"));
        }
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("addMember"), page));
        // Editing his card opens the editor on his record.
        hbtest::clickCentre(hbtest::shownChild(card("usr-ben"), QStringLiteral("edit"), page));
        QTRY_VERIFY(qobject_cast<MemberEditPage *>(nav->top()));
        // The cast needs no check of its own, since the wait above ended only once a
        // MemberEditPage was on top.
        QCOMPARE(static_cast<MemberEditPage *>(nav->top())->user().keyUser, QStringLiteral("usr-ben"));
    }

    void deletingAMemberAsksWhereTheDocumentsGo_data()
    {
        // The member's name is part of both texts, so each row also shows that it is put into the
        // right place of the translated sentence.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("transferLabel");
        QTest::addColumn<QString>("deleteHint");
        QTest::newRow("en") << "en" << "Transfer Léa Martin's documents to me"
                            << "The documents created by Léa Martin will be permanently deleted.";
        QTest::newRow("fr") << "fr" << "Me transférer les documents de Léa Martin"
                            << "Les documents créés par Léa Martin seront définitivement supprimés.";
    }
    void deletingAMemberAsksWhereTheDocumentsGo()
    {
        QFETCH(QString, language);
        QFETCH(QString, transferLabel);
        QFETCH(QString, deleteHint);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Set before the page opens, so that the cards and the dialog are built in the row's
        // language.
        store().setLanguage(language);
        AdminFamily *page = open();
        QVERIFY(page);

        // Cancelling sends nothing.
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("transferBox"), nav.get()));
        // First round: the dialog is opened and cancelled, and it must be possible to open it
        // again afterwards.
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("cancelDelete"), nav.get()));
        QTRY_VERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("transferBox"), nav.get()));
        QVERIFY(hbtest::requestLines(*backend, "/api/app/deleteUser").isEmpty());

        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("transferBox"), nav.get()));
        auto *box = hbtest::shownChild<QAbstractButton>(nav.get(), QStringLiteral("transferBox"), nav.get());
        QCOMPARE(box->accessibleName(), transferLabel);
        // Transferring is the default. A deletion confirmed without touching the box therefore
        // ends in "/true", which the other deletion tests rely on when they name the path.
        QVERIFY(box->isChecked());
        QVERIFY(hintText() != deleteHint);
        // The accessible toggle does what a click does.
        box->toggle();
        QVERIFY(!box->isChecked());
        QCOMPARE(hintText(), deleteHint);
        hbtest::clickCentre(box);
        QVERIFY(box->isChecked());
        hbtest::clickCentre(box);
        QVERIFY(!box->isChecked());
        QCOMPARE(hintText(), deleteHint);
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(static_cast<AdminPage *>(nav->top())->section(), QStringLiteral("family"));
        // The last part of the path carries the choice: "false" means that the documents are not
        // transferred. Comparing the whole list also shows that the deletion was sent once, and
        // that the cancelled round added nothing.
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/deleteUser"),
                 QStringList{"GET /api/app/deleteUser/usr-lea/false"});
        // The activity entry is a request of its own, so the menu can be on screen before the
        // server has it; hence the wait.
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/postFamilyLog/").isEmpty());
        QCOMPARE(backend->server().requestsTo("/api/app/postFamilyLog/").last().json().value("actionName", ""),
                 "[ADMIN_MSG01]: Léa Martin");
        // The family and users read again behind the menu, without her.
        QTRY_COMPARE(store().users().size(), 2);
        // The users and the family's members are two lists in the store, and both must go from
        // three to two.
        QTRY_COMPARE(store().currentFamily().members.size(), 2);
    }

    // A deletion that succeeded opens the menu at once, whatever the family
    // and members read again after it do: held, the menu is already there
    // and drops her card once they end; failing, it tells why as its own
    // load does. That read is the family page's load: the family and the
    // members are read once each after the deletion.
    void deletionOpensTheMenuBeforeTheMembersAreReadAgain_data() { hbtest::addReadAgainHeldRows(); }
    void deletionOpensTheMenuBeforeTheMembersAreReadAgain()
    {
        QFETCH(QByteArray, heldPath);
        QFETCH(int, status);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        AdminFamily *page = open();
        QVERIFY(page);
        // Starts the count again after the first load, so that the numbers checked below belong to
        // the reads after the deletion alone.
        backend->server().clearRequests();
        // Set only once the first load is over, otherwise open() would wait on the held read
        // itself.
        hbtest::holdReadAgain(*backend, heldPath, status);
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        auto *admin = static_cast<AdminPage *>(nav->top());
        // The menu shows a new family page, not the one the deletion was started from; its load is
        // the read being held.
        QPointer<AdminFamily> family = qobject_cast<AdminFamily *>(admin->sectionPage());
        QVERIFY(family);
        // The read after the deletion waits, and the family page waits for
        // it.
        QTRY_COMPARE(backend->server().requestsTo(heldPath).size(), 1);
        // Waits until the server has had no traffic for a while, so that the loading state below
        // is a lasting one and not a moment between two requests.
        backend->server().waitUntilQuiet(200);
        QVERIFY(family->isLoading());
        // The store still has three members although the server has already deleted Léa: the list
        // changes only when the read has ended, never by a guess beforehand.
        QCOMPARE(store().users().size(), 3);
        QCOMPARE(backend->server().release(heldPath), 1);
        QTRY_VERIFY(!family->isLoading());
        hbtest::settleReplaced();
        // A superfluous second read would arrive during this wait and raise one of the two counts
        // checked next above one.
        backend->server().waitUntilQuiet(200);
        QCOMPARE(backend->server().requestsTo("/api/app/getFamily/").size(), 1);
        QCOMPARE(backend->server().requestsTo("/api/app/getUsers/").size(), 1);
        // With an ordinary answer her card is gone, Ben's stays and no notice appears. With a
        // failing one the same server error must be both shown to the member and kept in the store
        // as the reason.
        if (status == 0) {
            QTRY_COMPARE(store().users().size(), 2);
            QCOMPARE(store().currentFamily().members.size(), 2);
            QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("card_usr-lea"), admin));
            QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("card_usr-ben"), admin));
            QCOMPARE(hbtest::noticeOf(nav, true), QString());
        } else {
            const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
            QCOMPARE(hbtest::noticeOf(nav), serverError);
            QCOMPARE(store().usersFailure(), serverError);
        }
        backend->server().clearBehaviours();
    }

    void failedDeletionKeepsTheList()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        AdminFamily *page = open();
        QVERIFY(page);
        // The path ends in "/true" because the box is left ticked here. With "/false" the failure
        // would be set on a path that is never asked for.
        backend->server().setBehaviour("/api/app/deleteUser/usr-ben/true", standin::Behaviour::answer(500, "{}"));
        hbtest::clickCentre(hbtest::shownChild(card("usr-ben"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        // Attached before the deletion is confirmed, so that the signal cannot be missed; exactly
        // one is expected.
        QSignalSpy failed(page, &AdminFamily::deletionFailed);
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        QTRY_COMPARE(failed.size(), 1);
        // The same page object must still be on top, no longer busy, with Ben's card on it. This
        // is what allows the member to try again.
        QCOMPARE(nav->top(), page);
        QVERIFY(!page->isBusy());
        QVERIFY(card("usr-ben"));
        QVERIFY(!hbtest::noticeOf(nav).isEmpty());
    }

    // A deletion whose reply was lost, the page still shown or left: the
    // members read again decide it, its activity entry goes out only once
    // the read found her gone, and its end is told by name where the member
    // is (the page itself leaves for the menu when it was done).
    void aLostDeletionIsDecidedByTheMembersReadAgain_data()
    {
        // "done" tells whether the server carried the deletion out before the reply was lost,
        // "leave" whether the page was left in the meantime. The client sees the same lost reply
        // either way, and only the members read again tell the cases apart.
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("leave");
        QTest::newRow("done, page shown") << true << false;
        QTest::newRow("not done, page shown") << false << false;
        QTest::newRow("done, page left") << true << true;
        QTest::newRow("not done, page left") << false << true;
    }
    void aLostDeletionIsDecidedByTheMembersReadAgain()
    {
        QFETCH(bool, done);
        QFETCH(bool, leave);
        // A local object, so the shortened limit ends with this row. The row that is not done and
        // left needs it: its request is held without an answer, and only the time limit ends it.
        hbtest::SilenceTimeout quick(1);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Guarded, as the page is destroyed in the rows that leave it and the test waits for
        // exactly that.
        QPointer<AdminFamily> page = open();
        QVERIFY(page);
        const QByteArray path = "/api/app/deleteUser/usr-lea/true";
        auto &server = backend->server();
        // The four rows map to four behaviours. The ones with "route" in their name carry the
        // deletion out, the others do not. For a page that is left, the request is held first, so
        // that there is time to leave before the connection ends.
        if (leave)
            server.setBehaviour(path, done ? standin::Behaviour::holdRouteThenClose() : standin::Behaviour::hold());
        else
            server.setBehaviour(path, done ? standin::Behaviour::routeThenClose() : standin::Behaviour::close());
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        // The request must have reached the server before the page is replaced, otherwise the row
        // would test a deletion that was never sent.
        QTRY_COMPARE(server.requestsTo(path).size(), 1);
        Page *elsewhere = nullptr;
        if (leave) {
            elsewhere = new Page;
            // Replaces the whole stack, which destroys the family page while its deletion is still
            // open. The plain page put there must stay on top to the end.
            nav->replaceAll(elsewhere, Transition::none());
            QTRY_VERIFY(page.isNull());
            if (done)
                QCOMPARE(server.release(path), 1);
        }
        const QString name = QStringLiteral("The deletion of the member \u201CL\u00E9a Martin\u201D");
        // Only a deletion that was done with the page still shown opens the menu. In the other
        // three rows the outcome is told by a notice with the member's name, ending in ": done."
        // or ": not done.".
        if (done && !leave) {
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        } else {
            QTRY_COMPARE(hbtest::noticeOf(nav), name + (done ? QStringLiteral(": done.") : QStringLiteral(": not done.")));
        }
        if (leave)
            QCOMPARE(nav->top(), elsewhere);
        else if (!done)
            QCOMPARE(nav->top(), page.data());
        // The members read again settle it: two are left when the server had deleted her, three
        // when it had not.
        QTRY_COMPARE(store().users().size(), done ? 2 : 3);
        // Waits for the traffic to end, since an activity entry sent by mistake could otherwise
        // arrive after the count of zero was checked.
        server.waitUntilQuiet(200);
        const auto logs = server.requestsTo("/api/app/postFamilyLog/");
        QCOMPARE(logs.size(), done ? 1 : 0);
        if (done)
            QCOMPARE(logs.last().json().value("actionName", ""), "[ADMIN_MSG01]: Léa Martin");
        // The lost deletion must not be sent a second time; the outcome is found out by reading,
        // not by repeating the request.
        QCOMPARE(server.requestsTo(path).size(), 1);
        // Lets go of the request that is still held in the row that was not done and left.
        server.release(path);
        server.clearBehaviours();
    }

    // A save that ends after the member left the editor moves no one: the
    // notice says it where the member is now, what they typed there stays,
    // and a family list that still shows follows the store in place.
    void aSaveEndingAfterTheEditorLeftMovesNoOne_data()
    {
        // "list" goes back and destroys the editor above the list, "elsewhere" replaces
        // everything, and "covered" puts a page over the editor, which therefore lives on.
        QTest::addColumn<QString>("whereTo");
        QTest::addColumn<bool>("familyReadFails"); // the read again after the save
        QTest::newRow("back to the list") << "list" << false;
        QTest::newRow("another screen") << "elsewhere" << false;
        QTest::newRow("a page over the editor") << "covered" << false;
        QTest::newRow("another screen, family read failing") << "elsewhere" << true;
    }
    void aSaveEndingAfterTheEditorLeftMovesNoOne()
    {
        QFETCH(QString, whereTo);
        QFETCH(bool, familyReadFails);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        auto *admin = hbtest::openAlone(nav, new AdminPage(QStringLiteral("family")), QSize(1280, 900));
        QPointer<AdminFamily> family = qobject_cast<AdminFamily *>(admin->sectionPage());
        QVERIFY(family);
        QTRY_VERIFY(!family->isLoading());
        hbtest::settleReplaced();
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("edit"), admin));
        QTRY_VERIFY(qobject_cast<MemberEditPage *>(nav->top()));
        // Guarded, because two of the three ways of leaving destroy the editor; the covered one
        // checks at the end that it is still there.
        QPointer<MemberEditPage> editor = static_cast<MemberEditPage *>(nav->top());
        QTRY_VERIFY(!editor->isLoading());
        hbtest::settleReplaced();
        auto *name = shown<GuestField>(QStringLiteral("nameField"));
        QVERIFY(name);
        // The old name is removed and the new one typed key by key, so the field changes through
        // the same events as under a member's hands.
        name->lineEdit()->selectAll();
        name->lineEdit()->del();
        hbtest::typeKeys(name->lineEdit(), QStringLiteral("Léa M."));
        // The reply to the save is held, which opens the gap in which the test leaves the editor.
        backend->server().setBehaviour("/api/app/postUser/", standin::Behaviour::holdRoute());
        hbtest::clickCentre(shown(QStringLiteral("submitBottom")));
        // The save must be on its way before the editor is left, otherwise leaving would come
        // first and there would be no save to end later.
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/postUser/").isEmpty());

        QWidget *expectedTop = nullptr;
        QLineEdit *typed = nullptr;
        if (whereTo == u"list") {
            QVERIFY(nav->back());
            QTRY_COMPARE(nav->top(), admin);
            expectedTop = admin;
        } else if (whereTo == u"elsewhere") {
            auto *other = new Page;
            typed = new QLineEdit(other);
            nav->replaceAll(other, Transition::none());
            // Text typed on the new screen, compared at the end. It would be lost if the ending
            // save replaced that screen.
            hbtest::typeKeys(typed, QStringLiteral("half a thought"));
            expectedTop = other;
        } else {
            auto *cover = new Page;
            nav->push(cover, Transition::none());
            expectedTop = cover;
        }
        hbtest::settleReplaced();
        // Made to fail only now, after the list's first load, so that it hits the read that
        // follows the save and not the opening of the page.
        if (familyReadFails)
            backend->server().setBehaviour("/api/app/getFamily/", standin::Behaviour::answer(500, "{}"));
        backend->server().release("/api/app/postUser/");
        // A failed read is told after the save's notice, where the member is.
        // The editor still there (covered) tells its own end; gone, the
        // member hears what became of the change where they are.
        const bool editorGone = whereTo != u"covered";
        // Three outcomes are possible. A failing read has the last word, so its error is the
        // notice waited for. Otherwise the text depends on who reports: the general "done" message
        // when the editor is gone, the editor's own "has been saved" when it is merely covered.
        QTRY_COMPARE(hbtest::noticeOf(nav), familyReadFails ? QStringLiteral("A server error occurred. Please try again later.")
                                            : editorGone    ? QStringLiteral("The member \u201CLéa M.\u201D: done.")
                                                            : QStringLiteral("Léa M. has been saved."));
        hbtest::settleReplaced();
        QCOMPARE(nav->top(), expectedTop);
        // The new name must be in the store in every row, also in the one where reading the family
        // again fails.
        QCOMPARE(store().getUser(QStringLiteral("usr-lea")).name, QStringLiteral("Léa M."));
        if (whereTo == u"list") {
            // The list is still the page opened at the start, and its card already shows the new
            // name: it was brought up to date without a new page.
            QVERIFY(family);
            auto *shownName = hbtest::shownChild<GuestText>(card("usr-lea"), QStringLiteral("memberName"), admin);
            QVERIFY(shownName);
            QCOMPARE(shownName->text(), QStringLiteral("Léa M."));
        } else if (whereTo == u"elsewhere") {
            QCOMPARE(typed->text(), QStringLiteral("half a thought"));
        } else {
            QVERIFY(editor);
            // The covered editor must have left its saving state, so that it can be used again
            // when the page over it goes.
            QVERIFY(!editor->isSaving());
        }
    }

    // The same for a deletion: the veil covers only the list, so the member
    // may choose another section, or open their own record, meanwhile.
    void aDeletionEndingAfterThePageWentMovesNoOne_data()
    {
        QTest::addColumn<QString>("whereTo");
        QTest::newRow("another section") << "section";
        QTest::newRow("own record opened") << "editor";
    }
    void aDeletionEndingAfterThePageWentMovesNoOne()
    {
        QFETCH(QString, whereTo);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        auto *admin = hbtest::openAlone(nav, new AdminPage(QStringLiteral("family")), QSize(1280, 900));
        QPointer<AdminFamily> family = qobject_cast<AdminFamily *>(admin->sectionPage());
        QVERIFY(family);
        QTRY_VERIFY(!family->isLoading());
        hbtest::settleReplaced();
        // Held so that the member can move on while the deletion is under way. The path ends in
        // "/true" because the dialog is confirmed with the box as it stands.
        backend->server().setBehaviour("/api/app/deleteUser/usr-lea/true", standin::Behaviour::holdRoute());
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), admin));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("confirmDelete"), nav.get()));
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/deleteUser/usr-lea/true").isEmpty());
        // Waiting for the busy state makes sure that the clicks below happen while the veil lies
        // over the list.
        QTRY_VERIFY(family->isBusy());
        QWidget *expectedTop = admin;
        if (whereTo == u"section") {
            // Choosing another section destroys the family page, so the deletion has to end
            // without the page that started it.
            hbtest::clickCentre(shown(QStringLiteral("entry_help")));
            hbtest::settleReplaced();
            QVERIFY(!family);
        } else {
            // Opening one's own record puts the editor over the administration page, and the
            // family page beneath it stays alive.
            hbtest::clickCentre(shown(QStringLiteral("accountCard")));
            QTRY_VERIFY(qobject_cast<MemberEditPage *>(nav->top()));
            expectedTop = nav->top();
        }
        backend->server().release("/api/app/deleteUser/usr-lea/true");
        // The store loses the member in both rows, whether or not the page that asked for the
        // deletion still exists.
        QTRY_COMPARE(store().users().size(), 2);
        // Leaves time for an unwanted change of page, so that the comparison with the expected top
        // page would notice it.
        QTest::qWait(50);
        hbtest::settleReplaced();
        QCOMPARE(nav->top(), expectedTop);
        if (whereTo == u"section") {
            QCOMPARE(admin->sectionPageKey(), QStringLiteral("help"));
        } else {
            // The list under the editor lost her card and takes input again.
            QVERIFY(family);
            QVERIFY(!family->isBusy());
            QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("card_usr-lea"), admin));
            QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("card_usr-ben"), admin));
        }
    }

    void deletingOneselfWipesThisDevice_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("store works") << false;
        QTest::newRow("store fails") << true;
    }
    void deletingOneselfWipesThisDevice()
    {
        QFETCH(bool, storeFails);
        hbtest::signInMember(*backend, hbtest::benEmail);
        store().setLanguage(QStringLiteral("fr"));
        store().setDesignIndex(2);
        // The entries kept per member: each prefix is followed by the member's key. Ben's are to
        // go, while Ana's on the same device must stay, so both are filled in first.
        const QStringList prefixes{"sf_applock_", "sf_applock_delay_", "sf_applock_offered_",
                                   "sf_secret_",  "sf_phrase_",        "sf_datakey_"};
        for (const QString &prefix : prefixes) {
            secure->entries.insert(prefix + "usr-ben", "x");
            secure->entries.insert(prefix + "usr-ana", "kept");
        }
        secure->entries.insert("token", store().token());
        secure->entries.insert("sessionSecret", store().sessionSecret());
        // This entry carries Ben's key as well but is not among the wiped prefixes; the end of the
        // test expects it to remain in both rows.
        secure->entries.insert("needtwoauth_usr-ben", "YES");
        // Saved beforehand so that the end of the test can show that the settings record survives
        // the wipe.
        hbtest::awaitTask(ShareService().postCurrentSetting(R"({"language":"fr","formatDate":"usa","indexDesign":2,"indexColor":0})"));
        store().setLanguage(QStringLiteral("en"));
        AdminFamily *page = open();
        QVERIFY(page);
        // The page was built in English and the language changes only now. The notice expected
        // below is French, so its text has to be looked up when it is shown.
        store().setLanguage(QStringLiteral("fr"));

        hbtest::clickCentre(hbtest::shownChild(card("usr-ben"), QStringLiteral("delete"), page));
        // One's own account is confirmed through the general confirmation page, not through the
        // dialog with the transfer box, and the request accordingly ends in "/false".
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        // The store starts failing only just before the confirmation, so the failure meets the
        // wipe and not the sign-in or the load.
        secure->failing = storeFails;
        hbtest::clickCentre(static_cast<ConfirmMessageWidget *>(nav->top())->confirmButton());
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QVERIFY(!static_cast<Login2Page *>(nav->top())->signIn());
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/deleteUser"),
                 QStringList{"GET /api/app/deleteUser/usr-ben/false"});
        // The notice begins with the same sentence in both rows, because the account is gone from
        // the service either way. Only a complete wipe leaves it at that sentence; when the store
        // fails, further text must follow.
        QVERIFY(hbtest::noticeOf(nav).startsWith(QStringLiteral("Votre compte a été supprimé.")));
        QCOMPARE(hbtest::noticeOf(nav) == QStringLiteral("Votre compte a été supprimé."), !storeFails);
        // The session is gone from memory; language and design stay.
        QVERIFY(store().token().isEmpty());
        QVERIFY(store().currentUser().keyUser.isEmpty());
        QCOMPARE(store().language(), QStringLiteral("fr"));
        QCOMPARE(store().designIndex(), 2);
        secure->failing = false;
        for (const QString &prefix : prefixes) {
            // Both rows in one comparison: with a working store the entry must be gone (false
            // equals false), with a failing one it is still there (true equals true). Ana's entry
            // has to exist in either case.
            QCOMPARE(secure->entries.contains(prefix + "usr-ben"), storeFails);
            QVERIFY(secure->entries.contains(prefix + "usr-ana"));
        }
        QCOMPARE(secure->entries.contains("token"), storeFails);
        QCOMPARE(secure->entries.contains("sessionSecret"), storeFails);
        QVERIFY(secure->entries.contains("needtwoauth_usr-ben"));
        QVERIFY(hbtest::awaitTask(ShareService().getCurrentSetting()).has_value());
        // The store is shared by the whole test program, so the design is put back to the value
        // the other tests use.
        store().setDesignIndex(0);
    }

    void secondFactorRow()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        AdminFamily *page = open();
        QVERIFY(page);
        // No authenticator: the set-up is offered.
        QCOMPARE(page->otpStatus(), OtpFactorStatus::NotSetUp);
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpUnknownText"), page));
        // Gives Ben's account an authenticator on the server. The open page knows nothing of it,
        // so it is opened again to read the new state.
        backend->withData([](standin::FamilyData &d) { d.accounts["usr-ben"].totpSecret = "12345678901234567890"; });
        page = open();
        QVERIFY(page->otpEnabled());
        QCOMPARE(hbtest::shownChild<QLabel>(nav.get(), QStringLiteral("otpEnabledText"), page)->text(),
                 QStringLiteral("Two-factor authentication is already enabled."));
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));
        // Disabling asks first; cancelling stays here.
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("otpDisable"), page));
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        hbtest::clickCentre(static_cast<ConfirmMessageWidget *>(nav->top())->cancelButton());
        // The very same page object must be back on top after cancelling, not a freshly opened
        // one.
        QTRY_COMPARE(nav->top(), page);
    }

    // A second-factor check that fails (an error status, a connection closed
    // unanswered, a reply that is not a truth value, a reply that trickles
    // past the deadline) claims neither an authenticator nor its absence: no
    // set-up offer, no removal, the state told as unknown and the reason in
    // a notice; "Try again" checks again and shows what the service says.
    void failedSecondFactorCheckIsUnknown_data()
    {
        // "failure" is a keyword which the test turns into a server behaviour, and "reason" the
        // notice that goes with it. An error status and an unusable reply are told as a server
        // error, a closed connection and a missed deadline as no connection.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("failure");
        QTest::addColumn<QString>("unknown");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << "en" << QByteArray("500")
                             << "The two-factor authentication status could not be checked."
                             << "A server error occurred. Please try again later.";
        QTest::newRow("closed unanswered fr") << "fr" << QByteArray("close")
                                              << "L'état de l'authentification à deux facteurs n'a pas pu être vérifié."
                                              << "Pas de connexion Internet.";
        QTest::newRow("not a truth value es") << "es" << QByteArray("string")
                                              << "No se pudo comprobar el estado de la autenticación de dos factores."
                                              << "Se produjo un error en el servidor. Inténtalo de nuevo más tarde.";
        QTest::newRow("trickle past the deadline") << "en" << QByteArray("drip")
                                                   << "The two-factor authentication status could not be checked."
                                                   << "No Internet connection.";
    }
    void failedSecondFactorCheckIsUnknown()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, failure);
        QFETCH(QString, unknown);
        QFETCH(QString, reason);
        const AppSettings before = appSettings();
        // Restores the settings when the function ends, also when a failed check returns early;
        // the shortened deadline would otherwise carry over to the following tests.
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        hbtest::signInMember(*backend, hbtest::benEmail);
        store().setLanguage(language);
        const QByteArray path = "/api/auth/checkCodeOTPGoogle";
        if (failure == "500") {
            // The body alone would be a valid "false". The error status must prevent it from being
            // taken as "no authenticator".
            backend->server().setBehaviour(path, standin::Behaviour::answer(500, "false"));
        } else if (failure == "close") {
            backend->server().setBehaviour(path, standin::Behaviour::close());
        } else if (failure == "string") {
            // Here "false" is a JSON string and not a truth value. A lenient conversion could read
            // it as "off", which would offer the set-up on the strength of a broken answer.
            backend->server().setBehaviour(path, standin::Behaviour::answer(200, R"("false")"));
        } else {
            // The deadline is cut to one second and the reply sent in small pieces. The word
            // "false" is followed by blanks, so an early part of the body would already read as a
            // complete answer; it must not count while the reply is unfinished.
            AppSettings quick = before;
            quick.requestDeadlineSeconds = 1;
            setAppSettings(quick);
            backend->server().setBehaviour(path, standin::Behaviour::drip(standin::Reply::raw(200, "false     ", "application/json"), 400));
        }
        AdminFamily *page = open();
        QVERIFY(page);
        // Failed is a state of its own beside NotSetUp and enabled. Neither the set-up nor the
        // removal may be offered in it, since each would claim to know the answer.
        QCOMPARE(page->otpStatus(), OtpFactorStatus::Failed);
        QVERIFY(!page->otpEnabled());
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpDisable"), page));
        QLabel *text = hbtest::shownChild<QLabel>(nav.get(), QStringLiteral("otpUnknownText"), page);
        QVERIFY(text);
        QCOMPARE(text->text(), unknown);
        QCOMPARE(hbtest::noticeOf(nav), reason);
        nav->grab().save(hbtest::screenshotPath("admin_family_otp_unknown", "dark", language, nav->width()));

        // Checked again while the service still fails: the same state, the
        // reason again.
        QWidget *retry = hbtest::shownChild(nav.get(), QStringLiteral("otpRetry"), page);
        QVERIFY(retry);
        // The load has already asked once, so the count before the click is kept and the test
        // waits for it to grow; that proves that the button sent a new check.
        const qsizetype checks = backend->server().requestsTo(path).size();
        hbtest::clickCentre(retry);
        QTRY_VERIFY_WITH_TIMEOUT(backend->server().requestsTo(path).size() > checks, 10000);
        // The waits are longer than the usual ones because a failing check may take its time, as
        // in the row that runs into the deadline.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isCheckingOtp(), 20000);
        QCOMPARE(page->otpStatus(), OtpFactorStatus::Failed);
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("otpUnknownText"), page));
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));

        // Once the service answers, the row shows what it says.
        backend->server().clearBehaviours();
        // The button is looked up again instead of using the earlier pointer, as the row may have
        // been rebuilt by the check in between.
        hbtest::clickCentre(hbtest::shownChild(nav.get(), QStringLiteral("otpRetry"), page));
        QTRY_VERIFY_WITH_TIMEOUT(hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page), 20000);
        QCOMPARE(page->otpStatus(), OtpFactorStatus::NotSetUp);
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpUnknownText"), page));
    }

    // Without a connection the members the session holds stay listed (an
    // unread list is not a family of one), marked with the reason.
    void withoutConnectionTheMembersHeldStay()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        const qsizetype members = store().users().size();
        // More than one member is needed here, otherwise a list that shrank to the signed-in
        // member would go unnoticed.
        QVERIFY(members > 1);
        // The connection is missing only while the page loads. It is restored before the first
        // check, because a failing QVERIFY leaves the function at once.
        setConnectivity(std::make_shared<FixedConnectivity>(false));
        AdminFamily *page = open();
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        QVERIFY(page);
        QVERIFY(card("usr-ana"));
        QVERIFY(card("usr-ben"));
        QCOMPARE(store().users().size(), members);
        // The members shown are the ones held from before, so the store has to carry the reason
        // why they could not be read again.
        QCOMPARE(store().usersFailure(), QStringLiteral("No Internet connection."));
        // Nor is the second factor claimed to be off.
        QVERIFY(!page->otpEnabled());
        QCOMPARE(page->otpStatus(), OtpFactorStatus::Failed);
        QVERIFY(!hbtest::shownChild(nav.get(), QStringLiteral("otpSetup"), page));
        QVERIFY(hbtest::shownChild(nav.get(), QStringLiteral("otpUnknownText"), page));
    }

    // The English table is the reference: the French and the Spanish one must have the same codes,
    // so a label added to one language only is caught here.
    void labels()
    {
        const QStringList keys = hbtest::labelCodes(AdminFamily::labelsEN());
        QCOMPARE(hbtest::labelCodes(AdminFamily::labelsFR()), keys);
        QCOMPARE(hbtest::labelCodes(AdminFamily::labelsES()), keys);
        store().setLanguage(QStringLiteral("es"));
        // The second argument takes the place of the name in the translated text.
        QCOMPARE(AdminFamily::translate(QStringLiteral("transfer_docs"), QStringLiteral("Ben")),
                 QStringLiteral("Transferirme los documentos de Ben"));
        store().setLanguage(QStringLiteral("de"));
        // A language without a table does not fall back to another one: the result is "Error: "
        // followed by the code, which makes the gap visible.
        QCOMPARE(AdminFamily::translate(QStringLiteral("cancel")), QStringLiteral("Error: cancel"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        // The values are width, height, design index and language; index 0 is the dark design and
        // 2 the light one.
        QTest::newRow("dark en") << 900 << 900 << 0 << "en";
        QTest::newRow("light fr") << 600 << 900 << 2 << "fr";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Turns the design's name back into its index for the store, so the row "light fr" sets 2
        // and the row "dark en" sets 0.
        store().setDesignIndex(designName == u"light" ? 2 : 0);
        store().setLanguage(language);
        AdminFamily *page = open(width, height);
        QVERIFY(page);
        // The list is saved first and the dialog in a second picture, both named after the same
        // design, language and width so that they can be matched.
        nav->grab().save(hbtest::screenshotPath("admin_family", designName, language, width));
        hbtest::clickCentre(hbtest::shownChild(card("usr-lea"), QStringLiteral("delete"), page));
        QTRY_VERIFY(hbtest::shownChild(nav.get(), QStringLiteral("transferBox"), nav.get()));
        // Gives the dialog time to be painted in full before it is captured.
        QTest::qWait(100);
        nav->grab().save(hbtest::screenshotPath("admin_family_delete", designName, language, width));
        store().setDesignIndex(0);
    }
};

// Supplies the main function that creates the application and runs the private slots. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestAdminFamily)
#include "test_admin_family.moc"
