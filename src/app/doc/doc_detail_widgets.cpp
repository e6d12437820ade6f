/*
 * Builds and paints the pieces of a document detail screen: cards, label and value rows, chips,
 * buttons, a swipeable picture pager with thumbnails, note tiles and a popup menu. Buttons and the
 * menu get their behaviour as callbacks run through guestInvoke, while the pager reports through
 * the signals pageTurned and pageClicked. Nothing here ties the pager to the arrows, tags or
 * thumbnails, so the owner has to keep them in step with setActive and setSelected. Several
 * widgets add up their width in sizeHint and place the same parts again in paintEvent, so fonts,
 * gaps and paddings must change in both places together.
 */
#include "app/doc/doc_detail_widgets.h"

#include "app/doc/doc_editor_kit.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/motion.h"
#include "widgets/image_widget.h"
#include "ui_base/shared_icon.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

// At file scope: the resource initialiser is a global function.
static void initDocResources()
{
    // A static local runs its initialiser once, so calling this before each icon lookup costs
    // almost nothing after the first time.
    static const bool done = [] {
        Q_INIT_RESOURCE(doc_icons);
        return true;
    }();
    Q_UNUSED(done);
}

// Registers the resources before the existence test, since the path cannot be found until then. A
// name without a file gives a null icon, which callers can test with isNull, as Pill does.
QIcon docIcon(const QString &name)
{
    initDocResources();
    const QString path = QStringLiteral(":/doc/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

// ---- DetailCard ----

DetailCard::DetailCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *content,
                       QWidget *trailing, bool highlighted, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_title(title), m_highlighted(highlighted)
{
    setAccessibleName(title);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 16);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    // The widgets made here without a parent are adopted by this card when the finished layout is
    // attached to it, so nothing has to delete them.
    head->addWidget(new GuestTintedIcon(icon, 20, highlighted ? palette.accent : palette.textMuted));
    auto *label = guestTextLabel(title, guestFont(16, 700), palette.text);
    label->setObjectName(QStringLiteral("cardTitle"));
    label->setWordWrap(false);
    // The title takes all the spare width, which pushes the trailing widget to the right edge.
    head->addWidget(label, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    col->addLayout(head);
    if (content)
        col->addWidget(content);
}

void DetailCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px border on pixel centres, so it stays sharp and is not cut
    // off at the widget's edge. The other painted boxes use the same inset.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_palette.card;
    QColor border = m_palette.line;
    if (m_highlighted) {
        // A highlighted card stays opaque: a tenth of the accent is mixed into the card colour
        // instead of being laid over it with transparency.
        fill = guestcolor::mix(m_palette.card, m_palette.accent, 0.10);
        border = guestcolor::withOpacity(m_palette.accent, 0.45);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 16, 16);
}

// ---- CopyButton ----

CopyButton::CopyButton(const GuestPalette &palette, const QString &tooltip, std::function<void()> action,
                       QWidget *parent)
    : GuestIconButton(palette, guestIcon(QStringLiteral("copy")), 16, palette.textMuted, 30, tooltip, std::move(action),
                      parent)
{
    setToolTip(tooltip);
}

// ---- InfoRow ----

InfoRow::InfoRow(const GuestPalette &palette, const QString &label, const QString &value, const QString &emptyText,
                 std::function<void()> copy, const QString &copyTooltip, bool last, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_last(last)
{
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    // The extra pixel at the bottom (9 against 8) leaves room for the separator line. The last row
    // draws no line and so drops its bottom padding altogether.
    row->setContentsMargins(0, 8, 0, last ? 0 : 9);
    row->setSpacing(12);
    auto *name = guestTextLabel(label, guestFont(13.5, 500), palette.textMuted);
    name->setFixedWidth(labelWidth);
    row->addWidget(name, 0, Qt::AlignTop);
    // A value of spaces only counts as blank and is replaced by the muted empty text. Any other
    // value is shown as given, with its outer spaces kept.
    const bool blank = value.trimmed().isEmpty();
    m_value = selectableText(blank ? emptyText : value, guestFont(14.5, 500), blank ? palette.textMuted : palette.text);
    m_value->setObjectName(QStringLiteral("value"));
    // Read as a pair: the label its name, the value its description.
    m_value->setAccessibleName(label);
    m_value->setAccessibleDescription(m_value->text());
    row->addWidget(m_value, 1);
    // A blank row gets no copy button even when a copy action is given, because the text on show
    // is then only the placeholder.
    if (!blank && copy) {
        m_copy = new CopyButton(palette, copyTooltip, std::move(copy));
        row->addWidget(m_copy, 0, Qt::AlignTop);
    }
}

// Returns what the label displays, so for a blank value this is the empty text and not the value
// passed in.
QString InfoRow::shownValue() const
{
    return m_value->text();
}

void InfoRow::paintEvent(QPaintEvent *)
{
    if (m_last)
        return;
    QPainter p(this);
    p.setPen(QPen(m_palette.line, 1));
    // The line sits in the bottom pixel row, half a pixel up, for the same sharpness as the card
    // borders.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---- Pill ----

Pill::Pill(const QString &text, const QColor &color, const QIcon &icon, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_icon(icon)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(guestFont(12.5, 600));
    // The icon counts for 14 px plus a 5 px gap; paintEvent moves the text by the same 19 px.
    const int icon = m_icon.isNull() ? 0 : 14 + 5;
    // The 22 px are 11 on each side. A 60 px text with an icon asks for 60 + 19 + 22 = 101 px; the
    // text is then drawn from x = 30 in a box of 101 - 30 - 8 = 63 px, which leaves 3 px to spare
    // against clipping.
    return QSize(fm.horizontalAdvance(m_text) + icon + 22, 26);
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(guestcolor::withOpacity(m_color, 0.5), 1));
    p.setBrush(guestcolor::withOpacity(m_color, 0.14));
    // A radius of half the height turns the short sides into full half circles.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    qreal x = 11;
    if (!m_icon.isNull()) {
        guestDrawIcon(p, m_icon, QPointF(x, (height() - 14) / 2.0), 14, m_color);
        x += 19;
    }
    p.setFont(guestFont(12.5, 600));
    p.setPen(m_color);
    p.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// ---- ChipsRow ----

ChipsRow::ChipsRow(const GuestPalette &palette, const QString &label, const QStringList &names, const QIcon &icon,
                   const QString &emptyText, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_names(names)
{
    setAccessibleName(label);
    // The names are put into one description, so the row can be read as a whole without walking
    // through its chips.
    setAccessibleDescription(names.isEmpty() ? emptyText : names.join(QStringLiteral(", ")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 9);
    row->setSpacing(12);
    auto *name = guestTextLabel(label, guestFont(13.5, 500), palette.textMuted);
    // Shares the label width of InfoRow, so that values and chips line up in one column when the
    // two kinds of row are stacked.
    name->setFixedWidth(InfoRow::labelWidth);
    row->addWidget(name, 0, Qt::AlignTop);
    if (names.isEmpty()) {
        auto *empty = guestTextLabel(emptyText, guestFont(14.5, 500), palette.textMuted);
        empty->setObjectName(QStringLiteral("empty"));
        row->addWidget(empty, 1);
        return;
    }
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("chips"));
    // The flow layout is given the chips widget as its parent and takes the pills one by one, with
    // 6 px for both spacings.
    auto *flow = new EditorFlowLayout(chips, 6, 6);
    for (const QString &n : names) {
        auto *chip = new Pill(n, palette.link, icon);
        chip->setObjectName(QStringLiteral("chip"));
        flow->addWidget(chip);
    }
    row->addWidget(chips, 1);
}

void ChipsRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(m_palette.line, 1));
    // Unlike InfoRow, this row has no notion of being last, so the line is drawn in every case.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---- BarButton ----

BarButton::BarButton(const GuestPalette &palette, const QIcon &icon, const QString &label, std::function<void()> action,
                     bool primary, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_primary(primary)
{
    setText(label);
    setIcon(icon);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The action is moved into the connection and lives as long as it does; the button keeps no
    // copy of its own.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { guestInvoke(action); });
}

QSize BarButton::sizeHint() const
{
    const QFontMetrics fm(guestFont(14, 600));
    // Icon 18, gap 8 and 16 px of padding on each side. A 50 px label gives 50 + 58 = 108 px.
    return QSize(fm.horizontalAdvance(text()) + 18 + 8 + 32, 40);
}

void BarButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void BarButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor content = m_primary ? m_palette.onButton : m_palette.text;
    if (m_primary) {
        p.setPen(Qt::NoPen);
        // Hover is shown by a slight shift towards the content colour on a primary button, and by
        // a faint wash over a transparent ground on the others.
        p.setBrush(m_hovered ? guestcolor::mix(m_palette.button, m_palette.onButton, 0.08) : m_palette.button);
    } else {
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(m_hovered ? guestcolor::withOpacity(m_palette.text, 0.06) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies one pixel further in with a radius one smaller, so its corners run
        // parallel to the button's outline.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }
    const QFontMetrics fm(guestFont(14, 600));
    const qreal total = 18 + 8 + fm.horizontalAdvance(text());
    // Icon and label are centred as one block, so a button stretched by its layout keeps them
    // together. At the hinted 108 px a 50 px label gives (108 - 76) / 2 = 16, the padding counted
    // in sizeHint.
    qreal x = (width() - total) / 2;
    guestDrawIcon(p, icon(), QPointF(x, (height() - 18) / 2.0), 18, content);
    p.setFont(guestFont(14, 600));
    p.setPen(content);
    p.drawText(QRectF(x + 26, 0, width() - x - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- ArrowButton ----

ArrowButton::ArrowButton(const QIcon &icon, const QString &tooltip, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_fade(new QVariantAnimation(this))
{
    setIcon(icon);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // The arrow takes no keyboard focus, so clicking it does not move focus away from where it
    // was.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (m_active)
            guestInvoke(action);
    });
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
}

// Fades the arrow in or out instead of showing or hiding the widget, so it keeps its place.
// Calling it again with the same state does nothing and leaves a running fade alone.
void ArrowButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    setEnabled(active);
    // An inactive arrow lets the mouse through at once, even while it is still fading, so clicks
    // and drags reach what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    m_fade->stop();
    const int ms = Motion::duration(180);
    // With no duration to animate, the end state is set directly and painted once.
    if (ms <= 0) {
        m_opacity = active ? 1 : 0;
        update();
        return;
    }
    m_fade->setDuration(ms);
    // Starts from the opacity reached so far. An arrow switched back on at 0.4 rises from 0.4 to 1
    // without a jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(active ? 1.0 : 0.0);
    m_fade->start();
}

void ArrowButton::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(QColor(0, 0, 0, underMouse() ? 150 : 110));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    guestDrawIcon(p, icon(), QPointF((width() - 22) / 2.0, (height() - 22) / 2.0), 22, Qt::white);
}

// ---- GlassTag ----

GlassTag::GlassTag(const QString &text, const QIcon &icon, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setIcon(icon);
    setAccessibleName(text);
    // Without an action the tag is a plain label: it takes no focus and lets the mouse through to
    // the widget under it.
    setFocusPolicy(action ? Qt::StrongFocus : Qt::NoFocus);
    if (action) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { guestInvoke(action); });
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlassTag::sizeHint() const
{
    const QFontMetrics fm(guestFont(12.5, 600));
    // Text plus 46 px for the icon, its gap and the padding, but never more than 260 px. At that
    // cap the text box in paintEvent is 260 - 44 = 216 px wide, and longer text is elided there.
    return QSize(qMin(260, fm.horizontalAdvance(text()) + 16 + 6 + 24), 28);
}

void GlassTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 55), 1));
    // The focus policy set in the constructor serves as the sign that the tag has an action; only
    // such a tag darkens under the mouse. Changing the policy elsewhere would change this too.
    p.setBrush(QColor(0, 0, 0, underMouse() && focusPolicy() != Qt::NoFocus ? 160 : 120));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    guestDrawIcon(p, icon(), QPointF(10, (height() - 16) / 2.0), 16, Qt::white);
    p.setFont(guestFont(12.5, 600));
    p.setPen(Qt::white);
    const QRectF textBox(32, 0, width() - 32 - 12, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// ---- GalleryPager ----

GalleryPager::GalleryPager(const GuestPalette &palette, QStringList keys, int index, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_keys(std::move(keys)), m_index(index), m_offset(index),
      m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("galleryPager"));
    setCursor(Qt::PointingHandCursor);
    m_turn->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toReal();
        placePages();
    });
}

