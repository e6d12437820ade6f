/*
 * Builds labelled text inputs: a label row, a painted box holding the input, and an animated
 * message line below, with a password variant that adds show, copy, strength and generate
 * controls. GuestField chooses a line input or a multi-line one at construction and reaches it
 * through editor(). An edit passes the filters, updates m_lastText and ends in the caller's
 * onChanged, whereas setText() raises m_settingText and stays silent. Focus and error changes go
 * to GuestFieldBox::restyle(), which blends from the look now shown to the new one.
 * GuestPasswordField wraps a GuestField and rates the text it reports.
 */
#include "guest/guest_ui/guest_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <array>

#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/secure_random.h"
#include "services/clipboard.h"
#include "ui_base/accessibility.h"
#include "ui_base/motion.h"
#include "ui_base/paint_bands.h"
#include "ui_base/ui_helpers.h"

using guestcolor::mix;
using guestcolor::withOpacity;

// --- Filters ----------------------------------------------------------------

GuestInputFilter guestDigitsOnly()
{
    // Compares with the ASCII digits rather than asking QChar, which would also accept the digits
    // of other scripts. The old text plays no part.
    return [](const QString &, const QString &newText) {
        QString out;
        out.reserve(newText.size());
        for (QChar c : newText)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out.append(c);
        return out;
    };
}

GuestInputFilter guestLengthLimit(int max)
{
    // Lengths are in UTF-16 units. With a limit of 3, pasting "cde" after "ab" gives "abc", while
    // typing into a full "abc" returns the old text, so nothing at its end is pushed out by an
    // insertion in the middle.
    return [max](const QString &oldText, const QString &newText) {
        if (newText.size() <= max)
            return newText;
        if (oldText.size() >= max)
            return oldText; // already full: the edit is refused
        QString kept = newText.left(max);
        // A character of two UTF-16 units is kept whole or not at all.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        return kept;
    };
}

namespace {
// QLineEdit hands its validator the edited text; the validator keeps the
// text as it was before the edit for the filters.
class FilterValidator : public QValidator
{
public:
    // The validator is a child of the input and goes with it. m_last starts as the text already
    // there, so the first edit has a correct old text.
    FilterValidator(QLineEdit *edit, QList<GuestInputFilter> filters)
        : QValidator(edit), m_filters(std::move(filters)), m_last(edit->text())
    {
        // textChanged comes after validation, so during validate() m_last still holds the text
        // from before the edit. Text set by the program updates it too.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) { m_last = t; });
    }
    // Corrects rather than rejects: the input string is rewritten in place and the answer is
    // Acceptable whatever was typed, so the line input takes over the corrected text.
    State validate(QString &input, int &pos) const override
    {
        QString out = input;
        // The filters run in list order. Each sees the same old text but the output of the one
        // before it; an empty function is skipped.
        for (const GuestInputFilter &filter : m_filters)
            if (filter)
                out = filter(m_last, out);
        if (out != input) {
            // Keep the caret where the edit left it, as far as the text allows.
            const int removed = int(input.size() - out.size());
            input = out;
            // "12a" with the caret at 3 becomes "12": one character fewer, so the caret goes to 2.
            // If a filter made the text longer, the difference counts as 0 and the caret stays.
            pos = qBound(0, pos - qMax(0, removed), int(out.size()));
        }
        return Acceptable;
    }

private:
    QList<GuestInputFilter> m_filters;
    QString m_last;
};
} // namespace

void guestInstallFilters(QLineEdit *edit, QList<GuestInputFilter> filters)
{
    // setValidator() does not take ownership; the parent passed to the constructor does that.
    edit->setValidator(new FilterValidator(edit, std::move(filters)));
}

namespace {

// The caret of the kit's inputs is drawn in the palette's focus colour, so
// the inputs draw it themselves; this keeps its blink. The blink pauses,
// the caret shown, while its input is hidden (the window minimised keeps the
// focus but hides its widgets) and starts again when it shows.
class CaretBlink : public QObject
{
public:
    // Timer and timeout connection both belong to the owner widget. For the multi-line input the
    // owner is its viewport, as that is what the caret is painted on.
    explicit CaretBlink(QWidget *owner) : m_owner(owner), m_timer(new QTimer(owner))
    {
        QObject::connect(m_timer, &QTimer::timeout, owner, [this] {
            m_on = !m_on;
            m_owner->update();
        });
        owner->installEventFilter(this);
    }
    // Shows the caret at once and starts a fresh interval, so it stays solid while the member
    // types or moves it.
    void restart()
    {
        m_blinking = true;
        m_on = true;
        // The flash time covers one on and one off phase, so the timer gets half: 1000 ms toggles
        // every 500. Zero or less means no blinking, and the caret then stays on.
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0 && !Motion::instantForTests() && m_owner->isVisible())
            m_timer->start(flash / 2);
        else
            m_timer->stop();
        m_owner->update();
    }
    // Clears m_blinking as well, so a later Show event does not start the blink again for an input
    // that has lost the focus.
    void stop()
    {
        m_blinking = false;
        m_timer->stop();
        m_on = false;
        m_owner->update();
    }
    bool on() const { return m_on; }
    bool isTicking() const { return m_timer->isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Hide stops the timer but leaves m_blinking set; that flag is how Show knows that there
        // is a blink to resume.
        if (watched == m_owner && event->type() == QEvent::Hide)
            m_timer->stop();
        else if (watched == m_owner && event->type() == QEvent::Show && m_blinking)
            restart();
        // The filter just listens: the owner still gets its events.
        return false;
    }

private:
    QWidget *m_owner;
    QTimer *m_timer;
    bool m_on = false;
    bool m_blinking = false;
};

// The line input's style: hidden characters show as "•" and the input
// draws no caret of its own.
class GuestInputStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle *guestInputStyle()
{
    // One style is shared by the line inputs, because setStyle() takes no ownership. The
    // application object owns it, and QPointer turns null when it is destroyed, so a later call
    // makes a new one instead of using a dangling pointer.
    static QPointer<GuestInputStyle> style;
    if (!style) {
        style = new GuestInputStyle;
        style->setParent(qApp);
    }
    return style;
}

class GuestLineEdit : public QLineEdit
{
public:
    explicit GuestLineEdit(QWidget *parent) : QLineEdit(parent), m_blink(this)
    {
        setStyle(guestInputStyle());
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { m_blink.restart(); });
        // Needed beside the caret signal: the Delete key changes the text without moving the
        // caret.
        connect(this, &QLineEdit::textChanged, this, [this] { m_blink.restart(); });
    }
    QColor caretColor;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        QLineEdit::focusInEvent(e);
        m_blink.restart();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QLineEdit::focusOutEvent(e);
        m_blink.stop();
    }
    void paintEvent(QPaintEvent *e) override
    {
        QLineEdit::paintEvent(e);
        // m_on alone is not enough, as the caret signals restart the blink whether or not the
        // input has the focus.
        if (!hasFocus() || !m_blink.on() || hasSelectedText() || isReadOnly())
            return;
        const QRect r = cursorRect();
        QPainter p(this);
        // QLineEdit's rectangle merely includes the caret, so the 2-px bar is set around its
        // centre; GuestPlainEdit below uses the left edge.
        p.fillRect(QRectF(r.center().x() - 0.5, r.top(), 2, r.height()), caretColor);
    }

