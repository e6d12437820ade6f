#include <QConicalGradient>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_painters.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"

namespace {
constexpr double pi = std::numbers::pi;

// A point at a clockwise angle from 3 o'clock.
QPoint at(const QPointF &c, double angle, double distance)
{
    return QPointF(c.x() + std::cos(angle) * distance, c.y() + std::sin(angle) * distance).toPoint();
}

QImage canvas(int w, int h, QColor fill = Qt::black)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// The largest difference of one colour channel between two images of one size.
int maxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The halo's moving parts as whole strokes (one path for the ticks, one
// conical-gradient stroke for the ring, one path for the links): the picture
// that the painter, which draws them piece by piece, must give.
void paintMovingWhole(QPainter &p, const QSizeF &size, double t, const QColor &color)
{
    const auto qtAngle16 = [](double radians) { return int(std::lround(-radians * 180.0 / pi * 16.0)); };
    const auto faded = [](const QColor &c, double a) {
        QColor x = c;
        x.setAlphaF(float(c.alphaF() * a));
        return QColor::fromRgba(x.rgba());
    };
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = qMin(size.width(), size.height()) / 2;
    const auto circle = [&c](double radius) { return QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius); };
    const double theta = 2 * pi * t;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 1.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath ticks;
    for (int i = 0; i < 60; ++i) {
        const qreal start = qtAngle16(theta + 2 * pi * i / 60) / 16.0, span = qtAngle16(0.036651914291880916) / 16.0;
        ticks.arcMoveTo(circle(0.94 * r), start);
        ticks.arcTo(circle(0.94 * r), start, span);
    }
    p.drawPath(ticks);
    QConicalGradient sweep(c, 2 * theta * 180.0 / pi);
    sweep.setColorAt(0, color);
    sweep.setColorAt(0.45, faded(color, 0));
    sweep.setColorAt(1, faded(color, 0));
    p.setPen(QPen(QBrush(sweep), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(circle(0.8 * r));
    const auto nodes = guestgeometry::haloNodes(size, t);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1.0));
    QPainterPath links;
    for (int i = 0; i < 7; ++i) {
        links.moveTo(nodes[i]);
        links.lineTo(nodes[(i + 1) % 7]);
    }
    p.drawPath(links);
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 7; ++j) {
        p.setBrush(faded(color, 0.1 + 0.2 * (0.5 + 0.5 * std::sin(j + 2 * theta))));
        p.drawEllipse(nodes[j], 9, 9);
        p.setBrush(j % 2 == 1 ? QColor(Qt::white) : color);
        p.drawEllipse(nodes[j], 2.8, 2.8);
    }
    p.restore();
}

double angleMod(double a)
{
    a = std::fmod(a, 2 * pi);
    return a < 0 ? a + 2 * pi : a;
}
} // namespace

class TestGuestPainters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Motion::setInstantForTests(true); }
    void orbitGeometry();
    void orbitTurnsClockwiseFromNoon();
    void grainDots();
    void copiedGrainDotsAreTheDrawnDots_data();
    void copiedGrainDotsAreTheDrawnDots();
    void auroraBlobs();
    void haloNodes();
    void haloRingTurnsAsGiven();
    void fastBackdropMatchesPainters_data();
    void fastBackdropMatchesPainters();
    void repaintOnlyForNewColours();
    void ambientFollowsReducedMotion();
    void loaderRunsWhileShown();
    void ambientRunsOnlyWhileAViewIsShown_data();
    void ambientRunsOnlyWhileAViewIsShown();
    void ambientTicksAtTheRateItsViewsNeed();
    void backdropRepaintsPartsFromItsKeptFrame();
    void haloFromItsStillLayerMatchesThePainter();
    void haloInPiecesMatchesWholeStrokes_data();
    void haloInPiecesMatchesWholeStrokes();
    void haloMovesOnlyWithinItsMovingArea_data();
    void haloMovesOnlyWithinItsMovingArea();
};

