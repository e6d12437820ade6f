/*
 * Shows the notes on one document as a chat thread, with day separators, bubbles and a field to
 * write in. The page stacks a top bar, a body and a composer; topBar() and body() build their
 * widgets from m_document, so a change is shown by rebuilding both, while the composer stays in
 * place and keeps the draft. A sent text goes from the composer through submit() to DocNotes, and
 * the resulting note leaves the page through noteAdded. DocNotes in turn triggers rebuilds when
 * the unsent notes change or when a fresh list for this document arrives. m_scroll ties these
 * steps together: body() points it at the new scroll area, or sets it to null for an empty thread,
 * so its users test it first.
 */
#include "app/doc/doc_messages2_page.h"

#include "app/doc/doc_detail2_page.h"
#include "app/doc/doc_detail_widgets.h"
#include "app/doc/doc_notes.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/clipboard.h"
#include "services/doc_helpers.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
using session::store;

// A centred tag between two rules.
class DaySeparator : public QWidget {
public:
    DaySeparator(const GuestPalette &palette, const QString &label) : m_palette(palette), m_label(label)
    {
        setObjectName(QStringLiteral("daySeparator"));
        // The label is painted, not held by a child widget, so assistive tools learn it from the
        // accessible name.
        setAccessibleName(label);
        setFixedHeight(40);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = guestFont(12, 600);
        const qreal textW = QFontMetricsF(font).horizontalAdvance(m_label);
        // The tag is the text plus 12 px on either side, centred. In a widget 400 px wide, a text
        // of 56 px gives a tag of 80 px from 160 to 240; the rules then run from 0 to 150 and from
        // 250 to 400, leaving a gap of 10 px at each end of the tag.
        const QRectF tag((width() - textW - 24) / 2, (height() - 24) / 2.0, textW + 24, 24);
        p.setPen(QPen(m_palette.line, 1));
        p.drawLine(QPointF(0, height() / 2.0), QPointF(tag.left() - 10, height() / 2.0));
        p.drawLine(QPointF(tag.right() + 10, height() / 2.0), QPointF(width(), height() / 2.0));
        p.setBrush(m_palette.card);
        // The half-pixel inset puts the centre of the 1 px pen in the middle of a pixel, so the
        // outline isn't smeared over two. A radius of 12 is half the tag's height and makes its
        // ends round.
        p.drawRoundedRect(tag.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(font);
        p.setPen(m_palette.textMuted);
        p.drawText(tag, Qt::AlignCenter, m_label);
    }

private:
    GuestPalette m_palette;
    QString m_label;
};

// The note's text in a bubble: as wide as its longest line up to the
// bubble's cap, and as high as its lines need at the width it is given
// (a wrapping QLabel guesses a narrow width of its own instead).
class BubbleText : public QLabel {
public:
    BubbleText(const QString &text, int maxWidth) : QLabel(text), m_maxWidth(maxWidth)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the layouts ask for a height at the width they really assign, which wrapped text
        // needs.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Measures the text at its explicit line breaks, takes the widest line plus two spare pixels,
    // and stops at the cap. With a cap of 492, lines of 100 and 140 px give a width of 142, while
    // a line of 900 px gives 492 and wraps. The height is then asked for at that same width, so
    // the two values belong together. An empty text still gives a width of 2.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        int natural = 0;
        for (const QString &line : text().split(QLatin1Char('\n')))
            natural = qMax(natural, fm.horizontalAdvance(line));
        const int w = qMin(natural + 2, m_maxWidth);
        return QSize(w, heightForWidth(w));
    }
    // One line high: the layouts take the height from heightForWidth, and a
    // minimum made at the narrowest width would stretch the bubble.
    QSize minimumSizeHint() const override { return QSize(qMin(sizeHint().width(), 48), fontMetrics().lineSpacing()); }

private:
    // Upper limit for the text alone; the padding of the surrounding box isn't part of it.
    int m_maxWidth;
};

