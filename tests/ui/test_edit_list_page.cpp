// The list picker against the stand-in: the search's available entries, count
// and create tile; Enter on an exact match, on a chosen item and on a blank
// text; creating an item (what is posted, the session's lists, failures);
// the chips, "Remove all" and unknown keys; Done, Close, Esc and Ctrl+S; the
// label tables.
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "app/doc/doc_editor_kit.h"
#include "app/doc/edit_list2_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/doc_editor_fixture.h"
#include "support/text_fit.h"

using namespace editorfixture;

namespace {
// Builds one list entry of the session's current family. The family key is read from the store at
// the moment of the call, so a session must be signed in first; init() signs in before it seeds
// for this reason.
FilterItemModel item(const QString &key, const QString &type, const QString &value)
{
    FilterItemModel m;
    m.keyFilter = key;
    m.keyFamily = store().currentFamily().keyFamily;
    m.type = type;
    m.value = value;
    return m;
}

// Persons: Alice, "Bob " (a trailing space), Malice, Zoe, Élodie; one
// category, Insurance, and another, Taxes.
void seedLists()
{
    // Replaces the session's lists, so a test can count from known numbers: with Alice chosen, a
    // persons page has four names left to offer. "Malice" contains "alice" and "Bob " keeps its
    // space, which lets one search tell an exact match from a partial one.
    store().setFilterItems({
        item(QStringLiteral("p-alice"), QStringLiteral("persons"), QStringLiteral("Alice")),
        item(QStringLiteral("p-bob"), QStringLiteral("persons"), QStringLiteral("Bob ")),
        item(QStringLiteral("c-ins"), QStringLiteral("categories"), QStringLiteral("Insurance")),
        item(QStringLiteral("p-malice"), QStringLiteral("persons"), QStringLiteral("Malice")),
        item(QStringLiteral("p-zoe"), QStringLiteral("persons"), QStringLiteral("Zoe")),
        item(QStringLiteral("p-elodie"), QStringLiteral("persons"), QStringLiteral("Élodie")),
        item(QStringLiteral("c-tax"), QStringLiteral("categories"), QStringLiteral("Taxes")),
    });
}

// Reads the names from the page's own list of offers, in order. searchOffers compares the same
// expected names with the chips on screen, so the list and the drawing are checked separately.
QStringList availableNames(EditList2Page *page)
{
    QStringList names;
    for (const auto &e : page->available())
        names << e.name;
    return names;
}

// Gives the accessible names of the chips with this object name, in child order. Hidden chips are
// left out, and isVisibleTo() judges visibility relative to root, whatever the state of root's own
// window.
QStringList chipNames(QWidget *root, const QString &name)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisibleTo(root))
            out << w->accessibleName();
    return out;
}

const QByteArray kPostPath = "/api/app/postFilterItem/";
} // namespace

// Each test starts from a fresh sign-in and seeded lists, opens a page through open(), drives it
// by keys and clicks, then reads the page, the store, the requests the test server received, or
// the outcome of the route.
class TestEditListPage : public QObject {
    Q_OBJECT

    Env env;
    // Holds the pages pushed by open(). The raw page pointers the tests use are good only while
    // the page is still on the navigator, so nothing may be read from one after the route has
    // ended.
    std::unique_ptr<Navigator> nav;
    // What the route gave back: done turns true when it ends, and value is empty when the page was
    // left without a result. An empty list is a result of its own and must not be confused with no
    // value.
    Outcome<QStringList> outcome;

    // Opens the page on a new navigator, with keys as the entries already chosen. The outcome is
    // cleared before its address is handed to awaitRoute(), because the member is shared by the
    // tests and would otherwise still hold the previous result.
    EditList2Page *open(const QString &type, const QStringList &keys, int width = 1100)
    {
        nav = makeNavigator(width);
        outcome = {};
        auto *page = new EditList2Page(QStringLiteral("People"), keys, type, 0xFF84C1FF, 0xD3000000);
        awaitRoute(nav->push<QStringList>(page, Transition::none()), &outcome);
        settle();
        return page;
    }

