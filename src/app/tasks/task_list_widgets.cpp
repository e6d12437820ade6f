/*
 * Paints the small widgets around a task list, such as pills, chips, a search field, a switch and
 * sort rows, and looks up their icons. The sums in each size method repeat the offsets that the
 * matching paintEvent draws at, so the two have to change together. Painting runs from back to
 * front: fill and border, then the base class's ink where it is used, then icon and text, with the
 * focus mark of tappable widgets last. Taps run the callback given at construction; chips and sort
 * rows leave their selection to the caller, while the switch flips itself before it reports.
 */
#include "app/tasks/task_list_widgets.h"

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/accessibility.h"
#include "ui_base/motion.h"
#include "ui_base/shared_icon.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using guestcolor::mix;
using guestcolor::withOpacity;

// At file scope: the resource initialiser is a global function.
static void initTaskIcons()
{
    // The function-local static runs the registration once, on the first call, however many icons
    // are asked for. Q_INIT_RESOURCE is needed when the icons are linked in from a static library,
    // where nothing else would pull the resource in.
    static const bool done = [] {
        Q_INIT_RESOURCE(task_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon taskIcon(const QString &name)
{
    // Has to come before the exists() check, which would otherwise miss resources that are not
    // registered yet.
    initTaskIcons();
    const QString path = QStringLiteral(":/tasks/icons/%1.svg").arg(name);
    // An unknown name gives a null icon instead of one that points at a missing file; callers can
    // test it with isNull(), as TaskChoiceChip does to reserve no icon space.
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

QString taskGroupIcon(TaskGroup2 g)
{
    // There is no default branch, so a compiler that checks enum switches can report a group added
    // later without an icon. The return after the switch covers a value outside the cases. The
    // strings are names for taskIcon().
    switch (g) {
    case TaskGroup2::overdue:
        return QStringLiteral("clock");
    case TaskGroup2::upcoming:
        return QStringLiteral("calendar");
    case TaskGroup2::blocked:
        return QStringLiteral("block");
    case TaskGroup2::noDate:
        return QStringLiteral("event_busy");
    case TaskGroup2::completed:
        return QStringLiteral("check_circle");
    case TaskGroup2::closed:
        return QStringLiteral("archive");
    }
    return {};
}


namespace {
QPainterPath stadium(const QRectF &r)
{
    // A corner radius of half the height turns both ends into half circles: a 28 px high shape
    // gets a radius of 14.
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}
} // namespace

// ------------------------------------------------------------------ statistics pill

TaskStatPill::TaskStatPill(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &text,
                           QWidget *parent)
    : QWidget(parent), m_palette(palette), m_icon(icon), m_color(color), m_text(text)
{
    // The font goes first because sizeHint() measures the text with font(); set later, the fixed
    // size would belong to the default font.
    setFont(guestFont(13, 600));
    setAccessibleName(text);
    setFixedSize(sizeHint());
}

QSize TaskStatPill::sizeHint() const
{
    // Left margin 10, icon 14, gap 6, the text, right margin 12. The first three add up to 30, the
    // x at which paintEvent starts the text.
    return QSize(10 + 14 + 6 + QFontMetrics(font()).horizontalAdvance(m_text) + 12, 28);
}

void TaskStatPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres, so it stays sharp and is not
    // clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(m_color, 0.35), 1));
    p.setBrush(withOpacity(m_color, 0.14));
    p.drawPath(stadium(r));
    guestDrawIcon(p, m_icon, QPointF(10, (height() - 14) / 2.0), 14, m_color);
    p.setPen(m_palette.text);
    p.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// ------------------------------------------------------------------ search field

TaskSearchField::TaskSearchField(const GuestPalette &palette, QLineEdit *edit, const QString &clearTooltip,
                                 bool showHint, QWidget *parent)
    : SearchField(palette, edit,
                  SearchFieldLook{48, QMargins(42, 4, 8, 4), 4, 14, 34, 14, palette.line, palette.surface, true,
                                  taskIcon(QStringLiteral("search")), taskIcon(QStringLiteral("close"))},
                  clearTooltip, parent),
      m_showHint(showHint)
{
    auto *hint = new QLabel(QStringLiteral("Ctrl K"));
    hint->setObjectName(QStringLiteral("shortcutHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(guestFont(12, 600));
    hint->setContentsMargins(8, 3, 8, 3);
    // HexArgb keeps the alpha of the palette colours in the style sheet; the default colour name
    // would drop it and draw them opaque.
    hint->setStyleSheet(QStringLiteral("QLabel{color:%1;border:1px solid %2;border-radius:6px;}")
                            .arg(palette.textMuted.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    m_hint = hint;
    row()->addWidget(hint, 0, Qt::AlignVCenter);
    connect(edit, &QLineEdit::textChanged, this, &TaskSearchField::follow);
    // textChanged reports later edits only, so a box that already holds text needs this first call
    // to get the right button and hint.
    follow();
}

bool TaskSearchField::isHintShown() const
{
    // isVisibleTo() tells whether the hint would show once this field does, so the answer is also
    // right before the window is on screen. isVisible() would be false until then.
    return m_hint->isVisibleTo(this);
}

void TaskSearchField::follow()
{
    // The clear button and the shortcut hint exclude each other: text shows the button, an empty
    // box shows the hint if it was asked for. A missing edit counts as empty.
    const bool empty = !edit() || edit()->text().isEmpty();
    clearButton()->setVisible(!empty);
    m_hint->setVisible(empty && m_showHint);
}

// ------------------------------------------------------------------ filter button

TaskFilterButton::TaskFilterButton(const GuestPalette &palette, const QString &word, bool highlighted, int badge,
                                   std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_word(word), m_highlighted(highlighted), m_badge(badge)
{
    setFont(guestFont(14.5, 600));
    setFixedSize(sizeHint());
}

QSize TaskFilterButton::sizeHint() const
{
    // Without a word the 8 px gap after the icon goes too, leaving an icon-only button 54 px wide.
    const int text = m_word.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(m_word) + 8;
    // Padding 14, icon 20, word with its gap, padding 14, and 6 px on the right for the badge to
    // overhang. A 50 px word gives 14 + 20 + 58 + 14 + 6 = 112. The room is kept without a badge
    // as well, so the box has the same size either way.
    return QSize(14 + 20 + text + 14 + 6, 48);
}

QPainterPath TaskFilterButton::shape() const
{
    // The visible box without the badge's overhang: 4 px stay free at the top and 6 at the right.
    // It must equal the box in paintEvent().
    return rounded(QRectF(0.5, 4.5, width() - 7, height() - 5), 14);
}

void TaskFilterButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 4.5, width() - 7, height() - 5);
    const QColor content = m_highlighted ? m_palette.accent : m_palette.text;
    p.setPen(QPen(m_highlighted ? withOpacity(m_palette.accent, 0.6) : m_palette.line, 1));
    p.setBrush(m_highlighted ? mix(m_palette.surface, m_palette.accent, 0.16) : m_palette.surface);
    p.drawPath(rounded(box, 14));
    paintInk(p, content);
    guestDrawIcon(p, taskIcon(QStringLiteral("tune")), QPointF(box.left() + 14, box.center().y() - 10), 20, content);
    if (!m_word.isEmpty()) {
        p.setPen(content);
        p.drawText(QRectF(box.left() + 42, box.top(), box.width() - 42, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_word);
    }
    // Zero or less means no badge. The circle sits in the top right corner of the widget, half
    // over the box, and its 2 px ring in the background colour separates the two. The 1 px inset
    // keeps that ring inside the 20 px square.
    if (m_badge > 0) {
        const QRectF dot(width() - 20, 0, 20, 20);
        p.setPen(QPen(m_palette.background, 2));
        p.setBrush(m_palette.accent);
        p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        p.setPen(m_palette.onButton);
        p.setFont(guestFont(11, 800));
        p.drawText(dot, Qt::AlignCenter, QString::number(m_badge));
    }
    paintFocus(p);
}

// ------------------------------------------------------------------ group chip

TaskGroupChip::TaskGroupChip(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &label,
                             int count, bool selected, bool wasSelected, std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_icon(icon), m_color(color), m_label(label), m_count(count),
      m_selected(selected), m_progress(selected ? 1 : 0)
{
    setFont(guestFont(13.5, selected ? 700 : 500));
    setAccessibleName(label);
    setAccessibleChecked(this, selected);
    setFixedSize(sizeHint());
    // A chip built with a selection that differs from wasSelected fades from the old look to the
    // new one. Equal states, or a motion duration of zero, leave it at the final look that the
    // initialiser list set.
    if (selected != wasSelected && Motion::duration(animationMs) > 0) {
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(wasSelected ? 1.0 : 0.0);
        m_anim->setEndValue(selected ? 1.0 : 0.0);
        m_anim->setDuration(Motion::duration(animationMs));
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            update();
        });
        // The initialiser list has already put the progress at the end state, so it goes back to
        // the old one before the run starts.
        m_progress = wasSelected ? 1 : 0;
        m_anim->start();
    }
}

void TaskGroupChip::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // The bubble may need another width for the new number, so the chip is measured again and not
    // just repainted.
    setFixedSize(sizeHint());
    update();
}

QSize TaskGroupChip::sizeHint() const
{
    // The label is measured at weight 700 even when it is drawn at 500, so selecting a chip does
    // not change its width and shift its neighbours.
    const QFontMetrics fm(guestFont(13.5, 700));
    // The number plus 6 px on each side, at least 22 px in the sum below: a 7 px digit gives 19
    // and is raised to 22, a 21 px number gives 33. paintEvent() repeats this formula.
    const int bubble = QFontMetrics(guestFont(11.5, 700)).horizontalAdvance(QString::number(m_count)) + 12;
    return QSize(12 + 16 + 7 + fm.horizontalAdvance(m_label) + 8 + qMax(22, bubble) + 8, 36);
}

QPainterPath TaskGroupChip::shape() const
{
    return stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TaskGroupChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border grows to 1.5 px when selected; an inset of half that keeps it inside the widget
    // through the whole fade.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // k runs from 0 (not selected) to 1 (selected) and drives border, fill and bubble together.
    // Halfway, at 0.5, the border is 1.25 px wide and the bubble's opacity is 0.27.
    const qreal k = m_progress;
    p.setPen(QPen(mix(m_palette.line, m_color, k), 1 + 0.5 * k));
    p.setBrush(mix(m_palette.surface, mix(m_palette.surface, m_color, 0.18), k));
    p.drawPath(stadium(r));
    paintInk(p, m_palette.text);
    guestDrawIcon(p, m_icon, QPointF(12, (height() - 16) / 2.0), 16, m_color);
    p.setFont(font());
    p.setPen(m_palette.text);
    const int labelW = QFontMetrics(font()).horizontalAdvance(m_label);
    p.drawText(QRectF(35, 0, labelW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    const QFont bubbleFont = guestFont(11.5, 700);
    const QString n = QString::number(m_count);
    const qreal bw = qMax(22, QFontMetrics(bubbleFont).horizontalAdvance(n) + 12);
    // Placed from the right edge, so the spare width of a label drawn at the lighter weight falls
    // between label and bubble.
    const QRectF bubble(width() - 8 - bw, (height() - 20) / 2.0, bw, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_color, 0.22 + 0.1 * k));
    p.drawPath(stadium(bubble));
    p.setFont(bubbleFont);
    p.setPen(m_palette.text);
    p.drawText(bubble, Qt::AlignCenter, n);
    paintFocus(p);
}

// ------------------------------------------------------------------ filter tag

TaskFilterTag::TaskFilterTag(const GuestPalette &palette, const QString &text, const QString &closeTooltip,
                             std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_text(text)
{
    setFont(guestFont(13, 600));
    setAccessibleName(text);
    auto *close = new GuestIconButton(palette, taskIcon(QStringLiteral("close")), 14, palette.textMuted, 26,
                                      closeTooltip, std::move(onClose), this);
    close->setObjectName(QStringLiteral("tagClose"));
    // The tag's text is part of the name, so that a screen reader can tell the close buttons of
    // several tags apart.
    close->setAccessibleName(closeTooltip + QStringLiteral(" ") + text);
    m_close = close;
    // Only the height is fixed. A layout may narrow the tag down to the 80 px of
    // minimumSizeHint(), and paintEvent() then shortens the text.
    setFixedHeight(32);
}

QSize TaskFilterTag::sizeHint() const
{
    return QSize(12 + QFontMetrics(font()).horizontalAdvance(m_text) + 4 + 28, 32);
}

QSize TaskFilterTag::minimumSizeHint() const
{
    return QSize(80, 32);
}

void TaskFilterTag::resizeEvent(QResizeEvent *)
{
    // No layout holds the button, so each resize places it again: 4 px from the right edge, and 3
    // px from the top to centre 26 in 32.
    m_close->setGeometry(width() - 30, 3, 26, 26);
}

void TaskFilterTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(m_palette.accent, 0.45), 1));
    p.setBrush(mix(m_palette.surface, m_palette.accent, 0.12));
    p.drawPath(stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    p.setPen(m_palette.text);
    // Takes 12 px on the left and 32 on the right for the button. At the width of sizeHint()
    // exactly the text's width remains: 100 px of text gives a 144 px tag, and 144 - 44 = 100, so
    // nothing is cut.
    const QRectF text(12, 0, width() - 12 - 32, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, int(text.width())));
}

// ------------------------------------------------------------------ section heading

TaskSectionHeading::TaskSectionHeading(const GuestPalette &palette, const QString &label, int count, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_label(label), m_count(count)
{
    setAccessibleName(label + QStringLiteral(" ") + QString::number(count));
}

void TaskSectionHeading::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // The spoken name contains the count and would go stale without this. The size needs no
    // update, since paintEvent() places the bubble from the measured text.
    setAccessibleName(m_label + QStringLiteral(" ") + QString::number(count));
    update();
}

void TaskSectionHeading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = guestFont(12.5, 800, 0.8);
    p.setFont(f);
    p.setPen(m_palette.textMuted);
    const QString upper = m_label.toUpper();
    const int w = QFontMetrics(f).horizontalAdvance(upper);
    // Everything hangs from this baseline, 12 px above the bottom edge, so extra height becomes
    // space above the heading.
    const qreal baseY = height() - 12;
    p.drawText(QPointF(2, baseY), upper);
    const QFont cf = guestFont(12, 700);
    const QString n = QString::number(m_count);
    const qreal cw = QFontMetrics(cf).horizontalAdvance(n) + 14;
    const QRectF bubble(w + 10, baseY - 14, cw, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_palette.textMuted, 0.16));
    p.drawPath(stadium(bubble));
    p.setFont(cf);
    p.setPen(m_palette.textMuted);
    p.drawText(bubble, Qt::AlignCenter, n);
    p.setPen(QPen(m_palette.line, 1));
    // The line fills what is left of the width, at the bubble's middle, and moves along when the
    // label or number gets wider.
    p.drawLine(QPointF(bubble.right() + 10, bubble.center().y()), QPointF(width(), bubble.center().y()));
}

// ------------------------------------------------------------------ choice chip

TaskChoiceChip::TaskChoiceChip(const GuestPalette &palette, const QString &label, bool selected,
                               std::function<void()> onTap, const QIcon &icon, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_icon(icon), m_selected(selected)
{
    setAccessibleName(label);
    // A tap must not toggle the button's own checked state; the selection comes from the
    // constructor and setSelected(), and is passed to accessibility separately.
    setCheckable(false);
    setAccessibleChecked(this, selected);
    setFixedSize(sizeHint());
}

void TaskChoiceChip::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleChecked(this, selected);
    update();
}

QSize TaskChoiceChip::sizeHint() const
{
    const int icon = m_icon.isNull() ? 0 : 16 + 6;
    // Measured at weight 700 for both states, which is why setSelected() only has to repaint. A 60
    // px label with an icon gives 14 + 22 + 60 + 14 = 110.
    return QSize(14 + icon + QFontMetrics(guestFont(13.5, 700)).horizontalAdvance(m_label) + 14, 34);
}

QPainterPath TaskChoiceChip::shape() const
{
    return stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TaskChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_selected ? QPen(Qt::NoPen) : QPen(m_palette.line, 1));
    p.setBrush(m_selected ? m_palette.button : m_palette.surface);
    p.drawPath(stadium(r));
    paintInk(p, m_selected ? m_palette.onButton : m_palette.text);
    qreal x = 14;
    if (!m_icon.isNull()) {
        guestDrawIcon(p, m_icon, QPointF(x, (height() - 16) / 2.0), 16,
                      m_selected ? m_palette.onButton : m_palette.textMuted);
        x += 22;
    }
    p.setFont(guestFont(13.5, m_selected ? 700 : 500));
    p.setPen(m_selected ? m_palette.onButton : m_palette.text);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    paintFocus(p);
}

// ------------------------------------------------------------------ switch

TaskSwitch::TaskSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onChanged, QWidget *parent)
    : GuestTappable(palette, {}, parent), m_on(on), m_onChanged(std::move(onChanged))
{
    setAccessibleChecked(this, on);
    // The base gets an empty action and the real one is set here, because it works on this
    // object's members. The state is flipped before the callback runs, so the callback receives
    // the new value and may still put the switch back with setOn().
    setAction([this] {
        m_on = !m_on;
        setAccessibleChecked(this, m_on);
        update();
        if (m_onChanged)
            m_onChanged(m_on);
    });
    setFixedSize(sizeHint());
}

void TaskSwitch::setOn(bool on)
{
    // Does not call m_onChanged, so a caller can set the state from its own data without being
    // notified of its own change.
    m_on = on;
    setAccessibleChecked(this, on);
    update();
}

QPainterPath TaskSwitch::shape() const
{
    return stadium(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void TaskSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_on ? QPen(Qt::NoPen) : QPen(m_palette.line, 1));
    p.setBrush(m_on ? m_palette.accent : withOpacity(m_palette.textMuted, 0.25));
    p.drawPath(stadium(track));
    // The knob keeps 3 px to the track above and below: in a widget 30 px high the track is 28 and
    // the knob 22. The same 3 px separate it from the left or right end.
    const qreal d = track.height() - 6;
    const qreal x = m_on ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? m_palette.onButton : m_palette.card);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    paintFocus(p);
}

