/*
 * Builds and paints the assistant screen's controls: the buttons, the question field, the answer
 * text, the source chips and cards, the stored conversations and the category sheet. Tappable
 * controls paint their own background and content first, then the ink and focus of their shared
 * base. A typed question goes from the field through the composer's callback to the page. The
 * conversations panel holds no list of its own: refresh() rebuilds it from the page's state, and
 * its actions close the sheet before they call the page. The category sheet edits its own copy of
 * the selection and hands it back when applied.
 */
#include "app/ask/ask2_widgets.h"

#include "app/ask/ask2_page.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "ui_base/motion.h"
#include "ui_base/detached_task.h"
#include "ui_base/navigation.h"
#include "widgets/app_assets.h"
#include "widgets/app_spinner.h"
#include "widgets/image_widget.h"
#include "widgets/slow_read_note.h"
#include "ui_base/shared_icon.h"
#include "widgets/flow_box.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

using guestcolor::withOpacity;

// At file scope: the resource initialiser is a global function.
static void initAskIcons()
{
    // A function-local static is initialised on the first call and skipped afterwards, so asking
    // for icons repeatedly registers the resources once.
    static const bool done = [] {
        // Resources linked in from a static library are not registered by themselves; without this
        // call the paths under ":/ask" might not be found.
        Q_INIT_RESOURCE(ask_icons);
        return true;
    }();
    Q_UNUSED(done);
}

// Registers the resources before the existence check, which would otherwise fail on the very first
// request. An unknown name gives a null icon and does not reach the shared icons.
QIcon askIcon(const QString &name)
{
    initAskIcons();
    const QString path = QStringLiteral(":/ask/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

namespace {
QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Half the height as the radius turns both ends into half circles: a chip 36 px high, inset by
// half a pixel on each side, gets a radius of 17.5.
QPainterPath stadium(const QRectF &r)
{
    return rounded(r, r.height() / 2);
}

QString askT(const char *key)
{
    return Ask2Page::t(QString::fromLatin1(key));
}

// A plain-text label on one line, cut with an ellipsis at `maxWidth`.
QString elided(const QString &text, const QFont &font, int maxWidth)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, maxWidth);
}

// A round stored thumbnail inside a tappable control; clicks pass through it.
ImageWidget *thumbnail(QWidget *parent, const QString &key, int side, bool round)
{
    // The size to decode at is in device pixels, rounded up so that the picture is not stretched
    // on dense screens: a side of 26 at a ratio of 1.25 gives 32.5, so 33.
    const int decode = qCeil(side * parent->devicePixelRatioF());
    auto *image = new ImageWidget(key, decode, decode, ImageFit::Cover, parent);
    image->setFixedSize(side, side);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child widget is drawn above its parent, so the parent's painting cannot round it off; the
    // mask cuts the picture itself to a circle.
    if (round)
        image->setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
    return image;
}

// A text button in the error colour with a leading icon (the history's
// "Delete all"). Its label wraps within the width it is given and the button
// grows with it, so that the whole text stands in the narrow history column.
class DangerTextButton : public GuestTappable {
public:
    // Created without a parent: the layout it is added to takes it in. The visible text is a child
    // label, because a label can wrap; paintEvent therefore draws just the ink and the focus.
    DangerTextButton(const GuestPalette &palette, const QIcon &icon, const QString &label, std::function<void()> onTap)
        : GuestTappable(palette, std::move(onTap), nullptr)
    {
        setAccessibleName(label);
        setText(label);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 10, 10);
        row->setSpacing(8);
        auto *mark = new GuestTintedIcon(icon, 18, palette.error);
        // Mouse events go past the icon, and past the label below, to the button beneath them,
        // which owns the tap.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *text = guestTextLabel(label, guestFont(13.5, 600), palette.error);
        text->setObjectName(QStringLiteral("deleteAllLabel"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Marks the height as depending on the width, since a narrower column wraps the label onto
        // more lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

protected:
    QPainterPath shape() const override { return rounded(QRectF(rect()), 10); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p, m_palette.error);
        paintFocus(p);
    }
};
} // namespace

// Fills the widget with a shape that is rounded at the top and square at the bottom, where a sheet
// meets the edge. It opens a painter on the widget, so it has to be called from that widget's
// paintEvent, with no other painter active on it.
void askPaintSheet(QWidget *w, const QColor &color)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(w->rect());
    const qreal radius = 24;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Angles count anticlockwise from three o'clock, so 180 is the left side and a sweep of -90
    // runs clockwise up to the top. The box is twice the radius wide because it encloses the full
    // circle. The second arc goes on from the top (90) to the right side (0).
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, color);
}

// ------------------------------------------------------------------ filter button

