// The picture reorder screen: the move a drop performs, dragging rows with
// the pointer (the whole row is the handle), the default-image label on the
// first row, the reset button, Save New Order (the copy, its date and the
// processing marker), leaving without a result, and the label tables.
#include <QLabel>
#include <QTest>

#include "app/doc/image_reorder_page.h"
#include "support/doc_editor_fixture.h"
#include "support/pending_work.h"

using namespace editorfixture;

namespace {
// Keys and thumbnails are numbered from 0 in list order, so documentWith(3) holds img-0, img-1 and
// img-2, and a test can name any expected order by these keys.
DocModel documentWith(int pictures)
{
    DocModel d = newDocModel();
    d.keyDoc = QStringLiteral("doc-1");
    d.keyAuthor = QStringLiteral("author");
    d.grokSummary = QStringLiteral("A lease");
    d.categoriesKey = {QStringLiteral("c-1")};
    // A date far in the past, so a saved copy that merely kept it would fail the date check in
    // saveReturnsTheReorderedCopy.
    d.publishedDate = DateTime::epochUtc();
    for (int i = 0; i < pictures; ++i)
        d.pictures.append(DocImageModel{QStringLiteral("img-%1").arg(i), QStringLiteral("thumb-%1").arg(i)});
    return d;
}

QStringList keys(const QList<DocImageModel> &pictures)
{
    QStringList out;
    for (const DocImageModel &p : pictures)
        out << p.keyImage;
    return out;
}
} // namespace

// Each test opens its own page through open(), works on it by direct calls, clicks or a simulated
// drag, then compares both the page's list of pictures and the rows on screen. The navigator and
// the route's outcome are members because the route finishes after open() has returned.
class TestImageReorderPage : public QObject {
    Q_OBJECT

    Env env;
    std::unique_ptr<Navigator> nav;
    Outcome<DocModel> outcome;

    ImageReorderPage *open(const DocModel &doc, int width = 900, int height = 900)
    {
        nav = makeNavigator(width, height);
        // The member outlives a test, so a result left by an earlier data row would otherwise
        // satisfy QTRY_VERIFY(outcome.done) at once.
        outcome = {};
        auto *page = new ImageReorderPage(doc, true);
        // The outcome is filled in through this pointer when the page closes: done tells that the
        // route ended, value holds a document only if one was returned.
        awaitRoute(nav->push<DocModel>(page, Transition::none()), &outcome);
        settle();
        return page;
    }

    // The keys of the rows as they are laid out, top to bottom.
    static QStringList rowKeys(ImageReorderPage *page)
    {
        QList<QWidget *> rows = page->list()->findChildren<QWidget *>(QStringLiteral("imageTile"));
        // findChildren follows the object tree, which need not match the layout after a move, so
        // the rows are sorted by their vertical position.
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList out;
        for (QWidget *row : rows)
            out << row->property("keyImage").toString();
        return out;
    }

    // The rows whose default-image label shows.
    static QStringList labelledRows(ImageReorderPage *page)
    {
        QStringList out;
        // Every row must own a defaultImage label, shown or hidden, since the result of findChild
        // is used unchecked. isVisibleTo(row) asks about the label within its row, whether or not
        // the window itself is on screen.
        for (QWidget *row : page->list()->findChildren<QWidget *>(QStringLiteral("imageTile")))
            if (row->findChild<QLabel *>(QStringLiteral("defaultImage"))->isVisibleTo(row))
                out << row->property("keyImage").toString();
        return out;
    }