void TestGuestPainters::orbitGeometry()
{
    const QSizeF size(48, 60);
    auto o = guestgeometry::orbit(size, 0);
    const double r = 24 - 4;
    QCOMPARE(o.radius, r);
    QCOMPARE(o.centre, QPointF(24, 30));
    QCOMPARE(o.arcStart, -pi / 2);
    QVERIFY(qAbs(o.arcSweep - 0.35 * pi) < 1e-12);
    QVERIFY(qAbs(o.coreRadius - 0.2 * r * 0.75) < 1e-12);

    o = guestgeometry::orbit(size, 0.5);
    QVERIFY(qAbs(angleMod(o.arcStart) - angleMod(-pi / 2)) < 1e-9); // one full turn later
    QVERIFY(qAbs(o.arcSweep - 0.9 * pi) < 1e-12);

    QVERIFY(qAbs(guestgeometry::orbit(size, 0.25).coreRadius - 0.2 * r) < 1e-12);
    QVERIFY(qAbs(guestgeometry::orbit(size, 0.75).coreRadius - 0.1 * r) < 1e-12);
    QVERIFY(qAbs(guestgeometry::orbit(size, 0.25).haloRadius - 0.42 * r) < 1e-12);
}

void TestGuestPainters::orbitTurnsClockwiseFromNoon()
{
    // At t = 0 the arc runs from 12 o'clock clockwise over 0.35π (63°): it
    // covers the right of the top, not the left.
    QImage img = canvas(100, 100);
    {
        QPainter p(&img);
        GuestOrbitPainter{QColor(Qt::white)}.paint(p, img.size(), 0);
    }
    const QPointF c(50, 50);
    const double r = 46;
    QCOMPARE(qRed(img.pixel(at(c, -pi / 2 + 0.5, r))), 255);
    const int left = qRed(img.pixel(at(c, -pi / 2 - 0.5, r)));
    QVERIFY2(left > 20 && left < 60, qPrintable(QString::number(left))); // the track alone, opacity 0.14
    QCOMPARE(qRed(img.pixel(at(c, -pi / 2 + 0.35 * pi + 0.25, r))), qRed(img.pixel(at(c, -pi / 2 - 0.5, r))));
}

void TestGuestPainters::grainDots()
{
    QCOMPARE(guestgeometry::grainDots(QSizeF(24, 48)), (QList<QPointF>{{12, 12}, {12, 36}}));
    QVERIFY(guestgeometry::grainDots(QSizeF(12, 100)).isEmpty());
    QCOMPARE(guestgeometry::grainDots(QSizeF(1280, 720)).size(), 53 * 30);

    // The dots are faint white on the vignette's clear centre.
    QImage img = canvas(48, 48);
    {
        QPainter p(&img);
        GuestGrainPainter().paint(p, img.size());
    }
    QVERIFY(qRed(img.pixel(12, 12)) > 0);
    QCOMPARE(qRed(img.pixel(24, 24)), 0);
}

void TestGuestPainters::copiedGrainDotsAreTheDrawnDots_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPointF>("shift");
    QTest::newRow("1x") << 1.0 << QPointF();
    QTest::newRow("2x") << 2.0 << QPointF();
    QTest::newRow("1.5x") << 1.5 << QPointF();
    QTest::newRow("1x shifted") << 1.0 << QPointF(7, -3);
    QTest::newRow("1.25x, drawn one by one") << 1.25 << QPointF();
}

