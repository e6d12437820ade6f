/*
 * Builds, measures and paints the small widgets of the vault screens. The tappable pieces hand
 * their action to GuestTappable and add their own outline, size and painting, with ink and focus
 * drawn last. The grid and the wrapping row report a height for a given width with the same
 * arithmetic that places their children, so a parent reserves the space that they then fill. The
 * question dialog gives its answer by popping the navigator with false or true. Texts are fixed on
 * construction, so another language needs new widgets.
 */
#include "app/pwd/pwd_widgets.h"

#include <algorithm>

#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/pwd_texts.h"
#include "ui_base/accessibility.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// At file scope: the resource initialiser is a global function.
static void initPwdResources()
{
    // A static local is initialised once, so the lambda runs on the first call and later calls
    // only pass the check. Q_INIT_RESOURCE matters when the resources come from a static library,
    // where their own initialiser may be left out of the program.
    static const bool done = [] {
        Q_INIT_RESOURCE(pwd_icons);
        return true;
    }();
    Q_UNUSED(done);
}

using guestcolor::withOpacity;

QIcon pwdIcon(const QString &name)
{
    // The resources must be registered before the exists() test below, which would otherwise not
    // find the icon.
    initPwdResources();
    const QString path = QStringLiteral(":/pwd/icons/%1.svg").arg(name);
    // An empty name would lead to ":/pwd/icons/.svg"; it gives a null icon like an unknown one, so
    // sharedIcon() is only asked for paths that exist.
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    return sharedIcon(path);
}

// -------------------------------------------------------------- PwdTypeCard

namespace {
// Used by shape() and paintEvent() alike, so that the tap outline matches the painted card.
constexpr qreal kCardRadius = 16;
constexpr int kCardPad = 16;
constexpr int kTypeIconBox = 44;
} // namespace

// Takes the code, colour, icon and translated texts out of `type` here and keeps no reference to
// it.
PwdTypeCard::PwdTypeCard(const GuestPalette &palette, const PwdType &type, std::function<void()> onTap,
                         QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_code(type.code), m_color(QColor::fromRgba(type.color))
{
    setIcon(pwdIcon(type.icon));
    const QString name = pwdTr(type.name);
    const QString description = pwdTr(type.description);
    setAccessibleName(name);
    setAccessibleDescription(description);
    setToolTip(description);
    setFixedHeight(cardHeight);
    setMinimumWidth(120);
    m_name = new GuestText(name, guestFont(15.5, 700), palette.text, 1.25, this);
    m_name->setObjectName(QStringLiteral("typeName"));
    // A name too long for one line takes a second one.
    m_name->setMaxLines(2);
    // The texts cover part of the card; letting mouse events through makes the whole card one
    // target.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_description = new GuestText(description, guestFont(13, 500), palette.textMuted, 1.3, this);
    m_description->setObjectName(QStringLiteral("typeDescription"));
    m_description->setMaxLines(2);
    m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath PwdTypeCard::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    return path;
}

// Places the two texts under the icon box, starting at 16 + 44 + 12 = 72. With a one-line name of
// 20 px, y becomes 96 and room is 150 - 96 - 8 = 46, so a 17-px description line fits twice. With
// a name of 40 px, room is 26 and one line is left.
void PwdTypeCard::resizeEvent(QResizeEvent *)
{
    const int w = width() - 2 * kCardPad;
    int y = kCardPad + kTypeIconBox + 12;
    const int nameH = m_name->heightForWidth(w);
    m_name->setGeometry(kCardPad, y, w, nameH);
    y += nameH + 4;
    // The description takes the lines left under the name, two at most,
    // the last cut with an ellipsis.
    const int room = height() - y - 8;
    // At least 1, because the next line divides by it.
    const int line = std::max(1, m_description->minimumSizeHint().height());
    m_description->setMaxLines(std::clamp(room / line, 1, 2));
    m_description->setGeometry(kCardPad, y, w, qMin(m_description->heightForWidth(w), room));
}

void PwdTypeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-px border on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(isHovered() ? withOpacity(m_color, 0.7) : m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
    const QRectF box(kCardPad, kCardPad, kTypeIconBox, kTypeIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_color, m_palette.isDark ? 0.22 : 0.14));
    p.drawRoundedRect(box, 12, 12);
    // The 24-px icon is centred by going back 12 from the box centre: 38 - 12 = 26 on both axes.
    guestDrawIcon(p, icon(), box.center() - QPointF(12, 12), 24, m_color);
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// -------------------------------------------------------------- PwdTypeGrid

namespace {
constexpr int kGridGap = 12;
} // namespace

void PwdTypeGrid::addCard(QWidget *card)
{
    // Placing at once gives a card added after the last resize its geometry without waiting for
    // another resize.
    append(card);
    place();
}

int PwdTypeGrid::columnsFor(int width)
{
    if (width >= 860)
        return 4;
    if (width >= 540)
        return 3;
    return 2;
}

int PwdTypeGrid::heightForWidth(int width) const
{
    const int cols = columnsFor(width);
    // Rounds up: 5 cards in 4 columns give (5 + 3) / 4 = 2 rows, which are 2 * 150 + 12 = 312 px
    // high. Without cards the height is 0, not a negative gap.
    const int rows = (int(m_items.size()) + cols - 1) / cols;
    return rows == 0 ? 0 : rows * PwdTypeCard::cardHeight + (rows - 1) * kGridGap;
}

QSize PwdTypeGrid::sizeHint() const { return QSize(860, heightForWidth(860)); }

void PwdTypeGrid::place()
{
    const int cols = columns();
    // The cell width stays fractional and both edges of a card are rounded, so rounding errors do
    // not add up along a row. For 601 px and 3 columns a cell is 192.33 wide; the cards span
    // 0-192, 204-397 and 409-601, with every gap still 12.
    const qreal cellW = (width() - (cols - 1) * kGridGap) / qreal(cols);
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / cols, col = i % cols;
        const int x = qRound(col * (cellW + kGridGap));
        const int x2 = qRound(col * (cellW + kGridGap) + cellW);
        m_items[i]->setGeometry(x, row * (PwdTypeCard::cardHeight + kGridGap), x2 - x, PwdTypeCard::cardHeight);
    }
}