// The bubble's shape: rounded, one lower corner sharper.
class BubbleBox : public QWidget {
public:
    BubbleBox(const GuestPalette &palette, bool mine) : m_palette(palette), m_mine(mine)
    {
        setObjectName(QStringLiteral("bubble"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal big = 16;
        const qreal small = 4;
        QPainterPath path;
        // The sharper corner points to the writer's side: bottom right for the user's own notes,
        // bottom left for the others.
        const qreal tl = big, tr = big, br = m_mine ? small : big, bl = m_mine ? big : small;
        // Runs clockwise from just after the top left corner. Each curve takes the rectangle's
        // true corner as its control point, so the corner's radius is simply how far before and
        // after it the straight edges stop.
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
        path.lineTo(r.left() + bl, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
        path.lineTo(r.left(), r.top() + tl);
        path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
        if (m_mine) {
            p.setPen(QPen(guestcolor::withOpacity(m_palette.accent, 0.45), 1));
            p.setBrush(guestcolor::mix(m_palette.card, m_palette.accent, 0.22));
        } else {
            p.setPen(QPen(m_palette.line, 1));
            p.setBrush(m_palette.card);
        }
        p.drawPath(path);
    }

private:
    GuestPalette m_palette;
    bool m_mine;
};
} // namespace

// ---- composer ----

NoteComposerEdit::NoteComposerEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of being typed into the note, so the keyboard can
    // leave the field.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // wantedHeight() reads this margin back, so it can be changed here alone.
    document()->setDocumentMargin(2);
}

// A plain text edit's document layout reports its height in lines, not pixels, and counts wrapped
// lines too. That number is held between 1 and maxLines and turned into pixels; beyond the cap the
// field stops growing and scrolls. Three lines within the cap, at a spacing of 20 and with no
// contents margins, give 60 + 4 + 0 + 2 = 66.
int NoteComposerEdit::wantedHeight() const
{
    const int lines = qBound(1, int(document()->documentLayout()->documentSize().height()), maxLines);
    const QMarginsF margins = contentsMargins();
    return int(lines * fontMetrics().lineSpacing() + 2 * document()->documentMargin() + margins.top()
               + margins.bottom() + 2);
}

// Enter on the number pad carries KeypadModifier, which is masked out so that it sends like the
// main key. The signal is emitted for an empty field as well; the receiver has to check the text.
// Shift with Enter inserts the break here and stops, so the base class doesn't handle the key a
// second time. Enter with other modifiers only, such as Ctrl, goes to the base class.
void NoteComposerEdit::keyPressEvent(QKeyEvent *e)
{
    // Enter alone sends; with a modifier (Shift) it breaks the line.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit submitted();
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
        insertPlainText(QStringLiteral("\n"));
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// ---- bubble ----

NoteBubble::NoteBubble(bool mine, const QString &author, const QString &message, const QString &time, bool showAuthor,
                       const QString &unsentMark, std::function<void()> copy, bool sending, QWidget *parent)
    : QWidget(parent), m_mine(mine), m_showAuthor(!mine && showAuthor), m_message(message),
      m_sending(sending && !unsentMark.isEmpty()), m_unsent(!unsentMark.isEmpty() && !sending), m_copy(std::move(copy)),
      m_press(new QTimer(this))
{
    // The mark text decides the state set up above: when it is empty the note is neither unsent
    // nor sending, whatever the sending flag says; otherwise the flag picks exactly one of the
    // two. The author is shown only on other people's notes, even if the caller asks for it on
    // one's own.
    const GuestPalette palette = guestPalette();
    setObjectName(QStringLiteral("noteBubble"));
    setAccessibleName(author.isEmpty() || mine ? message : author + QStringLiteral(": ") + message);
    // Single shot, so one long press copies once however long the button stays down. eventFilter()
    // starts and stops the timer.
    m_press->setSingleShot(true);
    m_press->setInterval(longPressMs);
    connect(m_press, &QTimer::timeout, this, [this] { guestInvoke(m_copy); });

    auto *row = new QHBoxLayout(this);
    // A note that shows its author opens a group and gets 12 px above it; the notes that follow in
    // the group sit closer, at 3 px.
    row->setContentsMargins(0, m_showAuthor ? 12 : 3, 0, 3);
    row->setSpacing(8);
    if (!mine) {
        // The column is added even without an avatar, so later bubbles of the same author stay
        // aligned with the first one.
        auto *avatarColumn = new QWidget;
        avatarColumn->setFixedWidth(34);
        auto *ac = new QVBoxLayout(avatarColumn);
        ac->setContentsMargins(0, 0, 0, 0);
        if (m_showAuthor) {
            auto *avatar = new InitialsAvatar(palette, author, 32);
            avatar->setObjectName(QStringLiteral("avatar"));
            ac->addWidget(avatar, 0, Qt::AlignTop);
        }
        ac->addStretch(1);
        row->addWidget(avatarColumn);
    }
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    if (m_showAuthor && !author.isEmpty()) {
        auto *name = guestTextLabel(author, guestFont(12.5, 700), palette.textMuted);
        name->setObjectName(QStringLiteral("bubbleAuthor"));
        name->setWordWrap(false);
        col->addWidget(name);
    }
    constexpr int maxBubble = 520;
    constexpr int padX = 14;
    auto *box = new BubbleBox(palette, mine);
    m_bubble = box;
    box->setMaximumWidth(maxBubble);
    // Maximum makes the size hint the upper bound: the box shrinks around a short text and isn't
    // stretched across the row.
    QSizePolicy boxPolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    boxPolicy.setHeightForWidth(true);
    box->setSizePolicy(boxPolicy);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(padX, 9, padX, 7);
    inner->setSpacing(2);
    // The text's cap is the bubble's cap less the padding on both sides: 520 - 2 * 14 = 492.
    // Changing one without the other would clip the text or leave a gap.
    auto *text = new BubbleText(message, maxBubble - 2 * padX);
    // By default a QLabel detects rich text by itself, and a note holding something like <b> would
    // be rendered as markup instead of shown as typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(guestFont(14.5, 400));
    QPalette textPal = text->palette();
    textPal.setColor(QPalette::WindowText, palette.text);
    text->setPalette(textPal);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A click gives focus for selecting and copying by keyboard, while Tab doesn't stop at the
    // text of each note in a long thread.
    text->setFocusPolicy(Qt::ClickFocus);
    text->setCursor(Qt::IBeamCursor);
    text->setAccessibleName(message);
    text->setObjectName(QStringLiteral("bubbleText"));
    // The text takes the mouse presses for its selection, so the box wouldn't see them. The filter
    // therefore sits on both: here for the text, and below on the box for its padding.
    text->installEventFilter(this);
    inner->addWidget(text);
    auto *foot = new QHBoxLayout;
    foot->setSpacing(6);
    foot->addStretch(1);
    // A note being sent gets a muted mark without an icon; an unsent one gets the error icon and
    // colour. The object names differ as well, so the two states can be told apart from outside.
    if (m_unsent || m_sending) {
        auto *mark = new QWidget;
        mark->setObjectName(m_sending ? QStringLiteral("noteSending") : QStringLiteral("notSent"));
        mark->setAccessibleName(unsentMark);
        auto *mr = new QHBoxLayout(mark);
        mr->setContentsMargins(0, 0, 0, 0);
        mr->setSpacing(4);
        if (m_unsent)
            mr->addWidget(new GuestTintedIcon(docIcon(QStringLiteral("error")), 13, palette.error));
        auto *ml = guestTextLabel(unsentMark, guestFont(11.5, 600), m_sending ? palette.textMuted : palette.error);
        ml->setWordWrap(false);
        mr->addWidget(ml);
        foot->addWidget(mark);
    }
    auto *when = guestTextLabel(time, guestFont(11.5, 500), palette.textMuted);
    when->setObjectName(QStringLiteral("bubbleTime"));
    when->setWordWrap(false);
    foot->addWidget(when);
    inner->addLayout(foot);
    box->installEventFilter(this);
    // A stretch beside the bubble, not a layout alignment: an aligned item
    // is given the height its full column would need, not the height its
    // own, narrower width needs, and its text is cut.
    auto *bubbleRow = new QHBoxLayout;
    bubbleRow->setSpacing(0);
    if (mine)
        bubbleRow->addStretch(1);
    bubbleRow->addWidget(box);
    if (!mine)
        bubbleRow->addStretch(1);
    col->addLayout(bubbleRow);
    row->addLayout(col, 1);
}

// Times the long press without consuming anything: it returns false throughout, so text selection
// still works. A left press starts the timer, and a release, leaving the widget or a drag stops
// it; if none of these comes within longPressMs, the timer fires and the note is copied.
bool NoteBubble::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_press->start();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        m_press->stop();
        break;
    case QEvent::MouseMove:
        // A selection drag is not a long press.
        if (m_press->isActive() && static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            m_press->stop();
        break;
    default:
        break;
    }
    return false;
}

// ---- labels ----

const QList<LabelModel> &DocMessages2Page::labelsEN()
{
    // Built once, on the first call. The keys have to be the same in the three language tables,
    // since t() looks them up by name. body() also compares the key "sending" literally, so
    // renaming it means changing that line too.
    static const QList<LabelModel> rows = labelRows({
        {"title", "Notes"},
        {"no_notes", "No notes yet"},
        {"no_notes_hint", "Add a note to share information about this document with your family."},
        {"your_note", "Write a note…"},
        {"send", "Send"},
        {"today", "Today"},
        {"yesterday", "Yesterday"},
        {"copy", "Copy"},
        {"copied", "Copied!"},
        {"sending", "Sending\u2026"},
        {"not_sent", "Not sent"},
        {"not_confirmed", "Sending not confirmed"},
    });
    return rows;
}

const QList<LabelModel> &DocMessages2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Notes"},
        {"no_notes", "Aucune note pour le moment"},
        {"no_notes_hint", "Ajoutez une note pour partager une information sur ce document avec votre famille."},
        {"your_note", "Écrire une note…"},
        {"send", "Envoyer"},
        {"today", "Aujourd'hui"},
        {"yesterday", "Hier"},
        {"copy", "Copier"},
        {"copied", "Copié !"},
        {"sending", "Envoi en cours\u2026"},
        {"not_sent", "Non envoyée"},
        {"not_confirmed", "Envoi non confirmé"},
    });
    return rows;
}

