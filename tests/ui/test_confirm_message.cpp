// The confirmation page in the three languages, compact and wide, its keys
// and danger look, and the loader's and dashed border's geometry.
#include <QPainterPath>
#include <QTest>

#include <cmath>

#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "support/test_paths.h"
#include "widgets/common_widgets.h"
#include "widgets/confirm_message_widget.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

class TestConfirmMessage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    int confirmed = 0;

    ConfirmMessageWidget *open(int width, bool danger, std::optional<QString> label = std::nullopt)
    {
        nav->resize(width, 640);
        auto *page = new ConfirmMessageWidget(QStringLiteral("Delete this document?"),
                                              QStringLiteral("The document, its pictures and its notes are removed for "
                                                             "every member of the family. <b>This cannot be undone.</b>"),
                                              danger, label, guestDesign().logo, [this] { ++confirmed; });
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        return page;
    }

private slots:
    void init()
    {
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        MemoryDataProvider::resetForTests();
        confirmed = 0;
        nav = std::make_unique<Navigator>();
        nav->resize(800, 640);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup() { nav.reset(); }

    void layoutAndLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("ok");
        const QList<std::tuple<QString, QString, QString>> langs{
            {"en", "Cancel", "OK"}, {"fr", "Annuler", "OK"}, {"es", "Cancelar", "Aceptar"},
            {"de", "Error: cancel", "Error: ok"}};
        int design = 0;
        for (const auto &[lang, cancel, ok] : langs) {
            for (int width : {599, 600}) {
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(lang).arg(width)))
                    << lang << design % 4 << width << cancel << ok;
                ++design;
            }
        }
    }
    // Below 600 px the buttons are stacked, confirm on top and both full
    // width; from 600 they share a row, cancel on the left, equal widths.
    void layoutAndLabels()
    {
        QFETCH(QString, language);
        QFETCH(int, design);
        QFETCH(int, width);
        QFETCH(QString, cancel);
        QFETCH(QString, ok);
        MemoryDataProvider::instance().setLanguage(language);
        MemoryDataProvider::instance().setDesignIndex(design);
        ConfirmMessageWidget *page = open(width, false);
        QCOMPARE(page->width(), width);
        QCOMPARE(page->confirmButton()->text(), ok);
        QCOMPARE(page->cancelButton()->text(), cancel);
        QVERIFY(page->card()->width() <= ConfirmMessageWidget::cardMaxWidth);

        const QRect confirm = page->confirmButton()->geometry();
        const QRect cancelBox = page->cancelButton()->geometry();
        if (width < 600) {
            QVERIFY(page->isCompact());
            QVERIFY(confirm.bottom() < cancelBox.top());
            QCOMPARE(cancelBox.top() - confirm.bottom() - 1, 10);
            QCOMPARE(confirm.width(), cancelBox.width());
            QCOMPARE(confirm.left(), cancelBox.left());
        } else {
            QVERIFY(!page->isCompact());
            QVERIFY(cancelBox.right() < confirm.left());
            QCOMPARE(confirm.left() - cancelBox.right() - 1, 12);
            QVERIFY(std::abs(confirm.width() - cancelBox.width()) <= 1);
            QCOMPARE(confirm.center().y(), cancelBox.center().y());
        }
        // The message is shown as typed, markup included.
        QVERIFY(page->messageWidget()->text().contains(QLatin1String("<b>")));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("confirm"), designs()[design].name, language, width)));
    }

    void noConfirmLabelReadsOkAndAGivenOneWins()
    {
        MemoryDataProvider::instance().setLanguage(QStringLiteral("es"));
        QCOMPARE(open(700, false)->confirmButton()->text(), QStringLiteral("Aceptar"));
        QCOMPARE(open(700, false, QStringLiteral("Borrar"))->confirmButton()->text(), QStringLiteral("Borrar"));
    }

    // A danger page: red title and fill, white text, no icon; a normal page
    // has the check mark and the default colours.
    void dangerLook()
    {
        const GuestPalette pal = guestPalette();
        ConfirmMessageWidget *normal = open(700, false);
        QVERIFY(!normal->confirmButton()->icon().isNull());
        QCOMPARE(normal->confirmButton()->fillColor(), pal.button);
        QCOMPARE(normal->titleWidget()->color(), pal.text);
        ConfirmMessageWidget *danger = open(700, true);
        QVERIFY(danger->confirmButton()->icon().isNull());
        QCOMPARE(danger->confirmButton()->fillColor(), pal.error);
        QCOMPARE(danger->confirmButton()->contentColor(), QColor(Qt::white));
        QCOMPARE(danger->titleWidget()->color(), pal.error);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("confirm_danger"), guestDesign().name,
                                                        QStringLiteral("en"), 700)));
    }

    // Enter and the keypad's Enter confirm, each press again; Escape goes
    // back like the cancel button.
    void keys()
    {
        ConfirmMessageWidget *page = open(700, true);
        QTRY_VERIFY(page->hasFocus());
        QTest::keyClick(page, Qt::Key_Return);
        QTest::keyClick(page, Qt::Key_Return);
        QTest::keyClick(page, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(confirmed, 3);
        QCOMPARE(nav->top(), page);
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(confirmed, 3);
        QCOMPARE(nav->depth(), 1);
    }

    void cancelButtonGoesBackAndConfirmButtonDoesNot()
    {
        ConfirmMessageWidget *page = open(700, false);
        page->confirmButton()->click();
        QCOMPARE(confirmed, 1);
        QCOMPARE(nav->depth(), 2);
        page->cancelButton()->click();
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(confirmed, 1);
    }

    // With a notice showing, Escape closes the notice and the page stays.
    void escapeClosesANoticeFirst()
    {
        ConfirmMessageWidget *page = open(700, false);
        displayErrorMessage(QStringLiteral("Could not delete the document."));
        QVERIFY(nav->isNoticeShown());
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!nav->isNoticeShown());
        QCOMPARE(nav->top(), page);
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
    }

    // The cancel button closes the page at the first press, a notice
    // showing or not; the notice stays over the page below.
    void cancelButtonClosesThePageWhileANoticeShows()
    {
        ConfirmMessageWidget *page = open(700, false);
        displayErrorMessage(QStringLiteral("Could not delete the document."));
        QVERIFY(nav->isNoticeShown());
        page->cancelButton()->click();
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(confirmed, 0);
        QVERIFY(nav->isNoticeShown());
    }

    // At progress 0 the top-left square is opaque at its rest height; the
    // centre square is a third of a cycle on: opacity clamped to 0.3 and about
    // 8.7 px below its rest height.
    void gridWave()
    {
        const auto squares = GridPainter::squares(200, 0);
        QCOMPARE(squares.size(), 9);
        QCOMPARE(squares[0].alpha, 255);
        QCOMPARE(squares[0].centre, QPointF(50, 50));
        QCOMPARE(squares[0].side, 35.0);
        QCOMPARE(squares[4].alpha, int(0.3 * 255));
        QCOMPARE(squares[4].centre.x(), 100.0);
        QVERIFY(std::abs(squares[4].centre.y() - 100 - 8.660) < 0.01);
        // The bob is 10 px whatever the size; the wave comes back after a cycle.
        QVERIFY(std::abs(GridPainter::squares(400, 0.25)[0].centre.y() - 100 - 10) < 1e-9);
        const auto again = GridPainter::squares(200, 1.0);
        QCOMPARE(again[0].alpha, 255);

        LoadingPage loading;
        loading.resize(400, 400);
        loading.show();
        QVERIFY(loading.loader()->isRunning());
        QCOMPARE(loading.loader()->size(), QSize(200, 200));
        loading.hide();
        QVERIFY(!loading.loader()->isRunning());
    }

    // A dash every 8 along the rounded outline, 5 long, from the start of the
    // path, never past its end.
    void dashedBorder()
    {
        DottedBorderPainter painter{Qt::black};
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 100, 40), 12, 12);
        const qreal length = path.length();
        const QList<QLineF> dashes = painter.dashes(QSizeF(100, 40));
        QCOMPARE(dashes.size(), int(std::ceil(length / 8)));
        QCOMPARE(dashes.first().p1(), path.pointAtPercent(0));
        QVERIFY(dashes.first().p1().x() < 12 && dashes.first().p1().y() < 40.0 / 2);
        QCOMPARE(dashes.last().p2(), path.pointAtPercent(1));
        for (const QLineF &d : dashes)
            QVERIFY(d.length() <= 5.0001);
    }
};

QTEST_MAIN(TestConfirmMessage)
#include "test_confirm_message.moc"
