/*
 * Builds the parts that document editing screens are put together from: painted buttons, a status
 * line, a message bar, a wrapping layout, text counts and the question asked before edits are
 * dropped. A screen takes its column from editorScreenColumn, adds an EditorTopBar to it and then
 * ties its text editor to the bar's tools with bindTextTools. Paste and clear edit the document
 * through a QTextCursor and report on an EditorSnack, which can hold an action that puts cleared
 * text back. Leaving runs through EditorLeave, which awaits askDiscard on the screen's Navigator
 * and pops the route if the answer is true. The waiting steps are coroutines, so objects used
 * after a wait are guarded by QPointer.
 */
#include "app/doc/doc_editor_kit.h"

#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_style.h"
#include "services/clipboard.h"
#include "ui_base/accessibility.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QVariantAnimation>

using guestcolor::withOpacity;

// At file scope: the resource initialiser is a global function.
static void initEditorIcons()
{
    // The function-local static runs the lambda on the first call only, so later icon lookups skip
    // the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(doc_editor_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon editorIcon(const QString &name)
{
    initEditorIcons();
    const QString path = QStringLiteral(":/doc_editor/icons/%1.svg").arg(name);
    // An unknown name ends here with a null QIcon, so sharedIcon is asked only for paths that
    // exist in the resources.
    if (!QFile::exists(path))
        return QIcon();
    return sharedIcon(path);
}

// ---- counts ----

namespace {
// White space as regular expressions (and the counts' readers) know it:
// Unicode spaces, line ends and the byte-order mark.
bool isWordSeparator(QChar c)
{
    // U+FEFF is a format character to Unicode, not a space, so isSpace() alone would count a lone
    // byte-order mark as a word.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Pictographs that a zero-width joiner glues to the character before it.
bool isPictograph(char32_t cp)
{
    // Tested on whole code points, so callers must join surrogate pairs first: the first range
    // lies above U+FFFF and no single QChar can reach it.
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2300 && cp <= 0x23FF)
           || (cp >= 0x2B00 && cp <= 0x2BFF);
}
} // namespace

int countWords(const QString &text)
{
    // Counts the steps from separator to non-separator, so leading, trailing and repeated spaces
    // add nothing: " a  b" steps into a word at 'a' and again at 'b', giving 2. Going by UTF-16
    // unit is enough, since surrogate halves are not separators and stay inside their word.
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool sep = isWordSeparator(c);
        if (!sep && !inWord)
            ++words;
        inWord = !sep;
    }
    return words;
}

int countGraphemes(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Walks the boundaries Qt reports and counts one character at each, except where a boundary
    // splits a joined emoji. For U+1F469 U+200D U+1F4BB (5 UTF-16 units), a boundary at 3 follows
    // the joiner and precedes a pictograph, so it is skipped; the one at 5 counts, giving 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype last = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (at == last)
            continue;
        // An emoji sequence joined by U+200D stays one character.
        if (at < text.size() && text.at(at - 1).unicode() == 0x200D) {
            // Pairs the unit after the joiner with the one behind it; the null QChar keeps the
            // read inside the string when that unit is the last. The result is used only if the
            // first unit is a high surrogate, otherwise the unit is the code point itself.
            const char32_t next = QChar::surrogateToUcs4(text.at(at), at + 1 < text.size() ? text.at(at + 1) : QChar());
            const char32_t cp = text.at(at).isHighSurrogate() ? next : text.at(at).unicode();
            if (isPictograph(cp))
                continue;
        }
        // A joiner at the very end of the text, or before something other than a pictograph,
        // reaches this point and closes its character as usual.
        ++count;
        last = at;
    }
    return count;
}

// ---- icon button ----

EditorIconButton::EditorIconButton(const QIcon &icon, const QColor &color, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setIcon(icon);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    // Tab focus only: a mouse click leaves the keyboard focus where it was, for instance in the
    // text being edited.
    setFocusPolicy(Qt::TabFocus);
}

