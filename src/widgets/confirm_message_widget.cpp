/*
 * Builds and runs a full-page question: a centred card with a picture, title, message and two
 * buttons, inside a scroll area for small windows. The constructor creates the widgets once and
 * arrange() then sets margins, card width and button stacking, again at each resize. Buttons and
 * keys end in confirm(), which calls the stored callback, or in the navigator, which takes the
 * page away. Palette and button labels are read at construction, so a later change of design or
 * language does not reach an open page.
 */
#include "widgets/confirm_message_widget.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "widgets/assets.h"
#include "widgets/common_widgets.h"
#include "guest/guest_ui/guest_scroll_bar.h"

namespace {

constexpr int pictureHeight = 72;

// The card: fill, one-pixel border and corner radius 24. Its shadow is
// painted by the page's content behind it (the buttons inside carry
// graphics effects of their own, which cannot nest).
class ConfirmCard : public QWidget
{
public:
    // The card keeps its own copy of the palette; `danger` only swaps the border for a faint one
    // in the error colour.
    ConfirmCard(const GuestPalette &palette, bool danger) : m_palette(palette), m_danger(danger) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        p.fillPath(path, m_palette.card);
        p.setPen(QPen(m_danger ? guestcolor::withOpacity(m_palette.error, 0.35) : m_palette.line, 1));
        p.drawPath(path);
    }

private:
    GuestPalette m_palette;
    bool m_danger;
};

// The scrolling content: paints the card's shadow, black at 0.35 on a dark
// palette and 0.08 on a light one, 12 px down, blur 30.
class ConfirmContent : public QWidget
{
public:
    explicit ConfirmContent(bool dark) : m_dark(dark) {}
    // The pointer turns null when the card is destroyed, and paintEvent tests it before reading
    // the geometry.
    QPointer<QWidget> card;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!card)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The alpha values are the opacities times 255: 0.35 gives 89 and 0.08 gives 20.
        guestPaintBoxShadow(p, QRectF(card->geometry()), 24, QColor(0, 0, 0, m_dark ? 89 : 20), 30, 0, QPointF(0, 12));
    }

private:
    bool m_dark;
};
} // namespace

const QList<LabelModel> &ConfirmMessageWidget::labelsEN()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<LabelModel> rows = labelRows({{"cancel", "Cancel"}, {"ok", "OK"}});
    return rows;
}

const QList<LabelModel> &ConfirmMessageWidget::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({{"cancel", "Annuler"}, {"ok", "OK"}});
    return rows;
}

const QList<LabelModel> &ConfirmMessageWidget::labelsES()
{
    static const QList<LabelModel> rows = labelRows({{"cancel", "Cancelar"}, {"ok", "Aceptar"}});
    return rows;
}

