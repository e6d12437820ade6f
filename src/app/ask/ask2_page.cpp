/*
 * Shows a page where a member asks questions and reads answers, with earlier conversations on one
 * side and cited documents on the other. The state sits in m_messages, m_sourceDocs, m_chatKey,
 * m_chats and m_busy; methods change it first, then call the refresh methods, which redraw the
 * widgets from it. build creates the widgets those methods fill, so it runs first. send carries a
 * question to the service and appends the reply, while loadChats fills the history and
 * openConversation turns a stored conversation back into messages. The service calls are
 * coroutines, so they check after waiting whether the page still exists.
 */
#include "app/ask/ask2_page.h"

#include "app/ask/ask2_widgets.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/doc/doc_detail2_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/text_share.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/flow_box.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using guestcolor::withOpacity;

namespace {
using session::store;

QString t(const char *key)
{
    return Ask2Page::t(QString::fromLatin1(key));
}

// Returns a reference to one clock shared by the whole process, so that setClockForTests can
// replace it in place. The pointer is null until a test sets it, and now() takes null to mean the
// system clock.
std::shared_ptr<LocalClock> &clockSlot()
{
    static std::shared_ptr<LocalClock> clock;
    return clock;
}

constexpr DetachedStarter detachedAsk{"Ask2"};

// Makes a divider one pixel thick. The colour comes from the widget's palette, which Qt paints
// only because autoFillBackground is on.
QWidget *line(const GuestPalette &palette, bool vertical)
{
    auto *w = new QWidget;
    if (vertical)
        w->setFixedWidth(1);
    else
        w->setFixedHeight(1);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, palette.line);
    w->setPalette(p);
    return w;
}

// `content` centred in its row, at most `maxWidth` wide.
QWidget *centred(QWidget *content, int maxWidth)
{
    // The content has stretch 1 and the spacers 0, so the content grows first and the spacers
    // share what is left once it reaches its maximum. With maxWidth 820 in a row 1000 wide, the
    // margins take 32 and the content 820, which leaves 74 on either side. In a row narrower than
    // 852 the content fills everything between the margins.
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 0, 16, 0);
    h->addStretch(0);
    content->setMaximumWidth(maxWidth);
    h->addWidget(content, 1);
    h->addStretch(0);
    return row;
}

// The screen's body: tells the page its width.
} // namespace

class AskBody : public QWidget {
public:
    explicit AskBody(Ask2Page *page) : m_page(page) {}

protected:
    // Qt also sends a resize event for the first show, so the page learns its real width here
    // before the member sees it, not just when the window changes later.
    void resizeEvent(QResizeEvent *) override { m_page->bodyResized(width()); }

private:
    Ask2Page *m_page;
};

namespace {
// The list of entries; its background is the page's.
class MessageList : public QWidget {
public:
    MessageList() { setAutoFillBackground(false); }
};
} // namespace