void EditorIconButton::enterEvent(QEnterEvent *e)
{
    // The hover state is kept by hand because paintEvent draws everything itself; update() is what
    // makes the change visible.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void EditorIconButton::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// The round backdrop shows for an enabled button that is pressed, hovered or focused, stronger
// while pressed (0.16 against 0.08). It is also the sole focus mark, so dropping hasFocus() would
// hide where the keyboard is. The 22 px icon is centred: (40 - 22) / 2 leaves 9 px on each side.
void EditorIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? m_color : withOpacity(m_color, 0.3);
    if (isEnabled() && (isDown() || m_hovered || hasFocus())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, isDown() ? 0.16 : 0.08));
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    guestDrawIcon(p, icon(), QPointF((width() - 22) / 2.0, (height() - 22) / 2.0), 22, color);
}

// ---- done button ----

EditorDoneButton::EditorDoneButton(const GuestPalette &palette, const QIcon &icon, const QString &label,
                                   QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_icon(icon), m_label(label), m_spin(new QVariantAnimation(this))
{
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // Loops without end, one turn in 900 ms, until updateSpin stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void EditorDoneButton::setButtonIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

// The size hint depends on this flag, so updateGeometry() has to tell the surrounding layout to
// ask for it again; a repaint alone would keep the old width.
void EditorDoneButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

// Changes the drawing alone: the button stays enabled and still emits clicked while the arc turns,
// so the owner decides what a press means then.
void EditorDoneButton::setBusy(bool busy)
{
    m_busy = busy;
    updateSpin();
    update();
}

void EditorDoneButton::setFaded(bool faded)
{
    m_faded = faded;
    update();
}

// The one place that starts or stops the animation. It runs while the button is both busy and
// visible, so a busy button that is hidden causes no repaints; setBusy, showEvent and hideEvent
// all call it, as each can change one of the two conditions.
void EditorDoneButton::updateSpin()
{
    const bool run = m_busy && isVisible();
    if (run && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!run)
        m_spin->stop();
}

void EditorDoneButton::showEvent(QShowEvent *e)
{
    QAbstractButton::showEvent(e);
    // Picks up a busy state that was set while the button was hidden.
    updateSpin();
}

void EditorDoneButton::hideEvent(QHideEvent *e)
{
    QAbstractButton::hideEvent(e);
    updateSpin();
}

// Left margin 16, icon 20, gap 8, label, right margin 18: a label 50 px wide gives 112. paintEvent
// places the icon and label with the same numbers and the same font, so change both together or
// the label gets cut.
QSize EditorDoneButton::sizeHint() const
{
    if (m_compact)
        return QSize(44, 40);
    const QFontMetrics fm(guestFont(14.5, 700));
    return QSize(16 + 20 + 8 + fm.horizontalAdvance(m_label) + 18, 40);
}

void EditorDoneButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_faded)
        p.setOpacity(0.45);
    // Inset by 1 px because the focus ring is stroked 2 px wide along this outline and would
    // otherwise lose its outer half at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? m_palette.button.darker(110) : m_palette.button);
    p.drawRoundedRect(box, 12, 12);
    const qreal iconX = m_compact ? (width() - 20) / 2.0 : 16;
    const QRectF iconBox(iconX, (height() - 20) / 2.0, 20, 20);
    if (m_busy) {
        p.setPen(QPen(m_palette.onButton, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree and turns counter-clockwise for positive
        // angles, so the minus sign makes the arc run clockwise. At m_angle 90 it starts at -1440,
        // the six o'clock point, and spans three quarters of the circle.
        p.drawArc(iconBox.adjusted(2, 2, -2, -2), int(-m_angle * 16), 270 * 16);
    } else {
        guestDrawIcon(p, m_icon, iconBox.topLeft(), 20, m_palette.onButton);
    }
    if (!m_compact) {
        p.setPen(m_palette.onButton);
        p.setFont(guestFont(14.5, 700));
        p.drawText(QRectF(iconBox.right() + 8, 0, width() - iconBox.right() - 8, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    if (hasFocus()) {
        // Back to full opacity, so the focus ring stays clear on a faded button.
        p.setOpacity(1);
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 12, 12);
    }
}

// ---- change line ----

EditorChangeLine::EditorChangeLine(const GuestPalette &palette, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_fade(new QVariantAnimation(this))
{
    setFixedHeight(18);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
}

void EditorChangeLine::setState(bool on, const QString &text)
{
    // The first call just sets the state without a fade, as there is nothing to fade from; later
    // calls fade when the on flag flips, not when the text alone changes.
    const bool changed = m_set && on != m_on;
    m_on = on;
    m_set = true;
    m_text = text;
    setAccessibleName(text);
    // When Motion::duration gives 0 the new state appears at once at full opacity.
    if (changed && Motion::duration(180) > 0) {
        m_fade->stop();
        m_fade->setDuration(180);
        m_fade->start();
    } else {
        m_opacity = 1;
    }
    update();
}

void EditorChangeLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? m_palette.accent : withOpacity(m_palette.textSoft, 0.5));
    // The 7 px dot is centred in the height, 5.5 px from the top of the 18 px line; the text
    // starts at 13, which leaves a 6 px gap, and is cut with an ellipsis to the width left.
    p.drawEllipse(QRectF(0, (height() - 7) / 2.0, 7, 7));
    p.setPen(m_on ? m_palette.textMuted : m_palette.textSoft);
    p.setFont(guestFont(12.5, 500));
    p.drawText(QRectF(13, 0, width() - 13, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 13));
}

// ---- floating message ----

EditorSnack::EditorSnack(QWidget *screen)
    : QWidget(screen), m_label(new QLabel(this)), m_actionButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("editorSnack"));
    // A notice: an alert named by its message, announced as it shows.
    setAccessibleRole(this, QAccessible::AlertMessage);
    // paintEvent draws the rounded background itself, so no style sheet background is wanted
    // beneath it.
    setAttribute(Qt::WA_StyledBackground, false);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(guestFont(14, 500));
    m_actionButton->setObjectName(QStringLiteral("snackAction"));
    m_actionButton->setFlat(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    m_actionButton->setFont(guestFont(14, 700));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(m_label, 1);
    row->addWidget(m_actionButton);
    connect(m_actionButton, &QPushButton::clicked, this, [this] {
        // The order matters: dismiss() clears m_action, so the action is moved out first. It runs
        // last because it may show a message of its own, which a later dismiss() would take away.
        std::function<void()> action = std::move(m_action);
        dismiss();
        guestInvoke(action);
    });
    // The snack floats outside the screen's layout, so it watches the screen for resizes to keep
    // its place.
    screen->installEventFilter(this);
    hide();
}

QString EditorSnack::message() const
{
    return m_label->text();
}

void EditorSnack::showMessage(const QString &message, bool error, int ms, const QString &actionLabel,
                              std::function<void()> action)
{
    // Drops the old action and makes the old timer stale before anything new is set.
    dismiss();
    const GuestPalette palette = guestPalette();
    m_error = error;
    m_label->setText(message);
    m_label->setAccessibleName(message);
    setAccessibleName(message);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, error ? QColor(Qt::white) : palette.text);
    m_label->setPalette(pal);
    m_action = std::move(action);
    m_actionButton->setVisible(!actionLabel.isEmpty());
    m_actionButton->setText(actionLabel);
    m_actionButton->setAccessibleName(actionLabel);
    m_actionButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; }")
                                      .arg((error ? QColor(Qt::white) : palette.link).name()));
    const quint64 generation = ++m_generation;
    // Placed after the texts are set, since the height depends on them, and before show(), since
    // the event filter skips a hidden snack.
    place();
    show();
    raise();
    // A message with an action outlives its time until it is used or replaced.
    if (actionLabel.isEmpty()) {
        Delay::after(ms, this, [this, generation] {
            if (generation == m_generation)
                dismiss();
        });
    }
}