void TestGuestPainters::copiedGrainDotsAreTheDrawnDots()
{
    // The painter copies one drawn dot to the others where it can; the
    // picture must be the one of every dot drawn by itself. Compared inside
    // the vignette's clear centre, where only the dots are.
    QFETCH(qreal, dpr);
    QFETCH(QPointF, shift);
    const QSizeF size(640, 400);
    const auto image = [&] {
        QImage img((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        img.setDevicePixelRatio(dpr);
        return img;
    };
    QImage copied = image(), drawn = image();
    {
        QPainter p(&copied);
        p.translate(shift);
        GuestGrainPainter().paint(p, size);
    }
    {
        QPainter p(&drawn);
        p.translate(shift);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
        for (const QPointF &d : guestgeometry::grainDots(size))
            p.drawEllipse(d, 0.9, 0.9);
    }
    const QRect centre = QRectF(size.width() / 2 - 150, 0.4 * size.height() - 150, 300, 300)
                             .translated(shift)
                             .toRect();
    const QRect pixels(centre.topLeft() * dpr, centre.size() * dpr);
    QVERIFY(maxChannelDifference(drawn.copy(pixels), canvas(pixels.width(), pixels.height())) > 0); // dots are there
    QCOMPARE(maxChannelDifference(copied.copy(pixels), drawn.copy(pixels)), 0);
}

void TestGuestPainters::auroraBlobs()
{
    const QSizeF size(1000, 500);
    const auto blobs = guestgeometry::auroraBlobs(size, 0);
    QCOMPARE(blobs.size(), 4);
    QVERIFY(qAbs(blobs[0].centre.x() - 160) < 1e-9);
    QVERIFY(qAbs(blobs[0].centre.y() - 140) < 1e-9);
    QCOMPARE(blobs[0].radius, 580.0);
    QCOMPARE(blobs[2].radius, 660.0);
    // The terms in 2v make two turns per cycle: blob 1's y repeats at t = 0.5.
    QVERIFY(qAbs(guestgeometry::auroraBlobs(size, 0.5)[1].centre.y() - blobs[1].centre.y()) < 1e-9);
    QVERIFY(qAbs(guestgeometry::auroraBlobs(size, 0.5)[1].centre.x() - blobs[1].centre.x()) > 1);

    // Only the first four colours are drawn.
    const GuestPalette pal = GuestPalette::of(designs()[0]);
    QImage four = canvas(200, 100), five = canvas(200, 100);
    {
        QPainter p4(&four), p5(&five);
        GuestAuroraPainter{pal.backdropBase, pal.auroraColors}.paint(p4, four.size(), 0.3);
        GuestAuroraPainter{pal.backdropBase, pal.auroraColors + QList<QColor>{Qt::green}}.paint(p5, five.size(), 0.3);
    }
    QCOMPARE(four, five);
}

void TestGuestPainters::haloNodes()
{
    const QSizeF size(200, 200);
    const auto nodes = guestgeometry::haloNodes(size, 0);
    QCOMPARE(nodes.size(), 7);
    QVERIFY(QLineF(nodes[0], QPointF(180, 100)).length() < 1e-9); // 3 o'clock on the ring
    const QPointF n1(100 + 66 * std::cos(2 * pi / 7), 100 + 66 * std::sin(2 * pi / 7));
    QVERIFY(QLineF(nodes[1], n1).length() < 1e-9); // inner circle, below the axis
    QVERIFY(nodes[1].y() > 100);
    // A quarter cycle turns everything clockwise by a quarter turn.
    QVERIFY(QLineF(guestgeometry::haloNodes(size, 0.25)[0], QPointF(100, 180)).length() < 1e-9);
}

void TestGuestPainters::haloRingTurnsAsGiven()
{
    // At t = 0.1 (θ = 36°) the sweep's seam is at −72° (turned back by 2θ).
    // Just before the seam, counter-clockwise of it, the ring is near its
    // full colour; just after it, clockwise, it is clear.
    QImage img = canvas(200, 200);
    {
        QPainter p(&img);
        GuestHaloPainter{QColor(Qt::red)}.paint(p, img.size(), 0.1);
    }
    const QPointF c(100, 100);
    const double seam = -2 * 0.1 * 2 * pi;
    const int before = qRed(img.pixel(at(c, seam - 20 * pi / 180, 80)));
    const int after = qRed(img.pixel(at(c, seam + 20 * pi / 180, 80)));
    QVERIFY2(before > 170, qPrintable(QString::number(before)));
    QVERIFY2(after < 60, qPrintable(QString::number(after)));

    // Tick 0 starts at θ and runs clockwise over 2.1°.
    const double theta = 0.1 * 2 * pi;
    auto brightest = [&img](const QPoint &p) {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = qMax(best, qGreen(img.pixel(p + QPoint(dx, dy))));
        return best;
    };
    QVERIFY(brightest(at(c, theta + 0.018, 94)) > 30); // white over the red glow
    QCOMPARE(brightest(at(c, theta - 0.03, 94)), 0); // the gap before it
}

void TestGuestPainters::fastBackdropMatchesPainters_data()
{
    // design -1: a black ground with clear blobs, whose lower right is
    // black but for the dots, so that they compare pixel for pixel.
    QTest::addColumn<int>("design");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("dark, 1x") << 0 << QSize(642, 361) << 1.0;
    QTest::newRow("light, 1x") << 2 << QSize(642, 361) << 1.0;
    QTest::newRow("dark, 2x") << 0 << QSize(321, 181) << 2.0;
    QTest::newRow("light, 1.5x") << 2 << QSize(427, 241) << 1.5;
    QTest::newRow("dark, 1.25x") << 0 << QSize(513, 289) << 1.25;
    QTest::newRow("light, 1.1x") << 2 << QSize(583, 328) << 1.1;
    QTest::newRow("black, 1x") << -1 << QSize(642, 361) << 1.0;
    QTest::newRow("black, 2x") << -1 << QSize(321, 181) << 2.0;
    QTest::newRow("black, 1.25x") << -1 << QSize(513, 289) << 1.25;
}

void TestGuestPainters::fastBackdropMatchesPainters()
{
    // The widget paints the aurora, darkened by the vignette, at a quarter
    // resolution, enlarges it and puts the dots on it, each darkened by the
    // vignette where it lies; the picture must match the painters' own
    // (the vignette over the dots) at full resolution.
    QFETCH(int, design);
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    GuestPalette pal = GuestPalette::of(designs()[qMax(0, design)]);
    if (design < 0) {
        pal.backdropBase = Qt::black;
        pal.auroraColors = QList<QColor>(4, Qt::transparent);
    }
    GuestBackdrop backdrop(nullptr, pal);
    const auto image = [&] {
        QImage img = canvas(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
        img.setDevicePixelRatio(dpr);
        return img;
    };
    QImage fast = image(), exact = image();
    {
        QPainter p(&fast);
        backdrop.paintFrame(p, QSizeF(size), 0.37);
    }
    {
        QPainter p(&exact);
        GuestAuroraPainter{pal.backdropBase, pal.auroraColors}.paint(p, QSizeF(size), 0.37);
        GuestGrainPainter().paint(p, QSizeF(size));
    }
    // Over the whole device pixels (the painters leave a last partial row
    // or column of a fractional ratio unpainted).
    const auto compare = [&](const QRect &area, int tolerance) {
        int worst = 0;
        QPoint where;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = fast.pixel(x, y), b = exact.pixel(x, y);
                const int d = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    where = QPoint(x, y);
                }
            }
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("largest channel difference %1 at %2,%3: %4 vs %5")
                                                    .arg(worst)
                                                    .arg(where.x())
                                                    .arg(where.y())
                                                    .arg(fast.pixel(where), 8, 16)
                                                    .arg(exact.pixel(where), 8, 16)));
    };
    const QRect whole(0, 0, qFloor(size.width() * dpr), qFloor(size.height() * dpr));
    compare(whole, 4);
    if (design < 0) {
        // Past 0.6 of the base gradient the ground is black: what shows
        // there is the dots, darkened by the vignette where it is darkest.
        const QRect dark = whole.adjusted(int(0.6 * whole.width()), int(0.6 * whole.height()), 0, 0);
        const QPoint dot = (guestgeometry::grainDots(QSizeF(size)).last() * dpr).toPoint();
        QVERIFY(dark.contains(dot) && qGreen(exact.pixel(dot)) > 0);
        compare(dark, 1);
    }
}

