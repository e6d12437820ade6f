/*
 * Draws a document as a card, with picture, marks, star and three lines of text, and lays such
 * cards out in a grid that builds only the rows near the view. Hover and focus meet in
 * updateLift(), which animates m_hover between 0 and 1; frame, picture, marks and shadow are all
 * derived from that value, so place() and a repaint must follow each change of it. The grid reacts
 * to being shown, resized or scrolled through updateVisible(), which asks its two callbacks for
 * keys and widgets and reuses a widget while its key stays in range.
 */
#include "app/dashboard/doc_card.h"

#include "app/dashboard/docs_tab_widgets.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/motion.h"
#include "widgets/app_assets.h"
#include "widgets/image_widget.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal kRadius = 18;
// Height kept below the picture for the text. At rest the three lines end 10 + 23 + 21 + 19 = 73
// px below the picture, which leaves 13 px of margin; a taller line in paintEvent needs a larger
// value here.
constexpr qreal kTextPart = 86;
const QColor kAmber = QColor(0xF5, 0x9E, 0x0B);
// Shared by the star's own size, its position in place() and the gap the overlay leaves for it.
constexpr int kStar = 30;

// Outline with round upper and square lower corners, for areas that continue into the text part.
// Qt measures arc angles anticlockwise from three o'clock, so 180 with a sweep of -90 runs from
// the left side up to the top. The width should be at least twice the radius, or the two arcs
// overlap.
QPainterPath roundedTop(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// A translucent dark pill with an optional white icon and white text of one
// line, at most 150 px wide; gives the pill's width.
qreal glassTagWidth(const QString &text, bool icon)
{
    // Must be the font that paintGlassTag() draws with, or the text would be cut or leave a gap.
    // The 16 px are 8 px of padding on each side, and an icon adds 13 px plus a 3 px gap: a 40 px
    // text with an icon gives 72.
    const qreal tw = QFontMetricsF(guestFont(11.5, 700)).horizontalAdvance(text);
    return qMin<qreal>(150, 16 + (icon ? 16 : 0) + tw);
}

void paintGlassTag(QPainter &p, const QRectF &box, const QString &text, const QIcon &icon)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    qreal x = box.left() + 8;
    if (!icon.isNull()) {
        guestDrawIcon(p, icon, QPointF(x, box.center().y() - 6.5), 13, Qt::white);
        x += 16;
    }
    const QFont font = guestFont(11.5, 700);
    p.setFont(font);
    p.setPen(Qt::white);
    // Whatever the icon and padding leave over belongs to the text, and a longer text ends in an
    // ellipsis. This is where a tag held to its maximum width gets shortened.
    const QRectF t(x, box.top(), box.right() - 8 - x, box.height());
    p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, t.width()));
}

// A small translucent dark circle holding an icon in `color`.
void paintGlassIcon(QPainter &p, const QRectF &box, const QIcon &icon, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawEllipse(box);
    guestDrawIcon(p, icon, box.center() - QPointF(8, 8), 16, color);
}
} // namespace

// ------------------------------------------------------------------ overlay

// The marks over the picture, above the picture view: the shading along the
// top, the category tag, the key and lock marks and the count tag. Mouse
// events pass through to the card.
class DocCard::Overlay : public QWidget {
public:
    explicit Overlay(DocCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DocCardInfo &info = m_card->m_info;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QLinearGradient shade(r.topLeft(), QPointF(r.left(), r.top() + 64));
        shade.setColorAt(0, QColor(0, 0, 0, 100));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillPath(roundedTop(QRectF(r.left(), r.top(), r.width(), qMin<qreal>(64, r.height())), kRadius * m_card->drawnScale()),
                   shade);

        // Marks at the top right, from the right edge: private, key, then
        // the star's place.
        qreal right = r.right() - 10;
        const qreal top = r.top() + 10;
        // These two steps of 34 px are repeated in place(), which positions the star. A mark
        // added, resized or reordered here has to change there as well, or the star lands on top
        // of it.
        if (info.ownPrivate) {
            paintGlassIcon(p, QRectF(right - 28, top + 1, 28, 28), docsIcon(QStringLiteral("person_lock")), Qt::white);
            right -= 28 + 6;
        }
        if (info.encrypted) {
            paintGlassIcon(p, QRectF(right - 28, top + 1, 28, 28), appIcon(QStringLiteral("key")), Qt::white);
            right -= 28 + 6;
        }
        // Keeping the place free even while the star is hidden stops the category tag from
        // changing width on hover. In a picture 272 px wide with both marks, right ends at 158, so
        // the tag may be 148 px wide.
        right -= kStar + 6; // the star's place, shown or not
        if (!info.category.isEmpty()) {
            const qreal w = qMin(glassTagWidth(info.category, false), right - (r.left() + 10));
            // The tag is 24 px high; one no wider than that would be a bare disc without room for
            // text, so it is left out.
            if (w > 24)
                paintGlassTag(p, QRectF(r.left() + 10, top + 3, w, 24), info.category, QIcon());
        }
        if (info.pageCount > 1) {
            const QString n = QString::number(info.pageCount);
            const qreal w = glassTagWidth(n, true);
            paintGlassTag(p, QRectF(r.right() - 10 - w, r.bottom() - 10 - 24, w, 24), n,
                          docsIcon(info.hasPdf ? QStringLiteral("pdf_file") : QStringLiteral("photo_library")));
        }
    }

private:
    DocCard *m_card;
};

