// The note of a read that waits, over a plain loader: its wait counts only
// while the loader shows in a window that is not minimised, starts again
// when it shows again, carries on under a loader made again in the same turn
// (a screen that redraws while it reads), and closes when the loader goes.
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "support/slow_read_driving.h"
#include "ui_base/delay.h"
#include "ui_base/way_out.h"
#include "widgets/slow_read_note.h"

class TestSlowReadNote : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
    SlowReadNote *note = nullptr;
    int wayOuts = 0;

    QWidget *newLoader()
    {
        auto *loader = new QLabel(QStringLiteral("…"));
        column->insertWidget(0, loader);
        loader->show();
        note->watch(loader);
        return loader;
    }
    static void settle() { hbtest::settleSlowRead(); }

private slots:
    void initTestCase() { Delay::setManualForTests(true); }
    void init()
    {
        wayOuts = 0;
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        column = new QVBoxLayout(window.get());
        note = new SlowReadNote(SlowReadNote::Way::tryAgain, [this] { ++wayOuts; }, true);
        column->addWidget(note);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void opensAfterTheLoaderShowedLongEnough()
    {
        newLoader();
        hbtest::expectSlowNoteAfterWayOut(window.get(), window.get());
        QVERIFY(note->line()->isVisible());
        QVERIFY(hbtest::pressSlowWayOut(window.get()));
        QCOMPARE(wayOuts, 1);
        // Still loading: a wait of its own starts.
        QVERIFY(!note->isVisible());
        QVERIFY(note->isWaiting());
        hbtest::expectSlowNoteAfterWayOut(window.get(), window.get());
    }

    void countsOnlyWhileTheLoaderShows_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("loader hidden") << false;
        QTest::newRow("window minimised") << true;
    }
    void countsOnlyWhileTheLoaderShows()
    {
        QFETCH(bool, minimise);
        QWidget *loader = newLoader();
        settle();
        Delay::advanceForTests(WayOut::afterMs - 1);
        if (minimise)
            window->setWindowState(Qt::WindowMinimized);
        else
            loader->hide();
        settle();
        QVERIFY(!note->isWaiting());
        Delay::advanceForTests(WayOut::afterMs * 3);
        settle();
        QVERIFY(!note->isOpen());
        // Shown again: a whole wait from then.
        if (minimise)
            window->setWindowState(Qt::WindowNoState);
        else
            loader->show();
        hbtest::expectSlowNoteAfterWayOut(window.get(), window.get());
    }

    void carriesOnUnderALoaderMadeAgain()
    {
        QPointer<QWidget> loader = newLoader();
        settle();
        Delay::advanceForTests(WayOut::afterMs - 1);
        // Redrawn in one turn: the old loader goes, a new one takes its place.
        loader->hide();
        loader->deleteLater();
        newLoader();
        settle();
        QVERIFY(!loader);
        Delay::advanceForTests(1);
        settle();
        QVERIFY(note->isVisible());
    }

    void closesWhenTheLoaderGoes()
    {
        QPointer<QWidget> loader = newLoader();
        hbtest::expectSlowNoteAfterWayOut(window.get(), window.get());
        delete loader.data();
        settle();
        QVERIFY(!note->isVisible());
        QVERIFY(!note->isOpen());
        QVERIFY(!hbtest::alertReads(window.get(), SlowReadNote::t(QStringLiteral("still_waiting"))));
    }
};

QTEST_MAIN(TestSlowReadNote)
#include "test_slow_read_note.moc"