AskFilterButton::AskFilterButton(const GuestPalette &palette, const QString &label, bool active,
                                 std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_active(active)
{
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
}

// An active filter shows its label in at most 160 px; an inactive one has no cap beyond the room
// there is. The size hint, the cut test and the painting share this value, so that they agree on
// what is shown.
int AskFilterButton::labelCap() const
{
    return m_active ? 160 : QWIDGETSIZE_MAX;
}

QSize AskFilterButton::sizeHint() const
{
    // The fractional text width is rounded up, with one pixel to spare, so that a label given its
    // hinted width is not cut by rounding. A label of 71.3 px counts as 73, and with the margins,
    // the icon and the gap the button is 119 px wide. An active label of 240 px counts as 160 and
    // gives 206.
    const int text = qMin(labelCap(), qCeil(QFontMetricsF(guestFont(13, 600)).horizontalAdvance(m_label)) + 1);
    return QSize(12 + 16 + 6 + text + 12, 34);
}

// Repeats the elision of paintEvent and compares the result with the full label. It uses the
// current width, so the answer means something once the button has been laid out. The margins and
// the icon here must stay the same as in the painting.
bool AskFilterButton::isLabelCut() const
{
    const QFont font = guestFont(13, 600);
    return elided(m_label, font, qMin(labelCap(), width() - (12 + 16 + 6) - 12)) != m_label;
}

QPainterPath AskFilterButton::shape() const
{
    // A one-pixel outline is centred on its path. The inset of half a pixel keeps it within the
    // widget and on whole pixels instead of blurred over two.
    return stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void AskFilterButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    const QColor ink = m_active ? m_palette.link : m_palette.textSoft;
    p.fillPath(path, m_active ? withOpacity(m_palette.link, 0.14) : m_palette.surface);
    p.setPen(QPen(m_active ? withOpacity(m_palette.link, 0.5) : m_palette.line, 1));
    p.drawPath(path);
    guestDrawIcon(p, askIcon(QStringLiteral("tune")), QPointF(12, (height() - 16) / 2.0), 16, ink);
    p.setFont(guestFont(13, 600));
    p.setPen(ink);
    const int x = 12 + 16 + 6;
    p.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
               elided(m_label, p.font(), qMin(labelCap(), width() - x - 12)));
    // The ink and the focus come last, so that they lie over the fill and the label.
    paintInk(p, ink);
    paintFocus(p);
}

// ------------------------------------------------------------------ round button

AskRoundButton::AskRoundButton(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_anim(new QVariantAnimation(this))
{
    setFixedSize(42, 42);
    setCursor(Qt::PointingHandCursor);
    m_anim->setDuration(160);
    m_anim->setStartValue(0.6);
    m_anim->setEndValue(1.0);
    // This curve runs past its end value before it settles, so the scale is briefly above 1 and
    // the button seems to pop.
    m_anim->setEasingCurve(QEasingCurve::OutBack);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
}

// Switches between sending and voice. The tooltip and the accessible name are set before the early
// return, because a change of language needs new texts while the mode stays the same.
void AskRoundButton::setSendMode(bool send, const QString &tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The composer calls this at each change of the text; leaving here keeps the pop from starting
    // again with every letter typed.
    if (send == m_send)
        return;
    m_send = send;
    // A button that is hidden, or shown with motion reduced or instant, takes its new look at full
    // size without the animation.
    if (isVisible() && !Motion::reducedMotion() && !Motion::instantForTests()) {
        m_anim->stop();
        m_anim->start();
    } else {
        m_scale = 1;
    }
    update();
}

QPainterPath AskRoundButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void AskRoundButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre, scales and moves it back, so that the button grows from its
    // middle. At a scale of 0.6 the left edge of the 42 px circle stands at 21 - 12.6 = 8.4 px.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(m_scale, m_scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    const QPainterPath path = shape();
    if (m_send) {
        p.fillPath(path, m_palette.button);
        guestDrawIcon(p, askIcon(QStringLiteral("arrow_up")), QPointF(11, 11), 20, m_palette.onButton);
    } else {
        p.fillPath(path, withOpacity(m_palette.accent, 0.12));
        guestDrawIcon(p, askIcon(QStringLiteral("mic")), QPointF(11, 11), 20, m_palette.link);
    }
    // The ink and the focus follow the button's real bounds, not the scaled drawing.
    p.resetTransform();
    paintInk(p, m_send ? m_palette.onButton : m_palette.link);
    paintFocus(p);
}

// ------------------------------------------------------------------ composer

AskComposerEdit::AskComposerEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves the focus on instead of typing a tab, so that the field can be left with the
    // keyboard.
    setTabChangesFocus(true);
    // The field paints no background of its own: the rounded frame that the composer draws behind
    // it has to show through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFont(guestFont(15, 400));
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, &AskComposerEdit::fitHeight);
    // The signal does not fire for the empty field it starts with, so the one-line height is set
    // here.
    fitHeight();
}

void AskComposerEdit::fitHeight()
{
    // One to six lines, by the wrapped lines of the text.
    int lines = 0;
    // A block that has not been laid out yet reports no lines and is counted as one. Three
    // paragraphs, one of them wrapped onto two lines, give 4.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    // Beyond six lines the field stops growing and its text scrolls.
    lines = qBound(1, lines, 6);
    // The document margin counts above and below. With a line spacing of 20 px, four lines take 4
    // * 20 + 2 * 2 + 4 = 88 px.
    const int h = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 4;
    if (h != height()) {
        setFixedHeight(h);
        updateGeometry();
    }
}

// The height is the one fitHeight() has fixed; the width is a starting value, since the composer's
// row stretches the field.
QSize AskComposerEdit::sizeHint() const
{
    return QSize(200, height());
}

// Enter alone submits and Shift+Enter breaks the line; other keys, and Enter with other modifiers,
// go to the base class. Submitting leaves the text in place: it is emptied through
// AskComposer::clear().
void AskComposerEdit::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The keypad's Enter carries a keypad modifier. Masking leaves just the four modifiers that
    // matter here, so that this key submits too.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (enter && mods == Qt::NoModifier) {
        e->accept();
        emit submitted();
        return;
    }
    if (enter && mods == Qt::ShiftModifier) {
        e->accept();
        // Inserts an ordinary line break, which starts a new block and replaces any selected text.
        // The base class would insert a line separator within the block instead.
        textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// The frame that shows the focus is painted by the composer, not by the field, so the composer has
// to be told when the focus comes or goes.
void AskComposerEdit::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    emit focusChanged();
}

void AskComposerEdit::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    emit focusChanged();
}

