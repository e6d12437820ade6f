// The documents tab of the home screen against the stand-in with the demo
// family signed in: the results header and its counts, the chips and the
// people row, the filter sheet with its live count, archive mode, the sort
// menu, the cards (titles, marks, the favourite and its rollback, opening),
// the grid that builds only what is in view, and screenshots.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "ui_base/change.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/doc_card.h"
#include "app/dashboard/doc_filter_sheet.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/dashboard/documents_tab_view.h"
#include "app/dashboard/home_widgets.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/image_reorder_page.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/doc_helpers.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/doc_favorite_setup.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/image_widget.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
// Reached through a function because the store is a process-wide singleton that init() resets
// before each test; the reference is fetched anew at each call and never kept.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = shown<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Null when no such chip is shown, which tests use both ways: to assert a chip's absence, and as a
// guard inside settle() while the tab is being rebuilt.
DocSelectChip *chip(QWidget *root, const QString &name)
{
    return shown<DocSelectChip>(root, name);
}

// A document of the fixture families, published on 2026-01-<day>.
DocModel fixtureDoc(const QString &key, int day)
{
    // Tests change single fields of the returned document afterwards, so the values set here are
    // the common ground: own author, a known type, a distinct date.
    DocModel d = newDocModel();
    d.keyDoc = key;
    // The filter's AI preset matches on this second key and not on keyDoc, as the "doc-001-ai"
    // entries used further down show.
    d.keyDocAI = key + QStringLiteral("-ai");
    // The signed-in user is the author, so a fixture marked private counts as the user's own
    // unless the test changes keyAuthor. This needs a session, so it is called after init() has
    // signed in.
    d.keyAuthor = MemoryDataProvider::instance().currentUser().keyUser;
    d.grokTypeDocument = QStringLiteral("receipt");
    // The date wraps so that many documents keep distinct times: day 19 gives 20 January 12:00,
    // day 30 gives 3 January 12:01, and day 399 gives 8 January 12:14. The pair repeats only from
    // 1680 on. The dereference holds because the fields stay in range.
    d.publishedDate = *DateTime::fromFields(2026, 1, 1 + (day % 28), 12, day / 28 % 60);
    return d;
}

// Allows a difference of one per channel, for rounding in the conversion from hue and lightness to
// RGB. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1;
}

// The keys of the documents the tab shows, in order.
QStringList resultKeys(const DocumentsTabView *view)
{
    // The order is that of the current sort, so comparing two of these lists also checks that the
    // order was kept.
    QStringList out;
    for (const DocModel &d : view->results())
        out.append(d.keyDoc);
    return out;
}

// A change made while home shows its passwords tab, and what the documents
// tab must show once back.
struct AwayChange {
    // Runs while the passwords tab is up, so it must work on the store alone and not on widgets of
    // the documents tab.
    std::function<void()> apply;
    // Must be false before apply has run; the test checks that first, since a condition already
    // true would prove nothing.
    std::function<bool(DocumentsTabView *)> shows;
};

// Compared whole with the path of each recorded request, so the trailing slash matters: without it
// countRequests() would find nothing.
const QByteArray kArchived = "/api/app/getDocsArchived/";
// Serves three uses that must agree: counting requests, setting the server's behaviour for the
// path, and releasing the replies held on it.
const QByteArray kFavorite = "/api/app/postDocFavorite/";
} // namespace

// Lets the struct travel through a test data column and QFETCH, which store values by meta type.
// The macro specialises a Qt template, so it has to stand outside the namespace above.
Q_DECLARE_METATYPE(AwayChange)

