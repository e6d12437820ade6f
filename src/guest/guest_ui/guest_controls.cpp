/*
 * Paints a set of buttons by hand and turns mouse, keyboard and accessible presses into one
 * callback. GuestTappable holds the shared behaviour: a press ends in the clicked signal, whose
 * handler runs the stored action, while hover, press and focus state feed paintInk() and
 * paintFocus(). A subclass supplies shape() and a paintEvent() that draws fill and content first,
 * then the ink, then the focus ring. GuestIconBadge and GuestNotice are painted widgets that take
 * no press. Where text wraps, one mutable text block serves both measuring and drawing, so
 * paintEvent() lays it out again for the current width.
 */
#include "guest/guest_ui/guest_controls.h"
#include "ui_base/accessibility.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>


using guestcolor::withOpacity;

namespace {
QPainterPath roundedPath(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The rectangle of a 1-px border drawn inside `r`.
QRectF borderRect(const QRectF &r)
{
    // A 1-px pen reaches half a pixel to either side of its path, so a path at 0.5 covers exactly
    // the pixel from 0 to 1; a path at 0 would be smeared over two.
    return r.adjusted(0.5, 0.5, -0.5, -0.5);
}

qreal textWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Fills the whole rectangle, then strokes the border half a pixel further in with a radius smaller
// by the same half, so both curves share a centre. The painter is left with the border pen and no
// brush: callers set their own before drawing on.
void fillOutlined(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill, const QColor &border)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(borderRect(r), qMax<qreal>(0, radius - 0.5), qMax<qreal>(0, radius - 0.5));
}
} // namespace

// --- Tappable -------------------------------------------------------------

GuestTappable::GuestTappable(const GuestPalette &palette, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_action(std::move(action)), m_ink(new GuestInk(this))
{
    // Its accessible actions ("Press", and "Toggle" when checkable) click it.
    installAccessibleRules();
    // Makes Qt send the HoverEnter and HoverLeave events that event() turns into m_hovered.
    setAttribute(Qt::WA_Hover);
    // A mouse click does not take the focus, so pressing a button beside an input leaves the caret
    // in that input.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Mouse, Space, Enter and accessible presses meet here. takesPresses() is asked again because
    // click() does not pass through the mouse and key handlers that check it.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (takesPresses())
            guestInvoke(m_action);
    });
}

GuestTappable::~GuestTappable()
{
    // Done in this body, while the members and the button part of the object, which the ink was
    // given a pointer to, still exist.
    delete m_ink;
}

void GuestTappable::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    update();
}

// Meant to be called after the content is drawn, so that the ink lies over it. The hover overlay
// needs three things at once: the control wants one, the pointer is over it, and it would take a
// press now.
void GuestTappable::paintInk(QPainter &p, const QColor &base) const
{
    m_ink->paint(p, shape(), withOpacity(base, 0.12), withOpacity(base, 0.06), withOpacity(base, 0.04),
                 m_hoverInk && m_hovered && takesPresses());
}

// Remembers whether the keyboard brought the focus, which is what makes the ring show. A click or
// a plain setFocus() lands in the default case and hides it.
void GuestTappable::focusInEvent(QFocusEvent *e)
{
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardFocus = true;
        break;
    case Qt::ActiveWindowFocusReason:
        break; // as it was before the window lost focus
    default:
        m_keyboardFocus = false;
        break;
    }
    QAbstractButton::focusInEvent(e);
}

// The 2-px pen is centred on shape(); where the shape runs along the widget's edge, the outer
// pixel is clipped and about 1 px of ring is seen. The painter's state is restored for the caller.
void GuestTappable::paintFocus(QPainter &p) const
{
    if (!hasFocus() || !m_keyboardFocus)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_palette.focus, 2));
    p.drawPath(shape());
    p.restore();
}

bool GuestTappable::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
        setHovered(true);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    // A widget hidden under the pointer should not come back looking hovered or pressed, so both
    // states are reset here without waiting for a leave or release event.
    case QEvent::Hide:
        setHovered(false);
        m_ink->cancel();
        break;
    default:
        break;
    }
    return QAbstractButton::event(e);
}

void GuestTappable::setHovered(bool hovered)
{
    // Keeps hoverChanged() to one call per real change, for instance when Hide follows a
    // HoverLeave.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    hoverChanged();
    update();
}