void EditorSnack::dismiss()
{
    // Also outdates a timer still pending for the message being removed.
    ++m_generation;
    m_action = nullptr;
    hide();
}

void EditorSnack::place()
{
    QWidget *screen = parentWidget();
    if (!screen)
        return;
    // At most 560 px wide, with 16 px free on each side of a narrow screen: a width of 400 gives
    // 368 at x 16, a width of 1000 gives 560 at x 220. The height follows from how the text wraps
    // at that width, with 48 as the minimum.
    const int w = std::min(560, screen->width() - 32);
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry((screen->width() - w) / 2, screen->height() - h - 20, w, std::max(h, 48));
}

bool EditorSnack::eventFilter(QObject *watched, QEvent *event)
{
    // Observes without consuming: the resize still reaches the screen.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void EditorSnack::paintEvent(QPaintEvent *)
{
    const GuestPalette palette = guestPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_error ? Qt::NoPen : QPen(palette.line, 1));
    p.setBrush(m_error ? palette.error : palette.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- flow layout ----

EditorFlowLayout::EditorFlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

EditorFlowLayout::~EditorFlowLayout()
{
    // The layout owns its items, so it deletes them here; takeAt(0) returns null once the list is
    // empty. Widgets inside the items belong to their parent widget and are not deleted by this.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void EditorFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *EditorFlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // give null and not assert.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *EditorFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int EditorFlowLayout::heightForWidth(int width) const
{
    // A dry run of the same code that places the items, so the height reported and the height used
    // follow the same wrapping rules.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize EditorFlowLayout::sizeHint() const
{
    return minimumSize();
}

// The widest and the tallest minimum among the items plus margins, not their sum, because items
// can wrap to one per line. sizeHint() gives the same value; the real height comes from
// heightForWidth().
QSize EditorFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void EditorFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Places items left to right and returns the total height, margins included; items are moved only
// when `apply` is set. With width 100, spacing 8 and three items of 40 x 20, the first two start
// at x 0 and 48; the third would end at 136, so it goes to x 0, y 28, and the height is 48. Only
// the position and width of `rect` matter, which is why heightForWidth can pass a height of 0.
int EditorFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to it; the floor of 1 keeps the width positive
        // when the area has none.
        QSize hint = item->sizeHint().boundedTo(QSize(std::max(area.width(), 1), QWIDGETSIZE_MAX));
        // A wrapping line of text takes a row of its own, as high as its
        // lines need there (its own hint is a narrow guess that cuts it).
        if (const auto *label = qobject_cast<const QLabel *>(item->widget()); label && label->wordWrap()) {
            // Ends a line already begun, so the label starts at the left edge. The label then
            // fills the full width, which makes the item after it wrap by the usual test.
            if (x > area.x()) {
                x = area.x();
                y += lineHeight + m_vSpacing;
                lineHeight = 0;
            }
            hint = QSize(std::max(area.width(), 1), label->heightForWidth(std::max(area.width(), 1)));
        }
        int next = x + hint.width() + m_hSpacing;
        // The trailing gap does not count against the width, and QRect::right() is the last pixel
        // inside, hence the + 1. Asking for lineHeight > 0 keeps the first item of a line from
        // wrapping, which would only add an empty gap.
        if (next - m_hSpacing > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            next = x + hint.width() + m_hSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = next;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

// ---- discard dialog ----

namespace {
// The body of the discard question. It holds no answer itself: each button pops the dialog's route
// with a bool, which askDiscard receives from showDialog.
class DiscardContent : public QWidget {
public:
    explicit DiscardContent(const DiscardTexts &texts)
    {
        setObjectName(QStringLiteral("discardDialog"));
        const GuestPalette palette = guestPalette();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 22, 24, 18);
        col->setSpacing(12);
        QLabel *title = guestTextLabel(texts.title, guestFont(19, 800), palette.text);
        title->setObjectName(QStringLiteral("discardTitle"));
        col->addWidget(title);
        QLabel *text = guestTextLabel(texts.text, guestFont(14.5, 400), palette.textMuted);
        text->setObjectName(QStringLiteral("discardText"));
        col->addWidget(text);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        auto *keep = new QPushButton(texts.keepEditing);
        keep->setObjectName(QStringLiteral("keepEditing"));
        keep->setAccessibleName(texts.keepEditing);
        keep->setFlat(true);
        keep->setCursor(Qt::PointingHandCursor);
        keep->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 14px; font-weight: 600; }")
                                .arg(palette.link.name()));
        auto *discard = new QPushButton(texts.discard);
        discard->setObjectName(QStringLiteral("discard"));
        discard->setAccessibleName(texts.discard);
        discard->setCursor(Qt::PointingHandCursor);
        discard->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; "
                           "padding: 8px 16px; font-weight: 700; }")
                .arg(palette.error.name()));
        row->addWidget(keep);
        row->addWidget(discard);
        col->addLayout(row);
        // The Navigator is looked up at the click, as the widget has no parent yet while it is
        // being constructed.
        QObject::connect(keep, &QPushButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop(false);
        });
        QObject::connect(discard, &QPushButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop(true);
        });
        // The keyboard starts on the choice that loses nothing.
        keep->setFocus();
    }
};
} // namespace