const QList<LabelModel> &DocMessages2Page::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Notas"},
        {"no_notes", "Aún no hay notas"},
        {"no_notes_hint", "Añade una nota para compartir información sobre este documento con tu familia."},
        {"your_note", "Escribe una nota…"},
        {"send", "Enviar"},
        {"today", "Hoy"},
        {"yesterday", "Ayer"},
        {"copy", "Copiar"},
        {"copied", "¡Copiado!"},
        {"sending", "Enviando\u2026"},
        {"not_sent", "No enviada"},
        {"not_confirmed", "Envío no confirmado"},
    });
    return rows;
}

// The language is read at each call, so text already placed in a widget keeps its old language
// until that widget is built again. A key that isn't in this page's table falls through to the
// shared guest labels, which is how a page-specific entry can override a shared one.
QString DocMessages2Page::t(const QString &key)
{
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return guestT(key);
}

// Compares calendar days, not elapsed hours: a note from 23:50 read at 00:10 has n = 1 and is
// "yesterday", though only twenty minutes have passed. A date in the future gives a negative n and
// is written out as a date.
QString DocMessages2Page::dayLabel(const DateTime &date, const QDateTime &now)
{
    const QDate day = date.toLocal().toQDateTime().date();
    // Whole days between the two local midnights.
    const qint64 n = QDateTime(day, QTime(0, 0)).daysTo(QDateTime(now.date(), QTime(0, 0)));
    if (n == 0)
        return t(QStringLiteral("today"));
    if (n == 1)
        return t(QStringLiteral("yesterday"));
    return formatDateOnly(date);
}