void GuestTappable::mousePressEvent(QMouseEvent *e)
{
    if (!takesPresses()) {
        // An ignored press travels on to the parent widget instead of being swallowed here.
        e->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(e);
    // The base class goes down only for the left button inside hitButton(), so a right click or a
    // press on a cut-off corner starts no ink.
    if (isDown()) {
        m_ink->press(e->position());
        pressChanged();
    }
}

void GuestTappable::mouseReleaseEvent(QMouseEvent *e)
{
    // Read before the base call, which clears the down state and, for a release on the button,
    // emits clicked and so runs the action.
    const bool wasDown = isDown();
    QAbstractButton::mouseReleaseEvent(e);
    if (wasDown) {
        m_ink->release();
        pressChanged();
    }
}

void GuestTappable::keyPressEvent(QKeyEvent *e)
{
    // Alt+Left is the back key: it travels on to the page and the window
    // rather than moving the focus as a plain arrow does.
    if (e->key() == Qt::Key_Left && (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        e->ignore();
        return;
    }
    // A control that refuses presses lets these keys go on to its parent.
    if (!takesPresses() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->ignore();
        return;
    }
    // Enter acts on the press itself, unlike Space, which the base class turns into a click on
    // release. Auto-repeat is left out, so holding Enter runs the action once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
    if (isDown()) {
        // A key press has no position, so the ink starts from the middle.
        m_ink->press(QPointF(width() / 2.0, height() / 2.0));
        pressChanged();
    }
}

void GuestTappable::keyReleaseEvent(QKeyEvent *e)
{
    const bool wasDown = isDown();
    QAbstractButton::keyReleaseEvent(e);
    // The button can still be down here: letting go of another key, or an auto-repeat release of a
    // held Space, does not end the press, and the ink must stay.
    if (wasDown && !isDown()) {
        m_ink->release();
        pressChanged();
    }
}

bool GuestTappable::hitButton(const QPoint &pos) const
{
    // Follows the drawn outline, so the area outside the rounded corners does not react.
    return shape().contains(QPointF(pos));
}

// --- Secondary button -----------------------------------------------------------

namespace {
constexpr qreal secPadH = 18, secPadV = 14, secIcon = 20, secGap = 10, secMinH = 52;
}

GuestSecondaryButton::GuestSecondaryButton(const GuestPalette &palette, const QIcon &icon, const QString &label,
                                           std::function<void()> onPressed, QWidget *parent)
    : GuestTappable(palette, std::move(onPressed), parent),
      m_text(label, guestFont(15, 600), 0, Qt::AlignHCenter)
{
    setIcon(icon);
    setText(label);
    // The label wraps, so the height depends on the width: it is fixed for a given width and comes
    // from heightForWidth().
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

qreal GuestSecondaryButton::labelWidth(int width) const
{
    const qreal iconPart = icon().isNull() ? 0 : secIcon + secGap;
    // What is left for the label beside the paddings and the icon: 300 wide with an icon gives 300
    // - 36 - 30 = 234. The floor of 20 keeps the wrapping width positive in a very narrow button.
    return qMax<qreal>(20, width - 2 * secPadH - iconPart);
}

int GuestSecondaryButton::heightForWidth(int width) const
{
    // layout() wraps the label at that width and gives its height. A text 20 high makes 48 and is
    // raised to the minimum of 52; one 40 high makes 68.
    const qreal h = m_text.layout(labelWidth(width)) + 2 * secPadV;
    return qCeil(qMax(secMinH, h));
}

QSize GuestSecondaryButton::sizeHint() const
{
    const qreal iconPart = icon().isNull() ? 0 : secIcon + secGap;
    // The width at which the label stays on one line. The font has to be the one m_text was built
    // with, and the extra pixel is slack between this measurement and the wrapping at that width.
    const int w = qCeil(textWidth(guestFont(15, 600), text()) + iconPart + 2 * secPadH) + 1;
    return QSize(w, heightForWidth(w));
}

QSize GuestSecondaryButton::minimumSizeHint() const
{
    // Room for the icon is counted even without one: 36 + 30 + 40 = 106 wide.
    return QSize(qCeil(2 * secPadH + secIcon + secGap + 40), int(secMinH));
}

QPainterPath GuestSecondaryButton::shape() const
{
    return roundedPath(QRectF(rect()), 14);
}

void GuestSecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r(rect());
    fillOutlined(p, r, 14, m_palette.surface, m_palette.line);

    const qreal lw = labelWidth(width());
    // heightForWidth() may have left the block wrapped for another width, so it is laid out again
    // before naturalWidth() and draw() use it.
    const qreal th = m_text.layout(lw);
    const qreal textW = qMin(lw, m_text.naturalWidth());
    const bool hasIcon = !icon().isNull();
    const qreal rowW = (hasIcon ? secIcon + secGap : 0) + textW;
    qreal x = (width() - rowW) / 2;
    if (hasIcon) {
        guestDrawIcon(p, icon(), QPointF(x, (height() - secIcon) / 2), secIcon, m_palette.link);
        x += secIcon + secGap;
    }
    // The text block is laid out at the full label width with centred lines;
    // shift it so that its centre sits in the row's text part.
    const qreal blockLeft = x + textW / 2 - lw / 2;
    m_text.draw(p, QPointF(blockLeft, (height() - th) / 2), m_palette.text);

    paintInk(p, m_palette.text);
    paintFocus(p);
}

// --- Link button --------------------------------------------------------------

namespace {
constexpr qreal linkPadH = 6, linkPadV = 6, linkGap = 6;
}

GuestLinkButton::GuestLinkButton(const GuestPalette &palette, const QString &label, std::function<void()> onPressed,
                                 const QIcon &icon, bool small, bool muted, QWidget *parent)
    : GuestTappable(palette, std::move(onPressed), parent), m_small(small), m_muted(muted)
{
    setText(label);
    setIcon(icon);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor GuestLinkButton::contentColor() const
{
    return m_muted ? m_palette.textSoft : m_palette.link;
}

QFont GuestLinkButton::labelFont() const
{
    return guestFont(m_small ? 13 : 14.5, m_muted ? 500 : 600);
}

QSize GuestLinkButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // Icon, gap and paddings must add up as in paintEvent(), since the fixed size policy gives the
    // button just this width.
    const qreal iconPart = icon().isNull() ? 0 : iconSize() + linkGap;
    const qreal h = qMax(fm.height(), icon().isNull() ? 0 : iconSize()) + 2 * linkPadV;
    return QSize(qCeil(fm.horizontalAdvance(text()) + iconPart + 2 * linkPadH), qCeil(h));
}

QPainterPath GuestLinkButton::shape() const
{
    return roundedPath(QRectF(rect()), 8);
}

void GuestLinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = contentColor();
    qreal x = linkPadH;
    if (!icon().isNull()) {
        guestDrawIcon(p, icon(), QPointF(x, (height() - iconSize()) / 2), iconSize(), c);
        x += iconSize() + linkGap;
    }
    p.setFont(labelFont());
    p.setPen(c);
    // The rectangle runs on through the right padding, which leaves slack if the text is drawn
    // slightly wider than it was measured.
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintInk(p, c);
    paintFocus(p);
}

// --- Chip button --------------------------------------------------------------

namespace {
constexpr qreal chipPadH = 14, chipH = 36, chipIcon = 16, chipGap = 7;
}

GuestChipButton::GuestChipButton(const GuestPalette &palette, const QIcon &icon, const QString &label,
                                 std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setIcon(icon);
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GuestChipButton::sizeHint() const
{
    const qreal iconPart = icon().isNull() ? 0 : chipIcon + chipGap;
    // A 50-px label with an icon makes 50 + 23 + 28 = 101. The font must match the one set in
    // paintEvent(), or the label no longer fits.
    return QSize(qCeil(textWidth(guestFont(13.5, 600), text()) + iconPart + 2 * chipPadH), int(chipH));
}

QPainterPath GuestChipButton::shape() const
{
    // Half the height as radius turns the short sides into half circles.
    return roundedPath(QRectF(rect()), height() / 2.0);
}

void GuestChipButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    fillOutlined(p, QRectF(rect()), height() / 2.0, m_palette.surface, m_palette.line);
    qreal x = chipPadH;
    if (!icon().isNull()) {
        guestDrawIcon(p, icon(), QPointF(x, (height() - chipIcon) / 2), chipIcon, m_palette.link);
        x += chipIcon + chipGap;
    }
    p.setFont(guestFont(13.5, 600));
    p.setPen(m_palette.text);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// --- Icon square button ------------------------------------------------------------

GuestIconSquareButton::GuestIconSquareButton(const GuestPalette &palette, const QIcon &icon,
                                             std::function<void()> onTap, const QString &tooltip, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setIcon(icon);
    setToolTip(tooltip);
    // There is no visible text, so the tooltip is also the name a screen reader speaks.
    setAccessibleName(tooltip);
    setFixedSize(54, 54);
}

QPainterPath GuestIconSquareButton::shape() const
{
    return roundedPath(QRectF(rect()), 14);
}

void GuestIconSquareButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    fillOutlined(p, QRectF(rect()), 14, m_palette.surface, m_palette.line);
    guestDrawIcon(p, icon(), QPointF((width() - 22) / 2.0, (height() - 22) / 2.0), 22, m_palette.text);
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// --- Action tile ------------------------------------------------------------------

namespace {
constexpr qreal tilePad = 14, tileSquare = 40, tileGap = 12, tileChevron = 20;
}

GuestActionTile::GuestActionTile(const GuestPalette &palette, const QIcon &icon, const QString &label,
                                 std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setIcon(icon);
    setText(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GuestActionTile::sizeHint() const
{
    // The 8 is the least gap between label and chevron, the same one paintEvent() keeps. A 100-px
    // label gives 28 + 40 + 12 + 100 + 8 + 20 = 208.
    const qreal w = 2 * tilePad + tileSquare + tileGap + textWidth(guestFont(15, 600), text()) + 8 + tileChevron;
    return QSize(qCeil(w), int(2 * tilePad + tileSquare));
}

QSize GuestActionTile::minimumSizeHint() const
{
    // Narrower than the label may need: 140 in all, at which paintEvent() has 32 px for the text
    // and elides it.
    return QSize(int(2 * tilePad + tileSquare + tileGap + 40 + tileChevron), int(2 * tilePad + tileSquare));
}

QPainterPath GuestActionTile::shape() const
{
    return roundedPath(QRectF(rect()), 16);
}

void GuestActionTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor accent = m_palette.accent;
    fillOutlined(p, QRectF(rect()), 16, withOpacity(accent, 0.08), withOpacity(accent, 0.24));

    const QRectF square(tilePad, (height() - tileSquare) / 2, tileSquare, tileSquare);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.16));
    p.drawRoundedRect(square, 12, 12);
    guestDrawIcon(p, icon(), square.center() - QPointF(10, 10), 20, accent);

    // At a width of 300 the text starts at 54 + 12 = 66 and the chevron at 300 - 14 - 20 = 266, so
    // the label has 266 - 8 - 66 = 192 px before it is elided.
    const qreal textX = square.right() + tileGap;
    const qreal chevronX = width() - tilePad - tileChevron;
    p.setFont(guestFont(15, 600));
    p.setPen(m_palette.text);
    const QString shown =
        QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, qMax<qreal>(0, chevronX - 8 - textX));
    p.drawText(QRectF(textX, 0, chevronX - 8 - textX, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    guestDrawIcon(p, guestIcon(QStringLiteral("chevron_right")), QPointF(chevronX, (height() - tileChevron) / 2),
                  tileChevron, m_palette.textSoft);

    paintInk(p, m_palette.text);
    paintFocus(p);
}

// --- Icon badge ----------------------------------------------------------------------

GuestIconBadge::GuestIconBadge(const GuestPalette &palette, const QIcon &icon, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_icon(icon)
{
    // The badge sits at the start of its line; the row around it stays empty.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumSize(56, 56);
}

void GuestIconBadge::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    update();
}

void GuestIconBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The start of the line is the right edge in a right-to-left layout. The widget may be wider
    // than the 56-px badge, as its policy lets it expand.
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - 56 : 0;
    const QRectF r(x, 0, 56, 56);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withOpacity(m_palette.accent, 0.24));
    g.setColorAt(1, withOpacity(m_palette.accent, 0.07));
    fillOutlined(p, r, 18, g, withOpacity(m_palette.accent, 0.3));
    guestDrawIcon(p, m_icon, r.center() - QPointF(13.5, 13.5), 27, m_palette.accent);
}

