// The member editor on the stand-in's demo family: the person links a save
// sends (kept, new, removed; all removed for an administrator) and a refused
// link, the people row, a new member's page and its e-mail check, the two
// family rules, the invitation, editing one's own record, a load that waits
// and its Back, a save built on the member as the service holds it with
// every field set since the editor opened, the labels, and screenshots.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/admin/admin_family.h"
#include "app/admin/admin_page.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/change_pwd_page.h"
#include "app/admin/member_edit_page.h"
#include "app/doc/edit_list2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "app/shell/app_sign_out.h"
#include "services/api_calls.h"
#include "ui_base/change.h"
#include "app/doc/text_editor2_page.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_text.h"
#include "support/admin_screen_driving.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "widgets/file_picker.h"
#include "widgets/take_picture_widget.h"

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// Answers the file dialog with one file.
class OnePicture : public FilePicker {
public:
    explicit OnePicture(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> openFile(QWidget *, QString, QString) override { co_return m_path; }

private:
    QString m_path;
};
} // namespace

Q_DECLARE_METATYPE(standin::Behaviour)

class TestMemberEditPage : public hbtest::AdminScreenTest {
    Q_OBJECT

    // The editor of that member (an empty key: a new member) pushed over a
    // page, once loaded; the requests of the load are forgotten.
    MemberEditPage *open(const QString &keyUser, QSize size = QSize(900, 1100))
    {
        hbtest::openAlone(nav, new Page(), size);
        const UserModel user = keyUser.isEmpty() ? newUserModel() : store().getUser(keyUser);
        const FamilyMemberModel member = keyUser.isEmpty() ? newFamilyMemberModel() : store().getFamilyMember(keyUser);
        auto *page = new MemberEditPage(user, member);
        nav->push(page, Transition::none());
        if (!QTest::qWaitFor([&] { return !page->isLoading(); }, 10000))
            return nullptr;
        hbtest::settleReplaced();
        backend->server().clearRequests();
        return page;
    }

    QString personsRow()
    {
        auto *label = shown<QLabel>(QStringLiteral("personsCount"));
        return label ? label->text() : QString();
    }

    QStringList chips()
    {
        QStringList out;
        if (QWidget *box = shown(QStringLiteral("personChips")))
            for (GuestText *l : box->findChildren<GuestText *>(QStringLiteral("chipText")))
                out.append(l->text());
        return out;
    }

    void type(const QString &field, const QString &text)
    {
        auto *f = shown<GuestField>(field);
        QVERIFY2(f, qPrintable(field));
        f->lineEdit()->selectAll();
        f->lineEdit()->del();
        hbtest::typeKeys(f->lineEdit(), text);
    }

    void submit()
    {
        hbtest::clickCentre(shown(QStringLiteral("submitBottom")));
    }

    // Ana makes Ben an administrator and submits; the first deletion of his
    // people links is held on the stand-in (`page`: the editor, `name`:
    // Ben's name).
    void makeBenAdministratorWithHisLinksHeld(QPointer<MemberEditPage> &page, QString &name)
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        name = page->user().name;
        hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
        hbtest::settleReplaced();
        backend->server().setBehaviour("/api/app/deleteUserKeyPerson/*", standin::Behaviour::holdRoute());
        submit();
        QTRY_COMPARE(hbtest::requestsStartingWith(*backend, "/api/app/deleteUserKeyPerson/"), 1);
    }

    // The person-link and member calls of a save, in order.
    QStringList saveCalls()
    {
        QStringList out;
        for (const standin::RecordedRequest &r : backend->server().requests())
            if (r.target.contains("KeyPerson") || r.target.startsWith("/api/app/postUser/"))
                out.append(QString::fromLatin1(r.method + ' ' + r.target));
        return out;
    }