QCoro::Task<bool> askDiscard(QWidget *from, const DiscardTexts &texts)
{
    Navigator *nav = Navigator::of(from);
    // With no Navigator the question cannot be shown, and false keeps the edits.
    if (!nav)
        co_return false;
    DialogOptions options;
    options.maxWidth = 440;
    options.background = guestPalette().card;
    const std::optional<bool> answer = co_await nav->showDialog<bool>(new DiscardContent(texts), options);
    // A dialog closed without a button leaves the optional empty, which counts as keep editing.
    co_return answer.value_or(false);
}

// ---- the editor frame ----

namespace {
constexpr int kPastedMs = 2000;
constexpr int kClearedMs = 4000;
} // namespace

QVBoxLayout *editorScreenColumn(QWidget *screen)
{
    // A plain QWidget does not paint its palette's Window colour unless this is set.
    screen->setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, palette.background);
    pal.setColor(QPalette::WindowText, palette.text);
    screen->setPalette(pal);

    // Installs itself as the screen's layout, so the screen must not have one already.
    auto *col = new QVBoxLayout(screen);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return col;
}

void addEditorShortcuts(QWidget *screen, std::function<void()> submit, std::function<void()> cancel)
{
    // On macOS Qt swaps the two modifiers, CTRL meaning Command and META the Control key, so
    // registering both covers either key there.
    for (const QKeySequence &seq : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto *s = new QShortcut(seq, screen);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied into each shortcut because two of them need it, while `cancel` has one user and
        // can be moved. Both must hold a callable, as calling an empty std::function throws.
        QObject::connect(s, &QShortcut::activated, screen, [submit] { submit(); });
    }
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, screen, [cancel = std::move(cancel)] { cancel(); });
}

