/*
 * Shows a six-digit code as painted boxes while an invisible QLineEdit does the editing. Each text
 * change goes through onChanged(), which stores the text in m_lastText, restyles the row, moves
 * the caret and, on completion, queues the callback. The row paints from m_lastText and never from
 * the input, so m_lastText must be updated before restyle() or rebuild() runs. Focus changes
 * arrive through the event filter and width changes through the row's resize event; both end in
 * rebuild(), which alone creates the caret.
 */
#include "guest/guest_ui/guest_otp_input.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_text.h"
#include "services/clipboard.h"
#include "ui_base/motion.h"

using guestcolor::mix;
using guestcolor::withOpacity;

// --- Blinking caret -------------------------------------------------------------

namespace {
// Half of one blink: the animation below lasts two of these, one to light up and one to fade.
constexpr int blinkHalfMs = 530;
}

GuestBlinkingCaret::GuestBlinkingCaret(const QColor &color, qreal height, QWidget *parent)
    : QWidget(parent), m_color(color), m_height(height), m_c(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_c->setStartValue(0.0);
    m_c->setEndValue(1.0);
    m_c->setDuration(2 * blinkHalfMs);
    m_c->setLoopCount(-1);
    connect(m_c, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Motion settings can change while the caret is on screen, so the blink is started or stopped
    // again at each change.
    connect(Motion::instance(), &Motion::changed, this, [this] { follow(); });
    resize(sizeHint());
}

void GuestBlinkingCaret::setCaretHeight(qreal height)
{
    m_height = height;
    resize(sizeHint());
    update();
}

QSize GuestBlinkingCaret::sizeHint() const
{
    return QSize(2, qCeil(m_height));
}

bool GuestBlinkingCaret::isBlinking() const
{
    return m_c->state() == QAbstractAnimation::Running;
}

qreal GuestBlinkingCaret::opacityNow() const
{
    if (!isBlinking())
        return 1.0;
    // 0 -> 1 over the first half, back to 0 over the second.
    const qreal v = m_c->currentValue().toReal();
    // A triangle wave: v = 0.25 and v = 0.75 both give 0.5, once rising and once falling. The
    // easing is applied after the folding, so both halves have mirrored shapes.
    const qreal c = v < 0.5 ? 2 * v : 2 - 2 * v;
    static const QEasingCurve curve = guestEaseInOut();
    return curve.valueForProgress(c);
}

// Brings the animation in line with visibility and the motion settings. A running blink is left
// alone so that it does not restart from dark; a stopped one makes opacityNow() answer 1, which
// keeps the caret lit.
void GuestBlinkingCaret::follow()
{
    const bool run = isVisible() && !Motion::reducedMotion() && !Motion::instantForTests();
    if (run && !isBlinking())
        m_c->start();
    else if (!run)
        m_c->stop();
    update();
}

void GuestBlinkingCaret::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    follow();
}

void GuestBlinkingCaret::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    follow();
}

void GuestBlinkingCaret::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_color, m_color.alphaF() * opacityNow()));
    p.drawRoundedRect(QRectF(0, 0, 2, m_height), 1, 1);
}

// --- Code row ----------------------------------------------------------------------

namespace {
constexpr qreal gap = 10, maxBox = 56, ratio = 1.18, ringSpread = 4, pasteChipGap = 14;

// One box's appearance as values that can be blended. A ring with zero alpha means no ring, so a
// ring can fade in and out like the other colours.
struct BoxLook {
    QColor border;
    qreal width = 1;
    QColor ring;
    QColor fill;
};

BoxLook lerp(const BoxLook &a, const BoxLook &b, qreal t)
{
    return {mix(a.border, b.border, t), a.width + (b.width - a.width) * t, mix(a.ring, b.ring, t),
            mix(a.fill, b.fill, t)};
}

} // namespace

