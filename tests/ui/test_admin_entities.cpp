// The family lists against the stand-in with the demo family: tabs with the
// counts of the whole lists, the search (trimmed, any case, sorted by code
// unit), creating and renaming through the dialog with its refusals, the
// dimmed bin of used entries, the delete with its question and spinner, the
// linked documents and members, a reload that fails keeping the store's
// lists, the 600 and 640 px breakpoints, labels and screenshots.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "app/admin/admin_entities.h"
#include "app/admin/admin_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_text.h"
#include "support/admin_section_fixture.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"
#include "support/widget_find.h"
#include "widgets/common_widgets.h"
#include "widgets/confirm_message_widget.h"

using hbtest::clickCentre;

namespace {
const QByteArray kPost = "/api/app/postFilterItem/";
const QByteArray kList = "/api/app/getFilterItems/";
const QByteArray kLinks = "/api/app/getUserKeyPersons/";
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
} // namespace

class TestAdminEntities : public QObject {
    Q_OBJECT

    hbtest::AdminSectionFixture fx;

    AdminEntities *open(QSize size = QSize(1280, 800))
    {
        Dashboard2Page::setUpdateIntervalMs(0);
        AdminEntities *page = fx.open(new AdminEntities, size);
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        fx.backend->server().clearRequests();
        return page;
    }
    static QStringList values(AdminEntities *page)
    {
        QStringList out;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("itemCard")))
            if (card->isVisibleTo(page))
                out.append(card->accessibleName());
        return out;
    }
    static QWidget *card(AdminEntities *page, const QString &value)
    {
        for (QWidget *c : page->findChildren<QWidget *>(QStringLiteral("itemCard")))
            if (c->isVisibleTo(page) && c->accessibleName() == value)
                return c;
        return nullptr;
    }
    static QAbstractButton *action(AdminEntities *page, const QString &value, const char *name)
    {
        QWidget *c = card(page, value);
        return c ? c->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
    }
    static QAbstractButton *tab(AdminEntities *page, const char *type)
    {
        return hbtest::shown<QAbstractButton>(page, QStringLiteral("tab_") + QLatin1String(type));
    }
    EditItemDialog *dialog() const { return qobject_cast<EditItemDialog *>(fx.nav->top()); }
    // Opens the editor from the add button and types `text`.
    EditItemDialog *addWith(AdminEntities *page, const QString &text)
    {
        clickCentre(hbtest::shown<QAbstractButton>(page, QStringLiteral("addButton")));
        EditItemDialog *d = nullptr;
        [&] { QTRY_VERIFY(d = dialog()); }();
        // The dialog opens with the keys going to its field.
        [&] { QTRY_COMPARE(QApplication::focusWidget(), d->field()->lineEdit()); }();
        if (d)
            QTest::keyClicks(QApplication::focusWidget(), text);
        return d;
    }
    QList<standin::RecordedRequest> posts() { return fx.backend->server().requestsTo(kPost); }