AskComposer::AskComposer(const GuestPalette &palette, std::function<void(QString)> onSend,
                         std::function<void()> onVoice, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_onSend(std::move(onSend)), m_onVoice(std::move(onVoice))
{
    setObjectName(QStringLiteral("composer"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 10);
    col->setSpacing(6);
    // A plain container that gives the field and the button their place. Its outline is drawn by
    // the composer's paintEvent, which reads its geometry.
    m_frame = new QWidget;
    m_frame->setObjectName(QStringLiteral("composerFrame"));
    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    m_edit = new AskComposerEdit;
    m_edit->setObjectName(QStringLiteral("composerField"));
    QPalette ep = m_edit->palette();
    ep.setColor(QPalette::Text, palette.text);
    ep.setColor(QPalette::PlaceholderText, palette.textMuted);
    ep.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(ep);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);
    // The mode is read at the tap, not when the button is made: with text in the field it sends,
    // with a blank field it opens voice input.
    m_button = new AskRoundButton(palette, [this] {
        if (m_button->isSendMode())
            m_onSend(m_edit->toPlainText());
        else
            m_onVoice();
    });
    m_button->setObjectName(QStringLiteral("composerButton"));
    // While the field grows to several lines, the button stays beside the last one.
    row->addWidget(m_button, 0, Qt::AlignBottom);
    col->addWidget(m_frame);
    m_hint = guestTextLabel(QString(), guestFont(12, 500), palette.textMuted, Qt::AlignHCenter);
    m_hint->setObjectName(QStringLiteral("composerHint"));
    col->addWidget(m_hint);
    // Enter passes the text on as it is typed, even when it is blank, which the button does not
    // do; the page's send() is documented to ignore a blank question.
    connect(m_edit, &AskComposerEdit::submitted, this, [this] { m_onSend(m_edit->toPlainText()); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { update_(); });
    // Here update() just repaints the frame in its new colour; update_(), one connection above,
    // sets the button's mode.
    connect(m_edit, &AskComposerEdit::focusChanged, this, [this] { update(); });
    retranslate();
}

QString AskComposer::text() const
{
    return m_edit->toPlainText();
}

// Emptying the field counts as a change of its text, so the button returns to voice and the field
// shrinks to one line without further calls.
void AskComposer::clear()
{
    m_edit->clear();
}

// Sets the texts in the current language. It ends with update_() because the button's tooltip
// depends on the mode as well as on the language; the constructor uses it for the first texts too.
void AskComposer::retranslate()
{
    m_edit->setPlaceholderText(askT("ask_label"));
    m_edit->setAccessibleName(askT("ask_label"));
    m_hint->setText(askT("composer_hint"));
    update_();
}

void AskComposer::update_()
{
    // Spaces and line breaks alone count as nothing to send, so the button keeps offering voice
    // input.
    const bool send = !m_edit->toPlainText().trimmed().isEmpty();
    m_button->setSendMode(send, send ? askT("send") : askT("voice"));
}

void AskComposer::paintEvent(QPaintEvent *)
{
    // The frame around the field: the focus colour while it has the focus.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame is a direct child, so its geometry is already in the composer's coordinates.
    const QRectF r = QRectF(m_frame->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = rounded(r, 24);
    p.fillPath(path, m_palette.surface);
    const bool focused = m_edit->hasFocus();
    p.setPen(QPen(focused ? m_palette.focus : m_palette.line, focused ? 1.6 : 1));
    p.drawPath(path);
}

// ------------------------------------------------------------------ answer text

AskAnswerText::AskAnswerText(const GuestPalette &palette, const QList<ask::Segment> &segments, bool error,
                             QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("answerText"));
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widget is made as high as its text, so it needs no scroll bars; scrolling is left to
    // what surrounds it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAcceptRichText(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    document()->setDocumentMargin(0);
    document()->setDefaultFont(guestFont(15, 400));

    // Every run is inserted as plain text: nothing of the service's text is
    // read as markup.
    QTextCursor cursor(document());
    QTextBlockFormat block;
    block.setLineHeight(155, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    QString plain;
    for (const ask::Segment &s : segments) {
        QTextCharFormat f;
        f.setFont(guestFont(15, s.bold ? 700 : 400));
        // An error colours the whole text and overrides the rest. Otherwise bold runs have the
        // full text colour and ordinary ones 90 per cent of it, which sets the bold ones off
        // further.
        f.setForeground(error ? palette.error : (s.bold ? palette.text : withOpacity(palette.text, 0.9)));
        cursor.insertText(s.text, f);
        plain += s.text;
    }
    // Line breaks inside runs start new blocks; give them the same spacing.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // Merging changes the line height and leaves the other block properties and the characters'
    // fonts and colours as they are.
    all.mergeBlockFormat(block);
    // The accessible name is the runs joined together, so that a screen reader gets the whole
    // answer without its formatting.
    setAccessibleName(plain);
}

// Measures a copy of the document, because setting a text width on the shown one would lay it out
// anew in the middle of a query. The lower bound of 10 keeps the width positive: a negative one
// would mean no wrapping at all. A text 69.75 px high gives 70 + 2 = 72.
int AskAnswerText::heightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> doc(document()->clone());
    doc->setTextWidth(qMax(10, width));
    return qCeil(doc->size().height()) + 2;
}

// Lets the text run without wrapping to find its natural width, then caps that at 700 px. A short
// answer of 120.3 px asks for 121 + 4 = 125, so its bubble stays narrow; a paragraph of 3,000 px
// asks for 700 and the height it has when wrapped there.
QSize AskAnswerText::sizeHint() const
{
    std::unique_ptr<QTextDocument> doc(document()->clone());
    doc->setTextWidth(-1);
    const int w = qMin(700, qCeil(doc->idealWidth()) + 4);
    return QSize(w, heightForWidth(w));
}

void AskAnswerText::resizeEvent(QResizeEvent *e)
{
    QTextEdit::resizeEvent(e);
    // Fixing the height causes another resize, but at the same width, so the second pass finds the
    // height already right and the chain ends.
    const int h = heightForWidth(width());
    if (h != height())
        setFixedHeight(h);
}

// ------------------------------------------------------------------ sources

AskSourceChip::AskSourceChip(const GuestPalette &palette, const DocModel &doc, const QString &title,
                             std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_title(title)
{
    setObjectName(QStringLiteral("sourceChip"));
    setAccessibleName(title);
    setToolTip(title);
    setCursor(Qt::PointingHandCursor);
    // The key is empty when there is no thumbnail to show; paintEvent then draws a document icon
    // in the same place. A thumbnail is a child of the chip and is deleted with it.
    const QString key = ask::thumbKey(doc);
    m_hasThumb = !key.isEmpty();
    if (m_hasThumb)
        thumbnail(this, key, 26, true)->move(5, 5);
}

QSize AskSourceChip::sizeHint() const
{
    // A title takes at most 180 px, the same cap as in paintEvent. One of 300 px gives a chip of 5
    // + 26 + 8 + 180 + 14 = 233 px; the height of 36 is the 26 px thumbnail with 5 px above and
    // below.
    const int text = qMin(180, qCeil(QFontMetricsF(guestFont(13, 600)).horizontalAdvance(m_title)) + 1);
    return QSize(5 + 26 + 8 + text + 14, 36);
}

QPainterPath AskSourceChip::shape() const
{
    return stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void AskSourceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    p.fillPath(path, m_palette.surface);
    p.setPen(QPen(m_palette.line, 1));
    p.drawPath(path);
    if (!m_hasThumb) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_palette.accent, 0.15));
        // The placeholder fills exactly the thumbnail's circle, and the 16 px icon is centred in
        // it: 5 + (26 - 16) / 2 = 10.
        p.drawEllipse(QRectF(5, 5, 26, 26));
        guestDrawIcon(p, askIcon(QStringLiteral("document")), QPointF(10, 10), 16, m_palette.link);
    }
    p.setFont(guestFont(13, 600));
    p.setPen(m_palette.text);
    const int x = 5 + 26 + 8;
    p.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
               elided(m_title, p.font(), qMin(180, width() - x - 12)));
    paintInk(p, m_palette.link);
    paintFocus(p);
}

