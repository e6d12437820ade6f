/*
 * Shows a document's pictures as rows that can be dragged, or moved by key or accessible action,
 * and closes with a reordered copy of the document or with nothing. The page holds the order as a
 * list of indexes into the document's pictures, which themselves stay in place. The list widget
 * turns a drag or key press into a pair (old position, gap) and hands it to the page's callback.
 * The page changes its index list and passes the result back through setOrder, which lays the rows
 * out again. Rows and labels are created once, in picture order, so only the index list tells
 * where a row stands.
 */
#include "app/doc/image_reorder_page.h"

#include "app/doc/doc_editor_kit.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "ui_base/accessibility.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"
#include "widgets/common_widgets.h"
#include "widgets/image_widget.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Length of the lift animation in milliseconds before Motion::duration adjusts it; lift() also
// copes with an adjusted length of 0.
constexpr int kLiftMs = 200;

const DesignModel &design()
{
    return guestDesign();
}

// One row: the thumbnail (150, cover, radius 16), 12 of space and, on the
// first row only, the default-image label; inside a transparent bordered card.
class ImageTile : public QWidget {
public:
    // The label is handed back through labelOut because the list, not the tile, knows which row is
    // first and shows or hides it.
    ImageTile(const DocImageModel &picture, const QString &label, QLabel **labelOut)
    {
        setObjectName(QStringLiteral("imageTile"));
        setProperty("keyImage", picture.keyImage);
        setCursor(Qt::OpenHandCursor);
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        auto *thumb = new RoundedImage(picture.keyImageThumbnail);
        row->addWidget(thumb);
        auto *text = new QLabel(label);
        text->setObjectName(QStringLiteral("defaultImage"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        const AppTextStyle style = appBodyText(design().textColor);
        text->setFont(style.apply(font()));
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, style.color);
        text->setPalette(pal);
        text->setAccessibleName(label);
        // A hidden label keeps its space, so a row's layout stays the same when it gains or loses
        // the first place.
        QSizePolicy keep = text->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        text->setSizePolicy(keep);
        row->addWidget(text, 1);
        *labelOut = text;
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *card = new ContainerTransparentWidget(inner);
        card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        outer->addWidget(card);
        // Presses must land on the tile itself, since the list's event filter is installed there
        // and not on its children. The loop has to come after the card is added to the layout, as
        // findChildren sees only widgets already parented to the tile.
        for (QWidget *w : findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }

protected:
    // An installed graphics effect serves as the sign that the row is lifted: lift() sets one and
    // drop() removes it. Without the opaque surface the rows beneath would show through the
    // transparent card.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Lifted rows get an opaque surface with corners of radius 12.
        if (graphicsEffect()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(design().backgroundColor));
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        // The keyboard's row: a ring in the focus colour.
        if (hasFocus()) {
            p.setPen(QPen(guestPalette().focus, 2));
            p.setBrush(Qt::NoBrush);
            // Inset by 1 on each side so that the pen, 2 wide and centred on the path, is not cut
            // off at the widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
    }
    // The ring is drawn from hasFocus(), so both focus handlers ask for a repaint.
    void focusInEvent(QFocusEvent *e) override
    {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }

private:
    // A stored thumbnail clipped to corners of radius 16.
    class RoundedImage : public ImageWidget {
    public:
        explicit RoundedImage(const QString &key)
            : ImageWidget(key, ReorderList::thumbSize, ReorderList::thumbSize, ImageFit::Cover)
        {
            setFixedSize(ReorderList::thumbSize, ReorderList::thumbSize);
        }

    protected:
        // Replaces the base class's painting in order to set the clip before the content is drawn.
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rect()), 16, 16);
            p.setClipPath(clip);
            paintContent(p, QRectF(rect()));
        }
    };
};
} // namespace

// ---- the list ----

