/*
 * Builds and paints the small widgets of the authenticator screens, from chips, tiles and cards to
 * the step header and the confirmation row. Constructors take finished texts and colours and lay
 * out child widgets; the paint handlers then draw the frame behind them, or the whole content
 * where a widget has no children. Clicks leave through the callbacks handed to the constructors,
 * so no widget here copies, navigates or stores anything itself. Several sizes appear once in the
 * layout or size hint and again in the painting, and such pairs must change together.
 */
#include "app/twofactor/twofactor_widgets.h"

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/motion.h"
#include "widgets/qr_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using guestcolor::withOpacity;

namespace {
constexpr int kBarsMs = 300;

QFont monoFont(qreal px, int weight)
{
    QFont f = guestFont(px, weight, 0.6);
    // Replaces the family guestFont chose and keeps its size and weight. The names are tried in
    // order, and the style hint below steers the fallback when none is installed.
    f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Consolas"), QStringLiteral("Menlo"),
                   QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

QLabel *selectableLabel(const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown character by character.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(font);
    QPalette pal = label->palette();
    // Both roles carry the colour, so it holds whichever of them the label draws with.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    label->setAccessibleName(text);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

void paintCard(QPainter &p, const QRectF &r, const GuestPalette &pal, const QColor &fill, const QColor &border)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the middle of the 1 px border on pixel centres: the line stays
    // sharp and is not cut off at the widget's edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    Q_UNUSED(pal);
}

// Children laid out left to right, wrapping onto new rows.
class CodeFlowBox : public QWidget
{
public:
    explicit CodeFlowBox(int spacing, QWidget *parent = nullptr) : QWidget(parent), m_spacing(spacing)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void add(QWidget *w)
    {
        // The box becomes the owner; m_items just remembers the order. Reparenting also hides a
        // widget, so one added after the box is on screen would need its own show().
        w->setParent(this);
        m_items.append(w);
        updateGeometry();
    }
    const QList<QWidget *> &items() const { return m_items; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same walk that positions the children, so the height promised to the
    // parent layout matches the rows resizeEvent makes.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        int w = 0;
        for (QWidget *item : m_items)
            w = qMax(w, item->sizeHint().width());
        // The final width is not known yet, so the height is worked out for 300 px, or for the
        // widest child if that is more.
        return QSize(w, heightForWidth(qMax(w, 300)));
    }
    // Lets the surrounding layout narrow the box freely; the children wrap instead of forcing the
    // card wider.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Walks the children with x as the next free place, y as the top of the row and `row` as its
    // tallest child so far. With spacing 8 and three children of 100 x 30 in a width of 220, two
    // fit at x 0 and 108, the third wraps to y 38, and the height is 68.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, row = 0;
        for (QWidget *item : m_items) {
            const QSize s = item->sizeHint();
            // The test for x > 0 keeps a child wider than the box at the start of its row; without
            // it, even the first child would wrap and leave a gap above.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += row + m_spacing;
                row = 0;
            }
            if (apply)
                item->setGeometry(x, y, s.width(), s.height());
            x += s.width() + m_spacing;
            row = qMax(row, s.height());
        }
        return m_items.isEmpty() ? 0 : y + row;
    }
    int m_spacing;
    QList<QWidget *> m_items;
};

// One backup code in its small box.
class CodeBox : public QWidget
{
public:
    CodeBox(const GuestPalette &palette, const QString &code, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 12, 7);
        m_label = selectableLabel(code, monoFont(14, 600), palette.text);
        m_label->setObjectName(QStringLiteral("code"));
        row->addWidget(m_label);
        setAccessibleName(code);
    }
    // The label is the one place that holds the code, so this answers what is really shown.
    QString code() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(m_palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    GuestPalette m_palette;
    QLabel *m_label;
};
} // namespace

// ---- hero emblem ---------------------------------------------------------------------------------

HeroEmblem::HeroEmblem(const QIcon &icon, int px, QWidget *parent) : QWidget(parent), m_icon(icon), m_px(px)
{
    setFixedSize(px, px);
    // Clicks fall through to whatever lies beneath the emblem.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HeroEmblem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // White whatever the theme, so the emblem needs a coloured ground behind it.
    guestDrawIcon(p, m_icon, QPointF(0, 0), m_px, Qt::white);
}

// ---- chip -------------------------------------------------------------------------------------------