AskSourceCard::AskSourceCard(const GuestPalette &palette, const DocModel &doc, const QString &title,
                             const QString &date, std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_title(title), m_date(date)
{
    setObjectName(QStringLiteral("sourceCard"));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Room for the 56 px thumbnail with 12 px above and below it.
    setMinimumHeight(80);
    const QString key = ask::thumbKey(doc);
    m_hasThumb = !key.isEmpty();
    if (m_hasThumb)
        thumbnail(this, key, 56, false)->move(12, 12);
}

QPainterPath AskSourceCard::shape() const
{
    return rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

void AskSourceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    p.fillPath(path, m_palette.card);
    p.setPen(QPen(m_palette.line, 1));
    p.drawPath(path);
    if (!m_hasThumb) {
        p.fillPath(rounded(QRectF(12, 12, 56, 56), 10), withOpacity(m_palette.accent, 0.15));
        guestDrawIcon(p, askIcon(QStringLiteral("document")), QPointF(28, 28), 24, m_palette.link);
    }
    // The text starts after the thumbnail and its margins, 12 + 56 + 12, and ends 34 px before the
    // right edge to leave the arrow its place. A card 300 px wide has 186 px for text.
    const qreal x = 80;
    const qreal w = width() - x - 34;
    // The title on at most two lines, then the date on one.
    const QFont titleFont = guestFont(14, 700);
    QFontMetricsF fm(titleFont);
    QString first = m_title, second;
    // A title too wide for one line is broken by a text layout, which finds the last word that
    // fits. The rest becomes the second line and is cut there with an ellipsis. A title that fits
    // skips this and leaves the second line empty.
    if (fm.horizontalAdvance(m_title) > w) {
        QTextLayout layout(m_title, titleFont);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(w);
        // The length of a laid-out line can include the space it was broken at, which is why both
        // halves are trimmed when drawn.
        first = m_title.left(line.textLength());
        second = m_title.mid(line.textLength());
        layout.endLayout();
    }
    p.setFont(titleFont);
    p.setPen(m_palette.text);
    const qreal lineH = fm.height();
    const qreal top = second.isEmpty() ? 20 : 12;
    p.drawText(QRectF(x, top, w, lineH), Qt::AlignLeft | Qt::AlignVCenter, first.trimmed());
    if (!second.isEmpty())
        p.drawText(QRectF(x, top + lineH, w, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(second.trimmed(), Qt::ElideRight, w));
    p.setFont(guestFont(12, 500));
    p.setPen(m_palette.textMuted);
    // The date follows directly under the last title line, whether there are one or two.
    p.drawText(QRectF(x, top + lineH * (second.isEmpty() ? 1 : 2) + 2, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(m_date, Qt::ElideRight, w));
    guestDrawIcon(p, askIcon(QStringLiteral("chevron_right")), QPointF(width() - 30, (height() - 18) / 2.0), 18,
                  m_palette.textMuted);
    paintInk(p, m_palette.link);
    paintFocus(p);
}

// ------------------------------------------------------------------ typing indicator

AskAvatar::AskAvatar(const GuestPalette &palette, bool error, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_error(error)
{
    setFixedSize(32, 32);
}

// An error entry gets a faint disc with the error sign, other entries the gradient with the
// sparkle. The 18 px icon is centred in the 32 px disc by its offset of 7.
void AskAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_error) {
        p.setBrush(withOpacity(m_palette.error, 0.15));
        p.drawEllipse(rect());
        guestDrawIcon(p, askIcon(QStringLiteral("error")), QPointF(7, 7), 18, m_palette.error);
        return;
    }
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, m_palette.accent);
    g.setColorAt(1, m_palette.button);
    p.setBrush(g);
    p.drawEllipse(rect());
    guestDrawIcon(p, askIcon(QStringLiteral("sparkle")), QPointF(7, 7), 18, m_palette.onButton);
}

AskTypingBubble::AskTypingBubble(const GuestPalette &palette, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("typingBubble"));
    setAccessibleName(QStringLiteral("…"));
    setFixedHeight(40);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(1100);
    // A loop count of -1 repeats until stopped. The constructor does not start the animation:
    // updateRunning() does so once the bubble can be seen.
    m_anim->setLoopCount(-1);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool AskTypingBubble::isRunning() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

// The one place that starts or stops the dots. They move while the bubble is visible, its window
// is not minimised and motion is not reduced, so that no timer keeps repainting something nobody
// sees. The show, hide, change and window events all end here.
void AskTypingBubble::updateRunning()
{
    const bool run = isVisible() && !(m_window && m_window->isMinimized()) && !Motion::reducedMotion();
    if (run && !isRunning())
        m_anim->start();
    else if (!run && isRunning())
        m_anim->stop();
}

void AskTypingBubble::showEvent(QShowEvent *)
{
    // A change of window state is reported to the top-level window, not to the widgets in it, so
    // the bubble filters that window's events. If it is shown in another window than before, the
    // filter moves along and the old window is let go.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    updateRunning();
}

void AskTypingBubble::hideEvent(QHideEvent *)
{
    updateRunning();
}

void AskTypingBubble::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    updateRunning();
}

