/*
 * Builds the small custom-painted widgets of a document form and lays some of them out. Colours
 * come from a GuestPalette or from colours passed in, and user input goes out through
 * std::function callbacks given at construction. Most of what is drawn is fixed when a widget is
 * built. The drop zone is the exception: its drag state is reported to the owner, comes back
 * through setDragging, and moves a blend value that the next paint reads. The size methods and the
 * paint methods share the same pixel offsets and fonts, so they have to be changed together.
 */
#include "app/doc/doc_new_widgets.h"

#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/motion.h"
#include "widgets/image_widget.h"
#include "ui_base/shared_icon.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

// At file scope: the resource initialiser is a global function.
static void initDocNewResources()
{
    // A function-local static runs its initialiser once, at the first icon request. The explicit
    // registration matters when the resource is linked from a static library, where it may
    // otherwise be left out.
    static const bool done = [] {
        Q_INIT_RESOURCE(doc_new_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon docNewIcon(const QString &name)
{
    // Has to come before the existence test below: until the resource is registered, its paths do
    // not exist and the icon would come back null.
    initDocNewResources();
    const QString path = QStringLiteral(":/docnew/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

namespace {
QColor tint(const QColor &c, double opacity)
{
    return guestcolor::withOpacity(c, opacity);
}
} // namespace

// ------------------------------------------------------------------ scroll areas

void docQuietScrollArea(QScrollArea *area, const GuestPalette &palette)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns the content's background fill on, so call this function after
    // the content has been set; content set later would paint over the parent's background again.
    if (QWidget *content = area->widget())
        content->setAutoFillBackground(false);
    guestThinScrollBars(area, palette);
}

// ------------------------------------------------------------------ dashed border

void DashedBorderPainter::paint(QPainter &p, const QRectF &area) const
{
    // A stroke is centred on its path, so half of it would fall outside `area`. With a width of
    // 1.4 the path moves in by 0.7 and the stroke's outer edge meets the area's edge.
    const qreal half = strokeWidth / 2;
    QPainterPath path;
    path.addRoundedRect(area.adjusted(half, half, -half, -half), radius, radius);
    // The width must be above zero, because the dash lengths are divided by it. At 1.4, the 7
    // units become 5 stroke widths and the 5 units about 3.57.
    QPen pen(color, strokeWidth);
    // QPen's default square cap adds half a stroke at both ends of a dash; at 1.4 that would
    // shrink the gap of 5 to 3.6.
    pen.setCapStyle(Qt::FlatCap);
    // Qt counts a dash pattern in stroke widths.
    pen.setDashPattern({7.0 / strokeWidth, 5.0 / strokeWidth});
    // The painter belongs to the caller, so its pen, brush and render hints are put back
    // afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// ------------------------------------------------------------------ drop zone

DocDropZone::DocDropZone(const GuestPalette &palette, Actions actions, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_actions(std::move(actions)), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    m_anim->setEasingCurve(guestEaseOut());
    // The animation's only output is m_t; paintEvent derives the fill, the border's opacity and
    // its width from it.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        update();
    });
}

// The drag handlers below do not call this. They only report through m_actions.dragging, so the
// highlight changes when the owner passes the state back here. Repeating the present state does
// not restart the animation.
void DocDropZone::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    // Stopping leaves m_t where it is, and the new run starts there. A drag that leaves at 0.6
    // fades from 0.6 to 0 without a jump.
    m_anim->stop();
    const int ms = Motion::duration(200);
    // With no duration there is nothing to animate, so the end state is set and painted at once.
    if (ms <= 0) {
        m_t = dragging ? 1 : 0;
        update();
        return;
    }
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(dragging ? 1.0 : 0.0);
    m_anim->setDuration(ms);
    m_anim->start();
}

// URLs that are not local files are left out, so a drop of web links alone gives an empty list, as
// does null data.
QStringList DocDropZone::localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

void DocDropZone::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor fill = guestcolor::mix(m_palette.card, tint(m_palette.accent, 0.1), m_t);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The inset of 1 puts the fill's edge under the dashed stroke, which reaches from 0 to 1.4 at
    // rest and from 0 to 2 at full drag.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 20, 20);
    // The border's opacity runs from 0.45 to 0.95 and its width from 1.4 to 2.0 as m_t goes from 0
    // to 1.
    DashedBorderPainter border{tint(m_palette.accent, 0.45 + 0.5 * m_t), 20, 1.4 + 0.6 * m_t};
    border.paint(p, r);
}

void DocDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the later move and drop events only if the enter event was accepted. The test
    // accepts any URL; the choice of local files is made at the drop.
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        if (m_actions.dragging)
            m_actions.dragging(true);
    }
}

void DocDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DocDropZone::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_actions.dragging)
        m_actions.dragging(false);
}

void DocDropZone::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    event->acceptProposedAction();
    // Qt sends no leave event after a drop, so the end of the drag is reported here, before the
    // paths are handed over. The list may be empty.
    if (m_actions.dragging)
        m_actions.dragging(false);
    if (m_actions.dropped)
        m_actions.dropped(paths);
}

void DocDropZone::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged out of the zone before the release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_actions.click)
        guestInvoke(m_actions.click);
}

// ------------------------------------------------------------------ pill button

DocPillButton::DocPillButton(const GuestPalette &palette, const QIcon &icon, const QString &label, bool filled,
                             std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_icon(icon), m_filled(filled)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
}

QSize DocPillButton::sizeHint() const
{
    const QFontMetrics fm(guestFont(14, 700));
    // Left margin 18, icon 18, gap 8, label, right margin 20: a label 60 wide gives 124 by 42. The
    // font must stay the one used in paintEvent, or the label no longer fits.
    return QSize(18 + 18 + 8 + fm.horizontalAdvance(text()) + 20, 42);
}

QPainterPath DocPillButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    return path;
}

void DocPillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor content = m_filled ? m_palette.onButton : m_palette.accent;
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.accent);
    } else {
        p.setPen(QPen(tint(m_palette.accent, 0.8), 1.2));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(shape());
    // The ink goes over the fill but under the icon and the label, and the focus mark is drawn
    // last, on top of everything.
    paintInk(p, content);
    guestDrawIcon(p, m_icon, QPointF(18, (height() - 18) / 2.0), 18, content);
    p.setFont(guestFont(14, 700));
    p.setPen(content);
    // The label starts at 44, the end of margin, icon and gap, and sizeHint counts the same three
    // numbers.
    p.drawText(QRectF(18 + 18 + 8, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintFocus(p);
}

// ------------------------------------------------------------------ card

DocsNewCard::DocsNewCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *button, QWidget *parent)
    : QWidget(parent), m_palette(palette)
{
    setAccessibleName(title);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GuestTintedIcon(icon, 20, palette.accent, this), 0, Qt::AlignVCenter);
    auto *heading = new GuestText(title, guestFont(16, 800), palette.text, 1.25, this);
    heading->setObjectName(QStringLiteral("cardTitle"));
    row->addWidget(heading, 1, Qt::AlignVCenter);
    if (button)
        row->addWidget(button, 0, Qt::AlignVCenter);
    // The column is already installed on the card, so adding the row makes the card the parent of
    // the row's widgets. From here on the card owns a button that was passed in.
    col->addLayout(row);
    // Left empty here; the owner fills it through body(), and it stays below the title row.
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    col->addLayout(m_body);
}

void DocsNewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint(m_palette.line, 0.8), 1));
    p.setBrush(m_palette.card);
    // A pen 1 wide centred half a pixel inside covers whole pixels, which keeps the straight edges
    // sharp and uncut.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ------------------------------------------------------------------ chip

DocChip::DocChip(const QString &text, const QColor &fill, const QColor &textColor, QWidget *parent)
    : QWidget(parent), m_text(text), m_fill(fill), m_textColor(textColor)
{
    setObjectName(QStringLiteral("listChip"));
    setAccessibleName(text);
    // The size is fixed once from the text, which has no setter. The call relies on m_text having
    // been set in the initialiser list.
    setFixedSize(sizeHint());
}

QSize DocChip::sizeHint() const
{
    // 12 pixels are left on either side of the text, so a text 40 wide gives a chip of 64 by 28.
    // The corner radius of 14 in paintEvent is half that height.
    return QSize(QFontMetrics(guestFont(13, 600)).horizontalAdvance(m_text) + 24, 28);
}

void DocChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    p.setFont(guestFont(13, 600));
    p.setPen(m_textColor);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ------------------------------------------------------------------ switch