class TestDocumentsTab : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared by all the tests of the class: initTestCase() installs it as the application's secure
    // store and cleanupTestCase() takes it out again.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Owns the window and, through its stack, the pages. open() makes a new one for each test and
    // cleanup() destroys it, so page pointers do not outlive the test.
    std::unique_ptr<Navigator> nav;

    // Counts over the server's whole request log. A test whose page already made such a request
    // while opening must take the count first and compare the difference.
    int countRequests(const QByteArray &path)
    {
        int n = 0;
        for (const auto &r : backend.server().requests())
            if (r.path() == path)
                ++n;
        return n;
    }

    // Makes the window, shows home in it and returns once the page is ready and its first
    // favourites load is in. Store contents, language and design that a test wants from the start
    // are set before this call. `ai` is the preset of AI result keys the page starts with.
    Dashboard2Page *open(int width = 1280, int height = 800, QStringList ai = {})
    {
        // Assigning destroys the previous navigator with its pages, so any page pointer from an
        // earlier call is dead from here on.
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        // The favourites load of the start check replaces the store's
        // favourites: tests begin once it has.
        QSignalSpy favourites(&store(), &MemoryDataProvider::favoritesChanged);
        // Made only after the spy above is listening, so a favourites signal sent early in the
        // page's life is still counted.
        auto *page = new Dashboard2Page(std::move(ai));
        nav->replaceAll(page, Transition::none());
        nav->show();
        // QTRY_VERIFY returns from its function with no value on failure, which this
        // pointer-returning function can't do, so the lambda takes the return. A time-out
        // therefore marks the test as failed but open() still goes on and returns the page.
        [&] { QTRY_VERIFY(page->isReady()); }();
        [&] { QTRY_VERIFY(favourites.count() >= 1); }();
        // Lets work posted by the favourites signal run, so the caller does not start on a tab
        // that is about to be rebuilt.
        QCoreApplication::processEvents();
        return page;
    }

    // Null while the passwords tab shows, even though the documents tab still exists then: only a
    // shown view is found. The tests of switching tabs rely on this.
    DocumentsTabView *tab(Dashboard2Page *page) { return shown<DocumentsTabView>(page, QStringLiteral("documentsTab")); }

    // Null for a document outside the results and also for one scrolled out of view, whose card
    // the grid has not built. Tests look the card up again after a change instead of keeping the
    // pointer, because a rebuild may replace it.
    DocCard *card(Dashboard2Page *page, const QString &keyDoc)
    {
        DocumentsTabView *view = tab(page);
        if (!view || !view->grid())
            return nullptr;
        return qobject_cast<DocCard *>(view->grid()->item(keyDoc));
    }

    // Waits for a rebuild that leaves `check` true.
    template <typename F>
    bool settle(F check)
    {
        // Gives up after 200 rounds of at least 10 ms, so about two seconds. Events are processed
        // before the first check, so a condition that needs only posted work is met without any
        // wait. `check` runs many times, possibly in the middle of a rebuild, and must cope with
        // widgets that are missing.
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            if (check())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // Goes through the chip as a user would. It expects home to be alone on the stack, since depth
    // 2 is what tells that the sheet is up; null means that the sheet did not open or that another
    // kind of page is on top.
    DocFilterSheet *openSheet(Dashboard2Page *page)
    {
        QTest::mouseClick(chip(page, "filtersChip"), Qt::LeftButton);
        if (!settle([&] { return nav->depth() == 2; }))
            return nullptr;
        return qobject_cast<DocFilterSheet *>(nav->top());
    }

    // Looks inside one section only, so an equal label in another section can't be picked by
    // mistake. The label must match exactly, accents and case included; null when the section or
    // the chip is absent.
    DocSelectChip *facet(QWidget *sheet, const QString &section, const QString &label)
    {
        QWidget *box = shown(sheet, section);
        if (!box)
            return nullptr;
        for (DocSelectChip *c : box->findChildren<DocSelectChip *>())
            if (c->label() == label)
                return c;
        return nullptr;
    }

private slots:
    // These switches act on the whole process, so they are set once, before any page exists. The
    // service is started last: if that fails, QtTest runs none of the tests.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        // With motions instant, a test can compare end values, such as a card's scale, right after
        // the event that changes them.
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
    }
    // Runs before each test and leaves the demo family signed in with its documents already in the
    // store, so a test may replace or extend them before it calls open().
    void init()
    {
        MemoryDataProvider::resetForTests();
        // Drops replies that a previous test set to be held, refused or cut off, including those
        // of a test that failed before its own clean-up.
        backend.server().clearBehaviours();
        // Sets the version record to one that asks for no upgrade and carries no messages, so the
        // start check has nothing to put over the home screen.
        backend.withData([](standin::FamilyData &d) {
            d.versionFile = Json{{"version", "1.0.0+37"}, {"url", ""}, {"needToUpgrade", false}, {"messages", Json::array()}};
        });
        // A static setting of the page class, so it is given here, before open() creates the page.
        Dashboard2Page::setUpdateIntervalMs(0);
        hbtest::signInHome(backend, hbtest::stamp | hbtest::favorites);
    }
    // Runs after a failed test too. The window goes first, so that the pending work is ended when
    // no page of this test is left.
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
    }
    // Takes out the process-wide objects, among them the secure store that initTestCase()
    // installed.
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // ---- the results header ----

    void countsOfTwelveDocuments()
    {
        // Follows the count label through its forms: "12 documents" unfiltered, "0 of 12" and "12
        // of 12" while something filters, and the singular "1 document".
        QList<DocModel> docs;
        for (int i = 0; i < 12; ++i)
            docs.append(fixtureDoc(QStringLiteral("fx-%1").arg(i), i));
        store().setDocs(docs);
        Dashboard2Page *page = open();
        QCOMPARE(labelText(page, "resultsTitle"), QStringLiteral("Documents"));
        QCOMPARE(labelText(page, "resultsCount"), QStringLiteral("12 documents"));
        // The header offers to clear only when there is a filter or a query to clear.
        QVERIFY(!shown(page, "clearAll"));

        // A filter that keeps none.
        DocFilter none;
        // No fixture lists any person, so a key that matches nobody empties the results while the
        // store keeps its twelve documents.
        none.persons = QStringList{"nobody"};
        page->setFilter(none);
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("0 of 12"); }));
        QCOMPARE(labelText(page, "resultsTitle"), QStringLiteral("Documents"));
        QVERIFY(shown(page, "noResults"));
        QCOMPARE(labelText(page, "noResultsTitle"), QStringLiteral("No documents found"));
        nav->grab().save(hbtest::screenshotPath("documents_no_results", "dark", "en", 1280));

        // Clear all, from the header.
        QTest::mouseClick(shown(page, "clearAll"), Qt::LeftButton);
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("12 documents"); }));
        QVERIFY(!page->filter().isActive());
        QVERIFY(!shown(page, "noResults"));

        // A query counts as a filter; Clear all empties the search too.
        page->documentSearchEdit()->setText(QStringLiteral("  RECEIPT "));
        // The query is kept trimmed and in lower case, so "  RECEIPT " becomes "receipt", while
        // the edit keeps what was typed.
        QCOMPARE(page->documentQuery(), QStringLiteral("receipt"));
        // All twelve fixtures are receipts, so the query hides none, yet the label takes the "of"
        // form: the form depends on a filter being active and not on whether it removed anything.
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("12 of 12"); }));
        QTest::mouseClick(shown(page, "clearAll"), Qt::LeftButton);
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("12 documents"); }));
        // The edit belongs to the page and not to the filter, so it has to be emptied separately;
        // a leftover text would show a query that no longer applies.
        QCOMPARE(page->documentSearchEdit()->text(), QString());

        // One result, unfiltered.
        store().setDocs({docs.first()});
        // The store changes while home is open, so this also checks that the tab follows the store
        // without being opened again.
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("1 document"); }));
    }

    // An empty vault is not an empty result: it has its own card with a way to add the first
    // document, where a filter that keeps nothing shows "noResults".
    void emptyVaultKeepsTheFilterAndPrivateChips()
    {
        store().setDocs({});
        store().setFavorites({});
        Dashboard2Page *page = open();
        QVERIFY(shown(page, "emptyVault"));
        QCOMPARE(labelText(page, "emptyTitle"), QStringLiteral("Your family vault is ready"));
        QVERIFY(chip(page, "filtersChip"));
        QVERIFY(chip(page, "privateChip"));
        // With no document in the store there is no favourite to count, and the chip's own filter
        // is off, so nothing keeps it on the row.
        QVERIFY(!chip(page, "favoritesChip"));
        QVERIFY(!shown(page, "peopleRow"));
        QCOMPARE(shown(page, "addFirst")->accessibleName(), QStringLiteral("Add a document"));
        nav->grab().save(hbtest::screenshotPath("documents_empty", "dark", "en", 1280));
    }

    // The widths lie on either side of the compact limit, which gridMetrics places at 850, and
    // each language gives the text another length and other line breaks.
    void emptyVaultTextStandsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::newRow("1280 en") << 1280 << "en";
        QTest::newRow("800 en") << 800 << "en";
        QTest::newRow("1280 fr") << 1280 << "fr";
        QTest::newRow("800 fr") << 800 << "fr";
        QTest::newRow("1280 es") << 1280 << "es";
        QTest::newRow("800 es") << 800 << "es";
    }
    void emptyVaultTextStandsWhole()
    {
        // The text's wrapped lines at the label's width fit in the height
        // the label was given.
        QFETCH(int, width);
        QFETCH(QString, language);
        // Set before open() so that the label is laid out with this language's text from the
        // start.
        store().setLanguage(language);
        store().setDocs({});
        Dashboard2Page *page = open(width, 720);
        auto *label = shown<QLabel>(page, QStringLiteral("emptyText"));
        QVERIFY(label);
        // Compared with the page's own translation in each language; the exact wording is pinned
        // for English only.
        QCOMPARE(label->text(), Dashboard2Page::t(QStringLiteral("empty_text")));
        if (language == QLatin1String("en"))
            QCOMPARE(label->text(),
                     QStringLiteral("Add your first document: a photo, a scan or a PDF. The AI sorts it for you."));
        // The rectangle gets the label's real inner width and a height of 100000, so only the
        // width limits the text and the result is the height its wrapped lines need.
        // contentsRect() is used because the text can't use the label's margins.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                                                Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        QVERIFY2(needed.height() <= label->contentsRect().height(),
                 qPrintable(QStringLiteral("needs %1, given %2 at width %3")
                                .arg(needed.height())
                                .arg(label->contentsRect().height())
                                .arg(label->contentsRect().width())));
        // Word wrap breaks only between words, so a single word wider than the label would still
        // stick out sideways; the height check alone would miss that.
        QVERIFY(needed.width() <= label->contentsRect().width());
        nav->grab().save(hbtest::screenshotPath("documents_empty_text", "dark", language, width));
    }

    // ---- chips ----

    void filtersChipLabel()
    {
        // Five AI keys, of which only the first two belong to demo documents. The chips and the
        // results must therefore show different numbers: five keys in the preset, two documents
        // found.
        Dashboard2Page *page = open(1280, 800, QStringList{"doc-001-ai", "doc-002-ai", "a3", "a4", "a5"});
        // The preset counts as one filter however many keys it holds; the number of keys is on the
        // AI chip.
        QCOMPARE(chip(page, "filtersChip")->label(), QStringLiteral("Filters · 1"));
        QVERIFY(chip(page, "filtersChip")->isSelected());
        QCOMPARE(chip(page, "aiChip")->label(), QStringLiteral("AI results · 5"));
        QVERIFY(chip(page, "aiChip")->hasClosingMark());
        QCOMPARE(labelText(page, "resultsCount"), QStringLiteral("2 of 11"));
        QTest::mouseClick(chip(page, "aiChip"), Qt::LeftButton);
        // The chip exists only while the preset does, so a click on it removes the chip as well as
        // the filter.
        QVERIFY(settle([&] { return chip(page, "aiChip") == nullptr; }));
        QCOMPARE(chip(page, "filtersChip")->label(), QStringLiteral("Filters"));
        QVERIFY(!chip(page, "filtersChip")->isSelected());

        // Archive mode alone leaves the chip unselected.
        page->setArchive(true);
        // Waits for the banner as well as the flag: the filter changes at once, but the chips are
        // checked below, after the tab has been rebuilt.
        QVERIFY(settle([&] { return page->filter().archive && shown(page, "archiveBanner"); }));
        QCOMPARE(chip(page, "filtersChip")->label(), QStringLiteral("Filters"));
        QVERIFY(!chip(page, "filtersChip")->isSelected());
    }

    void favouritesAndTypeChips()
    {
        // The demo family has eleven active documents and one archived, so the totals here are out
        // of 11.
        Dashboard2Page *page = open();
        // Two demo favourites among the active documents.
        QCOMPARE(chip(page, "favoritesChip")->label(), QStringLiteral("Favorites 2"));
        QTest::mouseClick(chip(page, "favoritesChip"), Qt::LeftButton);
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("2 of 11"); }));
        // The chip stays while its filter is on, even with no favourite left.
        store().setFavorites({});
        // Emptying the store's favourites while their filter is on leaves nothing to show. If the
        // chip vanished with them, the user could not switch off the filter that hides everything.
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("0 of 11"); }));
        // At zero the number is left out: "Favorites", not "Favorites 0".
        QCOMPARE(chip(page, "favoritesChip")->label(), QStringLiteral("Favorites"));
        QVERIFY(chip(page, "favoritesChip")->isSelected());

        // At most five type chips, the most frequent first.
        page->clearAll();
        // Once the filter is off, nothing holds the chip in place any more. Waiting for it to go
        // also makes sure that the type chips read below belong to the new row.
        QVERIFY(settle([&] { return !chip(page, "favoritesChip"); }));
        const QList<DocSelectChip *> types = tab(page)->findChildren<DocSelectChip *>("typeChip");
        QCOMPARE(types.size(), 5);
        QCOMPARE(types.first()->label(), QStringLiteral("Medical"));
        // The count is optional; a missing one is read as 0 and fails the comparison.
        QCOMPARE(types.first()->count().value_or(0), 2);
        QTest::mouseClick(types.first(), Qt::LeftButton);
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("2 of 11"); }));
        // The filter holds the type's key, "medical", and not the translated label on the chip, so
        // it survives a change of language.
        QCOMPARE(page->filter().type, QStringList{"medical"});
    }

    // ---- people ----

    void peopleRowAvatars()
    {
        // A person is a filter item of type "persons"; documents point to it by key and the row
        // shows its value.
        FilterItemModel alice;
        alice.keyFilter = QStringLiteral("p-alice");
        alice.type = QStringLiteral("persons");
        alice.value = QStringLiteral("Alice");
        store().setFilterItems(QList<FilterItemModel>(store().filterItems()) << alice);
        QList<DocModel> docs = store().docs();
        // Exactly three documents get the person, which gives both the "(3)" in the avatar's name
        // and the "3 of 11" after the click.
        for (int i = 0; i < 3; ++i)
            docs[i].personsKey.append(QStringLiteral("p-alice"));
        store().setDocs(docs);
        Dashboard2Page *page = open();
        DocPersonAvatar *avatar = nullptr;
        for (DocPersonAvatar *a : page->findChildren<DocPersonAvatar *>("personAvatar"))
            if (a->name() == QLatin1String("Alice"))
                avatar = a;
        QVERIFY(avatar);
        // The number of documents is part of the accessible name, so a screen reader tells it
        // along with the person's name.
        QCOMPARE(avatar->accessibleName(), QStringLiteral("Alice (3)"));
        QVERIFY(!avatar->isSelected());
        QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("3 of 11"); }));
        QCOMPARE(page->filter().persons, QStringList{"p-alice"});

        // The person colour: one hue whatever the case, two lightnesses.
        QVERIFY(!GuestPalette::of(designs()[2]).isDark);
        QVERIFY(GuestPalette::of(designs()[0]).isDark);
        // The colours can be checked by hand: BC4E78 and 9B3B60 both have a hue of about 337, with
        // lightness near 52% and 42%. Passing true gives the darker one.
        QVERIFY(near(DocPersonAvatar::color(QStringLiteral("Alice"), false), QColor(0xBC, 0x4E, 0x78)));
        // The same person typed with another capital must keep the same colour, so the name's case
        // must not reach the hue.
        QVERIFY(near(DocPersonAvatar::color(QStringLiteral("alice"), false), QColor(0xBC, 0x4E, 0x78)));
        QVERIFY(near(DocPersonAvatar::color(QStringLiteral("Alice"), true), QColor(0x9B, 0x3B, 0x60)));
        QCOMPARE(DocPersonAvatar::color(QStringLiteral("Zadiv Viviz"), true).hslHue(), 191);
    }

    // ---- the filter sheet ----

    void sheetCountsLiveAndApplies()
    {
        // Follows a draft from the untouched sheet to the applied filter. Each choice recounts the
        // main button's label, while home keeps its own filter until the sheet is applied.
        Dashboard2Page *page = open();
        DocFilterSheet *sheet = openSheet(page);
        QVERIFY(sheet);
        QCOMPARE(sheet->mainLabel(), QStringLiteral("Show 11 documents"));
        // The accessible name is checked beside the visible label because both change with the
        // count and could drift apart.
        QCOMPARE(sheet->mainButton()->accessibleName(), QStringLiteral("Show 11 documents"));
        // Sections: people, categories, places, types, authors (no counts).
        for (const char *section : {"sectionPeople", "sectionCategories", "sectionLocations", "sectionTypes", "sectionAuthors"})
            QVERIFY2(shown(sheet, section), section);
        for (DocSelectChip *c : shown(sheet, "sectionAuthors")->findChildren<DocSelectChip *>())
            QVERIFY(!c->count());

        QTest::mouseClick(facet(sheet, "sectionPeople", "Léa"), Qt::LeftButton);
        // The first choice narrows eleven documents to the three of this person.
        QVERIFY(settle([&] { return sheet->mainLabel() == QLatin1String("Show 3 documents"); }));
        QCOMPARE(sheet->mainButton()->accessibleName(), QStringLiteral("Show 3 documents"));
        QTest::mouseClick(facet(sheet, "sectionCategories", "School"), Qt::LeftButton);
        // A choice in another section narrows further: the document must match the person and the
        // category, which leaves one of the three.
        QVERIFY(settle([&] { return sheet->mainLabel() == QLatin1String("Show 1 document"); }));
        QTest::mouseClick(facet(sheet, "sectionCategories", "Car"), Qt::LeftButton);
        // Waits on the draft because the label can't tell that the click was handled: it reads
        // "Show 1 document" both before and after the second category.
        QVERIFY(settle([&] { return sheet->draft().categories.size() == 2; }));
        QCOMPARE(sheet->mainLabel(), QStringLiteral("Show 1 document"));
        nav->grab().save(hbtest::screenshotPath("documents_filter_sheet", "dark", "en", 1280));
        // The home screen's filter is untouched until the sheet applies.
        QVERIFY(!page->filter().isActive());

        QTest::mouseClick(shown(sheet, "filterApply"), Qt::LeftButton);
        // Waits for the chip as well as the depth, because the chip's label is read next, also in
        // the failure message, and the tab may be in the middle of a rebuild.
        QVERIFY(settle([&] { return nav->depth() == 1 && chip(page, "filtersChip"); }));
        // Each chosen value counts here: one person and two categories make 3. The AI preset
        // differs, since its keys count together as one.
        QVERIFY2(settle([&] { return chip(page, "filtersChip")->label() == QStringLiteral("Filters · 3"); }),
                 qPrintable(chip(page, "filtersChip")->label()));
        QVERIFY(chip(page, "filtersChip")->isSelected());
        QCOMPARE(labelText(page, "resultsCount"), QStringLiteral("1 of 11"));
    }

    void sheetCancelAndReset()
    {
        Dashboard2Page *page = open();
        // Two conditions of different kinds, so that cancelling has something to preserve and
        // resetting has something to clear, the preset that no section of the sheet chose
        // included.
        DocFilter before;
        before.onlyPrivate = true;
        before.ai = QStringList{"doc-007-ai"};
        page->setFilter(before);
        QVERIFY(settle([&] { return chip(page, "privateChip") && chip(page, "privateChip")->isSelected(); }));

        // Cancel leaves everything as it was.
        DocFilterSheet *sheet = openSheet(page);
        QVERIFY(sheet);
        QCOMPARE(sheet->mainLabel(), QStringLiteral("Show 1 document"));
        auto *onlyPrivate = shown<DocSwitch>(sheet, "onlyPrivateSwitch");
        QVERIFY(onlyPrivate->isOn());
        QTest::mouseClick(onlyPrivate, Qt::LeftButton);
        // The switch changes only the sheet's draft; the comparison after cancelling shows that
        // none of it reached the page.
        QVERIFY(settle([&] { return !sheet->draft().onlyPrivate; }));
        QTest::mouseClick(shown(sheet, "filterCancel"), Qt::LeftButton);
        QVERIFY(settle([&] { return nav->depth() == 1; }));
        // Compares the whole filter, so a field that the sheet touched by accident would show up
        // too.
        QCOMPARE(page->filter(), before);

        // Reset empties the draft, the AI preset included; applied in
        // archive mode, the tab goes back to the active documents.
        page->setArchive(true);
        QVERIFY(settle([&] { return page->filter().archive; }));
        sheet = openSheet(page);
        QVERIFY(sheet);
        QTest::mouseClick(shown(sheet, "filterReset"), Qt::LeftButton);
        QVERIFY(settle([&] { return sheet->mainLabel() == QLatin1String("Show 11 documents"); }));
        // Archive mode is a field of the same filter, so resetting the draft clears it, and the
        // sheet's count goes from the archived documents to the eleven active ones.
        QVERIFY(!sheet->draft().archive);
        QTest::mouseClick(shown(sheet, "filterApply"), Qt::LeftButton);
        QVERIFY(settle([&] { return nav->depth() == 1 && !page->filter().archive; }));
        // Equal to a default filter in every field, with no trace of the preset or the private
        // switch.
        QCOMPARE(page->filter(), DocFilter());
        QVERIFY(settle([&] { return labelText(page, "resultsCount") == QLatin1String("11 documents"); }));
    }

    void sheetCountsArchivedDocumentsInArchiveMode()
    {
        // The sheet counts the documents of the mode that home is in: one archived document here,
        // against eleven in the active mode.
        Dashboard2Page *page = open();
        page->setArchive(true);
        QVERIFY(settle([&] { return page->filter().archive; }));
        DocFilterSheet *sheet = openSheet(page);
        QVERIFY(sheet);
        QCOMPARE(sheet->mainLabel(), QStringLiteral("Show 1 document"));
        // Sections come from the active documents.
        QVERIFY(shown(sheet, "sectionLocations"));
        // Leaves the sheet without applying it.
        nav->pop();
    }

    // ---- archive mode ----

    void archiveModeFetchesOnce()
    {
        // Enters archive mode, leaves it and enters it again. The archives are fetched on the
        // first entry and reused on the second.
        Dashboard2Page *page = open();
        QTest::mouseClick(shown(page, "archivesLink"), Qt::LeftButton);
        QVERIFY(settle([&] { return page->filter().archive && labelText(page, "resultsTitle") == QLatin1String("Archives"); }));
        QCOMPARE(countRequests(kArchived), 1);
        // Archive mode does not count as a filter for the label, so it reads "1 document" and not
        // "1 of 11".
        QCOMPARE(labelText(page, "resultsCount"), QStringLiteral("1 document"));
        QVERIFY(card(page, "doc-012"));
        QVERIFY(!shown(page, "peopleRow"));
        QVERIFY(!shown(page, "archivesLink"));
        // The chips still count the active documents.
        QCOMPARE(chip(page, "favoritesChip")->label(), QStringLiteral("Favorites 2"));

        // The banner's button is the way back: it clears the archive flag and the link to the
        // archives returns.
        QTest::mouseClick(shown<HomeBanner>(page, "archiveBanner")->actionButton(), Qt::LeftButton);
        QVERIFY(settle([&] { return !page->filter().archive && shown(page, "archivesLink"); }));
        QTest::mouseClick(shown(page, "archivesLink"), Qt::LeftButton);
        QVERIFY(settle([&] { return page->filter().archive; }));
        // Still one request after the second entry: the list from the first one served again.
        QCOMPARE(countRequests(kArchived), 1);
    }

    void archivedDocumentOpensWithItsRecordAndRefetches()
    {
        // An archived document is opened with its whole record, in contrast to an active one,
        // which is opened by key alone; activeDocumentOpensByKey checks that other half.
        Dashboard2Page *page = open();
        page->setArchive(true);
        QVERIFY(settle([&] { return card(page, "doc-012") != nullptr; }));
        QTest::mouseClick(card(page, "doc-012"), Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(settle([&] { return nav->depth() == 2; }));
        auto *detail = qobject_cast<DocDetail2Page *>(nav->top());
        QVERIFY(detail);
        QCOMPARE(detail->keyDoc(), QStringLiteral("doc-012"));
        QVERIFY(!detail->readOnly());
        // The record has to be handed over, since the archives are fetched apart from the store's
        // active documents.
        QVERIFY(detail->doc().has_value());
        // The document leaves the archives meanwhile: closing the detail fetches again.
        backend.withData([](standin::FamilyData &d) {
            for (Json &j : d.docs)
                if (j["keyDoc"] == "doc-012")
                    j["archive"] = "";
        });
        nav->pop();
        QVERIFY(settle([&] { return countRequests(kArchived) == 2; }));
        // The archives are now empty on the service, so the second fetch leaves nothing to show,
        // and the tab says so without leaving archive mode.
        QVERIFY(settle([&] { return shown(page, "noResults") != nullptr; }));
        // The service and its data are started once for the whole class, so the document is put
        // back in the archives for the tests that expect it there.
        backend.withData([](standin::FamilyData &d) {
            for (Json &j : d.docs)
                if (j["keyDoc"] == "doc-012")
                    j["archive"] = "Y";
        });
    }

    void activeDocumentOpensByKey()
    {
        Dashboard2Page *page = open();
        QVERIFY(card(page, "doc-011"));
        QTest::mouseClick(card(page, "doc-011"), Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(settle([&] { return nav->depth() == 2; }));
        auto *detail = qobject_cast<DocDetail2Page *>(nav->top());
        QVERIFY(detail);
        QCOMPARE(detail->keyDoc(), QStringLiteral("doc-011"));
        // No record is passed: the detail has the key and can find the active document by it.
        QVERIFY(!detail->doc().has_value());
        nav->pop();
        QVERIFY(settle([&] { return nav->depth() == 1; }));
        // Closing the detail of an active document must not fetch the archives; only archive mode
        // does that.
        QCOMPARE(countRequests(kArchived), 0);
    }

    // ---- sort ----

    void sortMenuChangesTheOrder()
    {
        // The default order is the most recent first, which puts doc-011 at the top and doc-007 at
        // the bottom; choosing the oldest first must swap those ends.
        Dashboard2Page *page = open();
        QCOMPARE(tab(page)->results().first().keyDoc, QStringLiteral("doc-011"));
        auto *button = shown<DocSortButton>(page, "sortButton");
        // The button is highlighted only for an order other than the default, so it starts plain.
        QVERIFY(!button->isHighlighted());
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        // The menu is made by the click, so it is looked up again on each round until it is both
        // present and visible.
        QVERIFY(settle([&] {
            menu = page->findChild<QMenu *>("sortMenu");
            return menu && menu->isVisible();
        }));
        QStringList labels;
        for (QAction *a : menu->actions())
            labels.append(a->text());
        QCOMPARE(labels, (QStringList{"Recently added", "Favorites first", "Oldest first", "Document type (A–Z)"}));
        QVERIFY(menu->actions().first()->isChecked());
        QVERIFY(menu->actions().first()->font().bold());
        nav->window()->grab().save(hbtest::screenshotPath("documents_sort_menu", "dark", "en", 1280));
        // Triggering an action from code does not close its menu as a click would, so the menu is
        // closed by hand on the next line.
        menu->findChild<QAction *>("sort_oldest")->trigger();
        menu->close();
        QVERIFY(settle([&] { return tab(page) && tab(page)->results().first().keyDoc == QLatin1String("doc-007"); }));
        QCOMPARE(page->sort(), DocSort::oldest);
        QVERIFY(shown<DocSortButton>(page, "sortButton")->isHighlighted());

        page->setSort(DocSort::favorites);
        // The two demo favourites, doc-002 and doc-009, move ahead of newer documents that are not
        // favourites.
        QVERIFY(settle([&] { return tab(page)->results().first().keyDoc == QLatin1String("doc-002"); }));
        QCOMPARE(tab(page)->results().at(1).keyDoc, QStringLiteral("doc-009"));
    }

    // ---- cards ----

    void cardTitlesAndMarks()
    {
        DocModel pics = fixtureDoc(QStringLiteral("pics"), 20);
        // Two pictures here and three PDF pages below make a count tag of 5: pictures and pages
        // are added, the PDF itself is not, and repeated keys count each time.
        pics.pictures = {DocImageModel{"img-001", "img-001"}, DocImageModel{"img-001", "img-001"}};
        DocPdfModel pdf;
        pdf.keyPdf = QStringLiteral("pdf-001");
        pdf.pages = {DocImageModel{"pdf-001-p1", "pdf-001-p1"}, DocImageModel{"pdf-001-p2", "pdf-001-p2"},
                     DocImageModel{"pdf-001-p2", "pdf-001-p2"}};
        pics.pdfs = {pdf};
        DocModel one = fixtureDoc(QStringLiteral("one"), 19);
        // A single picture shows no tag at all; the number appears only when there is more than
        // one thing to see.
        one.pictures = {DocImageModel{"img-001", "img-001"}};
        DocModel broken = fixtureDoc(QStringLiteral("broken"), 18);
        // No type, an unknown category and a description whose first line is empty leave the title
        // without a source. The card must then show an empty title and not the second line, "abc".
        broken.grokTypeDocument.clear();
        broken.categoriesKey = QStringList{"no-such-category"};
        broken.description = QStringLiteral("\nabc");
        // A copy of the broken document with its description encrypted: the text can't serve as a
        // title, so the card falls back to the word "Document". The key must change, because cards
        // are found by it.
        DocModel secret = broken;
        secret.keyDoc = QStringLiteral("secret");
        secret.isDescriptionEncrypted = true;
        secret.isPrivate = true;
        DocModel othersPrivate = fixtureDoc(QStringLiteral("others"), 17);
        // Private but written by someone else, so the card must not mark it as the user's own
        // private document.
        othersPrivate.keyAuthor = QStringLiteral("someone-else");
        othersPrivate.isPrivate = true;
        store().setDocs({pics, one, broken, secret, othersPrivate});
        Dashboard2Page *page = open();

        QCOMPARE(card(page, "pics")->countTag(), QStringLiteral("5"));
        QVERIFY(card(page, "pics")->info().hasPdf);
        QCOMPARE(card(page, "one")->countTag(), QString());
        QCOMPARE(card(page, "broken")->info().title, QString());
        QCOMPARE(card(page, "secret")->info().title, QStringLiteral("Document"));
        QCOMPARE(card(page, "secret")->accessibleName(), QStringLiteral("Document"));
        QVERIFY(card(page, "secret")->info().encrypted);
        QVERIFY(card(page, "secret")->info().ownPrivate);
        QVERIFY(!card(page, "others")->info().ownPrivate);
        QCOMPARE(card(page, "pics")->info().title, QStringLiteral("Receipt"));
        QVERIFY(card(page, "pics")->picture());
        // A document without pictures has no picture widget at all, so callers must check for
        // null.
        QVERIFY(!card(page, "broken")->picture());
        // Built with day 19, which fixtureDoc() turns into 20 January.
        QCOMPARE(card(page, "one")->info().date, QStringLiteral("01/20/2026"));
        nav->grab().save(hbtest::screenshotPath("documents_cards", "dark", "en", 1280));
    }

    // The pointer over a card lifts it and shows its star; leaving drops it.
    void hoverShowsTheStar()
    {
        Dashboard2Page *page = open();
        DocCard *c = card(page, "doc-011");
        QVERIFY(c);
        // doc-011 is no favourite, so its star stays hidden until the pointer or the focus reaches
        // the card.
        QVERIFY(!c->star()->isVisible());
        QTest::mouseMove(c, c->rect().center());
        QTRY_VERIFY(c->isLifted());
        QVERIFY(c->star()->isVisible());
        // An exact comparison is possible because motions are instant in these tests; an animated
        // scale would still be on its way.
        QCOMPARE(c->drawnScale(), DocCard::hoverScale);
        QCOMPARE(c->star()->accessibleName(), QStringLiteral("Add to favorites"));
        // A favourite shows its star without any hover, because there the star is a mark and not
        // only a button.
        QVERIFY(card(page, "doc-002")->star()->isVisible());
        QCOMPARE(card(page, "doc-002")->star()->accessibleName(), QStringLiteral("Remove from favorites"));
        nav->grab().save(hbtest::screenshotPath("documents_card_hover", "dark", "en", 1280));
        // Moves the pointer to another widget, since the card drops only when it gets the leave
        // event.
        QTest::mouseMove(shown(page, "hero"), QPoint(4, 4));
        QTRY_VERIFY(!c->isLifted());
        QVERIFY(!c->star()->isVisible());
        QCOMPARE(c->drawnScale(), 1.0);
    }

    // The keyboard reaches the star: Tab from the card moves to its star,
    // Space toggles the favourite, and the focus stays on that star.
    void keyboardReachesTheStar()
    {
        // Adds the favourite and removes it again by keyboard alone. After each change the card
        // and its star are looked up anew, because the tab may have been rebuilt around them.
        Dashboard2Page *page = open();
        DocCard *c = card(page, "doc-011");
        QVERIFY(c);
        QVERIFY(!store().isDocFavorite(QStringLiteral("doc-011")));
        // The focus alone must reveal the star; a hidden widget can't take the focus, so Tab would
        // otherwise skip it.
        c->setFocus(Qt::TabFocusReason);
        QVERIFY(c->hasFocus());
        QVERIFY(c->star()->isVisible());
        QTest::keyClick(c, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() == c->star());
        QVERIFY(c->star()->isVisible());
        QTest::keyClick(c->star(), Qt::Key_Space);
        QVERIFY(store().isDocFavorite(QStringLiteral("doc-011")));
        QVERIFY(settle([&] { return countRequests(kFavorite) == 1; }));
        QVERIFY(settle([&] { return card(page, "doc-011") && card(page, "doc-011")->star()->isFavorite(); }));
        // If the rebuild let the focus fall elsewhere, a keyboard user would lose their place
        // after each press.
        QTRY_VERIFY(QApplication::focusWidget() == card(page, "doc-011")->star());
        QTest::keyClick(card(page, "doc-011")->star(), Qt::Key_Space);
        QVERIFY(!store().isDocFavorite(QStringLiteral("doc-011")));
        QVERIFY(settle([&] { return card(page, "doc-011") && !card(page, "doc-011")->star()->isFavorite(); }));
        QTRY_VERIFY(QApplication::focusWidget() == card(page, "doc-011")->star());
        QVERIFY(card(page, "doc-011")->star()->isVisible());
        // One request for each press. The second also puts the service's flag back to what the
        // demo data had.
        QVERIFY(settle([&] { return countRequests(kFavorite) == 2; }));
    }

    void favouriteRefusedRollsBack()
    {
        Dashboard2Page *page = open();
        // The refusal is held until release(), so the state between the click and the reply can be
        // looked at. An immediate 500 could roll the star back before it was seen filled.
        backend.server().setBehaviour(kFavorite, standin::Behaviour::hold(standin::Reply::json(Json::object(), 500)));
        DocCard *c = card(page, "doc-011");
        QTest::mouseMove(c, c->rect().center());
        QTRY_VERIFY(c->star()->isVisible());
        QTest::mouseClick(c->star(), Qt::LeftButton);
        // Filled at once ...
        QVERIFY(store().isDocFavorite(QStringLiteral("doc-011")));
        QVERIFY(settle([&] { return card(page, "doc-011") && card(page, "doc-011")->info().favorite; }));
        QVERIFY(card(page, "doc-011")->star()->isFavorite());
        // ... then back when the service refuses.
        QVERIFY(settle([&] { return countRequests(kFavorite) == 1; }));
        // Returns the number of replies let go; 1 shows that a single request was waiting.
        QCOMPARE(backend.server().release(kFavorite), 1);
        // The store is rolled back first and the card follows with its rebuild, which is why the
        // two are waited for separately.
        QVERIFY(settle([&] { return !store().isDocFavorite(QStringLiteral("doc-011")); }));
        QVERIFY(settle([&] { return card(page, "doc-011") && !card(page, "doc-011")->info().favorite; }));
        QVERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                 QStringLiteral("Unable to update the favorite. Check your connection and try again."));
    }

    void favouriteAcceptedStays()
    {
        Dashboard2Page *page = open();
        DocCard *c = card(page, "doc-011");
        QTest::mouseMove(c, c->rect().center());
        QTRY_VERIFY(c->star()->isVisible());
        QTest::mouseClick(c->star(), Qt::LeftButton);
        QVERIFY(settle([&] { return countRequests(kFavorite) == 1; }));
        // Gives the reply time to arrive; checked at once, the store would show the flag set by
        // the click whatever the service answered.
        QTest::qWait(50);
        QVERIFY(store().isDocFavorite(QStringLiteral("doc-011")));
        // Two demo favourites and this one.
        QVERIFY(settle([&] { return chip(page, "favoritesChip") && chip(page, "favoritesChip")->label() == QLatin1String("Favorites 3"); }));
        QVERIFY(!nav->isNoticeShown());
        // The service really stored the flag, and its data outlives the test, so it is taken off
        // again for the tests that count two favourites.
        QVERIFY(hbtest::setFavoriteOnService(QStringLiteral("doc-011"), false));
    }

    void favouriteReplyLost_data()
    {
        // Both directions are needed: one starts from a document that is no favourite, the other
        // from one that is.
        QTest::addColumn<QString>("keyDoc");
        QTest::addColumn<bool>("done"); // the service made the change before the connection closed
        QTest::newRow("added, done") << "doc-011" << true;
        QTest::newRow("added, not done") << "doc-011" << false;
        QTest::newRow("removed, done") << "doc-002" << true;
        QTest::newRow("removed, not done") << "doc-002" << false;
    }
    // A reply lost after the change went out: the change may have been done.
    // The flags are read again and the star shows what the service holds;
    // what the read decided is told as such: nothing more when it was done,
    // "Unable to update" when it was not, never "may have been done".
    void favouriteReplyLost()
    {
        QFETCH(QString, keyDoc);
        QFETCH(bool, done);
        Dashboard2Page *page = open();
        const bool before = store().isDocFavorite(keyDoc);
        // Opening home has already read the favourites, so only the reads after this point are
        // counted.
        const int reads = countRequests("/api/app/getDocFavoriteByUser/");
        // In both cases the application sees the same thing, a connection closed without a reply.
        // Only the service knows whether the change was made, so only a new read can settle it.
        backend.server().setBehaviour(kFavorite, done ? standin::Behaviour::routeThenClose() : standin::Behaviour::close());
        DocCard *c = card(page, keyDoc);
        QVERIFY(c);
        QTest::mouseMove(c, c->rect().center());
        QTRY_VERIFY(c->star()->isVisible());
        QTest::mouseClick(c->star(), Qt::LeftButton);
        // The store changes on the click, before anything is known of the reply.
        QCOMPARE(store().isDocFavorite(keyDoc), !before);
        // What the service holds afterwards. Adding doc-011 gives true when done and false when
        // not; removing doc-002 gives false when done and true when not.
        const bool held = done ? !before : before;
        QVERIFY(settle([&] { return countRequests("/api/app/getDocFavoriteByUser/") - reads == 1; }));
        QVERIFY(settle([&] { return card(page, keyDoc) && card(page, keyDoc)->star()->isFavorite() == held; }));
        QCOMPARE(store().isDocFavorite(keyDoc), held);
        if (done) {
            // An absent notice means something only once the change is settled, so the outbox has
            // to be empty before that is checked.
            QVERIFY(settle([&] { return change::Outbox::instance().pending().isEmpty(); }));
            QCoreApplication::processEvents();
            QVERIFY(!nav->isNoticeShown());
        } else {
            QVERIFY(settle([&] { return nav->isNoticeShown(); }));
            QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                     QStringLiteral("Unable to update the favorite. Check your connection and try again."));
        }
        // The change was sent once: the lost reply led to a read and not to a second sending.
        QCOMPARE(countRequests(kFavorite), 1);
        QCOMPARE(countRequests("/api/app/getDocFavoriteByUser/") - reads, 1);
        // What the store shows is what the service holds.
        backend.server().clearBehaviours();
        bool serviceHolds = false;
        // Asks the service directly, past the store, so that the two can be compared. The cut-off
        // behaviour was cleared just before.
        for (const DocUserFavoriteModel &f : awaitTask(AppService().getDocFavoriteByUser()))
            serviceHolds = serviceHolds || (f.keyDoc == keyDoc && f.isFavorite);
        QCOMPARE(serviceHolds, held);
        // Only a change that was made has to be undone on the service.
        if (held != before)
            QVERIFY(hbtest::setFavoriteOnService(keyDoc, before));
    }

    // A star pressed on home just before home goes (the stack replaced: a
    // lock, a sign-out): a flag still waiting for a connection is never sent
    // and the store shows the flag as it was; one that went out and whose
    // reply trickles ends within the silence time-out, and the store shows
    // the flag the service holds.
    void aStarOfALeftHomeEnds_data()
    {
        QTest::addColumn<bool>("queued"); // the connections taken before it is sent
        QTest::newRow("not sent yet") << true;
        QTest::newRow("gone out, trickling") << false;
    }
    void aStarOfALeftHomeEnds()
    {
        QFETCH(bool, queued);
        // Shortens the silence time-out for as long as this object lives, so the trickling case
        // ends within the test's patience.
        const hbtest::SilenceTimeout quick(1);
        const QString keyDoc = QStringLiteral("doc-011");
        // Counts the favourite requests the application still has open, including one waiting for
        // a connection that the server has not seen. countRequests() counts those that arrived;
        // the two cases below are told apart by this difference.
        const auto underWay = [&] { return hbtest::requestsUnderWay(kFavorite); };
        Dashboard2Page *page = open();
        // Becomes null when the page is destroyed, which is the moment the test waits for; the
        // plain pointer would tell nothing.
        QPointer<Dashboard2Page> guard(page);
        const bool before = store().isDocFavorite(keyDoc);
        // Set up after open(), so home's own loads are not held up. The result is empty in one
        // case; the queued branch below uses it without a check.
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, kFavorite);
        QVERIFY(!busy || busy->ok());
        DocCard *c = card(page, keyDoc);
        QVERIFY(c);
        QTest::mouseMove(c, c->rect().center());
        QTRY_VERIFY(c->star()->isVisible());
        QTest::mouseClick(c->star(), Qt::LeftButton);
        QCOMPARE(store().isDocFavorite(keyDoc), !before);
        // Makes sure that the request is in the intended state before home goes: waiting in the
        // application when queued, arrived at the server otherwise.
        if (queued)
            QTRY_COMPARE(underWay(), 1);
        else
            QTRY_COMPARE(countRequests(kFavorite), 1);
        // Home goes.
        nav->replaceAll(new Page, Transition::none());
        // Waited for because a replaced page need not be destroyed at once; its deletion can come
        // with the event loop.
        QTRY_VERIFY(!guard);
        if (queued) {
            // A read after the connections freed is answered; the flag
            // waiting before it was dropped.
            QVERIFY(busy->releaseThenRead());
            // The read was sent later and has been answered, so a flag still queued would have
            // arrived by now.
            QCOMPARE(countRequests(kFavorite), 0);
        } else {
            // Far inside the calls' deadline: only home's going ends it.
            QTRY_VERIFY_WITH_TIMEOUT(underWay() == 0, 20000);
            QCOMPARE(countRequests(kFavorite), 1);
        }
        // The trickling reply never let the service store the flag.
        QTRY_COMPARE(store().isDocFavorite(keyDoc), before);
    }

    // A second press on a star whose change is still under way does nothing:
    // it would act on a state that is not confirmed yet (and, after a lost
    // reply, undo what the service may hold).
    void aSecondPressWhileTheStarIsUnderWayIsIgnored()
    {
        // Holds the first change at the service, presses again, then lets the first one finish.
        // One request and the flag of the first press must be all that remains.
        Dashboard2Page *page = open();
        const QString keyDoc = QStringLiteral("doc-011");
        const bool before = store().isDocFavorite(keyDoc);
        // The service neither stores the flag nor answers until release(), which keeps the first
        // change under way for as long as the test needs.
        backend.server().setBehaviour(kFavorite, standin::Behaviour::holdRoute());
        // Finds the card anew for each press, since the first press causes a rebuild. A failed
        // check returns only from the lambda, though the test is still marked as failed.
        const auto press = [&] {
            DocCard *c = card(page, keyDoc);
            QVERIFY(c);
            QTest::mouseMove(c, c->rect().center());
            QTRY_VERIFY(c->star()->isVisible());
            QTest::mouseClick(c->star(), Qt::LeftButton);
        };
        press();
        QVERIFY(backend.server().waitForRequests(1));
        // The star must already show the new state, so the second press lands on a filled star
        // whose change is not confirmed yet.
        QVERIFY(settle([&] { return card(page, keyDoc) && card(page, keyDoc)->star()->isFavorite() == !before; }));
        press();
        // Leaves time for a second request to reach the server, if the press caused one.
        QTest::qWait(50);
        // One held reply: the second press added none.
        QCOMPARE(backend.server().release(kFavorite), 1);
        QVERIFY(settle([&] { return countRequests(kFavorite) == 1 && !nav->isNoticeShown(); }));
        QTest::qWait(50);
        QCOMPARE(countRequests(kFavorite), 1);
        QCOMPARE(store().isDocFavorite(keyDoc), !before);
        backend.server().clearBehaviours();
        // The first change was stored on release, so the service's flag is set back.
        QVERIFY(hbtest::setFavoriteOnService(keyDoc, before));
    }

    void reorderSeenFromHome_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    // A new picture order saved from the detail: home comes back at once and
    // shows the new cover, without the processing card, once the documents
    // are read again; a refused save leaves no processing card either, and
    // says why.
    void reorderSeenFromHome()
    {
        QFETCH(bool, refused);
        QString keyDoc;
        // Takes the last match in the store. Two pictures are needed for an order to change, and
        // PDFs are left out so that the cover comes from the pictures alone.
        for (const DocModel &d : store().docs())
            if (d.pictures.size() >= 2 && d.pdfs.isEmpty())
                keyDoc = d.keyDoc;
        QVERIFY(!keyDoc.isEmpty());
        // Tall enough for every card to be built.
        Dashboard2Page *page = open(1280, 2400);
        QVERIFY(card(page, keyDoc));
        // A copy taken before the change: both outcomes are checked against the old order,
        // whatever the store holds by then.
        const DocModel before = store().getDoc(keyDoc);
        // The cover is the first picture's thumbnail, which is how a new order can be seen from
        // home.
        QCOMPARE(card(page, keyDoc)->info().thumbnailKey, before.pictures[0].keyImageThumbnail);
        if (refused)
            backend.server().setBehaviour("/api/app/postDocEdit2/false",
                                          standin::Behaviour::answer(500, "{}"));
        auto *detail = new DocDetail2Page(keyDoc, false, std::nullopt);
        nav->push(detail, Transition::none());
        QTRY_VERIFY(shown(detail, "reorder"));
        QTest::mouseClick(shown(detail, "reorder"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ImageReorderPage *>(nav->top()));
        auto *reorder = qobject_cast<ImageReorderPage *>(nav->top());
        // Moves the second picture to the front, so the new cover must be the one at index 1 of
        // the old order.
        reorder->onReorder(1, 0);
        reorder->saveNewOrder();
        if (refused) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->noticeWidget()->accessibleName(), QStringLiteral("Error"));
            // After a refusal the user lands on the detail and not on home, and the test then goes
            // back by hand; after a success home is on top by itself.
            QCOMPARE(nav->top(), detail);
            QTRY_VERIFY(!detail->isBusy());
            // The mark of a document in progress must be gone too, or home would show a processing
            // card for a save that never happened.
            QCOMPARE(store().inProgress(), QString());
            nav->pop();
            QTRY_COMPARE(nav->top(), page);
            QVERIFY(settle([&] { return card(page, keyDoc) != nullptr; }));
            QCOMPARE(card(page, keyDoc)->info().thumbnailKey, before.pictures[0].keyImageThumbnail);
        } else {
            QTRY_COMPARE(nav->top(), page);
            QTRY_COMPARE(store().inProgress(), QString());
            // The old cover may still be up when home returns; the new one appears only after the
            // documents were read again.
            QVERIFY(settle([&] {
                return card(page, keyDoc) && card(page, keyDoc)->info().thumbnailKey == before.pictures[1].keyImageThumbnail;
            }));
        }
        QVERIFY(settle([&] { return !shown(page, "processingCard"); }));
        QCOMPARE(store().inProgress(), QString());
    }

    // ---- back from the passwords tab ----

    void switchingBackShowsWhatChangedMeanwhile_data()
    {
        QTest::addColumn<AwayChange>("change");
        // Gives an empty string for a missing label, so a row can compare it without a null check.
        // It takes the tab itself, since the rows get no page.
        const auto label = [](QWidget *view, const char *name) {
            auto *l = shown<QLabel>(view, QString::fromLatin1(name));
            return l ? l->text() : QString();
        };
        QTest::newRow("new document") << AwayChange{
            [] { store().setDocs(QList<DocModel>(store().docs()) << fixtureDoc(QStringLiteral("fx-new"), 3)); },
            [](DocumentsTabView *view) { return resultKeys(view).contains(QLatin1String("fx-new")); }};
        QTest::newRow("document archived") << AwayChange{
            [] {
                // To this tab, archiving is a document leaving the store's active list, so
                // removing it there is enough.
                QList<DocModel> docs = store().docs();
                docs.removeIf([](const DocModel &d) { return d.keyDoc == QLatin1String("doc-011"); });
                store().setDocs(docs);
            },
            [](DocumentsTabView *view) { return !resultKeys(view).contains(QLatin1String("doc-011")); }};
        // Newer than every other document: its card comes first.
        const DateTime edited = *DateTime::fromFields(2030, 3, 9, 12, 0);
        QTest::newRow("document edited") << AwayChange{
            [edited] {
                // Works on a copy and hands it back through updateDoc(), so the change goes
                // through the store and is announced to its listeners.
                DocModel doc = store().getDoc(QStringLiteral("doc-011"));
                doc.publishedDate = edited;
                store().updateDoc(doc);
            },
            [edited](DocumentsTabView *view) {
                // The card may be missing while the grid is rebuilt, or out of view; both count as
                // not shown yet.
                auto *c = view->grid() ? qobject_cast<DocCard *>(view->grid()->item(QStringLiteral("doc-011"))) : nullptr;
                return c && c->info().date == formatDateOnly(edited);
            }};
        QTest::newRow("favourites") << AwayChange{[] { store().setFavorites({}); },
                                                  [](DocumentsTabView *view) { return !chip(view, "favoritesChip"); }};
        QTest::newRow("member renamed") << AwayChange{
            [] {
                // Only the name changes, not the key, so the documents still point to the same
                // person and the avatar must take the new name.
                QList<FilterItemModel> items = store().filterItems();
                for (FilterItemModel &item : items)
                    if (item.keyFilter == QLatin1String("flt-person-ana"))
                        item.value = QStringLiteral("Anabel");
                store().setFilterItems(items);
            },
            [](DocumentsTabView *view) {
                const QList<DocPersonAvatar *> avatars = view->findChildren<DocPersonAvatar *>();
                return std::any_of(avatars.begin(), avatars.end(),
                                   [](DocPersonAvatar *a) { return a->name() == QLatin1String("Anabel"); });
            }};
        QTest::newRow("document under analysis") << AwayChange{
            [] { store().setInProgress(MemoryDataProvider::kInProgress); },
            [](DocumentsTabView *view) { return shown(view, "processingCard") != nullptr; }};
        QTest::newRow("new documents on the service") << AwayChange{
            [] { store().setNewDocsAvailable(true); },
            [](DocumentsTabView *view) { return shown(view, "updatesBanner") != nullptr; }};
        QTest::newRow("date format") << AwayChange{
            [] { store().setDateFormat(QStringLiteral("eu")); },
            [](DocumentsTabView *view) {
                auto *c = view->grid() ? qobject_cast<DocCard *>(view->grid()->item(QStringLiteral("doc-011"))) : nullptr;
                // The expected text is formatted from the store's own date, so the row does not
                // depend on which day the demo document has.
                return c && c->info().date == formatDateOnly(store().getDoc(QStringLiteral("doc-011")).publishedDate, QStringLiteral("eu"));
            }};
        QTest::newRow("language") << AwayChange{
            [] { store().setLanguage(QStringLiteral("es")); },
            [label](DocumentsTabView *view) { return label(view, "resultsTitle") == QLatin1String("Documentos"); }};
        QTest::newRow("design") << AwayChange{
            [] { store().setDesignIndex(2); },
            [](DocumentsTabView *view) {
                // Checks the colour a label really has and not the design's index, since widgets
                // kept from before could still carry the old palette.
                auto *title = shown<QLabel>(view, QStringLiteral("resultsTitle"));
                return title && title->palette().color(QPalette::WindowText) == GuestPalette::of(designs()[2]).text;
            }};
        QTest::newRow("signed out") << AwayChange{[] { store().clearSession(); },
                                                  [](DocumentsTabView *view) { return shown(view, "emptyVault") != nullptr; }};
    }
    // The documents tab stays made while the passwords tab shows; whatever
    // it shows that changed meanwhile shows once back.
    void switchingBackShowsWhatChangedMeanwhile()
    {
        QFETCH(AwayChange, change);
        Dashboard2Page *page = open();
        // The view is kept and not made again, so it is the old view that must have caught up.
        QPointer<DocumentsTabView> before = tab(page);
        QVERIFY(before);
        // Guards the row itself: if this condition held already, the check after the switch would
        // pass without any update.
        QVERIFY(!change.shows(before));
        page->setTab(1);
        // The change may only be applied once the documents tab is out of sight; earlier, it would
        // test an ordinary update.
        QVERIFY(settle([&] { return shown(page, "passwordsTab") && !tab(page); }));
        change.apply();
        page->setTab(0);
        QVERIFY(settle([&] { return tab(page) && change.shows(tab(page)); }));
        QVERIFY(!shown(page, "passwordsTab"));
    }

    void switchingBackKeepsTheTabAsItWas()
    {
        Dashboard2Page *page = open();
        QPointer<DocumentsTabView> before = tab(page);
        const QStringList results = resultKeys(before);
        QVERIFY(!results.isEmpty());
        page->setTab(1);
        QVERIFY(settle([&] { return shown(page, "passwordsTab") && !tab(page); }));
        // The passwords tab's own loads finishing change nothing here.
        QTest::qWait(100);
        page->setTab(0);
        QVERIFY(settle([&] { return tab(page) != nullptr; }));
        // The same object, not an equal one. The guarded pointer would be null, and the comparison
        // would fail, if the view had been destroyed meanwhile.
        QCOMPARE(tab(page), before.data());
        QCOMPARE(resultKeys(tab(page)), results);
        // findChild also finds hidden widgets, so this waits until the passwords tab is destroyed
        // and not merely hidden.
        QTRY_VERIFY(!page->findChild<QWidget *>(QStringLiteral("passwordsTab")));
        // A change on the documents tab itself still shows there.
        store().setNewDocsAvailable(true);
        // A view that missed its return to the front would go on putting changes off; this one
        // must show at once.
        QVERIFY(settle([&] { return tab(page) && shown(tab(page), "updatesBanner"); }));
    }

    // ---- the grid ----

    void gridMetrics_data()
    {
        // One width on each side of the 850 limit, since the compact layout has smaller tiles.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxTile");
        QTest::addColumn<int>("height");
        QTest::newRow("1000 px") << 1000 << 272 << 276;
        QTest::newRow("800 px, compact") << 800 << 240 << 252;
    }
    void gridMetrics()
    {
        QFETCH(int, width);
        QFETCH(int, maxTile);
        QFETCH(int, height);
        Dashboard2Page *page = open(width, 700);
        DocGrid *grid = tab(page)->grid();
        QVERIFY(grid);
        // The tile width is fluid: it may not exceed the maximum, and the next check keeps it
        // above half of it, so that the row is not cut into needlessly many columns. The height is
        // fixed for each layout.
        QVERIFY(grid->tileSize().width() <= maxTile);
        QVERIFY(grid->tileSize().width() > maxTile / 2);
        QCOMPARE(grid->tileSize().height(), height);
        // The columns are computed from the width inside the padding on both sides, so the
        // expected value has to take it off twice.
        QCOMPARE(grid->columns(), DocGrid::columnsFor(grid->width() - 2 * DocGrid::pad, width < 850));
        QCOMPARE(page->isCompact(), width < 850);
    }

    void gridBuildsOnlyWhatIsInView()
    {
        QList<DocModel> docs;
        // Keys are padded to three digits, "many-007", and fixtureDoc() gives each of the 400 its
        // own date, so the order has no ties.
        for (int i = 0; i < 400; ++i)
            docs.append(fixtureDoc(QStringLiteral("many-%1").arg(i, 3, 10, QLatin1Char('0')), i));
        store().setDocs(docs);
        Dashboard2Page *page = open(1280, 800);
        // The favourites load at opening rebuilds the tab: wait for it.
        QVERIFY(settle([&] { return countRequests("/api/app/getDocFavoriteByUser/") == 1; }));
        QTest::qWait(50);
        // Guarded, because a later rebuild could replace the grid; a plain pointer would then
        // dangle.
        QPointer<DocGrid> grid = tab(page)->grid();
        QCOMPARE(grid->count(), 400);
        const int built = int(grid->builtItems().size());
        // At most five rows: a window 800 high shows about three rows of 276, a fourth may be
        // partly in view, and one is left as a margin. Building all 400 would fail by far.
        QVERIFY2(built > 0 && built <= 5 * grid->columns(), qPrintable(QString::number(built)));
        const QString last = tab(page)->results().last().keyDoc;
        QVERIFY(!grid->item(last));
        auto *scroll = page->findChild<QScrollArea *>("homeScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(settle([&] { return grid->item(last) != nullptr; }));
        // Cards that scroll far out of view are dropped and not only hidden, which keeps the
        // number built small however far the user scrolls.
        QVERIFY(!grid->item(tab(page)->results().first().keyDoc));
        QVERIFY(int(grid->builtItems().size()) <= 5 * grid->columns());
    }

    // ---- screenshots ----

    void screenshots_data() { hbtest::addDesignRows({QSize(1280, 800), QSize(800, 700)}); }
    // Saves a picture for each design, language and size. The only check is that the file could be
    // written; the look is not judged here.
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // Design and language are in the store before the page is made, so that no change is under
        // way when the picture is taken.
        store().setDesignIndex(design);
        store().setLanguage(language);
        Dashboard2Page *page = open(size.width(), size.height());
        auto *scroll = page->findChild<QScrollArea *>("homeScroll");
        // Down to the grid, with the rows above it in view.
        scroll->verticalScrollBar()->setValue(size.width() < 850 ? 300 : 260);
        // Waits for the visible pictures to finish loading. The result is left unused on purpose
        // of the flow here: a picture still loading after the time-out is saved as it stands and
        // does not fail the test.
        settle([&] {
            for (ImageWidget *w : page->findChildren<ImageWidget *>("cardPicture"))
                if (w->isVisible() && w->state() == PictureView::State::Loading)
                    return false;
            return true;
        });
        // The design's name, the language and the width go into the file name, so the rows do not
        // overwrite one another.
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("documents_tab"), designs()[design].name.toLower(),
                                                        language, size.width())));
    }
};

// Provides main() with a QApplication and runs each private slot as a test. The moc output is
// included below because the class is declared in a source file and not in a header.
QTEST_MAIN(TestDocumentsTab)
#include "test_documents_tab.moc"