bool AskTypingBubble::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        updateRunning();
    // The bubble just listens: false lets the window handle its event as usual.
    return false;
}

void AskTypingBubble::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The avatar, then the bubble with three dots.
    QLinearGradient g(0, 4, 32, 36);
    g.setColorAt(0, m_palette.accent);
    g.setColorAt(1, m_palette.button);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 4, 32, 32));
    guestDrawIcon(p, askIcon(QStringLiteral("sparkle")), QPointF(7, 11), 18, m_palette.onButton);
    const QRectF bubble(42, 2, 64, 36);
    p.setBrush(m_palette.card);
    p.setPen(QPen(m_palette.line, 1));
    p.drawRoundedRect(bubble, 16, 16);
    // At phase 0 no sine below is positive, so a stopped bubble shows three level dots rather than
    // a frozen jump.
    const qreal phase = isRunning() ? m_anim->currentValue().toReal() : 0;
    p.setPen(Qt::NoPen);
    p.setBrush(m_palette.textMuted);
    qreal x = bubble.left() + 14;
    for (int i = 0; i < 3; ++i) {
        // Each dot rises up to 3 px along the positive half of a sine and rests during the other
        // half. It trails the dot before it by 0.18 of the 1,100 ms cycle, about 200 ms. At phase
        // 0.25 the first is at its full 3 px, the second at about 1.3 and the third still at rest.
        const qreal lift = 3 * qMax(0.0, qSin(2 * M_PI * (phase - 0.18 * i)));
        p.drawEllipse(QRectF(x, bubble.center().y() - 3.5 - lift, 7, 7));
        x += 7 + 5;
    }
}

// ------------------------------------------------------------------ conversation tile

AskConversationTile::AskConversationTile(const GuestPalette &palette, const QString &title, const QString &date,
                                         bool selected, const QString &deleteTooltip, std::function<void()> onTap,
                                         std::function<void()> onDelete, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_title(title), m_date(date), m_selected(selected)
{
    setObjectName(QStringLiteral("conversationTile"));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(58);
    // Deleting is a control of its own on top of the tile, with its own callback, apart from the
    // tap that opens the conversation.
    m_delete = new GuestIconButton(palette, askIcon(QStringLiteral("delete")), 18, palette.textMuted, 32,
                                   deleteTooltip, std::move(onDelete), this);
    m_delete->setObjectName(QStringLiteral("conversationDelete"));
}

QPainterPath AskConversationTile::shape() const
{
    return rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
}

void AskConversationTile::resizeEvent(QResizeEvent *)
{
    // Keeps the 32 px button 8 px from the right edge and centred in height. In a tile 258 px wide
    // it stands at x = 218, y = 13.
    m_delete->move(width() - 40, (height() - 32) / 2);
}

// Pointing at the tile, not just at the button, turns the delete icon to the error colour; the
// repaint is for the tile's own hover background.
void AskConversationTile::hoverChanged()
{
    m_delete->setIconColor(isHovered() ? m_palette.error : m_palette.textMuted);
    update();
}

void AskConversationTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    // The selection wins over hovering, so the open conversation keeps its colour under the
    // pointer.
    if (m_selected)
        p.fillPath(path, withOpacity(m_palette.link, 0.14));
    else if (isHovered())
        p.fillPath(path, withOpacity(m_palette.text, 0.05));
    // Keeps the texts clear of the delete button: in a tile of 258 px they may be 202 px wide and
    // end at 214, 4 px before it.
    const qreal w = width() - 12 - 44;
    const QFont titleFont = guestFont(14, m_selected ? 700 : 600);
    p.setFont(titleFont);
    p.setPen(m_selected ? m_palette.link : m_palette.text);
    p.drawText(QRectF(12, 9, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, w));
    p.setFont(guestFont(12, 500));
    p.setPen(m_palette.textMuted);
    p.drawText(QRectF(12, 31, w, 18), Qt::AlignLeft | Qt::AlignVCenter, m_date);
    paintInk(p, m_palette.link);
    paintFocus(p);
}