EditorTopBar::EditorTopBar(const GuestPalette &palette, const Options &options, const EditorLookup &t,
                           std::function<void()> onClose, std::function<void()> onDone)
    : m_palette(palette)
{
    setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(options.textTools ? 6 : 8);
    auto *close = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.text, t(options.closeKey));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(guestFont(17, 700));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, palette.text);
    m_title->setPalette(titlePalette);
    m_title->setText(options.title);
    m_title->setAccessibleName(options.title);
    // Ignoring the title's own width keeps a long title from forcing the bar wider; the label
    // takes what the stretch gives it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's text gets replaced by a cut version, so the whole title is kept here for cutting
    // it anew.
    m_fullTitle = options.title;
    m_title->installEventFilter(this);
    titles->addWidget(m_title);
    m_changeLine = new EditorChangeLine(palette);
    m_changeLine->setObjectName(QStringLiteral("changeLine"));
    titles->addWidget(m_changeLine);
    row->addLayout(titles, 1);
    // The four tools are made together or not at all; without textTools their pointers, and what
    // the accessors return, stay null.
    if (options.textTools) {
        m_undo = new EditorIconButton(editorIcon(QStringLiteral("undo")), palette.text, t(QStringLiteral("undo")));
        m_undo->setObjectName(QStringLiteral("undo"));
        m_redo = new EditorIconButton(editorIcon(QStringLiteral("redo")), palette.text, t(QStringLiteral("redo")));
        m_redo->setObjectName(QStringLiteral("redo"));
        m_paste = new EditorIconButton(editorIcon(QStringLiteral("paste")), palette.text, t(QStringLiteral("paste_clipboard")));
        m_paste->setObjectName(QStringLiteral("paste"));
        m_clear = new EditorIconButton(editorIcon(QStringLiteral("clear_text")), palette.text, t(QStringLiteral("clear")));
        m_clear->setObjectName(QStringLiteral("clear"));
    }
    m_done = new EditorDoneButton(palette, editorIcon(QStringLiteral("check")), t(options.doneKey));
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] { onDone(); });
    if (options.textTools) {
        for (QWidget *w : {static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_redo),
                           static_cast<QWidget *>(m_paste), static_cast<QWidget *>(m_clear)})
            row->addWidget(w);
        row->addSpacing(6);
    }
    row->addWidget(m_done);
}