// The row of boxes. It is a ring's reach taller than the boxes above and
// below, so that the active box's ring shows in full.
class GuestCodeRow : public QWidget
{
public:
    explicit GuestCodeRow(GuestOtpInput *owner) : QWidget(owner), m_owner(owner)
    {
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        setCursor(Qt::IBeamCursor);
        for (int i = 0; i < GuestOtpInput::digits; ++i) {
            m_lookAnim[size_t(i)] = new QVariantAnimation(this);
            m_digitAnim[size_t(i)] = new QVariantAnimation(this);
            for (auto *a : {m_lookAnim[size_t(i)], m_digitAnim[size_t(i)]})
                connect(a, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        }
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // At width 386 a box is 56 wide and 66.08 high; with 4 above and below that makes 74.08,
        // rounded up to 75.
        return qCeil(GuestOtpInput::boxSizeFor(w).height() + 2 * ringSpread);
    }
    QSize sizeHint() const override { return QSize(386, heightForWidth(386)); }
    QSize minimumSizeHint() const override { return QSize(100, heightForWidth(100)); }

    // Boxes stop growing at 56, and the group is then centred. At width 500 the group is 386 wide,
    // so box 0 starts at 57 and box 1 at 57 + 66 = 123.
    QRectF boxRect(int i) const
    {
        const QSizeF s = GuestOtpInput::boxSizeFor(width());
        const qreal rowW = 6 * s.width() + 5 * gap;
        const qreal x0 = (width() - rowW) / 2;
        return QRectF(x0 + i * (s.width() + gap), ringSpread, s.width(), s.height());
    }

    BoxLook target(int i) const
    {
        const GuestPalette &pal = m_owner->m_palette;
        const int n = int(m_owner->m_lastText.size());
        const bool active = m_owner->activeBox() == i;
        const bool filled = i < n;
        BoxLook look;
        look.fill = pal.surface;
        // An error wins over focus, and focus over a filled box. An error colours all six borders,
        // but the ring still marks the active box alone.
        look.border = m_owner->m_hasError ? pal.error
                      : active            ? pal.focus
                      : filled            ? withOpacity(pal.text, 0.3)
                                          : pal.line;
        look.width = (active || m_owner->m_hasError) ? 2 : 1;
        const QColor ringBase = m_owner->m_hasError ? pal.error : pal.focus;
        look.ring = withOpacity(ringBase, active ? 0.2 : 0);
        return look;
    }

    // The boxes move to their new looks over 200 ms; a changed digit enters.
    void restyle(const QString &before, const QString &now, bool animate)
    {
        for (int i = 0; i < GuestOtpInput::digits; ++i) {
            const size_t k = size_t(i);
            const BoxLook next = target(i);
            // The look on screen at this moment, possibly halfway through an animation. Starting
            // from it lets a quick second change carry on without a jump; the first call has
            // nothing to blend from and takes the target at once.
            const BoxLook cur = m_started ? lerp(m_from[k], m_to[k], progressOf(m_lookAnim[k])) : next;
            const bool same = cur.border == next.border && cur.width == next.width && cur.ring == next.ring &&
                              cur.fill == next.fill;
            m_from[k] = cur;
            m_to[k] = next;
            if (!same)
                runProgress(m_lookAnim[k], animate ? 200 : 0, guestEaseOut());
            const QChar was = i < before.size() ? before.at(i) : QChar();
            const QChar is = i < now.size() ? now.at(i) : QChar();
            // Digits are compared position by position: from "12" to "123" only box 2 animates,
            // while from "123" to "23" boxes 0 and 1 do. An emptied box loses its digit at once.
            if (!is.isNull() && is != was)
                runProgress(m_digitAnim[k], animate ? 160 : 0, guestEaseOut());
        }
        m_started = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GuestPalette &pal = m_owner->m_palette;
        const QString text = m_owner->m_lastText;
        for (int i = 0; i < GuestOtpInput::digits; ++i) {
            const size_t k = size_t(i);
            const BoxLook look = lerp(m_from[k], m_to[k], progressOf(m_lookAnim[k]));
            const QRectF r = boxRect(i);
            if (look.ring.alpha() > 0) {
                // The ring: spread 4, no blur.
                p.setPen(Qt::NoPen);
                p.setBrush(look.ring);
                QPainterPath ring;
                ring.addRoundedRect(r.adjusted(-ringSpread, -ringSpread, ringSpread, ringSpread), 14 + ringSpread,
                                    14 + ringSpread);
                // The box is cut out of the ring, so the translucent ring colour does not lie
                // under the box's fill.
                QPainterPath inner;
                inner.addRoundedRect(r, 14, 14);
                p.drawPath(ring.subtracted(inner));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(look.fill);
            p.drawRoundedRect(r, 14, 14);
            // A pen is centred on its path, so the path moves in by half the width to keep the
            // border inside the box: a width of 2 gives an inset of 1 and a corner radius of 13.
            const qreal hw = look.width / 2;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look.border, look.width));
            p.drawRoundedRect(r.adjusted(hw, hw, -hw, -hw), 14 - hw, 14 - hw);
            if (i < text.size()) {
                const qreal t = progressOf(m_digitAnim[k]);
                p.save();
                p.setOpacity(t);
                // The digit grows from 60% to full size as it fades in. The origin is moved to the
                // box's centre first, so it grows from the middle.
                const qreal scale = 0.6 + 0.4 * t;
                p.translate(r.center());
                p.scale(scale, scale);
                p.setFont(guestFont(24, 700));
                p.setPen(pal.text);
                p.drawText(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()), Qt::AlignCenter,
                           QString(text.at(i)));
                p.restore();
            }
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A tap anywhere on the row, gaps included, focuses the input.
        m_owner->m_input->setFocus(Qt::MouseFocusReason);
        e->accept();
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        m_owner->m_input->setGeometry(rect());
        // The caret's place and height derive from the row's width, so they are worked out again
        // here.
        m_owner->rebuild();
    }

public:
    // A QPointer, because rebuild() and setGuestPalette() delete the caret; it turns null by
    // itself when that happens.
    QPointer<GuestBlinkingCaret> caret;
    int caretBox = -1;

private:
    GuestOtpInput *m_owner;
    std::array<QVariantAnimation *, GuestOtpInput::digits> m_lookAnim{};
    std::array<QVariantAnimation *, GuestOtpInput::digits> m_digitAnim{};
    // The two ends of each box's running look animation; what is painted lies between them.
    std::array<BoxLook, GuestOtpInput::digits> m_from{};
    std::array<BoxLook, GuestOtpInput::digits> m_to{};
    bool m_started = false;
};

