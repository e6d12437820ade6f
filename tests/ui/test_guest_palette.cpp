/*
 * Checks how a GuestPalette is worked out from a DesignModel, the colour functions it rests on,
 * and the choice of the current design. Two tests run over tables of rows: one compares derived
 * colours with fixed ARGB values, the other feeds design indexes in and out of range through the
 * shared MemoryDataProvider. The remaining two walk the whole design list for colours taken over
 * unchanged, and call the guestcolor functions directly with edge values.
 */
#include <QTest>

#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"

class TestGuestPalette : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
    // table first, then the test runs once per row.
    void currentDesignIsClamped_data();
    void currentDesignIsClamped();
    void derivedColours_data();
    void derivedColours();
    void directColours();
    void colourMaths();
};

void TestGuestPalette::derivedColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("luminance");
    QTest::addColumn<QList<quint32>>("expected"); // surface card textMuted textSoft line error backdropBase aurora3

    // textMuted, textSoft and line share one RGB value and differ in alpha: 0xAD, 0xCC, then 0x21
    // on dark designs or 0x1C on light ones.
    QTest::newRow("Dark") << 0 << true << 0.015
                          << QList<quint32>{0xFF2C2C2E, 0xFF373738, 0xADD9D9D9, 0xCCD9D9D9, 0x21D9D9D9,
                                            0xFFFF7A7A, 0xFF141517, 0xFFDB92A2};
    QTest::newRow("Pink") << 1 << false << 0.823
                          << QList<quint32>{0xFFF8EEF7, 0xFFFFFFFF, 0xAD2C2C2E, 0xCC2C2C2E, 0x1C2C2C2E,
                                            0xFFD12C2C, 0xFF7E2E58, 0xFFD46BDC};
    QTest::newRow("Light") << 2 << false << 0.946
                           << QList<quint32>{0xFFF9FAFB, 0xFFFFFFFF, 0xAD1F2123, 0xCC1F2123, 0x1C1F2123,
                                             0xFFD12C2C, 0xFF173D92, 0xFFD90622};
    QTest::newRow("Mint") << 3 << true << 0.057
                          << QList<quint32>{0xFF151F21, 0xFF212A2C, 0xADEDF3F2, 0xCCEDF3F2, 0x21EDF3F2,
                                            0xFFFF7A7A, 0xFF1E2E34, 0xFFF27281};
}

void TestGuestPalette::derivedColours()
{
    QFETCH(int, index);
    QFETCH(bool, dark);
    QFETCH(double, luminance);
    QFETCH(QList<quint32>, expected);

    const DesignModel &d = designs()[index];
    // The table rounds luminance to three decimals, so half of the last place is the tolerance.
    QVERIFY(qAbs(guestcolor::relativeLuminance(QColor::fromRgba(d.backgroundColor)) - luminance) < 0.0005);
    const GuestPalette p = GuestPalette::of(d);
    QCOMPARE(p.isDark, dark);
    // The order here must match both names and the expected column. value(3) yields a default
    // colour for a shorter list, which then shows up as a mismatch.
    const QList<QColor> got{p.surface, p.card,  p.textMuted,    p.textSoft,
                            p.line,    p.error, p.backdropBase, p.auroraColors.value(3)};
    const char *names[] = {"surface", "card", "textMuted", "textSoft", "line", "error", "backdropBase", "aurora3"};
    for (int i = 0; i < got.size(); ++i) {
        if (got[i].rgba() != expected[i])
            QFAIL(qPrintable(QStringLiteral("%1: got %2, expected %3")
                                 .arg(QLatin1String(names[i]))
                                 .arg(got[i].rgba(), 8, 16, QLatin1Char('0'))
                                 .arg(expected[i], 8, 16, QLatin1Char('0'))));
    }
}

void TestGuestPalette::directColours()
{
    for (const DesignModel &d : designs()) {
        const GuestPalette p = GuestPalette::of(d);
        QCOMPARE(p.background.rgba(), d.backgroundColor);
        QCOMPARE(p.text.rgba(), d.textColor);
        QCOMPARE(p.accent.rgba(), d.accentColor);
        QCOMPARE(p.button.rgba(), d.buttonColor);
        QCOMPARE(p.onButton.rgba(), d.buttonTextColor);
        QCOMPARE(p.link.rgba(), d.linkColor);
        QCOMPARE(p.focus, p.link);
        // The size is checked before the indexing below; a failed QCOMPARE leaves the function.
        QCOMPARE(p.auroraColors.size(), 4);
        QCOMPARE(p.auroraColors[0], p.accent);
        QCOMPARE(p.auroraColors[1], p.button);
        QCOMPARE(p.auroraColors[2], p.link);
    }
}

void TestGuestPalette::colourMaths()
{
    using namespace guestcolor;
    // Mixing clamps and includes alpha.
    const QColor half = mix(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5);
    // Halfway between alpha 0 and 255 is 127.5, which has to round up.
    QCOMPARE(half.alpha(), 128);
    // Unclamped, a factor of 3.0 would give 200 + 3 * 55 = 365.
    QCOMPARE(mix(QColor(200, 0, 0), QColor(255, 0, 0), 3.0).red(), 255);
    // Opacity keeps the colour channels.
    const QColor o = withOpacity(QColor(17, 34, 51, 128), 0.8);
    // The new alpha replaces the old one: 0.8 * 255 = 204 = 0xCC, whereas multiplying by 128 would
    // give 0x66.
    QCOMPARE(o.rgba(), 0xCC112233u);
    // A grey has no hue to turn; a full turn gives the same colour.
    QCOMPARE(turnHue(QColor(0x80, 0x80, 0x80), 320).rgba(), 0xFF808080u);
    QCOMPARE(turnHue(QColor(0xF2, 0xB8, 0x72), 360).rgba(), 0xFFF2B872u);
    QCOMPARE(turnHue(QColor(0xF2, 0xB8, 0x72, 0x40), 320).alpha(), 0x40);
}

void TestGuestPalette::currentDesignIsClamped_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("-1") << -1 << "Dark";
    QTest::newRow("0") << 0 << "Dark";
    QTest::newRow("1") << 1 << "Pink";
    QTest::newRow("3") << 3 << "Mint";
    QTest::newRow("4") << 4 << "Mint";
    QTest::newRow("7") << 7 << "Mint";
}

void TestGuestPalette::currentDesignIsClamped()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    MemoryDataProvider::instance().setDesignIndex(index);
    QCOMPARE(guestDesign().name, name);
    // The expected design is looked up by name, so the comparison does not depend on the clamping
    // under test.
    const DesignModel *expected = nullptr;
    for (const DesignModel &d : designs())
        if (d.name == name)
            expected = &d;
    QVERIFY(expected);
    QCOMPARE(guestPalette(), GuestPalette::of(*expected));
    MemoryDataProvider::resetForTests();
}

QTEST_MAIN(TestGuestPalette)
#include "test_guest_palette.moc"