// Moves to a page without emitting pageTurned, so an owner can call it without getting its own
// change back. The index is taken as given, since only settle keeps it in range.
void GalleryPager::animateTo(int index)
{
    m_index = index;
    m_turn->stop();
    const int ms = Motion::duration(turnMs);
    // A hidden pager jumps straight to the page, as nobody would see the turn.
    if (ms <= 0 || !isVisible()) {
        m_offset = index;
        placePages();
        return;
    }
    m_turn->setDuration(ms);
    // Starts from the current offset, so a turn that interrupts another one, or follows a drag,
    // carries on from where the pages are.
    m_turn->setStartValue(m_offset);
    m_turn->setEndValue(qreal(index));
    m_turn->start();
}

void GalleryPager::resizeEvent(QResizeEvent *)
{
    // The pages are made on the first resize that gives a real width, because the decoding size
    // depends on it: 400 px at a ratio of 1.5 asks for 600. Later resizes only place the existing
    // pages again.
    if (m_pages.isEmpty() && width() > 0) {
        // Each page asks for its thumbnail at the page's width in device pixels.
        const int px = int(std::ceil(width() * devicePixelRatioF()));
        for (const QString &key : std::as_const(m_keys)) {
            auto *page = new ImageWidget(key, px, std::nullopt, ImageFit::Contain, this);
            // The width is the decoding box; the page itself follows the pager.
            page->setMinimumSize(0, 0);
            page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // The pages let the mouse through, so that presses and drags arrive at the pager
            // itself.
            page->setAttribute(Qt::WA_TransparentForMouseEvents);
            page->show();
            m_pages.append(page);
        }
    }
    placePages();
}