QString ConfirmMessageWidget::translate(const QString &key)
{
    // The language is read at each call.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

ConfirmMessageWidget::ConfirmMessageWidget(const QString &title, const QString &message, bool danger,
                                           std::optional<QString> confirmLabel, const QString &imageAsset,
                                           std::function<void()> onConfirm, QWidget *parent)
    : Page(parent), m_palette(guestPalette()), m_danger(danger), m_onConfirm(std::move(onConfirm))
{
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that the page paints all its pixels, so paintEvent must go on filling the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_scroll = new QScrollArea(this);
    guestThinScrollBars(m_scroll, guestPalette());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // The scroll area must not take the focus, or Return and Escape would not go to the page
    // first.
    m_scroll->setFocusPolicy(Qt::NoFocus);

    auto *content = new ConfirmContent(m_palette.isDark);
    content->setAutoFillBackground(false);
    m_outer = new QVBoxLayout(content);
    m_outer->addStretch(1);

    m_card = new ConfirmCard(m_palette, danger);
    content->card = m_card;
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setSpacing(0);

    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    const QPixmap logo = assetPixmap(imageAsset);
    // Without a picture the label stays empty but keeps its fixed 72 px, so the text below does
    // not move.
    if (!logo.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // Scaled to device pixels, then marked with the ratio: 72 px at ratio 2 is an image 144
        // pixels high, shown sharp at 72.
        QPixmap scaled = logo.scaledToHeight(qRound(pictureHeight * dpr), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        m_picture->setPixmap(scaled);
    }
    m_picture->setFixedHeight(pictureHeight);
    m_cardLayout->addWidget(m_picture);
    m_cardLayout->addSpacing(18);

    m_title = new TextBlockWidget(title, guestFont(21, 800, -0.3), 1.25, danger ? m_palette.error : m_palette.text);
    m_cardLayout->addWidget(m_title);
    m_cardLayout->addSpacing(12);
    m_message = new TextBlockWidget(message, guestFont(15, 400), 1.5, m_palette.textMuted);
    m_cardLayout->addWidget(m_message);
    m_cardLayout->addSpacing(24);

    // Only an absent label falls back to "ok"; an empty string that was passed is used as it is.
    m_confirm = new GuestPrimaryButton(m_palette, confirmLabel.value_or(translate(QStringLiteral("ok"))),
                                       [this] { confirm(); });
    if (danger) {
        m_confirm->setColor(m_palette.error);
        m_confirm->setTextColor(QColor(Qt::white));
    } else {
        m_confirm->setButtonIcon(guestIcon(QStringLiteral("check")));
    }
    m_cancel = new GuestSecondaryButton(m_palette, widgetIcon(QStringLiteral("close")), translate(QStringLiteral("cancel")),
                                        [this] { cancel(); });
    m_buttons = new QWidget;
    m_buttonRow = new GuestButtonRow(12, m_buttons);
    m_buttonRow->addButton(m_cancel, 1);
    m_buttonRow->addButton(m_confirm, 0);
    QSizePolicy rowPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the card's layout ask the row for its height at a given width, which changes when the
    // buttons stack.
    rowPolicy.setHeightForWidth(true);
    m_buttons->setSizePolicy(rowPolicy);
    m_cardLayout->addWidget(m_buttons);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Stretches on both sides of the card centre it, as those of m_outer do vertically.
    row->addStretch(1);
    row->addWidget(m_card);
    row->addStretch(1);
    m_outer->addLayout(row);
    m_outer->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget() makes the content fill its background: the page paints it.
    content->setAutoFillBackground(false);

    resize(800, 600);
    // A widget not yet shown gets its resize event only when it is shown, so the first arrangement
    // is made directly.
    arrange();
}

void ConfirmMessageWidget::confirm()
{
    // Does not close the page itself; what follows is up to the callback.
    guestInvoke(m_onConfirm);
}

void ConfirmMessageWidget::cancel()
{
    // The button does what it says at the first press: the page closes even
    // while a notice shows (which stays, over the page below). Escape is the
    // navigator's back action, which closes a notice first.
    Navigator *nav = Navigator::of(this);
    // pop() takes away the top page, so this page must be on top or another one would be closed.
    if (nav && nav->isOnTop(this))
        nav->pop();
}

// Fits margins, padding and card width to the current width. It must run after the constructor has
// made the layouts, the card and the button row.
void ConfirmMessageWidget::arrange()
{
    const int w = width();
    const bool compact = w < compactBelow;
    const int margin = compact ? 16 : 32;
    // Room around the card for its shadow (blur 30, 12 down).
    m_outer->setContentsMargins(margin, compact ? 24 : 40, margin, compact ? 40 : 56);
    const int pad = compact ? 22 : 30;
    m_cardLayout->setContentsMargins(pad, pad, pad, pad);
    // With margins of 16 a page 360 wide gives a card of 328, or cardMaxWidth if that is less; the
    // card does not go below 200.
    m_card->setFixedWidth(qMax(200, qMin(cardMaxWidth, w - 2 * margin)));

    m_arranged = true;
    m_compact = compact;
    // Side by side and equally wide while both labels fit whole, else the
    // confirmation above the cancel button; always stacked when compact.
    m_buttonRow->setAlwaysStacked(compact);
    m_buttonRow->setSpacing(compact ? 10 : 12);
}

void ConfirmMessageWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_palette.background);
}

void ConfirmMessageWidget::resizeEvent(QResizeEvent *)
{
    // The scroll area is in no layout, so it is made to fill the page by hand.
    m_scroll->setGeometry(rect());
    arrange();
}

void ConfirmMessageWidget::showEvent(QShowEvent *)
{
    // The page takes the focus itself so that Return and Escape work without a click first.
    setFocus(Qt::OtherFocusReason);
}

void ConfirmMessageWidget::keyPressEvent(QKeyEvent *e)
{
    // Enter on the number pad carries the keypad modifier; masking it lets that key count as a
    // plain one.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        confirm();
        e->accept();
        return;
    }
    // The key is accepted even when no navigator is found, so it does not travel on to a parent
    // widget.
    if (mods == Qt::NoModifier && e->key() == Qt::Key_Escape) {
        if (Navigator *nav = Navigator::of(this))
            nav->back();
        e->accept();
        return;
    }
    Page::keyPressEvent(e);
}