DocsNewSwitch::DocsNewSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onToggled, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette)
{
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // Connected after setChecked, so the initial state does not run onToggled; only later changes
    // do.
    connect(this, &QAbstractButton::toggled, this, [onToggled](bool checked) {
        if (onToggled)
            onToggled(checked);
    });
}

void DocsNewSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(m_palette.line, 1));
    p.setBrush(on ? m_palette.accent : m_palette.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    // The knob keeps 4 pixels from the edges. In the fixed size of 46 by 26 its diameter is 18,
    // and it sits at x = 4 when off and x = 24 when on.
    const qreal d = height() - 8;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? m_palette.onButton : m_palette.textMuted);
    p.drawEllipse(QRectF(on ? width() - d - 4 : 4, 4, d, d));
    if (hasFocus()) {
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
    }
}

// ------------------------------------------------------------------ remove button

DocRemoveButton::DocRemoveButton(const GuestPalette &palette, const QString &tooltip, std::function<void()> onTap,
                                 QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setObjectName(QStringLiteral("removeButton"));
    setToolTip(tooltip);
    // The button shows only a cross, so the tooltip also serves as its name for screen readers.
    setAccessibleName(tooltip);
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
}

QPainterPath DocRemoveButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    return path;
}

void DocRemoveButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(shape());
    paintInk(p, Qt::white);
    // An icon of 16 at offset 6 is centred in the fixed size of 28: 6 + 16 + 6.
    guestDrawIcon(p, docNewIcon(QStringLiteral("close")), QPointF(6, 6), 16, Qt::white);
}

// ------------------------------------------------------------------ tile grid

DocTileGrid::DocTileGrid(int maxTile, int gap, QWidget *parent) : QWidget(parent), m_maxTile(maxTile), m_gap(gap)
{
    setObjectName(QStringLiteral("imageGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marks the height as depending on the width, in agreement with hasHeightForWidth, so that a
    // layout asks heightForWidth for the room the rows need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DocTileGrid::addTile(QWidget *tile)
{
    // The grid becomes the tile's parent and so its owner. The tile's position is set in
    // resizeEvent, not here; updateGeometry only tells the parent layout that the wanted height
    // may have changed.
    tile->setParent(this);
    m_tiles.append(tile);
    updateGeometry();
}

int DocTileGrid::columns(int width) const
{
    // Rounds (width + gap) / (maxTile + gap) up, the fewest columns whose tiles do not exceed
    // maxTile. With maxTile 120 and gap 10, a width of 380 gives 3 columns of 120, and 400 gives 4
    // columns of 92. The sum maxTile + gap must be above zero.
    return qMax(1, (width + m_gap + m_maxTile + m_gap - 1) / (m_maxTile + m_gap));
}

int DocTileGrid::tileSide(int width) const
{
    const int cols = columns(width);
    // The division rounds down, so up to cols - 1 pixels stay free at the right: a width of 401 in
    // 4 columns still gives 92, with 3 left over.
    return qMax(1, (width - m_gap * (cols - 1)) / cols);
}

int DocTileGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 0;
    const int cols = columns(width);
    // Rounds up so that a partly filled last row counts. Five tiles in 4 columns of side 92 make 2
    // rows, and with a gap of 10 the height is 2 * 92 + 10 = 194.
    const int rows = (int(m_tiles.size()) + cols - 1) / cols;
    return rows * tileSide(width) + (rows - 1) * m_gap;
}

QSize DocTileGrid::sizeHint() const
{
    // A grid narrower than one full tile is measured as if it were maxTile wide, so the hint does
    // not collapse.
    const int w = qMax(width(), m_maxTile);
    return QSize(w, heightForWidth(w));
}

void DocTileGrid::resizeEvent(QResizeEvent *)
{
    const int cols = columns(width());
    const int side = tileSide(width());
    // Fills row by row: with 4 columns, side 92 and gap 10, tile 5 is in column 1 of row 1, at
    // (102, 102). Columns and side come from the same methods as heightForWidth, so the rows match
    // the reserved height.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry((i % cols) * (side + m_gap), (i / cols) * (side + m_gap), side, side);
}

// ------------------------------------------------------------------ bytes picture

DocBytesPicture::DocBytesPicture(const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
{
    // Mouse events pass through to the widget underneath, so the picture does not swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DocBytesPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    // Set before both branches, so the grey placeholder gets the same rounded corners as a
    // picture.
    p.setClipPath(clip);
    if (m_image.isNull()) {
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80, 60));
        return;
    }
    // Scales until both sides are covered, then centres the picture. A 400 by 200 image in a 100
    // by 100 widget becomes 200 by 100, drawn from x = -50, and the clip cuts 50 off each side.
    const QSizeF target = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2), target), m_image);
}