TwoFactorChip::TwoFactorChip(const GuestPalette &palette, const QIcon &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_icon(icon), m_text(text)
{
    setAccessibleName(text);
    setFixedHeight(34);
    // Maximum makes the size hint the upper limit: the chip does not stretch, but it may shrink,
    // and paintEvent then shortens the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize TwoFactorChip::sizeHint() const
{
    const QFontMetricsF fm(guestFont(13.5, 600));
    // Left margin 14, icon 16 and gap 8 add up to the 38 where paintEvent starts the text. The
    // last 16 is the right margin.
    return QSize(int(std::ceil(14 + 16 + 8 + fm.horizontalAdvance(m_text) + 16)), 34);
}

void TwoFactorChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(withOpacity(m_palette.accent, 0.08));
    // A radius of half the height rounds the ends into full half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    guestDrawIcon(p, m_icon, QPointF(14, (height() - 16) / 2.0), 16, m_palette.accent);
    p.setFont(guestFont(13.5, 600));
    p.setPen(m_palette.text);
    // Keeps 14 on the right where the hint reserved 16, so rounding cannot cause an ellipsis at
    // full size: a text 100 px wide gives a chip of 154 and a text area of 102.
    const QRectF textRect(38, 0, width() - 38 - 14, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textRect.width())));
}

// ---- app tile --------------------------------------------------------------------------------------

AppTile::AppTile(const GuestPalette &palette, const QIcon &icon, const QString &name, const QString &description,
                 QWidget *parent)
    : QWidget(parent), m_palette(palette), m_name(name), m_description(description)
{
    setAccessibleName(name);
    setAccessibleDescription(description);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Aligned to the top so that the icon stays beside the name when the description wraps onto
    // more lines.
    row->addWidget(new GuestTintedIcon(icon, 24, palette.accent), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    auto *title = new GuestText(name, guestFont(15, 700), palette.text, 1.3);
    title->setObjectName(QStringLiteral("appName"));
    col->addWidget(title);
    auto *desc = new GuestText(description, guestFont(13.5, 400), palette.textMuted, 1.4);
    desc->setObjectName(QStringLiteral("appDescription"));
    col->addWidget(desc);
    // The stretch gives the texts the width left over by the icon, which is also the width they
    // wrap at.
    row->addLayout(col, 1);
}

void AppTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p, QRectF(rect()), m_palette, m_palette.surface, m_palette.line);
}

// ---- numbered row ---------------------------------------------------------------------------------

namespace {
class Marker : public QWidget
{
public:
    Marker(const GuestPalette &palette, const QString &marker, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_marker(marker)
    {
        // The fixed size lets the texts of rows stacked below each other start at the same x,
        // whatever their marker.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_palette.accent, 0.16));
        p.drawEllipse(QRectF(rect()));
        p.setPen(m_palette.accent);
        p.setFont(guestFont(12.5, 800));
        p.drawText(QRectF(rect()), Qt::AlignCenter, m_marker);
    }

private:
    GuestPalette m_palette;
    QString m_marker;
};
} // namespace

NumberedRow::NumberedRow(const GuestPalette &palette, const QString &marker, const QString &text, QWidget *parent)
    : QWidget(parent), m_marker(marker), m_text(text)
{
    // Joins both parts so that the row is announced as one sentence: marker "2" and text "Scan"
    // give "2. Scan". The text should come without its own number, or the number appears twice.
    setAccessibleName(marker + QStringLiteral(". ") + text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Marker(palette, marker), 0, Qt::AlignTop);
    auto *label = new GuestText(text, guestFont(14.5, 500), palette.text, 1.45);
    label->setObjectName(QStringLiteral("rowText"));
    row->addWidget(label, 1);
}

// ---- step header -------------------------------------------------------------------------------------

StepHeader::StepHeader(const GuestPalette &palette, const QString &backLabel, const QString &stepText, int n,
                       int fromStep, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_stepText(stepText), m_n(n), m_progress(n)
{
    setAccessibleName(stepText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *back = new GuestBackLink(palette, backLabel, std::move(onBack));
    back->setObjectName(QStringLiteral("stepBack"));
    m_back = back;
    row->addWidget(back, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    auto *label = new GuestText(stepText, guestFont(11.5, 800, 1.2), palette.textSoft);
    label->setObjectName(QStringLiteral("stepText"));
    row->addWidget(label, 0, Qt::AlignVCenter);
    // Keeps 88 px free for the bars, which are painted and so unknown to the layout: a gap of 12,
    // three bars of 22 and two gaps of 5. paintEvent has the same bar sizes and would draw over
    // the step text if they grew there alone.
    row->addSpacing(12 + 3 * 22 + 2 * 5);
    setMinimumHeight(30);
    // The bars fill from the step shown before (install: 1, connect: 2, backup: 3).
    const int from = fromStep >= 1 && fromStep <= 3 ? fromStep : n;
    // With reduced motion the time is 0 and no animation is made. m_progress already holds n from
    // the initialiser, so the bars are painted in their final state.
    const int ms = Motion::reducedMotion() ? 0 : Motion::duration(kBarsMs);
    if (from != n && ms > 0) {
        // Set back before the first paint, which would otherwise flash the finished bars before
        // the animation begins.
        m_progress = from;
        auto *anim = new QVariantAnimation(this);
        // Both ends must be qreal: between two ints the animation would deliver whole numbers and
        // the bars would jump.
        anim->setStartValue(qreal(from));
        anim->setEndValue(qreal(n));
        anim->setDuration(ms);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            update();
        });
        // The animation deletes itself at the end; as a child of the header it also goes with it
        // if the view closes sooner.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void StepHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal barW = 22, barH = 5, gap = 5;
    // The bars sit against the right edge, in the space the constructor left empty.
    const qreal left = width() - (3 * barW + 2 * gap);
    for (int i = 1; i <= 3; ++i) {
        // The part of bar i that is reached, used to blend its colour and not its width. At
        // progress 1.5 the first bar gives 1, the second 0.5, and the third is clamped from -0.5
        // to 0. Going back a step runs the same way in reverse.
        const qreal fill = std::clamp(m_progress - (i - 1), 0.0, 1.0);
        const QColor c = guestcolor::mix(m_palette.line, m_palette.accent, fill);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(left + (i - 1) * (barW + gap), (height() - barH) / 2.0, barW, barH), 2.5, 2.5);
    }
}

// ---- QR card -------------------------------------------------------------------------------------------

QrCard::QrCard(const QString &data, const QString &caption, QWidget *parent) : QWidget(parent), m_data(data)
{
    setAccessibleName(caption);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(12);
    auto *qr = new QrView(data, 184);
    qr->setObjectName(QStringLiteral("qr"));
    qr->setAccessibleName(caption);
    m_qr = qr;
    col->addWidget(qr, 0, Qt::AlignHCenter);
    // A fixed grey instead of a palette colour, because the card behind it is white in a dark
    // theme too.
    auto *label = new GuestText(caption, guestFont(13, 600), QColor(0x55, 0x5b, 0x66), 1.35);
    label->setAlignment(Qt::AlignHCenter);
    label->setObjectName(QStringLiteral("qrCaption"));
    col->addWidget(label);
}

void QrCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 24), 1));
    // White whatever the theme, since scanners rely on a light ground around the code.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// ---- key card ----------------------------------------------------------------------------------------

