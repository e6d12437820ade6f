#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// One colour design of the application. Colours are 0xAARRGGBB integers,
// turned into colour values where they are drawn.
struct DesignModel {
    QString name;
    QString logo;
    quint32 textColor = 0;
    quint32 backgroundColor = 0;
    quint32 previewColor = 0;
    quint32 buttonColor = 0;
    quint32 buttonTextColor = 0;
    quint32 linkColor = 0;
    quint32 cardColor = 0;
    quint32 cardEndColor = 0;
    quint32 accentColor = 0;
    quint32 personsColor = 0;
    quint32 categoriesColor = 0;
    quint32 locationsColor = 0;
    quint32 chipTextColor = 0;
    quint32 warningColor = 0;
};

// The four designs, by design index: Dark, Pink, Light, Mint. Made once at
// first use and never changed. Indexing is unchecked; the design kit clamps.
const QList<DesignModel> &designs();

// A text style that sets only size, weight, slant and colour; the font family
// and the rest come from the surrounding text.
struct AppTextStyle {
    qreal pixelSize = 0; // logical pixels
    int weight = 400; // CSS weight
    bool italic = false;
    QColor color;

    // `base` with this style's size, weight and slant.
    QFont apply(QFont base) const;
};

// The text styles of headings and body texts, each from one ARGB colour.
AppTextStyle appHeadline1(quint32 color); // 30, bold
AppTextStyle appHeadline2(quint32 color); // 24, bold
AppTextStyle appBodyText(quint32 color); // 16, regular
AppTextStyle appBodyTextBold(quint32 color); // 16, bold
AppTextStyle appBodyTextItalic(quint32 color); // 14, regular, italic
AppTextStyle appBodyTextSmall(quint32 color); // 14, regular, the colour at alpha 204
AppTextStyle appBodyTextExtraSmall(quint32 color); // 10, regular, the colour at alpha 204

// The colour's red, green and blue with alpha = int(opacity * 255) & 0xFF; the
// alpha byte of `argb` is ignored.
QColor colorWithOpacity(quint32 argb, double opacity);
