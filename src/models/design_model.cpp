/*
 * Supplies the fixed colour designs and the text styles drawn in a given colour. designs() builds
 * its table once, on the first call, and returns the same list from then on. The text-style
 * functions take one packed 0xAARRGGBB colour and attach a size, weight and slant, and apply()
 * carries the font part of such a style over to a QFont.
 */
#include "models/design_model.h"

#include <cmath>

namespace {
// Colours are matched by position alone, so the list must hold 14 in this order. A new colour
// needs its place here, in the count and in every row of the table.
DesignModel design(const char *name, const char *logo, std::initializer_list<quint32> c)
{
    Q_ASSERT(c.size() == 14);
    const quint32 *v = c.begin();
    DesignModel d;
    d.name = QString::fromLatin1(name);
    d.logo = QString::fromLatin1(logo);
    d.textColor = v[0];
    d.backgroundColor = v[1];
    d.previewColor = v[2];
    d.buttonColor = v[3];
    d.buttonTextColor = v[4];
    d.linkColor = v[5];
    d.cardColor = v[6];
    d.cardEndColor = v[7];
    d.accentColor = v[8];
    d.personsColor = v[9];
    d.categoriesColor = v[10];
    d.locationsColor = v[11];
    d.chipTextColor = v[12];
    d.warningColor = v[13];
    return d;
}
} // namespace

const QList<DesignModel> &designs()
{
    // Colours in field order: text, background, preview, button, button text,
    // link, card, card end, accent, persons, categories, locations, chip text,
    // warning.
    static const QList<DesignModel> table{
        design("Dark", "assets/images/logo.png",
               {0xFFD9D9D9, 0xFF1F2123, 0xFF1F2123, 0xFF1E40AF, 0xFFFFFFFF, 0xFFD4A574, 0xFF2C2C2E,
                0xFF2C2C2E, 0xFFDBB392, 0xFF84C1FF, 0xFFB8FFBA, 0xFFFFD364, 0xD3000000, 0xFFFF0000}),
        design("Pink", "assets/images/logo_pink.png",
               {0xFF2C2C2E, 0xFFF5E6F0, 0xFFF8E7F2, 0xFFCB4A8E, 0xFFFFFFFF, 0xFF9C2C7A, 0xFFEFDAED,
                0xFFEFDAED, 0xFFDC6B99, 0xFF84C1FF, 0xFFB8FFBA, 0xFFFFD364, 0xD3000000, 0xFFFF0021}),
        design("Light", "assets/images/logo2.png",
               {0xFF1F2123, 0xFFF8F9FA, 0xFFFFFFFF, 0xFF2563EB, 0xFFFFFFFF, 0xFF2563EB, 0xFFF1F3F5,
                0xFFF1F3F5, 0xFFD97706, 0xFF84C1FF, 0xFFB8FFBA, 0xFFFFD364, 0xD3000000, 0xFFFF0021}),
        design("Mint", "assets/images/logo2.png",
               {0xFFEDF3F2, 0xFF2E4750, 0xFF74C2CC, 0xFF4FE0B8, 0xFF043447, 0xFF4FE0B8, 0xFF151F21,
                0xFF151F21, 0xFFF2B872, 0xFF84C1FF, 0xFFB8FFBA, 0xFFFFD364, 0xD3000000, 0xFFFF0021}),
    };
    return table;
}

// Works on a copy, so the family and other settings of the caller's font carry over. The style's
// colour is not part of the font and has to be applied separately. 16 px gives 12 pt.
QFont AppTextStyle::apply(QFont base) const
{
    // Logical pixels to points at Qt's 96-dpi logical resolution.
    base.setPointSizeF(pixelSize * 72.0 / 96.0);
    base.setWeight(QFont::Weight(weight));
    base.setItalic(italic);
    return base;
}

namespace {
AppTextStyle style(qreal px, int weight, bool italic, const QColor &color)
{
    return AppTextStyle{px, weight, italic, color};
}
} // namespace

AppTextStyle appHeadline1(quint32 color)
{
    // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it and
    // give an opaque colour.
    return style(30, 700, false, QColor::fromRgba(color));
}

AppTextStyle appHeadline2(quint32 color)
{
    return style(24, 700, false, QColor::fromRgba(color));
}

AppTextStyle appBodyText(quint32 color)
{
    return style(16, 400, false, QColor::fromRgba(color));
}

AppTextStyle appBodyTextBold(quint32 color)
{
    return style(16, 700, false, QColor::fromRgba(color));
}

AppTextStyle appBodyTextItalic(quint32 color)
{
    return style(14, 400, true, QColor::fromRgba(color));
}

AppTextStyle appBodyTextSmall(quint32 color)
{
    // The colour's own alpha is replaced, not multiplied: 0.8 gives an alpha of 204 whatever the
    // top byte held.
    return style(14, 400, false, colorWithOpacity(color, 0.8));
}

AppTextStyle appBodyTextExtraSmall(quint32 color)
{
    return style(10, 400, false, colorWithOpacity(color, 0.8));
}

QColor colorWithOpacity(quint32 argb, double opacity)
{
    // Fractions are cut, not rounded: 0.5 gives 127.5 and so 127, while 2.0 gives 510, whose low
    // byte is 254. The bound tested below lies just under 2^63, beyond which the conversion to
    // qint64 would be undefined.
    const double scaled = opacity * 255;
    // Out-of-range values only keep their low byte, as documented; values that
    // do not fit a whole number at all give a transparent colour.
    const int alpha = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? int(qint64(scaled) & 0xFF) : 0;
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), alpha);
}