// ------------------------------------------------------------------ star

DocCardStar::DocCardStar(const GuestPalette &palette, bool favorite, const QString &tooltip,
                         std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_favorite(favorite)
{
    m_hoverInk = false;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setText(tooltip);
    setFixedSize(kStar, kStar);
}

// The full circle of the widget, one pixel larger all round than the disc that paintEvent() draws.
QPainterPath DocCardStar::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void DocCardStar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlassIcon(p, QRectF(rect()).adjusted(1, 1, -1, -1),
                   docsIcon(m_favorite ? QStringLiteral("star") : QStringLiteral("star_outline")),
                   m_favorite ? kAmber : QColor(Qt::white));
    paintFocus(p);
}

// ------------------------------------------------------------------ card

DocCard::DocCard(const GuestPalette &palette, const QString &keyDoc, DocCardInfo info, std::function<void()> onOpen,
                 std::function<void()> onFavorite, QWidget *parent)
    : GuestTappable(palette, std::move(onOpen), parent), m_keyDoc(keyDoc), m_info(std::move(info)),
      m_anim(new QVariantAnimation(this))
{
    m_hoverInk = false;
    setObjectName(QStringLiteral("docCard"));
    setText(m_info.title);
    setAccessibleName(m_info.title);
    setAccessibleDescription(m_info.people.trimmed().isEmpty() ? m_info.date : m_info.people + QStringLiteral(", ") + m_info.date);
    // Without a thumbnail no picture widget is created, and paintEvent() draws a placeholder
    // instead. Code that touches m_picture has to allow for that.
    if (!m_info.thumbnailKey.isEmpty()) {
        // A width of zero or less means that no decode width is passed on to the image.
        const std::optional<int> decode =
            m_info.decodeWidth > 0 ? std::optional<int>(m_info.decodeWidth) : std::nullopt;
        m_picture = new ImageWidget(m_info.thumbnailKey, decode, std::nullopt, ImageFit::Cover, this);
        m_picture->setObjectName(QStringLiteral("cardPicture"));
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setSpinner(22, 2, palette.accent);
    }
    m_overlay = new Overlay(this);
    m_star = new DocCardStar(palette, m_info.favorite, m_info.favoriteTooltip, std::move(onFavorite), this);
    m_star->setObjectName(QStringLiteral("cardStar"));
    // A favorite shows its star at all times, any other card only while lifted; updateLift()
    // applies the same rule later.
    m_star->setVisible(m_info.favorite);
    m_star->installEventFilter(this);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // Runs on each animation step. update() repaints only what the card draws itself, so place()
    // is needed to move the picture, overlay and star along with the growing frame.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toReal();
        place();
        update();
    });
}

// Linear between 1 at rest and hoverScale when fully lifted; the easing is already contained in
// m_hover.
qreal DocCard::drawnScale() const
{
    return 1.0 + (hoverScale - 1.0) * m_hover;
}

// Uses the same test as the overlay, so the text is empty exactly when no count tag is painted.
QString DocCard::countTag() const
{
    return m_info.pageCount > 1 ? QString::number(m_info.pageCount) : QString();
}

void DocCard::hoverChanged()
{
    updateLift();
}

void DocCard::focusInEvent(QFocusEvent *e)
{
    GuestTappable::focusInEvent(e);
    updateLift();
}