// --- Notice ------------------------------------------------------------------------

namespace {
constexpr qreal noticePad = 14, noticeIcon = 18, noticeGap = 10;
}

GuestNotice::GuestNotice(const GuestPalette &palette, const QIcon &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_icon(icon), m_textValue(text),
      m_text(text, guestFont(13.5, 400), 1.4, Qt::AlignLeft)
{
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void GuestNotice::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    update();
}

int GuestNotice::heightForWidth(int width) const
{
    const qreal tw = qMax<qreal>(20, width - 2 * noticePad - noticeIcon - noticeGap);
    // At 360 wide the text wraps at 360 - 28 - 18 - 10 = 304. A text lower than the icon still
    // gets the icon's 18, so the box is at least 46 high.
    return qCeil(qMax(m_text.layout(tw), noticeIcon) + 2 * noticePad);
}

QSize GuestNotice::sizeHint() const
{
    const int w = 360;
    return QSize(w, heightForWidth(w));
}

QSize GuestNotice::minimumSizeHint() const
{
    // The height is the one for a width of 200, not for the 116 given beside it, where the text
    // would wrap into more lines.
    return QSize(int(2 * noticePad + noticeIcon + noticeGap + 60), heightForWidth(200));
}

void GuestNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor accent = m_palette.accent;
    fillOutlined(p, QRectF(rect()), 12, withOpacity(accent, 0.09), withOpacity(accent, 0.2));
    const qreal tw = qMax<qreal>(20, width() - 2 * noticePad - noticeIcon - noticeGap);
    // Has to come before lineBox() and draw(): the block may still be wrapped for a width that
    // heightForWidth() was asked about.
    m_text.layout(tw);
    // The icon stays level with the first line.
    const qreal iconY = noticePad + (m_text.lineBox() - noticeIcon) / 2;
    // A line box of 20 lowers the icon by 1 px to 15; one lower than the icon would lift it into
    // the padding, which qMax prevents.
    guestDrawIcon(p, m_icon, QPointF(noticePad, qMax(noticePad, iconY)), noticeIcon, accent);
    m_text.draw(p, QPointF(noticePad + noticeIcon + noticeGap, noticePad), withOpacity(m_palette.text, 0.86));
}
