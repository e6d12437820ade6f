/*
 * Draws the custom widgets of the event wizard with QPainter and picks their icons and colours.
 * The stepper, box, thumbnail, tag and card button each take their data in the constructor and
 * paint from those copies. Nothing here reports back except the card button, whose click runs the
 * action it was given. Icons come through one lookup that tries this module's own resources first
 * and then the task, document and guest sets.
 */
#include "app/events/analyze_doc_event2_widgets.h"

#include "app/doc/doc_detail_widgets.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_style.h"
#include "widgets/image_widget.h"
#include "ui_base/shared_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using guestcolor::mix;
using guestcolor::withOpacity;

// At file scope: the resource initialiser is a global function.
static void initEventIcons()
{
    // The static local runs the lambda on the first call only. Registration has to come before the
    // path test in eventIcon, because resources linked from a static library are not found until
    // they are initialised.
    static const bool done = [] {
        Q_INIT_RESOURCE(event_icons);
        return true;
    }();
    Q_UNUSED(done);
}

// The first set that knows the name wins, so an SVG in this module's resources overrides a task,
// document or guest icon of the same name. The guest set is the last resort and its answer is
// returned untested.
QIcon eventIcon(const QString &name)
{
    initEventIcons();
    const QString path = QStringLiteral(":/events/icons/%1.svg").arg(name);
    if (QFile::exists(path))
        return sharedIcon(path);
    if (QIcon icon = taskIcon(name); !icon.isNull())
        return icon;
    if (QIcon icon = docIcon(name); !icon.isNull())
        return icon;
    return guestIcon(name);
}

namespace eventcolors {
// Values are 0xAARRGGBB with full alpha. The lighter shade of each pair goes with the dark design;
// callers thin them with withOpacity where a tint is needed.
QColor task(bool dark) { return QColor::fromRgba(dark ? 0xFF63E6BE : 0xFF0B7A5C); }
QColor event(bool dark) { return QColor::fromRgba(dark ? 0xFF91A7FF : 0xFF4263EB); }
QColor ok(bool dark) { return QColor::fromRgba(dark ? 0xFF69DB7C : 0xFF2B8A3E); }
QColor warn(bool dark) { return QColor::fromRgba(dark ? 0xFFFFC94D : 0xFFB7791F); }
} // namespace eventcolors

// ---- EventStepper ----