// ------------------------------------------------------------------ conversations panel

AskConversationsPanel::AskConversationsPanel(Ask2Page *page, bool inSheet, QWidget *parent)
    : QWidget(parent), m_page(page), m_inSheet(inSheet)
{
    setObjectName(inSheet ? QStringLiteral("conversationsSheet") : QStringLiteral("conversationsPanel"));
    const GuestPalette palette = guestPalette();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, inSheet ? 8 : 18, 16, 12);
    col->setSpacing(12);
    if (inSheet) {
        auto *handle = new QWidget;
        handle->setFixedSize(40, 4);
        handle->setObjectName(QStringLiteral("sheetHandle"));
        handle->setAutoFillBackground(true);
        QPalette hp = handle->palette();
        hp.setColor(QPalette::Window, withOpacity(palette.textMuted, 0.5));
        handle->setPalette(hp);
        col->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto *headRow = new QHBoxLayout;
    headRow->setSpacing(8);
    m_heading = guestTextLabel(askT("your_conversations"), guestFont(17, 800), palette.text);
    m_heading->setObjectName(QStringLiteral("conversationsHeading"));
    m_heading->setWordWrap(false);
    headRow->addWidget(m_heading);
    m_spinner = new AppSpinner(palette.link, 16);
    m_spinner->setObjectName(QStringLiteral("conversationsSpinner"));
    headRow->addWidget(m_spinner);
    // Deletion has a spinner of its own because the slow-read note below watches the loading
    // spinner, and its offer to read again does not belong to a deletion.
    m_busySpinner = new AppSpinner(palette.link, 16);
    m_busySpinner->setObjectName(QStringLiteral("conversationsBusySpinner"));
    headRow->addWidget(m_busySpinner);
    headRow->addStretch(1);
    col->addLayout(headRow);
    // Ask is a tab: a load that waits offers to read the conversations again.
    auto *slowNote = new SlowReadNote(SlowReadNote::Way::tryAgain, [page = QPointer<Ask2Page>(m_page)] {
        static constexpr DetachedStarter detachedPanelLoad{"Ask2"};
        if (page)
            detachedPanelLoad(page->loadChats(), "loading the conversations again");
    }, false);
    col->addWidget(slowNote);
    slowNote->watch(m_spinner);

    auto *newChat = new GuestPrimaryButton(palette, askT("new_conversation"), [this] {
        // Closing the sheet can destroy this panel, and m_page with it, so the page is copied to a
        // local guarded pointer first. The same order is kept in the other actions of the panel.
        QPointer<Ask2Page> page = m_page;
        closeSheet();
        if (page)
            page->newChat();
    });
    newChat->setButtonIcon(askIcon(QStringLiteral("edit")));
    newChat->setObjectName(QStringLiteral("newChatButton"));
    newChat->setAccessibleName(askT("new_conversation"));
    col->addWidget(newChat);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("conversationSearch"));
    m_search->setPlaceholderText(askT("search_conversations"));
    m_search->setAccessibleName(askT("search_conversations"));
    QAction *searchIcon = m_search->addAction(askIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    searchIcon->setText(askT("search_conversations"));
    m_search->setClearButtonEnabled(true);
    // The field's clear button is read by the text of its action.
    if (auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(askT("clear_search"));
    m_search->setFont(guestFont(14, 400));
    m_search->setMinimumHeight(40);
    // The colours are written with their alpha, so that a translucent palette colour stays
    // translucent in the style sheet.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 12px; padding: 0 8px; }")
                                .arg(palette.surface.name(QColor::HexArgb), palette.text.name(QColor::HexArgb),
                                     palette.line.name(QColor::HexArgb)));
    // Filled in before the signal is connected, so that restoring the search text does not call
    // back into the page.
    if (!inSheet)
        m_search->setText(page->searchText());
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_page)
            m_page->setSearchText(text);
    });
    col->addWidget(m_search);

    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("conversationsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_listBox = new QWidget;
    m_listBox->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    scroll->setWidget(m_listBox);
    m_listBox->setAutoFillBackground(false); // setWidget turns it on
    col->addWidget(scroll, 1);

    m_deleteAll = new DangerTextButton(palette, askIcon(QStringLiteral("brush")), askT("delete_all_chats"), [this] {
        QPointer<Ask2Page> page = m_page;
        closeSheet();
        // The returned task is not kept: a QCoro task starts running at the call and continues
        // after its handle is dropped.
        if (page)
            page->deleteAll();
    });
    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    // The column's width, not an alignment: an aligned item is given the
    // height its text needs on a wider line than its own.
    col->addWidget(m_deleteAll);
    refresh();
}