void GalleryPager::placePages()
{
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // Pages lie side by side, shifted by the offset. With a width of 400 and an offset of
        // 1.25, page 1 is at -100, page 2 at 300, and page 0 at -500, which is fully outside and
        // therefore hidden.
        const int x = qRound((i - m_offset) * w);
        m_pages[i]->setGeometry(x, 0, w, height());
        m_pages[i]->setVisible(x > -w && x < w);
    }
}

// Ends a gesture of the user. The target is held within the pages, so turning past the last one
// swings back to it, and pageTurned is emitted only for a real change. By then m_index already
// holds the new page.
void GalleryPager::settle(int index)
{
    index = qBound(0, index, qMax(0, count() - 1));
    const bool changed = index != m_index;
    animateTo(index);
    if (changed)
        emit pageTurned(index);
}

void GalleryPager::wheelEvent(QWheelEvent *e)
{
    // A horizontal scroll of one notch turns one page.
    const QPoint delta = e->angleDelta();
    // A mainly vertical scroll is left to the parent, so a scroll area around the pager keeps
    // working with the mouse over the pictures.
    if (std::abs(delta.x()) <= std::abs(delta.y())) {
        e->ignore();
        return;
    }
    // Small steps add up, as a touchpad sends them: three of 40 reach 120 and turn a page. The sum
    // then restarts at zero, so one large step still turns a single page. A negative sum goes
    // forward.
    m_wheel += delta.x();
    if (std::abs(m_wheel) >= 120) {
        const int step = m_wheel < 0 ? 1 : -1;
        m_wheel = 0;
        settle(m_index + step);
    }
    e->accept();
}