// Prefers the type's label and falls back to the category names joined by dots. The result can be
// empty; topBar() then leaves the subtitle out.
QString DocMessages2Page::docTitle(const DocModel &doc)
{
    const QString type = docTypeLabel(doc);
    if (!type.isEmpty())
        return type;
    return DocDetail2Page::namesOf(doc.categoriesKey).join(QStringLiteral(" · "));
}

// ---- the screen ----

DocMessages2Page::DocMessages2Page(DocModel doc, QWidget *parent)
    : Page(parent), m_document(std::move(doc)), m_scrollAnim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("DocMessages2Page"));
    m_scrollAnim->setEasingCurve(QEasingCurve::OutCubic);
    // Goes through m_scroll at each step rather than holding on to one scroll area, because a
    // rebuild may replace the area, or leave none, while the animation runs.
    connect(m_scrollAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_scroll)
            m_scroll->verticalScrollBar()->setValue(v.toInt());
    });
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_topBar = topBar();
    m_root->addWidget(m_topBar);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget doesn't paint its palette's Window colour unless this is set, and the line
    // would not be seen.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, guestPalette().line);
    line->setPalette(pal);
    m_root->addWidget(line);
    m_body = body();
    m_root->addWidget(m_body, 1);
    m_root->addWidget(composerBar());
    // DocNotes is shared, so both connections name this page as their context and end with it.
    connect(&DocNotes::instance(), &DocNotes::unsentChanged, this, [this] { rebuild(); });
    // After a lost reply, the notes that the service holds replace ours.
    connect(&DocNotes::instance(), &DocNotes::notesRead, this,
            [this](const QString &keyDoc, const QList<DocMessageModel> &notes) {
                // The signal is sent for other documents too; without this test their notes would
                // replace the ones shown here.
                if (keyDoc != m_document.keyDoc)
                    return;
                m_document.messages = notes;
                rebuild();
            });
    // Opens at the newest note.
    scrollToBottom(true);
}

