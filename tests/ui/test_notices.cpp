/*
 * Shows notices over a sample page and checks their look, place and lifetime, then tests opening
 * links and filling a page background. Free functions such as displayErrorMessage() and openUrl()
 * are not handed a navigator, yet their notices appear in the one window that init() shows. Time
 * passes only when a test advances the manual delay clock, so expiry is checked to the
 * millisecond. Links go to a fake launcher that records them, and a link that cannot be opened
 * ends in an error notice.
 */
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "support/fake_link_launcher.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

namespace {
QWidget *samplePage()
{
    auto *page = new Page;
    // Without this a plain child widget would not paint the Window colour set in the palette
    // below.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1F, 0x22));
    pal.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    page->setPalette(pal);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 120, 32, 32);
    auto *label = new QLabel(QStringLiteral("Documents"));
    label->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold"));
    layout->addWidget(label);
    layout->addWidget(new QLabel(QStringLiteral("Invoice — 03/14/2024")));
    layout->addStretch();
    return page;
}
} // namespace

class TestNotices : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Navigator> nav;
    // LinkLauncher owns the fake. This pointer only lets tests set its answers and read its
    // record, and cleanup() clears it once the instance has been replaced.
    hbtest::FakeLinkLauncher *links = nullptr;

    // Title and text are read from the notice's accessible name and description, so these checks
    // also cover what a screen reader is given. With no notice the result is an empty string.
    QString shownTitle() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleName() : QString(); }
    QString shownText() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