private slots:
    void init() { startFresh(); }
    void cleanup() { tearDown(); }

    // Ben's links are Ben (ukp-ben-ben) and Léa (ukp-ben-lea); the picker
    // gives [Léa, Ana]: Ana is posted, Ben's link deleted, Léa's kept.
    void savedLinksFollowThePicker()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        QCOMPARE(personsRow(), QStringLiteral("2 People"));
        QCOMPARE(chips(), (QStringList{"Ben", "Léa"}));

        hbtest::clickCentre(shown(QStringLiteral("editPersons")));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        auto *picker = static_cast<EditList2Page *>(nav->top());
        QCOMPARE(picker->title(), QStringLiteral("People"));
        QCOMPARE(picker->keys(), (QStringList{"flt-person-ben", "flt-person-lea"}));
        QCOMPARE(picker->type(), QStringLiteral("persons"));
        picker->unselect(QStringLiteral("flt-person-ben"));
        picker->select(QStringLiteral("flt-person-ana"));
        picker->done();
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(chips(), (QStringList{"Léa", "Ana"}));
        // Nothing is sent before the save.
        QVERIFY(saveCalls().isEmpty());

        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(static_cast<AdminPage *>(nav->top())->section(), QStringLiteral("family"));
        QCOMPARE(saveCalls(), (QStringList{"GET /api/app/getUserKeyPersons/", "POST /api/app/postUserKeyPerson/",
                                           "GET /api/app/deleteUserKeyPerson/ukp-ben-ben", "POST /api/app/postUser/"}));
        QCOMPARE(backend->server().requestsTo("/api/app/postUserKeyPerson/").first().body,
                 QByteArray(R"({"keyUserKeyPerson":"","keyFamily":"fam-demo","keyUser":"usr-ben","keyPerson":"flt-person-ana"})"));
        QCOMPARE(hbtest::noticeOf(nav), QString());
        const QStringList stored = backend->withData([](standin::FamilyData &d) {
            QStringList persons;
            for (const Json &l : std::as_const(d.userKeyPersons))
                if (QString::fromStdString(l.value("keyUser", "")) == u"usr-ben")
                    persons.append(QString::fromStdString(l.value("keyPerson", "")));
            return persons;
        });
        QCOMPARE(stored, (QStringList{"flt-person-lea", "flt-person-ana"}));
    }

    // A refused link does not stop the save, but the member is told.
    void refusedLinkIsReportedAfterTheSave()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        QCOMPARE(personsRow(), QStringLiteral("No people"));
        hbtest::clickCentre(shown(QStringLiteral("editPersons")));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        static_cast<EditList2Page *>(nav->top())->select(QStringLiteral("flt-person-ana"));
        static_cast<EditList2Page *>(nav->top())->done();
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(personsRow(), QStringLiteral("1 People"));
        backend->server().setBehaviour("/api/app/postUserKeyPerson/", standin::Behaviour::answer(500, "{}"));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(saveCalls().last(), QStringLiteral("POST /api/app/postUser/"));
        QCOMPARE(hbtest::noticeOf(nav),
                 QStringLiteral("The member was saved, but not all of their people restrictions could be saved."));
    }

    // Ben's links could not be read when his editor opened (an error status,
    // a reply that is not a list, a dropped connection): the page says why
    // instead of "No people", offers no picker, and his save sends no link
    // call, so both stored links stay.
    void unreadLinksAreLeftAsStored_data()
    {
        QTest::addColumn<standin::Behaviour>("failure");
        QTest::newRow("status 500") << standin::Behaviour::answer(500, "{}");
        QTest::newRow("not a list") << standin::Behaviour::answer(200, R"({"keyUserKeyPerson":"x"})");
        QTest::newRow("closed") << standin::Behaviour::close();
    }
    void unreadLinksAreLeftAsStored()
    {
        QFETCH(standin::Behaviour, failure);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        backend->server().setBehaviour("/api/app/getUserKeyPersons/", failure);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        backend->server().clearBehaviours();
        QVERIFY(!page->linksRead());
        QVERIFY(!hbtest::noticeOf(nav).isEmpty());
        QCOMPARE(personsRow(), hbtest::noticeOf(nav));
        QVERIFY(personsRow() != QStringLiteral("No people"));
        QVERIFY(!shown(QStringLiteral("editPersons")));
        if (QByteArray(QTest::currentDataTag()) == "status 500")
            nav->grab().save(hbtest::screenshotPath("member_edit_links_unread", "dark", "en", nav->width()));

        type(QStringLiteral("nameField"), QStringLiteral("Ben Martins"));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(saveCalls(), QStringList{"POST /api/app/postUser/"});
        const QStringList stored = backend->withData([](standin::FamilyData &d) {
            QStringList keys;
            for (const Json &l : std::as_const(d.userKeyPersons))
                if (QString::fromStdString(l.value("keyUser", "")) == u"usr-ben")
                    keys.append(QString::fromStdString(l.value("keyUserKeyPerson", "")));
            return keys;
        });
        QCOMPARE(stored, (QStringList{"ukp-ben-ben", "ukp-ben-lea"}));
    }

    // The links were read, but the read before the save fails: nothing is
    // posted or deleted on a guess, the member is saved and told.
    void failedRereadBeforeTheSaveSendsNoLink()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        hbtest::clickCentre(shown(QStringLiteral("editPersons")));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        static_cast<EditList2Page *>(nav->top())->unselect(QStringLiteral("flt-person-ben"));
        static_cast<EditList2Page *>(nav->top())->done();
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(page->personLinks().size(), 1);
        backend->server().setBehaviour("/api/app/getUserKeyPersons/", standin::Behaviour::answer(500, "{}"));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(saveCalls(), (QStringList{"GET /api/app/getUserKeyPersons/", "POST /api/app/postUser/"}));
        QCOMPARE(hbtest::noticeOf(nav),
                 QStringLiteral("The member was saved, but not all of their people restrictions could be saved."));
    }

    // A registration check that fails leaves the registration unknown: no
    // "hasn't registered" text and no invitation offered on a guess.
    void failedRegistrationCheckOffersNoInvitation()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        backend->server().setBehaviour("/api/app/isUserAuthenticated/*", standin::Behaviour::answer(500, "{}"));
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        QCOMPARE(page->registration(), std::nullopt);
        QVERIFY(!shown(QStringLiteral("notRegisteredText")));
        QVERIFY(!shown(QStringLiteral("sendInvitation")));
    }

    // A new member: pasted control characters in the name, and an address
    // longer than e-mail carries, are refused with their message and nothing
    // is sent.
    void refusedInputs_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("emailError");
        const QString address = QStringLiteral("ben@demo-family.test");
        const QString control = QStringLiteral("Your name cannot contain control characters (such as tabs or line breaks)!");
        QTest::newRow("NUL") << "en" << QStringLiteral("Ben") + QChar(0) + QStringLiteral("Martin") << address << control
                             << "";
        QTest::newRow("ESC") << "en" << QStringLiteral("Ben\x1b[2J") << address << control << "";
        QTest::newRow("DEL") << "en" << QStringLiteral("Ben\x7f") << address << control << "";
        QTest::newRow("U+0001 fr") << "fr" << QStringLiteral("Ben\x01")
                                   << address
                                   << QStringLiteral("Votre nom ne peut pas contenir de caractères de contrôle "
                                                     "(tabulations, retours à la ligne…)\u00A0!")
                                   << "";
        QTest::newRow("U+0085 es") << "es" << QStringLiteral("Ben") + QChar(0x85) << address
                                   << QStringLiteral("¡Tu nombre no puede contener caracteres de control "
                                                     "(tabulaciones, saltos de línea…)!")
                                   << "";
        // A name is refused past 100 characters, in code points.
        const QString gothic = QString::fromUcs4(U"\U00010330");
        QTest::newRow("10000-character name") << "en" << QString(10000, u'B') << address
                                              << "Your name cannot be longer than 100 characters!" << "";
        QTest::newRow("101 letters of two units fr") << "fr" << gothic.repeated(101) << address
                                                     << QStringLiteral("Votre nom ne peut pas dépasser 100 caractères\u00A0!")
                                                     << "";
        QTest::newRow("101-character name es") << "es" << QString(101, u'B') << address
                                               << "¡Tu nombre no puede tener más de 100 caracteres!" << "";
        QTest::newRow("255-character address") << "en" << "Ben Martin" << QString(235, u'b') + address << ""
                                               << "Your email is invalid!";
        QTest::newRow("10000-character address") << "en" << "Ben Martin" << QString(10000, u'b') + address << ""
                                                 << "Your email is invalid!";
    }
    void refusedInputs()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, nameError);
        QFETCH(QString, emailError);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        store().setLanguage(language);
        MemberEditPage *page = open({});
        QVERIFY(page);
        for (const auto &[field, text] : {std::pair{QStringLiteral("nameField"), name}, {QStringLiteral("emailField"), email}}) {
            QLineEdit *edit = shown<GuestField>(field)->lineEdit();
            edit->selectAll();
            edit->insert(text); // as a paste gives it
        }
        submit();
        QCOMPARE(page->nameError().value_or(QString()), nameError);
        QCOMPARE(page->emailError().value_or(QString()), emailError);
        QTest::qWait(50);
        QVERIFY(saveCalls().isEmpty());
    }

    // 254 characters are an address.
    void longestAddressIsSaved()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open({});
        QVERIFY(page);
        type(QStringLiteral("nameField"), QStringLiteral("Zoé Long"));
        const QString address = QString(234, u'b') + QStringLiteral("@demo-family.test");
        QCOMPARE(address.size(), 254 - 3);
        QLineEdit *edit = shown<GuestField>(QStringLiteral("emailField"))->lineEdit();
        edit->selectAll();
        edit->insert(QStringLiteral("bbb") + address);
        submit();
        QVERIFY(!page->emailError());
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
    }

    // A name of 100 characters (the last one of two UTF-16 units) is saved
    // whole.
    void longestNameIsSaved()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open({});
        QVERIFY(page);
        const QString name = QStringLiteral("Zoé ") + QString(95, u'x') + QString::fromUcs4(U"\U00010330");
        QCOMPARE(name.size(), 101);
        QLineEdit *edit = shown<GuestField>(QStringLiteral("nameField"))->lineEdit();
        edit->selectAll();
        edit->insert(name);
        type(QStringLiteral("emailField"), QStringLiteral("zoe@demo-family.test"));
        submit();
        QVERIFY(!page->nameError());
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        const Json user = backend->server().requestsTo("/api/app/postUser/").first().json().value("user", Json::object());
        QCOMPARE(QString::fromStdString(user.value("name", "")), name);
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/postFamilyLog/").isEmpty()); // not left in flight
    }

    void makingAnAdministratorDropsTheLinks()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
        hbtest::settleReplaced();
        QVERIFY(page->member().admin);
        QVERIFY(!shown(QStringLiteral("personsCount")));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(saveCalls(), (QStringList{"GET /api/app/deleteUserKeyPerson/ukp-ben-ben",
                                           "GET /api/app/deleteUserKeyPerson/ukp-ben-lea", "POST /api/app/postUser/"}));
        const Json body = backend->server().requestsTo("/api/app/postUser/").first().json();
        QCOMPARE(body.value("administrator", false), true);
        QCOMPARE(body.value("isActive", false), true);
        QTRY_VERIFY(store().getFamilyMember(QStringLiteral("usr-ben")).admin); // read again behind the menu
    }

    void newMemberPage()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open({});
        QVERIFY(page);
        QCOMPARE(shown<QLabel>(QStringLiteral("title"))->text(), QStringLiteral("New Family Member"));
        QVERIFY(page->member().isActive);
        QVERIFY(shown<TaskSwitch>(QStringLiteral("activeSwitch"))->isOn());
        QVERIFY(!shown<TaskSwitch>(QStringLiteral("adminSwitch"))->isOn());
        QVERIFY(shown(QStringLiteral("emailField")));
        QVERIFY(shown(QStringLiteral("newMemberHelp")));
        QVERIFY(shown(QStringLiteral("accessCard")));
        for (const char *absent : {"invitationCard", "personalInfoCard", "changePassword", "emailBox"})
            QVERIFY2(!shown(QString::fromLatin1(absent)), absent);

        // Both field errors at once; typing removes its own.
        submit();
        QCOMPARE(page->nameError(), std::optional<QString>(QStringLiteral("Your name is required!")));
        QCOMPARE(page->emailError(), std::optional<QString>(QStringLiteral("Your email is required!")));
        type(QStringLiteral("nameField"), QStringLiteral("Zoé Test"));
        QVERIFY(!page->nameError());
        QVERIFY(page->emailError());
        // A leading blank makes the address invalid; nothing is sent.
        type(QStringLiteral("emailField"), QStringLiteral(" x@demo-family.test"));
        submit();
        QCOMPARE(page->emailError(), std::optional<QString>(QStringLiteral("Your email is invalid!")));
        QCOMPARE(shown<GuestField>(QStringLiteral("emailField"))->text(), QStringLiteral(" x@demo-family.test"));
        QTest::qWait(50);
        QVERIFY(backend->server().requests().isEmpty());

        type(QStringLiteral("emailField"), QStringLiteral("zoe@demo-family.test"));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        const Json user = backend->server().requestsTo("/api/app/postUser/").first().json().value("user", Json::object());
        QCOMPARE(QString::fromStdString(user.value("keyUser", "?")), QString());
        QCOMPARE(QString::fromStdString(user.value("name", "")), QStringLiteral("Zoé Test"));
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/postFamilyLog/").isEmpty());
        QCOMPARE(QString::fromStdString(backend->server().requestsTo("/api/app/postFamilyLog/").first().json().value("actionName", "")),
                 QStringLiteral("[ADMIN_MSG02]: Zoé Test"));
        QTRY_COMPARE(store().users().size(), 4);
    }

    // A save that succeeded opens the family menu at once, whatever the
    // family and members read again after it do: held, the menu is already
    // there and shows the save once they end; failing, it tells why as its
    // own load does. That read is the family page's load: the family and
    // the members are read once each after the save.
    void theMenuOpensBeforeTheMembersAreReadAgain_data() { hbtest::addReadAgainHeldRows(); }
    void theMenuOpensBeforeTheMembersAreReadAgain()
    {
        QFETCH(QByteArray, heldPath);
        QFETCH(int, status);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QVERIFY(open(QStringLiteral("usr-lea")));
        type(QStringLiteral("nameField"), QStringLiteral("Léa M."));
        // The members are read before the record goes; the reads after it
        // are held.
        backend->server().setBehaviour("/api/app/postUser/", standin::Behaviour::holdRoute());
        submit();
        QTRY_COMPARE(backend->server().requestsTo("/api/app/postUser/").size(), 1);
        backend->server().clearRequests();
        hbtest::holdReadAgain(*backend, heldPath, status);
        QCOMPARE(backend->server().release("/api/app/postUser/"), 1);
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        auto *admin = static_cast<AdminPage *>(nav->top());
        QPointer<AdminFamily> family = qobject_cast<AdminFamily *>(admin->sectionPage());
        QVERIFY(family);
        // The read after the save waits, and the family page waits for it.
        QTRY_COMPARE(backend->server().requestsTo(heldPath).size(), 1);
        backend->server().waitUntilQuiet(200);
        QVERIFY(family->isLoading());
        QVERIFY(store().getUser(QStringLiteral("usr-lea")).name != QStringLiteral("Léa M."));
        QCOMPARE(backend->server().release(heldPath), 1);
        QTRY_VERIFY(!family->isLoading());
        hbtest::settleReplaced();
        backend->server().waitUntilQuiet(200);
        QCOMPARE(backend->server().requestsTo("/api/app/getFamily/").size(), 1);
        QCOMPARE(backend->server().requestsTo("/api/app/getUsers/").size(), 1);
        if (status == 0) {
            QTRY_COMPARE(store().getUser(QStringLiteral("usr-lea")).name, QStringLiteral("Léa M."));
            QWidget *card = hbtest::shownChild(nav.get(), QStringLiteral("card_usr-lea"), admin);
            QVERIFY(card);
            auto *shownName = hbtest::shownChild<GuestText>(card, QStringLiteral("memberName"), admin);
            QVERIFY(shownName);
            QCOMPARE(shownName->text(), QStringLiteral("Léa M."));
            QCOMPARE(hbtest::noticeOf(nav, true), QString());
        } else {
            const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
            QCOMPARE(hbtest::noticeOf(nav), serverError);
            QCOMPARE(store().usersFailure(), serverError);
        }
        backend->server().clearBehaviours();
    }

    // The service saves a new member and the reply is lost: the request
    // went out once, the members are read again and show the new member,
    // and the page goes on as after a save. When that read fails too, the
    // page stays and says that the member may have been saved.
    void lostReplyToANewMember()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QVERIFY(open({}));
        type(QStringLiteral("nameField"), QStringLiteral("Zoé Once"));
        type(QStringLiteral("emailField"), QStringLiteral("zoe@demo-family.test"));
        backend->server().setBehaviour("/api/app/postUser/", standin::Behaviour::routeThenClose());
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        backend->server().waitUntilQuiet(200);
        QCOMPARE(backend->server().requestsTo("/api/app/postUser/").size(), 1);
        QCOMPARE(hbtest::noticeOf(nav), QString());

        MemberEditPage *page = open({});
        QVERIFY(page);
        type(QStringLiteral("nameField"), QStringLiteral("Max Once"));
        type(QStringLiteral("emailField"), QStringLiteral("max@demo-family.test"));
        backend->server().setBehaviour("/api/app/getUsers/", standin::Behaviour::answer(500, "{}"));
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        submit();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(nav->top(), page);
        QVERIFY(hbtest::noticeOf(nav).startsWith(QStringLiteral("The connection was lost before the answer came")));
        QCOMPARE(backend->server().requestsTo("/api/app/postUser/").size(), 1);
    }

    // A member created with a person restriction: the link goes out before
    // the member, and reopening the new member shows it.
    void newMemberKeepsTheRestrictionChosenAtCreation()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QVERIFY(open({}));
        type(QStringLiteral("nameField"), QStringLiteral("Zoé Test"));
        type(QStringLiteral("emailField"), QStringLiteral("zoe@demo-family.test"));
        hbtest::clickCentre(shown(QStringLiteral("editPersons")));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        static_cast<EditList2Page *>(nav->top())->select(QStringLiteral("flt-person-lea"));
        static_cast<EditList2Page *>(nav->top())->done();
        QTRY_COMPARE(chips(), QStringList{"Léa"});
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(saveCalls(), (QStringList{"GET /api/app/getUserKeyPersons/", "POST /api/app/postUserKeyPerson/",
                                           "POST /api/app/postUser/"}));
        // The members are read again after the menu opened.
        QString zoe;
        QTRY_VERIFY([&] {
            for (const UserModel &u : store().users())
                if (u.email == u"zoe@demo-family.test")
                    zoe = u.keyUser;
            return !zoe.isEmpty();
        }());
        QCOMPARE(backend->lastMailTo(QStringLiteral("zoe@demo-family.test"))->kind, QStringLiteral("invitation"));
        MemberEditPage *page = open(zoe);
        QVERIFY(page);
        QCOMPARE(chips(), QStringList{"Léa"});
        QCOMPARE(personsRow(), QStringLiteral("1 People"));
    }

    // The picture goes up at once; the member's record carries it from the
    // save on; clearing empties both keys.
    void avatarUploadAndClear()
    {
        QTemporaryDir dir;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QVERIFY(image.save(path));
        FilePicker::setInstance(std::make_unique<OnePicture>(path));
        hbtest::signInMember(*backend, hbtest::benEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        QVERIFY(!shown(QStringLiteral("clearAvatar")));
        hbtest::clickCentre(shown(QStringLiteral("uploadAvatar")));
        QTRY_VERIFY(qobject_cast<TakePictureWidget *>(nav->top()));
        QSignalSpy uploaded(page, &MemberEditPage::avatarFinished);
        QCoro::waitFor(static_cast<TakePictureWidget *>(nav->top())->choosePicture());
        QTRY_COMPARE(uploaded.size(), 1);
        FilePicker::setInstance(nullptr);
        QCOMPARE(nav->top(), page);
        QCOMPARE(backend->server().requestsTo("/api/app/postImage/").size(), 1);
        const DocImageModel avatar = page->user().avatar;
        QVERIFY(!avatar.keyImage.isEmpty());
        QVERIFY(!avatar.keyImageThumbnail.isEmpty());
        hbtest::settleReplaced();
        QCOMPARE(shown<MemberAvatar>(QStringLiteral("avatar"))->imageKey(), avatar.keyImageThumbnail);
        QVERIFY(shown(QStringLiteral("clearAvatar")));

        hbtest::clickCentre(shown(QStringLiteral("clearAvatar")));
        hbtest::settleReplaced();
        QVERIFY(page->user().avatar.keyImage.isEmpty());
        QVERIFY(page->user().avatar.keyImageThumbnail.isEmpty());
        QCOMPARE(shown<MemberAvatar>(QStringLiteral("avatar"))->imageKey(), QString());
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        const Json sent = backend->server().requestsTo("/api/app/postUser/").first().json().value("user", Json::object());
        QCOMPARE(QString::fromStdString(sent.value("avatar", Json::object()).value("keyImage", "?")), QString());
    }

    // The camera button is off, and looks it, while a picture uploads.
    void cameraButtonIsOffDuringAnUpload()
    {
        QTemporaryDir dir;
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QVERIFY(image.save(path));
        FilePicker::setInstance(std::make_unique<OnePicture>(path));
        hbtest::signInMember(*backend, hbtest::benEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        QVERIFY(shown(QStringLiteral("cameraButton"))->isEnabled());
        backend->server().setBehaviour("/api/app/postImage/", standin::Behaviour::holdRoute());
        hbtest::clickCentre(shown(QStringLiteral("cameraButton")));
        QTRY_VERIFY(qobject_cast<TakePictureWidget *>(nav->top()));
        QSignalSpy uploaded(page, &MemberEditPage::avatarFinished);
        QCoro::waitFor(static_cast<TakePictureWidget *>(nav->top())->choosePicture());
        FilePicker::setInstance(nullptr);
        QTRY_VERIFY(page->isUploadingAvatar());
        hbtest::settleReplaced();
        QVERIFY(!shown(QStringLiteral("cameraButton"))->isEnabled());
        QVERIFY(shown(QStringLiteral("avatarVeil")));
        // Released once it is held: on a loaded machine the upload can reach
        // the stand-in after the button is off.
        QTRY_VERIFY(!backend->server().requestsTo("/api/app/postImage/").isEmpty());
        QCOMPARE(backend->server().release("/api/app/postImage/"), 1);
        QTRY_COMPARE(uploaded.size(), 1);
        hbtest::settleReplaced();
        QVERIFY(shown(QStringLiteral("cameraButton"))->isEnabled());
    }

    // A stored address that fails the e-mail check stops the save, and says
    // so under the read-only box and in a notice.
    void storedAddressThatFailsTheCheckIsTold()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QList<UserModel> users = store().users();
        for (UserModel &u : users)
            if (u.keyUser == QLatin1String("usr-lea"))
                u.email = QStringLiteral("lea at home");
        store().setUsers(users);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        QVERIFY(!shown(QStringLiteral("emailError")));
        submit();
        hbtest::settleReplaced();
        QCOMPARE(hbtest::noticeOf(nav), QStringLiteral("Your email is invalid!"));
        auto *error = shown<QLabel>(QStringLiteral("emailError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Your email is invalid!"));
        QTest::qWait(50);
        QVERIFY(backend->server().requestsTo("/api/app/postUser/").isEmpty());
        QCOMPARE(nav->top(), page);
    }

    void familyRulesStopTheSave_data()
    {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("message");
        QTest::newRow("administrator") << "adminSwitch" << "You need to have at least one administrator in your family.";
        QTest::newRow("active") << "activeSwitch" << "You need to have at least one active member in your family.";
    }
    void familyRulesStopTheSave()
    {
        QFETCH(QString, switchName);
        QFETCH(QString, message);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        // Ana is the only administrator; for the active rule, she is the
        // only active member too.
        if (switchName == u"activeSwitch")
            for (const char *key : {"usr-ben", "usr-lea"}) {
                FamilyModel family = store().currentFamily();
                for (FamilyMemberModel &m : family.members)
                    if (m.keyUser == QLatin1String(key))
                        m.isActive = false;
                store().setCurrentFamily(family);
            }
        MemberEditPage *page = open(QStringLiteral("usr-ana"));
        QVERIFY(page);
        hbtest::clickCentre(shown(switchName));
        submit();
        QCOMPARE(hbtest::noticeOf(nav), message);
        QTest::qWait(50);
        QVERIFY(backend->server().requests().isEmpty());
        QCOMPARE(nav->top(), page);
        QVERIFY(!page->isSaving());
    }

    void invitationNamesTheMemberAsTyped()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        QVERIFY(!page->isRegistered());
        QCOMPARE(shown<QLabel>(QStringLiteral("notRegisteredText"))->text(),
                 QStringLiteral("Léa Martin hasn't registered in Hearthbox yet."));
        QSignalSpy done(page, &MemberEditPage::invitationFinished);
        hbtest::clickCentre(shown(QStringLiteral("sendInvitation")));
        QTRY_COMPARE(done.size(), 1);
        // The record is started first but not awaited: both are sent.
        QTRY_COMPARE(backend->server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        QCOMPARE(QString::fromStdString(backend->server().requestsTo("/api/app/postFamilyLog/").first().json().value("actionName", "")),
                 QStringLiteral("[ADMIN_MSG04]: Léa Martin"));
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/sendInvitation"),
                 QStringList{"GET /api/app/sendInvitation/usr-lea"});
        QCOMPARE(hbtest::noticeOf(nav), QStringLiteral("An email has just been sent to Léa Martin."));
        QCOMPARE(backend->lastMailTo(QStringLiteral("lea@demo-family.test"))->kind, QStringLiteral("invitation"));
    }

    // The invitation and the picture are changes of the member: the
    // invitation's activity entry goes out only once the service holds it
    // (not for a refusal, nor for an answer lost, since nothing reads
    // whether it went); either one whose editor was left before its end is
    // told by name where the member is.
    void anInvitationOrPictureEndsAsTheServiceSays_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("logged");
        const QString lost = QStringLiteral(
            "The connection was lost before the answer came: this may have been done. Check before trying again.");
        const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
        const QString notKnown = QStringLiteral(": it is not known whether this was done. Check before trying again.");
        const QString invitation = QStringLiteral("The invitation of \u201CLéa Martin\u201D");
        const QString picture = QStringLiteral("The new picture of \u201CBen Martin\u201D");
        const standin::Behaviour heldRefusal = standin::Behaviour::hold(standin::Reply::raw(500, "{}", "application/json"));
        QTest::newRow("invitation refused") << false << standin::Behaviour::answer(500, "{}") << false << serverError << 0;
        QTest::newRow("invitation's answer lost") << false << standin::Behaviour::routeThenClose() << false << lost << 0;
        QTest::newRow("invitation done, editor left")
            << false << standin::Behaviour::holdRoute() << true << invitation + QStringLiteral(": done.") << 1;
        QTest::newRow("invitation refused, editor left")
            << false << heldRefusal << true << invitation + QStringLiteral(": not done. ") + serverError << 0;
        QTest::newRow("invitation's answer lost, editor left")
            << false << standin::Behaviour::holdRouteThenClose() << true << invitation + notKnown << 0;
        QTest::newRow("picture stored, editor left")
            << true << standin::Behaviour::holdRoute() << true << picture + QStringLiteral(": done.") << 0;
        QTest::newRow("picture refused, editor left")
            << true << heldRefusal << true << picture + QStringLiteral(": not done. ") + serverError << 0;
        QTest::newRow("picture's answer lost, editor left")
            << true << standin::Behaviour::holdRouteThenClose() << true << picture + notKnown << 0;
    }
    void anInvitationOrPictureEndsAsTheServiceSays()
    {
        QFETCH(bool, picture);
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, leave);
        QFETCH(QString, told);
        QFETCH(int, logged);
        QTemporaryDir dir;
        auto &server = backend->server();
        const QByteArray path = picture ? QByteArray("/api/app/postImage/") : QByteArray("/api/app/sendInvitation/*");
        QPointer<MemberEditPage> page;
        if (picture) {
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            const QString file = dir.filePath(QStringLiteral("me.png"));
            QVERIFY(image.save(file));
            FilePicker::setInstance(std::make_unique<OnePicture>(file));
            hbtest::signInMember(*backend, hbtest::benEmail);
            page = open(QStringLiteral("usr-ben"));
        } else {
            hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
            page = open(QStringLiteral("usr-lea"));
        }
        QVERIFY(page);
        server.setBehaviour(path, reply);
        QSignalSpy finished(page.data(), picture ? &MemberEditPage::avatarFinished : &MemberEditPage::invitationFinished);
        if (picture) {
            hbtest::clickCentre(shown(QStringLiteral("uploadAvatar")));
            QTRY_VERIFY(qobject_cast<TakePictureWidget *>(nav->top()));
            QCoro::waitFor(static_cast<TakePictureWidget *>(nav->top())->choosePicture());
            FilePicker::setInstance(nullptr);
        } else {
            hbtest::clickCentre(shown(QStringLiteral("sendInvitation")));
        }
        const QByteArray sentPath = picture ? path : QByteArray("/api/app/sendInvitation/usr-lea");
        QTRY_COMPARE(server.requestsTo(sentPath).size(), 1);
        if (leave) {
            auto *elsewhere = new Page;
            nav->replaceAll(elsewhere, Transition::none());
            QTRY_VERIFY(page.isNull());
            QCOMPARE(server.release(path), 1);
            QTRY_COMPARE(hbtest::noticeOf(nav), told);
            QCOMPARE(nav->top(), elsewhere);
        } else {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(hbtest::noticeOf(nav), told);
            QCOMPARE(nav->top(), page.data());
        }
        // The entry of a logged change is sent once it was told: any still
        // to come is there once the stand-in fell quiet.
        server.waitUntilQuiet(300, 3000);
        const auto logs = server.requestsTo("/api/app/postFamilyLog/");
        QCOMPARE(logs.size(), logged);
        if (logged)
            QCOMPARE(QString::fromStdString(logs.first().json().value("actionName", "")),
                     QStringLiteral("[ADMIN_MSG04]: Léa Martin"));
        QCOMPARE(server.requestsTo(sentPath).size(), 1);
        server.clearBehaviours();
    }

    // A member editing their own record: read-only e-mail, no access card,
    // the password tile; the save keeps the flags and updates the session.
    void memberEditsTheirOwnRecord()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"));
        QVERIFY(page);
        QVERIFY(page->isMe());
        QCOMPARE(shown<QLabel>(QStringLiteral("title"))->text(), QStringLiteral("Edit"));
        QCOMPARE(shown<GuestText>(QStringLiteral("emailValue"))->text(), QStringLiteral("ben@demo-family.test"));
        QVERIFY(!shown(QStringLiteral("emailField")));
        QVERIFY(!shown(QStringLiteral("accessCard")));
        QVERIFY(!shown(QStringLiteral("invitationCard")));
        QVERIFY(shown(QStringLiteral("personalInfoCard")));
        hbtest::clickCentre(shown(QStringLiteral("changePassword")));
        QTRY_VERIFY(qobject_cast<ChangePwdPage *>(nav->top()));
        nav->pop();
        QTRY_COMPARE(nav->top(), page);

        // The personal information comes back from its editor.
        hbtest::clickCentre(shown(QStringLiteral("editPersonalInfo")));
        QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
        static_cast<TextEditor2Page *>(nav->top())->editor()->setPlainText(QStringLiteral("Two children"));
        static_cast<TextEditor2Page *>(nav->top())->submit();
        QTRY_COMPARE(nav->top(), page);
        hbtest::settleReplaced();
        QCOMPARE(shown<GuestText>(QStringLiteral("personalInfoText"))->text(), QStringLiteral("Info: Two children"));

        type(QStringLiteral("nameField"), QStringLiteral("Benjamin Martin"));
        // The family is read before the record goes; the read after it is
        // held.
        backend->server().setBehaviour("/api/app/postUser/", standin::Behaviour::holdRoute());
        submit();
        QTRY_COMPARE(backend->server().requestsTo("/api/app/postUser/").size(), 1);
        backend->server().setBehaviour("/api/app/getFamily/", standin::Behaviour::holdRoute());
        QCOMPARE(backend->server().release("/api/app/postUser/"), 1);
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        // The menu opens while the family is read again; its account card
        // already shows the saved name.
        static_cast<AdminPage *>(nav->top())->clearSelection();
        hbtest::settleReplaced();
        QWidget *account = shown(QStringLiteral("accountCard"));
        QVERIFY(account);
        QCOMPARE(account->accessibleName(), QStringLiteral("Benjamin Martin"));
        QVERIFY(backend->server().release("/api/app/getFamily/") > 0);
        backend->server().clearBehaviours();
        const Json body = backend->server().requestsTo("/api/app/postUser/").first().json();
        QCOMPARE(body.value("administrator", true), false);
        QCOMPARE(body.value("isActive", false), true);
        QTRY_COMPARE(store().currentUser().name, QStringLiteral("Benjamin Martin"));
        QCOMPARE(store().currentUser().personalinfo, QStringLiteral("Two children"));
        // Links never touched: no link request, nor their read.
        QCOMPARE(saveCalls(), QStringList{"POST /api/app/postUser/"});
    }

    // At 1280 x 720 the access card is below the fold: a flip of a switch
    // (by Space or a click), or a return from the people picker or the
    // personal-information editor, leaves the column where it was and the
    // focus on the control that had it.
    void redrawsKeepTheScrollAndTheFocus()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-ben"), QSize(1280, 720));
        QVERIFY(page);
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        auto *scroll = shown<QScrollArea>(QStringLiteral("memberEditScroll"));
        QVERIFY(scroll);
        const auto inSight = [&](const QString &name) {
            QWidget *w = shown(name);
            if (!w)
                return false;
            const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            return scroll->viewport()->rect().contains(r);
        };
        const auto focusedName = [] {
            QWidget *f = QApplication::focusWidget();
            return f && f->isVisible() ? f->objectName() : QStringLiteral("(none)");
        };
        scroll->ensureWidgetVisible(shown(QStringLiteral("activeSwitch")), 0, 40);
        const int y = scroll->verticalScrollBar()->value();
        QVERIFY(y > 0);

        // Space on "Active member": same place, same control focused.
        shown(QStringLiteral("activeSwitch"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        hbtest::settleReplaced();
        QVERIFY(!page->member().isActive);
        QCOMPARE(scroll->verticalScrollBar()->value(), y);
        QCOMPARE(focusedName(), QStringLiteral("activeSwitch"));
        // A second Space at the same place flips it back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        hbtest::settleReplaced();
        QVERIFY(page->member().isActive);
        QCOMPARE(scroll->verticalScrollBar()->value(), y);

        // A click on "Administrator" shortens the card under it; the column
        // stays where it was, and a second click at the same place hits the
        // switch again.
        QVERIFY(inSight(QStringLiteral("adminSwitch")));
        const QPoint at = shown(QStringLiteral("adminSwitch"))->mapTo(nav.get(), QPoint(24, 14));
        const auto clickAt = [&] {
            QWidget *under = nav->childAt(at);
            QVERIFY(under);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(nav.get(), at));
            hbtest::settleReplaced();
        };
        clickAt();
        QVERIFY(page->member().admin);
        QCOMPARE(scroll->verticalScrollBar()->value(), y);
        clickAt();
        QVERIFY(!page->member().admin);
        QCOMPARE(scroll->verticalScrollBar()->value(), y);

        // Back from the people picker.
        shown(QStringLiteral("editPersons"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        auto *picker = static_cast<EditList2Page *>(nav->top());
        picker->select(QStringLiteral("flt-person-ana"));
        picker->done();
        QTRY_COMPARE(nav->top(), page);
        hbtest::settleReplaced();
        QCOMPARE(page->personLinks().size(), 3);
        QCOMPARE(scroll->verticalScrollBar()->value(), y);
        QCOMPARE(focusedName(), QStringLiteral("editPersons"));

        // Back from the personal-information editor.
        shown(QStringLiteral("editPersonalInfo"))->setFocus(Qt::TabFocusReason);
        const int infoY = scroll->verticalScrollBar()->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
        auto *text = static_cast<TextEditor2Page *>(nav->top());
        // The editor takes the focus once it shows.
        QTRY_COMPARE(QApplication::focusWidget(), text->editor());
        text->editor()->setPlainText(QStringLiteral("Two children"));
        text->submit();
        QTRY_COMPARE(nav->top(), page);
        hbtest::settleReplaced();
        QCOMPARE(page->user().personalinfo, QStringLiteral("Two children"));
        QCOMPARE(scroll->verticalScrollBar()->value(), infoY);
        QCOMPARE(focusedName(), QStringLiteral("editPersonalInfo"));
    }

    void failedSaveKeepsThePage()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        type(QStringLiteral("nameField"), QStringLiteral("Léa M."));
        backend->server().setBehaviour("/api/app/postUser/", standin::Behaviour::answer(500, "{}"));
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        submit();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(nav->top(), page);
        QVERIFY(!page->isSaving());
        QVERIFY(!hbtest::noticeOf(nav).isEmpty());
        QCOMPARE(shown<GuestField>(QStringLiteral("nameField"))->text(), QStringLiteral("Léa M."));
    }

    // The editor's load that waits (its read queued behind busy connections,
    // or silent on the wire) says so after WayOut::afterMs and offers Back,
    // which closes the editor as the top bar's back does: its read ends,
    // nothing more goes out and nobody is told. An existing member's load
    // starts with the registration check, a new member's with the links.
    void aLoadThatWaitsOffersBack_data()
    {
        QTest::addColumn<QString>("keyUser");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("registration check queued") << "usr-lea" << true << QByteArray("/api/app/isUserAuthenticated/");
        QTest::newRow("new member's links on the wire") << "" << false << QByteArray("/api/app/getUserKeyPersons/");
    }
    void aLoadThatWaitsOffersBack()
    {
        QFETCH(QString, keyUser);
        QFETCH(bool, queued);
        QFETCH(QByteArray, path);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(*backend, queued, path);
        QVERIFY(!busy || busy->ok());
        auto *under = hbtest::openAlone(nav, new Page(), QSize(900, 1100));
        const UserModel user = keyUser.isEmpty() ? newUserModel() : store().getUser(keyUser);
        const FamilyMemberModel member = keyUser.isEmpty() ? newFamilyMemberModel() : store().getFamilyMember(keyUser);
        QPointer<MemberEditPage> page = new MemberEditPage(user, member);
        nav->push(page, Transition::none());
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        QVERIFY(page->isLoading());
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        nav->grab().save(hbtest::screenshotPath("member_edit_slow_load", "dark", "en", nav->width()));
        QVERIFY(hbtest::pressSlowWayOut(page));
        QTRY_VERIFY(!page);
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 0);
        QCOMPARE(nav->top(), under);
        QVERIFY(!nav->isNoticeShown());
        if (busy)
            QVERIFY(busy->releaseThenRead());
        // Queued, the read never went out; nothing after it did either.
        QCOMPARE(backend->server().requestsTo(path).size(), queued ? 0 : 1);
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/getUserKeyPersons/").size(), queued ? 0 : 1);
        QVERIFY(!nav->isNoticeShown());
        backend->server().clearBehaviours();
    }

    // A save whose editor is left while it waits: one still queued behind
    // six busy connections sends nothing at all (neither the links nor the
    // member); one that went out and trickles ends within the silence
    // time-out and frees its connection for the next read. (One answered
    // after the editor left still reaches the store: test_admin_family.)
    void leftEditorsSaveEndsWithIt_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("queued") << true;
        QTest::newRow("went out, trickling") << false;
    }
    void leftEditorsSaveEndsWithIt()
    {
        QFETCH(bool, queued);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QPointer<MemberEditPage> page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        type(QStringLiteral("nameField"), QStringLiteral("Léa M."));
        std::optional<hbtest::SilenceTimeout> quick;
        if (!queued) {
            quick.emplace(1);
            backend->server().setBehaviour("/api/app/postUser/", hbtest::tricklingReply());
        }
        hbtest::BusyConnections busy(*backend, hbtest::BusyConnections::perHost - (queued ? 0 : 1));
        QVERIFY(busy.ok());
        submit();
        QTRY_VERIFY(page->isSaving());
        if (queued)
            QTest::qWait(200);
        else
            QTRY_COMPARE(backend->server().requestsTo("/api/app/postUser/").size(), 1);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        if (queued) {
            busy.release();
            backend->server().waitUntilQuiet(500);
            QCOMPARE(saveCalls(), QStringList());
            // Its links read waited behind the held connections too: the
            // member is told the save was not sent.
            QCOMPARE(hbtest::noticeOf(nav), QStringLiteral("The member \u201CLéa M.\u201D: not sent, the screen was "
                                                           "closed before it went out."));
        } else {
            // The usual time-out again: the next read waits in the queue meanwhile.
            quick.reset();
            QCoro::Task<api::ListResult<UserModel>> next = AppService().getUsersChecked();
            QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), 15000);
            QVERIFY(QCoro::waitFor(std::move(next)).ok);
        }
        QCOMPARE(backend->server().requestsTo("/api/app/postUser/").size(), queued ? 0 : 1);
        QVERIFY(store().getUser(QStringLiteral("usr-lea")).name != QStringLiteral("Léa M."));
        busy.release();
        backend->server().clearBehaviours();
    }

    // A save whose editor is left while its person links are read (a
    // member given a person in the picker): nothing has gone out, so nothing more is sent and the window
    // now showing says it was not sent. One left while a link is deleted (a
    // member made an administrator) has gone out: it finishes without its
    // editor, is read back (the links read once more) and the notice says
    // what the service holds (the member saved, the links whose deletions
    // trickled kept).
    void editorLeftDuringTheLinksSaysWhatWasSaved_data()
    {
        QTest::addColumn<QString>("keyUser");
        QTest::addColumn<bool>("makeAdministrator");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QByteArray>("trickling");
        QTest::addColumn<int>("saveCalls");
        QTest::addColumn<QString>("told");
        const QString member = QStringLiteral("The member \u201CNouveau Nom\u201D: ");
        QTest::newRow("links read") << "usr-lea" << false << "flt-person-ana" << QByteArray("/api/app/getUserKeyPersons/") << 1
                                    << member + QStringLiteral("not sent, the screen was closed before it went out.");
        QTest::newRow("a link deleted")
            << "usr-ben" << true << "" << QByteArray("/api/app/deleteUserKeyPerson/*") << 4
            << member + QStringLiteral("only partly done. ")
                   + MemberEditPage::translate(QStringLiteral("persons_not_saved"));
    }
    void editorLeftDuringTheLinksSaysWhatWasSaved()
    {
        QFETCH(QString, keyUser);
        QFETCH(bool, makeAdministrator);
        QFETCH(QString, person);
        QFETCH(QByteArray, trickling);
        QFETCH(int, saveCalls);
        QFETCH(QString, told);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        QPointer<MemberEditPage> page = open(keyUser);
        QVERIFY(page);
        QVERIFY(!page->member().admin);
        if (!person.isEmpty()) {
            hbtest::clickCentre(shown(QStringLiteral("editPersons")));
            QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
            static_cast<EditList2Page *>(nav->top())->select(person);
            static_cast<EditList2Page *>(nav->top())->done();
            QTRY_COMPARE(nav->top(), page.data());
            QTRY_COMPARE(page->personLinks().size(), 1);
            hbtest::settleReplaced();
        }
        if (makeAdministrator) {
            hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
            hbtest::settleReplaced();
            QVERIFY(page->member().admin);
        }
        const QString name = QStringLiteral("Nouveau Nom");
        type(QStringLiteral("nameField"), name);
        std::optional<hbtest::SilenceTimeout> quick(std::in_place, 1);
        backend->server().setBehaviour(trickling, hbtest::tricklingReply());
        submit();
        QTRY_VERIFY(page->isSaving());
        QTRY_COMPARE(hbtest::requestsStartingWith(*backend, trickling.chopped(trickling.endsWith('*') ? 1 : 0)), 1);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        QTRY_COMPARE_WITH_TIMEOUT(hbtest::noticeOf(nav), told, 15000);
        backend->server().waitUntilQuiet(300, 2000);
        quick.reset();
        backend->server().clearBehaviours();
        QCOMPARE(this->saveCalls().size(), saveCalls);
        const bool finished = makeAdministrator;
        QCOMPARE(backend->server().requestsTo("/api/app/postUser/").size(), finished ? 1 : 0);
        QCOMPARE(backend->server().requestsTo("/api/app/postFamilyLog/").size(), finished ? 1 : 0);
        // The store holds what the service holds.
        QTRY_COMPARE(store().getUser(keyUser).name == name, finished);
        if (finished) {
            QTRY_VERIFY(store().getFamilyMember(keyUser).admin);
            QStringList kept;
            for (const UserKeyPersonModel &l : hbtest::awaitTask(AppService().getUserKeyPersons()))
                if (l.keyUser == keyUser)
                    kept.append(l.keyUserKeyPerson);
            // Both deletions trickled, so neither was done.
            kept.sort();
            QCOMPARE(kept, (QStringList{"ukp-ben-ben", "ukp-ben-lea"}));
        }
    }

    // Ana makes Ben an administrator, leaves the editor while a deletion of
    // his people links is held, and logs out: the sign-out waits for the
    // save; signed out at once, the sign-in names the save cut short, and
    // Ben, who signs in then, is told nothing of it and nothing of it is
    // sent or logged in his session. Let to end, it ends as Ana asked.
    void aSaveCutShortBySignOutTouchesNotTheNextSession_data()
    {
        QTest::addColumn<bool>("now");
        QTest::newRow("signed out at once") << true;
        QTest::newRow("the save let to end") << false;
    }
    void aSaveCutShortBySignOutTouchesNotTheNextSession()
    {
        QFETCH(bool, now);
        QPointer<MemberEditPage> page;
        QString name;
        makeBenAdministratorWithHisLinksHeld(page, name);
        if (QTest::currentTestFailed())
            return;
        auto &server = backend->server();
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);

        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        if (now) {
            nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
            QTRY_VERIFY(out.isReady());
            QTRY_VERIFY(nav->isNoticeShown());
            QVERIFY2(nav->noticeMessage().contains(QStringLiteral("\u201C%1\u201D").arg(name)),
                     qPrintable(nav->noticeMessage()));
        } else {
            for (int i = 1; i <= 2; ++i) {
                QTRY_COMPARE(hbtest::requestsStartingWith(*backend, "/api/app/deleteUserKeyPerson/"), i);
                int released = 0;
                QTRY_VERIFY((released += server.release("/api/app/deleteUserKeyPerson/*")) == 1);
            }
            QTRY_VERIFY_WITH_TIMEOUT(out.isReady(), 10000);
        }
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        const qsizetype logsOfAna = server.requestsTo("/api/app/postFamilyLog/").size();
        nav->hideNotice();

        // Ben signs in; what is left of Ana's save comes now.
        hbtest::signInHome(*backend, 0, "ben@demo-family.test");
        server.clearRequests();
        server.release("/api/app/deleteUserKeyPerson/*");
        server.clearBehaviours();
        server.waitUntilQuiet(300, 3000);
        QCOMPARE(server.requestsTo("/api/app/postUser/").size(), 0);
        QCOMPARE(server.requestsTo("/api/app/postFamilyLog/").size(), 0);
        QCOMPARE(hbtest::requestsStartingWith(*backend, "/api/app/deleteUserKeyPerson/"), 0);
        QVERIFY(!nav->isNoticeShown());
        bool admin = false;
        for (const FamilyMemberModel &m : hbtest::awaitTask(AppService().getFamilyChecked()).value.members)
            if (m.keyUser == u"usr-ben")
                admin = m.admin;
        // Signed out at once: the record never went; let to end: saved, and
        // its entry logged in Ana's session.
        QCOMPARE(admin, !now);
        QCOMPARE(logsOfAna, now ? 0 : 1);
    }

    // Ana makes Ben an administrator; the first deletion of his people
    // links is done, then the service refuses the session: nothing more of
    // the save goes out (no link, no record, no read, no entry), the sign-in
    // shows with the service's words and names the save with what of it was
    // done.
    void aRefusalInTheMiddleOfASaveNamesWhatWasDone()
    {
        api::setSessionRefusedHandler([](const QString &text) { appSessionRefused(text); });
        const auto unset = qScopeGuard([] { api::setSessionRefusedHandler({}); });
        QPointer<MemberEditPage> page;
        QString name;
        makeBenAdministratorWithHisLinksHeld(page, name);
        if (QTest::currentTestFailed())
            return;
        auto &server = backend->server();
        // From now on the service knows the session no more.
        const standin::Behaviour refused =
            standin::Behaviour::answer(standin::Reply::json(Json{{"error", true}, {"message", "[MSG013]"}}));
        server.setBehaviour("/api/app/*", refused);
        server.setBehaviour("/api/app/deleteUserKeyPerson/*", refused);
        // The members were read before the save sent anything.
        const qsizetype readBefore = server.requestsTo("/api/app/getUsers/").size();
        QCOMPARE(readBefore, 1);
        QCOMPARE(server.release("/api/app/deleteUserKeyPerson/*"), 1);

        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QTRY_VERIFY(nav->isNoticeShown());
        const QString told = nav->noticeMessage();
        QVERIFY2(told.startsWith(QStringLiteral("Your session is invalid. Please sign in again.")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("\u201C%1\u201D: only partly done. ").arg(name)
                               + MemberEditPage::translate(QStringLiteral("links_partly_record_not"))),
                 qPrintable(told));
        // What of it was done is said once: not also among the changes that
        // may not have been made.
        QVERIFY2(!told.contains(shellT(QStringLiteral("refused_cut"))), qPrintable(told));
        server.waitUntilQuiet(300, 3000);
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        QCOMPARE(hbtest::requestsStartingWith(*backend, "/api/app/deleteUserKeyPerson/"), 2);
        QCOMPARE(server.requestsTo("/api/app/postUser/").size(), 0);
        QCOMPARE(server.requestsTo("/api/app/postFamilyLog/").size(), 0);
        QCOMPARE(server.requestsTo("/api/app/getUsers/").size(), readBefore);
        server.clearBehaviours();
        nav->hideNotice();
    }

    // A save whose result stayed unknown (its reply lost, the members not
    // read back) leaves the member unsure: the next save reads the members
    // first and is built on what the service holds, so another member's
    // change made meanwhile is kept; when they cannot be read, nothing is
    // sent.
    void aSaveAfterOneNotKnownReadsTheMembersFirst_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("members read") << false;
        QTest::newRow("members not read") << true;
    }
    void aSaveAfterOneNotKnownReadsTheMembersFirst()
    {
        QFETCH(bool, readFails);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        auto &server = backend->server();
        // The members read before the record went; then its reply lost
        // and the members not read after it.
        server.setBehaviour("/api/app/postUser/", standin::Behaviour::holdRouteThenClose());
        type(QStringLiteral("nameField"), QStringLiteral("Léa Martin-Roy"));
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        submit();
        QTRY_COMPARE(server.requestsTo("/api/app/postUser/").size(), 1);
        server.setBehaviour("/api/app/getUsers/", standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release("/api/app/postUser/"), 1);
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(change::Outbox::instance().unsure(QStringLiteral("member:usr-lea")));
        // Meanwhile Ben writes something about Léa.
        backend->withData([](standin::FamilyData &d) {
            d.accounts[QStringLiteral("usr-lea")].personalinfo = QStringLiteral("Likes tea");
        });
        server.clearBehaviours();
        if (readFails)
            server.setBehaviour("/api/app/getUsers/", standin::Behaviour::answer(500, "{}"));
        server.clearRequests();
        submit();
        if (readFails) {
            QTRY_COMPARE(saved.size(), 2);
            QCOMPARE(server.requestsTo("/api/app/postUser/").size(), 0);
            QVERIFY(change::Outbox::instance().unsure(QStringLiteral("member:usr-lea")));
            QCOMPARE(nav->top(), page);
            server.clearBehaviours();
            return;
        }
        QTRY_COMPARE(server.requestsTo("/api/app/postUser/").size(), 1);
        // The members were read before the record went.
        QStringList order;
        for (const standin::RecordedRequest &r : server.requests())
            if (r.target.startsWith("/api/app/getUsers/") || r.target.startsWith("/api/app/postUser/"))
                order.append(QString::fromLatin1(r.target));
        QCOMPARE(order.value(0), QStringLiteral("/api/app/getUsers/"));
        QTRY_VERIFY(backend->withData([](standin::FamilyData &d) {
            const auto &lea = d.accounts[QStringLiteral("usr-lea")];
            return lea.name == QStringLiteral("Léa Martin-Roy") && lea.personalinfo == QStringLiteral("Likes tea");
        }));
    }

    // A field saved with its record's reply lost (the service took it) and
    // the members not read after it, then set back to the value the editor
    // opened with: it is still the administrator's edit, and the next save
    // sends it.
    void aFieldSetBackAfterALostSaveIsSent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("name") << QStringLiteral("name");
        QTest::newRow("administrator flag") << QStringLiteral("admin");
    }
    void aFieldSetBackAfterALostSaveIsSent()
    {
        QFETCH(QString, field);
        const bool name = field == u"name";
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        auto &server = backend->server();
        const QString opened = page->user().name;
        QVERIFY(!page->member().admin);
        // What the service holds of the field.
        const auto held = [&]() -> QVariant {
            if (name)
                return backend->withData([](standin::FamilyData &d) { return d.accounts[QStringLiteral("usr-lea")].name; });
            for (const FamilyMemberModel &m : hbtest::awaitTask(AppService().getFamilyChecked()).value.members)
                if (m.keyUser == u"usr-lea")
                    return m.admin;
            return QVariant();
        };
        const auto change = [&](bool away) {
            if (name)
                type(QStringLiteral("nameField"), away ? QStringLiteral("Léa Martin-Roy") : opened);
            else
                hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
            hbtest::settleReplaced();
        };
        change(true);
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        server.setBehaviour("/api/app/postUser/", standin::Behaviour::holdRouteThenClose());
        submit();
        QTRY_COMPARE(server.requestsTo("/api/app/postUser/").size(), 1);
        server.setBehaviour("/api/app/getUsers/", standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release("/api/app/postUser/"), 1);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(nav->top(), page);
        server.clearBehaviours();
        QCOMPARE(held(), name ? QVariant(QStringLiteral("Léa Martin-Roy")) : QVariant(true));
        // Set back and saved: the service holds the value the editor opened with.
        change(false);
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(server.requestsTo("/api/app/postUser/").size(), 2);
        QCOMPARE(held(), name ? QVariant(opened) : QVariant(false));
    }

    // Another administrator changes a field of Léa on the service while her
    // editor is open, and the store is not read again; a picture or an
    // invitation of hers ends in between (after a save of the editor whose
    // result stayed unknown, or not). The save is built on Léa as the
    // service holds her: both changes are kept.
    void aSaveKeepsAnotherAdministratorsChange_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("afterAnUnknownSave");
        QTest::newRow("a picture in between") << true << false;
        QTest::newRow("an invitation in between") << false << false;
        QTest::newRow("a save not known, then a picture") << true << true;
        QTest::newRow("a save not known, then an invitation") << false << true;
    }
    void aSaveKeepsAnotherAdministratorsChange()
    {
        QFETCH(bool, picture);
        QFETCH(bool, afterAnUnknownSave);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        auto &server = backend->server();
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        if (afterAnUnknownSave) {
            // The service takes a first save, its reply is lost and the
            // members are not read after it: its result stays unknown.
            type(QStringLiteral("nameField"), QStringLiteral("Léa Martin-Roy"));
            server.setBehaviour("/api/app/postUser/", standin::Behaviour::holdRouteThenClose());
            submit();
            QTRY_COMPARE(server.requestsTo("/api/app/postUser/").size(), 1);
            server.setBehaviour("/api/app/getUsers/", standin::Behaviour::answer(500, "{}"));
            const qsizetype reads = server.requestsTo("/api/app/getUsers/").size();
            QCOMPARE(server.release("/api/app/postUser/"), 1);
            QTRY_COMPARE(saved.size(), 1);
            QCOMPARE(nav->top(), page);
            QVERIFY(change::Outbox::instance().unsure(QStringLiteral("member:usr-lea")));
            // Both reads of the members after it (the one that decides, the
            // one behind the editor) have failed: the store's copy is the
            // one the editor opened with.
            QTRY_COMPARE(server.requestsTo("/api/app/getUsers/").size(), reads + 2);
            server.clearBehaviours();
        }
        // Another administrator writes something about Léa; nothing reads
        // the members here.
        backend->withData([](standin::FamilyData &d) {
            d.accounts[QStringLiteral("usr-lea")].personalinfo = QStringLiteral("Likes tea");
        });
        QTemporaryDir dir;
        if (picture) {
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::darkMagenta);
            const QString file = dir.filePath(QStringLiteral("lea.png"));
            QVERIFY(image.save(file));
            FilePicker::setInstance(std::make_unique<OnePicture>(file));
            QSignalSpy uploaded(page, &MemberEditPage::avatarFinished);
            hbtest::clickCentre(shown(QStringLiteral("uploadAvatar")));
            QTRY_VERIFY(qobject_cast<TakePictureWidget *>(nav->top()));
            QCoro::waitFor(static_cast<TakePictureWidget *>(nav->top())->choosePicture());
            FilePicker::setInstance(nullptr);
            QTRY_COMPARE(uploaded.size(), 1);
            QCOMPARE(nav->top(), page);
            QVERIFY(!page->user().avatar.keyImage.isEmpty());
        } else {
            QSignalSpy invited(page, &MemberEditPage::invitationFinished);
            hbtest::clickCentre(shown(QStringLiteral("sendInvitation")));
            QTRY_COMPARE(invited.size(), 1);
        }
        nav->hideNotice();
        // Neither answer brings Léa's record: what the lost save did is no
        // better known than before.
        QCOMPARE(change::Outbox::instance().unsure(QStringLiteral("member:usr-lea")), afterAnUnknownSave);
        hbtest::settleReplaced();
        const QString picked = page->user().avatar.keyImage;
        type(QStringLiteral("nameField"), QStringLiteral("Léa Roy"));
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        const standin::Account lea =
            backend->withData([](standin::FamilyData &d) { return d.accounts[QStringLiteral("usr-lea")]; });
        QCOMPARE(lea.name, QStringLiteral("Léa Roy"));
        QCOMPARE(lea.personalinfo, QStringLiteral("Likes tea"));
        if (picture)
            QCOMPARE(QString::fromStdString(lea.avatar.value("keyImage", std::string())), picked);
    }

    // Léa's personal information is held with a CR LF line break (as a web
    // form writes it), which the text editor's box shows as LF. The
    // administrator opens it, validates it untouched and makes Léa an
    // administrator: the text is not the administrator's, so it goes back
    // byte for byte as held, and another administrator's change of it made
    // while the editor was open stays.
    void anUntouchedPersonalInfoGoesBackAsHeld_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("as held") << false;
        QTest::newRow("another administrator's change meanwhile") << true;
    }
    void anUntouchedPersonalInfoGoesBackAsHeld()
    {
        QFETCH(bool, changedMeanwhile);
        const QString held = QStringLiteral("Likes tea\r\nAllergic to cats");
        backend->withData([&](standin::FamilyData &d) { d.accounts[QStringLiteral("usr-lea")].personalinfo = held; });
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        MemberEditPage *page = open(QStringLiteral("usr-lea"));
        QVERIFY(page);
        QCOMPARE(page->user().personalinfo, held);
        if (changedMeanwhile)
            backend->withData([](standin::FamilyData &d) {
                d.accounts[QStringLiteral("usr-lea")].personalinfo = QStringLiteral("Likes coffee");
            });
        page->editPersonalInfo();
        QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
        static_cast<TextEditor2Page *>(nav->top())->submit();
        QTRY_COMPARE(nav->top(), page);
        hbtest::settleReplaced();
        hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
        hbtest::settleReplaced();
        submit();
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        const standin::Account lea =
            backend->withData([](standin::FamilyData &d) { return d.accounts[QStringLiteral("usr-lea")]; });
        QCOMPARE(lea.personalinfo, changedMeanwhile ? QStringLiteral("Likes coffee") : held);
        const auto admin = [] {
            for (const FamilyMemberModel &m : hbtest::awaitTask(AppService().getFamilyChecked()).value.members)
                if (m.keyUser == u"usr-lea")
                    return m.admin;
            return false;
        };
        QVERIFY(admin());
    }

    // Ben made an administrator, his record's reply lost: the save is
    // decided by what the service holds of every field it changed (the
    // administrator flag, the links), never by the name and address alone.
    // A record closed before it reached the service is not taken as saved,
    // and the links it removed are told as removed: Ben now sees every
    // document.
    void lostRecordIsDecidedByEveryField_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("admin");
        QTest::newRow("closed before the route") << "usr-ben" << standin::Behaviour::close() << false;
        QTest::newRow("lost after the route") << "usr-ben" << standin::Behaviour::routeThenClose() << true;
        // Léa has no links: the record alone decides, and its end is told.
        QTest::newRow("closed before the route, no links") << "usr-lea" << standin::Behaviour::close() << false;
        QTest::newRow("lost after the route, no links") << "usr-lea" << standin::Behaviour::routeThenClose() << true;
    }
    void lostRecordIsDecidedByEveryField()
    {
        QFETCH(QString, member);
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, admin);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        const bool hadLinks = member == u"usr-ben";
        QCOMPARE(store().getFamilyMember(member).admin, false);
        MemberEditPage *page = open(member);
        QVERIFY(page);
        const QString name = page->user().name;
        hbtest::clickCentre(shown(QStringLiteral("adminSwitch")));
        hbtest::settleReplaced();
        backend->server().setBehaviour("/api/app/postUser/", reply);
        QSignalSpy saved(page, &MemberEditPage::saveFinished);
        submit();
        if (admin) {
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
            QTRY_VERIFY(store().getFamilyMember(member).admin);
        } else {
            QTRY_COMPARE(saved.size(), 1);
            QCOMPARE(nav->top(), page);
            QCOMPARE(hbtest::noticeOf(nav),
                     hadLinks ? QStringLiteral("The member \u201C%1\u201D: only partly done. ").arg(name)
                                    + MemberEditPage::translate(QStringLiteral("links_removed_record_not"))
                              : QStringLiteral("The member \u201C%1\u201D: not done.").arg(name));
            QCOMPARE(store().getFamilyMember(member).admin, false);
        }
        backend->server().clearBehaviours();
        // What the service holds: the flag as told, and Ben's links gone.
        bool held = !admin;
        for (const FamilyMemberModel &m : hbtest::awaitTask(AppService().getFamilyChecked()).value.members)
            if (m.keyUser == member)
                held = m.admin;
        QCOMPARE(held, admin);
        for (const UserKeyPersonModel &l : hbtest::awaitTask(AppService().getUserKeyPersons()))
            QVERIFY(!hadLinks || l.keyUser != QStringLiteral("usr-ben"));
    }

    void labels()
    {
        const QStringList keys = hbtest::labelCodes(MemberEditPage::labelsEN());
        QCOMPARE(hbtest::labelCodes(MemberEditPage::labelsFR()), keys);
        QCOMPARE(hbtest::labelCodes(MemberEditPage::labelsES()), keys);
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(MemberEditPage::translate(QStringLiteral("new")), QStringLiteral("Error: new"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("ben dark en") << 900 << 1500 << 0 << "en";
        QTest::newRow("lea light fr") << 480 << 1700 << 2 << "fr";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        store().setDesignIndex(designName == u"light" ? 2 : 0);
        store().setLanguage(language);
        MemberEditPage *page = open(designName == u"light" ? QStringLiteral("usr-lea") : QStringLiteral("usr-ben"),
                                    QSize(width, height));
        QVERIFY(page);
        nav->grab().save(hbtest::screenshotPath("member_edit", designName, language, width));
        open({}, QSize(width, height));
        nav->grab().save(hbtest::screenshotPath("member_new", designName, language, width));
        store().setDesignIndex(0);
    }
};

QTEST_MAIN(TestMemberEditPage)
#include "test_member_edit_page.moc"