// --- Code input -------------------------------------------------------------------

GuestOtpInput::GuestOtpInput(const GuestPalette &palette, std::function<void(const QString &)> onCompleted,
                             QWidget *parent)
    : QWidget(parent), m_palette(palette), m_onCompleted(std::move(onCompleted))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_row = new GuestCodeRow(this);

    // The invisible input that holds the code: digits only, six at most.
    m_input = new QLineEdit(m_row);
    m_input->setFrame(false);
    // Presses pass through the input to the row beneath it, whose mousePressEvent() gives the
    // focus back to the input.
    m_input->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    // Made transparent instead of hidden, because a hidden widget cannot take the keyboard focus.
    auto *hide = new QGraphicsOpacityEffect(m_input);
    hide->setOpacity(0);
    m_input->setGraphicsEffect(hide);
    guestInstallFilters(m_input, {guestDigitsOnly(), guestLengthLimit(digits)});
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &t) { onChanged(t); });

    col->addWidget(m_row);
    // The ring's reach below the boxes counts into the gap to the chip.
    col->addSpacing(int(pasteChipGap - ringSpread));
    m_chip = new GuestChipButton(palette, guestIcon(QStringLiteral("paste")), guestT(QStringLiteral("paste_code")),
                                 [this] { paste(); }, this);
    col->addWidget(m_chip, 0, Qt::AlignHCenter);
    setFocusProxy(m_input);
    // Gives the boxes their first look without animation; it must come after the input exists,
    // since target() asks for its focus.
    m_row->restyle({}, {}, false);
}

QSizeF GuestOtpInput::boxSizeFor(qreal available)
{
    // A width of 320 gives boxes of 45 by 53.1. At 50 or less the gaps use up everything and the
    // size is 0.
    const qreal w = qMax<qreal>(0, qMin((available - 5 * gap) / 6, maxBox));
    return QSizeF(w, ratio * w);
}

QSizeF GuestOtpInput::boxSize() const
{
    return boxSizeFor(m_row->width());
}

QString GuestOtpInput::text() const
{
    return m_input->text();
}

void GuestOtpInput::setText(const QString &text)
{
    m_input->setText(text);
}

bool GuestOtpInput::isFocused() const
{
    return m_input->hasFocus();
}

int GuestOtpInput::activeBox() const
{
    if (!isFocused())
        return -1;
    const int n = int(m_lastText.size());
    // With three digits box 3 is active; with all six the last box keeps the mark, as there is no
    // seventh.
    return n >= digits ? digits - 1 : n;
}

