/*
 * Turns a design's stored colours into the colour roles that the kit's controls draw with.
 * guestPalette() reads the session's design index, clamps it into the table and passes that design
 * to GuestPalette::of(), which first decides light or dark and then derives the remaining roles by
 * mixing, fading and hue turning. The helpers are pure functions and no palette is kept, so a
 * changed design index shows only when a caller asks for a palette again.
 */
#include "guest/guest_ui/guest_palette.h"

#include <algorithm>
#include <cmath>

#include "providers/memory_data_provider.h"

namespace guestcolor {

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto ch = [t](float x, float y) { return std::clamp(x + (y - x) * float(t), 0.0f, 1.0f); };
    return QColor::fromRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                            ch(a.alphaF(), b.alphaF()));
}

QColor withOpacity(const QColor &c, double opacity)
{
    QColor out = c.toRgb();
    out.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return out;
}

double relativeLuminance(const QColor &c)
{
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor turnHue(const QColor &c, double degrees)
{
    // HSL in doubles: QColor's own HSL keeps the hue in hundredths of a degree
    // and would round differently.
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    const double d = mx - mn;
    double h = 0, s = 0;
    if (d > 0) {
        // Grey has d = 0 and skips this block, which would divide by zero; its hue and saturation
        // stay 0, so turning it changes nothing.
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 60;
    }
    // fmod keeps the sign of its first operand, hence the lift for negative results. A hue of 100
    // turned by 320 gives 420, then 60.
    h = std::fmod(h + degrees, 360.0);
    if (h < 0)
        h += 360;

    // Back to RGB.
    const double chroma = (1 - std::abs(2 * l - 1)) * s;
    const double hp = h / 60;
    const double x = chroma * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r1 = 0, g1 = 0, b1 = 0;
    if (hp < 1) { r1 = chroma; g1 = x; }
    else if (hp < 2) { r1 = x; g1 = chroma; }
    else if (hp < 3) { g1 = chroma; b1 = x; }
    else if (hp < 4) { g1 = x; b1 = chroma; }
    else if (hp < 5) { r1 = x; b1 = chroma; }
    else { r1 = chroma; b1 = x; }
    const double m = l - chroma / 2;
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return QColor(byte(r1 + m), byte(g1 + m), byte(b1 + m), byte(c.alphaF()));
}

} // namespace guestcolor

GuestPalette GuestPalette::of(const DesignModel &design)
{
    using namespace guestcolor;
    const QColor white(0xFF, 0xFF, 0xFF), black(0, 0, 0);
    const QColor background = QColor::fromRgba(design.backgroundColor);
    const QColor cardColor = QColor::fromRgba(design.cardColor);

    GuestPalette p;
    // Most later roles branch on this. Luminance is not linear in the channels: mid grey 0x80
    // comes to about 0.22 and so counts as dark.
    p.isDark = relativeLuminance(background) < 0.4;
    p.background = background;
    p.surface = p.isDark ? cardColor : mix(cardColor, white, 0.55);
    p.card = p.isDark ? mix(cardColor, white, 0.05) : white;
    p.text = QColor::fromRgba(design.textColor);
    p.textMuted = withOpacity(p.text, 0.68);
    p.textSoft = withOpacity(p.text, 0.8);
    p.line = withOpacity(p.text, p.isDark ? 0.13 : 0.11);
    p.accent = QColor::fromRgba(design.accentColor);
    p.button = QColor::fromRgba(design.buttonColor);
    p.onButton = QColor::fromRgba(design.buttonTextColor);
    p.link = QColor::fromRgba(design.linkColor);
    p.focus = p.link;
    p.error = QColor::fromRgba(p.isDark ? 0xFFFF7A7A : 0xFFD12C2C);
    p.backdropBase = p.isDark ? mix(p.background, black, 0.35) : mix(p.button, black, 0.38);
    // GuestAuroraPainter needs at least four colours. Turning by 320 degrees equals turning back
    // by 40.
    p.auroraColors = {p.accent, p.button, p.link, turnHue(p.accent, 320)};
    return p;
}

const DesignModel &guestDesignAt(int index)
{
    const auto &all = designs();
    // The table must hold at least one design, or the upper bound would fall below the lower.
    return all[std::clamp(index, 0, int(all.size()) - 1)];
}

const DesignModel &guestDesign()
{
    return guestDesignAt(MemoryDataProvider::instance().designIndex());
}

GuestPalette guestPalette()
{
    return GuestPalette::of(guestDesign());
}