void TestGuestPainters::repaintOnlyForNewColours()
{
    const GuestPalette dark = GuestPalette::of(designs()[0]);
    const GuestPalette pink = GuestPalette::of(designs()[1]);
    GuestAuroraPainter a{dark.backdropBase, dark.auroraColors};
    QVERIFY(!GuestAuroraPainter(a).shouldRepaint(a));
    QVERIFY((GuestAuroraPainter{pink.backdropBase, dark.auroraColors}.shouldRepaint(a)));
    QVERIFY((GuestAuroraPainter{dark.backdropBase, dark.auroraColors.mid(0, 3)}.shouldRepaint(a)));
    QVERIFY((GuestAuroraPainter{dark.backdropBase, pink.auroraColors}.shouldRepaint(a)));
    QVERIFY(!GuestGrainPainter().shouldRepaint(GuestGrainPainter()));
    QVERIFY(!(GuestHaloPainter{Qt::red}.shouldRepaint(GuestHaloPainter{Qt::red})));
    QVERIFY((GuestOrbitPainter{Qt::red}.shouldRepaint(GuestOrbitPainter{Qt::blue})));

    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    GuestBackdrop backdrop(&ambient, dark);
    backdrop.resize(120, 80);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    QTRY_VERIFY(backdrop.paintCount() > 0);
    QTest::qWait(20);
    int painted = backdrop.paintCount();
    backdrop.setGuestPalette(dark); // same colours: no repaint
    QTest::qWait(20);
    QCOMPARE(backdrop.paintCount(), painted);
    backdrop.setGuestPalette(pink); // new design: repaint at once
    QTRY_VERIFY(backdrop.paintCount() > painted);
    painted = backdrop.paintCount();
    ambient.setValue(0.4); // an animation tick repaints
    QTRY_VERIFY(backdrop.paintCount() > painted);
}

