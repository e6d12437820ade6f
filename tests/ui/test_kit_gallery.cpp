// Renders every design-kit control and the backdrop in the four designs and
// saves the pictures under build/screenshots/ for review.
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"

namespace {
// A page in the design's background colour.
class Page : public QWidget
{
public:
    explicit Page(const QColor &bg) : m_bg(bg) {}

protected:
    // The temporary painter lives only for this statement, so painting has ended before the
    // handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_bg); }

private:
    QColor m_bg;
};

// Compares the top-left pixel with every seventh pixel in both directions; on a 480-wide image
// that is columns 0, 7 and so on up to 476. A false result therefore covers the sampled points
// only, and the image must not be empty, since pixel (0, 0) is read first.
bool nonUniform(const QImage &img)
{
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

class TestKitGallery : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the test rows, so the switch is already on when the first control is built.
    void initTestCase() { Motion::setInstantForTests(true); }
    void controls_data();
    void controls();
    // Qt Test finds a test's rows by the "_data" suffix, so this forward runs backdrop() over the
    // same design rows as controls().
    void backdrop_data() { controls_data(); }
    void backdrop();
};

// Each row carries only an index into designs(); the tests look the design up again themselves.
// The design's name becomes the row's label in the test output.
void TestKitGallery::controls_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < designs().size(); ++i)
        QTest::newRow(qPrintable(designs()[i].name)) << i;
}

void TestKitGallery::controls()
{
    QFETCH(int, index);
    const DesignModel &design = designs()[index];
    const GuestPalette pal = GuestPalette::of(design);
    auto noop = [] {};

    Page page(pal.background);
    page.resize(480, 100);
    auto *col = new QVBoxLayout(&page);
    // At a page width of 480, the side margins leave 480 - 24 - 24 = 432 pixels for each control.
    col->setContentsMargins(24, 24, 24, 32);
    col->setSpacing(14);

    col->addWidget(new GuestIconBadge(pal, guestIcon("shield")));
    col->addWidget(new GuestPrimaryButton(pal, "Sign in", noop));
    auto *withIcon = new GuestPrimaryButton(pal, "Continue", noop);
    withIcon->setButtonIcon(guestIcon("arrow_forward"));
    col->addWidget(withIcon);
    auto *busy = new GuestPrimaryButton(pal, "Sending", noop);
    busy->setBusy(true);
    col->addWidget(busy);
    auto *danger = new GuestPrimaryButton(pal, "Remove the second factor from this account for good", noop);
    danger->setColor(pal.error);
    danger->setTextColor(QColor(Qt::white));
    danger->setButtonIcon(guestIcon("arrow_forward"));
    col->addWidget(danger);
    col->addWidget(new GuestSecondaryButton(pal, guestIcon("mail"), "Send an invitation", noop));
    col->addWidget(new GuestSecondaryButton(
        pal, guestIcon("timer"), "Pick another date for this task and tell every member who follows it", noop));

    // Made without a parent; addLayout() below hands it to the column, and its buttons become
    // children of the page.
    auto *links = new QHBoxLayout;
    links->addWidget(new GuestLinkButton(pal, "Forgot password?", noop));
    links->addWidget(new GuestLinkButton(pal, "Copy", noop, guestIcon("paste"), true, false));
    links->addWidget(new GuestLinkButton(pal, "Privacy Policy", noop, {}, true, true));
    links->addWidget(new GuestLinkButton(pal, "Refresh", noop, guestIcon("arrow_forward"), false, true));
    links->addStretch();
    col->addLayout(links);

    auto *row = new QHBoxLayout;
    row->addWidget(new GuestIconSquareButton(pal, guestIcon("arrow_back"), noop, "Back"));
    row->addWidget(new GuestChipButton(pal, guestIcon("paste"), "Paste code", noop));
    row->addStretch();
    auto *loader = new GuestOrbitLoader(pal.accent, 48);
    loader->setValue(0.3);
    row->addWidget(loader);
    col->addLayout(row);

    col->addWidget(new GuestActionTile(pal, guestIcon("key"), "Sign in with inheritance keys", noop));
    col->addWidget(new GuestOrDivider(pal));
    col->addWidget(new GuestNotice(pal, guestIcon("info"),
                                   "The code was sent to your e-mail address. It stays valid for ten minutes; "
                                   "ask for a new one if it does not arrive."));

    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    ambient.setValue(0.1);
    auto *heroPic = new QLabel;
    heroPic->setFixedSize(64, 64);
    // The radius is half of the fixed 64-pixel side, which turns the square label into a disc.
    heroPic->setStyleSheet(QStringLiteral("background: white; border-radius: 32px;"));
    auto *halo = new GuestHalo(&ambient, pal.accent, 230, heroPic);
    auto *backdrop = new GuestBackdrop(&ambient, pal);
    backdrop->setCornerRadius(28);
    backdrop->setMinimumHeight(260);
    auto *heroCol = new QVBoxLayout(backdrop);
    heroCol->addWidget(halo, 0, Qt::AlignCenter);
    col->addWidget(backdrop);

    // The height of 100 set earlier is provisional: only now, with every control added, does the
    // size hint cover the whole column.
    page.resize(480, page.sizeHint().height());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Set again after the window is exposed, so the grab shows 0.3 even if the value moved while
    // events ran.
    loader->setValue(0.3);

    const QImage shot = page.grab().toImage();
    QVERIFY(nonUniform(shot));
    // The design's name is part of the path, so names must still differ once in lower case, or one
    // row's picture would replace another's.
    const QString path = hbtest::screenshotPath("kit_gallery", design.name.toLower(), "en", 480);
    QVERIFY(shot.save(path));
    QVERIFY(QFile::exists(path));
}

void TestKitGallery::backdrop()
{
    QFETCH(int, index);
    const DesignModel &design = designs()[index];
    const GuestPalette pal = GuestPalette::of(design);
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    for (double t : {0.0, 0.5}) {
        ambient.setValue(t);
        // Built anew for each pass and destroyed before the animation it points to, which is
        // declared outside the loop.
        GuestBackdrop backdrop(&ambient, pal);
        backdrop.resize(1280, 720);
        const QImage shot = backdrop.grab().toImage();
        // grab() returns device pixels, so this equality holds at a device pixel ratio of 1; at 2
        // the image would be 2560 x 1440.
        QCOMPARE(shot.size(), QSize(1280, 720));
        QVERIFY(nonUniform(shot));
        // Gives "kit_backdrop_t0" and "kit_backdrop_t50". The cast truncates, so a further time
        // needs a product that stays distinct as a whole number.
        const QString name = QStringLiteral("kit_backdrop_t%1").arg(int(t * 100));
        QVERIFY(shot.save(hbtest::screenshotPath(name, design.name.toLower(), "en", 1280)));
    }
}

QTEST_MAIN(TestKitGallery)
#include "test_kit_gallery.moc"