// Does nothing in the history column, which stays where it is. In a sheet it pops the route, after
// which a caller should not count on the panel still existing.
void AskConversationsPanel::closeSheet()
{
    if (!m_inSheet)
        return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

QList<AskConversationTile *> AskConversationsPanel::tiles() const
{
    return m_listBox->findChildren<AskConversationTile *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList AskConversationsPanel::groupHeadings() const
{
    // The labels were added from top to bottom, so the headings come in the order shown, in the
    // capitals refresh() gave them.
    QStringList out;
    for (QLabel *l : m_listBox->findChildren<QLabel *>(QStringLiteral("groupHeading"), Qt::FindDirectChildrenOnly))
        out.append(l->text());
    return out;
}

// Brings the spinners, the delete button and the list in line with the page, which has to exist.
// The list is thrown away and built anew rather than compared, so it is enough to call this after
// any change of the page's conversations, search text or open conversation.
void AskConversationsPanel::refresh()
{
    const GuestPalette palette = guestPalette();
    m_spinner->setVisible(m_page->isLoadingChats());
    // Loading takes precedence, so that at most one of the two spinners shows.
    m_busySpinner->setVisible(m_page->isDeletingChats() && !m_page->isLoadingChats());
    // Depends on all stored conversations, not on those the search lets through, because the
    // button deletes regardless of the search.
    m_deleteAll->setVisible(!m_page->chats().isEmpty());
    // Taking an item out hands it to the caller, who deletes it; its widget is a separate object.
    // The widget is hidden at once but deleted later, since a refresh may come from a tap on one
    // of these very tiles. The stretch at the end has no widget.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Today is taken once for the whole list.
    const QDateTime now = Ask2Page::now();
    // Still empty for the first match, and an empty optional equals no group, so the first
    // conversation listed gets a heading. After that a heading is added where the group changes,
    // which relies on the conversations being in order of date: a group met again further down
    // would get a second heading.
    std::optional<ask::DateGroup> previous;
    int listed = 0;
    for (const ChatModel &chat : m_page->chats()) {
        // Skipped before the groups are compared, so that a group without a match leaves no
        // heading behind.
        if (!ask::chatMatches(chat, m_page->searchText()))
            continue;
        ++listed;
        const ask::DateGroup group = ask::dateGroup(chat.publishedDate, now);
        if (group != previous) {
            auto *heading = guestTextLabel(Ask2Page::groupLabel(group).toUpper(), guestFont(11.5, 800, 0.8),
                                           palette.textMuted);
            heading->setObjectName(QStringLiteral("groupHeading"));
            // The first heading sits close to the top with 4 px; later ones get 14 px to set them
            // off from the group above.
            heading->setContentsMargins(12, listed == 1 ? 4 : 14, 0, 4);
            m_list->addWidget(heading);
            previous = group;
        }
        // A conversation is named by its first question, or by a fixed label when it holds no
        // exchange.
        const QString title = chat.chatItems.isEmpty() ? askT("none") : chat.chatItems.first().userquestion;
        // The tile's callbacks check the panel before they use it and take the page from it before
        // the sheet closes. The conversation is captured by value, because the page may have
        // loaded another list by the time of the tap.
        QPointer<AskConversationsPanel> self(this);
        auto *tile = new AskConversationTile(
            palette, title, formatDate(chat.publishedDate), chat.keyDocAskChat == m_page->chatKey(),
            askT("delete_conversation_title"),
            [self, chat] {
                if (!self)
                    return;
                QPointer<Ask2Page> page = self->m_page;
                self->closeSheet();
                if (page)
                    page->openConversation(chat);
            },
            [self, chat] {
                if (!self)
                    return;
                QPointer<Ask2Page> page = self->m_page;
                self->closeSheet();
                if (page)
                    page->deleteConversation(chat);
            });
        m_list->addWidget(tile);
    }
    if (listed == 0 && !m_page->isLoadingChats()) {
        // A list that could not be loaded is not an empty history: its
        // failure stands in place of the empty text.
        const bool failed = m_page->chats().isEmpty() && !m_page->chatsFailure().isEmpty();
        auto *empty = guestTextLabel(failed ? m_page->chatsFailure() : askT("no_conversation_yet"), guestFont(14, 500),
                                     palette.textMuted, Qt::AlignHCenter);
        empty->setWordWrap(true);
        empty->setObjectName(failed ? QStringLiteral("conversationsFailed") : QStringLiteral("noConversations"));
        empty->setContentsMargins(0, 24, 0, 0);
        m_list->addWidget(empty);
    }
    // Takes up the spare height, so that a few tiles stay at the top instead of spreading out. It
    // goes with the other items at the next refresh.
    m_list->addStretch(1);
}

// In the history column nothing is painted and the background behind shows through; a sheet needs
// a surface of its own.
void AskConversationsPanel::paintEvent(QPaintEvent *)
{
    if (m_inSheet)
        askPaintSheet(this, guestPalette().surface);
}

// ------------------------------------------------------------------ category sheet

QList<AskFilterSheet::Offer> AskFilterSheet::offers(const QStringList &selected)
{
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    // Counts the documents under each category key; a document in two categories adds one to both.
    QHash<QString, int> counts;
    for (const DocModel &d : store.docs())
        for (const QString &key : d.categoriesKey)
            ++counts[key];
    QList<Offer> out;
    for (const FilterItemModel &item : store.filterItems()) {
        if (item.type != QLatin1String("categories"))
            continue;
        const int count = counts.value(item.keyFilter);
        // A category without documents is left out, since asking about it would search nothing.
        // One that is already selected stays, or the member could not switch it off.
        if (count < 1 && !selected.contains(item.keyFilter))
            continue;
        out.append({item.keyFilter, store.getFilterNameByKey(item.keyFilter), count});
    }
    // Sorted by name regardless of case, so "bills" comes before "Cars". Categories with equal
    // names keep the order of the store.
    std::stable_sort(out.begin(), out.end(),
                     [](const Offer &a, const Offer &b) { return a.name.toLower() < b.name.toLower(); });
    return out;
}

// Works on its own copy of the selection, so nothing outside changes while chips are tapped. The
// header and the footer are kept as members because heightForWidth() measures them.
AskFilterSheet::AskFilterSheet(const GuestPalette &palette, QStringList selected, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_working(std::move(selected))
{
    setObjectName(QStringLiteral("categorySheet"));
    // Worked out once, from the selection the sheet opens with. A selected category without
    // documents therefore stays in the list after it is switched off, and can be switched on
    // again.
    m_offers = offers(m_working);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_header = new QWidget;
    auto *head = new QVBoxLayout(m_header);
    head->setContentsMargins(24, 10, 24, 8);
    head->setSpacing(10);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, withOpacity(palette.textMuted, 0.5));
    handle->setPalette(hp);
    head->addWidget(handle, 0, Qt::AlignHCenter);
    auto *titleRow = new QHBoxLayout;
    auto *title = guestTextLabel(askT("filter_title"), guestFont(20, 800), palette.text);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setWordWrap(false);
    titleRow->addWidget(title, 1);
    // No category selected stands for all documents, so this clears the selection rather than
    // ticking every chip.
    auto *all = new GuestLinkButton(palette, askT("all_documents"), [this] { clearSelection(); });
    all->setObjectName(QStringLiteral("categoryAll"));
    all->setAccessibleName(askT("all_documents"));
    titleRow->addWidget(all);
    head->addLayout(titleRow);
    auto *desc = guestTextLabel(askT("filter_desc"), guestFont(13.5, 400), palette.textSoft);
    desc->setObjectName(QStringLiteral("categoryDesc"));
    head->addWidget(desc);
    col->addWidget(m_header);

    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    m_chipsLayout = new QVBoxLayout(inner);
    m_chipsLayout->setContentsMargins(24, 6, 24, 12);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    m_footer = new QWidget;
    auto *footCol = new QVBoxLayout(m_footer);
    footCol->setContentsMargins(24, 0, 24, 20);
    footCol->setSpacing(12);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, palette.line);
    divider->setPalette(dp);
    footCol->addWidget(divider);
    auto *foot = new QHBoxLayout;
    foot->setSpacing(12);
    // Closes without a result, which is how the opener can tell it from a selection that was
    // applied.
    auto *cancel = new GuestSecondaryButton(palette, appIcon(QStringLiteral("close")), askT("cancel"), [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    cancel->setObjectName(QStringLiteral("categoryCancel"));
    cancel->setAccessibleName(askT("cancel"));
    // Hands the edited selection to whoever opened the sheet. An empty list is a result too: it
    // lifts the restriction.
    auto *apply = new GuestPrimaryButton(palette, askT("submit"), [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(m_working);
    });
    apply->setButtonIcon(docsIcon(QStringLiteral("check")));
    apply->setObjectName(QStringLiteral("categoryApply"));
    apply->setAccessibleName(askT("submit"));
    foot->addWidget(cancel, 1);
    // Applying gets twice the width of cancelling: a row of 312 px, less the gap of 12, is shared
    // as 100 and 200.
    foot->addWidget(apply, 2);
    footCol->addLayout(foot);
    col->addWidget(m_footer);
    rebuild();
}

void AskFilterSheet::toggle(const QString &key)
{
    if (m_working.contains(key))
        m_working.removeAll(key);
    else
        m_working.append(key);
    // The tap comes from a chip that the rebuild replaces, so the rebuild waits until the chip's
    // handler has returned. The selection itself has already changed, so applying straight away
    // gives the right result. With the sheet as context, the call is dropped if the sheet is gone
    // first.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Empties the selection and leaves the sheet open, so that other categories can still be picked
// before applying.
void AskFilterSheet::clearSelection()
{
    m_working.clear();
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void AskFilterSheet::rebuild()
{
    // Nothing to replace on the first call, from the constructor. Later the old chips are hidden
    // at once, so that they do not show beside the new ones until they are deleted.
    if (m_chipsBox) {
        m_chipsBox->hide();
        m_chipsBox->deleteLater();
    }
    if (m_offers.isEmpty()) {
        auto *none = guestTextLabel(askT("no_categories"), guestFont(14, 500), m_palette.textMuted);
        none->setObjectName(QStringLiteral("noCategories"));
        m_chipsBox = none;
    } else {
        auto *wrap = new FlowBox(8, 8);
        wrap->setHintWidths(600, 200);
        for (const Offer &o : std::as_const(m_offers)) {
            // The chip's callback outlives this loop, so it gets its own copy of the key.
            const QString key = o.key;
            auto *chip = new DocSelectChip(m_palette, o.name, m_working.contains(key), [this, key] { toggle(key); }, {},
                                           o.count);
            chip->setObjectName(QStringLiteral("categoryChip"));
            chip->setAccessibleName(o.name);
            wrap->add(chip);
        }
        m_chipsBox = wrap;
    }
    // Placed first, ahead of the old box, which stays in the layout until it is deleted.
    m_chipsLayout->insertWidget(0, m_chipsBox);
    updateGeometry();
}

// Adds up the parts, because the scroll area between header and footer would not ask for the full
// height of its chips. Parts that wrap are measured at the given width, others by their size hint.
// The 18 px are the chip area's margins, 6 above and 12 below: a header of 110, chips of 80 and a
// footer of 90 give 298.
int AskFilterSheet::heightForWidth(int width) const
{
    const auto h = [width](const QWidget *w) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    const int inner = m_chipsBox ? h(m_chipsBox) : 0;
    return h(m_header) + inner + 18 + h(m_footer);
}

// Asks for the greatest width and the height that goes with it.
QSize AskFilterSheet::sizeHint() const
{
    return QSize(maxWidth, heightForWidth(maxWidth));
}

void AskFilterSheet::paintEvent(QPaintEvent *)
{
    askPaintSheet(this, m_palette.surface);
}