void TestGuestPainters::ambientFollowsReducedMotion()
{
    auto owned = std::make_unique<FixedMotionPreference>(false);
    FixedMotionPreference *pref = owned.get();
    Motion::setPreference(std::move(owned));

    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    QSignalSpy ticks(&ambient, &GuestAmbientAnimation::valueChanged);
    ambient.setValue(1.25);
    QCOMPARE(ambient.value(), 0.25);
    QVERIFY(!ambient.isRunning());
    ambient.start();
    QVERIFY(ambient.isRunning());
    QVERIFY(qAbs(ambient.value() - 0.25) < 0.01); // resumes where it stood

    pref->setDisabled(true);
    Motion::refresh();
    QVERIFY(!ambient.isRunning());
    const double stoodAt = ambient.value();
    QTest::qWait(50);
    QCOMPARE(ambient.value(), stoodAt);

    pref->setDisabled(false);
    Motion::refresh();
    QVERIFY(ambient.isRunning());
    QTRY_VERIFY(ambient.value() > stoodAt); // moving again
    ambient.stop();
    QVERIFY(!ambient.isRunning());
    pref->setDisabled(false);
    Motion::refresh();
    QVERIFY(!ambient.isRunning()); // the screen stopped it: it stays stopped
    Motion::setPreference(nullptr);
}

void TestGuestPainters::loaderRunsWhileShown()
{
    GuestOrbitLoader loader(Qt::red, 48);
    QCOMPARE(loader.sizeHint(), QSize(48, 48));
    QVERIFY(!loader.isRunning());
    loader.show();
    QVERIFY(loader.isRunning());
    loader.hide();
    QVERIFY(!loader.isRunning());
}

void TestGuestPainters::ambientRunsOnlyWhileAViewIsShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its page under another page") << "page hidden";
    QTest::newRow("the window minimised") << "window minimised";
    QTest::newRow("the window hidden") << "window hidden";
}