// ------------------------------------------------------------------ tab switch

namespace {
// One segment of the tab switch. Its look follows m_selected, which is fixed at construction, and
// not the button's checked state, so showing another selection takes a new segment.
class DocTabSegment : public GuestTappable {
public:
    DocTabSegment(const GuestPalette &palette, const QString &label, bool selected, int badge,
                  std::function<void()> onTap, QWidget *parent)
        : GuestTappable(palette, std::move(onTap), parent), m_selected(selected), m_badge(badge)
    {
        setText(label);
        // The badge is painted and is not part of text(), so its number is added to the accessible
        // name.
        setAccessibleName(badge > 0 ? label + QStringLiteral(" (%1)").arg(badge) : label);
        setCheckable(true);
        setChecked(selected);
        setMinimumHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(120, 40); }

protected:
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        return path;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_palette.card);
            p.drawPath(shape());
        }
        paintInk(p, m_palette.text);
        const QFont font = guestFont(14, m_selected ? 800 : 600);
        const QFontMetrics fm(font);
        const int textW = fm.horizontalAdvance(text());
        const int badgeW = m_badge > 0 ? fm.horizontalAdvance(QString::number(m_badge)) + 14 : 0;
        // Label and badge are centred as one group. A label of 60 and a badge of 23 with the gap
        // of 8 make 91; in a width of 191 the label starts at 50 and the badge at 118.
        const int total = textW + (badgeW ? badgeW + 8 : 0);
        const qreal x = (width() - total) / 2.0;
        p.setFont(font);
        p.setPen(m_selected ? m_palette.text : m_palette.textMuted);
        p.drawText(QRectF(x, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (badgeW) {
            const QRectF b(x + textW + 8, (height() - 20) / 2.0, badgeW, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(m_palette.accent);
            p.drawRoundedRect(b, 10, 10);
            p.setPen(m_palette.onButton);
            p.setFont(guestFont(12, 800));
            p.drawText(b, Qt::AlignCenter, QString::number(m_badge));
        }
        paintFocus(p);
    }

private:
    bool m_selected;
    int m_badge;
};

// The bordered track behind the segments. It also carries their row layout, whose margins of 3
// keep the border visible around them.
class DocTabBack : public QWidget {
public:
    DocTabBack(const GuestPalette &palette, QWidget *parent) : QWidget(parent), m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tint(m_palette.line, 0.8), 1));
        p.setBrush(m_palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    GuestPalette m_palette;
};
} // namespace

DocTabSwitch::DocTabSwitch(const GuestPalette &palette, const QStringList &labels, int selected, int badge,
                           std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabSwitch"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *back = new DocTabBack(palette, this);
    outer->addWidget(back);
    auto *row = new QHBoxLayout(back);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        // Only the first segment can show the badge. The lambda copies onSelect and i because it
        // outlives this constructor, and it calls onSelect without a test, so a callable must be
        // passed. Equal stretch shares the width evenly.
        auto *segment = new DocTabSegment(palette, labels[i], i == selected, i == 0 ? badge : 0,
                                          [onSelect, i] { onSelect(i); }, back);
        segment->setObjectName(QStringLiteral("tab%1").arg(i));
        row->addWidget(segment, 1);
    }
}

// ------------------------------------------------------------------ progress bar

DocProgressBar::DocProgressBar(const QColor &track, const QColor &fill, double value, QWidget *parent)
    : QWidget(parent), m_track(track), m_fill(fill), m_value(std::clamp(value, 0.0, 1.0))
{
    setObjectName(QStringLiteral("uploadProgress"));
    setFixedHeight(8);
    // m_value is already clamped, so an input of 1.7 reads as 100 %, and 0.426 is rounded to 43 %.
    // There is no setter: another value needs another bar.
    setAccessibleName(QStringLiteral("%1 %").arg(qRound(m_value * 100)));
}

void DocProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_track);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    // At zero only the track is drawn; otherwise the fill takes its share of the width, 50 of 200
    // pixels at 0.25.
    if (m_value > 0) {
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(0, 0, width() * m_value, height()), 4, 4);
    }
}