    // Replaces the search text key by key, so the page reacts to each intermediate text as it does
    // for a person typing. Clearing first lets a test call this twice without joining the two
    // texts, and the focus is left in the field.
    void type(EditList2Page *page, const QString &text)
    {
        page->searchField()->setFocus();
        page->searchField()->clear();
        QTest::keyClicks(page->searchField(), text);
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }
    void init()
    {
        // Qt Test runs init() before every test function and every data row; if this check fails,
        // the row's body does not run. The order matters: seedLists() reads the current family,
        // which the sign-in provides.
        QVERIFY(env.signIn());
        seedLists();
    }
    // Runs after every row, failed ones included, so the navigator of one row is gone before the
    // next row signs in.
    void cleanup() { nav.reset(); }
    void cleanupTestCase() { env.stop(); }

    // ---- what the search offers ----

    void searchOffers_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("createTile");
        // With an empty search the count is the number of names on offer ("4"); with a text it is
        // matches over offers ("1 / 4"). The chosen entry is in neither number.
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("names");
        // An empty string here means that the line is not shown at all.
        QTest::addColumn<QString>("noneLine");
        // Sorted by lower-cased code units: the accented name comes last.
        QTest::newRow("empty") << "" << false << "4"
                               << QStringList{"Bob ", "Malice", "Zoe", "Élodie"} << "";
        // Trimmed and without regard to case, the text equals the chosen "Alice", so no create
        // tile appears. Alice herself is not offered, and "Malice" contains "alice", which leaves
        // one match of four.
        QTest::newRow("alice between spaces") << "  alice " << false << "1 / 4" << QStringList{"Malice"} << "";
        // Only the typed text is trimmed, not the stored name: "bob" differs from "Bob " and so
        // may be created, yet it is still found inside it.
        QTest::newRow("trailing space never matches") << "bob" << true << "1 / 4" << QStringList{"Bob "} << "";
        // Both Alice and Malice contain "lic", but Alice is already chosen, so one match is left.
        // No name equals "lic", hence the tile.
        QTest::newRow("inside two names") << "lic" << true << "1 / 4" << QStringList{"Malice"} << "";
        QTest::newRow("no match") << "xyz" << true << "0 / 4" << QStringList{}
                                  << "No match. Press Enter or + to create it.";
    }
    void searchOffers()
    {
        QFETCH(QString, search);
        QFETCH(bool, createTile);
        QFETCH(QString, count);
        QFETCH(QStringList, names);
        QFETCH(QString, noneLine);
        // Alice is chosen: not offered, but still an exact match.
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-alice")});
        type(page, search);
        QCOMPARE(bool(shown(page, QStringLiteral("createTile"))), createTile);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("availableCount"))->text(), count);
        QCOMPARE(availableNames(page), names);
        QCOMPARE(chipNames(page, QStringLiteral("availableChip")), names);
        QLabel *none = shown<QLabel>(page, QStringLiteral("noneLine"));
        // A hidden line gives a null pointer and is compared as an empty string, which is what the
        // rows without a message expect.
        QCOMPARE(none ? none->text() : QString(), noneLine);
    }

    void noMatchLineStandsWhole_data()
    {
        // Supplies the "width" and "language" columns fetched by the test.
        hbtest::addWidthLanguageRows();
    }
    // The line that says nothing matches stands whole on one line at both
    // widths, in every language.
    void noMatchLineStandsWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        // The language is set before the page is opened, so the page is built with that language's
        // texts.
        store().setLanguage(language);
        EditList2Page *page = open(QStringLiteral("persons"), {}, width);
        nav->resize(width, 720);
        type(page, QStringLiteral("xyz"));
        settle();
        QLabel *none = shown<QLabel>(page, QStringLiteral("noneLine"));
        QVERIFY(none);
        QCOMPARE(none->text(), EditList2Page::t(QStringLiteral("no_match")));
        // Describes how the label's text is cut; an empty string means that it stands whole. The
        // description doubles as the failure message.
        const QString cut = hbtest::labelCut(none);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        // It is read on one line where the row has room for it, not folded
        // into a narrow column.
        QVERIFY2(none->height() < 2 * none->fontMetrics().lineSpacing(), qPrintable(QString::number(none->width())));
        screenshot(nav.get(), QStringLiteral("EditList2Page-no-match"));
    }

    void createTileNamesTheTrimmedText()
    {
        EditList2Page *page = open(QStringLiteral("persons"), {});
        // The seeded name is "Bob " with its space, so "bob" is no exact match and the tile is
        // there to be read.
        type(page, QStringLiteral("bob"));
        QCOMPARE(shown(page, QStringLiteral("createTile"))->accessibleName(), QStringLiteral("Create the person « bob »"));
        screenshot(nav.get(), QStringLiteral("EditList2Page-create"));
    }

    void nothingLeftToChoose()
    {
        // Emptying the lists makes both sides of the page empty: nothing to offer and nothing
        // chosen. "Remove all" must then be hidden, and the count is a bare "0" because there is
        // no search text.
        store().setFilterItems({});
        EditList2Page *page = open(QStringLiteral("locations"), {});
        QCOMPARE(shown<QLabel>(page, QStringLiteral("availableCount"))->text(), QStringLiteral("0"));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("noneLine"))->text(), QStringLiteral("All your locations are selected."));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("emptyHint"))->text(),
                 QStringLiteral("No location yet. Pick below or type a name."));
        QCOMPARE(page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->text(), QStringLiteral("No locations"));
        QVERIFY(!shown(page, QStringLiteral("clearAll")));
    }

    // Lists the session could not read are not an empty list: the reason
    // stands in place of the "all selected" line, and lists read later
    // fill the page.
    void listsThatFailedToLoadSayWhy()
    {
        // The seeded entries must go first: the page has to meet an empty list together with a
        // failed read, the case that could be mistaken for "all selected".
        store().setFilterItems({});
        env.backend.server().setBehaviour("/api/app/getFilterItems/*", standin::Behaviour::answer(500, "{}"));
        QVERIFY(!hbtest::awaitTask(AppService().refreshFilterItems()).ok);
        EditList2Page *page = open(QStringLiteral("persons"), {});
        QVERIFY(!shown(page, QStringLiteral("noneLine")));
        auto *failed = shown<QLabel>(page, QStringLiteral("availableFailed"));
        QVERIFY(failed);
        QCOMPARE(failed->text(), AppService().translate(QStringLiteral("[SERVER_ERROR]")));
        // The second read happens while the page stays open, so the last checks prove that the
        // page follows the session's lists without being opened again. The names come from the
        // test server's answer, not from seedLists().
        env.backend.server().clearBehaviours();
        QVERIFY(hbtest::awaitTask(AppService().refreshFilterItems()).ok);
        settle();
        QVERIFY(!shown(page, QStringLiteral("availableFailed")));
        QVERIFY(!page->available().isEmpty());
    }

    // ---- submitting the search text ----

    void enterChoosesTheExactMatch()
    {
        // Zoe is chosen beforehand to show that a new choice is added at the end and does not
        // replace or reorder what was there.
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-zoe")});
        type(page, QStringLiteral("  alice "));
        QVERIFY(!shown(page, QStringLiteral("createTile")));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QCOMPARE(page->selected(), (QStringList{"p-zoe", "p-alice"}));
        QCOMPARE(page->searchField()->text(), QString());
        QVERIFY(page->searchField()->hasFocus());
        QCOMPARE(chipNames(page, QStringLiteral("selectedChip")), (QStringList{"Zoe", "Alice"}));
        // Choosing an entry that exists is a local matter: no creation request may go out.
        QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 0);
    }

    void enterOnAChosenCategory()
    {
        // The same text is submitted twice. The first time it chooses Insurance and empties the
        // field; the second time it meets an entry already chosen, so the page gives a notice and
        // keeps both the text and the selection.
        EditList2Page *page = open(QStringLiteral("categories"), {QStringLiteral("c-tax")});
        type(page, QStringLiteral("  INSURANCE  "));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QCOMPARE(page->selected(), (QStringList{"c-tax", "c-ins"}));
        QCOMPARE(page->searchField()->text(), QString());

        type(page, QStringLiteral("  INSURANCE  "));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // value_or() turns a missing notice into an empty string, so the comparison fails with a
        // readable message instead of reading an empty optional.
        QCOMPARE(page->notice().value_or(QString()), QStringLiteral("Insurance is already selected."));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("notice"))->text(), QStringLiteral("Insurance is already selected."));
        QCOMPARE(page->searchField()->text(), QStringLiteral("  INSURANCE  "));
        QCOMPARE(page->selected(), (QStringList{"c-tax", "c-ins"}));
        screenshot(nav.get(), QStringLiteral("EditList2Page-notice"));
        // Any change of the text removes the notice.
        QTest::keyClick(page->searchField(), Qt::Key_Backspace);
        QVERIFY(!page->notice());
        QVERIFY(!shown(page, QStringLiteral("notice")));
    }

    void blankSubmissionIsRefused()
    {
        EditList2Page *page = open(QStringLiteral("persons"), {});
        // Three spaces trim to nothing, so there is neither an entry to find nor a value to
        // create; the text is refused before a request is made.
        type(page, QStringLiteral("   "));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QCOMPARE(page->notice().value_or(QString()), QStringLiteral("Please enter a valid person."));
        QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 0);
        QTest::keyClicks(page->searchField(), QStringLiteral("a"));
        QVERIFY(!page->notice());
    }

    void sameNameInTwoCasesChoosesTheFirst()
    {
        // Lower-cased, "ana", "Ana" and the typed "ANA" are all equal, so both entries are exact
        // matches. The one that comes first in the session's lists wins, and "+" submits the text
        // just as Enter does.
        store().setFilterItems({item(QStringLiteral("p-1"), QStringLiteral("persons"), QStringLiteral("ana")),
                                item(QStringLiteral("p-2"), QStringLiteral("persons"), QStringLiteral("Ana"))});
        EditList2Page *page = open(QStringLiteral("persons"), {});
        type(page, QStringLiteral("ANA"));
        QTest::mouseClick(shown(page, QStringLiteral("plus")), Qt::LeftButton);
        QCOMPARE(page->selected(), QStringList{"p-1"});
    }

    // ---- creating an item ----

    void createPostsTheTrimmedValue()
    {
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-bob")});
        const qsizetype before = store().filterItems().size();
        // Only the outer spaces are dropped; the two spaces between the names must reach the
        // service as typed.
        type(page, QStringLiteral("  Marie  Curie "));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // The key press is handled within keyClick(), so the busy state can be checked before the
        // event loop delivers the answer. While it lasts, the field is read-only and Done is
        // disabled.
        QVERIFY(page->isBusy());
        QVERIFY(page->searchField()->isReadOnly());
        QVERIFY(!shown(page, QStringLiteral("done"))->isEnabled());
        QTRY_VERIFY(!page->isBusy());

        const auto posts = env.backend.server().requestsTo(kPostPath);
        QCOMPARE(posts.size(), 1);
        QVERIFY2(posts[0].body.contains(R"("value":"Marie  Curie")"), posts[0].body.constData());
        QCOMPARE(QString::fromStdString(posts[0].json()["type"].get<std::string>()), QStringLiteral("persons"));
        QCOMPARE(QString::fromStdString(posts[0].json()["keyFamily"].get<std::string>()),
                 store().currentFamily().keyFamily);
        // The key is already part of the request. The same key must turn up in the session's lists
        // and in the selection, or the chosen entry would not be the one the service stored.
        const QString newKey = QString::fromStdString(posts[0].json()["keyFilter"].get<std::string>());
        QCOMPARE(newKey.size(), 36);

        // Appended to the session's lists and chosen at once.
        QCOMPARE(store().filterItems().size(), before + 1);
        QCOMPARE(store().filterItems().last().keyFilter, newKey);
        QCOMPARE(store().filterItems().last().value, QStringLiteral("Marie  Curie"));
        QCOMPARE(page->selected(), (QStringList{"p-bob", newKey}));
        QCOMPARE(page->searchField()->text(), QString());
        QVERIFY(!page->searchField()->isReadOnly());
    }

    void failedCreation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // A creation can fail with status 200 as well: the "error" flag in the body decides, and
        // its message is shown trimmed.
        QTest::newRow("message") << 200 << QByteArray(R"({"error":true,"message":"  Not allowed.  "})")
                                 << "Not allowed.";
        // With no message to show, the page falls back to its own sentence, which names the
        // trimmed value: " Zed" becomes "Zed".
        QTest::newRow("empty message") << 200 << QByteArray(R"({"error":true,"message":""})")
                                       << "Could not create Zed. Check your connection and try again.";
        QTest::newRow("server error") << 500 << QByteArray("{}") << AppService().translate(QStringLiteral("[SERVER_ERROR]"));
    }
    void failedCreation()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        env.backend.server().setBehaviour(kPostPath, standin::Behaviour::answer(status, body));
        const QList<FilterItemModel> before = store().filterItems();
        EditList2Page *page = open(QStringLiteral("persons"), {});
        type(page, QStringLiteral(" Zed"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->notice().value_or(QString()), notice);
        // After a failure the field keeps the text exactly as typed, leading space included, and
        // the focus, so the member can try again at once. Neither the selection nor the session's
        // lists may have grown.
        QCOMPARE(page->searchField()->text(), QStringLiteral(" Zed"));
        QVERIFY(page->searchField()->hasFocus());
        QVERIFY(page->selected().isEmpty());
        QCOMPARE(store().filterItems().size(), before.size());
        QTest::keyClicks(page->searchField(), QStringLiteral("x"));
        QVERIFY(!page->notice());
    }

    // A value longer than a list holds (100 characters, counted in code
    // points), pasted and sent by Enter, "+" or the create tile, is refused
    // with the reason and left as typed; nothing is posted. 100 characters
    // are created whole.
    void overlongValueIsRefused_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("how"); // "enter", "plus" or "tile"
        QTest::addColumn<QString>("notice"); // empty: created
        // This letter lies outside the Basic Multilingual Plane and takes two UTF-16 units, so 100
        // of them have a QString size of 200. Counting with size() would wrongly refuse the last
        // row.
        const QString gothic = QString::fromUcs4(U"\U00010330");
        const QString en = QStringLiteral("An entry cannot be longer than 100 characters.");
        QTest::newRow("10000 characters, Enter") << "en" << QString(10000, u'M') << "enter" << en;
        QTest::newRow("101 characters, plus fr")
            << "fr" << QString(101, u'M') << "plus" << QStringLiteral("Une entrée ne peut pas dépasser 100 caractères.");
        QTest::newRow("101 letters of two units, tile es")
            << "es" << gothic.repeated(101) << "tile" << QStringLiteral("Una entrada no puede tener más de 100 caracteres.");
        QTest::newRow("100 letters of two units, Enter") << "en" << gothic.repeated(100) << "enter" << QString();
    }
    void overlongValueIsRefused()
    {
        QFETCH(QString, language);
        QFETCH(QString, pasted);
        QFETCH(QString, how);
        QFETCH(QString, notice);
        store().setLanguage(language);
        const qsizetype before = store().filterItems().size();
        EditList2Page *page = open(QStringLiteral("persons"), {});
        page->searchField()->setFocus();
        // The text arrives in a single change, unlike the key-by-key typing of type(). The field
        // must not shorten it either, since the refused rows expect the full text back.
        page->searchField()->insert(pasted); // as a paste gives it
        settle();
        if (how == u"enter")
            QTest::keyClick(page->searchField(), Qt::Key_Return);
        else
            QTest::mouseClick(shown(page, how == u"plus" ? QStringLiteral("plus") : QStringLiteral("createTile")),
                              Qt::LeftButton);
        QTRY_VERIFY(!page->isBusy());
        // An empty notice marks the row that must succeed: one entry chosen, its value stored
        // whole, one request sent. The checks below are for the refused rows only.
        if (notice.isEmpty()) {
            QCOMPARE(page->selected().size(), 1);
            QCOMPARE(store().filterItems().last().value, pasted);
            QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 1);
            return;
        }
        QCOMPARE(page->notice().value_or(QString()), notice);
        QLabel *shownNotice = shown<QLabel>(page, QStringLiteral("notice"));
        QVERIFY(shownNotice);
        QCOMPARE(shownNotice->text(), notice);
        QCOMPARE(page->searchField()->text(), pasted);
        QVERIFY(page->selected().isEmpty());
        QCOMPARE(store().filterItems().size(), before);
        // That nothing is sent cannot be waited for as a condition, so a stray request gets a
        // short time to arrive before the count is taken.
        QTest::qWait(50);
        QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 0);
        screenshot(nav.get(), QStringLiteral("EditList2Page-too-long"));
    }

    // Esc while an item is being created leaves at once. An item that went
    // out is still answered, and the session's lists take what the service
    // made; one still waiting for a connection is never sent.
    void escWhileCreatingLeavesAtOnce_data()
    {
        QTest::addColumn<bool>("queued"); // the connections taken before it is sent
        QTest::newRow("gone out") << false;
        QTest::newRow("not sent yet") << true;
    }
    void escWhileCreatingLeavesAtOnce()
    {
        QFETCH(bool, queued);
        // The test server keeps the request unanswered until release() is called, which leaves the
        // page busy for as long as the test needs.
        env.backend.server().setBehaviour(kPostPath, standin::Behaviour::holdRoute());
        // Counts on the sending side, so it also sees a request still waiting for a connection;
        // requestsTo() knows only those that reached the test server.
        const auto underWay = [&] { return hbtest::requestsUnderWay(kPostPath); };
        EditList2Page *page = open(QStringLiteral("persons"), {});
        // Becomes null when the page is destroyed, which may happen later than the end of the
        // route.
        QPointer<EditList2Page> alive(page);
        std::optional<hbtest::BusyConnections> busy;
        if (queued) {
            // Occupies the connections to the host before Enter is pressed. Taken any later, the
            // creation could already have gone out and the row would test the other case.
            busy.emplace(env.backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        }
        type(page, QStringLiteral("Zed"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QVERIFY(page->isBusy());
        // Done and Ctrl+S are inert while busy.
        QTest::keyClick(page->searchField(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!outcome.done);
        // Esc must come at a known point: in one row the creation is waiting in the queue, in the
        // other it has reached the test server.
        if (queued)
            QTRY_COMPARE(underWay(), 1);
        else
            QTRY_COMPARE(env.backend.server().requestsTo(kPostPath).size(), 1);
        QTest::keyClick(page->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
        // Taken after the page was left but before any answer is let through, so a later
        // difference can come only from the creation under test.
        const qsizetype items = store().filterItems().size();
        if (queued) {
            // Here the page must be gone while the connections are still taken. In the other row
            // it is expected to be gone only after the held answer was released.
            QTRY_VERIFY(!alive);
            // A read after the connections freed is answered; the item
            // waiting before it was dropped.
            QVERIFY(busy->releaseThenRead());
            QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 0);
        } else {
            QCOMPARE(env.backend.server().release(kPostPath), 1);
            QTRY_VERIFY(!alive);
        }
        settle();
        if (queued) {
            // Never sent: the session's lists stay as they were.
            QCOMPARE(store().filterItems().size(), items);
        } else {
            // The answer came to a closed screen: the session's lists hold
            // what the service holds, and the member is told by name.
            QTRY_COMPARE(store().filterItems().size(), items + 1);
            QCOMPARE(store().filterItems().last().value, QStringLiteral("Zed"));
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->noticeMessage(), QStringLiteral("The list entry \u201CZed\u201D: done."));
        }
    }

    // ---- the chosen items and leaving ----

    void removeAllThenDoneGivesAnEmptyList()
    {
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-alice"), QStringLiteral("p-zoe")});
        QCOMPARE(page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->text(), QStringLiteral("2 selected"));
        screenshot(nav.get(), QStringLiteral("EditList2Page-chosen"));
        QTest::mouseClick(shown(page, QStringLiteral("clearAll")), Qt::LeftButton);
        QVERIFY(page->selected().isEmpty());
        QVERIFY(page->isChanged());
        QTest::mouseClick(shown(page, QStringLiteral("done")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        // Done with nothing chosen returns an empty list, which tells the caller to clear the
        // field; leaving by Close or Esc gives no value at all.
        QVERIFY(outcome.value.has_value());
        QCOMPARE(*outcome.value, QStringList());
    }

    void unknownKeyIsShownAndReturned()
    {
        // No entry has the key "gone", for instance because it was deleted elsewhere. The page
        // must keep it in its place and hand it back, or opening the page and pressing Done would
        // silently lose data.
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("gone"), QStringLiteral("p-zoe")});
        QCOMPARE(chipNames(page, QStringLiteral("selectedChip")), (QStringList{"Unknown", "Zoe"}));
        QVERIFY(!page->isChanged());
        page->searchField()->setFocus();
        QTest::keyClick(page->searchField(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(outcome.done);
        // The fallback list differs from the expected one, so a route that ended without a value
        // fails the comparison.
        QCOMPARE(outcome.value.value_or(QStringList{"none"}), (QStringList{"gone", "p-zoe"}));
    }

    void removingAndChoosingAgainCountsAsAChange()
    {
        // The order counts: the same two keys go from Alice, Zoe to Zoe, Alice, and this alone
        // makes the page changed.
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-alice"), QStringLiteral("p-zoe")});
        QWidget *aliceChip = nullptr;
        // Chips are found by their "key" property, not by their text, since names may repeat or be
        // unknown.
        for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("selectedChip")))
            if (chip->property("key").toString() == QStringLiteral("p-alice"))
                aliceChip = chip;
        QVERIFY(aliceChip);
        QTest::mouseClick(aliceChip->findChild<QWidget *>(QStringLiteral("chipRemove")), Qt::LeftButton);
        QCOMPARE(page->selected(), QStringList{"p-zoe"});
        // Lets the page lay out its chips again after the removal; only then is Alice looked for
        // among the offers.
        settle();
        QWidget *offer = nullptr;
        for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("availableChip")))
            if (chip->isVisibleTo(page) && chip->property("key").toString() == QStringLiteral("p-alice"))
                offer = chip;
        QVERIFY(offer);
        QTest::mouseClick(offer, Qt::LeftButton);
        QCOMPARE(page->selected(), (QStringList{"p-zoe", "p-alice"}));
        QVERIFY(page->isChanged());
        QVERIFY(page->findChild<EditorChangeLine *>(QStringLiteral("changeLine"))->isOn());
        QVERIFY(page->searchField()->hasFocus());
    }

    void closeGivesNothing_data()
    {
        QTest::addColumn<bool>("useEsc");
        QTest::newRow("close button") << false;
        QTest::newRow("esc") << true;
    }
    void closeGivesNothing()
    {
        QFETCH(bool, useEsc);
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-zoe")});
        // Makes a change first, so the test shows that leaving this way discards it instead of
        // returning the emptied list.
        page->clearAll();
        if (useEsc) {
            page->searchField()->setFocus();
            QTest::keyClick(page->searchField(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(shown(page, QStringLiteral("close")), Qt::LeftButton);
        }
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.value);
        QCOMPARE(env.backend.server().requestsTo(kPostPath).size(), 0);
    }

    // ---- labels and look ----

    void labelTablesMatch()
    {
        const auto &en = EditList2Page::labelsEN();
        QCOMPARE(en.size(), 34);
        // The tables must have the same codes at the same positions, so a label added to one
        // language has to be added to the others at the same place, and the size above adjusted.
        for (const auto *table : {&EditList2Page::labelsFR(), &EditList2Page::labelsES()}) {
            QCOMPARE(table->size(), en.size());
            for (qsizetype i = 0; i < en.size(); ++i)
                QCOMPARE(table->at(i).code, en.at(i).code);
        }
        store().setLanguage(QStringLiteral("es"));
        QCOMPARE(EditList2Page::t(QStringLiteral("clear_all")), QStringLiteral("Quitar todo"));
        // There is no table for "de"; the lookup then gives "Error: " followed by the code.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(EditList2Page::t(QStringLiteral("selection")), QStringLiteral("Error: selection"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("dark en wide") << 0 << "en" << 1100;
        QTest::newRow("light fr narrow") << 2 << "fr" << 420;
        QTest::newRow("mint es") << 3 << "es" << 800;
    }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(int, width);
        store().setDesignIndex(design);
        store().setLanguage(language);
        // One known and one unknown key, so both kinds of chosen chip are in the picture.
        EditList2Page *page = open(QStringLiteral("persons"), {QStringLiteral("p-alice"), QStringLiteral("gone")}, width);
        // "o" is found in "Bob ", "Zoe" and "Élodie" but equals none of them, so the page shows
        // offers and the create tile together.
        type(page, QStringLiteral("o"));
        // Every visible button needs an accessible name for screen readers; a failure reports the
        // object name of the button that lacks one.
        for (QWidget *w : page->findChildren<QWidget *>())
            if (w->isVisibleTo(page) && qobject_cast<QAbstractButton *>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        screenshot(nav.get(), QStringLiteral("EditList2Page"));
    }
};

// Creates the application object and runs the private slots. The moc file has to be included after
// it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestEditListPage)
#include "test_edit_list_page.moc"