bool EditorTopBar::eventFilter(QObject *watched, QEvent *event)
{
    // Cuts from m_fullTitle and not from the label's current text, so a label that grows again
    // gets its lost letters back.
    if (watched == m_title && event->type() == QEvent::Resize)
        m_title->setText(QFontMetrics(m_title->font()).elidedText(m_fullTitle, Qt::ElideRight, m_title->width()));
    return QWidget::eventFilter(watched, event);
}

void EditorTopBar::addTo(QVBoxLayout *column)
{
    column->addWidget(this);
    column->addWidget(guestRule(m_palette.line));
}

void EditorTopBar::bindTextTools(QPlainTextEdit *editor, std::function<void()> paste, std::function<void()> clear)
{
    // Checking one tool is enough, since all four are created in the same branch.
    if (!m_undo)
        return;
    connect(m_undo, &QAbstractButton::clicked, editor, &QPlainTextEdit::undo);
    connect(m_redo, &QAbstractButton::clicked, editor, &QPlainTextEdit::redo);
    connect(m_paste, &QAbstractButton::clicked, this, [paste = std::move(paste)] { paste(); });
    connect(m_clear, &QAbstractButton::clicked, this, [clear = std::move(clear)] { clear(); });
    connect(editor, &QPlainTextEdit::undoAvailable, m_undo, &QWidget::setEnabled);
    connect(editor, &QPlainTextEdit::redoAvailable, m_redo, &QWidget::setEnabled);
    // The signals report changes only, so the starting state is set by hand and fits an editor
    // with no history yet. Bind once per bar: a second call would connect the clicks again and
    // undo two steps at a time.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
}

void pasteIntoEditor(QPlainTextEdit *editor, EditorSnack *snack, const EditorLookup &t, int emptyMs)
{
    const QString clip = Clipboard::instance().text();
    if (clip.isEmpty()) {
        snack->showMessage(t(QStringLiteral("clipboard_empty")), true, emptyMs);
        return;
    }
    // textCursor() returns a copy. Inserting through it edits the document and replaces any
    // selection, as one more undoable step, but the visible cursor moves past the pasted text only
    // with setTextCursor().
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(clip);
    editor->setTextCursor(cursor);
    editor->setFocus(Qt::OtherFocusReason);
    snack->showMessage(t(QStringLiteral("text_pasted")), false, kPastedMs);
}