// ------------------------------------------------------------ PwdChoiceChip

namespace {
constexpr int kChipH = 36;
constexpr int kChipPad = 14;
constexpr int kChipCheck = 16;
} // namespace

PwdChoiceChip::PwdChoiceChip(const GuestPalette &palette, const QString &label, bool selected,
                             std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_selected(selected)
{
    setText(label);
    setAccessibleName(label);
    // The selection is set on construction and has no setter, so a changed choice needs a new
    // chip.
    setAccessibleChecked(this, selected);
    setFixedHeight(kChipH);
}

QSize PwdChoiceChip::sizeHint() const
{
    const QFontMetricsF fm(guestFont(13.5, 600));
    // A 50-px label gives 28 + 50 + 2 = 80 px; selected, the check mark and its gap add 22, which
    // makes 102.
    const qreal w = kChipPad * 2 + fm.horizontalAdvance(m_label) + (m_selected ? kChipCheck + 6 : 0);
    return QSize(qCeil(w) + 2, kChipH);
}

QPainterPath PwdChoiceChip::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return path;
}

void PwdChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? m_palette.accent : m_palette.line, m_selected ? 1.5 : 1));
    p.setBrush(m_selected ? withOpacity(m_palette.accent, 0.16) : m_palette.surface);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    qreal x = kChipPad;
    if (m_selected) {
        guestDrawIcon(p, pwdIcon(QStringLiteral("check")), QPointF(x, (height() - kChipCheck) / 2.0), kChipCheck,
                      m_palette.accent);
        x += kChipCheck + 6;
    }
    p.setFont(guestFont(13.5, 600));
    p.setPen(m_palette.text);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// ------------------------------------------------------------------ PwdWrap

namespace {
constexpr int kWrapGap = 8;
} // namespace

// One routine both measures and places, so heightForWidth() cannot disagree with place(). At width
// 200, chips of 80, 80 and 60 px, each 36 high, put two on the first row; the third would end at
// 236 and wraps to y = 44, for a total of 80.
int PwdWrap::arrange(int width, bool apply) const
{
    int x = 0, y = 0, rowH = 0;
    for (QWidget *item : m_items) {
        const QSize s = item->sizeHint();
        const int w = qMin(s.width(), qMax(1, width));
        // An item at the start of a row stays there even if it does not fit, so no row is left
        // empty.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowH + kWrapGap;
            rowH = 0;
        }
        if (apply)
            item->setGeometry(x, y, w, s.height());
        x += w + kWrapGap;
        rowH = qMax(rowH, s.height());
    }
    return m_items.isEmpty() ? 0 : y + rowH;
}

int PwdWrap::heightForWidth(int width) const { return arrange(width, false); }

QSize PwdWrap::sizeHint() const { return QSize(400, heightForWidth(400)); }

QSize PwdWrap::minimumSizeHint() const { return QSize(100, kChipH); }


// -------------------------------------------------------------- PwdQuestion

PwdQuestion::PwdQuestion(const GuestPalette &palette, const QString &title, const QString &text,
                         const QString &cancelLabel, const QString &confirmLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pwdQuestion"));
    setMinimumWidth(360);
    setAccessibleName(title);
    // A plain QWidget paints no background of its own; this fills it with the Window colour set
    // below.
    setAutoFillBackground(true);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.card);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(10);
    auto *heading = new GuestText(title, guestFont(19, 750), palette.text, 1.25, this);
    heading->setObjectName(QStringLiteral("questionTitle"));
    col->addWidget(heading);
    auto *body = new GuestText(text, guestFont(14.5, 500), palette.textMuted, 1.4, this);
    body->setObjectName(QStringLiteral("questionText"));
    col->addWidget(body);
    col->addSpacing(12);
    auto *row = new GuestButtonRow(10);
    // The navigator is looked up on the click, because the dialog's content is built before it is
    // shown in one. Without a navigator the click does nothing.
    auto *cancel = new GuestSecondaryButton(palette, QIcon(), cancelLabel, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(false);
    });
    cancel->setObjectName(QStringLiteral("questionCancel"));
    cancel->setAccessibleName(cancelLabel);
    auto *confirm = new GuestPrimaryButton(palette, confirmLabel, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(true);
    });
    confirm->setObjectName(QStringLiteral("questionConfirm"));
    confirm->setAccessibleName(confirmLabel);
    confirm->setColor(palette.error);
    confirm->setTextColor(QColor(Qt::white));
    row->addButton(cancel, 1);
    row->addButton(confirm, 0);
    col->addLayout(row);
}
