// The kit's drawing helpers: a rounded rectangle, a path or a picture drawn in bands of
// rows gives the very pixels of one draw, whatever the pen, brush, pixel ratio,
// offset and clip.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "guest/guest_ui/guest_style.h"
#include "ui_base/paint_bands.h"

// Each test draws the same thing twice, once through the helper under test and once by a plain
// route, and demands equal pixels. Qt Test runs the function ending in _data first, then the test
// of the same name once per row, with QFETCH reading the columns by name. The tests share no
// state, since every image is built inside the test that compares it. Most also check that the
// reference differs from an empty canvas, because two blank results would match as well.
class TestGuestStyle : public QObject {
    Q_OBJECT

private slots:
private slots:
    void shadowMaskRepeatsSidesExactly_data()
    {
        // Sizes in device pixels, as guestPaintBoxShadow hands them over.
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("sigma");
        // Sigma is derived from a blur radius as blur * 0.57735 + 0.5, so a blur of 12 gives about
        // 7.43. Rows with a pixel ratio scale the finished sum, 0.5 included.
        QTest::newRow("sign-in card") << QSizeF(440, 612) << 16.0 << 12 * 0.57735 + 0.5;
        QTest::newRow("card, wide blur, spread") << QSizeF(442, 614) << 17.0 << 20 * 0.57735 + 0.5;
        QTest::newRow("card at 2x") << QSizeF(880, 1224) << 32.0 << 2 * (12 * 0.57735 + 0.5);
        QTest::newRow("fractional box, 1.5x") << QSizeF(331.5, 97.25) << 21.0 << 1.5 * (10 * 0.57735 + 0.5);
        QTest::newRow("long and thin") << QSizeF(600, 30) << 11.0 << 8 * 0.57735 + 0.5;
        QTest::newRow("small: nothing to repeat") << QSizeF(40, 40) << 14.0 << 12 * 0.57735 + 0.5;
        QTest::newRow("square corners") << QSizeF(300, 200) << 0.0 << 6 * 0.57735 + 0.5;
    }
    // Builds one mask by two routes and compares them byte by byte.
    void shadowMaskRepeatsSidesExactly()
    {
        QFETCH(QSizeF, box);
        QFETCH(qreal, radius);
        QFETCH(qreal, sigma);
        // Leaves three sigmas of room for the blur plus one spare pixel on each side. For the
        // sign-in card 3 * 7.43 = 22.28, which rounds up to 23 and makes a margin of 24, so the
        // mask is 488 by 660.
        const int margin = qCeil(3 * sigma) + 1;
        const QSize size(qCeil(box.width()) + 2 * margin, qCeil(box.height()) + 2 * margin);
        const QImage quick = guestBlurredRoundedMask(size, margin, box, radius, sigma);
        // The trailing false selects the route that serves as the reference; everything else must
        // stay identical to the call above.
        const QImage whole = guestBlurredRoundedMask(size, margin, box, radius, sigma, false);
        QCOMPARE(quick.size(), size);
        // The loop below depends on this check and the size check: Alpha8 has one byte per pixel,
        // so x can index the scan line directly.
        QCOMPARE(quick.format(), QImage::Format_Alpha8);
        QVERIFY(whole.pixelColor(size.width() / 2, size.height() / 2).alpha() > 0); // a real shadow
        // Stops at width() because scan lines may carry padding bytes whose values mean nothing.
        // QFAIL leaves the test at the first difference.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (quick.constScanLine(y)[x] != whole.constScanLine(y)[x])
                    QFAIL(qPrintable(QStringLiteral("at %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(quick.constScanLine(y)[x])
                                         .arg(whole.constScanLine(y)[x])));
    }
    // These sizes are logical units, unlike the mask rows above; the test multiplies them by dpr
    // itself.
    void shadowIsTheColouredWholeMask_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("spread");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QColor>("color");
        QTest::newRow("button glow") << QRectF(20, 20, 420, 54) << 14.0 << 18.0 << 0.0 << QPointF(0, 8) << 1.0
                                     << QColor(0x2A, 0x4F, 0xD0, 90);
        QTest::newRow("switch thumb") << QRectF(24, 24, 206, 42) << 11.0 << 8.0 << 0.0 << QPointF(0, 2) << 1.0
                                      << QColor(0, 0, 0, 70);
        QTest::newRow("card at 2x, spread") << QRectF(30, 30, 300, 360) << 16.0 << 20.0 << 1.0 << QPointF(0, 2)
                                            << 2.0 << QColor(0, 0, 0, 30);
        QTest::newRow("fractional box, 1.5x") << QRectF(20.5, 21.25, 131.5, 97.25) << 21.0 << 10.0 << 0.0
                                              << QPointF(0, 5) << 1.5 << QColor(0x10, 0x80, 0x40, 160);
        // With no blur sigma is 0 and the margin is just 1: the box grows to 428 by 62, and the
        // mask to 430 by 64.
        QTest::newRow("ring, no blur") << QRectF(10, 10, 420, 54) << 12.0 << 0.0 << 4.0 << QPointF() << 1.0
                                       << QColor(0x1F, 0x6F, 0xEB, 46);
        QTest::newRow("small: nothing repeated") << QRectF(16, 16, 40, 40) << 14.0 << 12.0 << 0.0 << QPointF()
                                                 << 1.0 << QColor(0, 0, 0, 200);
    }
    void shadowIsTheColouredWholeMask()
    {
        // The shadow is coloured at its mask's cut size and widened after:
        // the same pixels as colouring the whole mask.
        QFETCH(QRectF, box);
        QFETCH(qreal, radius);
        QFETCH(qreal, blur);
        QFETCH(qreal, spread);
        QFETCH(QPointF, offset);
        QFETCH(qreal, dpr);
        QFETCH(QColor, color);
        // Repeats the left and top gaps on the far sides and adds 20 below for the downward
        // offset. The button glow gets 420 + 40 by 54 + 40 + 20, that is 460 by 114.
        const QSize canvas = (box.size() + QSizeF(2 * box.left(), 2 * box.top() + 20)).toSize();
        const auto blank = [&] {
            QImage img(canvas * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.fill(QColor(0x20, 0x22, 0x25));
            return img;
        };
        QImage painted = blank();
        {
            // The inner scope ends the painter before the image is compared.
            QPainter p(&painted);
            guestPaintBoxShadow(p, box, radius, color, blur, spread, offset);
        }
        // Spread moves all four edges outwards, and the corner radius below grows by the same
        // amount, held at 0 or more.
        const QRectF grown = box.adjusted(-spread, -spread, spread, spread);
        const qreal sigma = blur > 0 ? blur * 0.57735 + 0.5 : 0;
        // Margin and size are in device pixels. For the card at 2x sigma is about 12.05, so 3 *
        // 12.05 * 2 rounds up to 73 and the margin is 74; the grown 302 by 362 box then needs 752
        // by 872.
        const int margin = qCeil(3 * sigma * dpr) + 1;
        const QSize size(qCeil(grown.width() * dpr) + 2 * margin, qCeil(grown.height() * dpr) + 2 * margin);
        const QImage mask = guestBlurredRoundedMask(size, margin, grown.size() * dpr, qMax<qreal>(0, radius + spread) * dpr,
                                                    sigma * dpr, false);
        QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(color);
        {
            QPainter sp(&shadow);
            // DestinationIn keeps the fill colour and multiplies it by the mask's alpha, so the
            // colour's own alpha still counts.
            sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            sp.drawImage(0, 0, mask);
        }
        // Set only after the mask is applied. Mask and shadow match pixel for pixel at ratio 1;
        // with the ratio set earlier, the painter would scale the mask up.
        shadow.setDevicePixelRatio(dpr);
        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The margin is converted back to logical units so that the box, not the image corner,
            // lands in place. The card at 2x starts at 29 + 0 - 37 = -8 across and 29 + 2 - 37 =
            // -6 down.
            p.drawImage(grown.topLeft() + offset - QPointF(margin / dpr, margin / dpr), shadow);
        }
        QCOMPARE(painted, expected);
        QVERIFY(painted != blank());
    }
    void bandedRoundedRectMatchesOneDraw_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("penWidth"); // 0: no pen
        QTest::addColumn<bool>("brush");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("clipped");
        // The half-pixel origin puts the edges of a 1 wide pen on whole pixels.
        QTest::newRow("card, line and fill") << QRectF(0.5, 0.5, 319, 75) << 16.0 << 1.0 << true << 1.0 << QPointF() << false;
        QTest::newRow("card, at 2x") << QRectF(0.5, 0.5, 319, 75) << 16.0 << 1.0 << true << 2.0 << QPointF() << false;
        QTest::newRow("lifted outline") << QRectF(0.75, 0.75, 238.5, 278.5) << 18.0 << 1.5 << false << 1.0 << QPointF() << false;
        QTest::newRow("fill only, moved") << QRectF(14, 16, 44, 44) << 12.0 << 0.0 << true << 1.0 << QPointF(7, 3) << false;
        QTest::newRow("focus line, clipped") << QRectF(1, 1, 400, 46) << 14.0 << 2.0 << true << 1.0 << QPointF() << true;
        QTest::newRow("fractional offset (one draw)") << QRectF(0.5, 0.5, 200, 90) << 16.0 << 1.0 << true << 1.0 << QPointF(0.3, 0.6) << false;
        QTest::newRow("fractional ratio (one draw)") << QRectF(0.5, 0.5, 200, 90) << 16.0 << 1.0 << true << 1.5 << QPointF() << false;
        QTest::newRow("short") << QRectF(0.5, 0.5, 120, 8) << 4.0 << 1.0 << true << 1.0 << QPointF() << false;
    }
    void bandedRoundedRectMatchesOneDraw()
    {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        QFETCH(qreal, penWidth);
        QFETCH(bool, brush);
        QFETCH(qreal, dpr);
        QFETCH(QPointF, offset);
        QFETCH(bool, clipped);
        // Both calls share all painter settings, so only the drawing call can cause a difference.
        const auto draw = [&](bool banded) {
            QImage img(QSize(440, 320) * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.fill(QColor(0xF4, 0xF1, 0xEA));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(offset);
            if (clipped)
                p.setClipRect(QRect(0, 10, 300, 30));
            // Pen and brush are translucent on purpose: a row painted twice where two bands meet
            // would blend twice and show up.
            p.setPen(penWidth > 0 ? QPen(QColor(0x1F, 0x6F, 0xEB, 200), penWidth) : QPen(Qt::NoPen));
            p.setBrush(brush ? QBrush(QColor(0xFF, 0xFF, 0xFF, 230)) : QBrush(Qt::NoBrush));
            if (banded)
                guestDrawRoundedRect(p, rect, radius);
            else
                p.drawRoundedRect(rect, radius, radius);
            // The painter must end before the return, as the returned image is made before local
            // objects are destroyed.
            p.end();
            return img;
        };
        const QImage once = draw(false);
        const QImage banded = draw(true);
        QCOMPARE(banded, once);
        // The same for a path.
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        // The ellipse lies within the rectangle, and a path fills odd-even by default, so it
        // becomes a hole that the banded drawing has to keep.
        path.addEllipse(rect.center(), radius, radius);
        const auto drawPath = [&](bool bandedPath) {
            QImage img(QSize(440, 320) * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            // On a transparent ground the comparison covers the resulting alpha as well as the
            // colour.
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(offset);
            p.setPen(penWidth > 0 ? QPen(Qt::black, penWidth) : QPen(Qt::NoPen));
            p.setBrush(brush ? QBrush(QColor(0x10, 0x80, 0x40, 120)) : QBrush(Qt::NoBrush));
            if (bandedPath)
                guestDrawPath(p, path);
            else
                p.drawPath(path);
            p.end();
            return img;
        };
        QCOMPARE(drawPath(true), drawPath(false));
        // Something was drawn.
        QImage blank(once.size(), once.format());
        blank.setDevicePixelRatio(dpr);
        blank.fill(QColor(0xF4, 0xF1, 0xEA));
        QVERIFY(once != blank);
    }
    void bandedPictureMatchesOneDraw_data()
    {
        // A picture drawn in bands of rows: through a round clip (a flag
        // button), at a fractional place (a shadow), or cutting an image with
        // DestinationIn (a shadow's colour by its mask).
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<bool>("roundClip");
        QTest::addColumn<int>("mode");
        // The mode travels as an int and is cast back when set on the painter.
        QTest::newRow("round clip") << QPointF(9, 9) << 1.0 << true << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("round clip, at 2x") << QPointF(9, 9) << 2.0 << true << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("fractional place") << QPointF(3.25, 7.5) << 1.0 << false << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("fractional place, at 2x") << QPointF(3.25, 7.5) << 2.0 << false << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("destination in") << QPointF(0, 0) << 1.0 << false << int(QPainter::CompositionMode_DestinationIn);
    }
    void bandedPictureMatchesOneDraw()
    {
        QFETCH(QPointF, at);
        QFETCH(qreal, dpr);
        QFETCH(bool, roundClip);
        QFETCH(int, mode);
        // A picture with soft edges and every alpha level.
        QImage picture(QSize(120, 90) * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter pp(&picture);
            pp.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 120, 90);
            g.setColorAt(0, QColor(0x1F, 0x6F, 0xEB, 255));
            g.setColorAt(1, QColor(0xF0, 0x40, 0x20, 0));
            pp.setPen(Qt::NoPen);
            pp.setBrush(g);
            pp.drawRoundedRect(QRectF(2.5, 2.5, 115, 85), 20, 20);
        }
        // Uses the logical size, 120 by 90 at either ratio; size() would give 240 by 180 at 2x.
        const QRectF target(at, picture.deviceIndependentSize());
        const auto draw = [&](bool banded) {
            QImage img(QSize(160, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            // The ground is translucent, so DestinationIn has a partial alpha to scale: 200 under
            // a picture alpha of 128 becomes about 100. A row covered twice would be scaled twice.
            img.fill(QColor(0x20, 0x22, 0x25, 200));
            QPainter p(&img);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (roundClip) {
                QPainterPath circle;
                circle.addEllipse(target);
                p.setRenderHint(QPainter::Antialiasing);
                // The clip is in place before any band is drawn and must stay in force through
                // them all, or the picture's corners would appear outside the ellipse.
                p.setClipPath(circle);
            }
            p.setCompositionMode(QPainter::CompositionMode(mode));
            // Draws the entire picture on whichever painter it is given, so it can be called
            // repeatedly; limiting a call to certain rows is left to paintInBands.
            const auto once = [&](QPainter &q) { q.drawImage(at, picture); };
            if (banded)
                paintInBands(p, target, once);
            else
                once(p);
            p.end();
            return img;
        };
        const QImage once = draw(false);
        QCOMPARE(draw(true), once);
        QImage blank(once.size(), once.format());
        blank.setDevicePixelRatio(dpr);
        blank.fill(QColor(0x20, 0x22, 0x25, 200));
        // For the DestinationIn row this proves that the ground's alpha was really cut.
        QVERIFY(once != blank);
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestGuestStyle)
#include "test_guest_style.moc"