private slots:
    void init()
    {
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        links = fake.get();
        LinkLauncher::setInstance(std::move(fake));
        nav = std::make_unique<Navigator>();
        nav->resize(800, 600);
        nav->replaceAll(samplePage(), Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        LinkLauncher::setInstance(nullptr);
        links = nullptr;
    }

    // The 5 second rows use the calls without a duration and so check the default. The 2 second
    // row passes its time explicitly.
    void notices_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("error") << true << 5 << QStringLiteral("Error") << QRgb(0xFFF44336);
        QTest::newRow("success") << false << 5 << QStringLiteral("Hearthbox") << QRgb(0xFF4CAF50);
        QTest::newRow("copied") << false << 2 << QStringLiteral("Hearthbox") << QRgb(0xFF4CAF50);
    }
    // A notice floats at the top of the window and goes by itself after its time.
    void notices()
    {
        QFETCH(bool, error);
        QFETCH(int, seconds);
        QFETCH(QString, title);
        QFETCH(QRgb, colour);
        const QString text = error ? QStringLiteral("Could not save the document.") : QStringLiteral("Copied!");
        if (error)
            displayErrorMessage(text);
        else if (seconds == 5)
            displaySuccessMessage(text);
        else
            displaySuccessMessage(text, seconds);

        QVERIFY(nav->isNoticeShown());
        QWidget *bar = nav->noticeWidget();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(shownTitle(), title);
        QCOMPARE(shownText(), text);
        QVERIFY(bar->y() >= 0 && bar->y() < 40);
        QCOMPARE(bar->geometry().center().x(), nav->rect().center().x());
        const QImage look = bar->grab().toImage();
        // The sample lies 6 pixels from the right edge at half height, where only the bar's own
        // colour is expected. The comparison includes alpha, so the bar must be fully opaque
        // there.
        QCOMPARE(look.pixelColor(look.width() - 6, look.height() / 2).rgba(), colour);
        // Finding the bar itself shows that it lies above the page and that no child of it catches
        // the click at its centre.
        QCOMPARE(nav->childAt(bar->geometry().center()), bar);

        const QString name = error ? QStringLiteral("notice_error") : QStringLiteral("notice_success_%1s").arg(seconds);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(name, QStringLiteral("any"), QStringLiteral("en"), nav->width())));

        // This stops one millisecond short, at 4999 for a 5 second notice, where it must still be
        // up. The next millisecond removes it.
        Delay::advanceForTests(seconds * 1000 - 1);
        QVERIFY(nav->isNoticeShown());
        Delay::advanceForTests(1);
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(!nav->noticeWidget());
    }

    void anEmptyErrorShowsNothing()
    {
        displayErrorMessage(QString());
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(!nav->noticeWidget());
    }

    void aNewNoticeReplacesTheShowingOneWithItsOwnTime()
    {
        displayErrorMessage(QStringLiteral("first"));
        // The second notice starts at 3000. At 6000 the first one's 5000 has passed but the second
        // has had only 3000, so it must stay; at 8000 its own 5000 are complete and it goes.
        Delay::advanceForTests(3000);
        displaySuccessMessage(QStringLiteral("second"));
        QCOMPARE(shownText(), QStringLiteral("second"));
        Delay::advanceForTests(3000); // the first one's time is over
        QVERIFY(nav->isNoticeShown());
        Delay::advanceForTests(2000);
        QVERIFY(!nav->isNoticeShown());
    }

    void aLongMessageWrapsAndWidensNothing()
    {
        displayErrorMessage(QString(QStringLiteral("The file could not be read. ")).repeated(12));
        QWidget *bar = nav->noticeWidget();
        QVERIFY(bar->width() <= 720);
        // A height above 80 shows that the text has wrapped onto several lines instead of being
        // cut off at the width limit.
        QVERIFY(bar->height() > 80);
        QVERIFY(bar->grab().save(hbtest::screenshotPath(QStringLiteral("notice_error_long"), QStringLiteral("any"),
                                                        QStringLiteral("en"), nav->width())));
        nav->resize(420, 600);
        // The bar follows a resize while it is showing: 420 - 396 leaves 24 pixels beside it.
        QCOMPARE(bar->width(), 396);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("notice_error_long"), QStringLiteral("any"),
                                                        QStringLiteral("en"), nav->width())));
    }

    // Escape first closes the notice, then goes back.
    void backClosesTheNoticeFirst()
    {
        auto *second = samplePage();
        nav->push(second);
        displayErrorMessage(QStringLiteral("Oops"));
        // The key goes to the navigator itself, so no focused child is needed for it to work.
        QTest::keyClick(nav.get(), Qt::Key_Escape);
        QVERIFY(!nav->isNoticeShown());
        QCOMPARE(nav->top(), second);
        QTest::keyClick(nav.get(), Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
    }

    void theNoticeSlidesWhenAnimated()
    {
        Motion::setInstantForTests(false);
        displaySuccessMessage(QStringLiteral("Saved"));
        QWidget *bar = nav->noticeWidget();
        QVERIFY(bar->y() < 0);
        nav->finishAnimations();
        QCOMPARE(bar->y(), 12);
        nav->hideNotice();
        // The notice counts as hidden as soon as hideNotice() is called, while its widget stays
        // visible until the slide ends. The bar is read again after that, so this test relies on
        // the widget outliving its slide.
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(bar->isVisible()); // sliding out
        nav->finishAnimations();
        QVERIFY(!bar->isVisible());
    }

    // A link is launched only if its scheme is one of the accepted ones and the system says it can
    // handle it; upper case in the scheme makes no difference. Other links give the notice,
    // including an empty one. The malformed address in the last row is dropped silently, with
    // neither a launch nor a notice.
    void openUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("systemCan");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("notice");
        QTest::newRow("https") << "https://example.com/help?x=1" << true << true << false;
        QTest::newRow("http") << "http://example.com" << true << true << false;
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM" << true << true << false;
        QTest::newRow("mailto") << "mailto:family@example.com" << true << true << false;
        QTest::newRow("tel") << "tel:+33123456789" << true << true << false;
        QTest::newRow("system has no handler") << "tel:+33123456789" << false << false << true;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << true << false << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false << true;
        QTest::newRow("custom protocol") << "ms-settings:privacy" << true << false << true;
        QTest::newRow("UNC path") << "\\\\server\\share\\run.exe" << true << false << true;
        QTest::newRow("no scheme") << "www.example.com" << true << false << true;
        QTest::newRow("empty") << "" << true << false << true;
        QTest::newRow("not a link") << "http://[::1" << true << false << false;
    }
    // This slot has the same name as the function it tests and hides it inside the class, so the
    // call needs the leading :: to reach the global one.
    void openUrl()
    {
        QFETCH(QString, link);
        QFETCH(bool, systemCan);
        QFETCH(bool, opened);
        QFETCH(bool, notice);
        links->answer = systemCan;
        ::openUrl(link);
        QCOMPARE(links->launched.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(links->launched.first(), QUrl(link));
        QCOMPARE(nav->isNoticeShown(), notice);
        if (notice) {
            QCOMPARE(shownTitle(), QStringLiteral("Error"));
            QCOMPARE(shownText(), QStringLiteral("Could not launch this url!"));
        }
    }

    void pageBackgroundIsTheDesignsFlatColour()
    {
        for (const DesignModel &design : designs()) {
            const QBrush brush = getDecorationMain(design);
            QImage image(40, 30, QImage::Format_ARGB32);
            // Starting from transparent makes any pixel the brush misses show up as a mismatch.
            image.fill(Qt::transparent);
            QPainter(&image).fillRect(image.rect(), brush);
            // Two opposite corners and a point in the middle would differ if the brush were a
            // gradient across the page.
            for (QPoint at : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)})
                QCOMPARE(image.pixel(at), QRgb(design.backgroundColor));
        }
    }

    void aLinkTheSystemFailsToOpenIsReported()
    {
        // The system accepts the link but opening it fails, so the attempt is recorded and the
        // notice still appears. When the system has no handler, by contrast, nothing is recorded
        // at all.
        links->opens = false;
        ::openUrl(QStringLiteral("https://example.com"));
        QCOMPARE(links->launched.size(), 1);
        QCOMPARE(shownText(), QStringLiteral("Could not launch this url!"));
    }
};

QTEST_MAIN(TestNotices)
#include "test_notices.moc"