void DocCard::focusOutEvent(QFocusEvent *e)
{
    GuestTappable::focusOutEvent(e);
    updateLift();
}

// The star is a widget of its own, so its focus changes do not reach the card's focus handlers.
// They are only observed here; the event still goes on to the star.
bool DocCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_star && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateLift();
    return GuestTappable::eventFilter(watched, event);
}

void DocCard::takeFocus(bool onStar)
{
    if (onStar) {
        // The star of a card that is neither favorite nor lifted is hidden, and Qt does not give
        // focus to a hidden widget, so it has to be shown first.
        m_star->show();
        m_star->setFocus(Qt::TabFocusReason);
    } else {
        setFocus(Qt::TabFocusReason);
    }
    updateLift();
}

void DocCard::updateLift()
{
    // The focus moves before the old holder hears of it, so a move from the
    // card to its star keeps the card lifted.
    const bool lifted = isHovered() || hasFocus() || m_star->hasFocus();
    // Several events can report the same state, such as hover arriving on a focused card.
    // Returning here keeps them from restarting the animation.
    if (lifted == m_lifted)
        return;
    m_lifted = lifted;
    m_star->setVisible(m_info.favorite || m_lifted);
    m_anim->stop();
    const int ms = Motion::duration(160);
    // With no duration there are no animation steps to rely on, so the end state is set and laid
    // out directly.
    if (ms <= 0) {
        m_hover = lifted ? 1 : 0;
        place();
        update();
        return;
    }
    m_anim->setDuration(ms);
    // Starting from the present value avoids a jump when the direction turns midway: if the
    // pointer leaves at 0.6, the card shrinks from 0.6 to 0.
    m_anim->setStartValue(m_hover);
    m_anim->setEndValue(lifted ? 1.0 : 0.0);
    m_anim->start();
}

// The card as drawn, scaled about its centre. A widget cannot paint beyond its own edges, so inset
// has to hold both the growth, half of the added width or height on each side, and the shadow.
QRectF DocCard::frameRect() const
{
    const QRectF base = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal s = drawnScale();
    const QPointF c = base.center();
    return QRectF(c.x() - base.width() * s / 2, c.y() - base.height() * s / 2, base.width() * s, base.height() * s);
}

QRectF DocCard::pictureRect() const
{
    const QRectF f = frameRect();
    // The text's share grows with the frame. At rest, a frame 300 px high leaves 214 px of
    // picture; the floor of 40 px only matters for very low cards.
    return QRectF(f.left(), f.top(), f.width(), qMax<qreal>(40, f.height() - kTextPart * drawnScale()));
}

QPainterPath DocCard::shape() const
{
    QPainterPath path;
    const QRectF f = frameRect();
    path.addRoundedRect(f, kRadius, kRadius);
    return path;
}

void DocCard::resizeEvent(QResizeEvent *)
{
    place();
}

void DocCard::place()
{
    const QRect pic = pictureRect().toAlignedRect();
    if (m_picture) {
        m_picture->setGeometry(pic);
        // The picture is a rectangular child lying over the painted frame, so its upper corners
        // must be masked to follow the rounding. The mask is in the picture's own coordinates,
        // hence the origin at 0, 0.
        m_picture->setMask(QRegion(roundedTop(QRectF(0, 0, pic.width(), pic.height()), kRadius).toFillPolygon().toPolygon()));
    }
    m_overlay->setGeometry(pic);
    int right = pic.right() - 10;
    if (m_info.ownPrivate)
        right -= 28 + 6;
    if (m_info.encrypted)
        right -= 28 + 6;
    // QRect::right() is one less than left plus width, which the + 1 makes up for. For a picture
    // at x 0 and 272 px wide without marks, the star starts at 232 and ends at 262, the place the
    // overlay keeps free.
    m_star->move(right - kStar + 1, pic.top() + 10);
    m_overlay->raise();
    // Raised last, because the overlay covers the whole picture and would otherwise paint its
    // shading over the star.
    m_star->raise();
}

void DocCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF f = frameRect();
    const qreal radius = kRadius;
    // Lifting doubles the blur from 10 to 20 and moves the shadow down from 3 to 8 px.
    guestPaintBoxShadow(p, f, radius, QColor(0, 0, 0, m_palette.isDark ? 90 : 40), 10 + 10 * m_hover, 0,
                        QPointF(0, 3 + 5 * m_hover));
    QPainterPath frame;
    frame.addRoundedRect(f, radius, radius);
    p.fillPath(frame, m_palette.card);

    const QRectF pic = pictureRect();
    if (!m_picture) {
        // The placeholder: a soft gradient of the accent and button colours
        // with a document icon.
        QLinearGradient g(pic.topLeft(), pic.bottomRight());
        g.setColorAt(0, guestcolor::withOpacity(m_palette.accent, 0.22));
        g.setColorAt(1, guestcolor::withOpacity(m_palette.button, 0.32));
        p.fillPath(roundedTop(pic, radius), g);
        guestDrawIcon(p, appIcon(QStringLiteral("description")), pic.center() - QPointF(22, 22), 44,
                      guestcolor::withOpacity(m_palette.text, 0.45));
    }

    // The text part.
    const qreal x = f.left() + 14;
    const qreal w = f.width() - 28;
    qreal y = pic.bottom() + 10;
    const QFont titleFont = guestFont(15, 700);
    p.setFont(titleFont);
    p.setPen(m_palette.text);
    p.drawText(QRectF(x, y, w, 22), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(titleFont).elidedText(m_info.title, Qt::ElideRight, w));
    y += 23;
    const QFont small = guestFont(13, 500);
    p.setFont(small);
    p.setPen(m_palette.textMuted);
    p.drawText(QRectF(x, y, w, 19), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(small).elidedText(m_info.people, Qt::ElideRight, w));
    y += 21;
    guestDrawIcon(p, docsIcon(QStringLiteral("calendar")), QPointF(x, y + 2), 14, m_palette.textSoft);
    p.setPen(m_palette.textSoft);
    p.drawText(QRectF(x + 20, y, w - 20, 19), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(small).elidedText(m_info.date, Qt::ElideRight, w - 20));

    // The outline follows m_lifted and so switches at once, while size and shadow follow the
    // animation. Insetting by half the pen width keeps the stroke inside the frame.
    if (m_lifted) {
        p.setPen(QPen(m_palette.link, 1.5));
        p.setBrush(Qt::NoBrush);
        guestDrawRoundedRect(p, f.adjusted(0.75, 0.75, -0.75, -0.75), radius);
    } else {
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(Qt::NoBrush);
        guestDrawRoundedRect(p, f.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    }
    paintFocus(p);
}

// ------------------------------------------------------------------ grid

DocGrid::Metrics DocGrid::metrics(bool compact)
{
    return compact ? Metrics{240, 12, 252} : Metrics{272, 18, 276};
}

int DocGrid::columnsFor(int width, bool compact)
{
    const Metrics m = metrics(compact);
    // Rounding up prefers one more column to wide tiles: if maxTile + gap is 300, a width of 900
    // gives 3 columns and 901 gives 4. At least 1 is returned even for a zero or negative width,
    // since other methods divide by the result.
    return qMax(1, int(std::ceil(double(width) / double(m.maxTile + m.gap))));
}

DocGrid::DocGrid(bool compact, int count, std::function<QWidget *(int)> make, std::function<QString(int)> key,
                 QWidget *parent)
    : QWidget(parent), m_compact(compact), m_count(count), m_make(std::move(make)), m_key(std::move(key))
{
    setObjectName(QStringLiteral("docGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and the height would not follow
    // the number of columns.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DocGrid::columns() const
{
    return columnsFor(width() - 2 * pad, m_compact);
}

QSize DocGrid::tileSize() const
{
    const Metrics m = metrics(m_compact);
    const int cols = columns();
    const int w = (width() - 2 * pad - (cols - 1) * m.gap) / cols;
    // The column count leaves out that the last column has no gap after it, so a share can
    // slightly exceed maxTile. With a maxTile of 280 and a gap of 20, 900 px in 3 columns gives
    // 286, cut to 280.
    return QSize(qMin(w, m.maxTile), m.tileHeight);
}

int DocGrid::heightForWidth(int width) const
{
    const Metrics m = metrics(m_compact);
    // Uses the width asked about, not the present one, as layouts try out widths before applying
    // them.
    const int cols = columnsFor(width - 2 * pad, m_compact);
    // Division rounded up: 7 cards in 3 columns need 3 rows. No cards give 0 rows, and then a
    // height of 0 without padding.
    const int rows = (m_count + cols - 1) / cols;
    return rows == 0 ? 0 : rows * m.tileHeight + (rows - 1) * m.gap + 2 * pad;
}

QSize DocGrid::sizeHint() const
{
    return QSize(metrics(m_compact).maxTile, heightForWidth(qMax(width(), metrics(m_compact).maxTile)));
}

QRect DocGrid::tileRect(int index) const
{
    const Metrics m = metrics(m_compact);
    const int cols = columns();
    const QSize tile = tileSize();
    const int row = index / cols;
    const int col = index % cols;
    return QRect(pad + col * (tile.width() + m.gap), pad + row * (m.tileHeight + m.gap), tile.width(), m.tileHeight);
}

QList<QWidget *> DocGrid::builtItems() const
{
    // Holds only the widgets that exist at the moment, in the arbitrary order of a hash, not in
    // grid order.
    return m_built.values();
}

void DocGrid::watchScrollArea()
{
    if (m_scrollArea)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                continue; // a sideways row, not the page
            m_scrollArea = area;
            // Many scroll signals in a row lead to one update. Queuing it also means that cards
            // are created and removed after the scroll bar has finished its signal, not in the
            // middle of it.
            const auto schedule = [this] {
                if (m_updatePending)
                    return;
                m_updatePending = true;
                QMetaObject::invokeMethod(this, [this] { updateVisible(); }, Qt::QueuedConnection);
            };
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, schedule);
            connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, schedule);
            break;
        }
    }
}

void DocGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    updateVisible();
}

void DocGrid::resizeEvent(QResizeEvent *)
{
    updateVisible();
}

void DocGrid::updateVisible()
{
    // Cleared before the early return below; if it stayed set while the grid is hidden, schedule
    // would ignore all later scrolling.
    m_updatePending = false;
    // Nothing before the grid is shown: its first size may be any, and the
    // scroll area that clips it is found only then.
    if (m_count == 0 || width() <= 0 || !isVisible())
        return;
    watchScrollArea();
    // The part of the page in view, in the grid's coordinates (it may lie
    // above or below the grid): the scroll area's viewport when there is
    // one, else the whole grid.
    QRect view = rect();
    if (m_scrollArea) {
        QWidget *vp = m_scrollArea->viewport();
        view = QRect(mapFrom(vp, QPoint(0, 0)), vp->size());
    }
    const Metrics m = metrics(m_compact);
    const int cols = columns();
    const int rowH = m.tileHeight + m.gap;
    const int rows = (m_count + cols - 1) / cols;
    // Division that rounds down for negative values too, where C++ rounds towards zero. With rows
    // of 300 px, -1 belongs to row -1 and not 0. A grid far below the view thus gets a lastRow
    // under firstRow, and nothing is built.
    const auto rowAt = [rowH](int y) { return y >= 0 ? y / rowH : -((-y + rowH - 1) / rowH); };
    // One row more on each side, so that a scroll shows cards at once.
    const int firstRow = qMax(0, rowAt(view.top() - pad) - 1);
    const int lastRow = qMin(rows - 1, rowAt(view.bottom() - pad) + 1);

    QHash<QString, QWidget *> keep;
    QList<std::pair<int, QString>> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int i = row * cols + col;
            if (i >= m_count)
                break;
            wanted.append({i, m_key(i)});
        }
    }
    // Moves widgets that are still needed out of m_built, so that whatever remains there has gone
    // out of range. Keys must differ between indexes, or two tiles would share one widget.
    for (const auto &[i, key] : wanted) {
        if (QWidget *w = m_built.take(key))
            keep.insert(key, w);
    }
    // What went out of view goes.
    for (QWidget *w : std::as_const(m_built)) {
        // deleteLater() acts only once control is back in the event loop, so the card is hidden
        // now.
        w->hide();
        w->deleteLater();
    }
    m_built = keep;
    for (const auto &[i, key] : wanted) {
        QWidget *w = m_built.value(key);
        if (!w) {
            // Called only for keys without a widget; a kept card is moved but not made anew. The
            // result is used unchecked, so m_make must not return null, and the grid becomes its
            // parent and owner.
            w = m_make(i);
            w->setParent(this);
            m_built.insert(key, w);
        }
        const QRect tile = tileRect(i);
        // Cards draw their frame inside their widget, leaving room to grow.
        if (qobject_cast<DocCard *>(w))
            w->setGeometry(tile.adjusted(-DocCard::inset, -DocCard::inset, DocCard::inset, DocCard::inset));
        else
            w->setGeometry(tile);
        // setParent() leaves a widget hidden, so a new card would not appear without this call.
        w->show();
    }
}