// ------------------------------------------------------------------ sort row

TaskSortRow::TaskSortRow(const GuestPalette &palette, const QString &label, const QString &info, bool selected,
                         Arrow arrow, std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_info(info), m_selected(selected),
      m_arrow(arrow), m_infoBlock(info, guestFont(12, 400), 1.35, Qt::AlignLeft)
{
    setAccessibleChecked(this, selected);
    setAccessibleName(label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Layouts ask for heightForWidth() only when the policy says so; without this the row would
    // not grow when its info text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize TaskSortRow::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize TaskSortRow::minimumSizeHint() const
{
    return QSize(160, 48);
}

int TaskSortRow::heightForWidth(int width) const
{
    int h = 48;
    // The label's height is taken at weight 700, so selection does not change the row's height.
    // The info wraps in the width minus 48 for the radio column and 44 for the arrow column, which
    // is reserved even without an arrow: a 320 px row leaves 228.
    if (!m_info.isEmpty())
        h = 14 + QFontMetrics(guestFont(14.5, 700)).height() + 2 + int(m_infoBlock.layout(width - 48 - 44)) + 12;
    return h;
}

QPainterPath TaskSortRow::shape() const
{
    return rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
}

void TaskSortRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? withOpacity(m_palette.accent, 0.55) : m_palette.line, 1));
    p.setBrush(m_selected ? mix(m_palette.surface, m_palette.accent, 0.14) : m_palette.surface);
    p.drawPath(rounded(r, 12));
    paintInk(p, m_palette.text);
    // Radio mark.
    const QRectF radio(16, m_info.isEmpty() ? (height() - 18) / 2.0 : 15, 18, 18);
    p.setPen(QPen(m_selected ? m_palette.accent : m_palette.textMuted, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(radio.adjusted(1, 1, -1, -1));
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.accent);
        p.drawEllipse(radio.adjusted(5, 5, -5, -5));
    }
    const QFont lf = guestFont(14.5, m_selected ? 700 : 500);
    p.setFont(lf);
    p.setPen(m_palette.text);
    const qreal textX = 48;
    if (m_info.isEmpty()) {
        p.drawText(QRectF(textX, 0, width() - textX - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    } else {
        const qreal lh = QFontMetrics(lf).height();
        p.drawText(QRectF(textX, 13, width() - textX - 44, lh), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        // heightForWidth() may have last laid out this shared block for another width, such as the
        // 320 of sizeHint(), so it is wrapped again for the real one before drawing.
        m_infoBlock.layout(width() - textX - 44);
        m_infoBlock.draw(p, QPointF(textX, 13 + lh + 2), m_palette.textSoft);
    }
    if (m_arrow != Arrow::none)
        guestDrawIcon(p, taskIcon(m_arrow == Arrow::up ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down")),
                      QPointF(width() - 34, (height() - 20) / 2.0), 20, m_palette.accent);
    paintFocus(p);
}