ReorderList::ReorderList(const QList<DocImageModel> &pictures, const QString &defaultLabel,
                         std::function<void(int, int)> onReorder, QWidget *parent)
    : QWidget(parent), m_onReorder(std::move(onReorder)), m_lift(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("reorderList"));
    for (const DocImageModel &picture : pictures) {
        QLabel *label = nullptr;
        auto *tile = new ImageTile(picture, defaultLabel, &label);
        tile->setParent(this);
        tile->installEventFilter(this);
        // The keyboard and screen readers move a row too: Ctrl+Up and
        // Ctrl+Down on the focused row, or its accessible actions.
        tile->setFocusPolicy(Qt::StrongFocus);
        setAccessibleActions(tile, QAccessible::ListItem,
                             {{ImageReorderPage::translate(QStringLiteral("move_up")),
                               QKeySequence(Qt::ControlModifier | Qt::Key_Up), [this, tile] { moveRow(tile, -1); }},
                              {ImageReorderPage::translate(QStringLiteral("move_down")),
                               QKeySequence(Qt::ControlModifier | Qt::Key_Down), [this, tile] { moveRow(tile, 1); }}});
        m_rows.append(tile);
        m_labels.append(label);
        // The size before the append is the new row's own index, so the order starts as 0, 1, 2
        // and so on. m_rows and m_labels keep this creation order for good; m_order maps a
        // position to an index in both.
        m_order.append(int(m_order.size()));
    }
    // The animated value is an elevation from 0 to 8. The blur is 2.5 times and the downward
    // offset half of it, so a fully lifted row has a blur of 20 and an offset of 4.
    m_lift->setEasingCurve(QEasingCurve::OutCubic);
    m_lift->setStartValue(0.0);
    m_lift->setEndValue(8.0);
    connect(m_lift, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_elevation = v.toReal();
        // A tick that arrives with no row lifted must not look for a shadow: drop() has removed it
        // by then.
        if (m_dragRow < 0)
            return;
        // The decoration follows every tick of the lift.
        if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(rowAt(m_dragRow)->graphicsEffect())) {
            shadow->setBlurRadius(m_elevation * 2.5);
            shadow->setOffset(0, m_elevation / 2);
        }
    });
    arrange();
}

// The order must hold each row index exactly once; it is not checked here, and arrange() uses its
// values directly to find rows and labels.
void ReorderList::setOrder(const QList<int> &order)
{
    m_order = order;
    arrange();
}

// Takes a position on screen, not a picture index. With the order 2, 0, 1, position 0 gives the
// third row created. A position out of range gives null.
QWidget *ReorderList::rowAt(int position) const
{
    if (position < 0 || position >= m_order.size())
        return nullptr;
    return m_rows.value(m_order.at(position));
}

QSize ReorderList::sizeHint() const
{
    return QSize(400, int(m_order.size()) * (rowHeight + rowSpacing));
}

QSize ReorderList::minimumSizeHint() const
{
    // The same height as in sizeHint(), so that a short window makes the scroll area scroll
    // instead of squeezing the rows.
    return QSize(200, int(m_order.size()) * (rowHeight + rowSpacing));
}

// The rows are in no layout, so they take on a new width only through arrange().
void ReorderList::resizeEvent(QResizeEvent *)
{
    arrange();
}

// Places the rows from m_order and the drag state alone, so it can run again at any time: after a
// new order, a resize, or each pointer move of a drag. The position counts the rows in the order;
// the slot counts places on screen, and the two part while a row is lifted.
void ReorderList::arrange()
{
    const int step = rowHeight + rowSpacing;
    // While a row is lifted the others make room at the gap under the pointer.
    const int gap = m_dragRow >= 0 ? gapAt(m_dragY) : -1;
    int slot = 0;
    for (int pos = 0; pos < m_order.size(); ++pos) {
        QWidget *row = rowAt(pos);
        m_labels.at(m_order.at(pos))->setVisible(pos == 0);
        // Read by its place in the order ("2 / 5 images"), the first with
        // the default-image label.
        QString name = QStringLiteral("%1 / %2 %3").arg(pos + 1).arg(m_order.size()).arg(ImageReorderPage::translate(QStringLiteral("images")));
        if (pos == 0)
            name += QStringLiteral(", ") + ImageReorderPage::translate(QStringLiteral("default_image"));
        // This runs on every pointer move of a drag, so a name is set only when it differs, which
        // spares screen readers needless change notices.
        if (row->accessibleName() != name)
            row->setAccessibleName(name);
        if (pos == m_dragRow) {
            // Subtracting the grab offset keeps the same point of the row under the pointer:
            // gripped 30 below its top with the pointer at 200, the row's top is at 170. It takes
            // no slot, hence the continue before the count goes up.
            row->setGeometry(0, m_dragY - m_dragOffset, width(), rowHeight);
            row->raise();
            continue;
        }
        if (m_dragRow >= 0) {
            // Slots without the lifted row; the gap takes one slot.
            const int gapSlot = gap > m_dragRow ? gap - 1 : gap;
            if (slot == gapSlot)
                ++slot;
        }
        row->setGeometry(0, slot * step, width(), rowHeight);
        row->show();
        ++slot;
    }
    // Tab goes down the rows as they are shown.
    for (int pos = 1; pos < m_order.size(); ++pos)
        QWidget::setTabOrder(rowAt(pos - 1), rowAt(pos));
    updateGeometry();
}