void GalleryPager::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pressAt = e->position();
    // The drag is measured from the offset at the press, which may lie between two pages when the
    // press stops a running turn.
    m_pressOffset = m_offset;
    m_dragging = false;
    m_turn->stop();
}

void GalleryPager::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressAt || width() <= 0)
        return;
    const qreal dx = e->position().x() - m_pressAt->x();
    // Movement under 8 px still counts as a click. Once the drag has begun, coming back close to
    // the start does not undo it.
    if (!m_dragging && std::abs(dx) < 8)
        return;
    m_dragging = true;
    // Dragging left raises the offset: 100 px left on a 400 px page goes from 1 to 1.25. The
    // bounds allow a quarter page beyond either end, so with three pages the offset stays between
    // -0.25 and 2.25.
    m_offset = qBound(-0.25, m_pressOffset - dx / width(), count() - 0.75);
    placePages();
}

void GalleryPager::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_pressAt)
        return;
    const bool dragged = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (!dragged) {
        // A click counts only if the left button is released inside the pager.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit pageClicked(m_index);
        return;
    }
    // A drag past a fifth of the page turns it.
    const qreal moved = m_offset - m_index;
    // The distance is measured from the current page, so one drag turns at most one page. An
    // offset of 1.25 on page 1 goes on to page 2, while 1.15 returns to page 1.
    int target = m_index;
    if (moved > 0.2)
        target = m_index + 1;
    else if (moved < -0.2)
        target = m_index - 1;
    settle(target);
}