private:
    CaretBlink m_blink;
};

class GuestPlainEdit : public QPlainTextEdit
{
public:
    explicit GuestPlainEdit(QWidget *parent) : QPlainTextEdit(parent), m_blink(viewport())
    {
        // Switches off the edit's own caret, so that the one painted below is not doubled.
        setCursorWidth(0);
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { m_blink.restart(); });
    }
    QColor caretColor;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        QPlainTextEdit::focusInEvent(e);
        m_blink.restart();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        m_blink.stop();
    }
    void paintEvent(QPaintEvent *e) override
    {
        QPlainTextEdit::paintEvent(e);
        if (!hasFocus() || !m_blink.on() || textCursor().hasSelection() || isReadOnly())
            return;
        const QRect r = cursorRect();
        // The text area is a separate widget: cursorRect() is in viewport coordinates, and
        // painting has to happen there too.
        QPainter p(viewport());
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), caretColor);
    }

private:
    CaretBlink m_blink;
};

QFont monospaceFont(qreal px, int weight, qreal spacing)
{
    // Starts from the kit's font for size, weight and spacing and swaps the families, tried in
    // this order. The style hint steers the fallback when none of them is installed.
    QFont f = guestFont(px, weight, spacing);
    f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Consolas"), QStringLiteral("Menlo"),
                   QStringLiteral("Courier New")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    return mix(a, b, t);
}


// Replaces, in the document of `ed` whose text is `from`, the part that
// differs from `to` (between their common start and end), as one edit
// block: the text cursors, the caret among them, stay where they were
// wherever the text still allows.
void replaceDifference(QPlainTextEdit *ed, const QString &from, const QString &to)
{
    // From "12a34" to "1234" the common head is 2 and the common tail 2, so just the "a" at
    // position 2 is replaced, by nothing.
    const qsizetype shorter = qMin(from.size(), to.size());
    qsizetype head = 0;
    while (head < shorter && from.at(head) == to.at(head))
        ++head;
    qsizetype tail = 0;
    // Limited to what the head left over, or repeated characters would be counted twice: from "11"
    // to "111" the head is 2, the tail 0, and a single "1" is inserted.
    while (tail < shorter - head && from.at(from.size() - 1 - tail) == to.at(to.size() - 1 - tail))
        ++tail;
    // A pair of surrogates is replaced whole.
    if (head > 0 && from.at(head - 1).isHighSurrogate())
        --head;
    // from.size() - tail is the first character of the common tail. A low surrogate there means
    // that the cut falls inside a pair.
    if (tail > 0 && from.at(from.size() - tail).isLowSurrogate())
        --tail;
    // A cursor of its own on the document: the edit's visible caret is not moved to the change but
    // adjusted by the document around it.
    QTextCursor cursor(ed->document());
    cursor.beginEditBlock();
    cursor.setPosition(int(head));
    cursor.setPosition(int(from.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(to.mid(head, to.size() - head - tail));
    cursor.endEditBlock();
}

// Makes the document of `ed` hold `kept` in place of the text that an edit
// made of `before`, so that the edit and its correction are one
// undo step. An undo step of the correction alone would bring back the
// text the filters refused, which they would correct again at once: the
// member could undo nothing past it. So the edit is undone and made again
// as corrected. Where the last undo step is more than the edit (typing
// merges keys into one step) or there is none (a text set whole clears the
// history), the correction clears the history instead.
void keepCorrected(QPlainTextEdit *ed, const QString &before, const QString &kept)
{
    QTextDocument *doc = ed->document();
    if (doc->isUndoAvailable()) {
        // Undone as a trial. If the text is then exactly the one before the edit, the step was
        // this edit alone and the corrected version can take its place.
        doc->undo();
        if (ed->toPlainText() == before) {
            replaceDifference(ed, before, kept);
            return;
        }
        // The step held more than this edit, so it is put back before the other way is tried.
        doc->redo();
    }
    const bool undo = doc->isUndoRedoEnabled();
    // Turning undo off empties the history, and the correction made meanwhile is not recorded. The
    // earlier setting returns afterwards, so later edits can be undone again.
    doc->setUndoRedoEnabled(false);
    replaceDifference(ed, ed->toPlainText(), kept);
    doc->setUndoRedoEnabled(undo);
}

constexpr qreal boxRadius = 14, iconPx = 20, iconLeft = 14, textGap = 12, padH = 16, singleBoxHeight = 54;
constexpr qreal multiPadV = 14;
} // namespace

// --- Icon button --------------------------------------------------------------

GuestIconButton::GuestIconButton(const GuestPalette &palette, const QIcon &icon, qreal iconPx, const QColor &color,
                                 int side, const QString &tooltip, std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_iconPx(iconPx), m_color(color), m_side(side)
{
    setIcon(icon);
    // Goes through setTooltipText() so that the accessible name is set as well; the button has no
    // visible text.
    setTooltipText(tooltip);
    setFixedSize(side, side);
}

void GuestIconButton::setIconColor(const QColor &color)
{
    m_color = color;
    update();
}

void GuestIconButton::setTinted(bool tint)
{
    // Tinted, the icon is drawn in m_color; untinted, paintEvent() shows the picture in its own
    // colours, cropped to a circle.
    m_tint = tint;
    update();
}

void GuestIconButton::setButtonIcon(const QIcon &icon)
{
    setIcon(icon);
    update();
}

void GuestIconButton::setTooltipText(const QString &tooltip)
{
    // Both are set together, so what a screen reader speaks follows a button whose meaning
    // changes, such as the password field's eye.
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

QPainterPath GuestIconButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void GuestIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF topLeft((width() - m_iconPx) / 2, (height() - m_iconPx) / 2);
    if (m_tint) {
        guestDrawIcon(p, icon(), topLeft, m_iconPx, m_color);
    } else if (!icon().isNull()) {
        const qreal dpr = devicePixelRatioF();
        // The picture is fetched in device pixels to stay sharp: 20 px at a ratio of 1.5 needs 30,
        // which is asked for as a size of 20 with that ratio.
        const int side = qCeil(m_iconPx * dpr);
        const QPixmap pm = icon().pixmap(QSize(side, side) / dpr, dpr);
        QPainterPath circle;
        circle.addEllipse(QRectF(topLeft, QSizeF(m_iconPx, m_iconPx)));
        p.save();
        p.setClipPath(circle);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // In bands: through the round clip, even a small picture makes a
        // fill the raster engine would split over its threads.
        const QRectF target(topLeft, QSizeF(m_iconPx, m_iconPx));
        paintInBands(p, target, [&](QPainter &band) { band.drawPixmap(target, pm, QRectF(pm.rect())); });
        p.restore();
    }
    paintInk(p, m_color);
    paintFocus(p);
}

// --- Message line -----------------------------------------------------------------

namespace {
constexpr qreal msgTop = 6, msgIcon = 16, msgGap = 6;
}

GuestMessageLine::GuestMessageLine(const GuestPalette &palette, QWidget *parent)
    : QWidget(parent), m_palette(palette),
      m_text(new GuestText(QString(), guestFont(13, 400), palette.error, 1.35, this)),
      m_anim(new QVariantAnimation(this))
{
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Stays hidden until setMessage() has something to show. It also serves as the measure: the
    // heights are taken from it even while m_alert is the one on screen.
    m_text->hide();
    // An error is an alert, announced as it shows; a supporting text is not.
    m_alert = new GuestText(QString(), guestFont(13, 400), palette.error, 1.35, this);
    m_alert->setObjectName(QStringLiteral("fieldError"));
    setAccessibleRole(m_alert, QAccessible::AlertMessage);
    m_alert->hide();
    // updateGeometry() on every step makes the layout ask heightForWidth() again, which is how the
    // widgets below slide along with the line.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        updateGeometry();
        update();
    });
    // Ends on exactly 1, from which point heightForWidth() returns the target height and ignores
    // m_fromHeight.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        updateGeometry();
    });
}