// Moves a row one place, by the same callback as a drop. Nothing happens at either end of the
// list, for a widget that is not a row, or while a drag is under way.
void ReorderList::moveRow(QWidget *row, int delta)
{
    // Two lookups: the widget gives its picture index, and that index gives its present position.
    // An unknown widget ends as -1.
    const int position = int(m_order.indexOf(int(m_rows.indexOf(row))));
    const int target = position + delta;
    if (position < 0 || m_dragRow >= 0 || target < 0 || target >= m_order.size())
        return;
    // The gap it goes before, counted with the row still in place.
    const int gap = delta < 0 ? target : target + 1;
    if (m_onReorder)
        guestInvoke([&] { m_onReorder(position, gap); });
    // The row keeps its widget and the focus; the view follows it.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureWidgetVisible(row, 0, ReorderList::rowSpacing);
            break;
        }
}

// Gives the gap nearest to y, from 0 (before the first row) to the row count (after the last).
// Adding half a step rounds to the nearest row boundary: at 1.4 steps the gap is 1, at 1.6 steps
// it is 2. A pointer above or below the list is held to the first or last gap.
int ReorderList::gapAt(int y) const
{
    const int step = rowHeight + rowSpacing;
    const int gap = (y + step / 2) / step;
    return std::clamp(gap, 0, int(m_order.size()));
}

// Handles the keys and mouse for all rows. The position is looked up afresh for each event,
// because a row widget lives on while its place changes.
bool ReorderList::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = qobject_cast<QWidget *>(watched);
    const int position = row ? int(m_order.indexOf(int(m_rows.indexOf(row)))) : -1;
    if (position < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(event);
        // The modifiers must be Ctrl alone, so Ctrl+Shift+Up is left to the default handling. The
        // key counts as handled even at the end of the list, where moveRow() does nothing.
        if (e->modifiers() == Qt::ControlModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            moveRow(row, e->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // A press only notes the row and the point; whether it becomes a drag is settled by the
        // moves that follow.
        m_pressRow = position;
        m_pressAt = row->mapTo(this, e->position().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Mapped to the list's coordinates because the row itself moves during a drag, so a point
        // measured inside it would shift along with it.
        const QPoint at = row->mapTo(this, e->position().toPoint());
        if (m_dragRow < 0 && m_pressRow >= 0
            && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // No long press: the drag starts as soon as the pointer moves.
            lift(m_pressRow);
        }
        if (m_dragRow >= 0) {
            // Only the pointer's height matters: rows keep to the left edge, and arrange() works
            // out both the lifted row and the gap from this value.
            m_dragY = at.y();
            arrange();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragRow >= 0) {
            drop();
            return true;
        }
        // Released before the drag distance was reached: forget the press and leave the order
        // alone.
        m_pressRow = -1;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Starts a drag from the noted press, so m_pressAt must be set first. The offset is taken from the
// press point rather than the present pointer, so the row does not lose the distance covered
// before the drag began.
void ReorderList::lift(int position)
{
    m_dragRow = position;
    QWidget *row = rowAt(position);
    m_dragOffset = m_pressAt.y() - row->y();
    m_dragY = m_pressAt.y();
    row->setCursor(Qt::ClosedHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(row);
    shadow->setColor(QColor(0, 0, 0, 110));
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 0);
    // The row now owns the shadow, and its paintEvent() starts to draw the opaque surface.
    row->setGraphicsEffect(shadow);
    m_elevation = 0;
    m_lift->stop();
    m_lift->setDuration(Motion::duration(kLiftMs));
    if (m_lift->duration() > 0) {
        m_lift->start();
    } else {
        // With no animation there are no ticks to raise the shadow, so the final values are set at
        // once.
        m_elevation = 8;
        shadow->setBlurRadius(m_elevation * 2.5);
        shadow->setOffset(0, m_elevation / 2);
    }
}

// Ends the drag and reports it. The target gap is read first, then the drag state is cleared, and
// only then is the callback run: the new order leads back into arrange(), which would still leave
// a gap if a row counted as lifted.
void ReorderList::drop()
{
    const int oldPos = m_dragRow;
    const int newPos = gapAt(m_dragY);
    QWidget *row = rowAt(oldPos);
    m_lift->stop();
    m_elevation = 0;
    // Removing the effect deletes the shadow and also ends the opaque surface in the tile's
    // painting.
    row->setGraphicsEffect(nullptr);
    row->setCursor(Qt::OpenHandCursor);
    m_dragRow = -1;
    m_pressRow = -1;
    arrange();
    // A row dropped where it came from still reports, with its own position or the next as the
    // gap; the page then ends up with the same order.
    if (m_onReorder)
        guestInvoke([&] { m_onReorder(oldPos, newPos); });
}

// ---- the page ----

const QList<LabelModel> &ImageReorderPage::labelsEN()
{
    // Built once, on first use. The three tables carry the same keys, so a key added to one
    // belongs in the others too.
    static const QList<LabelModel> rows = labelRows({
        {"reorder_title", "Reorder Images"},
        {"reset_order", "Reset order"},
        {"cancel", "Cancel"},
        {"save_new_order", "Save New Order"},
        {"ok", "OK"},
        {"drag_to_reorder", "Hold & drag to reorder"},
        {"images", "images"},
        {"default_image", "Default image."},
        {"move_up", "Move up"},
        {"move_down", "Move down"},
    });
    return rows;
}

const QList<LabelModel> &ImageReorderPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"reorder_title", "Réorganiser les images"},
        {"reset_order", "Réinitialiser l'ordre"},
        {"cancel", "Annuler"},
        {"save_new_order", "Enregistrer le nouvel ordre"},
        {"ok", "OK"},
        {"drag_to_reorder", "Maintenez et glissez pour réorganiser"},
        {"images", "images"},
        {"default_image", "Image par défaut."},
        {"move_up", "Monter"},
        {"move_down", "Descendre"},
    });
    return rows;
}

