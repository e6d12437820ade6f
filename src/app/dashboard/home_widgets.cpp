/*
 * Draws the small pieces of the home screen: search field, hero pill, tab segment, ask button,
 * banner, processing card and create option. Most paint themselves at fixed offsets, and their
 * sizeHint adds up the same margins, icon sizes and fonts, so a measure changed in one place has
 * to change in the other. The tappable ones hand their callback to GuestTappable and paint in a
 * set order: background, ink, content, then focus. The processing card alone is animated; follow()
 * and hideEvent() decide whether its shimmer runs, and painting merely reads the current place in
 * the cycle.
 */
#include "app/dashboard/home_widgets.h"

#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_style.h"
#include "widgets/app_assets.h"
#include "ui_base/motion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

using guestcolor::mix;
using guestcolor::withOpacity;

namespace {
// Measuring and painting both go through this helper; a hint measured in another font would cut
// off or misplace the text.
QFont labelFont(qreal px, int weight)
{
    return guestFont(px, weight);
}
} // namespace

// ------------------------------------------------------------------ search field

HomeSearchField::HomeSearchField(const GuestPalette &palette, QLineEdit *edit, const QString &hint,
                                 const QString &clearTooltip, std::function<void()> onAsk,
                                 const QString &askTooltip, QWidget *parent)
    : SearchField(palette, edit,
                  SearchFieldLook{52, QMargins(48, 4, 6, 4), 2, 16, 36, 16, withOpacity(palette.line, 0.6),
                                  withOpacity(palette.surface, 0.97), false, appIcon(QStringLiteral("search")),
                                  appIcon(QStringLiteral("close"))},
                  clearTooltip, parent)
{
    edit->setPlaceholderText(hint);
    // No label above it: a screen reader announces the hint.
    edit->setAccessibleName(hint);
    // The field starts without its clear mark; the owner of the field shows it through
    // setClearShown.
    clearButton()->hide();
    // An empty callback means no ask button at all. It has to be tested before it is moved into
    // the button, as nothing may be read from it afterwards.
    if (onAsk) {
        auto *ask = new GuestIconButton(palette, appIcon(QStringLiteral("sparkles")), 20, palette.accent, 40,
                                        askTooltip, std::move(onAsk));
        ask->setObjectName(QStringLiteral("askAiIcon"));
        row()->addWidget(ask);
    }
}

// The caller decides, typically from the text; nothing here looks at the field's content.
void HomeSearchField::setClearShown(bool shown)
{
    clearButton()->setVisible(shown);
}

// ------------------------------------------------------------------ pill

HomePill::HomePill(const QIcon &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_text(text)
{
    setObjectName(QStringLiteral("heroPill"));
    setAccessibleName(text);
    // Needs m_text to be set already, as the hint measures it. The width is then fixed for this
    // text.
    setFixedSize(sizeHint());
}

QSize HomePill::sizeHint() const
{
    // 10 left, 14 icon and 6 gap put the text at 30, where paintEvent draws it, and 12 stays free
    // on the right: a text 60 wide gives a pill 102 wide.
    return QSize(10 + 14 + 6 + QFontMetrics(labelFont(12.5, 700)).horizontalAdvance(m_text) + 12, 26);
}

void HomePill::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(Qt::white, 0.22), 1));
    p.setBrush(withOpacity(Qt::white, 0.16));
    // The inset of half a pixel keeps the one-pixel outline whole inside the widget; on the bare
    // edge, half of it would be cut off.
    guestDrawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0);
    guestDrawIcon(p, m_icon, QPointF(10, (height() - 14) / 2.0), 14, Qt::white);
    p.setFont(labelFont(12.5, 700));
    p.setPen(Qt::white);
    p.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// ------------------------------------------------------------------ tab segment

HomeTabSegment::HomeTabSegment(const GuestPalette &palette, const QIcon &icon, const QString &label, bool selected,
                               std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_icon(icon), m_selected(selected)
{
    setText(label);
    setAccessibleName(label);
    // Checkable so that the selected state is exposed as a button state, though the screen is what
    // decides it.
    setCheckable(true);
    setChecked(selected);
    // The state is the screen's: a tap asks it to select, it does not toggle.
    connect(this, &QAbstractButton::toggled, this, [this] {
        // A tap on the selected segment unchecks it and this checks it again. That emits toggled
        // once more, but the states then agree and the recursion ends.
        if (isChecked() != m_selected)
            setChecked(m_selected);
    });
    setFixedHeight(42);
}

QSize HomeTabSegment::sizeHint() const
{
    // 16 left, 18 icon, 8 gap, the text with 2 spare pixels, and 18 right: a text 70 wide asks for
    // 132.
    return QSize(16 + 18 + 8 + QFontMetrics(labelFont(14, 700)).horizontalAdvance(text()) + 2 + 18, 42);
}

QSize HomeTabSegment::minimumSizeHint() const
{
    // Well below the hint on purpose: segments may shrink in a narrow row, and paintEvent then
    // shortens the label.
    return QSize(60, 42);
}

QPainterPath HomeTabSegment::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    return path;
}