void DocMessages2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getDecorationMain(guestDesign()));
}

QWidget *DocMessages2Page::topBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 42,
                                     guestT(QStringLiteral("back")), [this] {
                                         // Pops only while this page is on top, so a second click
                                         // after it has left the top can't close a different page.
                                         if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    back->setToolTip(guestT(QStringLiteral("back")));
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *title = guestTextLabel(t(QStringLiteral("title")), guestFont(19, 700), palette.text);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(false);
    head->addWidget(title);
    // The badge shows the number of notes at the time the bar is built, and is left out at zero.
    // This is why rebuild() replaces the bar along with the list.
    const int count = int(m_document.messages.size());
    if (count > 0) {
        auto *badge = new Pill(QString::number(count), palette.accent);
        badge->setObjectName(QStringLiteral("countBadge"));
        head->addWidget(badge, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    titles->addLayout(head);
    const QString docTitleText = docTitle(m_document);
    if (!docTitleText.isEmpty()) {
        auto *sub = new GuestText(docTitleText, guestFont(12.5, 500), palette.textMuted);
        sub->setObjectName(QStringLiteral("docTitle"));
        sub->setMaxLines(1);
        // Ignoring the width hint keeps a long title from forcing the bar, and with it the page,
        // to grow wider.
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(sub);
    }
    row->addLayout(titles, 1);
    return bar;
}

QWidget *DocMessages2Page::body()
{
    const GuestPalette palette = guestPalette();
    if (m_document.messages.isEmpty()) {
        // Tells rebuild() and scrollToBottom() that there is nothing to scroll.
        m_scroll = nullptr;
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyNotes"));
        auto *col = new QVBoxLayout(empty);
        col->setContentsMargins(32, 24, 32, 24);
        col->setSpacing(10);
        col->addStretch(1);
        auto *circle = new QWidget;
        circle->setFixedSize(76, 76);
        circle->setObjectName(QStringLiteral("emptyIcon"));
        circle->setAttribute(Qt::WA_StyledBackground);
        // The selector limits the style to the circle and keeps it off the icon inside. HexArgb is
        // needed for the translucent colour, as the default name format drops the alpha.
        circle->setStyleSheet(QStringLiteral("#emptyIcon{border-radius:38px;background:%1}")
                                  .arg(guestcolor::withOpacity(palette.accent, 0.14).name(QColor::HexArgb)));
        auto *ic = new QVBoxLayout(circle);
        ic->addWidget(new GuestTintedIcon(docIcon(QStringLiteral("forum")), 34, palette.accent), 0, Qt::AlignCenter);
        col->addWidget(circle, 0, Qt::AlignHCenter);
        auto *heading = guestTextLabel(t(QStringLiteral("no_notes")), guestFont(18, 700), palette.text, Qt::AlignHCenter);
        heading->setObjectName(QStringLiteral("noNotes"));
        col->addWidget(heading);
        auto *hint = guestTextLabel(t(QStringLiteral("no_notes_hint")), guestFont(14, 400), palette.textMuted,
                                    Qt::AlignHCenter);
        hint->setObjectName(QStringLiteral("noNotesHint"));
        hint->setMaximumWidth(420);
        // Centred and as wide as it may be, its lines wrapping within it.
        auto *hintRow = new QHBoxLayout;
        hintRow->addStretch(1);
        // The large factor gives the hint nearly the whole row until it reaches its maximum; the
        // rest is shared by the sides. A row of 600 px gives the hint 420 and leaves 90 on either
        // side.
        hintRow->addWidget(hint, 100);
        hintRow->addStretch(1);
        col->addLayout(hintRow);
        // Twice the stretch used above, so the group sits a little above the middle: of 300 spare
        // pixels, 100 go above and 200 below.
        col->addStretch(2);
        return empty;
    }

    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, 16);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("noteList"));
    column->setMaximumWidth(maxListWidth);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    // The column has the only stretch factor and takes the width first; once it reaches
    // maxListWidth, the two spacers share what is left and centre it.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    const QString me = store().currentUser().keyUser;
    // Read once, so the notes are all labelled against the same moment even if midnight passes
    // during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    // Both start without a value, which differs from any string, so the first note gets a
    // separator and, if it is someone else's, its author.
    std::optional<QString> previousLabel;
    std::optional<QString> previousAuthor;
    // Depends on the notes being in time order, since a label is compared only with the one before
    // it; mixed days would repeat their separators. Two notes by A and one by B on one day, then
    // one by A on the next, none of them the user's, give: separator, A named, A unnamed, B named,
    // separator, A named again.
    for (const DocMessageModel &note : DocNotes::oldestFirst(m_document.messages)) {
        const QString label = dayLabel(note.publishedDate, now);
        if (label != previousLabel) {
            list->addWidget(new DaySeparator(palette, label));
            previousLabel = label;
            // A new day starts a new group, so the author is named again below the separator.
            previousAuthor.reset();
        }
        const bool mine = note.keyUser == me;
        const bool showAuthor = !mine && note.keyUser != previousAuthor;
        const QString message = note.message;
        const QString markKey = DocNotes::instance().markKey(m_document.keyDoc, note);
        const QString mark = markKey.isEmpty() ? QString() : t(markKey);
        const bool sending = markKey == QLatin1String("sending");
        auto *bubble = new NoteBubble(mine, store().getUser(note.keyUser).name, message,
                                      note.publishedDate.toLocal().toQDateTime().toString(QStringLiteral("HH:mm")),
                                      showAuthor, mark,
                                      [message] {
                                          Clipboard::instance().setText(message);
                                          displaySuccessMessage(t(QStringLiteral("copied")), 2);
                                      },
                                      sending);
        list->addWidget(bubble);
        // Recorded for the user's own notes too: when they answer in between, the other person's
        // next note names its author again.
        previousAuthor = note.keyUser;
    }
    list->addStretch(1);
    auto *scroll = plainScrollArea(content, palette);
    scroll->setObjectName(QStringLiteral("noteScroll"));
    m_scroll = scroll;
    return scroll;
}