void TestGuestPainters::ambientRunsOnlyWhileAViewIsShown()
{
    QFETCH(QString, how);
    const GuestPalette pal = GuestPalette::of(designs()[0]);
    QWidget window;
    window.resize(400, 300);
    auto *page = new QWidget(&window);
    page->setGeometry(window.rect());
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    auto *backdrop = new GuestBackdrop(&ambient, pal, page);
    backdrop->setGeometry(page->rect());
    auto *halo = new GuestHalo(&ambient, pal.accent, 120, nullptr, page);
    ambient.start();
    QVERIFY(!ambient.isRunning()); // nothing of it on screen yet
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ambient.isRunning());

    const auto leave = [&] {
        if (how == QLatin1String("page hidden"))
            page->hide();
        else if (how == QLatin1String("window minimised"))
            window.showMinimized();
        else
            window.hide();
    };
    const auto comeBack = [&] {
        if (how == QLatin1String("page hidden"))
            page->show();
        else
            window.showNormal();
    };
    QTRY_VERIFY(ambient.value() > 0);
    leave();
    QVERIFY(!ambient.isRunning());
    const double stoodAt = ambient.value();
    const int painted = backdrop->paintCount() + halo->paintCount();
    QTest::qWait(300);
    QCOMPARE(ambient.value(), stoodAt);
    QCOMPARE(backdrop->paintCount() + halo->paintCount(), painted);

    QElapsedTimer sinceBack;
    sinceBack.start();
    comeBack();
    QVERIFY(ambient.isRunning());
    QTRY_VERIFY(ambient.value() > stoodAt);
    // It resumes where it stood, not where the clock would have taken it
    // (300 ms further at least): it moved by the time since it came back.
    const double resumedBy = (double(sinceBack.elapsed()) + 150) / GuestAmbientAnimation::guestCycleMs;
    QVERIFY2(ambient.value() - stoodAt < resumedBy,
             qPrintable(QStringLiteral("%1, more than %2").arg(ambient.value() - stoodAt).arg(resumedBy)));

    // A view that goes no longer holds it; the last one stops it.
    delete halo;
    QVERIFY(ambient.isRunning());
    backdrop->hide();
    QVERIFY(!ambient.isRunning());
}

void TestGuestPainters::ambientTicksAtTheRateItsViewsNeed()
{
    const GuestPalette pal = GuestPalette::of(designs()[0]);
    QWidget window;
    window.resize(700, 700);
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    auto *backdrop = new GuestBackdrop(&ambient, pal, &window);
    backdrop->setGeometry(0, 0, 612, 692);
    auto *halo = new GuestHalo(&ambient, pal.accent, 230, nullptr, backdrop);
    halo->move(190, 230);
    ambient.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A slow drift of soft blobs: a few frames a second; the halo's ticks
    // need more, and the animation ticks as often as its fastest view.
    QVERIFY2(backdrop->frameMs() >= 100 && backdrop->frameMs() <= 160, qPrintable(QString::number(backdrop->frameMs())));
    QVERIFY2(halo->frameMs() >= 40 && halo->frameMs() < backdrop->frameMs(), qPrintable(QString::number(halo->frameMs())));
    QCOMPARE(ambient.frameMs(), halo->frameMs());

    // Counts over the time the wait really took: a loaded machine gives
    // fewer ticks, never more than the intervals allow.
    QSignalSpy ticks(&ambient, &GuestAmbientAnimation::valueChanged);
    const int composed = backdrop->composeCount(), haloPainted = halo->paintCount();
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(1000);
    QTRY_VERIFY(ticks.size() >= 2 && backdrop->composeCount() - composed >= 2);
    const qint64 elapsed = waited.elapsed();
    const int ticked = int(ticks.size());
    QVERIFY2(ticked <= elapsed / halo->frameMs() + 2, qPrintable(QStringLiteral("%1 in %2 ms").arg(ticked).arg(elapsed)));
    const int frames = backdrop->composeCount() - composed;
    QVERIFY2(frames <= elapsed / backdrop->frameMs() + 3, qPrintable(QStringLiteral("%1 in %2 ms").arg(frames).arg(elapsed)));
    // The halo paints on its ticks, and with the backdrop it lies on.
    QVERIFY2(halo->paintCount() - haloPainted <= ticked + frames + 2,
             qPrintable(QString::number(halo->paintCount() - haloPainted)));

    // The halo hidden, the backdrop alone sets the pace.
    halo->hide();
    QCOMPARE(ambient.frameMs(), backdrop->frameMs());
    // The 28-second cycle holds: the value moves by the time between two
    // ticks over 28 s, however late the ticks come.
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<double, qint64>> seen; // value, time of the tick
    connect(&ambient, &GuestAmbientAnimation::valueChanged, &window,
            [&](double t) { seen.append({t, clock.nsecsElapsed()}); });
    QTest::qWait(1000);
    QTRY_VERIFY(seen.size() >= 2);
    double moved = seen.last().first - seen.first().first;
    if (moved < 0)
        moved += 1;
    const double expected = double(seen.last().second - seen.first().second) / 1e6 / 28000;
    QVERIFY2(qAbs(moved - expected) < 0.012, qPrintable(QStringLiteral("%1, not %2").arg(moved).arg(expected)));
}

