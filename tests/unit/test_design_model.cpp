/*
 * Holds the table of colour designs and the text styles to fixed values, so that a changed colour,
 * size or order in the model makes a test fail. The table is read by position, which makes the
 * order Dark, Pink, Light, Mint part of what is checked. The styles are built from ARGB numbers,
 * and one is applied to a font. The two tests share no state.
 */
#include <QTest>

#include "models/design_model.h"

class TestDesignModel : public QObject
{
    Q_OBJECT
private slots:
    void designTable();
    void textStyles();
};

void TestDesignModel::designTable()
{
    const auto &d = designs();
    QCOMPARE(d.size(), 4);
    QStringList names;
    for (const auto &x : d)
        names << x.name;
    QCOMPARE(names, (QStringList{"Dark", "Pink", "Light", "Mint"}));
    QCOMPARE(d[2].backgroundColor, 0xFFF8F9FAu);
    QCOMPARE(d[0].logo, QStringLiteral("assets/images/logo.png"));
    QCOMPARE(d[1].logo, QStringLiteral("assets/images/logo_pink.png"));
    QCOMPARE(d[3].logo, d[2].logo);
    for (const auto &x : d) {
        QCOMPARE(x.cardEndColor, x.cardColor);
        QCOMPARE(x.chipTextColor, 0xD3000000u);
        QCOMPARE(x.personsColor, 0xFF84C1FFu);
        QCOMPARE(x.categoriesColor, 0xFFB8FFBAu);
        QCOMPARE(x.locationsColor, 0xFFFFD364u);
    }
    QCOMPARE(d[0].warningColor, 0xFFFF0000u);
    QCOMPARE(d[3].warningColor, 0xFFFF0021u);
    QCOMPARE(d[3].buttonTextColor, 0xFF043447u);
}

void TestDesignModel::textStyles()
{
    const AppTextStyle h1 = appHeadline1(0xFF112233);
    QCOMPARE(h1.pixelSize, 30.0);
    QCOMPARE(h1.weight, 700);
    QVERIFY(!h1.italic);
    QCOMPARE(h1.color.rgba(), 0xFF112233u);
    QCOMPARE(appHeadline2(0xFF112233).pixelSize, 24.0);
    QCOMPARE(appBodyTextBold(0xFF112233).weight, 700);
    QVERIFY(appBodyTextItalic(0xFF112233).italic);
    QCOMPARE(appBodyTextItalic(0xFF112233).pixelSize, 14.0);

    // The small styles take the colour at alpha 204 whatever its own alpha;
    // the others keep the colour as it is.
    QCOMPARE(appBodyTextSmall(0x00FFFFFF).color.rgba(), 0xCCFFFFFFu);
    QCOMPARE(appBodyText(0x00FFFFFF).color.rgba(), 0x00FFFFFFu);
    // The chip colour has alpha 0xD3, which is 211, and still comes out with 0xCC, which is 204.
    QCOMPARE(appBodyTextExtraSmall(designs()[0].chipTextColor).color.rgba(), 0xCC000000u);
    QCOMPARE(appBodyTextExtraSmall(0xFF000000).pixelSize, 10.0);

    // Applying a style keeps the family of the surrounding text.
    QFont base(QStringLiteral("DejaVu Sans"));
    const QFont f = appBodyTextBold(0xFF000000).apply(base);
    QCOMPARE(f.family(), base.family());
    QCOMPARE(f.weight(), QFont::Bold);
    // Qt returns -1 here for a font sized in pixels, so this also shows that apply() sets a size
    // in points.
    QCOMPARE(f.pointSizeF(), 12.0);
}

QTEST_MAIN(TestDesignModel)
#include "test_design_model.moc"