private slots:
    void initTestCase() { QVERIFY(fx.start()); }
    void init() { fx.signIn(); }
    void cleanupTestCase() { fx.stop(); }

    void createsAndReloads()
    {
        AdminEntities *page = open();
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Léa"}));
        EditItemDialog *d = addWith(page, QStringLiteral(" bob "));
        QVERIFY(d);
        QCOMPARE(d->accessibleName(), QStringLiteral("New Person"));
        QTest::keyClick(d->field()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QCOMPARE(posts().size(), 1);
        QCOMPARE(posts()[0].body, QByteArray(R"({"keyFilter":"","keyFamily":"fam-demo","type":"persons","value":"bob"})"));
        // Then the whole list again, into the store.
        const auto requests = fx.backend->server().requests();
        QCOMPARE(requests.last().path(), kList);
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "bob", "Léa"}));
        QCOMPARE(store().filterItems().size(), 11); // the demo family's ten and bob
        QCOMPARE(tab(page, "persons")->accessibleName(), QStringLiteral("People 4"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("duplicate en") << "en" << " ANA " << "\"ANA\" already exists.";
        QTest::newRow("duplicate fr") << "fr" << "ana" << "«\u00A0ana\u00A0» existe déjà.";
        QTest::newRow("duplicate es") << "es" << "LÉA  " << "«LÉA» ya existe.";
        QTest::newRow("blanks") << "en" << "   " << "Please enter a person.";
        QTest::newRow("blanks fr") << "fr" << " " << "Veuillez saisir une personne.";
    }
    void refusals()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        fx.signIn(language);
        AdminEntities *page = open();
        EditItemDialog *d = addWith(page, typed);
        QVERIFY(d);
        clickCentre(d->submitButton());
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), error);
        QCOMPARE(d->field()->text(), typed);
        // The dialog grew for the error line: the field has its whole
        // height, above the buttons, inside the card.
        QCoreApplication::processEvents();
        QWidget *field = d->field();
        const int wanted = field->hasHeightForWidth() ? field->heightForWidth(field->width()) : field->sizeHint().height();
        QVERIFY2(field->height() >= wanted, qPrintable(QStringLiteral("%1 < %2").arg(field->height()).arg(wanted)));
        QVERIFY(field->geometry().bottom() < d->submitButton()->geometry().top());
        QVERIFY(d->rect().contains(d->submitButton()->geometry()));
        fx.screenshot(QStringLiteral("admin_entities_refused"), 1280);
        QVERIFY(!d->isSaving());
        QVERIFY(posts().isEmpty());
        // Typing takes the error away; cancel sends nothing.
        QTest::keyClicks(d->field()->lineEdit(), QStringLiteral("x"));
        QVERIFY(!d->field()->errorText());
        clickCentre(d->findChild<QAbstractButton *>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!dialog());
        QVERIFY(posts().isEmpty());
    }

    // A pasted value with a control character inside is refused with its
    // message; nothing is sent.
    void controlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("error");
        const QString en = QStringLiteral("An entry cannot contain control characters (such as tabs or line breaks).");
        QTest::newRow("NUL") << "en" << QStringLiteral("Gran") + QChar(0) + QStringLiteral("dma") << en;
        QTest::newRow("ESC") << "en" << QStringLiteral("Grandma\x1b[31m") << en;
        QTest::newRow("tab inside") << "en" << QStringLiteral("Grand\tma") << en;
        QTest::newRow("DEL fr") << "fr" << QStringLiteral("Mamie\x7f")
                                << QStringLiteral("Une entrée ne peut pas contenir de caractères de contrôle "
                                                  "(tabulations, retours à la ligne…).");
        QTest::newRow("U+0001 es") << "es" << QStringLiteral("Abuela\x01")
                                   << QStringLiteral("Una entrada no puede contener caracteres de control "
                                                     "(tabulaciones, saltos de línea…).");
    }
    void controlCharactersAreRefused()
    {
        QFETCH(QString, language);
        QFETCH(QString, pasted);
        QFETCH(QString, error);
        fx.signIn(language);
        AdminEntities *page = open();
        EditItemDialog *d = addWith(page, QString());
        QVERIFY(d);
        d->field()->lineEdit()->insert(pasted);
        clickCentre(d->submitButton());
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), error);
        QTest::qWait(50);
        QVERIFY(posts().isEmpty());
    }

    // A value longer than 100 characters (code points), pasted into a new
    // entry or a renamed one, is refused with its message and kept as typed;
    // nothing is sent. 100 characters are saved whole.
    void overlongValuesAreRefused_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("existing"); // empty: a new entry, else the entry renamed
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("error"); // empty: saved
        const QString en = QStringLiteral("An entry cannot be longer than 100 characters.");
        const QString gothic = QString::fromUcs4(U"\U00010330");
        QTest::newRow("new, 10000 characters") << "en" << QString() << QString(10000, u'G') << en;
        QTest::newRow("new, 101 characters fr") << "fr" << QString() << QString(101, u'G')
                                                << QStringLiteral("Une entrée ne peut pas dépasser 100 caractères.");
        QTest::newRow("renamed, 10000 characters es") << "es" << QStringLiteral("Ben") << QString(10000, u'G')
                                                      << QStringLiteral("Una entrada no puede tener más de 100 caracteres.");
        QTest::newRow("new, 101 letters of two units") << "en" << QString() << gothic.repeated(101) << en;
        QTest::newRow("new, 100 letters of two units") << "en" << QString() << gothic.repeated(100) << QString();
        QTest::newRow("renamed, 100 characters") << "en" << QStringLiteral("Ben") << QString(100, u'G') << QString();
    }
    void overlongValuesAreRefused()
    {
        QFETCH(QString, language);
        QFETCH(QString, existing);
        QFETCH(QString, pasted);
        QFETCH(QString, error);
        fx.signIn(language);
        AdminEntities *page = open();
        EditItemDialog *d = nullptr;
        if (existing.isEmpty()) {
            d = addWith(page, QString());
        } else {
            clickCentre(action(page, existing, "edit"));
            QTRY_VERIFY(d = dialog());
            d->field()->lineEdit()->selectAll();
        }
        QVERIFY(d);
        d->field()->lineEdit()->insert(pasted); // as a paste gives it
        clickCentre(d->submitButton());
        if (error.isEmpty()) {
            QTRY_VERIFY(!dialog());
            QCOMPARE(posts().size(), 1);
            QCOMPARE(QString::fromStdString(posts()[0].json()["value"].get<std::string>()), pasted);
            QTRY_VERIFY(values(page).contains(pasted));
            return;
        }
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), error);
        QCOMPARE(d->field()->text(), pasted);
        QVERIFY(!d->isSaving());
        QTest::qWait(50);
        QVERIFY(posts().isEmpty());
        fx.nav->grab().save(hbtest::screenshotPath("admin_entities_too_long", "dark", language, fx.nav->width()));
    }

    // The same value in another list, and an entry renamed to its own value
    // in another case, are accepted.
    void acceptedValues()
    {
        AdminEntities *page = open();
        clickCentre(tab(page, "categories"));
        EditItemDialog *d = addWith(page, QStringLiteral("Ana"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(QString::fromStdString(posts()[0].json()["type"].get<std::string>()), QStringLiteral("categories"));
        QVERIFY(values(page).contains(QStringLiteral("Ana")));
        clickCentre(tab(page, "persons"));
        clickCentre(action(page, QStringLiteral("Ana"), "edit"));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->accessibleName(), QStringLiteral("Edit Person"));
        QCOMPARE(dialog()->field()->text(), QStringLiteral("Ana"));
        dialog()->field()->lineEdit()->selectAll();
        QTest::keyClicks(dialog()->field()->lineEdit(), QStringLiteral("ANA"));
        clickCentre(dialog()->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(posts().size(), 2);
        QCOMPARE(posts()[1].body,
                 QByteArray(R"({"keyFilter":"flt-person-ana","keyFamily":"fam-demo","type":"persons","value":"ANA"})"));
        QCOMPARE(values(page), (QStringList{"ANA", "Ben", "Léa"}));
    }

    // A refused save keeps the dialog open with the reason ("—" for none);
    // while saving, the submit button is busy and a second save waits.
    void refusedAndBusySaves()
    {
        fx.backend->server().setBehaviour(kPost, standin::Behaviour::answer(200, R"({"error":true,"message":""})"));
        AdminEntities *page = open();
        EditItemDialog *d = addWith(page, QStringLiteral("Carl"));
        clickCentre(d->submitButton());
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), QStringLiteral("—"));
        QVERIFY(!d->submitButton()->isBusy());
        QCOMPARE(d->field()->text(), QStringLiteral("Carl"));
        fx.backend->server().setBehaviour(kPost, standin::Behaviour::holdRoute());
        clickCentre(d->submitButton());
        QTRY_COMPARE(posts().size(), 2);
        QVERIFY(d->isSaving());
        QVERIFY(d->submitButton()->isBusy());
        d->submit();
        clickCentre(d->findChild<QAbstractButton *>(QStringLiteral("cancelButton")));
        QTest::qWait(50);
        QCOMPARE(posts().size(), 2);
        QCOMPARE(dialog(), d);
        QCOMPARE(fx.backend->server().release(kPost), 1);
        QTRY_VERIFY(!dialog());
        QVERIFY(values(page).contains(QStringLiteral("Carl")));
    }

    // The service adds the entry and the reply is lost on the way: the
    // request went out once, the lists are read again and show the entry,
    // and the dialog closes. When that read fails too, the dialog stays
    // and says that the entry may have been added.
    void lostReplyToAnAddition()
    {
        AdminEntities *page = open();
        fx.backend->server().setBehaviour(kPost, standin::Behaviour::routeThenClose());
        EditItemDialog *d = addWith(page, QStringLiteral("Grandma Once"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(!dialog());
        fx.backend->server().waitUntilQuiet(200);
        QCOMPARE(posts().size(), 1);
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Grandma Once", "Léa"}));
        QCOMPARE(store().filterItems().size(), 11);

        fx.backend->server().setBehaviour(kList, standin::Behaviour::answer(500, "{}"));
        d = addWith(page, QStringLiteral("Grandpa Once"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(d->field()->errorText().value_or(QString()).startsWith(
            QStringLiteral("The connection was lost before the answer came")));
        QCOMPARE(dialog(), d);
        QCOMPARE(d->field()->text(), QStringLiteral("Grandpa Once"));
        QCOMPARE(posts().size(), 2);
        fx.nav->grab().save(hbtest::screenshotPath("admin_entities_unknown", "dark", "en", fx.nav->width()));
        // Trying again reads the lists first: the entry is there already.
        fx.backend->server().clearBehaviours();
        clickCentre(d->submitButton());
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), QStringLiteral("\"Grandpa Once\" already exists."));
        QCOMPARE(posts().size(), 2);
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Grandma Once", "Grandpa Once", "Léa"}));
    }

    // A new entry or a deletion whose reply is lost, the section still shown
    // or left: the lists read again decide it. Shown, the section shows the
    // lists read and a change not done says so (in the dialog, or a notice);
    // left, its end is told by name where the member is.
    void aLostChangeIsDecidedByTheListsReadAgain_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("leave");
        QTest::newRow("addition, not done, shown") << false << false << false;
        QTest::newRow("addition, done, left") << false << true << true;
        QTest::newRow("addition, not done, left") << false << false << true;
        QTest::newRow("deletion, done, shown") << true << true << false;
        QTest::newRow("deletion, not done, shown") << true << false << false;
        QTest::newRow("deletion, done, left") << true << true << true;
        QTest::newRow("deletion, not done, left") << true << false << true;
    }
    void aLostChangeIsDecidedByTheListsReadAgain()
    {
        QFETCH(bool, deletion);
        QFETCH(bool, done);
        QFETCH(bool, leave);
        // A reply held and never given ends within the silence time-out.
        hbtest::SilenceTimeout quick(1);
        auto &server = fx.backend->server();
        QPointer<AdminEntities> page = open();
        const QByteArray path = deletion ? QByteArray("/api/app/deleteFilterItem/flt-loc-paris") : kPost;
        if (leave)
            server.setBehaviour(path, done ? standin::Behaviour::holdRouteThenClose() : standin::Behaviour::hold());
        else
            server.setBehaviour(path, done ? standin::Behaviour::routeThenClose() : standin::Behaviour::close());
        EditItemDialog *d = nullptr;
        if (deletion) {
            clickCentre(tab(page, "locations"));
            clickCentre(action(page, QStringLiteral("Paris"), "delete"));
            QTRY_VERIFY(fx.nav->top() != page->parentWidget());
            clickCentre(fx.nav->top()->findChild<QAbstractButton *>(QStringLiteral("questionConfirm")));
        } else {
            d = addWith(page, QStringLiteral("Dora"));
            QVERIFY(d);
            clickCentre(d->submitButton());
        }
        QTRY_COMPARE(server.requestsTo(path).size(), 1);
        const QString name = deletion ? QStringLiteral("The deletion of the list entry \u201CParis\u201D")
                                      : QStringLiteral("The list entry \u201CDora\u201D");
        const QString end = name + (done ? QStringLiteral(": done.") : QStringLiteral(": not done."));
        if (leave) {
            auto *elsewhere = new Page;
            fx.nav->replaceAll(elsewhere, Transition::none());
            QTRY_VERIFY(page.isNull());
            if (done)
                QCOMPARE(server.release(path), 1);
            QTRY_COMPARE_WITH_TIMEOUT(fx.notice(), end, 15000);
            QCOMPARE(fx.nav->top(), elsewhere);
        } else if (deletion) {
            QTRY_VERIFY(!page->isLoading());
            QCOMPARE(fx.notice(), done ? QString() : end);
            QCOMPARE(values(page), done ? QStringList{"Lyon"} : (QStringList{"Lyon", "Paris"}));
        } else {
            QTRY_COMPARE(d->field()->errorText().value_or(QString()), end);
            QCOMPARE(dialog(), d);
            QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Léa"}));
        }
        // The lists were read again, and the store holds what the service holds.
        QTRY_VERIFY(!server.requestsTo(kList).isEmpty());
        QCOMPARE(server.requestsTo(path).size(), 1);
        const auto stored = [&] {
            for (const FilterItemModel &f : store().filterItems())
                if (deletion ? f.keyFilter == QLatin1String("flt-loc-paris") : f.value == QLatin1String("Dora"))
                    return true;
            return false;
        };
        QTRY_COMPARE(stored(), deletion != done);
        server.release(path);
        server.clearBehaviours();
    }

    // An entry was added but the lists could not be read again: it is not
    // listed yet, and adding it again reads the lists first and refuses it.
    void retryAfterAFailedReloadAddsNothingTwice()
    {
        AdminEntities *page = open();
        fx.backend->server().setBehaviour(kList, standin::Behaviour::answer(500, "{}"));
        EditItemDialog *d = addWith(page, QStringLiteral("Dora"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(fx.notice(), QStringLiteral("A server error occurred. Please try again later."));
        fx.backend->server().clearBehaviours();
        d = addWith(page, QStringLiteral("Dora"));
        clickCentre(d->submitButton());
        QTRY_COMPARE(d->field()->errorText().value_or(QString()), QStringLiteral("\"Dora\" already exists."));
        QCOMPARE(posts().size(), 1);
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Dora", "Léa"}));
    }

    // A reload that fails keeps the store's lists: every tag keeps its name.
    void failedReloadKeepsTheLists()
    {
        AdminEntities *page = open();
        fx.backend->server().setBehaviour(kList, standin::Behaviour::answer(500, "{}"));
        EditItemDialog *d = addWith(page, QStringLiteral("Dora"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(fx.notice(), QStringLiteral("A server error occurred. Please try again later."));
        QCOMPARE(store().filterItems().size(), 10);
        QCOMPARE(store().getFilterNameByKey(QStringLiteral("flt-cat-home")), QStringLiteral("Home"));
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Léa"}));
        // A list that does not read is no empty list either.
        fx.backend->server().setBehaviour(kList, standin::Behaviour::answer(200, R"([{"keyFilter":1},2])"));
        clickCentre(action(page, QStringLiteral("Léa"), "edit"));
        QTRY_VERIFY(dialog());
        QTest::keyClicks(dialog()->field()->lineEdit(), QStringLiteral("h"));
        clickCentre(dialog()->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(store().filterItems().size(), 10);
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Léa"}));
    }

    // Lists that had failed are read again by the page (on opening, before
    // an addition); left during that read, the read ends with the page and
    // is no failure: nothing is told, and the failure held stays as it was.
    void leftDuringItsReload_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("on opening") << false;
        QTest::newRow("before an addition") << true;
    }
    void leftDuringItsReload()
    {
        QFETCH(bool, adding);
        const QString held = QStringLiteral("A server error occurred. Please try again later.");
        QPointer<AdminEntities> page;
        if (adding)
            page = open();
        store().setFilterItemsFailed(held);
        fx.backend->server().setBehaviour(kList, hbtest::tricklingReply());
        if (adding) {
            EditItemDialog *d = addWith(page, QStringLiteral("Dora"));
            clickCentre(d->submitButton());
        } else {
            page = fx.open(new AdminEntities);
        }
        QTRY_COMPARE(hbtest::requestsUnderWay(kList), 1);
        fx.nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(page.isNull());
        QTRY_COMPARE(hbtest::requestsUnderWay(kList), 0);
        QTest::qWait(50);
        QCOMPARE(fx.notice(), QString());
        QCOMPARE(store().filterItemsFailure(), held);
        QCOMPARE(store().filterItems().size(), 10);
        QVERIFY(posts().isEmpty());
        fx.backend->server().clearBehaviours();
    }

    // The section's load waits (queued behind busy connections, or silent
    // on the wire): the note says so under the loader, and its Back leaves
    // the section, which ends the read.
    void aReadThatWaitsOffersBack_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("width");
        QTest::newRow("queued, wide") << true << 1280;
        QTest::newRow("on the wire, narrow") << false << 560;
    }
    void aReadThatWaitsOffersBack()
    {
        QFETCH(bool, queued);
        QFETCH(int, width);
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(*fx.backend, queued, kLinks);
        QVERIFY(!busy || busy->ok());
        fx.nav = std::make_unique<Navigator>();
        fx.nav->resize(width, 800);
        auto *admin = new AdminPage(QStringLiteral("lists"));
        fx.nav->replaceAll(admin, Transition::none());
        fx.nav->show();
        QTRY_VERIFY(qobject_cast<AdminEntities *>(admin->sectionPage()));
        QPointer<AdminEntities> page = static_cast<AdminEntities *>(admin->sectionPage());
        QTRY_COMPARE(hbtest::requestsUnderWay(kLinks), 1);
        QVERIFY(page->isLoading());
        hbtest::expectSlowNoteAfterWayOut(page, fx.nav.get());
        fx.screenshot(QStringLiteral("admin_entities_slow_read"), width);
        QVERIFY(hbtest::pressSlowWayOut(page));
        QTRY_VERIFY(!page);
        QTRY_COMPARE(hbtest::requestsUnderWay(kLinks), 0);
        QVERIFY(admin->sectionPageKey() != QStringLiteral("lists"));
        QVERIFY(!fx.nav->isNoticeShown());
        if (busy)
            QVERIFY(busy->releaseThenRead());
        // Queued, the read never went out.
        QCOMPARE(fx.backend->server().requestsTo(kLinks).size(), queued ? 0 : 1);
        fx.backend->server().clearBehaviour(kLinks);
    }

    void dimmedBins_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("archivedInParis");
        QTest::newRow("Home, used by documents") << "categories" << "Home" << false;
        QTest::newRow("Ben, used by documents and a member") << "persons" << "Ben" << false;
        // The store holds no archived document: the archive is read too.
        QTest::newRow("Paris, used by an archived document only") << "locations" << "Paris" << true;
    }
    void dimmedBins()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, archivedInParis);
        if (archivedInParis)
            fx.backend->withData([](standin::FamilyData &d) {
                for (Json &doc : d.docs)
                    if (doc.value("keyDoc", "") == "doc-012")
                        doc["locationsKey"] = Json::array({"flt-loc-paris"});
            });
        AdminEntities *page = open();
        QVERIFY(!action(page, value, "linkedDocs") || !archivedInParis);
        page->selectTab(int(AdminEntities::types().indexOf(type)));
        QAbstractButton *bin = action(page, value, "delete");
        QVERIFY(bin);
        QVERIFY(bin->property("dimmed").toBool());
        QCOMPARE(bin->toolTip(), QStringLiteral("Can't be deleted: used by documents or members."));
        clickCentre(bin);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Can't be deleted: used by documents or members."));
        QTest::qWait(50);
        QCOMPARE(fx.backend->server().requestCount(), 0);
        QVERIFY(!dialog());
    }

    void linkedDocumentsOpenHome()
    {
        AdminEntities *page = open();
        clickCentre(tab(page, "locations"));
        QAbstractButton *docs = action(page, QStringLiteral("Lyon"), "linkedDocs");
        QVERIFY(docs);
        QCOMPARE(docs->property("count").toInt(), 3);
        QCOMPARE(docs->toolTip(), QStringLiteral("View linked documents"));
        QVERIFY(!action(page, QStringLiteral("Paris"), "linkedDocs"));
        clickCentre(docs);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(fx.nav->top()));
        QCOMPARE(static_cast<Dashboard2Page *>(fx.nav->top())->keyDocAI(),
                 (QStringList{"doc-002-ai", "doc-003-ai", "doc-010-ai"}));
        QCOMPARE(fx.nav->depth(), 1);
        QCOMPARE(fx.nav->lastTransitionMs(), 400);
        fx.screenshot(QStringLiteral("admin_entities_lyon_home"), 1280);
    }

    void linkedMembers_data()
    {
        QTest::addColumn<bool>("benKnown");
        QTest::addColumn<QString>("names");
        QTest::newRow("known") << true << "Ben Martin";
        QTest::newRow("not in the store") << false << "User Not Found";
    }
    void linkedMembers()
    {
        QFETCH(bool, benKnown);
        QFETCH(QString, names);
        if (!benKnown) {
            QList<UserModel> users = store().users();
            users.removeIf([](const UserModel &u) { return u.keyUser == QLatin1String("usr-ben"); });
            store().setUsers(users);
        }
        AdminEntities *page = open();
        QVERIFY(!action(page, QStringLiteral("Ana"), "linkedUsers"));
        QAbstractButton *people = action(page, QStringLiteral("Ben"), "linkedUsers");
        QVERIFY(people);
        QCOMPARE(people->property("count").toInt(), 1);
        clickCentre(people);
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(fx.nav->top()));
        auto *shown = static_cast<ConfirmMessageWidget *>(fx.nav->top());
        QCOMPARE(shown->titleWidget()->text(), QStringLiteral("View linked users"));
        QCOMPARE(shown->messageWidget()->text(),
                 QStringLiteral("Users associated with the person tag in the Family Settings:\n") + names);
        QVERIFY(!shown->isDanger());
        clickCentre(shown->confirmButton());
        QTRY_COMPARE(fx.nav->top(), page->parentWidget());
    }

    void deletes()
    {
        AdminEntities *page = open();
        clickCentre(tab(page, "locations"));
        QAbstractButton *bin = action(page, QStringLiteral("Paris"), "delete");
        QVERIFY(bin && !bin->property("dimmed").toBool());
        QCOMPARE(bin->toolTip(), QStringLiteral("Delete"));
        // Dismissed: nothing sent.
        clickCentre(bin);
        QTRY_VERIFY(fx.nav->top() != page->parentWidget());
        QWidget *question = fx.nav->top();
        QCOMPARE(question->findChild<GuestText *>(QStringLiteral("questionText"))->text(),
                 QStringLiteral("Do you want to delete \"Paris\"?"));
        clickCentre(question->findChild<QAbstractButton *>(QStringLiteral("questionCancel")));
        QTRY_COMPARE(fx.nav->top(), page->parentWidget());
        QCOMPARE(fx.backend->server().requestCount(), 0);
        // Confirmed: the spinner while the delete runs, then the list again.
        const QByteArray path = "/api/app/deleteFilterItem/flt-loc-paris";
        fx.backend->server().setBehaviour(path, standin::Behaviour::holdRoute());
        clickCentre(action(page, QStringLiteral("Paris"), "delete"));
        QTRY_VERIFY(fx.nav->top() != page->parentWidget());
        clickCentre(fx.nav->top()->findChild<QAbstractButton *>(QStringLiteral("questionConfirm")));
        QTRY_COMPARE(fx.backend->server().requestsTo(path).size(), 1);
        QCOMPARE(fx.backend->server().requestsTo(path)[0].method, QByteArray("GET"));
        QVERIFY(page->isLoading());
        QVERIFY(hbtest::shown(page, QStringLiteral("loading")));
        QVERIFY(!values(page).contains(QStringLiteral("Lyon")));
        QSignalSpy ready(page, &AdminEntities::ready);
        fx.backend->server().release(path);
        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(!page->isLoading());
        QCOMPARE(values(page), QStringList{"Lyon"});
        QCOMPARE(fx.backend->server().requests().last().path(), kList);
        QCOMPARE(tab(page, "locations")->accessibleName(), QStringLiteral("Locations 1"));
    }

    // A deletion that waits shows the section's loader, whose note offers
    // Back after WayOut::afterMs: the section goes, the deletion goes on
    // without it and its end is told by name, and the lists follow what the
    // service holds.
    void aDeletionLeftThroughTheNoteGoesOnAndIsTold()
    {
        fx.nav = std::make_unique<Navigator>();
        fx.nav->resize(1280, 800);
        auto *admin = new AdminPage(QStringLiteral("lists"));
        fx.nav->replaceAll(admin, Transition::none());
        fx.nav->show();
        QTRY_VERIFY(qobject_cast<AdminEntities *>(admin->sectionPage()));
        QPointer<AdminEntities> page = static_cast<AdminEntities *>(admin->sectionPage());
        QTRY_VERIFY(!page->isLoading());
        clickCentre(tab(page, "locations"));
        const QByteArray path = "/api/app/deleteFilterItem/flt-loc-paris";
        fx.backend->server().setBehaviour(path, standin::Behaviour::holdRoute());
        clickCentre(action(page, QStringLiteral("Paris"), "delete"));
        QTRY_VERIFY(fx.nav->top() != admin);
        clickCentre(fx.nav->top()->findChild<QAbstractButton *>(QStringLiteral("questionConfirm")));
        QTRY_COMPARE(fx.backend->server().requestsTo(path).size(), 1);
        hbtest::expectSlowNoteAfterWayOut(page, fx.nav.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(hbtest::pressSlowWayOut(page));
        QTRY_VERIFY(!page);
        QVERIFY(admin->sectionPageKey() != QStringLiteral("lists"));
        QVERIFY(!fx.nav->isNoticeShown());
        QCOMPARE(fx.backend->server().release(path), 1);
        QTRY_COMPARE(fx.notice(), QStringLiteral("The deletion of the list entry \u201CParis\u201D: done."));
        QTRY_VERIFY(std::none_of(store().filterItems().cbegin(), store().filterItems().cend(),
                                 [](const FilterItemModel &f) { return f.keyFilter == QLatin1String("flt-loc-paris"); }));
        fx.backend->server().clearBehaviour(path);
    }

    void failedDeleteIsTold()
    {
        fx.backend->server().setBehaviour("/api/app/deleteFilterItem/*",
                                         standin::Behaviour::answer(200, R"({"error":true,"message":"[MSG058]"})"));
        AdminEntities *page = open();
        clickCentre(tab(page, "locations"));
        clickCentre(action(page, QStringLiteral("Paris"), "delete"));
        QTRY_VERIFY(fx.nav->top() != page->parentWidget());
        clickCentre(fx.nav->top()->findChild<QAbstractButton *>(QStringLiteral("questionConfirm")));
        QTRY_VERIFY(!fx.notice().isEmpty());
        QVERIFY(!fx.notice().contains(QLatin1String("[MSG058]")));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(fx.backend->server().requestsTo(kList).size(), 0);
        QCOMPARE(values(page), (QStringList{"Lyon", "Paris"}));
    }

    void search()
    {
        AdminEntities *page = open();
        QVERIFY(!hbtest::shown(page, QStringLiteral("clearSearch")));
        QTest::keyClicks(page->searchEdit(), QStringLiteral(" BE "));
        QVERIFY(hbtest::shown(page, QStringLiteral("clearSearch")));
        QCOMPARE(page->searchText(), QStringLiteral("be"));
        QCOMPARE(values(page), QStringList{"Ben"});
        QCOMPARE(tab(page, "persons")->accessibleName(), QStringLiteral("People 3"));
        page->searchEdit()->setText(QStringLiteral("éa"));
        QCOMPARE(values(page), QStringList{"Léa"});
        page->searchEdit()->setText(QStringLiteral("zz"));
        QVERIFY(values(page).isEmpty());
        auto *newButton = hbtest::shown<GuestPrimaryButton>(page, QStringLiteral("newButton"));
        QVERIFY(newButton);
        QCOMPARE(newButton->accessibleName(), QStringLiteral("New Person"));
        clickCentre(newButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->accessibleName(), QStringLiteral("New Person"));
        fx.nav->pop();
        QTRY_COMPARE(fx.nav->top(), page->parentWidget());
        // Another tab clears the search.
        clickCentre(tab(page, "categories"));
        QCOMPARE(page->searchEdit()->text(), QString());
        QCOMPARE(values(page).size(), page->list(QStringLiteral("categories")).size());
        QVERIFY(values(page).contains(QStringLiteral("Home")));
    }

    // Lower-cased values by UTF-16 code unit: "é" comes after "z".
    void sortsByCodeUnit()
    {
        QList<FilterItemModel> items;
        for (const char *v : {"Émile", "zoé", "Zoe", "adam"}) {
            FilterItemModel item = newFilterItemModel();
            item.keyFilter = QStringLiteral("k-") + QString::fromUtf8(v);
            item.type = QStringLiteral("persons");
            item.value = QString::fromUtf8(v);
            items.append(item);
        }
        FilterItemModel odd = items[0];
        odd.keyFilter = QStringLiteral("k-odd");
        odd.type = QStringLiteral("other");
        items.append(odd);
        store().setFilterItems(items);
        AdminEntities *page = open();
        QCOMPARE(values(page), (QStringList{"adam", "Zoe", "zoé", "Émile"}));
        QCOMPARE(tab(page, "persons")->accessibleName(), QStringLiteral("People 4"));
    }

    void breakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("texts");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << false << 1;
        QTest::newRow("600") << 600 << true << 1;
        // The column's 20 px sides: 639 px of room, then 640.
        QTest::newRow("679") << 679 << true << 1;
        QTest::newRow("680") << 680 << true << 2;
        QTest::newRow("1280") << 1280 << true << 2;
    }
    void breakpoints()
    {
        QFETCH(int, width);
        QFETCH(bool, texts);
        QFETCH(int, columns);
        AdminEntities *page = open(QSize(width, 800));
        QCOMPARE(hbtest::shown(page, QStringLiteral("addButton"))->property("textShown").toBool(), texts);
        QCOMPARE(tab(page, "persons")->property("labelShown").toBool(), true);
        QCOMPARE(tab(page, "categories")->property("labelShown").toBool(), texts);
        QWidget *ana = card(page, QStringLiteral("Ana"));
        QWidget *ben = card(page, QStringLiteral("Ben"));
        QCOMPARE(ana->y() == ben->y() ? 2 : 1, columns);
        if (columns == 2)
            QCOMPARE(ben->x() - ana->x() - ana->width(), 10);
        fx.screenshot(QStringLiteral("admin_entities"), width);
        // Resized across the breakpoint.
        fx.nav->resize(width < 600 ? 700 : 560, 800);
        QCoreApplication::processEvents();
        QCOMPARE(hbtest::shown(page, QStringLiteral("addButton"))->property("textShown").toBool(), width < 600);
        QCOMPARE(tab(page, "locations")->property("labelShown").toBool(), width < 600);
    }

    // As a new member would: a person added, renamed and deleted, then the
    // documents of a place.
    void grandmaRoad()
    {
        AdminEntities *page = open();
        EditItemDialog *d = addWith(page, QStringLiteral("Grandma"));
        clickCentre(d->submitButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Grandma", "Léa"}));
        clickCentre(action(page, QStringLiteral("Grandma"), "edit"));
        QTRY_VERIFY(dialog());
        dialog()->field()->lineEdit()->selectAll();
        QTest::keyClicks(dialog()->field()->lineEdit(), QStringLiteral("Granny"));
        QTest::keyClick(dialog()->field()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QCOMPARE(values(page), (QStringList{"Ana", "Ben", "Granny", "Léa"}));
        clickCentre(action(page, QStringLiteral("Granny"), "delete"));
        QTRY_VERIFY(fx.nav->top() != page->parentWidget());
        clickCentre(fx.nav->top()->findChild<QAbstractButton *>(QStringLiteral("questionConfirm")));
        QTRY_COMPARE(values(page), (QStringList{"Ana", "Ben", "Léa"}));
        QCOMPARE(store().filterItems().size(), 10);
        clickCentre(tab(page, "locations"));
        clickCentre(action(page, QStringLiteral("Lyon"), "linkedDocs"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(fx.nav->top()));
    }

    void labels()
    {
        QCOMPARE(hbtest::labelCodes(AdminEntities::labelsFR()), hbtest::labelCodes(AdminEntities::labelsEN()));
        QCOMPARE(hbtest::labelCodes(AdminEntities::labelsES()), hbtest::labelCodes(AdminEntities::labelsEN()));
        QCOMPARE(AdminEntities::getName(QStringLiteral("other")), QStringLiteral("other"));
        QCOMPARE(AdminEntities::translate(QStringLiteral("new_other")), QStringLiteral("Error: new_other"));
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(AdminEntities::translate(QStringLiteral("delete_confirm")), QStringLiteral("Voulez-vous supprimer «\u00A0{value}\u00A0»\u00A0?"));
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(AdminEntities::translate(QStringLiteral("add")), QStringLiteral("Error: add"));
    }

    void screenshots_data() { hbtest::addDesignRows({QSize(1280, 800), QSize(560, 800)}); }
    void screenshots()
    {
        const QSize size = fx.signInForScreenshot();
        AdminEntities *page = open(size);
        fx.screenshot(QStringLiteral("admin_entities"), size.width());
        clickCentre(action(page, values(page).first(), "edit"));
        QTRY_VERIFY(dialog());
        fx.screenshot(QStringLiteral("admin_entities_dialog"), size.width());
    }
};

QTEST_MAIN(TestAdminEntities)
#include "test_admin_entities.moc"