void clearEditor(QPlainTextEdit *editor, EditorSnack *snack, const EditorLookup &t)
{
    // Taken before the removal, for the snack's undo action to restore.
    const QString kept = editor->toPlainText();
    const QTextCursor before = editor->textCursor();
    // Anchor and position are kept apart so that a selection made backwards, say anchor 5 and
    // position 2, comes back in the same direction.
    const int anchor = before.anchor();
    const int position = before.position();
    QTextCursor all = editor->textCursor();
    all.select(QTextCursor::Document);
    // Removing through a cursor keeps the editor's undo history, which QPlainTextEdit::clear()
    // would wipe.
    all.removeSelectedText();
    editor->setTextCursor(all);
    editor->setFocus(Qt::OtherFocusReason);
    // The action can wait on the snack for a long time, so it checks that the editor still exists
    // before touching it.
    QPointer<QPlainTextEdit> target(editor);
    snack->showMessage(t(QStringLiteral("text_cleared")), false, kClearedMs, t(QStringLiteral("undo")),
                       [target, kept, anchor, position] {
                           if (!target)
                               return;
                           // Selects the whole document first, so anything typed since the
                           // clearing is replaced by the kept text, not mixed with it.
                           QTextCursor c = target->textCursor();
                           c.select(QTextCursor::Document);
                           c.insertText(kept);
                           // The first call sets anchor and position together, the second moves
                           // the position alone, which rebuilds the selection. Both are capped at
                           // the text's length, as setPosition rejects a place beyond the end.
                           c.setPosition(std::min<int>(anchor, int(kept.size())));
                           c.setPosition(std::min<int>(position, int(kept.size())), QTextCursor::KeepAnchor);
                           target->setTextCursor(c);
                           target->setFocus(Qt::OtherFocusReason);
                       });
}

// Made a child of the screen, so it is destroyed along with it and m_screen stays valid for as
// long as this object lives.
EditorLeave::EditorLeave(Page *screen, EditorLookup t) : QObject(screen), m_screen(screen), m_t(std::move(t)) {}

void EditorLeave::leave(bool changed)
{
    if (!changed) {
        if (Navigator *nav = m_screen->navigator())
            nav->pop();
        return;
    }
    // The task is not awaited: the coroutine goes on by itself after leave() has returned.
    askThenPop();
}

// Asks without looking at a changed flag, so the caller must already know that there are edits to
// lose.
void EditorLeave::ask()
{
    askThenPop();
}

QCoro::Task<void> EditorLeave::askThenPop()
{
    // A second Esc or close press while the dialog is open ends here, so questions do not stack
    // up.
    if (m_asking)
        co_return;
    m_asking = true;
    // The screen, and this object with it, may be destroyed during the wait; no member may be
    // touched after it until `self` is checked.
    QPointer<EditorLeave> self(this);
    // A local of the coroutine, so it lives on in its frame across the wait and the reference
    // given to askDiscard stays valid.
    const DiscardTexts texts{m_t(QStringLiteral("discard_title")), m_t(QStringLiteral("discard_text")),
                             m_t(QStringLiteral("keep_editing")), m_t(QStringLiteral("discard"))};
    const bool discard = co_await askDiscard(m_screen, texts);
    if (!self)
        co_return;
    // Reset before the answer is looked at, so that the question can be asked again after keep
    // editing.
    m_asking = false;
    if (!discard)
        co_return;
    // pop() takes off the top route, so if another one has come up over the screen meanwhile,
    // popping would remove the wrong one.
    if (Navigator *nav = m_screen->navigator(); nav && nav->top() == m_screen)
        nav->pop();
}