EventStepper::EventStepper(const GuestPalette &palette, int step, QStringList names, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_step(step), m_names(std::move(names))
{
    setObjectName(QStringLiteral("stepper"));
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Compares each part's index with the current step: lower is done, equal is current, higher is
// still to come. With step 2, parts 0 and 1 show checks, part 2 is filled and shows 3, and part 3
// is outlined and shows 4.
void EventStepper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr qreal disc = 28;
    const qreal part = width() / 4.0;
    const qreal cy = height() / 2.0;
    QFont number = guestFont(13, 700);
    for (int c = 0; c < 4; ++c) {
        const qreal x0 = c * part;
        const bool done = c < m_step;
        const bool current = c == m_step;
        const QRectF d(x0 + 0.5, cy - disc / 2, disc, disc);
        if (done) {
            p.setPen(QPen(m_palette.accent, 1.5));
            p.setBrush(withOpacity(m_palette.accent, 0.16));
        } else if (current) {
            p.setPen(QPen(m_palette.accent, 1.5));
            p.setBrush(m_palette.accent);
        } else {
            p.setPen(QPen(m_palette.line, 1.5));
            p.setBrush(m_palette.surface);
        }
        p.drawEllipse(d);
        if (done) {
            guestDrawIcon(p, guestIcon(QStringLiteral("check")), d.center() - QPointF(8, 8), 16, m_palette.accent);
        } else {
            p.setFont(number);
            p.setPen(current ? m_palette.onButton : m_palette.textMuted);
            p.drawText(d, Qt::AlignCenter, QString::number(c + 1));
        }
        qreal x = d.right() + 8;
        // A list with fewer than four names leaves the later parts unnamed; their bar then starts
        // right after the disc.
        if (!m_names.isEmpty() && c < m_names.size()) {
            QFont f = guestFont(13.5, current ? 700 : 500);
            p.setFont(f);
            p.setPen(done ? m_palette.accent : current ? m_palette.text : m_palette.textSoft);
            // The 24 pixels kept free are 8 after the name, at least 8 of bar and 8 before the
            // next disc. At a width of 800 a part is 200, the name starts 36.5 in and may take
            // 139.5 before it is elided. The last part has no bar, so its name may run to the
            // edge.
            const qreal room = (c < 3 ? part - (x - x0) - 24 : part - (x - x0));
            const QString text = QFontMetricsF(f).elidedText(m_names.at(c), Qt::ElideRight, std::max<qreal>(room, 0));
            const qreal w = QFontMetricsF(f).horizontalAdvance(text);
            p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += w + 8;
        }
        if (c < 3) {
            const qreal end = x0 + part - 8;
            // In a narrow part no room is left and the bar is skipped rather than drawn with a
            // negative width. Without names that happens once a part is 44.5 pixels or less.
            if (end > x) {
                p.setPen(Qt::NoPen);
                p.setBrush(done ? m_palette.accent : m_palette.line);
                p.drawRoundedRect(QRectF(x, cy - 1, end - x, 2), 1, 1);
            }
        }
    }
}

// ---- EventBox ----

EventBox::EventBox(const QColor &fill, const QColor &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

void EventBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid border colour means no outline.
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    // Half a pixel of inset puts the 1-pixel pen on whole pixels and keeps it inside the widget:
    // at width 100 the outline runs from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

// ---- EventThumb ----

EventThumb::EventThumb(const GuestPalette &palette, const QStringList &keys, int side, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_picture(!keys.isEmpty())
{
    setObjectName(QStringLiteral("thumbnail"));
    setFixedSize(side, side);
    // Clicks pass through to the widget below, so a thumbnail lying on a card does not swallow the
    // card's tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_picture) {
        const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        // The picture is requested in device pixels, rounded up: a side of 45 at a ratio of 1.25
        // gives 57. The geometry below stays in logical pixels.
        auto *image = new ImageWidget(keys.first(), int(std::ceil(side * dpr)), int(std::ceil(side * dpr)),
                                      ImageFit::Cover, this);
        // Lifts any size limits on the image widget, which would otherwise bound the geometry set
        // next.
        image->setMinimumSize(0, 0);
        image->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        image->setGeometry(0, 0, side, side);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, side, side), 12, 12);
        // A child paints over its parent, so the rounded corners have to be cut from the image
        // widget itself.
        image->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
}

void EventThumb::paintEvent(QPaintEvent *)
{
    // The image child covers the whole square; the frame and icon are only for a document without
    // a key.
    if (m_picture)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const qreal px = width() * 0.42;
    guestDrawIcon(p, eventIcon(QStringLiteral("document")), QPointF((width() - px) / 2, (height() - px) / 2), px,
                  m_palette.textSoft);
}

// ---- EventTag ----

namespace {
constexpr int kTagIcon = 14;
constexpr int kTagPadX = 9;
constexpr int kTagHeight = 26;
} // namespace

EventTag::EventTag(const GuestPalette &palette, const QString &text, const QColor &color, const QIcon &icon,
                   bool filled, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_text(text), m_color(color), m_icon(icon), m_filled(filled)
{
    // Set on the widget so that sizeHint and paintEvent measure and draw with the same font.
    setFont(guestFont(12.5, 600));
    setAccessibleName(text);
    setFixedHeight(kTagHeight);
}

// Must match the offsets in paintEvent. For a text 50.3 wide with an icon: 18 of padding, 19 for
// icon and gap, 51 for the text and 1 spare make 89.
QSize EventTag::sizeHint() const
{
    const int iconPart = m_icon.isNull() ? 0 : kTagIcon + 5;
    const int w = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
    return QSize(kTagPadX * 2 + iconPart + w + 1, kTagHeight);
}

void EventTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(m_color, 0.6), 1));
    p.setBrush(m_filled ? withOpacity(m_color, 0.16) : QColor(Qt::transparent));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    qreal x = kTagPadX;
    // A filled tag writes in the palette's text colour and leaves the tag colour to its icon; an
    // outlined one uses the tag colour for both.
    const QColor ink = m_filled ? m_palette.text : m_color;
    if (!m_icon.isNull()) {
        guestDrawIcon(p, m_icon, QPointF(x, (height() - kTagIcon) / 2.0), kTagIcon, m_filled ? m_color : ink);
        x += kTagIcon + 5;
    }
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// ---- EventCardButton ----

EventCardButton::EventCardButton(const GuestPalette &palette, const QString &title, const QColor &border,
                                 std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_border(border)
{
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The connection owns the action, so it lives as long as the button.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { guestInvoke(action); });
}

// The size follows the content's layout; the fixed sizes serve only a card that has no layout yet.
QSize EventCardButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(300, 80); }
QSize EventCardButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(100, 60); }
// Lets wrapped text in the content make the card taller as it gets narrower.
bool EventCardButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int EventCardButton::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : QAbstractButton::heightForWidth(width);
}

void EventCardButton::enterEvent(QEnterEvent *e)
{
    // Only paintEvent reads the flag, so each change needs a repaint.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void EventCardButton::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void EventCardButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_palette.card;
    // Pressed is tested before hovered, since a card held down by the mouse is usually both.
    if (isDown())
        fill = mix(fill, m_palette.text, 0.08);
    else if (m_hovered)
        fill = mix(fill, m_palette.text, 0.04);
    p.setPen(QPen(m_border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 16, 16);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        // The ring is inset by 1 and its radius reduced from 16 to 15, so its corners stay
        // concentric with the card's.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 15, 15);
    }
}