// The conversation gets its key before anything is asked, so the first question can already be
// sent under it. The history does not list that key until the service returns a conversation with
// it.
Ask2Page::Ask2Page(const QString &initialQuestion, QWidget *parent)
    : Page(parent), m_initialQuestion(initialQuestion), m_chatKey(generateKey())
{
    setObjectName(QStringLiteral("Ask2Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, because build ends by adding the shell to layout().
    build();
}

Ask2Page::~Ask2Page() = default;

// Applies to every page in the process, since the slot is static. Passing null brings the system
// clock back.
void Ask2Page::setClockForTests(std::shared_ptr<LocalClock> clock)
{
    clockSlot() = std::move(clock);
}

QDateTime Ask2Page::now()
{
    if (const auto &clock = clockSlot())
        return clock->now();
    return QDateTime::currentDateTime();
}

QString Ask2Page::groupLabel(ask::DateGroup group)
{
    // There is no default branch, so a compiler can warn when a new enumerator is not handled.
    // Such a value would be labelled as older, through the return after the switch.
    switch (group) {
    case ask::DateGroup::today:
        return t("today");
    case ask::DateGroup::yesterday:
        return t("yesterday");
    case ask::DateGroup::last7Days:
        return t("last_7_days");
    case ask::DateGroup::older:
        break;
    }
    return t("older");
}

void Ask2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Qt calls showEvent again whenever the page is hidden and shown, for example after a page on
    // top of it closes. The flag keeps the initial question from being asked a second time.
    if (m_started)
        return;
    m_started = true;
    detachedAsk(init(), "start");
}

QCoro::Task<void> Ask2Page::init()
{
    // Started without waiting, so that the initial question does not have to wait for the history.
    // Both then run interleaved on the same page state.
    detachedAsk(loadChats(), "loading the conversations");
    const QString q = m_initialQuestion.trimmed();
    if (!q.isEmpty())
        co_await send(q);
}

// ------------------------------------------------------------------ building

void Ask2Page::build()
{
    // Built again after a change of language or design in the account sheet;
    // the conversation and the composer's text stay.
    const QString draft = m_composer ? m_composer->text() : QString();
    // The composer lives inside the shell and goes with it, which is why the draft is read before
    // this line. All widget pointers set by an earlier build are stale from here until they are
    // assigned again below.
    delete m_shell;
    m_shell = nullptr;
    // With this pointer cleared, the refreshHistory call that rebuild makes further down touches
    // just the new column's panel.
    m_sheetPanel = nullptr;
    const GuestPalette palette = guestPalette();

    auto *body = new AskBody(this);
    m_body = body;
    body->setObjectName(QStringLiteral("askBody"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_historyColumn = new QWidget;
    m_historyColumn->setObjectName(QStringLiteral("historyColumn"));
    m_historyColumn->setFixedWidth(historyWidth);
    auto *hc = new QVBoxLayout(m_historyColumn);
    hc->setContentsMargins(0, 0, 0, 0);
    // The same panel class serves the narrow layout, where openConversationsSheet creates it with
    // true instead of false.
    m_historyPanel = new AskConversationsPanel(this, false);
    hc->addWidget(m_historyPanel);
    row->addWidget(m_historyColumn);
    m_historyDivider = line(palette, true);
    row->addWidget(m_historyDivider);

    auto *chat = new QWidget;
    chat->setObjectName(QStringLiteral("chat"));
    auto *cc = new QVBoxLayout(chat);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    m_headerBox = new QWidget;
    m_headerBox->setObjectName(QStringLiteral("chatHeader"));
    // The title has to be shortened again whenever the header's width changes; eventFilter watches
    // this box for that.
    m_headerBox->installEventFilter(this);
    m_headerRow = new QHBoxLayout(m_headerBox);
    m_headerRow->setContentsMargins(16, 10, 16, 10);
    m_headerRow->setSpacing(8);
    cc->addWidget(m_headerBox);
    cc->addWidget(line(palette, false));

    m_scroll = new QScrollArea;
    guestThinScrollBars(m_scroll, guestPalette());
    m_scroll->setObjectName(QStringLiteral("messageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    cc->addWidget(m_scroll, 1);
    // The welcome view and the message scroll area share one place in the column, both with
    // stretch 1. refreshMessages shows one and hides the other, depending on whether there are
    // messages.
    m_welcome = makeWelcome();
    cc->addWidget(m_welcome, 1);

    // The composer does not clear itself here: send does that once it accepts the question. Text
    // entered while another question is running therefore stays in the field.
    m_composer = new AskComposer(
        palette, [this](QString text) { detachedAsk(send(std::move(text)), "asking"); }, [this] { openVoice(); });
    m_composer->edit()->setPlainText(draft);
    cc->addWidget(centred(m_composer, 820));
    row->addWidget(chat, 1);

    m_sourcesDivider = line(palette, true);
    row->addWidget(m_sourcesDivider);
    m_sourcesColumn = new QWidget;
    m_sourcesColumn->setObjectName(QStringLiteral("sourcesColumn"));
    m_sourcesColumn->setFixedWidth(sourcesWidth);
    auto *sc = new QVBoxLayout(m_sourcesColumn);
    sc->setContentsMargins(16, 18, 16, 12);
    sc->setSpacing(6);
    auto *sourcesTitle = guestTextLabel(t("sources"), guestFont(17, 800), palette.text);
    sourcesTitle->setObjectName(QStringLiteral("sourcesHeading"));
    sc->addWidget(sourcesTitle);
    auto *hint = guestTextLabel(t("sources_hint"), guestFont(12.5, 500), palette.textMuted);
    sc->addWidget(hint);
    auto *sourcesScroll = new QScrollArea;
    guestThinScrollBars(sourcesScroll, guestPalette());
    sourcesScroll->setFrameShape(QFrame::NoFrame);
    sourcesScroll->setWidgetResizable(true);
    sourcesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sourcesScroll->viewport()->setAutoFillBackground(false);
    auto *sourcesInner = new QWidget;
    sourcesInner->setAutoFillBackground(false);
    m_sourcesList = new QVBoxLayout(sourcesInner);
    m_sourcesList->setContentsMargins(0, 8, 0, 0);
    m_sourcesList->setSpacing(10);
    sourcesScroll->setWidget(sourcesInner);
    sourcesInner->setAutoFillBackground(false);
    sc->addWidget(sourcesScroll, 1);
    row->addWidget(m_sourcesColumn);

    m_shell = new AppShell(AppDestination::ask, body, [this] { build(); }, {}, {}, true);
    layout()->addWidget(m_shell);
    // A width of zero marks the layout as not yet measured. bodyResized then treats its next call
    // as a change and refreshes the header, even if the body is narrow and m_wide stays false.
    m_wide = false;
    m_bodyWidth = 0;
    // rebuild fills the new widgets from the page's state, then bodyResized decides which side
    // columns are visible. During rebuild the width is still zero, so the sources column stays
    // hidden until the second call.
    rebuild();
    bodyResized(body->width());
}

QWidget *Ask2Page::makeWelcome()
{
    const GuestPalette palette = guestPalette();
    // The stretches above and below centre the content when there is room, and the scroll area
    // lets it scroll when the window is too low for it.
    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("welcome"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto *oc = new QVBoxLayout(outer);
    oc->addStretch(1);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setSpacing(14);
    col->setContentsMargins(0, 24, 0, 24);
    auto *icon = new AskAvatar(palette, false);
    icon->setFixedSize(64, 64);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = guestTextLabel(t("welcome_title"), guestFont(24, 800), palette.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    col->addWidget(title);
    col->addWidget(guestTextLabel(t("ask_questions_desc"), guestFont(14.5, 400), palette.textSoft, Qt::AlignHCenter));
    auto *notice = new GuestNotice(palette, askIcon(QStringLiteral("lock")), t("no_internet_access"));
    notice->setAccessibleName(t("no_internet_access"));
    col->addWidget(notice);
    for (const char *key : {"suggestion_1", "suggestion_2", "suggestion_3"}) {
        const QString text = t(key);
        // The lambda keeps its own copy of the text, because the loop variable is gone by the time
        // the chip is pressed. The chip sends exactly the text it shows.
        auto *chip = new GuestChipButton(palette, askIcon(QStringLiteral("sparkle")), text,
                                         [this, text] { detachedAsk(send(text), "asking"); });
        chip->setObjectName(QStringLiteral("suggestion"));
        chip->setAccessibleName(text);
        col->addWidget(chip, 0, Qt::AlignHCenter);
    }
    oc->addWidget(centred(content, 560));
    oc->addStretch(1);
    scroll->setWidget(outer);
    outer->setAutoFillBackground(false); // setWidget turns it on
    return scroll;
}

// Decides which columns and header buttons fit the width. Resize events call it, and so do methods
// that changed the conversation, with the unchanged m_bodyWidth, so that the columns match the new
// state.
void Ask2Page::bodyResized(int width)
{
    if (width <= 0)
        return;
    const bool wide = width >= historyFromWidth;
    // The header is rebuilt just when the width crosses historyFromWidth or on the first
    // measurement, not on every pixel of a drag. In between, fitTitle adapts the existing header.
    const bool changed = wide != m_wide || m_bodyWidth == 0;
    m_bodyWidth = width;
    m_wide = wide;
    m_historyColumn->setVisible(wide);
    m_historyDivider->setVisible(wide);
    const bool sources = showsSourcesColumn();
    m_sourcesColumn->setVisible(sources);
    m_sourcesDivider->setVisible(sources);
    if (changed)
        refreshHeader();
}

bool Ask2Page::showsSourcesColumn() const
{
    // Two conditions must hold: enough width and at least one cited document. A wide window
    // without citations leaves the space to the chat.
    return m_bodyWidth >= sourcesFromWidth && !m_sourceDocs.isEmpty();
}

// Redraws everything that depends on the conversation, the selection or the language, and keeps
// the composer's text. The history column's visibility is not decided here, so callers follow up
// with bodyResized.
void Ask2Page::rebuild()
{
    refreshHeader();
    refreshMessages();
    refreshSources();
    refreshHistory();
    m_composer->retranslate();
}

QString Ask2Page::filterLabel() const
{
    // An empty selection means no restriction, so it is labelled as all documents. With two keys
    // selected, the label is their two names with a comma between them.
    if (m_selectedCategories.isEmpty())
        return t("all_documents");
    QStringList names;
    for (const QString &key : m_selectedCategories)
        names.append(store().getFilterNameByKey(key));
    return names.join(QStringLiteral(", "));
}

void Ask2Page::refreshHeader()
{
    const GuestPalette palette = guestPalette();
    // takeAt hands over the layout item but does not delete its widget, so both are released
    // separately. The widget goes through deleteLater because a refresh can start inside the click
    // of one of these very buttons, such as the new conversation one; deleting it at once would
    // destroy the object whose handler is still running. Hiding it first keeps old and new buttons
    // from showing together.
    while (QLayoutItem *item = m_headerRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto iconButton = [&](const char *icon, const char *tip, const char *name, std::function<void()> action) {
        auto *b = new GuestIconButton(palette, askIcon(QString::fromLatin1(icon)), 20, palette.text, 40, t(tip),
                                      std::move(action));
        b->setObjectName(QString::fromLatin1(name));
        m_headerRow->addWidget(b);
    };
    // With a wide body the history column is already visible, so the button that opens the same
    // list as a sheet is left out.
    if (!m_wide)
        iconButton("history", "history", "historyButton", [this] { detachedAsk(openConversationsSheet(), "history"); });
    auto *title = new QLabel;
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(guestFont(20, 800));
    title->setText(t("title"));
    title->setAccessibleName(t("title"));
    // The same lower limit as in fitTitle, so the layout cannot squeeze the label below the width
    // its text was shortened for.
    title->setMinimumWidth(40);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, palette.text);
    title->setPalette(tp);
    m_headerRow->addWidget(title, 0);
    // The "Private AI" pill.
    auto *pill = new QWidget;
    pill->setObjectName(QStringLiteral("privatePill"));
    pill->setAccessibleName(t("private_ai"));
    auto *pr = new QHBoxLayout(pill);
    pr->setContentsMargins(8, 3, 10, 3);
    pr->setSpacing(4);
    pr->addWidget(new GuestTintedIcon(askIcon(QStringLiteral("lock")), 12, palette.link));
    auto *pillText = guestTextLabel(t("private_ai"), guestFont(11.5, 700), palette.link);
    pillText->setWordWrap(false);
    pr->addWidget(pillText);
    // The selector names the pill, so the background does not spread to the icon and label inside
    // it. HexArgb keeps the 0.12 opacity in the colour's name; the default format drops the alpha
    // and would give a solid pill.
    pill->setStyleSheet(QStringLiteral("#privatePill { background: %1; border-radius: 10px; }")
                            .arg(withOpacity(palette.link, 0.12).name(QColor::HexArgb)));
    pill->setAttribute(Qt::WA_StyledBackground, true);
    m_headerRow->addWidget(pill, 0, Qt::AlignVCenter);
    m_headerRow->addStretch(1);
    auto *filter = new AskFilterButton(palette, filterLabel(), !m_selectedCategories.isEmpty(),
                                       [this] { detachedAsk(openFilterSheet(), "categories"); });
    filter->setObjectName(QStringLiteral("filterButton"));
    m_headerRow->addWidget(filter);
    if (!m_wide)
        iconButton("edit", "new_conversation", "newChatHeaderButton", [this] { newChat(); });
    // There is nothing to share in an empty conversation. send refreshes the header after
    // appending the question, which is when this button first appears.
    if (!m_messages.isEmpty())
        iconButton("share", "share", "shareButton", [this] { share(); });
    // m_title has to point to the new label before fitTitle runs, since fitTitle finds the title
    // among the header's items by comparing this pointer.
    m_title = title;
    fitTitle();
}

void Ask2Page::fitTitle()
{
    if (!m_title || !m_headerBox || m_headerBox->width() <= 0)
        return;
    // The title gives way first on narrow bodies: it takes what the pill,
    // the filter and the buttons leave.
    const QMargins margins = m_headerRow->contentsMargins();
    int others = margins.left() + margins.right();
    int parts = 0;
    // Adds up the width of everything except the title and the stretch. The title plus n other
    // parts have n gaps between them, so parts times the spacing is exact. For example, margins of
    // 32, four parts of 300 together and four gaps of 8 make 364: a header 500 wide leaves the
    // title 136, and one 390 wide would leave 26, which is raised to 40.
    for (int i = 0; i < m_headerRow->count(); ++i) {
        QLayoutItem *item = m_headerRow->itemAt(i);
        if (item->widget() == m_title || item->spacerItem())
            continue;
        others += item->sizeHint().width();
        ++parts;
    }
    others += parts * m_headerRow->spacing();
    const int room = qMax(40, m_headerBox->width() - others);
    // Shortens the full translated title, not the text now in the label. Starting from the label
    // would keep an earlier ellipsis after the window grows again.
    m_title->setText(QFontMetrics(m_title->font()).elidedText(t("title"), Qt::ElideRight, room));
}

bool Ask2Page::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headerBox && event->type() == QEvent::Resize)
        fitTitle();
    // The resize is observed, not consumed: the base class decides the result, so the header box
    // still handles its own event.
    return Page::eventFilter(watched, event);
}

// Builds a complete new list from m_messages on each call and swaps it in at the end, so there is
// no entry to update in place. Callers change m_messages and m_busy first and then call this.
void Ask2Page::refreshMessages()
{
    const GuestPalette palette = guestPalette();
    const bool empty = m_messages.isEmpty();
    m_welcome->setVisible(empty);
    m_scroll->setVisible(!empty);
    auto *list = new MessageList;
    list->setObjectName(QStringLiteral("messages"));
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 16, 0, 16);
    col->setSpacing(14);
    for (const Msg &m : std::as_const(m_messages)) {
        auto *entry = new QWidget;
        auto *ec = new QVBoxLayout(entry);
        ec->setContentsMargins(0, 0, 0, 0);
        ec->setSpacing(4);
        const QString time = m.time.toLocalTime().toString(QStringLiteral("HH:mm"));
        if (m.isUser) {
            entry->setObjectName(QStringLiteral("userBubble"));
            auto *bubble = new QLabel(m.text);
            bubble->setObjectName(QStringLiteral("questionText"));
            bubble->setTextFormat(Qt::PlainText);
            bubble->setWordWrap(true);
            bubble->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            bubble->setFont(guestFont(15, 500));
            bubble->setAccessibleName(m.text);
            bubble->setMaximumWidth(600);
            // The padding is a contents margin, so that the label's size hint counts it; a
            // stretch (not an alignment) pushes the bubble right, so that a long question
            // gets the height of all its lines.
            bubble->setContentsMargins(14, 10, 14, 10);
            // A question that fits on one line keeps it (a wrapping label would
            // otherwise guess a narrower shape).
            int natural = 0;
            const QFontMetrics fm(bubble->font());
            for (const QString &line : m.text.split(QLatin1Char('\n')))
                natural = std::max(natural, fm.horizontalAdvance(line));
            // The 28 is the left and right margin of 14 each, and 2 is spare room. A longest line
            // of 100 pixels gives a minimum of 130, so it does not wrap; a line of 900 is capped
            // at 600, the maximum width, and wraps there.
            bubble->setMinimumWidth(std::min(natural + 28 + 2, 600));
            bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 16px; }")
                                      .arg(palette.button.name(QColor::HexArgb), palette.onButton.name(QColor::HexArgb)));
            auto *bubbleRow = new QHBoxLayout;
            bubbleRow->setContentsMargins(0, 0, 0, 0);
            bubbleRow->addStretch(1);
            bubbleRow->addWidget(bubble);
            ec->addLayout(bubbleRow);
            auto *stamp = guestTextLabel(time, guestFont(11, 500), palette.textMuted, Qt::AlignRight);
            stamp->setObjectName(QStringLiteral("time"));
            ec->addWidget(stamp);
        } else {
            entry->setObjectName(m.isError ? QStringLiteral("failureBubble") : QStringLiteral("answerBubble"));
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new AskAvatar(palette, m.isError), 0, Qt::AlignTop);
            auto *right = new QVBoxLayout;
            right->setSpacing(8);
            right->addWidget(new AskAnswerText(palette, ask::parseMarkdown(m.text), m.isError));
            // The message holds document ids, which are looked up in the store each time the list
            // is drawn. An id without a matching document is skipped, and when none match, the row
            // of chips is left out altogether.
            QList<DocModel> cited;
            for (const QString &id : m.sources)
                if (std::optional<DocModel> doc = ask::docByAI(store().docs(), id))
                    cited.append(*doc);
            if (!cited.isEmpty()) {
                auto *chips = new FlowBox(8, 8);
                chips->setHintWidths(600, 200);
                chips->setObjectName(QStringLiteral("sourceChips"));
                for (const DocModel &doc : std::as_const(cited)) {
                    const QString title = ask::docTitle(
                        doc, [](const QString &k) { return store().getFilterNameByKey(k); }, t("document"));
                    // The chip's handler keeps a copy of the document, since both the list it came
                    // from and the loop end with this method.
                    chips->add(new AskSourceChip(palette, doc, title, [this, doc] { openDoc(doc); }));
                }
                right->addWidget(chips);
            }
            auto *actions = new QHBoxLayout;
            actions->setSpacing(4);
            // Copy and share work on their own copy of the text, so they do not depend on
            // m_messages, which may have been cleared or extended by then.
            const QString text = m.text;
            auto *copy = new GuestIconButton(palette, askIcon(QStringLiteral("copy")), 16, palette.textMuted, 32,
                                             t("copy"), [this, text] { copyText(text); });
            copy->setObjectName(QStringLiteral("copyAction"));
            actions->addWidget(copy);
            auto *shareOne = new GuestIconButton(palette, askIcon(QStringLiteral("share")), 16, palette.textMuted, 32,
                                                 t("share"), [this, text] { shareText(text); });
            shareOne->setObjectName(QStringLiteral("shareAction"));
            actions->addWidget(shareOne);
            auto *stamp = guestTextLabel(time, guestFont(11, 500), palette.textMuted);
            stamp->setObjectName(QStringLiteral("time"));
            stamp->setWordWrap(false);
            actions->addWidget(stamp);
            actions->addStretch(1);
            right->addLayout(actions);
            row->addLayout(right, 1);
            ec->addLayout(row);
        }
        // The same maximum width as the composer's row, so that questions and answers line up with
        // the input field below them.
        col->addWidget(centred(entry, 820));
    }
    // The typing sign is not an entry of m_messages. It follows from m_busy alone, so the refresh
    // after the reply removes it without further work.
    if (m_busy) {
        auto *typing = new AskTypingBubble(palette);
        col->addWidget(centred(typing, 820));
    }
    // Takes up the spare height, so that a short conversation stays at the top instead of being
    // spread over the view.
    col->addStretch(1);
    // takeWidget passes ownership of the old list to this method, which therefore deletes it.
    // After a new build there is no list yet and the result is null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(list);
    list->setAutoFillBackground(false);
}

// Redraws the cards from m_sourceDocs, which gathers the documents cited anywhere in the open
// conversation, while the chips under an answer show just that answer's own.
void Ask2Page::refreshSources()
{
    const GuestPalette palette = guestPalette();
    while (QLayoutItem *item = m_sourcesList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const DocModel &doc : std::as_const(m_sourceDocs)) {
        const QString title =
            ask::docTitle(doc, [](const QString &k) { return store().getFilterNameByKey(k); }, t("document"));
        // A non-empty grokDocDate is shown as it stands; otherwise the publishing date is
        // formatted for display.
        const QString date = !doc.grokDocDate.isEmpty() ? doc.grokDocDate : formatDate(doc.publishedDate);
        m_sourcesList->addWidget(new AskSourceCard(palette, doc, title, date, [this, doc] { openDoc(doc); }));
    }
    m_sourcesList->addStretch(1);
    // The column's visibility is settled here as well as in bodyResized, because the first
    // citation can arrive while the width stays the same.
    const bool sources = showsSourcesColumn();
    m_sourcesColumn->setVisible(sources && m_bodyWidth > 0);
    m_sourcesDivider->setVisible(sources && m_bodyWidth > 0);
}

void Ask2Page::refreshHistory()
{
    m_historyPanel->refresh();
    // The sheet's panel is there just for the narrow layout's list; when it is present, both
    // panels are refreshed so that they show the same state.
    if (m_sheetPanel)
        m_sheetPanel->refresh();
}

void Ask2Page::scrollToBottom()
{
    // After the next frame, when the list has its new height.
    QPointer<Ask2Page> self(this);
    QTimer::singleShot(0, this, [self] {
        // By the time this runs, the page may be gone or may have been built again, so the scroll
        // area is read through the page now and not captured earlier. In an empty conversation it
        // is hidden and there is nothing to scroll.
        if (!self || !self->m_scroll->isVisible())
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        if (Motion::reducedMotion() || Motion::instantForTests()) {
            bar->setValue(bar->maximum());
            return;
        }
        // No start value is set, so the animation begins at the bar's current position. The bar is
        // its parent, so a new build that deletes the bar ends the animation too.
        auto *anim = new QPropertyAnimation(bar, "value", bar);
        anim->setDuration(300);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setEndValue(bar->maximum());
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// ------------------------------------------------------------------ asking

Ask2Page::Msg Ask2Page::assistantEntry(const QString &response, const QStringList &keyDocs, const QDateTime &time)
{
    // Cleaning separates the text to show from the document ids found in the reply; those ids are
    // then combined with the ones the service listed. The method also adds the cited documents to
    // m_sourceDocs, so callers must clear that list when they switch conversation and call
    // refreshSources afterwards.
    const ask::Cleaned cleaned = ask::clean(response);
    Msg m;
    m.isUser = false;
    m.text = cleaned.text;
    m.sources = ask::sources(keyDocs, cleaned.ids);
    m.time = time;
    ask::addToDocs(m_sourceDocs, store().docs(), m.sources);
    return m;
}

// Asks one question and shows its outcome. The question and the typing sign appear before the
// first wait; the answer or an error entry follows after it. The text is taken by value because a
// coroutine's reference parameter could dangle once it suspends.
QCoro::Task<void> Ask2Page::send(QString text)
{
    const QString question = text.trimmed();
    // Checked before anything changes, so a blank text or a press during a running question leaves
    // the composer and the messages as they are.
    if (question.isEmpty() || m_busy)
        co_return;
    // Decided before waiting, because m_chats can be replaced meanwhile. It is also true while the
    // history has not loaded yet, which costs no more than one extra load at the end.
    const bool isNew = std::none_of(m_chats.cbegin(), m_chats.cend(),
                                    [this](const ChatModel &c) { return c.keyDocAskChat == m_chatKey; });
    // The exchanges of this conversation that the service holds: each answer
    // shown was stored with its question.
    const qsizetype answered =
        std::count_if(m_messages.cbegin(), m_messages.cend(), [](const Msg &m) { return !m.isUser && !m.isError; });
    m_composer->clear();
    // The order is: from the user, text, sources, time, error. The question is shown at once and
    // does not wait for the service.
    m_messages.append({true, question, {}, now(), false});
    m_busy = true;
    refreshHeader();
    refreshMessages();
    scrollToBottom();

    // The key and the categories are copied because the member can start another conversation or
    // change the selection while the reply is on its way. The question keeps the values from the
    // press.
    const QString key = m_chatKey;
    const QStringList categories = m_selectedCategories;
    QPointer<Ask2Page> self(this);
    std::optional<AIResponseModel> answer;
    QString failure;
    bool lost = false;
    try {
        // The question is a change of its conversation, made at the press:
        // asked in the session of the press, after any earlier change of the
        // conversation ended. A question of a page that goes before it left
        // is never asked; one that went out is awaited no longer than the
        // silence time-out.
        change::Change change(QStringLiteral("chat:") + key, change::what("ask_question", question),
                              QPointer<QObject>(this));
        if (!co_await change.turn() || !self) {
            if (!self)
                co_return;
            m_busy = false;
            refreshHeader();
            co_return;
        }
        api::Checked<AIResponseModel> reply = co_await change.app().askDocChecked(categories, key, question);
        // The answer was lost after the question went out: the service may
        // hold the exchange (the question is never sent twice).
        lost = reply.failure == api::Failure::Unknown;
        // The answer is moved out just when the service reports no error. Otherwise the service's
        // own message is used, and a general text stands in when that is empty, so the error entry
        // is not blank.
        const bool accepted = !reply.value.error;
        if (accepted)
            answer = std::move(reply.value);
        else if (!reply.value.message.isEmpty())
            failure = reply.value.message; // the service's refusal, or the outage text of the failed call
        else
            failure = AppService().failureText(api::Failure::ServerError);
        // Logged once the service holds the question. A page gone meanwhile
        // has its end told where the member is, a lost answer decided by the
        // conversations read again; the page still up reads them itself.
        const change::Fate fate = change.note(reply, accepted);
        const change::Settled end = co_await change::settle(
            change, fate, failure, change::LogEntry{QStringLiteral("[CHAT_MSG01]"), QStringLiteral("[CHAT]"), key},
            [page = QPointer<QObject>(self.data()), key, question, answered, session = change.session()] {
                return ask::questionHeldAfterLeaving(page, key, question, answered, session);
            });
        if (end.told || !self)
            co_return;
    } catch (const std::exception &e) {
        // An exception ends up in the same error entry as a refusal, because answer stays empty.
        failure = QString::fromUtf8(e.what());
    }
    // The exception path skips the check inside the try block, so the page has to be checked again
    // before its members are used.
    if (!self)
        co_return;
    // An answer that comes after the member moved to another conversation
    // belongs to the one it was asked in, where the backend keeps it.
    if (m_chatKey == key) {
        if (answer)
            m_messages.append(assistantEntry(answer->response, answer->keyDocs, now()));
        else
            m_messages.append({false, failure, {}, now(), true});
    }
    // Reset whichever conversation is now shown, since m_busy counts for the whole page: until
    // this point a question in another conversation is ignored as well.
    m_busy = false;
    refreshHeader();
    refreshMessages();
    refreshSources();
    bodyResized(m_bodyWidth);
    scrollToBottom();
    // readAgain loads the history itself, so a lost answer needs no second load. For an answer
    // that arrived, the load is needed just to list a conversation that was not there before.
    if (lost)
        co_await readAgain(key, question, answered);
    else if (isNew)
        co_await loadChats();
}

// Finds out whether a lost answer was stored after all. It reloads the history and, if the service
// holds the exchange, opens that conversation in place of the error entry; if not, the error
// stays.
QCoro::Task<void> Ask2Page::readAgain(QString key, QString question, qsizetype answered)
{
    QPointer<Ask2Page> self(this);
    const qsizetype shownBefore = m_messages.size();
    co_await loadChats();
    // Only while the member is still on that conversation and asked nothing
    // since: what is shown is then the service's conversation.
    if (!self || m_busy || m_chatKey != key || m_messages.size() != shownBefore)
        co_return;
    for (const ChatModel &chat : std::as_const(m_chats)) {
        if (chat.keyDocAskChat != key)
            continue;
        // Comparing the text alone would not do, since the member may have asked the same question
        // before. With two answers shown earlier, a third stored item ending in this question
        // proves that the exchange was kept; with just two items it was not, even if the last one
        // reads the same.
        if (chat.chatItems.size() > answered && chat.chatItems.constLast().userquestion == question)
            openConversation(chat);
        break;
    }
}

// Starts over on the page without telling the service; the new key is first sent with the next
// question. The selected categories stay. A question still running is not stopped, but send
// compares its key with the new one and does not add the answer here.
void Ask2Page::newChat()
{
    m_messages.clear();
    m_sourceDocs.clear();
    m_chatKey = generateKey();
    rebuild();
    bodyResized(m_bodyWidth);
    m_composer->edit()->setFocus();
}

void Ask2Page::openDoc(const DocModel &doc)
{
    // Without a navigator around the page there is nowhere to open the document, and the press
    // does nothing.
    if (Navigator *nav = Navigator::of(this))
        nav->push(new DocDetail2Page(doc.keyDoc, true), Transition::fade(400));
}

void Ask2Page::openVoice()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // A press on the voice button leads to a notice and no recording starts. The callback captures
    // nothing and asks for the current navigator when the notice is closed, so it does not depend
    // on this page.
    nav->push(new ConfirmMessageWidget(t("not_available_windows"), t("mic_not_implemented"), false, std::nullopt,
                                       guestDesign().logo,
                                       [] {
                                           if (Navigator *n = Navigator::current())
                                               n->pop();
                                       }),
              Transition::fade(250));
}

void Ask2Page::copyText(const QString &text)
{
    Clipboard::instance().setText(text);
    displaySuccessMessage(t("copied"), 2);
}

void Ask2Page::shareText(const QString &text)
{
    // The notice depends on the result: when share returns false, nothing is announced.
    if (TextShare::instance().share(text))
        displaySuccessMessage(t("copied"), 2);
}

// ------------------------------------------------------------------ history

QCoro::Task<void> Ask2Page::loadChats()
{
    QPointer<Ask2Page> self(this);
    // The read is this load's: a load started in its place ("Try again")
    // drops it, and the screen's going too.
    delete m_chatsLoad.data();
    auto *load = new QObject(this);
    m_chatsLoad = load;
    // If load B starts while A is waiting, A's pointer goes null and A returns without touching
    // the list or m_loadingChats. B still holds its object, stores its result and resets the flag,
    // so the loading state lasts until the newest load ends.
    const QPointer<QObject> mine(load);
    m_loadingChats = true;
    refreshHistory();
    try {
        // A failed load keeps the conversations listed and says why.
        api::ListResult<ChatModel> chats = co_await AppService(load).getChatsChecked();
        // A load given up leaves the history to the one started in its place.
        if (self && mine) {
            if (chats.ok) {
                // The list is replaced as a whole, so references into m_chats must not be kept
                // across a load. A success also clears the failure text of an earlier attempt.
                m_chats = ask::sortedChats(std::move(chats.items));
                m_chatsFailure.clear();
            } else {
                m_chatsFailure = chats.message;
                displayErrorMessage(chats.message);
            }
        }
    } catch (const std::exception &e) {
        if (self && mine)
            displayErrorMessage(QString::fromUtf8(e.what()));
    }
    if (!self || !mine)
        co_return;
    // The check above has shown that this load is still the current one, so its object is still
    // alive and is released here.
    delete load;
    m_loadingChats = false;
    refreshHistory();
}

void Ask2Page::setSearchText(const QString &text)
{
    // The search text is stored trimmed and in lower case, so typing "  Rent " is kept as "rent".
    // Whatever compares against it has to lower its own side too.
    m_searchText = text.trimmed().toLower();
    refreshHistory();
}

QCoro::Task<void> Ask2Page::openConversationsSheet()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    // Cleared before the panel is created, so the sheet does not open with the list narrowed by an
    // earlier search.
    m_searchText.clear();
    auto *panel = new AskConversationsPanel(this, true);
    // Lets refreshHistory reach the sheet, so a load or a deletion that ends while it is open
    // shows there too.
    m_sheetPanel = panel;
    SheetOptions options;
    options.maxWidth = 560;
    options.heightFraction = 0.82;
    options.dragHandle = false; // the panel draws its own
    co_await nav->showBottomSheet(panel, options);
}

// Replaces the shown conversation with a stored one. Taking over its key makes the next question
// continue it instead of starting a new conversation.
void Ask2Page::openConversation(const ChatModel &chat)
{
    m_chatKey = chat.keyDocAskChat;
    m_messages.clear();
    // Has to be emptied before the loop, because assistantEntry adds the documents of every answer
    // to it; otherwise the sources of the previous conversation would remain in the column.
    m_sourceDocs.clear();
    for (const ChatItemModel &item : chat.chatItems) {
        // A stored item becomes two entries, so three items give six messages. Question and answer
        // show the same time, the question's date.
        const QDateTime time = item.questionDate.toQDateTime();
        m_messages.append({true, item.userquestion, {}, time, false});
        m_messages.append(assistantEntry(item.airesponse.response, item.airesponse.keyDocs, time));
    }
    rebuild();
    bodyResized(m_bodyWidth);
    scrollToBottom();
}

// Asks for confirmation, deletes the conversation on the service and then takes it out of the
// list. The chat is taken by value, since the list it came from can be replaced while this waits.
QCoro::Task<void> Ask2Page::deleteConversation(ChatModel chat)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<Ask2Page> self(this);
    QPointer<Navigator> navigator(nav);
    // The page and the route are named first: GCC 12 destroys temporaries of a
    // co_await expression twice.
    auto *confirm = new ConfirmMessageWidget(t("delete_conversation_title"), t("delete_conversation_msg"), true,
                                             std::nullopt, guestDesign().logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    RouteResult<bool> route = nav->push<bool>(confirm, Transition::fade(250));
    const std::optional<bool> confirmed = co_await route;
    // Closing the dialog without confirming can leave no value, which counts as a no.
    if (!self || !confirmed.value_or(false))
        co_return;
    // A change of the conversation, in the session of the press; a lost
    // reply has the conversations read again, and a page gone meanwhile
    // has its end told by name where the member is.
    const QString keyChat = chat.keyDocAskChat;
    // The first question serves as the conversation's name in messages; one without any items
    // falls back to its key.
    const QString name = chat.chatItems.isEmpty() ? keyChat : chat.chatItems.constFirst().userquestion;
    // Uses the same "chat:" name as send, so the deletion waits for a question of this
    // conversation that is still under way.
    change::Change change(QStringLiteral("chat:") + keyChat, change::what("chat_delete", name),
                          QPointer<QObject>(this));
    if (!co_await change.turn() || !self) {
        co_return;
    }
    const api::Checked<ApiMessageModel> reply = co_await change.app().deleteChatChecked(keyChat);
    const change::Fate fate = change.note(reply);
    const QString failure = reply.value.message.isEmpty() ? reply.message : reply.value.message;
    const change::Settled end =
        co_await change::settle(change, fate, failure, std::nullopt, [keyChat, session = change.session()] {
            return ask::chatsGoneAgain({keyChat}, session);
        });
    if (!self || end.told)
        co_return;
    // The conversation leaves the list just when the deletion is known to be done. After any other
    // end it stays and the reason is shown.
    if (end.fate != change::Fate::Done) {
        displayErrorMessage(failure.isEmpty() ? AppService().failureText(api::Failure::ServerError) : failure);
        co_return;
    }
    // Removed by key and not by position, because the list may have been reloaded during the wait.
    m_chats.removeIf([&](const ChatModel &c) { return c.keyDocAskChat == chat.keyDocAskChat; });
    // If the open conversation was the deleted one, a new key is needed, or the next question
    // would go out under the deleted one. newChat redraws the history as part of rebuild, so the
    // other branch has to do it itself.
    if (chat.keyDocAskChat == m_chatKey)
        newChat();
    else
        refreshHistory();
}

QCoro::Task<void> Ask2Page::deleteAll()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<Ask2Page> self(this);
    QPointer<Navigator> navigator(nav);
    // Named first, as above.
    auto *confirm = new ConfirmMessageWidget(t("delete_all_chats"), QString(), true, std::nullopt,
                                             guestDesign().logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    RouteResult<bool> route = nav->push<bool>(confirm, Transition::fade(250));
    const std::optional<bool> confirmed = co_await route;
    if (!self || !confirmed.value_or(false))
        co_return;
    // Tells the history panels that a run is in progress; it is reset after the run, before the
    // last refresh.
    m_deletingChats = true;
    refreshHistory();
    // One change of the member's conversations, in the session of the
    // press. Each reply is awaited before the next call. The first that
    // fails ends the run: the conversations not deleted stay listed and the
    // notice says why, so that none is shown as gone while the service
    // keeps it. A page gone meanwhile has the end told by name (only partly
    // done when some went).
    const QList<ChatModel> all = m_chats;
    QStringList deleted;
    QString failure;
    change::Change change(QStringLiteral("chats"), change::t(QStringLiteral("chats_delete")),
                          QPointer<QObject>(this));
    change::Fate fate = change::Fate::Done;
    if (!co_await change.turn() || !self) {
        fate = change::Fate::NotSent;
    } else {
        // Goes through a copy of the list, because m_chats can be replaced by a load while a reply
        // is awaited.
        for (const ChatModel &c : all) {
            // Starts as refused, so an exception, which skips the assignment from note, still
            // counts as a failure and stops the run.
            change::Fate one = change::Fate::Refused;
            try {
                // The page's until one went out, then the run ends without it.
                const api::Checked<ApiMessageModel> reply = co_await change.app().deleteChatChecked(c.keyDocAskChat);
                one = change.note(reply);
                if (one != change::Fate::Done)
                    failure = reply.value.message.isEmpty() ? reply.message : reply.value.message;
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            if (one != change::Fate::Done) {
                if (failure.isEmpty())
                    failure = AppService().failureText(api::Failure::ServerError);
                // Keeps the fate of the call that stopped the run. If the third of five deletions
                // is refused, two keys are in deleted and the fate becomes partly done below; if
                // the very first is refused, it stays refused.
                fate = one;
                break;
            }
            deleted.append(c.keyDocAskChat);
        }
    }
    // Some went, not all: only partly done (a lost last reply stays not known).
    if (!deleted.isEmpty() && fate != change::Fate::Done && fate != change::Fate::Unknown)
        fate = change::Fate::Partly;
    // Holds the keys of the whole list, not just the deleted ones, since the check for a lost
    // reply asks about all the conversations the run was meant to remove.
    QStringList keys;
    for (const ChatModel &c : all)
        keys.append(c.keyDocAskChat);
    co_await change::settle(change, fate, failure, std::nullopt, [keys, session = change.session()] {
        return ask::chatsGoneAgain(keys, session);
    });
    if (!self)
        co_return;
    // Takes out just the conversations whose deletion was confirmed, so one with a refused or lost
    // reply stays listed.
    m_chats.removeIf([&deleted](const ChatModel &c) { return deleted.contains(c.keyDocAskChat); });
    m_deletingChats = false;
    if (!failure.isEmpty())
        displayErrorMessage(failure);
    refreshHistory();
    if (failure.isEmpty() || deleted.contains(m_chatKey))
        newChat();
}

QString Ask2Page::conversationText() const
{
    // Both sides go in the order shown, as plain text with a mark for who spoke; times and cited
    // documents are not passed on.
    QList<ask::ShareLine> lines;
    for (const Msg &m : m_messages)
        lines.append({m.isUser, m.text});
    return ask::shareText(lines, t("conversation_from"), t("you"), t("assistant"));
}

void Ask2Page::share()
{
    shareText(conversationText());
}

// ------------------------------------------------------------------ categories

QCoro::Task<void> Ask2Page::openFilterSheet()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    // The sheet starts from the current selection, so the member changes it instead of choosing
    // afresh.
    auto *sheet = new AskFilterSheet(guestPalette(), m_selectedCategories);
    SheetOptions options;
    options.maxWidth = AskFilterSheet::maxWidth;
    options.maxHeightFraction = AskFilterSheet::maxHeightFraction;
    options.dragHandle = false; // the sheet draws its own
    QPointer<Ask2Page> self(this);
    const std::optional<QStringList> chosen = co_await nav->showBottomSheet<QStringList>(sheet, options);
    // No value means the sheet was closed without a choice, and the old selection stays. An empty
    // list is a real choice and lifts the restriction.
    if (!self || !chosen)
        co_return;
    // Takes effect with the next question; one already sent keeps the copy send made. The header
    // alone shows the selection, so nothing else is redrawn.
    m_selectedCategories = *chosen;
    refreshHeader();
}
