// How the frame's screens look at the sizes members use: one logo picture
// per design on every screen that shows it, the sidebar's logo standing out
// from its background in every design, the lock title on one line in a wide
// window, the introduction's progress bar and Next button above the fold
// at 800 x 720, and the update page's "check again" link shown whole at
// 720 high. Each case saves its screenshot.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/lock/lock_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/shell/app_shell.h"
#include "app/start/maintenance_page.h"
#include "app/start/no_connection_page.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "support/memory_secure_store.h"
#include "support/scripted_device_authenticator.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/app_assets.h"

namespace {
// Looks the singleton up on each call, so no reference is kept across the resetForTests() in
// init().
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// The list is in design index order, and its words go into row names and screenshot paths. An
// index outside 0 to 3 gives an empty string, since value() checks the range.
QString designName(int design)
{
    return QStringList{"dark", "pink", "light", "green"}.value(design);
}

// The mean colour of the pixels that are mostly opaque.
QColor meanColour(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Soft edges and the transparent surround would pull the mean away from the logo's own
            // colours, so pixels under 200 of 255 are left out.
            if (c.alpha() < 200)
                continue;
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    // A null picture, or one with no opaque pixel, gives an invalid colour instead of a division
    // by zero; oneLogoPerDesign() tests isValid() before it compares.
    return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : QColor();
}

// The share of an image's pixels that stand apart from `ground` (their
// channels differ from it by 0.45 or more in all), i.e. what the eye reads
// as a shape on that ground.
double shareStandingOut(const QImage &source, const QColor &ground)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    int standing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The sum runs from 0 to 3. A pixel 0.2 lighter in each channel scores 0.6 and counts;
            // one 0.1 lighter scores 0.3 and does not. Alpha is ignored, so the image has to be
            // one already painted on its ground.
            const double d = std::abs(c.redF() - ground.redF()) + std::abs(c.greenF() - ground.greenF())
                             + std::abs(c.blueF() - ground.blueF());
            if (d >= 0.45)
                ++standing;
        }
    // A null image has no pixels to divide by; the 0 then fails the caller's lower bound.
    return img.isNull() ? 0 : double(standing) / (img.width() * img.height());
}

// Sum of the channel differences: 0 for equal colours, 3 for black against white. Alpha plays no
// part.
double distance(const QColor &a, const QColor &b)
{
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF());
}

// Whole inside the window, in window coordinates.
// The guest frame's compact layout is below this window width.
constexpr int kWideFrom = 940;

// `window` must be an ancestor of `w`, as mapTo() requires. Touching the edge counts as inside: in
// a window 720 high, a widget at y 700 fits with a height of 20 but not with 21. Only geometry is
// compared, so visibility has to be checked separately.
bool wholeIn(const QWidget *w, const QWidget *window)
{
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    return window->rect().contains(r);
}
} // namespace

// Each case puts the store in the state it needs, builds a page, gives it to window() and measures
// the laid-out widgets, while shoot() saves what the window shows at that moment. init() and
// cleanup() run around every data row, so a row does not inherit the language, design or window of
// the one before.
class TestFrameLooks : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;

    // The size is set before the page goes in, so the page is laid out at the tested size from the
    // start. A second call in the same case destroys the earlier window, and the pointer returned
    // by the first call with it.
    Navigator *window(QWidget *first, QSize size)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        nav->replaceAll(first, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        // processEvents() does not by itself deliver deletions asked for with deleteLater(), so
        // they are forced here; the next pass handles whatever events they cause.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return nav.get();
    }
    // A failing QVERIFY returns from this helper only: the row is marked as failed, but the
    // calling case runs on. The width passed on is the window's real one, not the one asked for.
    void shoot(const QString &screen, int design, const QString &language)
    {
        QVERIFY(nav->grab().save(hbtest::screenshotPath(screen, designName(design), language, nav->width())));
    }