QColor GuestOtpInput::boxBorderColor(int i) const
{
    return m_row->target(i).border;
}

qreal GuestOtpInput::boxBorderWidth(int i) const
{
    return m_row->target(i).width;
}

QColor GuestOtpInput::boxRingColor(int i) const
{
    return m_row->target(i).ring;
}

QRectF GuestOtpInput::boxRect(int i) const
{
    return m_row->boxRect(i).translated(m_row->pos());
}

GuestBlinkingCaret *GuestOtpInput::caret() const
{
    return m_row->caret;
}

void GuestOtpInput::setHasError(bool hasError)
{
    if (m_hasError == hasError)
        return;
    m_hasError = hasError;
    // The same text is passed twice, so only the looks animate and no digit enters again.
    m_row->restyle(m_lastText, m_lastText, true);
}

void GuestOtpInput::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    m_chip->setGuestPalette(palette);
    m_row->restyle(m_lastText, m_lastText, false);
    if (m_row->caret) {
        // The caret's colour is fixed when it is built, so it is dropped here and rebuild() makes
        // one in the new colour.
        delete m_row->caret;
        m_row->caretBox = -1;
    }
    rebuild();
}

void GuestOtpInput::paste()
{
    const QString clip = Clipboard::instance().text();
    QString code;
    // Keeps ASCII digits alone, so "12 34-567" becomes "1234567" and is then cut to "123456". A
    // clipboard without digits leaves the current code and focus untouched.
    for (QChar c : clip)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            code.append(c);
    if (code.isEmpty())
        return;
    code.truncate(digits);
    m_input->setText(code);
    m_input->setCursorPosition(int(code.size()));
    m_input->setFocus(Qt::OtherFocusReason);
}

void GuestOtpInput::onChanged(const QString &text)
{
    const QString before = m_lastText;
    m_lastText = text;
    m_row->restyle(before, text, true);
    rebuild();
    // Replacing one full code directly by another is not reported; going down to five digits and
    // back to six is.
    if (before.size() >= digits)
        return;
    if (text.size() == digits && m_onCompleted) {
        // Reported after the frame that shows the sixth digit, to the
        // callback of that moment.
        QPointer<GuestOtpInput> self(this);
        QTimer::singleShot(0, this, [self, text] {
            if (!self || !self->m_onCompleted)
                return;
            // A copy, so the callback may replace m_onCompleted or delete this widget while it
            // runs. The text passed is the one that completed the code, even if the input has
            // changed since.
            auto cb = self->m_onCompleted;
            guestInvoke([&] { cb(text); });
        });
    }
}

void GuestOtpInput::rebuild()
{
    // The caret lives only in the active box while it is empty.
    const int active = activeBox();
    // Five digits make box 5 active and empty, so it has the caret; six keep box 5 active but
    // filled, so there is none.
    const bool wantCaret = active >= 0 && active >= int(m_lastText.size());
    if (!wantCaret || m_row->caretBox != active) {
        if (m_row->caret)
            m_row->caret->deleteLater();
        // deleteLater() leaves the old caret alive until the event loop runs, so the pointer is
        // cleared by hand for the test below to build a new one.
        m_row->caret = nullptr;
        m_row->caretBox = -1;
    }
    if (wantCaret) {
        const QRectF r = m_row->boxRect(active);
        if (!m_row->caret) {
            m_row->caret = new GuestBlinkingCaret(m_palette.focus, 0.42 * r.height(), m_row);
            m_row->caretBox = active;
        }
        GuestBlinkingCaret *c = m_row->caret;
        c->setCaretHeight(0.42 * r.height()); // the boxes follow the width
        // The top lies half the caret's height, 0.21 of the box, above the centre. A box 66.08
        // high gets a caret 28 pixels high.
        c->setGeometry(qRound(r.center().x() - 1), qRound(r.center().y() - 0.21 * r.height()), 2,
                       qCeil(0.42 * r.height()));
        c->show();
        c->raise();
    }
    m_row->update();
}

bool GuestOtpInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The active box depends on the input's focus, so the looks and the caret are refreshed
        // here. The event is then passed on, as the input still has to handle it.
        m_row->restyle(m_lastText, m_lastText, true);
        rebuild();
    }
    return QWidget::eventFilter(watched, event);
}

void GuestOtpInput::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Focus is taken on the first show only; showing the widget again leaves the focus where it
    // is.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}