const QList<LabelModel> &ImageReorderPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"reorder_title", "Reordenar imágenes"},
        {"reset_order", "Restablecer orden"},
        {"cancel", "Cancelar"},
        {"save_new_order", "Guardar nuevo orden"},
        {"ok", "OK"},
        {"drag_to_reorder", "Mantener y arrastrar para reordenar"},
        {"images", "imágenes"},
        {"default_image", "Imagen predeterminada."},
        {"move_up", "Subir"},
        {"move_down", "Bajar"},
    });
    return rows;
}

// Looks the key up in the table for the session's language. A key missing there is not fatal but
// shows on screen: "foo" would give "Error: foo".
QString ImageReorderPage::translate(const QString &key)
{
    const auto *table = labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return QStringLiteral("Error: ") + key;
}

ImageReorderPage::ImageReorderPage(DocModel doc, bool flag, QWidget *parent) : Page(parent), m_doc(std::move(doc)), m_flag(std::move(flag))
{
    setObjectName(QStringLiteral("ImageReorderPage"));
    // Starts as the identity, which isOrderChanged() and resetOrder() both take to be the original
    // order.
    for (int i = 0; i < m_doc.pictures.size(); ++i)
        m_order.append(i);
    const DesignModel &d = design();
    const QColor text = QColor::fromRgba(d.textColor);
    const QColor background = QColor::fromRgba(d.backgroundColor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Title bar.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAutoFillBackground(true);
    QPalette bpal = bar->palette();
    bpal.setColor(QPalette::Window, background);
    bar->setPalette(bpal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    auto *back = new EditorIconButton(editorIcon(QStringLiteral("arrow_back")), text, guestT(QStringLiteral("back")));
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] { cancel(); });
    row->addWidget(back);
    auto *title = new QLabel(translate(QStringLiteral("reorder_title")));
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(guestFont(20, 700));
    QPalette tpal = title->palette();
    tpal.setColor(QPalette::WindowText, text);
    title->setPalette(tpal);
    title->setAccessibleName(title->text());
    row->addWidget(title, 1);
    auto *reset = new EditorIconButton(editorIcon(QStringLiteral("undo")), text, translate(QStringLiteral("reset_order")));
    m_reset = reset;
    m_reset->setObjectName(QStringLiteral("reset"));
    connect(m_reset, &QAbstractButton::clicked, this, [this] { resetOrder(); });
    row->addWidget(m_reset);
    col->addWidget(bar);

    // The line above the list.
    m_line = new QLabel;
    m_line->setObjectName(QStringLiteral("countLine"));
    m_line->setTextFormat(Qt::PlainText);
    const AppTextStyle italic = appBodyTextItalic(d.textColor);
    m_line->setFont(italic.apply(font()));
    QPalette lpal = m_line->palette();
    lpal.setColor(QPalette::WindowText, italic.color);
    m_line->setPalette(lpal);
    m_line->setContentsMargins(16, 10, 16, 10);
    col->addWidget(m_line);

    // The list.
    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and the host stay unfilled so that the background drawn in the
    // page's paintEvent() shows behind the rows.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *host = new QWidget;
    host->setAutoFillBackground(false);
    auto *hostCol = new QVBoxLayout(host);
    hostCol->setContentsMargins(9, 4, 9, 8);
    QPointer<ImageReorderPage> self(this);
    // The rows are built from the pictures in their original order, so row index and picture index
    // agree. The guarded pointer turns the callback into a no-op once the page is gone.
    m_list = new ReorderList(m_doc.pictures, translate(QStringLiteral("default_image")), [self](int oldPos, int newPos) {
        if (self)
            self->onReorder(oldPos, newPos);
    });
    hostCol->addWidget(m_list);
    // Takes up the spare height, so a short list stays at the top.
    hostCol->addStretch(1);
    scroll->setWidget(host);
    // Repeated on purpose: QScrollArea::setWidget() turns the widget's background filling on.
    host->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    // Bottom bar: Cancel and, twice as wide, Save New Order.
    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto *brow = new QHBoxLayout(bottom);
    brow->setContentsMargins(16, 10, 16, 16);
    brow->setSpacing(12);
    auto *cancelButton = new ButtonWidget(translate(QStringLiteral("cancel")), [this] { cancel(); }, false);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setAccessibleName(cancelButton->text());
    cancelButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *saveButton = new ButtonWidget(translate(QStringLiteral("save_new_order")), [this] { saveNewOrder(); }, true);
    saveButton->setObjectName(QStringLiteral("save"));
    saveButton->setAccessibleName(saveButton->text());
    saveButton->setMaximumWidth(QWIDGETSIZE_MAX);
    saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    brow->addWidget(cancelButton, 1);
    brow->addWidget(saveButton, 2);
    col->addWidget(bottom);

    // Must come after the list, the reset button and the count line exist, since it updates all
    // three.
    refresh();
}

