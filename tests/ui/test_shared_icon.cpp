// One icon per picture file: an icon from an SVG file draws exactly what
// Qt's own icon of the same file draws, at any size, pixel ratio and mode,
// and is null where that one is.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "ui_base/shared_icon.h"

namespace {
// Soft edges, a stroke and a gradient: every alpha level shows.
const char *const kBody = R"x(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">)x"
                          R"x(<stop offset="0" stop-color="#1f6feb"/><stop offset="1" stop-color="#f04020" stop-opacity="0.3"/>)x"
                          R"x(</linearGradient></defs><circle cx="12" cy="9" r="7" fill="url(#g)"/>)x"
                          R"x(<path d="M3 21 L21 3" stroke="#222" stroke-width="1.7" stroke-linecap="round"/>)x";

// Draws the icon through QIcon::paint, the path a widget takes, where the pixmap comparisons skip
// placement and blending. The opaque fill makes partly transparent edges show up as blended
// colours.
QImage painted(const QIcon &icon, const QSize &box, qreal dpr, QIcon::Mode mode)
{
    // The buffer is in device pixels: a 22x22 box at 1.5 gives 33x33. With the ratio set before
    // the painter opens, the drawing below stays in logical units.
    QImage img(box * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&img);
    // The offset, uneven rectangle tests alignment too: a 24x24 box gives 22x21 at (1, 2), so a
    // square icon has to be centred across the width.
    icon.paint(&p, QRect(QPoint(1, 2), box - QSize(2, 3)), Qt::AlignCenter, mode);
    return img;
}
} // namespace

class TestSharedIcon : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test of the same name by the _data suffix and runs that test
    // once per row.
    void vectorIconDrawsAsQtDoes_data()
    {
        QTest::addColumn<QString>("svg"); // the root element's attributes
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("mode");
        const QString square = QStringLiteral(R"(viewBox="0 0 24 24" width="24" height="24")");
        const QString wide = QStringLiteral(R"(viewBox="0 0 24 16" width="36" height="24")");
        QTest::newRow("square, its size") << square << QSize(24, 24) << 1.0 << int(QIcon::Normal);
        QTest::newRow("square, smaller") << square << QSize(16, 16) << 1.0 << int(QIcon::Normal);
        QTest::newRow("square, at 2x") << square << QSize(20, 20) << 2.0 << int(QIcon::Normal);
        QTest::newRow("square, at 1.5x") << square << QSize(22, 22) << 1.5 << int(QIcon::Normal);
        QTest::newRow("square in a tall box") << square << QSize(20, 34) << 1.0 << int(QIcon::Normal);
        // Both the view box and the stated size are 3:2, so the picture can't fill a square box
        // without being stretched.
        QTest::newRow("wide, kept to its shape") << wide << QSize(40, 40) << 1.0 << int(QIcon::Normal);
        // With no width or height, the natural size has to come from the view box.
        QTest::newRow("view box only") << QStringLiteral(R"(viewBox="0 0 24 24")") << QSize(30, 30) << 1.0
                                       << int(QIcon::Normal);
        QTest::newRow("disabled") << square << QSize(24, 24) << 1.0 << int(QIcon::Disabled);
        QTest::newRow("selected, at 2x") << square << QSize(18, 18) << 2.0 << int(QIcon::Selected);
    }
    void vectorIconDrawsAsQtDoes()
    {
        QFETCH(QString, svg);
        QFETCH(QSize, size);
        QFETCH(qreal, dpr);
        QFETCH(int, mode);
        // Declared first, so the folder outlives the file and both icons, which may read the path
        // only when drawn.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("icon.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" " + svg.toUtf8() + ">" + kBody + "</svg>");
        // Closing flushes the buffered text; the icons read the file by its path.
        file.close();

        const QIcon ours = sharedIcon(path);
        const QIcon qts(path);
        const auto m = QIcon::Mode(mode);
        // Two null icons would pass the comparisons below, so this comes first.
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.actualSize(size, m), qts.actualSize(size, m));
        const QImage drawn = ours.pixmap(size, dpr, m).toImage();
        QCOMPARE(drawn, qts.pixmap(size, dpr, m).toImage());
        // Two blank pictures would also match. The centre, (12, 12) in the view box, lies under
        // both the circle and the stroke.
        QVERIFY(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).alpha() > 0); // a real picture
        QCOMPARE(painted(ours, size, dpr, m), painted(qts, size, dpr, m));
        // Drawn again from the cache: the same.
        QCOMPARE(ours.pixmap(size, dpr, m).toImage(), drawn);
    }
    void brokenOrMissingFileGivesANullIcon()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString broken = dir.filePath(QStringLiteral("broken.svg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Cut off inside a tag, so the XML can't be parsed.
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><circle");
        file.close();
        for (const QString &path : {broken, dir.filePath(QStringLiteral("missing.svg"))}) {
            QCOMPARE(sharedIcon(path).isNull(), QIcon(path).isNull());
            // Matching Qt isn't enough here: both icons could be non-null and still agree.
            QVERIFY(sharedIcon(path).isNull());
            QVERIFY(sharedIcon(path).pixmap(24, 24).isNull());
        }
    }
};

// Supplies main() and the application object that pixmaps need.
QTEST_MAIN(TestSharedIcon)
#include "test_shared_icon.moc"