void GuestMessageLine::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    m_text->setColor(textColor());
    m_alert->setColor(textColor());
    update();
}

QColor GuestMessageLine::textColor() const
{
    return m_error ? m_palette.error : m_palette.textSoft;
}

void GuestField::showEvent(QShowEvent *e)
{
    // The order is set again on each show, since the window may be another one than last time.
    QWidget::showEvent(e);
    labelLinkAfterInput();
}

// Tab: the input, the box's own controls, then the label's (a link such as
// "Forgot Password?"). Left where it was made, before the input in the focus
// chain, Tab would pass it by: Tab into a field goes through the field's
// focus proxy, past what lies between the two. Set as the field shows, in
// the window it shows in (a move to another parent orders the chain anew).
void GuestField::labelLinkAfterInput()
{
    QWidget *link = m_options.labelTrailing;
    // Nothing to do without a link, for one that Tab does not stop at, or for one that is no
    // longer inside this field: tab order can be set only within one window.
    if (!link || !(link->focusPolicy() & Qt::TabFocus) || !isAncestorOf(link))
        return;
    QWidget *last = editor();
    // Takes the last Tab stop among the trailing controls. In a password field with a copy button
    // the order becomes input, copy, eye, link.
    if (m_options.trailing)
        for (QWidget *c : m_options.trailing->findChildren<QWidget *>())
            if (c->focusPolicy() & Qt::TabFocus)
                last = c;
    QWidget::setTabOrder(last, link);
}

QString GuestMessageLine::shownText() const
{
    // An error hides the supporting text, even an empty error; "no error" is an empty optional,
    // not an empty string.
    if (m_error)
        return *m_error;
    return m_support.value_or(QString());
}

bool GuestMessageLine::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void GuestMessageLine::setMessage(const std::optional<QString> &errorText, const std::optional<QString> &supportText)
{
    // Setting the same messages again must not restart the animation or repeat the announcement.
    if (errorText == m_error && supportText == m_support)
        return;
    // Measured before anything changes. During a running animation this is the height of that
    // moment, so the new movement starts there without a jump.
    const qreal shown = heightForWidth(width());
    m_error = errorText;
    m_support = supportText;
    const QString text = shownText();
    // m_text gets font and text even when it will stay hidden behind the alert, because
    // targetHeightFor() and placeText() measure with it.
    m_text->setTextFont(guestFont(m_error ? 13 : 12.5, 400));
    m_text->setText(text);
    m_text->setColor(textColor());
    // An empty error text still counts as an error for icon and colours, but there is nothing to
    // announce.
    const bool alert = m_error && !text.isEmpty();
    const bool alertShown = m_alert->isVisible();
    m_alert->setTextFont(m_text->textFont());
    m_alert->setText(alert ? text : QString());
    m_alert->setColor(textColor());
    m_text->setVisible(!alert && !text.isEmpty() && (m_error || m_support));
    m_alert->setVisible(alert);
    // An alert that was already on screen does not appear anew when its text changes, so it has to
    // be announced explicitly.
    if (alert && alertShown)
        announceAlert(m_alert);
    placeText();
    // Progress 0 with this start height makes heightForWidth() return the old height until the
    // first step, so the layout does not flash the final size.
    m_fromHeight = shown;
    m_progress = 0;
    m_anim->stop();
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setEasingCurve(guestEaseOut());
    const int d = Motion::duration(180);
    // Without motion the line goes straight to its final height; the animation is not started, so
    // its finished signal cannot do it.
    if (d == 0) {
        m_progress = 1;
    } else {
        m_anim->setDuration(d);
        m_anim->start();
    }
    updateGeometry();
    update();
}

qreal GuestMessageLine::textWidthFor(int width) const
{
    // An error leaves room for its icon and gap: 300 wide gives 300 - 16 - 6 = 278. The floor of
    // 20 keeps the width usable before the first layout.
    return qMax<qreal>(20, m_error ? width - msgIcon - msgGap : width);
}

int GuestMessageLine::targetHeightFor(int width) const
{
    // Without a message the line takes no room at all, not even its top gap.
    if (!m_error && !m_support)
        return 0;
    const QString text = shownText();
    qreal h = 0;
    if (!text.isEmpty())
        h = m_text->heightForWidth(int(textWidthFor(width)));
    // The icon needs its 16 px even beside an empty text, so an error is at least 6 + 16 = 22
    // high.
    if (m_error)
        h = qMax<qreal>(h, msgIcon);
    return qCeil(msgTop + h);
}

int GuestMessageLine::heightForWidth(int width) const
{
    const qreal target = targetHeightFor(width);
    if (m_progress >= 1)
        return int(target);
    // Linear between the two heights: from 0 to 24 at progress 0.5 gives 12. The easing is already
    // in m_progress.
    return qRound(m_fromHeight + (target - m_fromHeight) * m_progress);
}

QSize GuestMessageLine::sizeHint() const
{
    // Before the first layout the width says little, so at least 200 is assumed; otherwise a
    // narrow start would wrap the text and give a far too high hint.
    const int w = qMax(width(), 200);
    return QSize(w, heightForWidth(w));
}