    // Presses the row at `from`, moves the pointer by `dy` in small steps and
    // drops it.
    static void drag(ImageReorderPage *page, int from, int dy)
    {
        QWidget *row = page->list()->rowAt(from);
        const QPoint start(row->width() / 2, row->height() / 2);
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, start);
        const int steps = 12;
        // Multiplying before dividing keeps the integer steps exact at the end: with dy = 20 the
        // offsets run 1, 3, 5 and so on up to 20 at i = 12, whereas 20 / 12 * i would stop at 12.
        for (int i = 1; i <= steps; ++i) {
            // A move event names no button as its cause; the held left button goes in the buttons
            // argument, which is how a drag differs from hovering.
            QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() + dy * i / steps),
                             row->mapToGlobal(QPointF(start.x(), start.y() + dy * i / steps)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(row, &move);
        }
        // The lift needs no long press: moving past the drag distance is enough.
        QVERIFY(page->list()->isDragging());
        // Checked before the release, while the row is still lifted. A failed check returns from
        // this helper only, not from the test that called it.
        QCOMPARE(page->list()->dragElevation(), 8.0);
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), start.y() + dy));
        QVERIFY(!page->list()->isDragging());
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }
    void init() { QVERIFY(env.signIn()); }
    void cleanup()
    {
        // The navigator goes first, and only then is the work still pending brought to an end.
        nav.reset();
        hbtest::endPendingWork();
    }
    void cleanupTestCase() { env.stop(); }

    // newPos is a gap counted before the row is taken out, so it runs from 0 to 4 for four
    // pictures. Moving down, the row lands one lower: 0 to 3 removes img-0 and puts it at index 2.
    // Moving up, it lands at newPos itself. From index 1, gaps 1 and 2 both leave the order alone.
    void onReorder_data()
    {
        QTest::addColumn<int>("oldPos");
        QTest::addColumn<int>("newPos");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first below the third") << 0 << 3 << QStringList{"img-1", "img-2", "img-0", "img-3"};
        QTest::newRow("third to the top") << 2 << 0 << QStringList{"img-2", "img-0", "img-1", "img-3"};
        QTest::newRow("last to the top") << 3 << 0 << QStringList{"img-3", "img-0", "img-1", "img-2"};
        QTest::newRow("first to the end") << 0 << 4 << QStringList{"img-1", "img-2", "img-3", "img-0"};
        QTest::newRow("dropped where it was, before") << 1 << 1 << QStringList{"img-0", "img-1", "img-2", "img-3"};
        QTest::newRow("dropped where it was, after") << 1 << 2 << QStringList{"img-0", "img-1", "img-2", "img-3"};
    }
    void onReorder()
    {
        QFETCH(int, oldPos);
        QFETCH(int, newPos);
        QFETCH(QStringList, order);
        ImageReorderPage *page = open(documentWith(4));
        page->onReorder(oldPos, newPos);
        // rowKeys reads row positions, so the layout has to settle before the comparison.
        settle();
        QCOMPARE(keys(page->orderedPictures()), order);
        QCOMPARE(rowKeys(page), order);
        // The label belongs to position 0, whichever picture is there.
        QCOMPARE(labelledRows(page), QStringList{order.first()});
        // The two rows that drop a picture where it was expect no reset button: a call to
        // onReorder alone does not count as a change.
        const bool changed = order != QStringList{"img-0", "img-1", "img-2", "img-3"};
        QCOMPARE(bool(shown(page, QStringLiteral("reset"))), changed);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("countLine"))->text(), QStringLiteral("Hold & drag to reorder • 4 images"));
        // The given document never changes.
        QCOMPARE(keys(page->doc().pictures), (QStringList{"img-0", "img-1", "img-2", "img-3"}));
    }

    void thirdToTheTopShowsTheDefaultLabel()
    {
        ImageReorderPage *page = open(documentWith(4));
        page->onReorder(2, 0);
        settle();
        QWidget *first = page->list()->rowAt(0);
        QCOMPARE(first->property("keyImage").toString(), QStringLiteral("img-2"));
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("defaultImage"))->text(), QStringLiteral("Default image."));
        // findChild also finds hidden widgets, so the right text does not yet prove that the label
        // shows.
        QVERIFY(first->findChild<QLabel *>(QStringLiteral("defaultImage"))->isVisibleTo(first));
    }

    void dragLastToTheTopAndBack()
    {
        ImageReorderPage *page = open(documentWith(4));
        // The distance between the tops of two neighbouring rows; three of them carry a row from
        // index 3 to index 0.
        const int step = ReorderList::rowHeight + ReorderList::rowSpacing;
        drag(page, 3, -3 * step);
        settle();
        QCOMPARE(keys(page->orderedPictures()), (QStringList{"img-3", "img-0", "img-1", "img-2"}));
        QCOMPARE(rowKeys(page), (QStringList{"img-3", "img-0", "img-1", "img-2"}));
        QVERIFY(shown(page, QStringLiteral("reset")));
        screenshot(nav.get(), QStringLiteral("ImageReorderPage-moved"));
        drag(page, 0, 3 * step);
        settle();
        QCOMPARE(keys(page->orderedPictures()), (QStringList{"img-0", "img-1", "img-2", "img-3"}));
        // Reset is gone though two moves were made, because the order is back to the given one.
        QVERIFY(!shown(page, QStringLiteral("reset")));
    }

    void aShortDragKeepsTheOrder()
    {
        ImageReorderPage *page = open(documentWith(3));
        // Twenty pixels are enough to lift the row, which drag() verifies, but too few to change
        // its place.
        drag(page, 1, 20);
        QCOMPARE(keys(page->orderedPictures()), (QStringList{"img-0", "img-1", "img-2"}));
        QVERIFY(!shown(page, QStringLiteral("reset")));
    }

    void resetRestoresTheOrder()
    {
        ImageReorderPage *page = open(documentWith(4));
        page->onReorder(0, 3);
        // The first move gives 1, 2, 0, 3 and this one 1, 3, 2, 0, so reset has to undo more than
        // the last move.
        page->onReorder(3, 1);
        QVERIFY(page->isOrderChanged());
        QTest::mouseClick(shown(page, QStringLiteral("reset")), Qt::LeftButton);
        QCOMPARE(keys(page->orderedPictures()), (QStringList{"img-0", "img-1", "img-2", "img-3"}));
        QVERIFY(!shown(page, QStringLiteral("reset")));
    }

    void saveReturnsTheReorderedCopy_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("four, moved") << 4 << QStringList{"img-1", "img-2", "img-0", "img-3"};
        QTest::newRow("one") << 1 << QStringList{"img-0"};
        QTest::newRow("none") << 0 << QStringList{};
    }
    void saveReturnsTheReorderedCopy()
    {
        QFETCH(int, pictures);
        QFETCH(QStringList, expected);
        const DocModel doc = documentWith(pictures);
        ImageReorderPage *page = open(doc);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("countLine"))->text(),
                 QStringLiteral("Hold & drag to reorder • %1 images").arg(pictures));
        // Only the four-picture case changes the order; the other two show that an unchanged or
        // empty list can be saved as well.
        if (pictures == 4)
            page->onReorder(0, 3);
        if (pictures == 1) {
            // A lone row can be lifted and dropped too, and it stays first with its label.
            drag(page, 0, 200);
            QCOMPARE(labelledRows(page), QStringList{"img-0"});
        }
        // Taken before the click as a lower bound. Both sides count microseconds since the epoch,
        // so local time against UTC makes no difference.
        const qint64 before = DateTime::nowLocal().toMicrosSinceEpoch();
        // The spy has to exist before the click, or the change of the marker would go uncounted.
        QSignalSpy marker(&store(), &MemoryDataProvider::inProgressChanged);
        QTest::mouseClick(shown(page, QStringLiteral("save")), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        // Must stay ahead of the next line, which dereferences the value.
        QVERIFY(outcome.value);
        const DocModel &copy = *outcome.value;
        QCOMPARE(keys(copy.pictures), expected);
        QCOMPARE(copy.pictures.size(), doc.pictures.size());
        QVERIFY(copy.publishedDate.toMicrosSinceEpoch() >= before);
        QCOMPARE(copy.keyDoc, doc.keyDoc);
        QCOMPARE(copy.grokSummary, doc.grokSummary);
        QCOMPARE(copy.categoriesKey, doc.categoriesKey);
        QCOMPARE(store().inProgress(), QStringLiteral("P"));
        QCOMPARE(marker.count(), 1);
    }

    // Except for "esc", each value is also the object name of the button to click.
    void leavingKeepsEverything_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("back arrow") << "back";
        QTest::newRow("esc") << "esc";
    }
    void leavingKeepsEverything()
    {
        QFETCH(QString, how);
        ImageReorderPage *page = open(documentWith(3));
        // A real change is made first, so that leaving has something to discard.
        page->onReorder(2, 0);
        if (how == QLatin1String("esc"))
            QTest::keyClick(nav.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(shown(page, how), Qt::LeftButton);
        QTRY_VERIFY(outcome.done);
        // The route has ended but carries no document, which is how the caller tells leaving from
        // saving.
        QVERIFY(!outcome.value);
        QCOMPARE(store().inProgress(), QString());
    }

    void labelTables()
    {
        const auto &en = ImageReorderPage::labelsEN();
        QCOMPARE(en.size(), 10);
        for (const auto *table : {&ImageReorderPage::labelsFR(), &ImageReorderPage::labelsES()}) {
            // Comparing the sizes first also guards the loop: QCOMPARE returns on a mismatch,
            // before at(i) could run past a shorter table.
            QCOMPARE(table->size(), en.size());
            for (qsizetype i = 0; i < en.size(); ++i)
                QCOMPARE(table->at(i).code, en.at(i).code);
        }
        // No common-label fallback: another language reads "Error: " and the key.
        store().setLanguage(QStringLiteral("de"));
        ImageReorderPage *page = open(documentWith(2));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("title"))->text(), QStringLiteral("Error: reorder_title"));
        // Two labels are looked up separately with the count between them, hence the two prefixes.
        QCOMPARE(shown<QLabel>(page, QStringLiteral("countLine"))->text(),
                 QStringLiteral("Error: drag_to_reorder • 2 Error: images"));
        QCOMPARE(ImageReorderPage::translate(QStringLiteral("cancel")), QStringLiteral("Error: cancel"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("dark en") << 0 << "en" << 900;
        QTest::newRow("light fr") << 2 << "fr" << 520;
        QTest::newRow("pink es") << 1 << "es" << 900;
    }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(int, width);
        // Design and language are set before open(), so the page is built with them.
        store().setDesignIndex(design);
        store().setLanguage(language);
        ImageReorderPage *page = open(documentWith(3), width, 760);
        // Hidden buttons are skipped; a visible one without an accessible name fails the test and
        // is reported by its object name.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(page))
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        screenshot(nav.get(), QStringLiteral("ImageReorderPage"));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImageReorderPage)
#include "test_image_reorder_page.moc"