// Called once, from the constructor, and left out of rebuild(), so the draft, the cursor and the
// focus survive when notes arrive. It ends with updateSend(), which uses the composer, its frame
// and the send button; all three must exist by then.
QWidget *DocMessages2Page::composerBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("composerBar"));
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(16, 10, 16, 14);
    auto *inner = new QWidget;
    inner->setMaximumWidth(maxListWidth);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_composerFrame = new QWidget;
    m_composerFrame->setObjectName(QStringLiteral("composerFrame"));
    m_composerFrame->setAttribute(Qt::WA_StyledBackground);
    auto *fc = new QVBoxLayout(m_composerFrame);
    fc->setContentsMargins(14, 8, 10, 8);
    m_composer = new NoteComposerEdit;
    m_composer->setObjectName(QStringLiteral("composer"));
    m_composer->setPlaceholderText(t(QStringLiteral("your_note")));
    m_composer->setAccessibleName(t(QStringLiteral("your_note")));
    m_composer->setFont(guestFont(14.5, 400));
    QPalette pal = m_composer->palette();
    // The transparent base and the unfilled viewport let the frame's rounded background show
    // through; an opaque field would cover it with a rectangle.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, palette.text);
    pal.setColor(QPalette::PlaceholderText, palette.textMuted);
    m_composer->setPalette(pal);
    m_composer->viewport()->setAutoFillBackground(false);
    // Has to come after setFont(), as the height is computed from the font's line spacing.
    m_composer->setFixedHeight(m_composer->wantedHeight());
    fc->addWidget(m_composer);
    row->addWidget(m_composerFrame, 1);

    m_send = new GuestIconButton(palette, docIcon(QStringLiteral("send")), 20, palette.onButton, 46, t(QStringLiteral("send")),
                                 [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setToolTip(t(QStringLiteral("send")));
    m_send->setStyleSheet(QStringLiteral("#send{background:%1;border-radius:23px}").arg(palette.button.name()));
    m_send->setAttribute(Qt::WA_StyledBackground);
    // Keeps the button level with the last line while the field grows upwards.
    row->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addStretch(0);
    outer->addWidget(inner, 1);
    outer->addStretch(0);

    // Typing can add or remove a line as well as make the text sendable, so the height and the
    // button are both brought up to date.
    connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
        m_composer->setFixedHeight(m_composer->wantedHeight());
        updateSend();
    });
    connect(m_composer, &NoteComposerEdit::submitted, this, [this] { submit(); });
    // Fires on focus changes throughout the application; updateSend() then asks the composer
    // itself whether it has the focus. With the frame as context, the connection ends when the
    // frame that it restyles is destroyed.
    connect(qApp, &QApplication::focusChanged, m_composerFrame, [this] { updateSend(); });
    updateSend();
    return bar;
}