void GuestMessageLine::placeText()
{
    const qreal x = m_error ? msgIcon + msgGap : 0;
    const qreal tw = textWidthFor(width());
    // Text and alert lie on the same spot, and setMessage() shows at most one of them. Their fonts
    // are kept equal, so one measurement does for both.
    m_text->setGeometry(qRound(x), int(msgTop), qCeil(tw), m_text->heightForWidth(int(tw)));
    m_alert->setGeometry(m_text->geometry());
}

void GuestMessageLine::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeText();
}

void GuestMessageLine::paintEvent(QPaintEvent *)
{
    if (!m_error)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is aligned to the top of the text's first line.
    const qreal lineTop = msgTop + qMax<qreal>(0, (13 * 1.35 - msgIcon) / 2);
    // One line of 13 px at 1.35 is 17.55 high, so the 16-px icon moves down 0.775 to stand level
    // with it. With an empty error there is no line, and the icon sits at the top gap.
    guestDrawIcon(p, guestIcon(QStringLiteral("error")), QPointF(0, m_error->isEmpty() ? msgTop : lineTop), msgIcon,
                  m_palette.error);
}

// --- Field box ----------------------------------------------------------------------

struct FieldLook {
    // Just the parts that change with focus and error, so that two looks can be blended; the fill
    // comes straight from the palette.
    QColor border;
    qreal width = 1;
    QColor ring; // with its opacity; alpha 0 = no ring
    QColor icon;
};

class GuestFieldBox : public QWidget
{
public:
    GuestFieldBox(GuestField *field)
        : QWidget(field), m_field(field), m_anim(new QVariantAnimation(this)), m_ring(new GuestBoxShadowEffect(this))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { lookChanged(); });
        connect(m_anim, &QVariantAnimation::finished, this, [this] { lookChanged(); });
        // The effect belongs to the widget from here on. It draws the ring outside the box, where
        // the box's own paintEvent() cannot reach.
        setGraphicsEffect(m_ring);
        // target() reads the field's palette and options, so the field must have set both before
        // it makes its box. Equal ends mean that the first look appears without a transition.
        m_from = m_to = target();
        lookChanged();
    }

    FieldLook target() const
    {
        const GuestPalette &pal = m_field->m_palette;
        const bool error = m_field->inErrorState();
        const bool focused = m_field->isFocused();
        // An error outranks the focus in every colour, yet the ring depends on the focus: a field
        // with an error but no focus has a red border and no ring.
        const QColor state = error ? pal.error : pal.focus;
        FieldLook look;
        look.border = error ? pal.error : focused ? pal.focus : pal.line;
        look.width = (error || focused) ? 1.5 : 1;
        // The unfocused ring keeps its colour at opacity 0, so the blend fades it in and out
        // rather than passing through another colour.
        look.ring = withOpacity(state, focused ? 0.18 : 0);
        look.icon = error ? pal.error : focused ? pal.focus : pal.textSoft;
        return look;
    }

    FieldLook current() const
    {
        // Halfway from plain to focused, the border is 1 + 0.5 * 0.5 = 1.25 wide; the colours move
        // in the same proportion.
        const qreal t = progressOf(m_anim);
        FieldLook look;
        look.border = lerpColor(m_from.border, m_to.border, t);
        look.width = m_from.width + (m_to.width - m_from.width) * t;
        look.ring = lerpColor(m_from.ring, m_to.ring, t);
        look.icon = lerpColor(m_from.icon, m_to.icon, t);
        return look;
    }

    // The state changed: move to the new look over 180 ms.
    void restyle(bool animate = true)
    {
        const FieldLook next = target();
        // Taken before m_to is replaced, as current() depends on both ends. Starting from the look
        // of this moment keeps a quick focus change from jumping. Without animation both ends are
        // the new look, so the progress no longer matters.
        m_from = animate ? current() : next;
        m_to = next;
        runProgress(m_anim, animate ? 180 : 0);
        lookChanged();
    }

    void lookChanged()
    {
        const FieldLook look = current();
        // The ring: a shadow with spread 4, no blur and no offset.
        m_ring->setShadow({{look.ring, 0, 4, QPointF(0, 0), 1.0}}, boxRadius);
        update();
    }

    QRectF iconRect() const
    {
        if (m_field->m_options.icon.isNull())
            return {};
        // In a multi-line box the icon stays beside the first lines while the box grows; in the
        // 54-px single line it is centred at (54 - 20) / 2 = 17.
        const qreal y = m_field->isMultiLine() ? 16 : (height() - iconPx) / 2;
        return QRectF(iconLeft, y, iconPx, iconPx);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const FieldLook look = current();
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(m_field->m_palette.surface);
        guestDrawRoundedRect(p, r, boxRadius);
        // Half the pen's width moves the stroke fully inside the box: at 1.5 the path is inset by
        // 0.75 and its radius is 13.25, so the outer edge keeps the 14 of the fill.
        const qreal hw = look.width / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(look.border, look.width));
        guestDrawRoundedRect(p, r.adjusted(hw, hw, -hw, -hw), boxRadius - hw);
        if (!m_field->m_options.icon.isNull())
            guestDrawIcon(p, m_field->m_options.icon, iconRect().topLeft(), iconPx, look.icon);

        // The placeholder, drawn here so that it has its own size.
        if (!m_field->m_options.hint.isEmpty() && m_field->text().isEmpty()) {
            const bool mono = m_field->m_options.monospace;
            const QFont font = mono ? monospaceFont(13, 400, 0) : guestFont(15, 400);
            const QWidget *ed = m_field->editor();
            QRectF er(ed->geometry());
            p.setFont(font);
            p.setPen(m_field->m_palette.textSoft);
            if (m_field->isMultiLine()) {
                const QFontMetricsF textFm(m_field->editor()->font());
                const QFontMetricsF fm(font);
                // The first line sits on the text's first baseline; a long
                // hint wraps within the box rather than being cut.
                const qreal top = er.top() + textFm.ascent() - fm.ascent();
                const QRectF box(er.left(), top, er.width(), er.bottom() - top);
                p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_field->m_options.hint);
            } else {
                er.adjust(2, 0, 0, 0); // the line input's own inner margin
                // The hint is painted by the box, not by the line input, so it must be elided here
                // to stay clear of the trailing controls.
                const QString shown =
                    QFontMetricsF(font).elidedText(m_field->m_options.hint, Qt::ElideRight, er.width());
                p.drawText(er, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            }
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A press anywhere in the box puts the focus into the input.
        m_field->editor()->setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(e);
    }

private:
    GuestField *m_field;
    QVariantAnimation *m_anim;
    GuestBoxShadowEffect *m_ring;
    FieldLook m_from;
    FieldLook m_to;
};

// --- Field --------------------------------------------------------------------------

