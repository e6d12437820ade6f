// The scroll bars of the screens in the dark design: every scroll bar a
// screen shows carries the design's thin style and paints no light groove or
// handle (the platform's own bar is light whatever the design). Each screen
// is opened small enough that its content overflows; each case saves its
// screenshot.
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <functional>

#include "app/admin/admin_help.h"
#include "app/admin/settings_page.h"
#include "app/ask/ask2_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/edit_list2_page.h"
#include "app/tasks/tasks2_page.h"
#include "providers/memory_data_provider.h"
#include "standin/standin_backend.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/confirm_message_widget.h"

namespace {
// Asks for the instance on each call rather than keeping a reference, so nothing here holds on to
// one across the resetForTests() in init().
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

using PageFactory = std::function<Page *()>;

// The vertical bars shown under `root`.
QList<QScrollBar *> shownBars(QWidget *root)
{
    // Visibility is judged relative to `root`, so the result does not depend on the window being
    // on screen. The width check leaves out bars that exist but are squeezed to nothing.
    QList<QScrollBar *> out;
    for (QScrollBar *bar : root->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Vertical && bar->isVisibleTo(root) && bar->width() > 0)
            out.append(bar);
    return out;
}

// The lightest pixel of `rect` in `img` (HSL lightness).
double lightest(const QImage &img, const QRect &rect)
{
    // Black counts as 0 and white as 1. right() and bottom() are the last pixels inside the
    // rectangle, hence the `<=`. An empty rectangle gives 0, which would pass any upper limit, so
    // callers must sort those out first.
    double most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = std::max(most, double(img.pixelColor(x, y).lightnessF()));
    return most;
}
} // namespace

// The factories travel through the test table as Qt meta-type values. The macro has to stand at
// global scope, outside the namespace above.
Q_DECLARE_METATYPE(PageFactory)

class TestScrollBars : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // The window of the current row. cleanup() destroys it even when a check ended the row early.
    std::unique_ptr<Navigator> nav;

private slots:
    void initTestCase()
    {
        // These switches act on the whole process, so they are set before the backend starts and
        // before a screen exists. Test mode keeps the standard paths away from the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(hbtest::startDemoStandin(backend));
    }

    void init()
    {
        // Runs before each row. Language and design come last, so each row starts in English and
        // dark whatever the reset and the sign-in leave behind.
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, 0);
        store().setLanguage(QStringLiteral("en"));
        store().setDesignIndex(0); // dark
    }

    void cleanup() { nav.reset(); }

    void darkDesignBarsAreThinAndDark_data()
    {
        // Rows hold factories, not pages: Qt Test fills the table before init() runs for a row, so
        // a page built here would precede that row's reset and sign-in. For the same reason the
        // document key is looked up inside its lambda.
        QTest::addColumn<PageFactory>("factory");
        QTest::newRow("home") << PageFactory([] { return new Dashboard2Page(QStringList()); });
        QTest::newRow("tasks") << PageFactory([] { return new Tasks2Page(); });
        QTest::newRow("document detail") << PageFactory([]() -> Page * {
            return new DocDetail2Page(store().docs().value(0).keyDoc, false);
        });
        QTest::newRow("settings") << PageFactory([] { return new SettingsPage; });
        QTest::newRow("help") << PageFactory([] { return new AdminHelp; });
        QTest::newRow("ask") << PageFactory([] { return new Ask2Page; });
        QTest::newRow("edit list") << PageFactory([] {
            QStringList keys;
            // Forty entries make the list taller than the 420-pixel window, so that it has to
            // scroll.
            for (int i = 0; i < 40; ++i)
                keys << QStringLiteral("item %1").arg(i);
            return new EditList2Page(QStringLiteral("Tags"), keys, QStringLiteral("tags"), 0xFF334455, 0xFFFFFFFF);
        });
        // The sentence has 21 characters, so 200 copies give a message of 4200.
        QTest::newRow("confirmation") << PageFactory([] {
            return new ConfirmMessageWidget(QStringLiteral("Remove"), QString(u"A long line of text. "_qs).repeated(200),
                                            true, std::nullopt, QString(), [] {});
        });
    }

    void darkDesignBarsAreThinAndDark()
    {
        QFETCH(PageFactory, factory);
        nav = std::make_unique<Navigator>();
        nav->resize(560, 420);
        // An empty page lies at the bottom of the stack, and the screen under test is pushed on
        // top of it.
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        Page *page = factory();
        nav->push(page, Transition::none());
        // Screens that load show their content, and so their bar, later.
        QVERIFY2(QTest::qWaitFor([page] { return !shownBars(page).isEmpty(); }, 5000), "no scroll bar shown");
        // Lets the event loop run so that pending layout and styling reach the bars before the
        // picture is taken.
        QTest::qWait(50);
        const QImage shot = nav->grab().toImage();
        shot.save(hbtest::screenshotPath(QStringLiteral("scroll_bars_") + QString::fromLatin1(QTest::currentDataTag()),
                                         QStringLiteral("dark"), store().language(), nav->width()));
        // The picture is in device pixels, widget geometry in logical ones. With a ratio of 2, a
        // bar 8 wide at x = 550 covers 16 pixels from x = 1100.
        const qreal dpr = shot.devicePixelRatio();
        for (QScrollBar *bar : shownBars(page)) {
            // Inside a scroll area the bar's parent is a container and that container's parent is
            // the area itself, whose name makes a failure message useful.
            const QString what = bar->parentWidget() && bar->parentWidget()->parentWidget()
                                     ? bar->parentWidget()->parentWidget()->objectName()
                                     : QString();
            QVERIFY2(bar->styleSheet().contains(u"QScrollBar:vertical"_qs), qPrintable(what));
            QVERIFY2(bar->width() <= 10, qPrintable(what + u" width "_qs + QString::number(bar->width())));
            const QRect r(bar->mapTo(nav.get(), QPoint(0, 0)) * dpr, bar->size() * dpr);
            // Clipping keeps lightest() from reading pixels outside the picture. A bar scrolled
            // wholly out of the window has had its style and width checked but has no pixels to
            // judge.
            const QRect inShot = r.intersected(shot.rect());
            if (inShot.isEmpty())
                continue;
            // A single pixel at 0.6 or above fails the bar, so a light groove is caught even where
            // the handle is dark.
            QVERIFY2(lightest(shot, inShot) < 0.6,
                     qPrintable(what + u" lightness "_qs + QString::number(lightest(shot, inShot))));
        }
    }
};

QTEST_MAIN(TestScrollBars)
#include "test_scroll_bars.moc"
