/*
 * Lays out plain text at a given width and paints it, and drives animations that run from 0 to 1.
 * Heights, line counts and painting rest on laidOut(), which keeps one finished layout for the
 * last width asked for, while heightForWidth() keeps a few heights beside it. Setters that affect
 * the layout end in changed(), which drops both stores. runProgress() and progressOf() work as a
 * pair: an animation that is not running counts as finished.
 */
#include "guest/guest_ui/guest_text.h"

#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include "ui_base/motion.h"

QEasingCurve guestEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve guestEaseInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void runProgress(QVariantAnimation *anim, int ms, const QEasingCurve &curve)
{
    anim->stop();
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(curve);
    const int d = Motion::duration(ms);
    // The length is at least 1 ms, so the jump below has an end to go to: with d at 0 the time is
    // set to 1 of 1 and the value becomes 1.0 without a start.
    anim->setDuration(qMax(1, d));
    if (d == 0) {
        anim->setCurrentTime(anim->duration());
        return;
    }
    anim->start();
}

qreal progressOf(const QVariantAnimation *anim)
{
    return anim->state() == QAbstractAnimation::Running ? anim->currentValue().toReal() : 1.0;
}

GuestText::GuestText(const QString &text, const QFont &font, const QColor &color, qreal lineHeight, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_lineHeight(lineHeight)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(text);
}

// Must follow a change of text, font, line limit, width limit or alignment, since both caches are
// keyed by width alone.
void GuestText::changed()
{
    m_laid = Laid{};
    m_heights.clear();
    updateGeometry();
    update();
}

void GuestText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    changed();
}

void GuestText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void GuestText::setTextFont(const QFont &font)
{
    m_font = font;
    changed();
}

void GuestText::setMaxLines(int lines)
{
    m_maxLines = qMax(0, lines);
    changed();
}

void GuestText::setMaxTextWidth(qreal width)
{
    m_maxWidth = width;
    changed();
}

void GuestText::setAlignment(Qt::Alignment align)
{
    m_align = align;
    changed();
}

// With a factor set, the box is the font size in pixels at 96 dpi times the factor: 12 pt is 16
// px, and 1.5 makes 24. This needs a font sized in points, as pointSizeF() gives -1 for one sized
// in pixels.
qreal GuestText::lineBox() const
{
    const QFontMetricsF fm(m_font);
    return m_lineHeight > 0 ? m_font.pointSizeF() * 96.0 / 72.0 * m_lineHeight : fm.height();
}

qreal GuestText::laidWidth(qreal width) const
{
    width = qMax<qreal>(1, width);
    if (m_maxWidth > 0)
        width = qMin(width, m_maxWidth);
    return width;
}

// The reference points into the cache, so a call with another width or a layout-changing setter
// overwrites what it shows.
const GuestText::Laid &GuestText::laidOut(qreal width) const
{
    width = laidWidth(width);
    if (m_laid.layout && qFuzzyCompare(width, m_laid.width))
        return m_laid;
    Laid laid;
    laid.width = width;
    // A "\n" in a label breaks the line.
    QString laidText = m_text;
    // One character replaces one, so positions in laidText also hold in m_text, which the cut
    // below relies on.
    laidText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid.layout = std::make_shared<QTextLayout>(laidText, m_font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setAlignment(m_align & Qt::AlignHorizontal_Mask);
    laid.layout->setTextOption(opt);
    const QFontMetricsF fm(m_font);
    const qreal box = lineBox();
    // Half the spare height goes above the glyphs: a box of 24 and a font height of 18 give 3. A
    // box smaller than the font gives a negative lead.
    const qreal lead = (box - fm.height()) / 2;
    qreal y = 0;
    laid.layout->beginLayout();
    for (;;) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Tested after creating one line beyond the limit, because that line shows there is text
        // left over. With a limit of 2, the third line sets elided and lines stays 2.
        if (m_maxLines > 0 && laid.lines == m_maxLines) {
            // More text than lines: the last shown line ends in an ellipsis.
            laid.elided = true;
            break;
        }
        line.setPosition(QPointF(0, y + lead));
        laid.natural = qMax(laid.natural, line.naturalTextWidth());
        ++laid.lines;
        y += box;
    }
    laid.layout->endLayout();
    if (laid.elided) {
        const QTextLine last = laid.layout->lineAt(laid.lines - 1);
        // Takes everything from the start of the last shown line, not just what fitted, so
        // elidedText() has an overflow to cut.
        const QString rest = m_text.mid(last.textStart());
        laid.lastLine = fm.elidedText(rest.simplified(), Qt::ElideRight, width);
        laid.lastLineY = last.y();
    }
    laid.height = qMax(y, box);
    m_laid = laid;
    return m_laid;
}

int GuestText::shownLines() const
{
    return laidOut(width()).lines;
}

bool GuestText::isElided() const
{
    return laidOut(width()).elided;
}

int GuestText::heightForWidth(int width) const
{
    const qreal laid = laidWidth(width);
    // Keyed by the capped width: with a cap of 300, widths 400 and 500 share one entry. When six
    // are held, the oldest goes.
    for (const auto &[w, h] : m_heights)
        if (qFuzzyCompare(w, laid))
            return h;
    const int h = qCeil(laidOut(laid).height);
    if (m_heights.size() == 6)
        m_heights.remove(0);
    m_heights.append({laid, h});
    return h;
}

QSize GuestText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    qreal w = 0;
    for (const QString &line : m_text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    if (m_maxWidth > 0)
        w = qMin(w, m_maxWidth);
    // The spare pixel keeps rounding from wrapping the widest line.
    const int wi = qCeil(w) + 1;
    return QSize(wi, heightForWidth(wi));
}

QSize GuestText::minimumSizeHint() const
{
    return QSize(0, qCeil(lineBox()));
}

void GuestText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    update();
}

void GuestText::paintEvent(QPaintEvent *)
{
    const Laid &laid = laidOut(width());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color);
    qreal x = 0;
    // The layout aligns text only within its own width, so a capped block is shifted as a whole: a
    // widget of 500 and a cap of 300 centre at x = 100.
    if (m_maxWidth > 0 && width() > m_maxWidth) {
        if (m_align & Qt::AlignHCenter)
            x = (width() - laid.width) / 2;
        else if (m_align & Qt::AlignRight)
            x = width() - laid.width;
    }
    const int full = laid.elided ? laid.lines - 1 : laid.lines;
    for (int i = 0; i < full; ++i)
        laid.layout->lineAt(i).draw(&p, QPointF(x, 0));
    if (laid.elided) {
        p.setFont(m_font);
        const QFontMetricsF fm(m_font);
        const QTextLine last = laid.layout->lineAt(laid.lines - 1);
        p.drawText(QPointF(x, laid.lastLineY + fm.ascent()), laid.lastLine);
        Q_UNUSED(last);
    }
}