void GalleryPager::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // This faint ground shows around pictures that do not fill the page, as they are fitted whole.
    p.fillRect(rect(), guestcolor::withOpacity(m_palette.text, m_palette.isDark ? 0.04 : 0.03));
}

// The badge is drawn above the picture, so it is a child painted last.
namespace {
class PdfBadge : public QWidget {
public:
    explicit PdfBadge(QWidget *parent) : QWidget(parent)
    {
        // The badge covers part of the thumbnail, so clicks on it have to pass through to the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("pdfBadge"));
        setAccessibleName(QStringLiteral("PDF"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD6, 0x33, 0x33));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setPen(Qt::white);
        p.setFont(guestFont(9, 800));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("PDF"));
    }
};
} // namespace

// ---- GalleryThumb ----

GalleryThumb::GalleryThumb(const GuestPalette &palette, const QString &key, bool pdf, bool selected,
                           std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_pdf(pdf), m_selected(selected)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The picture leaves 3 px free on each side for the frame that paintEvent draws, and is
    // decoded in device pixels to stay sharp on dense screens.
    const int px = int(std::ceil((side - 6) * devicePixelRatioF()));
    m_image = new ImageWidget(key, px, px, ImageFit::Cover, this);
    m_image->setMinimumSize(0, 0);
    m_image->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_image->setGeometry(3, 3, side - 6, side - 6);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The effect sits on the picture alone, so an unselected thumbnail dims its image while its
    // frame and PDF badge keep their full strength. The picture owns the effect.
    auto *effect = new QGraphicsOpacityEffect(m_image);
    effect->setOpacity(selected ? 1.0 : 0.55);
    m_image->setGraphicsEffect(effect);
    if (pdf) {
        auto *badge = new PdfBadge(this);
        // Leaves 5 px to the right edge and 5 px to the bottom: 31 - 26 and 20 - 15.
        badge->setGeometry(side - 31, side - 20, 26, 15);
    }
    setAccessibleName(pdf ? QStringLiteral("PDF") : QString());
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { guestInvoke(action); });
}

// Changes only the opacity and the frame. It does not touch the other thumbnails, so the caller
// has to clear the one selected before.
void GalleryThumb::setSelected(bool selected)
{
    m_selected = selected;
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_image->graphicsEffect()))
        effect->setOpacity(selected ? 1.0 : 0.55);
    update();
}

void GalleryThumb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(Qt::NoBrush);
    if (m_selected)
        p.setPen(QPen(m_palette.accent, 2.5));
    else
        p.setPen(QPen(guestcolor::withOpacity(m_palette.text, 0.25), 1));
    p.drawRoundedRect(box, 10, 10);
}


// ---- InitialsAvatar ----

InitialsAvatar::InitialsAvatar(const GuestPalette &palette, const QString &name, int size, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_initials(appInitials(name.isEmpty() ? QStringLiteral("?") : name)),
      m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(name);
}

void InitialsAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, m_palette.accent);
    g.setColorAt(1, guestcolor::turnHue(m_palette.accent, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(rect()));
    p.setPen(Qt::white);
    // The letters scale with the circle: a size of 34 gives a font size of about 12.9.
    p.setFont(guestFont(m_size * 0.38, 700));
    p.drawText(rect(), Qt::AlignCenter, m_initials);
}