private slots:
    void initTestCase()
    {
        // Qt then uses separate test locations for the standard paths, which keeps a run away from
        // the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        // One store serves the whole run; init() does not renew it.
        SecureStore::setShared(secure);
        setConnectivity(std::make_shared<FixedConnectivity>(false));
    }
    void cleanupTestCase() { setConnectivity(nullptr); }
    // Both resets come before the settings that build on them, so the authenticator and the
    // signed-in user are put into fresh objects and not wiped again.
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        AppLockService::instance().setAuthenticator(std::make_shared<ScriptedDeviceAuthenticator>());
        UserModel u = newUserModel();
        u.keyUser = QStringLiteral("u1");
        u.name = QStringLiteral("Ana Martin");
        store().setCurrentUser(u);
    }
    // Also runs after a failed check has left the case early, so no window stays open for the next
    // row.
    void cleanup() { nav.reset(); }

    void oneLogoPerDesign_data()
    {
        QTest::addColumn<int>("design");
        // The bound has to agree with designs() and with the names in designName(), as the row's
        // number indexes both.
        for (int d = 0; d < 4; ++d)
            QTest::newRow(qPrintable(designName(d))) << d;
    }
    void oneLogoPerDesign()
    {
        // The guest screens, the lock, update and no-connection pages and the
        // sidebar all show the picture the design names.
        QFETCH(int, design);
        const DesignModel d = designs()[design];
        const QColor guest = meanColour(guestLogo(d).pixmap(96, 96).toImage());
        const QColor app = meanColour(appAssetPixmap(d.logo, 96, 1).toImage());
        QVERIFY(guest.isValid() && app.isValid());
        // The two pictures come from different loaders, so small scaling differences are allowed:
        // 0.15 in all is 0.05 a channel when evenly spread. On failure both means are printed as
        // hex colours.
        QVERIFY2(distance(guest, app) < 0.15, qPrintable(guest.name() + QStringLiteral(" / ") + app.name()));
        // The screenshots are needed once only, so the other rows end here, passed.
        if (design != 0)
            return;
        store().setDesignIndex(0);
        window(new NoConnectionPage, QSize(1280, 720));
        shoot(QStringLiteral("looks_no_connection"), 0, QStringLiteral("en"));
        // This replaces the window of the no-connection page, whose picture must therefore be
        // saved first.
        window(new LockPage([] {}), QSize(1280, 720));
        shoot(QStringLiteral("looks_lock"), 0, QStringLiteral("en"));
    }

    void sidebarLogoStandsOut_data()
    {
        QTest::addColumn<int>("design");
        for (int d = 0; d < 4; ++d)
            QTest::newRow(qPrintable(designName(d))) << d;
    }
    void sidebarLogoStandsOut()
    {
        QFETCH(int, design);
        store().setDesignIndex(design);
        auto *home = new Dashboard2Page(QStringList{});
        window(home, QSize(1280, 720));
        // Runs the event loop until the page reports itself ready, and fails the row if that takes
        // too long.
        QTRY_VERIFY(home->isReady());
        QWidget *logo = nullptr;
        // More than one widget may carry this name, so the loop keeps the last one that is not
        // hidden within the page.
        for (QWidget *w : home->findChildren<QWidget *>(QStringLiteral("shellLogo")))
            if (w->isVisibleTo(home))
                logo = w;
        QVERIFY(logo);
        shoot(QStringLiteral("looks_home_sidebar"), design, QStringLiteral("en"));
        // As drawn on the sidebar.
        const QImage drawn = nav->grab(QRect(logo->mapTo(nav.get(), QPoint(0, 0)), logo->size())).toImage();
        // guestPalette() is given no design, so the ground matches the row only through the index
        // set at the start of the case.
        const double share = shareStandingOut(drawn, appNavBackground(guestPalette()));
        qInfo("design %d: %.3f of the logo stands out", design, share);
        // For a logo of 40 x 40, or 1600 pixels, more than 560 have to stand out.
        QVERIFY2(share > 0.35, qPrintable(QString::number(share)));
    }

    void lockTitleOnOneLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("en 1280") << "en" << 1280;
        QTest::newRow("fr 1280") << "fr" << 1280;
        QTest::newRow("es 1280") << "es" << 1280;
        QTest::newRow("fr 900") << "fr" << 900;
    }
    void lockTitleOnOneLine()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        store().setLanguage(language);
        auto *page = new LockPage([] {});
        window(page, QSize(width, 720));
        auto *title = page->findChild<QLabel *>(QStringLiteral("title"));
        QVERIFY(title);
        shoot(QStringLiteral("looks_lock"), 0, language);
        // With a line spacing of 30 a one-line label has 60 as its limit: 30 plus some padding
        // passes, while two lines reach 60 and fail.
        QVERIFY2(title->height() < 2 * title->fontMetrics().lineSpacing(), qPrintable(title->text()));
        QVERIFY(wholeIn(title, nav.get()));
    }

    void introductionAboveTheFold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("en 800x720") << "en" << 800 << 720;
        QTest::newRow("fr 800x720") << "fr" << 800 << 720;
        QTest::newRow("es 800x720") << "es" << 800 << 720;
        QTest::newRow("en 1280x720") << "en" << 1280 << 720;
    }
    void introductionAboveTheFold()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        store().setLanguage(language);
        auto *page = new Onboarding2Page;
        window(page, QSize(width, height));
        // Every slide is checked in the same window, so events are run after each move before
        // anything is measured.
        for (int slide = 0; slide < 3; ++slide) {
            page->goTo(slide);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (slide == 0)
                shoot(QStringLiteral("looks_introduction"), 0, language);
            // Applies to the 800 rows only; at 1280 the wide layout is in use.
            if (width < kWideFrom)
                QCOMPARE(page->compactBandHeight(), 302);
            for (const char *name : {"next", "progress"}) {
                QWidget *w = nullptr;
                for (QWidget *c : page->findChildren<QWidget *>(QString::fromLatin1(name)))
                    if (c->isVisibleTo(page))
                        w = c;
                QVERIFY2(w, name);
                // In the compact frame the band keeps its height and the sheet
                // scrolls: the control must be reachable there.
                if (width < kWideFrom) {
                    // Walks up to the nearest enclosing scroll area and scrolls it just far
                    // enough. The wide layout gets no such help: there the control must be in view
                    // as laid out.
                    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
                        if (auto *area = qobject_cast<QScrollArea *>(p)) {
                            area->ensureWidgetVisible(w, 0, 0);
                            break;
                        }
                    QCoreApplication::processEvents();
                }
                // The message counts slides from 1 and gives the control's bottom edge, so y 730
                // in a window 720 high means 10 pixels too low.
                QVERIFY2(wholeIn(w, nav.get()), qPrintable(QStringLiteral("%1 on slide %2 at y %3")
                                                               .arg(QString::fromLatin1(name))
                                                               .arg(slide + 1)
                                                               .arg(w->mapTo(nav.get(), QPoint(0, w->height())).y())));
            }
        }
    }

    void updateCheckAgainWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("required");
        QTest::addColumn<int>("notes");
        QTest::newRow("en 1280 optional") << "en" << 1280 << false << 2;
        QTest::newRow("fr 1280 optional") << "fr" << 1280 << false << 2;
        QTest::newRow("es 800 required") << "es" << 800 << true << 2;
        QTest::newRow("en 1280 long notes") << "en" << 1280 << false << 9;
        QTest::newRow("fr 800 long notes") << "fr" << 800 << false << 9;
    }
    void updateCheckAgainWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(bool, required);
        QFETCH(int, notes);
        store().setLanguage(language);
        ApiVersionModel v = getVersionModelEmpty();
        v.version = QStringLiteral("1.1.0+40");
        v.needToUpgrade = required;
        v.messages = {QStringLiteral("Faster search"), QStringLiteral("Calmer colours in the dark design")};
        // Two notes are already there, so a count of 9 adds seven, numbered 3 to 9, and a count of
        // 2 adds none.
        for (int i = 2; i < notes; ++i)
            v.messages << QStringLiteral("Change %1 of this version, told in a line long enough to wrap on a narrow window").arg(i + 1);
        auto *page = new MaintenancePage(v);
        window(page, QSize(width, 720));
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("scroll"));
        QVERIFY(scroll);
        const QString screen = QStringLiteral("looks_update_%1notes_").arg(notes);
        shoot(screen + QStringLiteral("top"), 0, language);
        // When the content fits, the maximum is 0 and nothing moves, so one path serves short and
        // long notes.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        shoot(screen + QStringLiteral("bottom"), 0, language);
        QWidget *again = page->findChild<QWidget *>(QStringLiteral("checkAgain"));
        QVERIFY(again && again->isVisibleTo(page));
        // A layout short of room can squeeze a widget below its size hint, which would cut the
        // link's text even though its rectangle lies in view.
        QVERIFY2(again->height() >= again->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(again->height()).arg(again->sizeHint().height())));
        // Mapped after the scroll, so the rectangle already includes the scroll offset.
        const QRect inViewport(again->mapTo(scroll->viewport(), QPoint(0, 0)), again->size());
        QVERIFY2(scroll->viewport()->rect().contains(inViewport),
                 qPrintable(QStringLiteral("link at %1..%2, viewport %3")
                                .arg(inViewport.top())
                                .arg(inViewport.bottom())
                                .arg(scroll->viewport()->height())));
    }
};

QTEST_MAIN(TestFrameLooks)
#include "test_frame_looks.moc"
