/*
 * Supplies the shared look of the administration screens: icon lookup, tappable boxes and chips,
 * pills, cards, avatars and a top bar with its Back action. The widgets paint their own
 * backgrounds and outlines with QPainter and, except for the count chip and the icon square, leave
 * text and icons to child widgets or to whoever fills them. The tappable ones hand their action to
 * GuestTappable and draw its ink and focus ring over their own fill. Colours come from a
 * GuestPalette or from the caller when a widget is built.
 */
#include "app/admin/admin_widgets.h"

#include <algorithm>

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"
#include "widgets/app_assets.h"
#include "widgets/assets.h"
#include "widgets/image_widget.h"

#include <QChildEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace, which is why it sits in this plain
// file-level function. It registers icons compiled into a static library, where the linker could
// otherwise drop them.
static void initAdminIcons()
{
    // A static local runs its initialiser once, so calling this for each icon costs next to
    // nothing after the first time.
    static const bool done = [] {
        Q_INIT_RESOURCE(admin_icons);
        return true;
    }();
    Q_UNUSED(done);
}

// Looks in three places in order: the administration resources, then the application's icons, then
// the guest kit's. A name present in several places resolves to the earliest, so adding an SVG to
// the administration set changes what existing callers of that name get.
QIcon adminIcon(const QString &name)
{
    // Must come before the exists() test, which finds nothing under :/admin until the resources
    // are registered.
    initAdminIcons();
    const QString path = QStringLiteral(":/admin/icons/%1.svg").arg(name);
    if (QFile::exists(path))
        return sharedIcon(path);
    const QIcon app = appIcon(name);
    return app.isNull() ? guestIcon(name) : app;
}

// The values are ARGB with the alpha first, so the leading FF makes both greens fully opaque.
QColor adminActiveGreen(const GuestPalette &palette)
{
    return palette.isDark ? QColor::fromRgba(0xFF69DB7C) : QColor::fromRgba(0xFF2B8A3E);
}

// ------------------------------------------------------------------ tap box