// Spaces and line breaks alone don't count as text. submit() trims in the same way, so the button
// is enabled exactly when a submit would send something.
bool DocMessages2Page::canSend() const
{
    return m_composer && !m_composer->toPlainText().trimmed().isEmpty();
}

void DocMessages2Page::updateSend()
{
    const GuestPalette palette = guestPalette();
    const bool enabled = canSend();
    m_send->setEnabled(enabled);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_send->graphicsEffect());
    // The effect is created on the first call and reused afterwards; the button owns it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_send);
        m_send->setGraphicsEffect(effect);
    }
    effect->setOpacity(enabled ? 1.0 : 0.4);
    const bool focused = m_composer->hasFocus();
    m_composerFrame->setStyleSheet(QStringLiteral("#composerFrame{background:%1;border:%2px solid %3;border-radius:22px}")
                                       .arg(palette.surface.name(QColor::HexArgb))
                                       .arg(focused ? 2 : 1)
                                       .arg((focused ? palette.focus : palette.line).name(QColor::HexArgb)));
}

// Both the button and Enter lead here. Enter isn't held back by the disabled button, so the empty
// text is tested again.
void DocMessages2Page::submit()
{
    const QString text = m_composer->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    // The thread's copy only shows the note: the store's copy gets the note
    // alone, since it may hold changes read after the thread opened.
    const DocMessageModel note = DocNotes::instance().add(m_document, text);
    emit noteAdded(note);
    // Clearing fires textChanged, which shrinks the field and disables the button. The scroll
    // comes last because rebuild() swaps the scroll area and puts the old position back.
    m_composer->clear();
    rebuild();
    scrollToBottom(false);
}

void DocMessages2Page::rebuild()
{
    // Read before body() runs, since that points m_scroll at the new area and the old offset would
    // be lost.
    const int y = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *top = topBar();
    // replaceWidget() puts the new widget in the old one's place and hands back the old layout
    // item, which the caller must delete; the old widget itself isn't deleted with it. That is
    // hidden at once, so it doesn't linger over the new one, and destroyed only when control
    // returns to the event loop, so a handler of its own still running isn't left without its
    // object.
    delete m_root->replaceWidget(m_topBar, top);
    m_topBar->hide();
    m_topBar->deleteLater();
    m_topBar = top;
    m_topBar->show();
    QWidget *next = body();
    delete m_root->replaceWidget(m_body, next);
    m_body->hide();
    m_body->deleteLater();
    m_body = next;
    m_body->show();
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(y);
}

// Waits for the event loop, because a list that was just built has no final size yet. With jump,
// or when Motion gives a duration of zero, the position is set directly; otherwise it glides
// there. From 300 to 900 with the OutCubic curve, half the time already covers 0.875 of the way,
// to 825.
void DocMessages2Page::scrollToBottom(bool jump)
{
    QPointer<DocMessages2Page> self(this);
    QTimer::singleShot(0, this, [self, jump] {
        // By the time the timer fires, the thread may be empty or hidden; there is then nothing to
        // scroll.
        if (!self || !self->m_scroll || !self->m_scroll->isVisible())
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        // The list's size is final once the pending layouts have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Read only after the layout requests above are handled; an earlier value would miss the
        // height of a note just added.
        const int end = bar->maximum();
        // An animation still running towards an older end would keep overwriting the new position.
        self->m_scrollAnim->stop();
        const int ms = jump ? 0 : Motion::duration(scrollMs);
        if (ms <= 0) {
            bar->setValue(end);
            return;
        }
        self->m_scrollAnim->setDuration(ms);
        self->m_scrollAnim->setStartValue(bar->value());
        self->m_scrollAnim->setEndValue(end);
        self->m_scrollAnim->start();
    });
}