void HomeTabSegment::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The selected background is plain white whatever the palette, so its content uses a fixed
    // dark colour and not the palette's text colour.
    const QColor content = m_selected ? QColor(0x11, 0x18, 0x27) : QColor(Qt::white);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        guestDrawRoundedRect(p, QRectF(rect()), 12);
    }
    // Painted before the icon and label, so the tap feedback lies beneath them.
    paintInk(p, m_selected ? m_palette.text : QColor(Qt::white));
    const QFont f = labelFont(14, 700);
    // The label gets its full width plus 2 if that fits, else what remains. At the minimum width
    // of 60 that is 60 - 18 - 8 - 24 = 10, and the block of 36 then starts at x = 12.
    const int textW = qMin(QFontMetrics(f).horizontalAdvance(text()) + 2, width() - 18 - 8 - 24);
    const qreal total = 18 + 8 + textW;
    const qreal x = (width() - total) / 2.0;
    guestDrawIcon(p, m_icon, QPointF(x, (height() - 18) / 2.0), 18, content);
    p.setFont(f);
    p.setPen(content);
    // 26 is the 18 of the icon plus the gap of 8; the elided text uses the same width as its
    // rectangle.
    p.drawText(QRectF(x + 26, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, textW));
    paintFocus(p);
}

// ------------------------------------------------------------------ ask button

HomeAskButton::HomeAskButton(const GuestPalette &palette, const QString &label, std::function<void()> onTap,
                             QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setObjectName(QStringLiteral("askAiButton"));
    setText(label);
    setAccessibleName(label);
    setFixedHeight(52);
}

QSize HomeAskButton::sizeHint() const
{
    // The first three numbers add up to 46, the x at which the label is drawn. The hint leaves 20
    // on the right and painting reserves 16, so the label has 4 pixels to spare.
    return QSize(18 + 20 + 8 + QFontMetrics(labelFont(15, 700)).horizontalAdvance(text()) + 20, 52);
}

QPainterPath HomeAskButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    return path;
}