// ---- NoteTile ----

NoteTile::NoteTile(const GuestPalette &palette, const QString &author, const QString &message, const QString &date,
                   const QString &unsentMark, bool sending, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_author(author), m_message(message),
      m_sending(sending && !unsentMark.isEmpty()), m_unsent(!unsentMark.isEmpty() && !sending)
{
    setObjectName(QStringLiteral("noteTile"));
    setAccessibleName(author.isEmpty() ? message : author + QStringLiteral(": ") + message);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(palette, author, 34), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *name = guestTextLabel(author, guestFont(13.5, 700), palette.text);
    name->setWordWrap(false);
    name->setObjectName(QStringLiteral("noteAuthor"));
    head->addWidget(name, 1);
    auto *when = guestTextLabel(date, guestFont(12, 500), palette.textMuted);
    when->setWordWrap(false);
    when->setObjectName(QStringLiteral("noteDate"));
    head->addWidget(when, 0, Qt::AlignRight);
    col->addLayout(head);
    auto *text = selectableText(message, guestFont(14, 400), palette.text);
    text->setObjectName(QStringLiteral("noteMessage"));
    col->addWidget(text);
    if (m_unsent || m_sending) {
        auto *mark = new QWidget;
        mark->setObjectName(m_sending ? QStringLiteral("noteSending") : QStringLiteral("notSent"));
        mark->setAccessibleName(unsentMark);
        auto *markRow = new QHBoxLayout(mark);
        markRow->setContentsMargins(0, 2, 0, 0);
        markRow->setSpacing(5);
        // Only a note that failed to go out gets the error icon and colour; one still being sent
        // shows the same mark text muted and without an icon.
        if (m_unsent)
            markRow->addWidget(new GuestTintedIcon(docIcon(QStringLiteral("error")), 14, palette.error));
        markRow->addWidget(guestTextLabel(unsentMark, guestFont(12, 600), m_sending ? palette.textMuted : palette.error),
                           1);
        col->addWidget(mark);
    }
    row->addLayout(col, 1);
}

void NoteTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(guestcolor::withOpacity(m_palette.text, m_palette.isDark ? 0.05 : 0.035));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- free helpers ----

QLabel *selectableText(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = guestTextLabel(text, font, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Focus comes by click only, which keeps these texts out of the Tab order while the keyboard
    // can still extend a selection.
    label->setFocusPolicy(Qt::ClickFocus);
    label->setCursor(Qt::IBeamCursor);
    label->setAccessibleName(text);
    return label;
}

// Counts line breaks in the text, not lines as wrapped on screen, so one long paragraph comes back
// whole. With two lines allowed, "a", "b" and "c" on separate lines become "a" and "b…".
QString previewText(const QString &text, int lines)
{
    const QStringList all = text.split(QLatin1Char('\n'));
    if (all.size() <= lines)
        return text;
    return all.mid(0, lines).join(QLatin1Char('\n')) + QStringLiteral("…");
}

// The scroll area takes ownership of the content but is itself returned without a parent, so the
// caller has to place it in a layout or give it one.
QScrollArea *plainScrollArea(QWidget *content, const GuestPalette &palette)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why the horizontal bar can be
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Arrows belong to the gallery, not to the scroll area.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    guestThinScrollBars(scroll, palette);
    scroll->setWidget(content);
    // setWidget turns the content's background on; the page shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

// ---- DetailMenu ----

DetailMenu::DetailMenu(const GuestPalette &palette, QList<DetailMenuEntry> entries,
                       std::function<void(const QString &)> onChosen, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_palette(palette),
      m_entries(std::move(entries)), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("detailMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The menu deletes itself once closed, so it must be created with new, and a pointer to it
    // must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events would come only while a button is held, and the row under the
    // mouse would not light up.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

QSize DetailMenu::sizeHint() const
{
    const QFontMetrics fm(guestFont(14.5, 500));
    int w = 160;
    for (const DetailMenuEntry &e : m_entries)
        w = qMax(w, 16 + 20 + 12 + fm.horizontalAdvance(e.label) + 20);
    // The margin around the card is transparent room for its shadow; the 12 px are split into 6
    // above the first row and 6 below the last.
    return QSize(w + 2 * margin, int(m_entries.size()) * rowHeight + 12 + 2 * margin);
}

// Painting, hit testing and the accessible rectangles all take their rows from here, so they
// cannot drift apart. It uses the current width, so the menu must have its size first.
QRectF DetailMenu::rowRect(int i) const
{
    return QRectF(margin, margin + 6 + i * rowHeight, width() - 2 * margin, rowHeight);
}

// Gives -1 for the shadow margin and the strips above and below the rows, which then means no row
// is lit.
int DetailMenu::rowAt(const QPointF &pos) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (rowRect(i).contains(pos))
            return i;
    return -1;
}

void DetailMenu::popupBelow(QWidget *anchor)
{
    const QSize size = sizeHint();
    // Lines up the right edge of the visible card with that of the anchor, 4 px below it. The
    // margin is taken off in both directions because the window is larger than the card.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + 4)) - QPoint(size.width() - margin, margin);
    if (QScreen *screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        // The bounds are widened by the margin: the empty shadow area may pass the screen's edge,
        // while the card itself stays inside.
        at.setX(qBound(avail.left() - margin, at.x(), avail.right() - size.width() + margin));
        at.setY(qBound(avail.top() - margin, at.y(), avail.bottom() - size.height() + margin));
    }
    resize(size);
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
}

QRect DetailMenu::accessibleEntryRect(int entry) const
{
    return rowRect(entry).toAlignedRect();
}

void DetailMenu::choose(int i)
{
    if (i < 0 || i >= m_entries.size())
        return;
    // Value and callback are copied out before closing, because closing leads to the deletion of
    // the menu and its entries. The callback runs after the close, so it may open another window
    // without this popup in the way.
    const QString value = m_entries[i].value;
    auto chosen = m_onChosen;
    close();
    if (chosen)
        guestInvoke([&] { chosen(value); });
}

void DetailMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    guestPaintBoxShadow(p, card, 14, QColor(0, 0, 0, 60), 12, 0, QPointF(0, 5));
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    for (int i = 0; i < m_entries.size(); ++i) {
        const DetailMenuEntry &e = m_entries[i];
        const QRectF r = rowRect(i);
        if (i == m_hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(guestcolor::withOpacity(m_palette.text, 0.07));
            p.drawRect(r);
        }
        // An entry without a colour of its own takes the normal text colour, for its icon as well
        // as its label.
        const QColor color = e.color.isValid() ? e.color : m_palette.text;
        guestDrawIcon(p, e.icon, QPointF(r.left() + 16, r.center().y() - 10), 20, color);
        p.setFont(guestFont(14.5, 500));
        p.setPen(color);
        p.drawText(QRectF(r.left() + 48, r.top(), r.width() - 60, r.height()), Qt::AlignLeft | Qt::AlignVCenter, e.label);
    }
}

void DetailMenu::mouseMoveEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position());
    // Repaints only when the lit row changes, not for every move within a row.
    if (row != m_hover) {
        m_hover = row;
        update();
    }
}

void DetailMenu::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the window closes the menu without a choice. One inside it but on no row,
    // such as in the shadow margin, leaves it open.
    if (!rect().contains(e->position().toPoint())) {
        close();
        return;
    }
    const int row = rowAt(e->position());
    if (row >= 0)
        choose(row);
}

void DetailMenu::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
        // The keys move the same mark as the mouse and wrap around. With two entries, Down goes
        // from none (-1) to 0, then 1, then 0 again.
        m_hover = (m_hover + 1) % int(m_entries.size());
        update();
        menuEntryFocused(this, m_hover);
        return;
    case Qt::Key_Up:
        // From the first row, or with no row lit, Up goes to the last one.
        m_hover = m_hover <= 0 ? int(m_entries.size()) - 1 : m_hover - 1;
        update();
        menuEntryFocused(this, m_hover);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing until a row has been lit by the mouse or the arrow keys.
        if (m_hover >= 0)
            choose(m_hover);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