void TestGuestPainters::backdropRepaintsPartsFromItsKeptFrame()
{
    const GuestPalette pal = GuestPalette::of(designs()[0]);
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    GuestBackdrop backdrop(&ambient, pal);
    backdrop.resize(360, 240);
    ambient.setValue(0.3);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    ambient.stop();
    QTRY_VERIFY(backdrop.paintCount() > 0);
    QTest::qWait(50);

    // Part of it repainted (a child moving over it): no new frame.
    const int composed = backdrop.composeCount(), painted = backdrop.paintCount();
    backdrop.repaint(QRect(50, 40, 80, 60));
    QCOMPARE(backdrop.paintCount(), painted + 1);
    QCOMPARE(backdrop.composeCount(), composed);

    // What it shows, in whole or in part, is the frame of its value.
    ambient.setValue(0.62);
    QImage exact = canvas(360, 240);
    {
        GuestBackdrop fresh(nullptr, pal);
        QPainter p(&exact);
        fresh.paintFrame(p, QSizeF(360, 240), 0.62);
    }
    const QImage whole = backdrop.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(maxChannelDifference(whole, exact), 0);
    const QRect part(50, 40, 80, 60);
    const QImage piece = backdrop.grab(part).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(maxChannelDifference(piece, exact.copy(part)), 0);
}

void TestGuestPainters::haloFromItsStillLayerMatchesThePainter()
{
    const GuestPalette pal = GuestPalette::of(designs()[0]);
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    QWidget holder;
    holder.resize(180, 180);
    QPalette black = holder.palette();
    black.setColor(QPalette::Window, Qt::black);
    holder.setPalette(black);
    holder.setAutoFillBackground(true);
    auto *halo = new GuestHalo(&ambient, pal.accent, 180, nullptr, &holder);
    for (const double t : {0.0, 0.3, 0.77}) {
        ambient.setValue(t);
        const QImage shown = holder.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage exact = canvas(180, 180);
        {
            QPainter p(&exact);
            GuestHaloPainter{pal.accent}.paint(p, QSizeF(180, 180), t);
        }
        // The glow goes through an image of its own: rounding only.
        const int d = maxChannelDifference(shown, exact);
        QVERIFY2(d <= 2, qPrintable(QStringLiteral("t %1: %2").arg(t).arg(d)));
    }
    QVERIFY(halo->paintCount() >= 3);
}

void TestGuestPainters::haloInPiecesMatchesWholeStrokes_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("t");
    QTest::newRow("sign-in logo, 168, t 0") << 168 << 0.0;
    QTest::newRow("230, t 0.3") << 230 << 0.3;
    QTest::newRow("introduction, 460, t 0.61") << 460 << 0.61;
    QTest::newRow("introduction, 460, t 0.999") << 460 << 0.999;
}