KeyCard::KeyCard(const GuestPalette &palette, const QString &caption, const QString &groupedKey,
                 const QString &copyTooltip, std::function<void()> onCopy, QWidget *parent)
    : QWidget(parent), m_palette(palette)
{
    setAccessibleName(caption);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(8);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *label = new GuestText(caption, guestFont(12.5, 700), palette.textSoft);
    label->setObjectName(QStringLiteral("keyCaption"));
    col->addWidget(label);
    // Shows the key in its groups, so text selected by hand includes the spaces. What the button
    // copies is up to `onCopy`, which is not given this text.
    m_key = selectableLabel(groupedKey, monoFont(15, 600), palette.text);
    m_key->setObjectName(QStringLiteral("key"));
    // The spaces between the groups are where a long key can break onto a new line.
    m_key->setWordWrap(true);
    col->addWidget(m_key);
    row->addLayout(col, 1);
    auto *copy = new GuestIconButton(palette, guestIcon(QStringLiteral("copy")), 20, palette.link, 42, copyTooltip,
                                     std::move(onCopy));
    copy->setObjectName(QStringLiteral("copyKey"));
    // The button shows just an icon, so its tooltip text doubles as the name for screen readers.
    copy->setAccessibleName(copyTooltip);
    m_copy = copy;
    row->addWidget(copy, 0, Qt::AlignVCenter);
}

QString KeyCard::shownKey() const
{
    return m_key->text();
}

void KeyCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p, QRectF(rect()), m_palette, m_palette.surface, m_palette.line);
}

// ---- backup codes --------------------------------------------------------------------------------

CodesCard::CodesCard(const GuestPalette &palette, const QString &title, const QString &copyAll,
                     const QStringList &codes, std::function<void()> onCopyAll, QWidget *parent)
    : QWidget(parent), m_palette(palette)
{
    setAccessibleName(title);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *label = new GuestText(title, guestFont(14.5, 700), palette.text);
    label->setObjectName(QStringLiteral("codesTitle"));
    // The title takes the free width, which pushes the copy link to the right edge.
    head->addWidget(label, 1, Qt::AlignVCenter);
    auto *link = new GuestLinkButton(palette, copyAll, std::move(onCopyAll), guestIcon(QStringLiteral("copy")), true);
    link->setObjectName(QStringLiteral("copyAll"));
    link->setAccessibleName(copyAll);
    m_copyAll = link;
    head->addWidget(link, 0, Qt::AlignVCenter);
    col->addLayout(head);
    auto *flow = new CodeFlowBox(8);
    flow->setObjectName(QStringLiteral("codes"));
    // One box for each entry, in the order given and with duplicates kept. An empty list leaves a
    // flow of height 0 under the title.
    for (const QString &code : codes)
        flow->add(new CodeBox(palette, code));
    m_flow = flow;
    col->addWidget(flow);
}