AdminTapBox::AdminTapBox(const GuestPalette &palette, const QString &accessibleName, std::function<void()> onTap,
                         qreal radius, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_radius(radius)
{
    setAccessibleName(accessibleName);
    // The text serves the button's own text property only; paintEvent doesn't draw it, and the
    // visible title is whatever child label the caller adds.
    setText(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Labels inside take their own text colour, not the button's.
    setForegroundRole(QPalette::WindowText);
    // Flags the height as depending on the width, so that a parent layout makes the box taller
    // when a child label wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A default-constructed QColor is invalid, and paintEvent takes that as "draw none". Calling this
// with a fill alone therefore also removes an earlier border.
void AdminTapBox::setFill(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

// Works on the descendants that exist at the time of the call, at any depth, since findChildren
// searches recursively. Call it once the content is in place; childEvent handles direct children
// as they arrive.
void AdminTapBox::passPointerThrough()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Keeps a press on a label or icon inside the box from being taken by that child instead of the
// box. The event can arrive while the child is still being constructed, so only plain QWidget
// functions may be used on it here.
void AdminTapBox::childEvent(QChildEvent *event)
{
    GuestTappable::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The content's layout decides the size; a box without one falls back to 40 by 40 rather than an
// invalid size.
QSize AdminTapBox::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize AdminTapBox::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(40, 40);
}

bool AdminTapBox::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

// For a width of 200 this is the height the layout needs once its texts have wrapped to fit 200.
// The -1 without a layout is Qt's value for "height doesn't depend on width".
int AdminTapBox::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

QPainterPath AdminTapBox::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    return path;
}

// Paints from back to front: fill and border, then ink, then focus ring. Qt paints child widgets
// after their parent, so the content ends up above all three.
void AdminTapBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_fill.isValid() || m_border.isValid()) {
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill.isValid() ? QBrush(m_fill) : Qt::NoBrush);
        // A 1-px pen is centred on the path, so the half-pixel inset puts the whole line inside
        // the widget and keeps it crisp.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// ------------------------------------------------------------------ pill

AdminPill::AdminPill(const QString &text, const QColor &color, const QIcon &icon, Size size, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_size(size)
{
    // An icon changes the side margins of the regular size from 10 and 10 to 12 and 14; the
    // compact size keeps 9 and 10 either way.
    auto *row = new QHBoxLayout(this);
    const bool compact = size == Size::compact;
    if (compact)
        row->setContentsMargins(9, 3, 10, 3);
    else
        row->setContentsMargins(icon.isNull() ? 10 : 12, 5, icon.isNull() ? 10 : 14, 5);
    row->setSpacing(compact ? 5 : 8);
    if (!icon.isNull())
        row->addWidget(new GuestTintedIcon(icon, compact ? 13 : 16, color));
    if (compact) {
        auto *label = new GuestText(text, guestFont(12, 700), color);
        label->setObjectName(QStringLiteral("pillText"));
        label->setMaxLines(2);
        row->addWidget(label);
        // A long role name goes on to a second line rather than widening its
        // card; only a third line would be cut.
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        // Goes with the Maximum width policy: the pill may become narrower than its hint but not
        // wider, and its height then grows for the second line.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        // One line: the pill is as wide as its text.
        QLabel *label = guestTextLabel(text, guestFont(13, 600), color);
        label->setObjectName(QStringLiteral("pillText"));
        label->setWordWrap(false);
        row->addWidget(label);
    }
    setAccessibleName(text);
}

// The regular size returns early with a borderless fill whose radius is half the height. The
// compact one goes on to draw a fainter-than-text fill and a stronger border, both made from the
// pill's one colour.
void AdminPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_size == Size::regular) {
        p.setPen(Qt::NoPen);
        p.setBrush(guestcolor::withOpacity(m_color, 0.12));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return;
    }
    QColor fill = m_color;
    fill.setAlphaF(0.14);
    QColor line = m_color;
    line.setAlphaF(0.35);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Round ends on one line; on two, the corners of a one-line pill.
    const qreal radius = std::min<qreal>(r.height() / 2, 11);
    p.drawRoundedRect(r, radius, radius);
}

// ------------------------------------------------------------------ icon square

AdminIconSquare::AdminIconSquare(const QIcon &icon, const QColor &fill, const QColor &iconColor, int side, int iconPx,
                                 qreal radius, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_fill(fill), m_iconColor(iconColor), m_side(side), m_iconPx(iconPx),
      m_radius(radius)
{
    setFixedSize(side, side);
}

void AdminIconSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Divides by 2.0 to keep the half pixel when the difference is odd: a 21-px icon in a 36-px
    // square starts at 7.5.
    const qreal off = (m_side - m_iconPx) / 2.0;
    guestDrawIcon(p, m_icon, QPointF(off, off), m_iconPx, m_iconColor);
}

// ------------------------------------------------------------------ count chip

AdminRoundTappable::AdminRoundTappable(const GuestPalette &palette, qreal radius, std::function<void()> onTap)
    : GuestTappable(palette, std::move(onTap), nullptr), m_radius(radius)
{
}

QPainterPath AdminRoundTappable::shape() const
{
    // Worked out at each call, so a stadium's ends follow the current height: a radius below 0 at
    // 40 px high gives 20.
    const qreal r = m_radius < 0 ? height() / 2.0 : m_radius;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    return path;
}

static QFont chipCountFont()
{
    return guestFont(12, 700);
}

AdminCountChip::AdminCountChip(const GuestPalette &palette, const QIcon &icon, const QString &label, int count,
                               const QColor &color, bool selected, bool labelShown, qreal radius,
                               std::function<void()> onTap)
    : AdminRoundTappable(palette, radius, std::move(onTap)), m_icon(icon), m_label(label),
      m_count(QString::number(count)), m_color(color), m_selected(selected), m_labelShown(labelShown)
{
    // The checked state is there for accessibility, while painting reads m_selected, which is set
    // only here. A change of selection is therefore shown by building a new chip.
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(label + QStringLiteral(" ") + m_count);
    setToolTip(label);
    setProperty("labelShown", labelShown);
}

// A selected label is heavier and so usually wider. Measuring and drawing both go through this
// function, which keeps the text in line with the space reserved for it.
QFont AdminCountChip::labelFont() const
{
    return guestFont(13.5, m_selected ? 750 : 550);
}

// Adds the icon (16) and its gap (7), the label with an 8-px gap when shown, and the count with 12
// px of pill padding. A 50-px label and a 10-px count give 16 + 7 + 58 + 22 = 103. paintEvent
// repeats these numbers, so change both together.
int AdminCountChip::contentWidth() const
{
    const int label = m_labelShown ? QFontMetrics(labelFont()).horizontalAdvance(m_label) + 8 : 0;
    return 16 + 7 + label + QFontMetrics(chipCountFont()).horizontalAdvance(m_count) + 12;
}

QSize AdminCountChip::sizeHint() const
{
    // The extra 24 is a 12-px margin on each side, so the content of 103 above asks for a chip 127
    // px wide.
    return QSize(contentWidth() + 24, 40);
}

QSize AdminCountChip::minimumSizeHint() const
{
    return sizeHint();
}

void AdminCountChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the same outline for the fill and the border, so both follow the radius given to the
    // base class.
    const QPainterPath path = shape();
    p.fillPath(path, m_selected ? guestcolor::withOpacity(m_color, 0.18) : m_palette.surface);
    p.setPen(QPen(m_selected ? m_color : m_palette.line, m_selected ? 1.5 : 1));
    p.drawPath(path);
    paintInk(p, m_color);
    // Centres the content but never starts left of 12. With content of 103, a 203-px chip starts
    // at 50 and a 110-px one at 12 instead of 3.5.
    qreal x = qMax<qreal>(12, (width() - contentWidth()) / 2.0);
    guestDrawIcon(p, m_icon, QPointF(x, (height() - 16) / 2.0), 16, m_color);
    x += 16 + 7;
    const int countW = QFontMetrics(chipCountFont()).horizontalAdvance(m_count) + 12;
    if (m_labelShown) {
        // What remains for the label after the count pill and the right margin, not below 0; a
        // longer label is cut with an ellipsis so the count stays visible.
        const int room = qMax(0, int(width() - x - countW - 12));
        const QString text = QFontMetrics(labelFont()).elidedText(m_label, Qt::ElideRight, room);
        const int lw = QFontMetrics(labelFont()).horizontalAdvance(text);
        p.setFont(labelFont());
        p.setPen(m_palette.text);
        p.drawText(QRectF(x, 0, lw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += lw + 8;
    }
    const QRectF pill(x, (height() - 20) / 2.0, countW, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(guestcolor::withOpacity(m_color, m_selected ? 0.35 : 0.18));
    p.drawRoundedRect(pill, 10, 10);
    p.setFont(chipCountFont());
    p.setPen(m_palette.text);
    p.drawText(pill, Qt::AlignCenter, m_count);
    paintFocus(p);
}

// ------------------------------------------------------------------ avatar

MemberAvatar::MemberAvatar(const QString &thumbnailKey, int size, QWidget *parent)
    : QWidget(parent), m_key(thumbnailKey), m_size(size)
{
    setFixedSize(size, size);
    // With a key the picture is a child widget and paintEvent draws nothing; without one there is
    // no child and paintEvent draws the placeholder.
    if (!m_key.isEmpty()) {
        auto *image = new ImageWidget(m_key, size, size, ImageFit::Cover, this);
        image->setGeometry(0, 0, size, size);
        // The mask cuts the square picture to a circle, and letting the mouse through keeps the
        // avatar clickable as part of the box it sits in.
        image->setMask(QRegion(0, 0, size, size, QRegion::Ellipse));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void MemberAvatar::paintEvent(QPaintEvent *)
{
    if (!m_key.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    p.setClipPath(circle);
    const QPixmap pm = assetPixmap(placeholderAsset);
    // Stretches the whole placeholder over the square, under the circular clip; if it can't be
    // loaded the avatar stays blank.
    if (!pm.isNull())
        p.drawPixmap(QRectF(0, 0, m_size, m_size), pm, QRectF(pm.rect()));
}

// ------------------------------------------------------------------ card

AdminCard::AdminCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *parent)
    : QWidget(parent), m_palette(palette)
{
    setAccessibleName(title);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(icon, 20, palette.accent));
    QLabel *label = guestTextLabel(title, guestFont(16, 700), palette.text);
    label->setObjectName(QStringLiteral("cardTitle"));
    head->addWidget(label, 1);
    col->addLayout(head);
    // This inner column is what content() hands out, so callers add below the title row without
    // touching it. The outer layout owns it.
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    col->addLayout(m_content);
}

void AdminCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ------------------------------------------------------------------ card frame

AdminCardFrame::AdminCardFrame(const GuestPalette &palette, bool strong, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_strong(strong)
{
}

void AdminCardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = m_strong ? 2 : 1;
    p.setPen(QPen(m_strong ? m_palette.accent : m_palette.line, pen));
    p.setBrush(m_palette.card);
    // Half the pen width keeps the border inside the widget: 1 px in for the 2-px strong border,
    // 0.5 for the normal one.
    const qreal in = pen / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), 16, 16);
}

// ------------------------------------------------------------------ top bar

void adminBack(QWidget *page)
{
    Navigator *nav = page ? Navigator::of(page) : nullptr;
    // The depth test keeps the navigator's last page from being closed, and the top test ignores a
    // Back from a page that another one covers or that is already leaving.
    if (nav && nav->depth() > 1 && nav->isOnTop(page))
        nav->pop();
}

QWidget *adminTopBar(const GuestPalette &palette, const QString &title, QWidget *page, QWidget *trailing)
{
    // Created without a parent: the caller takes ownership by adding the bar to a layout, as
    // ChangePwdPage does.
    auto *top = new QWidget;
    auto *col = new QVBoxLayout(top);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    // The button's action holds a guarded pointer, which turns null if the page is destroyed
    // first; adminBack then does nothing.
    QPointer<QWidget> owner(page);
    auto *back = new GuestIconButton(palette, adminIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), [owner] { adminBack(owner); });
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);
    QLabel *label = guestTextLabel(title, guestFont(18, 700), palette.text);
    label->setObjectName(QStringLiteral("title"));
    // A title longer than the bar goes on to a second line rather than
    // being cut.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumWidth(80);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
    col->addWidget(bar);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    // A plain QWidget paints no background of its own, so the rule shows its Window colour only
    // with this set.
    rule->setAutoFillBackground(true);
    QPalette rp = rule->palette();
    rp.setColor(QPalette::Window, palette.line);
    rule->setPalette(rp);
    col->addWidget(rule);
    return top;
}