ImageReorderPage::~ImageReorderPage() = default;

void ImageReorderPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), getDecorationMain(design()));
}

// Order 2, 0, 1 gives the third picture, then the first, then the second; the document's own list
// is not touched.
QList<DocImageModel> ImageReorderPage::orderedPictures() const
{
    QList<DocImageModel> out;
    for (int i : m_order)
        out.append(m_doc.pictures.at(i));
    return out;
}

// Compares with the original order, not with the history of moves: a picture moved away and back
// again counts as unchanged.
bool ImageReorderPage::isOrderChanged() const
{
    for (int pos = 0; pos < m_order.size(); ++pos)
        if (m_order.at(pos) != pos)
            return true;
    return false;
}

// Moves the picture at oldPos to the gap newPos, which may equal the count, meaning after the
// last; other values out of range are ignored.
void ImageReorderPage::onReorder(int oldPos, int newPos)
{
    if (oldPos < 0 || oldPos >= m_order.size() || newPos < 0 || newPos > m_order.size())
        return;
    // Taking the picture out shifts the later ones down by one, so a gap beyond it shrinks too.
    // With 0, 1, 2, 3, the move (0, 3) inserts at 2 and gives 1, 2, 0, 3; the move (3, 1) needs no
    // correction and gives 0, 3, 1, 2.
    if (oldPos < newPos)
        --newPos;
    const int moved = m_order.takeAt(oldPos);
    m_order.insert(newPos, moved);
    refresh();
}

void ImageReorderPage::resetOrder()
{
    for (int pos = 0; pos < m_order.size(); ++pos)
        m_order[pos] = pos;
    refresh();
}

// Closes with a deep copy that has the new picture order and the present time as its published
// date; the page's own document keeps its values. There is no test for a changed order, so saving
// an untouched list still gives a new date.
void ImageReorderPage::saveNewOrder()
{
    DocModel copy = m_doc.deepCopy();
    copy.pictures = orderedPictures();
    copy.publishedDate = DateTime::nowLocal();
    MemoryDataProvider::instance().setInProgress(MemoryDataProvider::kInProgress);
    if (Navigator *nav = navigator())
        nav->pop(copy);
}

// Closes without a result, so the opener gets no document and the working order is dropped.
void ImageReorderPage::cancel()
{
    if (Navigator *nav = navigator())
        nav->pop();
}

// Each change of the order ends here, which keeps the list, the reset button and the count line in
// step. The reset button shows only while the order differs from the original.
void ImageReorderPage::refresh()
{
    m_list->setOrder(m_order);
    m_reset->setVisible(isOrderChanged());
    m_line->setText(translate(QStringLiteral("drag_to_reorder")) + QStringLiteral(" • ")
                    + QString::number(m_order.size()) + QLatin1Char(' ') + translate(QStringLiteral("images")));
    m_line->setAccessibleName(m_line->text());
}