QStringList CodesCard::shownCodes() const
{
    QStringList out;
    // Neither cast is checked. They hold because the constructor makes m_flow a CodeFlowBox and
    // puts nothing but CodeBox widgets into it; another kind of child would have to be told apart
    // here.
    for (QWidget *w : static_cast<CodeFlowBox *>(m_flow)->items())
        out.append(static_cast<CodeBox *>(w)->code());
    return out;
}

void CodesCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p, QRectF(rect()), m_palette, m_palette.card, m_palette.line);
}

// ---- warning box -------------------------------------------------------------------------------------

WarningBox::WarningBox(const GuestPalette &palette, const QIcon &icon, const QString &title, const QString &text,
                       QWidget *parent)
    : QWidget(parent), m_palette(palette), m_title(title), m_text(text)
{
    // Without a title the text itself becomes the name, so the box is never announced without one
    // unless both are empty.
    setAccessibleName(title.isEmpty() ? text : title);
    setAccessibleDescription(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new GuestTintedIcon(icon, 22, palette.error), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    // Left out altogether when empty, as an empty line would still take up height and spacing
    // above the text.
    if (!title.isEmpty()) {
        auto *head = new GuestText(title, guestFont(15, 800), palette.error, 1.3);
        head->setObjectName(QStringLiteral("warningTitle"));
        col->addWidget(head);
    }
    auto *body = new GuestText(text, guestFont(14, 500), palette.text, 1.45);
    body->setObjectName(QStringLiteral("warningText"));
    col->addWidget(body);
    row->addLayout(col, 1);
}

void WarningBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fill and border are thin tints of the error colour, so the ground behind shows through and
    // the body text stays readable on it.
    paintCard(p, QRectF(rect()), m_palette, withOpacity(m_palette.error, 0.10), withOpacity(m_palette.error, 0.35));
}

// ---- confirmation row -----------------------------------------------------------------------------

ConfirmRow::ConfirmRow(const GuestPalette &palette, const QString &text, bool checked,
                       std::function<void(bool)> onToggled, QWidget *parent)
    : GuestTappable(palette, {}, parent)
{
    setCheckable(true);
    // The starting state is set while no action is installed, so it cannot reach `onToggled` as if
    // the member had ticked the box.
    setChecked(checked);
    setText(text);
    setAccessibleName(text);
    setAction([this, onToggled] {
        update();
        if (onToggled)
            onToggled(isChecked());
    });
    // A child label draws the text because it has to wrap; paintEvent below draws just the box,
    // the ink and the focus mark.
    m_label = new GuestText(text, guestFont(14.5, 500), palette.text, 1.4, this);
    // Presses on the text reach the row, so the whole width toggles it and not the box alone.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ConfirmRow::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QSize ConfirmRow::minimumSizeHint() const
{
    return QSize(120, 44);
}

int ConfirmRow::heightForWidth(int width) const
{
    // 48 is the label's left edge of 46 plus 2 on the right, and 20 is its margin of 10 above and
    // below, as in resizeEvent. At width 360 the label gets 312: a text 40 high makes a row of 60,
    // while one of 20 is raised to the minimum of 44.
    return qMax(44, m_label->heightForWidth(qMax(40, width - 48)) + 20);
}

QPainterPath ConfirmRow::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    return path;
}

void ConfirmRow::resizeEvent(QResizeEvent *e)
{
    GuestTappable::resizeEvent(e);
    // 46 is the box's left edge 12, its width 22 and a gap of 12; moving the box in paintEvent
    // means moving this too.
    m_label->setGeometry(46, 10, width() - 48, height() - 20);
}

void ConfirmRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ink goes beneath the box and the focus mark comes last, so neither hides the tick.
    paintInk(p, m_palette.text);
    const QRectF box(12, (height() - 22) / 2.0, 22, 22);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.accent);
        p.drawRoundedRect(box, 6, 6);
        QPen tick(m_palette.onButton, 2.4);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        // Measured from the box's top left corner, the tick runs from (5.5, 11.5) down to (9.5,
        // 15.5) and up to (17, 6.5).
        path.moveTo(box.left() + 5.5, box.center().y() + 0.5);
        path.lineTo(box.left() + 9.5, box.center().y() + 4.5);
        path.lineTo(box.right() - 5, box.top() + 6.5);
        // The accent brush is still set from the box; with it the open path would be filled as a
        // triangle.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        p.setPen(QPen(m_palette.textSoft, 2));
        p.setBrush(Qt::NoBrush);
        // The 2 px pen reaches 1 px beyond its path, so the inset gives the empty box the same
        // outer size as the filled one and it does not jump when toggled.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
    }
    paintFocus(p);
}