GuestField::GuestField(const GuestPalette &palette, const QString &label, GuestFieldOptions options, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Label row.
    auto *labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    m_label = new GuestText(label, guestFont(13.5, 600, 0.1), withOpacity(m_palette.text, 0.86), 0, this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    labelRow->addWidget(m_label, 1, Qt::AlignVCenter);
    if (m_options.labelTrailing)
        labelRow->addWidget(m_options.labelTrailing, 0, Qt::AlignVCenter);
    col->addLayout(labelRow);
    col->addSpacing(8);

    // The box and its input.
    const bool multi = m_options.maxLines != 1 && !m_options.obscure;
    m_box = new GuestFieldBox(this);
    auto *row = new QHBoxLayout(m_box);
    // With an icon the text starts at 14 + 20 + 12 = 46, without one at 16.
    const qreal left = m_options.icon.isNull() ? padH : iconLeft + iconPx + textGap;
    const qreal right = m_options.trailing ? 6 : padH;
    row->setSpacing(4);

    const QFont font = m_options.monospace ? monospaceFont(14.5, 500, 0.6) : guestFont(16, 500);
    QPalette edPal;
    edPal.setColor(QPalette::Text, m_palette.text);
    // The input is see-through, so the fill and the hint that the box paints beneath it stay
    // visible.
    edPal.setColor(QPalette::Base, Qt::transparent);
    edPal.setColor(QPalette::Window, Qt::transparent);
    edPal.setColor(QPalette::Highlight, withOpacity(m_palette.focus, 0.35));
    edPal.setColor(QPalette::HighlightedText, m_palette.text);
    edPal.setColor(QPalette::PlaceholderText, m_palette.textSoft);

    if (multi) {
        auto *ed = new GuestPlainEdit(m_box);
        ed->caretColor = m_palette.focus;
        m_multi = ed;
        ed->setFrameShape(QFrame::NoFrame);
        ed->setFont(font);
        ed->setPalette(edPal);
        ed->viewport()->setAutoFillBackground(false);
        ed->setAutoFillBackground(false);
        // The box's own margins place the text; the document's default margin would add to them
        // and shift text against hint and icon.
        ed->document()->setDocumentMargin(0);
        // Tab moves on to the next control instead of putting a tab character into the text.
        ed->setTabChangesFocus(true);
        ed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setContentsMargins(int(left), int(multiPadV), int(right), int(multiPadV));
        row->addWidget(ed, 1, Qt::AlignTop);
        // The box grows with the text between the minimum and the maximum lines.
        auto fit = [this, ed] {
            const QFontMetricsF fm(ed->font());
            // The plain-text layout gives its document height in lines, not pixels, and counts
            // wrapped lines, so it can be bounded by the line limits directly.
            const int docLines = qMax(1, int(ed->document()->documentLayout()->documentSize().height()));
            const int lines = qBound(minimumLines(), docLines, maximumLines());
            // Three lines at a spacing of 20 make 62 with the 2 px of slack, and a box of 62 + 28
            // = 90.
            const int h = qCeil(lines * fm.lineSpacing()) + 2;
            // Setting the height relays the document, which may report its size again; doing
            // nothing for an unchanged height ends that circle.
            if (ed->height() != h || ed->minimumHeight() != h) {
                ed->setFixedHeight(h);
                m_box->setFixedHeight(h + int(2 * multiPadV));
            }
        };
        connect(ed->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fit);
        fit();
        // Every change but the screen's own `setText` is the member's: typed,
        // pasted, dropped, undone, or inserted or set by a screen reader. A
        // change the filters correct is the member's as corrected (one undo
        // step with its correction), and `onChanged` hears the text the
        // field then shows, once.
        connect(ed, &QPlainTextEdit::textChanged, this, [this, ed] {
            if (m_settingText) {
                // The screen's own text, or the filters' correction under way.
                m_lastText = ed->toPlainText();
                m_box->update();
                return;
            }
            // m_lastText still holds the text from before this edit, which the filters and
            // keepCorrected() need. It is replaced below, once the correction is done.
            const QString before = m_lastText;
            QString text = ed->toPlainText();
            if (!m_options.inputFormatters.isEmpty()) {
                const QString kept = filtered(before, text);
                if (kept != text) {
                    // Undo, redo and the replacement each emit textChanged, which comes back into
                    // this handler. The flag sends those calls into the branch above, so they are
                    // neither filtered nor reported.
                    m_settingText = true;
                    keepCorrected(ed, before, kept);
                    m_settingText = false;
                    text = ed->toPlainText();
                }
            }
            m_lastText = text;
            m_box->update();
            // An edit that the filters took back entirely leaves the text as it was and is not
            // reported.
            if (text != before)
                editedByMember(text);
        });
    } else {
        auto *ed = new GuestLineEdit(m_box);
        ed->caretColor = m_palette.focus;
        m_line = ed;
        ed->setFrame(false);
        ed->setFont(font);
        ed->setPalette(edPal);
        ed->setAutoFillBackground(false);
        ed->setEchoMode(m_options.obscure ? QLineEdit::Password : QLineEdit::Normal);
        // Here the filters work as a validator, so textChanged already carries the corrected text
        // and needs no second pass.
        if (!m_options.inputFormatters.isEmpty())
            guestInstallFilters(ed, m_options.inputFormatters);
        row->setContentsMargins(int(left), 0, int(right), 0);
        row->addWidget(ed, 1, Qt::AlignVCenter);
        m_box->setFixedHeight(int(singleBoxHeight));
        // Every change but the screen's own `setText` is the member's: typed,
        // pasted, or set by a screen reader through the field's text.
        connect(ed, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_lastText = text;
            m_box->update();
            if (!m_settingText)
                editedByMember(text);
        });
        connect(ed, &QLineEdit::returnPressed, this, [this] { submit(); });
    }
    if (m_options.trailing) {
        // The box adopts the trailing controls and destroys them with itself; the caller may hand
        // them over without a parent.
        m_options.trailing->setParent(m_box);
        row->addWidget(m_options.trailing, 0, multi ? Qt::AlignTop : Qt::AlignVCenter);
    }
    // The field learns of focus changes, and of Return in the multi-line input, by watching the
    // input's events.
    editor()->installEventFilter(this);
    // Giving the field the focus puts the caret into the input.
    setFocusProxy(editor());
    applyInputHints();
    col->addWidget(m_box);

    m_message = new GuestMessageLine(m_palette, this);
    m_message->setMessage(m_options.errorText, m_options.supportText);
    col->addWidget(m_message);
    // Not animated: the field appears in its first look, including an error passed in the options.
    m_box->restyle(false);
    // A screen reader announces the input by its visible label.
    editor()->setAccessibleName(label);
}