void TestGuestPainters::haloInPiecesMatchesWholeStrokes()
{
    // The moving parts are drawn as many short pieces (each a fill of a few
    // rows, so the raster engine does not wake its thread pool every frame).
    // The picture is the whole strokes' one: no seam where pieces meet, the
    // ring's head and fade where they were.
    QFETCH(int, side);
    QFETCH(double, t);
    const QColor accent = GuestPalette::of(designs()[0]).accent;
    QImage pieces = canvas(side, side), whole = canvas(side, side);
    {
        QPainter p(&pieces);
        QImage layer;
        GuestHaloPainter{accent}.paintMoving(p, QSizeF(side, side), t, &layer);
    }
    {
        QPainter p(&whole);
        paintMovingWhole(p, QSizeF(side, side), t, accent);
    }
    pieces.save(hbtest::screenshotDir() + QStringLiteral("/halo_pieces_%1.png").arg(side));
    whole.save(hbtest::screenshotDir() + QStringLiteral("/halo_whole_%1.png").arg(side));
    // Where the ring's gradient wraps, just clockwise of its head, the whole
    // stroke shows a sliver of full colour that the pieces, which end at the
    // head, do not: a few pixels under the head's node.
    const double headAngle = -2 * (2 * pi * t);
    const QPointF head(side / 2.0 + std::cos(headAngle) * 0.4 * side, side / 2.0 + std::sin(headAngle) * 0.4 * side);
    // Elsewhere the two differ only in how the edges' pixels are shared:
    // the whole ring is stroked along curves, the pieces along chords, which
    // lie a few hundredths of a pixel apart.
    int worst = 0, lit = 0, differing = 0;
    QPoint where;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = pieces.pixel(x, y), b = whole.pixel(x, y);
            lit += (a & 0xFFFFFF) || (b & 0xFFFFFF) ? 1 : 0;
            if (QLineF(QPointF(x + 0.5, y + 0.5), head).length() < 5)
                continue;
            const int d = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                    differing += d > 16 ? 1 : 0;
            if (d > worst) {
                worst = d;
                where = QPoint(x, y);
            }
        }
    QVERIFY2(worst <= 40 && differing * 25 <= lit,
             qPrintable(QStringLiteral("worst %1 at %2,%3; %4 of %5 lit pixels differ by more than 16")
                            .arg(worst)
                            .arg(where.x())
                            .arg(where.y())
                            .arg(differing)
                            .arg(lit)));
}

void TestGuestPainters::haloMovesOnlyWithinItsMovingArea_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("sign-in logo, 168") << 168;
    QTest::newRow("230") << 230;
    QTest::newRow("introduction, 460") << 460;
    QTest::newRow("odd, 301") << 301;
}

void TestGuestPainters::haloMovesOnlyWithinItsMovingArea()
{
    // A view repaints only the moving area on each frame: every pixel that
    // differs between two frames must lie in it, and the still centre
    // (under the hero picture) must be left out.
    QFETCH(int, side);
    const QColor accent = GuestPalette::of(designs()[0]).accent;
    const QRegion area = guestgeometry::haloMovingArea(QSizeF(side, side), 12);
    QVERIFY(!area.contains(QPoint(side / 2, side / 2)));
    QVERIFY(!area.contains(QPoint(side / 2 + side / 4, side / 2)));
    QVERIFY(QRect(0, 0, side, side).contains(area.boundingRect()));
    const auto frame = [&](double t) {
        QImage img = canvas(side, side);
        QPainter p(&img);
        QImage layer;
        GuestHaloPainter{accent}.paintStill(p, QSizeF(side, side));
        GuestHaloPainter{accent}.paintMoving(p, QSizeF(side, side), t, &layer);
        return img;
    };
    const QImage first = frame(0.0);
    int outside = 0, moved = 0;
    for (const double t : {0.013, 0.25, 0.5, 0.731, 0.999}) {
        const QImage next = frame(t);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (first.pixel(x, y) == next.pixel(x, y))
                    continue;
                ++moved;
                outside += area.contains(QPoint(x, y)) ? 0 : 1;
            }
    }
    QVERIFY(moved > 0);
    QCOMPARE(outside, 0);
}

QTEST_MAIN(TestGuestPainters)
#include "test_guest_painters.moc"