void HomeAskButton::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from corner to corner, from a slightly whitened button colour at the top left to the
    // pure one at the bottom right.
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    g.setColorAt(0, mix(m_palette.button, QColor(Qt::white), 0.12));
    g.setColorAt(1, m_palette.button);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    guestDrawRoundedRect(p, QRectF(rect()), 16);
    paintInk(p, m_palette.onButton);
    guestDrawIcon(p, appIcon(QStringLiteral("sparkles")), QPointF(18, (height() - 20) / 2.0), 20,
                  m_palette.onButton);
    p.setFont(labelFont(15, 700));
    p.setPen(m_palette.onButton);
    p.drawText(QRectF(46, 0, width() - 46 - 16, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintFocus(p);
}

// ------------------------------------------------------------------ banner

HomeBanner::HomeBanner(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &text,
                       const QString &actionLabel, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_color(color), m_text(text)
{
    setObjectName(QStringLiteral("banner"));
    setAccessibleName(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    auto *iconView = new QLabel;
    // The tinted pixmap is made once, for the device pixel ratio in force at construction.
    iconView->setPixmap(guestTintedIcon(icon, 20, color, devicePixelRatioF()));
    iconView->setFixedSize(20, 20);
    row->addWidget(iconView);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("bannerText"));
    // Shown literally: characters that look like markup are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(guestFont(14, 600));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, palette.text);
    label->setPalette(pal);
    // The stretch gives the text the width left by the icon and button, and it wraps within that.
    row->addWidget(label, 1);
    // The link button is given a copy of the palette with its link colour replaced, so the action
    // matches the banner while the banner's own palette stays unchanged.
    GuestPalette buttonPalette = palette;
    buttonPalette.link = color;
    auto *button = new GuestLinkButton(buttonPalette, actionLabel, std::move(action));
    button->setObjectName(QStringLiteral("bannerAction"));
    row->addWidget(button);
    m_button = button;
}

void HomeBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Outline and fill are both thinned versions of the banner's colour, so one colour sets the
    // whole look.
    p.setPen(QPen(withOpacity(m_color, 0.35), 1));
    p.setBrush(withOpacity(m_color, 0.12));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ------------------------------------------------------------------ processing card

HomeProcessingCard::HomeProcessingCard(const GuestPalette &palette, const QString &title, const QString &hint,
                                       QWidget *parent)
    : QWidget(parent), m_palette(palette), m_title(title), m_hint(hint), m_c(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("processingCard"));
    setAccessibleName(title);
    // The card is a placeholder: mouse events pass through it and its children to the widget
    // underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_c->setStartValue(0.0);
    m_c->setEndValue(1.0);
    m_c->setDuration(shimmerCycleMs);
    // Loops without end. The animation is not started here; showEvent does that through follow(),
    // so a card that is never shown costs no timer.
    m_c->setLoopCount(-1);
    // The animated value itself is ignored: the signal only asks for a repaint, and paintEvent
    // takes its position from shimmerValue().
    connect(m_c, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Lets a change of the reduced-motion setting start or pause the shimmer while the card is on
    // screen.
    connect(Motion::instance(), &Motion::changed, this, &HomeProcessingCard::follow);

    // The loader and the hint are in no layout; resizeEvent places them over the painted picture
    // area.
    m_loader = new GuestOrbitLoader(palette.accent, 28, this);
    auto *label = new QLabel(hint, this);
    label->setObjectName(QStringLiteral("processingHint"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(guestFont(12.5, 500));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, palette.textMuted);
    label->setPalette(pal);
    m_hintLabel = label;
}

double HomeProcessingCard::shimmerValue() const
{
    // The fraction of the current cycle, 0.5 halfway through. It keeps its value while the
    // animation is paused, so a still card paints the frame it stopped at.
    return double(m_c->currentLoopTime()) / shimmerCycleMs;
}

bool HomeProcessingCard::isShimmering() const
{
    return m_c->state() == QAbstractAnimation::Running;
}

QLinearGradient HomeProcessingCard::shimmerGradient(qreal left, qreal width, double v, const QColor &base,
                                                    const QColor &highlight)
{
    // Turns an alignment into a coordinate: -1 is the left edge, 0 the middle and 1 the right
    // edge; values beyond these lie outside the area.
    auto x = [&](double alignment) { return left + (alignment + 1.0) / 2.0 * width; };
    // The band is half the area wide. For left 0 and width 200 it spans -50 to 50 at v = 0, 100 to
    // 200 at v = 0.5 and 250 to 350 at v = 1, so it sweeps to the right and leaves the area before
    // the cycle ends.
    QLinearGradient g(QPointF(x(3 * v - 1.5), 0), QPointF(x(3 * v - 0.5), 0));
    g.setColorAt(0, base);
    g.setColorAt(0.5, highlight);
    g.setColorAt(1, base);
    // Outside the band the base colour continues; a repeating spread would show several highlights
    // at once.
    g.setSpread(QGradient::PadSpread);
    return g;
}

QRectF HomeProcessingCard::pictureRect() const
{
    // Shared by resizeEvent and paintEvent, so the loader and hint stay centred on the picture
    // that is painted.
    return QRectF(10, 10, width() - 20, height() * 0.62);
}

void HomeProcessingCard::resizeEvent(QResizeEvent *)
{
    const QRectF pic = pictureRect();
    const int hintW = int(pic.width()) - 32;
    const QFontMetrics fm(m_hintLabel->font());
    // The hint gets its wrapped height, but no more than three lines and 4 pixels, so a long
    // translation cannot push the loader out of the picture.
    const int hintH = qMin(fm.lineSpacing() * 3 + 4, m_hintLabel->heightForWidth(hintW));
    // Loader 28, gap 10, then the hint, centred as one block. On a card of 200 by 260 the picture
    // is 161.2 high; a hint of 32 makes a block of 70, which starts at y = 55 with the hint at 93.
    const int blockH = 28 + 10 + hintH;
    const int top = int(pic.top() + (pic.height() - blockH) / 2.0);
    m_loader->move(int(pic.center().x() - 14), top);
    m_hintLabel->setGeometry(int(pic.left()) + 16, top + 38, hintW, hintH);
}

void HomeProcessingCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(card, 18, 18);

    // Read once, so the picture and the two bars show the same moment of the sweep.
    const double v = shimmerValue();
    const QColor base = mix(m_palette.card, m_palette.text, m_palette.isDark ? 0.10 : 0.07);
    // The highlight leans towards the text colour in dark designs and towards white in light ones,
    // so it is the brighter of the two tones in both.
    const QColor highlight = mix(m_palette.card, m_palette.isDark ? m_palette.text : QColor(Qt::white),
                                 m_palette.isDark ? 0.22 : 0.85);
    const QRectF pic = pictureRect();
    p.setPen(Qt::NoPen);
    p.setBrush(shimmerGradient(pic.left(), pic.width(), v, base, highlight));
    p.drawRoundedRect(pic, 12, 12);

    qreal y = pic.bottom() + 12;
    p.setFont(guestFont(14.5, 800));
    p.setPen(m_palette.accent);
    const QFontMetrics fm(p.font());
    p.drawText(QRectF(14, y, width() - 28, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_title, Qt::ElideRight, width() - 28));
    y += fm.height() + 10;
    const qreal full = width() - 28;
    p.setPen(Qt::NoPen);
    // The gradient spans the full line width although the bars cover 85 and 55 percent of it, so
    // the light crosses both bars at the same x. On a card 200 wide the line is 172 and the bars
    // are about 146 and 95.
    p.setBrush(shimmerGradient(14, full, v, base, highlight));
    p.drawRoundedRect(QRectF(14, y, full * 0.85, 10), 5, 5);
    y += 18;
    p.drawRoundedRect(QRectF(14, y, full * 0.55, 10), 5, 5);
}

void HomeProcessingCard::follow()
{
    const bool run = isVisible() && !Motion::reducedMotion();
    // Nothing to do when the state already fits. This also means the pause below is reached only
    // from a running animation.
    if (run == isShimmering())
        return;
    if (run) {
        // The place in the cycle is read before the start and put back after it, so the sweep
        // resumes where it was paused and does not jump to the beginning.
        const int at = m_c->currentLoopTime();
        m_c->start();
        m_c->setCurrentTime(at);
    } else {
        m_c->pause();
    }
}

void HomeProcessingCard::showEvent(QShowEvent *)
{
    // The widget already counts as visible when this event arrives, so follow() can rely on
    // isVisible().
    follow();
}

void HomeProcessingCard::hideEvent(QHideEvent *)
{
    // Pauses directly and not through follow(): a minimised window can send a hide event while
    // isVisible() is still true, and follow() would then leave the timer running. The check avoids
    // pausing an animation that was never started.
    if (isShimmering())
        m_c->pause();
}

// ------------------------------------------------------------------ create option

HomeCreateOption::HomeCreateOption(const GuestPalette &palette, const QColor &color, const QIcon &icon,
                                   const QString &title, const QString &subtitle, int index,
                                   std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_color(color), m_icon(icon), m_title(title),
      m_subtitle(subtitle), m_index(index)
{
    // The index makes the name unique among the options, as in createOption_0.
    setObjectName(QStringLiteral("createOption_%1").arg(index));
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setMinimumHeight(72);
}

QSize HomeCreateOption::sizeHint() const
{
    // The wider of the two lines decides, each measured in the font it is painted with.
    const int textW = qMax(QFontMetrics(labelFont(16, 700)).horizontalAdvance(m_title),
                           QFontMetrics(labelFont(13.5, 500)).horizontalAdvance(m_subtitle));
    // 16 margin, 46 badge and 14 gap come before the text, 14 gap, 20 arrow and 16 margin after
    // it: a text 150 wide asks for 276.
    return QSize(16 + 46 + 14 + textW + 14 + 20 + 16, 72);
}

QSize HomeCreateOption::minimumSizeHint() const
{
    // Narrower than most texts need; paintEvent shortens both lines to fit.
    return QSize(200, 72);
}

QPainterPath HomeCreateOption::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    return path;
}

void HomeCreateOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    paintInk(p, m_palette.text);
    const QRectF badge(16, (height() - 46) / 2.0, 46, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_color, 0.16));
    p.drawRoundedRect(badge, 13, 13);
    // Half of the icon's 24 is taken off the badge's centre to get its top left corner.
    guestDrawIcon(p, m_icon, badge.center() - QPointF(12, 12), 24, m_color);
    const qreal x = badge.right() + 14;
    // The text starts at 16 + 46 + 14 = 76 and ends 10 before the arrow. At a width of 200 that
    // leaves 200 - 76 - 46 = 78; at the hinted width it leaves 4 more than the text needs.
    const qreal w = width() - x - 16 - 20 - 10;
    const QFont titleFont = labelFont(16, 700);
    const QFont subFont = labelFont(13.5, 500);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // Title, a gap of 2 and subtitle are centred as one block, so the lines stay together if the
    // option grows taller than its minimum.
    const qreal top = (height() - tm.height() - 2 - sm.height()) / 2.0;
    p.setFont(titleFont);
    p.setPen(m_palette.text);
    p.drawText(QRectF(x, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, int(w)));
    p.setFont(subFont);
    p.setPen(m_palette.textMuted);
    p.drawText(QRectF(x, top + tm.height() + 2, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(m_subtitle, Qt::ElideRight, int(w)));
    guestDrawIcon(p, appIcon(QStringLiteral("chevron_right")), QPointF(width() - 16 - 20, (height() - 20) / 2.0), 20,
                  m_palette.textMuted);
    // Comes last so that the focus mark is not covered by the content.
    paintFocus(p);
}