QWidget *GuestField::editor() const
{
    // The constructor sets exactly one of the two pointers, and code that works with either kind
    // goes through here.
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

QWidget *GuestField::box() const
{
    return m_box;
}

QString GuestField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void GuestField::setText(const QString &text)
{
    // While this is set, the textChanged handlers keep m_lastText current but do not call
    // onChanged, so a screen that writes the text is not told of its own change.
    m_settingText = true;
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
    // Read back rather than copied from the argument, as the input may have changed it, for
    // instance through the filters or by unifying line breaks.
    m_lastText = this->text();
    m_settingText = false;
    m_box->update();
}

QString GuestField::filtered(const QString &oldText, const QString &newText) const
{
    QString out = newText;
    // The same chaining as in FilterValidator: the old text is the same for all, the new text is
    // passed along. Both must stay alike, or single-line and multi-line fields would filter
    // differently.
    for (const GuestInputFilter &filter : m_options.inputFormatters)
        if (filter)
            out = filter(oldText, out);
    return out;
}

void GuestField::editedByMember(const QString &text)
{
    if (m_options.onChanged) {
        // A copy is called, because the callback may replace or destroy the field, and a
        // std::function must not be destroyed while it runs.
        auto cb = m_options.onChanged;
        guestInvoke([&] { cb(text); });
    }
}

void GuestField::submit()
{
    // The callback may close the screen. The input is a child of the field, so once this pointer
    // is null the field is gone too.
    const QPointer<QWidget> ed = editor();
    if (m_options.onSubmitted) {
        auto cb = m_options.onSubmitted;
        const QString t = text();
        guestInvoke([&] { cb(t); });
    }
    // "Next" without a field named by the screen: the next control that
    // takes the keyboard, unless the screen's answer moved the focus already.
    if (!ed || inputAction() != GuestInputAction::next || ed->window()->focusWidget() != ed)
        return;
    // The focus chain is a ring, so the walk ends when it comes back to the input; the focus then
    // stays where it is.
    for (QWidget *w = ed->nextInFocusChain(); w && w != ed; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool GuestField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            onFocus(true);
            break;
        case QEvent::FocusOut:
            onFocus(false);
            break;
        case QEvent::KeyPress:
            // QPlainTextEdit has no returnPressed signal, so Return is caught here and swallowed,
            // which keeps a line break out of the text. With the newline action it passes through;
            // the line input reports Return by its own signal.
            if (m_multi && inputAction() != GuestInputAction::newline) {
                auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    submit();
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GuestField::onFocus(bool focused)
{
    // Repeated events for the same state neither restart the transition nor emit the signal again.
    if (m_focused == focused)
        return;
    m_focused = focused;
    m_box->restyle();
    emit focusChanged(focused);
}

void GuestField::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    m_label->setColor(withOpacity(palette.text, 0.86));
    // Starts from the present palette, so the transparent background roles set in the constructor
    // survive.
    QPalette edPal = editor()->palette();
    edPal.setColor(QPalette::Text, palette.text);
    edPal.setColor(QPalette::Highlight, withOpacity(palette.focus, 0.35));
    edPal.setColor(QPalette::HighlightedText, palette.text);
    edPal.setColor(QPalette::PlaceholderText, palette.textSoft);
    editor()->setPalette(edPal);
    if (m_line)
        static_cast<GuestLineEdit *>(m_line)->caretColor = palette.focus;
    else
        static_cast<GuestPlainEdit *>(m_multi)->caretColor = palette.focus;
    m_message->setGuestPalette(palette);
    // A palette change takes effect at once. The trailing and label controls came from the caller
    // and are not recoloured here.
    m_box->restyle(false);
}

void GuestField::setLabel(const QString &label)
{
    // The visible label is also the input's spoken name, so the two change together.
    m_label->setText(label);
    editor()->setAccessibleName(label);
}

QString GuestField::label() const
{
    return m_label->text();
}

void GuestField::setHint(const QString &hint)
{
    m_options.hint = hint;
    m_box->update();
}

void GuestField::setErrorText(const std::optional<QString> &errorText)
{
    if (errorText == m_options.errorText)
        return;
    // Stored before restyle(), which works out the new look from the field's current state.
    m_options.errorText = errorText;
    m_message->setMessage(m_options.errorText, m_options.supportText);
    m_box->restyle();
}

void GuestField::setSupportText(const std::optional<QString> &supportText)
{
    m_options.supportText = supportText;
    // A supporting text does not affect the box, so no restyle follows; setMessage() itself
    // ignores an unchanged text.
    m_message->setMessage(m_options.errorText, m_options.supportText);
}

void GuestField::setObscure(bool obscure)
{
    m_options.obscure = obscure;
    // Just the display changes: the input, its text and its focus stay, so the text can be shown
    // and hidden while the member types.
    if (m_line)
        m_line->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    applyInputHints();
}

QColor GuestField::borderColor() const
{
    // This and the getters below give the look being moved to, not the blended one on screen, so
    // they are right at once after a state change.
    return m_box->target().border;
}

qreal GuestField::borderWidth() const
{
    return m_box->target().width;
}

QColor GuestField::ringColor() const
{
    return m_box->target().ring;
}

QColor GuestField::iconColor() const
{
    return m_box->target().icon;
}

QRectF GuestField::iconRect() const
{
    return m_box->iconRect();
}

GuestKeyboard GuestField::keyboardKind() const
{
    // Sensitivity comes first, so it overrides both a keyboard asked for in the options and the
    // multi-line kind.
    if (m_options.sensitive)
        return GuestKeyboard::visiblePassword;
    if (isMultiLine())
        return GuestKeyboard::multiline;
    return m_options.keyboardType.value_or(GuestKeyboard::text);
}

GuestInputAction GuestField::inputAction() const
{
    if (m_options.textInputAction)
        return *m_options.textInputAction;
    // Without a wish from the screen, Return breaks the line in a multi-line field, as
    // eventFilter() lets it through.
    return isMultiLine() ? GuestInputAction::newline : GuestInputAction::platformDefault;
}

bool GuestField::autocorrect() const
{
    return !(m_options.sensitive || m_options.monospace || keyboardKind() == GuestKeyboard::emailAddress);
}

bool GuestField::suggestions() const
{
    return !(m_options.sensitive || m_options.monospace);
}

int GuestField::minimumLines() const
{
    if (m_options.obscure)
        return 1;
    // Never below 1, whatever the options say, so the box does not collapse.
    return qMax(1, m_options.minLines.value_or(1));
}

int GuestField::maximumLines() const
{
    if (m_options.obscure)
        return 1;
    // 0 or less: no limit.
    return m_options.maxLines <= 0 ? 1000000 : qMax(minimumLines(), m_options.maxLines);
}

void GuestField::applyInputHints()
{
    // Built from nothing on each call and set whole, so a hint that no longer applies disappears,
    // such as the hidden-text one after setObscure(false).
    Qt::InputMethodHints hints;
    switch (keyboardKind()) {
    case GuestKeyboard::number:
        hints |= Qt::ImhPreferNumbers;
        break;
    case GuestKeyboard::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case GuestKeyboard::emailAddress:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case GuestKeyboard::url:
        hints |= Qt::ImhUrlCharactersOnly;
        break;
    case GuestKeyboard::visiblePassword:
        hints |= Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase;
        break;
    case GuestKeyboard::multiline:
        hints |= Qt::ImhMultiLine;
        break;
    default:
        break;
    }
    if (m_options.obscure)
        hints |= Qt::ImhHiddenText;
    // Qt has one hint for both, so refusing either suggestions or autocorrection switches
    // predictive text off.
    if (!suggestions() || !autocorrect())
        hints |= Qt::ImhNoPredictiveText;
    switch (m_options.textCapitalization) {
    case GuestCapitalization::none:
        hints |= Qt::ImhNoAutoUppercase;
        break;
    case GuestCapitalization::characters:
        hints |= Qt::ImhPreferUppercase;
        break;
    default:
        break;
    }
    editor()->setInputMethodHints(hints);
}

// --- Strength rating and generator -----------------------------------------------------

int guestRatePassword(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // One point each for a length of 8, a digit, an upper-case letter and another character. "abc"
    // rates 0, "Abcdef12" 3 and "Abcdef1!" 4; twelve characters with all four points rate 5.
    bool digit = false, upper = false, other = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if (u >= 'A' && u <= 'Z')
            upper = true;
        else if ((u >= 'a' && u <= 'z') || u == '_' || u == '&' || u == '.' || u == '-')
            ;
        else
            other = true;
    }
    const bool length = text.size() >= 8;
    const int points = int(length) + int(digit) + int(upper) + int(other);
    // The top rating is not a fifth point: length alone does not lift a text that lacks one of the
    // kinds.
    if (text.size() >= 12 && points == 4)
        return 5;
    return points;
}

QString guestGeneratePassword()
{
    static const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString digits = QStringLiteral("0123456789");
    static const QString symbols = QStringLiteral("!@#$%^&*()-_+=[]{};:<>?");
    static const QString all = lower + upper + digits + symbols;
    auto pick = [](const QString &alphabet) { return alphabet.at(qsizetype(secure_random::below(quint32(alphabet.size())))); };

    std::array<QChar, 12> chars;
    // The first four places guarantee one character of each kind; eight draws from everything
    // could miss one.
    chars[0] = pick(lower);
    chars[1] = pick(upper);
    chars[2] = pick(digits);
    chars[3] = pick(symbols);
    for (int i = 4; i < 12; ++i)
        chars[size_t(i)] = pick(all);
    // Fisher-Yates with unbiased draws.
    for (int i = 11; i > 0; --i) {
        // The bound is i + 1, so a character may also stay where it is; leaving that out would
        // make some orders impossible.
        const int j = int(secure_random::below(quint32(i + 1)));
        std::swap(chars[size_t(i)], chars[size_t(j)]);
    }
    QString out;
    for (QChar c : chars)
        out.append(c);
    chars.fill(QChar());
    return out;
}

// --- Strength meter ---------------------------------------------------------------------

namespace {
constexpr qreal barH = 4, barGap = 5, wordGap = 12, meterH = 18;

// The words are looked up by these keys, so their spelling has to match the translations, uneven
// as it is. A score of 0 has no key and so no word.
const char *levelKey(int score)
{
    switch (score) {
    case 1:
        return "very_weak";
    case 2:
        return "weak";
    case 3:
        return "good";
    case 4:
        return "strong";
    case 5:
        return "verystrong";
    default:
        return nullptr;
    }
}

QFont wordFont()
{
    return guestFont(12.5, 700);
}

QString wordOf(int score)
{
    const char *key = levelKey(score);
    return key ? guestT(QString::fromLatin1(key)) : QString();
}
} // namespace

GuestStrengthMeter::GuestStrengthMeter(const GuestPalette &palette, int score, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_score(qBound(0, score, 5)), m_bars(new QVariantAnimation(this)),
      m_word(new QVariantAnimation(this))
{
    // Old and new score start equal, so the first painting shows no transition.
    m_fromScore = m_fromWordScore = m_score;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Bars and word have an animation each because they differ in duration and easing; either one
    // repaints the whole meter.
    for (auto *a : {m_bars, m_word})
        connect(a, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QColor GuestStrengthMeter::levelColor(int score, const GuestPalette &palette)
{
    // The colour belongs to the score, not to a bar's place, so the filled bars share one colour.
    // 0 gives the colour of an empty bar.
    switch (qBound(0, score, 5)) {
    case 1:
        return QColor::fromRgba(0xFFE5484D);
    case 2:
        return QColor::fromRgba(0xFFF76B15);
    case 3:
        return QColor::fromRgba(0xFFF5A524);
    case 4:
        return QColor::fromRgba(0xFF46A758);
    case 5:
        return QColor::fromRgba(0xFF12A594);
    default:
        return palette.line;
    }
}

void GuestStrengthMeter::setScore(int score)
{
    score = qBound(0, score, 5);
    // Most keystrokes leave the score as it is and must not restart the transition.
    if (score == m_score)
        return;
    m_fromScore = m_score;
    m_fromWordScore = m_score;
    m_score = score;
    runProgress(m_bars, 260);
    // Linear, so that the fading word loses as much opacity as the new one gains.
    m_word->setEasingCurve(QEasingCurve::Linear);
    {
        m_word->stop();
        m_word->setStartValue(0.0);
        m_word->setEndValue(1.0);
        const int d = Motion::duration(200);
        // At least 1 ms, so that there is an end to jump to. With motion off the time is set to
        // that end, and the new word stands at full strength without the animation running.
        m_word->setDuration(qMax(1, d));
        if (d == 0)
            m_word->setCurrentTime(m_word->duration());
        else
            m_word->start();
    }
    setAccessibleName(word());
    update();
}

void GuestStrengthMeter::showScore(int score)
{
    // With the old scores set to the new one there is nothing to blend, so the result is right at
    // once, even if an animation is still ticking.
    m_score = m_fromScore = m_fromWordScore = qBound(0, score, 5);
    setAccessibleName(word());
    update();
}

void GuestStrengthMeter::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    update();
}

QColor GuestStrengthMeter::barColor(int i) const
{
    // With a score of 3, bars 0 to 2 have the colour of level 3 and bars 3 and 4 the line colour.
    return i < m_score ? levelColor(m_score, m_palette) : m_palette.line;
}

QString GuestStrengthMeter::word() const
{
    return wordOf(m_score);
}

QColor GuestStrengthMeter::wordColor() const
{
    return levelColor(m_score, m_palette);
}

QSize GuestStrengthMeter::sizeHint() const
{
    return QSize(240, int(meterH));
}

void GuestStrengthMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = wordFont();
    const QFontMetricsF fm(font);
    const qreal wp = progressOf(m_word);
    const QString now = word();
    const QString before = wordOf(m_fromWordScore);
    // While the words cross-fade, the wider one holds the place.
    qreal wordW = now.isEmpty() ? 0 : fm.horizontalAdvance(now);
    if (wp < 1 && !before.isEmpty())
        wordW = qMax(wordW, fm.horizontalAdvance(before));
    // Without a word the bars take the whole width, and no gap is kept.
    const qreal barsW = qMax<qreal>(0, width() - (wordW > 0 ? wordW + wordGap : 0));
    // At a width of 240 with a 60-px word, 168 is left for the bars; less four gaps of 5 that
    // makes 148 / 5 = 29.6 each.
    const qreal each = qMax<qreal>(0, (barsW - 4 * barGap) / 5);
    const qreal bp = progressOf(m_bars);
    const qreal y = (height() - barH) / 2;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Each bar blends from its own old colour, so going from 2 to 3 recolours the first two
        // bars and fills the third from the line colour.
        const QColor from = i < m_fromScore ? levelColor(m_fromScore, m_palette) : m_palette.line;
        p.setBrush(lerpColor(from, barColor(i), bp));
        p.drawRoundedRect(QRectF(i * (each + barGap), y, each, barH), barH / 2, barH / 2);
    }
    p.setFont(font);
    const QRectF wordRect(width() - wordW, 0, wordW, height());
    if (wp < 1 && !before.isEmpty()) {
        QColor c = levelColor(m_fromWordScore, m_palette);
        // The old word fades out while the new one fades in over the same right-aligned rectangle.
        c.setAlphaF(c.alphaF() * (1 - wp));
        p.setPen(c);
        p.drawText(wordRect, Qt::AlignRight | Qt::AlignVCenter, before);
    }
    if (!now.isEmpty()) {
        QColor c = wordColor();
        c.setAlphaF(c.alphaF() * wp);
        p.setPen(c);
        p.drawText(wordRect, Qt::AlignRight | Qt::AlignVCenter, now);
    }
}

// --- Password field ------------------------------------------------------------------------

GuestPasswordField::GuestPasswordField(const GuestPalette &palette, const QString &label,
                                       std::function<void(const QString &)> onChanged,
                                       GuestPasswordFieldOptions options, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_options(std::move(options)), m_onChanged(std::move(onChanged))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Made without a parent: the field adopts it as its trailing control further down, and the
    // buttons go with it.
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(0);
    if (m_options.showCopy) {
        m_copy = new GuestIconButton(palette, guestIcon(QStringLiteral("copy")), 19, palette.textSoft, 36,
                                     guestT(QStringLiteral("copy")), [this] { copyToClipboard(); }, trailing);
        trailingRow->addWidget(m_copy);
    }
    m_eye = new GuestIconButton(palette, guestIcon(QStringLiteral("visibility")), 20, palette.textSoft, 36,
                                guestT(QStringLiteral("show_password")), [this] { toggleObscured(); }, trailing);
    trailingRow->addWidget(m_eye);

    GuestFieldOptions fo;
    fo.labelTrailing = m_options.labelTrailing;
    fo.icon = guestIcon(QStringLiteral("lock"));
    fo.errorText = m_options.errorText;
    if (m_options.showStrength)
        fo.supportText = guestT(QStringLiteral("8_characters_minimum"));
    // Together these give a line input in password display, with the sensitive keyboard and
    // neither suggestions nor autocorrection.
    fo.obscure = true;
    fo.sensitive = true;
    fo.maxLines = 1;
    fo.textInputAction = m_options.textInputAction;
    fo.autofillHints = m_options.autofillHints;
    fo.onSubmitted = m_options.onSubmitted;
    // Hears just the member's own edits; setText() and generate() write silently and update the
    // meter themselves.
    fo.onChanged = [this](const QString &text) { edited(text); };
    fo.trailing = trailing;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_field = new GuestField(palette, label, std::move(fo), this);
    col->addWidget(m_field);
    m_score = guestRatePassword(m_field->text());
    // Meter and generator exist only with this option, so m_meter is null without it.
    if (m_options.showStrength) {
        col->addSpacing(12);
        m_meter = new GuestStrengthMeter(palette, m_score, this);
        col->addWidget(m_meter);
        col->addSpacing(4);
        m_generator = new GuestLinkButton(palette, guestT(QStringLiteral("generate_strong_password")),
                                          [this] { generate(); }, guestIcon(QStringLiteral("sparkle")), true,
                                          false, this);
        col->addWidget(m_generator, 0, Qt::AlignLeft);
    }
    // The field's proxy is its input, so focusing this widget ends at the caret.
    setFocusProxy(m_field);
}

void GuestPasswordField::setText(const QString &text)
{
    m_field->setText(text);
    m_score = guestRatePassword(m_field->text());
    // A text set by the screen shows its rating without a transition, unlike an edit or a
    // generated password, which animate through setScore().
    if (m_meter)
        m_meter->showScore(m_score);
}

void GuestPasswordField::edited(const QString &text)
{
    if (m_options.showStrength) {
        m_score = guestRatePassword(text);
        // Needs no null check: the meter was made under the same option.
        m_meter->setScore(m_score);
    }
    if (m_onChanged) {
        auto cb = m_onChanged;
        guestInvoke([&] { cb(text); });
    }
}

void GuestPasswordField::setObscured(bool obscured)
{
    m_obscured = obscured;
    m_field->setObscure(obscured);
    // The icon tells what a press will do, not the current state: the open eye while the text is
    // hidden. The tooltip, and with it the spoken name, follows the same rule.
    m_eye->setButtonIcon(guestIcon(obscured ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
    m_eye->setTooltipText(guestT(obscured ? QStringLiteral("show_password") : QStringLiteral("hide_password")));
}

void GuestPasswordField::toggleObscured()
{
    setObscured(!m_obscured);
}

void GuestPasswordField::copyToClipboard()
{
    const QString text = m_field->text();
    // An empty field leaves the clipboard as it is and shows no message.
    if (text.isEmpty())
        return;
    Clipboard::instance().setText(text);
    displaySuccessMessage(guestT(QStringLiteral("copied")));
}

void GuestPasswordField::generate()
{
    const QString password = guestGeneratePassword();
    // setText() is silent, so this method does the rest of an edit itself: it rates the text,
    // moves the meter and calls onChanged.
    m_field->setText(password);
    m_score = guestRatePassword(password);
    if (m_meter)
        m_meter->setScore(m_score);
    // The member did not type this password and has to see it. It is shown before the callback
    // runs, so the screen finds the field in its final state.
    setObscured(false);
    if (m_onChanged) {
        auto cb = m_onChanged;
        guestInvoke([&] { cb(password); });
    }
}
