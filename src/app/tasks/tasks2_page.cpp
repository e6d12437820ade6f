/*
 * Shows the family's tasks as a searchable, filterable list in which only the cards near the
 * viewport exist as widgets. Changes are answered by one of three scheduled passes: build replaces
 * the frame and the scroll area, redraw the content inside it, and refilter just the listed order,
 * the chip counts and the results line. The passes work from one prepared index of the tasks,
 * dropped when the store reports a change. The page hands the list positions in that index; the
 * list turns them into rows, and the rows in view into cards. The search box and the list live as
 * long as the page, so they are taken out of the old content before it goes.
 */
#include "app/tasks/tasks2_page.h"

#include "app/events/analyze_doc_event2_page.h"
#include "app/shell/app_shell.h"
#include "app/tasks/task_card2.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_filter_sheet2.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_line_label.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/task_list_labels.h"
#include "ui_base/detached_task.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "widgets/flow_box.h"
#include "widgets/list_screen.h"
#include "widgets/sideways_strip.h"
#include "widgets/slow_read_note.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Returned by reference so that setClockForTests can put another clock in its place, or the system
// clock again when given null. A page reads it once, in its constructor, so a replacement reaches
// the pages made afterwards and not one already open.
std::shared_ptr<LocalClock> &sharedClock()
{
    static std::shared_ptr<LocalClock> clock = std::make_shared<SystemLocalClock>();
    return clock;
}

using session::store;

constexpr DetachedStarter detachedTasks{"Tasks2"};

// The text comes by value because replace edits it in place. A text with no {n} comes back as it
// was; "{n} open" with 3 gives "3 open".
QString withN(QString text, int n)
{
    return text.replace(QStringLiteral("{n}"), QString::number(n));
}

// The group chips' strip, 40 high.
class ChipStrip : public SidewaysStrip {
public:
    explicit ChipStrip(QWidget *row, QWidget *parent = nullptr) : SidewaysStrip(parent)
    {
        setObjectName(QStringLiteral("groupChips"));
        setFixedHeight(40);
        setWidget(row);
        // Comes after setWidget, since a Qt scroll area turns the background fill on for the
        // widget it is given. The row's size is fixed here from the chips already in it, so
        // whoever changes a chip later must adjust the row again, as refilter does.
        row->setAutoFillBackground(false);
        row->adjustSize();
        watch(row);
    }
};

} // namespace

// ===================================================================== list view

TaskListView::TaskListView(Tasks2Page *page, QScrollArea *scroll, QWidget *parent)
    : QWidget(parent), m_page(page), m_relayout(this, [this] { relayout(); })
{
    setObjectName(QStringLiteral("taskList"));
    // The height is worked out by relayout and set with setFixedHeight; the column around the list
    // may stretch its width only.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The list paints nothing itself: a change of its height repaints only
    // what it uncovers, and its cards repaint themselves as they change.
    setAttribute(Qt::WA_StaticContents);
    setScrollArea(scroll);
}

// Moves both of the list's sources of news, the scroll bar's value and the viewport's events, from
// the old scroll area to the new one. Null is accepted and only detaches, which build needs before
// it deletes the frame that holds the old scroll area. The same area given twice is left alone, so
// the filter and the connection are not doubled.
void TaskListView::setScrollArea(QScrollArea *scroll)
{
    if (m_scroll == scroll)
        return;
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    if (m_scroll)
        disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
    m_scroll = scroll;
    m_viewport = scroll ? scroll->viewport() : nullptr;
    if (m_scroll) {
        m_viewport->installEventFilter(this);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskListView::updateVisible);
    }
}

// Takes the tasks to list as positions in the index, in the order shown, with the sections as
// pairs of key and size. The sizes must add up to the length of the order, because relayout counts
// positions straight through the sections: sizes 2 and 3 mean positions 0 to 1 and 2 to 4.
// Headings, measures and cards that still fit are kept, so a keystroke costs little.
void TaskListView::setTasks(std::shared_ptr<const TaskListIndex> index, QList<int> order,
                            QList<QPair<QString, int>> sections, bool headings, int columns)
{
    // From here until the rows are laid out again, a call to show what is in
    // view (the scroll bar's value changing as the page swaps its content,
    // the viewport's resize heard before) finds the rows of the old tasks.
    m_rowsStale = true;
    m_headings = headings;
    m_columns = qMax(1, columns);
    const GuestPalette palette = guestPalette();
    // The sections keep only their sizes; the tasks stay the index's. The
    // heading of a section still listed stays and takes the new count.
    QHash<QString, TaskSectionHeading *> previous;
    for (TaskSectionHeading *h : std::as_const(m_headingWidgets))
        previous.insert(h->objectName(), h);
    m_headingWidgets.clear();
    m_sectionSizes.clear();
    for (const auto &[key, size] : std::as_const(sections)) {
        m_sectionSizes.append(size);
        if (!m_headings)
            continue;
        const QString name = QStringLiteral("heading_") + key;
        const QString label = Tasks2Page::t(key);
        // Taking the heading out of the map leaves there just the headings of sections no longer
        // listed, which are deleted together after the loop. One taken but with another label or
        // palette is deleted and made again on the spot.
        TaskSectionHeading *h = previous.take(name);
        if (h && h->label() == label && h->guestPalette() == palette) {
            h->setCount(size);
        } else {
            delete h;
            h = new TaskSectionHeading(palette, label, size, this);
            h->setObjectName(name);
            // Shown once placed, not where it was made.
            h->hide();
        }
        m_headingWidgets.append(h);
    }
    qDeleteAll(previous);
    // The measures are stored by position in the index, and m_sources holds the addresses of its
    // tasks. Neither means anything for another index: an old address could by chance equal that
    // of a new task, and its card would then keep showing the old one. So they go before the old
    // index is let go below.
    if (index != m_index) {
        m_extents.clear();
        m_measures.reset();
        m_sources.clear();
        m_uniqueKeys.reset();
    }
    m_index = std::move(index);
    m_order = std::move(order);
    // A card's key is its task's; a repeated or empty key gets its rank.
    // Whether any key is empty or repeated is found once per index: when
    // none is (as is usual), the keys are the tasks' own and are not listed.
    if (!m_index)
        m_uniqueKeys = true;
    if (!m_uniqueKeys) {
        QSet<QString> all;
        all.reserve(m_index->tasks().size());
        bool unique = true;
        for (const TaskModel &task : m_index->tasks()) {
            if (task.keyTask.isEmpty() || all.contains(task.keyTask)) {
                unique = false;
                break;
            }
            all.insert(task.keyTask);
        }
        m_uniqueKeys = unique;
    }
    m_keys.clear();
    if (!*m_uniqueKeys) {
        m_keys.reserve(m_order.size());
        QHash<QString, int> seen;
        seen.reserve(m_order.size());
        for (int i = 0; i < m_order.size(); ++i) {
            const TaskModel &task = taskAt(i);
            // The rank counts earlier tasks with the same key in the order listed. Keys "a", "a"
            // and "" become "a", "a#1" and "#0": the first use of a real key stays plain, while an
            // empty key gets its number from the start. Without this, two tasks would claim one
            // entry in m_cards.
            const int n = seen[task.keyTask]++;
            m_keys.append(n == 0 && !task.keyTask.isEmpty() ? task.keyTask
                                                            : task.keyTask + QLatin1Char('#') + QString::number(n));
        }
    }
    // The old width is kept for the test below, then replaced by -1, which equals no real width,
    // so that a resize arriving before the new layout asks for one. The bar is settled first
    // because showing it can change the width at which the cards are measured.
    const int laidOutWidth = m_laidOutWidth;
    m_laidOutWidth = -1;
    settleScrollBar();
    // Shown at the width of the last layout (a keystroke): the rows are laid
    // out at once, so that the change reaches the screen in one frame.
    if (isVisible() && laidOutWidth == width())
        relayout();
    else
        scheduleRelayout();
}

// Decides whether the vertical bar is shown from the start, using a lower bound of the list's
// height that needs no card measured. Headings are left out of the sum, which keeps it a lower
// bound. When the bound does not exceed the window's height, Qt decides as usual.
void TaskListView::settleScrollBar()
{
    if (!m_scroll)
        return;
    // No row is lower than the lowest card: the least height of the list.
    qint64 least = 0;
    // Rounds up to whole rows: 5 tasks in 2 columns make (5 + 1) / 2 = 3 rows. Each row adds one
    // gap, so the comparison below takes the last gap off again. The sum is 64 bits wide so that a
    // very long list cannot overflow it.
    for (int n : std::as_const(m_sectionSizes))
        least += qint64((n + m_columns - 1) / m_columns) * (TaskCard2::minimumHeight + cardGap);
    // The viewport is never higher than the window: a list higher than the
    // window always needs the bar, which then shows from its first layout.
    const Qt::ScrollBarPolicy policy =
        least - cardGap > m_scroll->window()->height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (m_scroll->verticalScrollBarPolicy() != policy)
        m_scroll->setVerticalScrollBarPolicy(policy);
}

// Here index is a position in the shown order, while the stored extents go by the position in the
// index's own task list. That way an extent measured once serves under each later sort or filter,
// and only heightAt is asked again when the width changes. The day comes from the index, so
// heights and tasks are reckoned for the same today.
int TaskListView::cardHeight(int index, int cardW)
{
    if (m_extents.size() != size_t(m_index->tasks().size()))
        m_extents.assign(size_t(m_index->tasks().size()), std::nullopt);
    if (!m_measures) {
        m_measures.emplace();
        m_measures->today = m_index->today();
    }
    const TaskModel &task = taskAt(index);
    std::optional<TaskCard2::Extent> &extent = m_extents[size_t(m_order[index])];
    if (!extent)
        extent = TaskCard2::extentOf(m_page->rules(), task, *m_measures);
    return TaskCard2::heightAt(*extent, cardW, m_page->rules(), task, *m_measures);
}

void TaskListView::scheduleRelayout()
{
    m_relayout.schedule();
}

// The name under which a card is held in m_cards: the task's own key when the index has no empty
// or repeated one, else the ranked key made by setTasks. A position outside the order gives an
// empty string.
QString TaskListView::cardKey(int index) const
{
    if (m_uniqueKeys && *m_uniqueKeys)
        return index >= 0 && index < m_order.size() ? taskAt(index).keyTask : QString();
    return m_keys.value(index);
}

QStringList TaskListView::taskKeys() const
{
    QStringList out;
    out.reserve(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        out.append(taskAt(i).keyTask);
    return out;
}

// Only the cards built for rows near the view, in the hash's order and not in the order on screen.
// Use taskKeys for the tasks listed, from top to bottom.
QList<TaskCard2 *> TaskListView::cards() const
{
    return m_cards.values();
}

// Looks among the built cards only, so a task listed far outside the view gives null. For a
// repeated key the plain name finds the first of its tasks in the order listed.
TaskCard2 *TaskListView::cardFor(const QString &keyTask) const
{
    return m_cards.value(keyTask, nullptr);
}

// Turns the sections into rows with fixed places, then lets updateVisible build the cards. It
// measures each listed card but creates none. The pending request is cancelled first, as this run
// answers it. A list that has no width yet is laid out as if 600 wide, and its first real width
// brings another layout.
void TaskListView::relayout()
{
    m_relayout.cancel();
    const int w = width() > 0 ? width() : 600;
    const int cardW = m_columns == 2 ? (w - cardGap) / 2 : w;
    m_rows.clear();
    int y = 0;
    int index = 0;
    auto heightOf = [&](int index) { return cardHeight(index, cardW); };
    for (int s = 0; s < m_sectionSizes.size(); ++s) {
        if (m_headings) {
            m_rows.append(Row{y, TaskSectionHeading::headingHeight, s, -1, -1});
            y += TaskSectionHeading::headingHeight + 4;
        }
        const int n = m_sectionSizes[s];
        // Steps by whole rows within one section, so a section never shares a row with the next.
        // With 2 columns and 3 tasks, i = 0 pairs the first two and i = 2 leaves the third alone
        // on the left. A pair takes the greater of its two heights.
        for (int i = 0; i < n; i += m_columns) {
            Row row;
            row.y = y;
            row.left = index + i;
            row.h = heightOf(row.left);
            if (m_columns == 2 && i + 1 < n) {
                row.right = index + i + 1;
                row.h = qMax(row.h, heightOf(row.right));
            }
            m_rows.append(row);
            y += row.h + cardGap;
        }
        index += n;
        if (m_headings && s + 1 < m_sectionSizes.size())
            y += 8;
    }
    // The width and the flag are set before the height, because setFixedHeight can send a resize,
    // and move the scroll bar, at once. The resize then finds the width unchanged and asks for no
    // further layout, and updateVisible finds rows it may use.
    m_laidOutWidth = w;
    m_rowsStale = false;
    setFixedHeight(qMax(0, y - (m_rows.isEmpty() ? 0 : cardGap)));
    updateVisible();
}

// Brings the cards in line with what is in view: it collects the rows near the viewport, keeps the
// cards whose tasks are among them, reuses or drops the others, and fills and places the result.
// It relies on the rows, the order and the index belonging together.
void TaskListView::updateVisible()
{
    // Rows of the tasks listed before would read the tasks listed now by
    // their old positions: the relayout that setTasks asked for comes, and
    // builds the cards then.
    if (m_rowsStale)
        return;
    // The part of the list that the viewport shows, with one screen of margin.
    QRect view(0, 0, width(), 800);
    // mapFrom needs the viewport to be an ancestor of the list. While the list is parked on the
    // page, between two contents, it is not, and the first 800 pixels stand in for the view.
    if (m_scroll && m_scroll->viewport() && m_scroll->viewport()->isAncestorOf(this)) {
        const QPoint origin = mapFrom(m_scroll->viewport(), QPoint(0, 0));
        view = QRect(origin, m_scroll->viewport()->size());
    }
    // Half the viewport's height above and half below, but at least 200 on each side: a viewport
    // 700 high covers 1400 of the list, one 300 high covers 700. Short scrolls then meet cards
    // that are already built.
    const int margin = qMax(200, view.height() / 2);
    view.adjust(0, -margin, 0, margin);

    const int w = width() > 0 ? width() : 600;
    const int cardW = m_columns == 2 ? (w - cardGap) / 2 : w;
    struct Placed {
        int index;
        int x;
        int y;
    };
    QList<Placed> placed;
    for (const Row &row : std::as_const(m_rows)) {
        // Headings are placed and shown whether in view or not; only cards are left out when far
        // away. A new heading stays hidden until this point.
        if (row.heading >= 0) {
            if (TaskSectionHeading *h = m_headingWidgets.value(row.heading)) {
                h->setGeometry(0, row.y, w, row.h);
                h->show();
            }
            continue;
        }
        if (row.y + row.h < view.top() || row.y > view.bottom())
            continue;
        placed.append({row.left, 0, row.y});
        if (row.right >= 0)
            placed.append({row.right, cardW + cardGap, row.y});
    }
    // A task still in view keeps its card. The cards of tasks gone from view
    // show the tasks that came into view, unless the pointer, a press or the
    // focus is on them; the rest go (the accessibility cache hears of it).
    QHash<QString, TaskCard2 *> kept;
    kept.reserve(placed.size());
    for (const Placed &at : std::as_const(placed)) {
        const QString key = cardKey(at.index);
        // Taking the card out of m_cards is what sorts them: after this loop the map holds only
        // cards whose tasks have left the view, and the next loop shares those out between reuse
        // and removal.
        if (TaskCard2 *card = m_cards.take(key))
            kept.insert(key, card);
    }
    QList<TaskCard2 *> spare;
    // The card is hidden now but deleted from the event loop, since this can run while the card is
    // still handling an event of its own. Its entry in m_sources goes too, so that no dead card
    // stays there as a key.
    auto drop = [this](TaskCard2 *card) {
        m_sources.remove(card);
        card->hide();
        card->deleteLater();
    };
    for (TaskCard2 *card : std::as_const(m_cards)) {
        if (card->hasFocus() || card->isDown() || card->isHovered() || card->underMouse())
            drop(card);
        else
            spare.append(card);
    }
    m_cards.clear();
    const GuestPalette palette = guestPalette();
    for (const Placed &at : std::as_const(placed)) {
        const QString key = cardKey(at.index);
        const TaskModel &task = taskAt(at.index);
        TaskCard2 *card = kept.value(key);
        // A reused card still shows its former task here. The comparison with m_sources further
        // down finds that the task differs and gives it the new one.
        if (!card && !spare.isEmpty())
            card = kept.insert(key, spare.takeLast()).value();
        if (!card) {
            card = new TaskCard2(palette, m_page->rules(), task, {}, this);
            // The press asks the card for its task at that moment instead of holding the one it
            // was made with, because the card may since have been reused for another. Both
            // pointers are guarded, so a press that outlives the card or the page does nothing.
            QPointer<TaskCard2> guard(card);
            QPointer<Tasks2Page> page(m_page);
            card->setAction([guard, page] {
                if (guard && page)
                    page->openTask(guard->task());
            });
            m_sources.insert(card, &task);
            kept.insert(key, card);
        }
        // A card kept across a change of design takes the new colours.
        if (card->guestPalette() != palette) {
            card->setGuestPalette(palette);
            // Forgetting the source makes the test below give the card its task again, even when
            // the task is the same.
            m_sources.remove(card);
        }
        // Compares addresses, not contents: within one index a task stays at one address, so
        // scrolling leaves the cards in view untouched. A new index empties m_sources, and each
        // card is then given its task once more.
        if (m_sources.value(card) != &task) {
            card->setTask(task);
            m_sources.insert(card, &task);
        }
        const int h = cardHeight(at.index, cardW);
        card->setFixedHeight(h);
        card->setGeometry(at.x, at.y, cardW, h);
        card->show();
    }
    for (TaskCard2 *card : std::as_const(spare))
        drop(card);
    m_cards = std::move(kept);
    // Tab follows the cards as they stand, also after a sort or a filter
    // kept some of them: each goes to the end of the chain, where the list
    // closes the screen.
    for (const Placed &at : std::as_const(placed))
        if (TaskCard2 *card = m_cards.value(cardKey(at.index))) {
            // The focus chain is a ring that starts at the window, so the widget before the window
            // is the last one reached by Tab. Moving the cards there one after another, in row
            // order, leaves them in that order at the end. A card that is already last, or that
            // holds the last widget, stays put, since it cannot be placed after itself.
            QWidget *last = window()->previousInFocusChain();
            if (last != card && !card->isAncestorOf(last))
                QWidget::setTabOrder(last, card);
        }
}

void TaskListView::resizeEvent(QResizeEvent *)
{
    // A change of height alone, such as relayout makes itself, leaves the rows as they are.
    // Answering it with a layout would only repeat the work.
    if (width() != m_laidOutWidth)
        scheduleRelayout();
}

bool TaskListView::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's events come also while the scroll area is destroyed
    // (a QWidget by then): only the viewport itself is compared.
    if (event->type() == QEvent::Resize && m_viewport && watched == m_viewport) {
        // The window's height decides the bar.
        settleScrollBar();
        // A filter sees the event before the viewport handles it, so the geometry around the list
        // may still be the old one. Queued, the call looks at the view after the resize has been
        // dealt with.
        QMetaObject::invokeMethod(this, &TaskListView::updateVisible, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// ===================================================================== page

QString Tasks2Page::t(const QString &key)
{
    // The screen's own labels come first; a key they lack in the session's language falls through
    // to the guest labels.
    if (std::optional<QString> value = taskListLabel(store().language(), key))
        return *value;
    return guestT(key);
}

void Tasks2Page::setClockForTests(std::shared_ptr<LocalClock> clock)
{
    sharedClock() = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

// The three passes are only tied to their functions here; build runs directly at the end, and the
// first redraw is scheduled by it. The rules are built on *m_clock, so m_clock has to be
// initialised before m_rules.
Tasks2Page::Tasks2Page(QWidget *parent)
    : Page(parent), m_clock(sharedClock()), m_rules(store(), *m_clock, [](const QString &key) { return t(key); }),
      m_build(this, [this] { build(); }), m_redraw(this, [this] { redraw(); }),
      m_refilter(this, [this] { refilter(); })
{
    setObjectName(QStringLiteral("Tasks2Page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Made once, hidden, as a child of the page. Each redraw wraps this same box in a new search
    // field, which is how the typed text outlives the content around it.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("taskSearch"));
    m_search->hide();
    connect(m_search, &QLineEdit::textChanged, this, &Tasks2Page::onSearchChanged);
    m_list = new TaskListView(this, nullptr, this);
    m_list->hide();

    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The shortcut works only while the focus is on the page or inside it, which is why
        // showEvent takes the focus at the first show. On macOS Qt maps CTRL to the Command key
        // and META to Control, so the two sequences cover both keys there.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &Tasks2Page::focusSearch);
    }

    MemoryDataProvider &data = store();
    // These signals change what is listed, so they drop the index and redraw the content. The two
    // connected below change labels, colours or measures, which the frame carries too, and so go
    // through build.
    for (auto signal : {&MemoryDataProvider::tasksChanged, &MemoryDataProvider::currentUserChanged,
                        &MemoryDataProvider::currentFamilyChanged, &MemoryDataProvider::usersChanged,
                        &MemoryDataProvider::docsChanged, &MemoryDataProvider::dateFormatChanged})
        connect(&data, signal, this, &Tasks2Page::dataChanged);
    connect(&data, &MemoryDataProvider::languageChanged, this, &Tasks2Page::scheduleBuild);
    connect(&data, &MemoryDataProvider::designIndexChanged, this, &Tasks2Page::scheduleBuild);

    // The three width flags are taken before build, so that the first content already suits the
    // window. From then on resizeEvent acts only when one of them changes.
    const int w = windowWidth();
    m_narrow = w < narrowBelowWidth;
    m_twoColumns = w >= twoColumnsFromWidth;
    m_filterWord = w >= filterWordFromWidth;
    build();
}

Tasks2Page::~Tasks2Page() = default;

// The breakpoints are measured on the window, not on the space the page gets in it. A page that is
// its own window, as one made without a parent, uses its own width.
int Tasks2Page::windowWidth() const
{
    const QWidget *w = window();
    return (w && w != this) ? w->width() : width();
}

// Tells whether the page is still one of its navigator's routes. The coroutines ask this after
// each wait that leads to drawing or to a message, since a page object can still exist when its
// route is gone.
bool Tasks2Page::stillShown() const
{
    const Navigator *nav = navigator();
    return nav && nav->routes().contains(const_cast<Tasks2Page *>(this));
}

void Tasks2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Only the first show takes the focus; a later one, as when the page is uncovered again,
    // leaves it where it is.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // The screen takes the keyboard focus so that Ctrl+K works at once.
    QTimer::singleShot(0, this, [this] { takeKeyboardFocus(this); });
}

void Tasks2Page::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const int w = windowWidth();
    const bool narrow = w < narrowBelowWidth;
    const bool two = w >= twoColumnsFromWidth;
    const bool word = w >= filterWordFromWidth;
    // Content is drawn again only when a breakpoint is crossed. Between two breakpoints the
    // layouts stretch and the list lays itself out by its own resize event.
    if (narrow != m_narrow || two != m_twoColumns || word != m_filterWord) {
        m_narrow = narrow;
        m_twoColumns = two;
        m_filterWord = word;
        scheduleRedraw();
    }
}

void Tasks2Page::scheduleBuild()
{
    m_build.schedule();
}

void Tasks2Page::scheduleRedraw()
{
    m_redraw.schedule();
}

void Tasks2Page::build()
{
    // The frame and the scroll area (at opening and after a change of
    // language or design), then the content.
    const bool hadFocus = m_search->hasFocus();
    // Qt deletes children with their parent, and m_search and m_list are used again by the next
    // content. So the field is released, the list is moved to the page and detached from its
    // scroll area, all before m_shell is deleted below.
    if (m_searchField)
        m_searchField->release(this);
    m_searchField = nullptr;
    m_list->setParent(this);
    m_list->hide();
    m_list->setScrollArea(nullptr);
    // A new language or design: labels and measures are taken again.
    m_index.reset();
    delete m_slowNote.data();
    m_slowNote = new SlowReadNote(SlowReadNote::Way::tryAgain, [this] { refreshAfresh(); }, false, this);
    // Takes the old scroll area and content with it. m_content is cleared because refilter
    // searches in it, and a null there sends refilter to a full redraw until the new content is in
    // place.
    delete m_shell;
    m_content = nullptr;

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("tasksBody"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    m_scroll = listScrollArea(QStringLiteral("tasksScroll"), guestPalette());
    new PullToRefresh(m_scroll, pullToRefreshDelta, [this] { detachedTasks(refresh(), "reload"); });
    col->addWidget(m_scroll);
    m_shell = new AppShell(AppDestination::tasks, body, [this] { scheduleBuild(); }, [this] { newTask(); },
                           t(QStringLiteral("newtask")), false);
    layout()->addWidget(m_shell);
    m_shell->show();
    m_list->setScrollArea(m_scroll);
    // The content comes from the event loop, once the window's width is known.
    scheduleRedraw();
    if (hadFocus)
        QMetaObject::invokeMethod(this, &Tasks2Page::focusSearch, Qt::QueuedConnection);
}

void Tasks2Page::redraw()
{
    // Everything below the frame, from the store and the selection; the
    // search text, its focus, the scroll position and the built cards stay.
    m_redraw.cancel();
    // A redraw does all that a pending refilter would do, so both requests are used up here.
    m_refilter.cancel();
    if (!m_scroll)
        return;
    const bool searchFocus = m_search->hasFocus();
    const int scrollY = m_scroll->verticalScrollBar()->value();
    if (m_searchField)
        m_searchField->release(this);
    m_searchField = nullptr;
    m_list->setParent(this);
    m_list->hide();
    // Qt hides a widget that gets a new parent, so whether the note was open is read before the
    // move and given back once it sits in the new column.
    const bool noteOpen = m_slowNote->isOpen();
    m_slowNote->setParent(this);

    // The tasks are prepared once per change of the data or the day; a
    // keystroke or a chip only filters them.
    if (!m_index || !m_index->isCurrent(m_rules))
        m_index = std::make_shared<const TaskListIndex>(m_rules);
    const QList<TaskModel> &visible = m_index->tasks();
    const TaskStats stats = m_index->stats();
    TaskListIndex::Result result = m_index->apply(m_filter, m_rules.keyword, m_rules.group);
    const TaskChipCounts counts = result.counts;
    // What is kept are positions in m_index, not tasks. The copy that listed hands out belongs to
    // the former order, so it is dropped with it.
    m_listedOrder = std::move(result.listed);
    m_listed.reset();
    const bool filtered = m_rules.isFiltered(m_filter);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("tasksColumn"));
    QWidget *outer = centredColumn(inner, maxContentWidth, QStringLiteral("tasksContent"));
    // Neither paints: as the list's height changes with a keystroke, they
    // repaint only what they uncover, not the whole viewport.
    inner->setAttribute(Qt::WA_StaticContents);
    outer->setAttribute(Qt::WA_StaticContents);
    auto *col = new QVBoxLayout(inner);
    const int side = m_narrow ? 16 : 32;
    col->setContentsMargins(side, m_narrow ? 14 : 26, side, 28);
    col->setSpacing(14);
    // Tasks that could not be read are neither counted nor told as none.
    const bool failed = store().tasksUnread();
    col->addWidget(header(stats, !failed));
    col->addWidget(m_slowNote);
    m_slowNote->setVisible(noteOpen);
    col->addWidget(searchRow());

    // Two kinds of nothing are told apart. Tasks in the store but none listed give the noResults
    // panel, worded by whether a filter is on; no task in the store gives the load error when the
    // read failed, else the empty panel.
    const bool anyTask = !store().tasks().isEmpty();
    if (!visible.isEmpty())
        col->addWidget(chipRow(counts));
    if (m_filter.isActive())
        col->addWidget(tagRow());
    // What this content shows is remembered so that refilter can tell whether it may change the
    // texts in place or has to put in other widgets.
    m_shownChips = visible.isEmpty() ? QStringList() : chipNames(counts);
    m_shownList = anyTask && !m_listedOrder.isEmpty();
    if (m_shownList) {
        col->addWidget(resultsLine(int(m_listedOrder.size()), int(visible.size()), filtered));
        showListed();
        col->addWidget(m_list);
        m_list->show();
    } else {
        // The hidden list is emptied as well, so that it lets go of the cards and headings of the
        // former tasks and holds the same index as the page.
        m_list->setTasks(m_index, {}, {}, false, 1);
        col->addWidget(anyTask ? noResults(filtered) : failed ? loadError() : emptyPanel());
    }
    col->addStretch(1);

    // Deleted from the event loop, because redraw can be reached from a button in the old content:
    // a press on refresh runs refresh, which redraws before the button's own handler has returned.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_content = outer;
    showListContent(m_scroll, outer, scrollY);
    if (searchFocus && m_searchField)
        m_search->setFocus(Qt::OtherFocusReason);
    // The list's place in the viewport is settled only when the new content has been laid out, so
    // the cards in view are looked up once more after that.
    QMetaObject::invokeMethod(m_list, &TaskListView::updateVisible, Qt::QueuedConnection);
}

void Tasks2Page::showListed()
{
    const bool smart = m_filter.sort == TaskSort2::smart;
    QList<QPair<QString, int>> sections;
    QList<int> order;
    if (smart) {
        // The smart order's sections, each keeping the order within.
        const QStringList &keys = TaskListRules::sectionOrder();
        // Sharing the positions out by section keeps their order within each one. Positions 7, 2,
        // 5 in sections 1, 0, 1 give the order 2, 7, 5 with sizes 1 and 2. Sections that get
        // nothing are skipped, so no heading stands over an empty space.
        std::vector<QList<int>> parts(size_t(keys.size()));
        for (int i : std::as_const(m_listedOrder))
            parts[size_t(m_index->sectionOf(i))].append(i);
        order.reserve(m_listedOrder.size());
        for (size_t s = 0; s < parts.size(); ++s)
            if (!parts[s].isEmpty()) {
                sections.append({keys[qsizetype(s)], int(parts[s].size())});
                order.append(parts[s]);
            }
    } else {
        sections.append({QString(), int(m_listedOrder.size())});
        order = m_listedOrder;
    }
    m_list->setTasks(m_index, std::move(order), std::move(sections), smart, m_twoColumns ? 2 : 1);
}

// The short way for a changed keyword, which is the one thing that schedules it. The tags, the
// selected chip and the sort label are not touched here, so a change to the filter, the group or
// the sort has to go through redraw.
void Tasks2Page::refilter()
{
    m_refilter.cancel();
    // With a redraw pending, the content on screen is already out of date, and without a current
    // index there is nothing to filter. Either case needs the full pass, which also cancels the
    // pending request.
    if (m_redraw.isPending() || !m_content || !m_index || !m_index->isCurrent(m_rules)) {
        redraw();
        return;
    }
    TaskListIndex::Result result = m_index->apply(m_filter, m_rules.keyword, m_rules.group);
    const bool anyTask = !store().tasks().isEmpty();
    const bool listShown = anyTask && !result.listed.isEmpty();
    const QStringList chips = m_index->tasks().isEmpty() ? QStringList() : chipNames(result.counts);
    // A panel in place of the list takes new widgets; a chip that comes or
    // goes, a new row of chips.
    auto *results = m_content->findChild<QLabel *>(QStringLiteral("resultsLine"));
    QWidget *oldChips = chips == m_shownChips ? nullptr : m_content->findChild<QWidget *>(QStringLiteral("groupChips"));
    QLayout *chipsLayout = oldChips && oldChips->parentWidget() ? oldChips->parentWidget()->layout() : nullptr;
    // Going between the list and a panel, in either direction, needs other widgets. So does a
    // changed set of chips whose strip is not found in a layout, as there is then no place to put
    // the new one.
    if (!listShown || !m_shownList || !results || (chips != m_shownChips && !chipsLayout)) {
        redraw();
        return;
    }
    m_listedOrder = std::move(result.listed);
    m_listed.reset();
    auto countOf = [&](const QString &name) {
        if (name == QLatin1String("all"))
            return result.counts.all;
        if (name == QLatin1String("important"))
            return result.counts.important;
        for (TaskGroup2 g : kTaskGroups)
            if (taskGroupName(g) == name)
                return result.counts.of(g);
        return 0;
    };
    if (chipsLayout) {
        // The new chips take the old ones' place in the Tab order too.
        QWidget *before = oldChips->findChild<QWidget *>(QStringLiteral("chip_all"));
        // Walks back from the first chip, past the strip itself and what is in it, to the widget
        // that had Tab just before them. It has to be found while the old strip is still in place,
        // since the new chips are hung behind it below.
        while (before && (before == oldChips || oldChips->isAncestorOf(before)))
            before = before->previousInFocusChain();
        QWidget *fresh = chipRow(result.counts);
        // replaceWidget hands back the layout item of the old strip, which belongs to the caller.
        // The delete frees that item and not the strip, which is removed separately below.
        delete chipsLayout->replaceWidget(oldChips, fresh);
        oldChips->hide();
        oldChips->setParent(nullptr); // out of the searches of the content
        oldChips->deleteLater();
        fresh->show();
        for (TaskGroupChip *chip : fresh->findChildren<TaskGroupChip *>())
            if (before) {
                QWidget::setTabOrder(before, chip);
                before = chip;
            }
        m_shownChips = chips;
    } else {
        QWidget *chipRowWidget = nullptr;
        for (const QString &name : chips)
            if (auto *chip = m_content->findChild<TaskGroupChip *>(QStringLiteral("chip_") + name)) {
                chip->setCount(countOf(name));
                chipRowWidget = chip->parentWidget();
            }
        // A count with more or fewer digits changes a chip's width, and the row inside the strip
        // is sized by hand. Without this, the last chips could be cut off.
        if (chipRowWidget)
            chipRowWidget->adjustSize();
    }
    results->setText(
        resultsText(int(m_listedOrder.size()), int(m_index->tasks().size()), m_rules.isFiltered(m_filter)));
    showListed();
}

// Names the chips to show, in the order of the row. A chip with nothing to count is left out
// unless it is the selected one: it then stays with 0, so that it can still be pressed to unselect
// it. Redraw and refilter compare two such lists to see whether the row must change.
QStringList Tasks2Page::chipNames(const TaskChipCounts &counts) const
{
    QStringList names{QStringLiteral("all")};
    if (counts.important > 0 || m_filter.important)
        names.append(QStringLiteral("important"));
    for (TaskGroup2 g : kTaskGroups)
        if (counts.of(g) > 0 || m_rules.group == g)
            names.append(taskGroupName(g));
    return names;
}

// The total is the number of visible tasks before filtering, and only the filtered text is given
// it: 3 listed of 12 puts 3 for {n} and 12 for {total}.
QString Tasks2Page::resultsText(int listed, int total, bool filtered) const
{
    return filtered ? withN(t(QStringLiteral("results_filtered")), listed)
                          .replace(QStringLiteral("{total}"), QString::number(total))
                    : withN(t(QStringLiteral("results_all")), listed);
}

QWidget *Tasks2Page::header(const TaskStats &stats, bool counted)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("tasksHeader"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *title =
        guestLineLabel(t(QStringLiteral("page_title")), guestFont(m_narrow ? 22 : 28, 800, -0.3), palette.text);
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    if (!m_refreshing)
        m_slowNote->watch(nullptr);
    // While a reload runs, the ring stands in the button's place, so no second one can be started
    // from there, and the slow note watches it. A narrow screen has no refresh button and relies
    // on pulling the list down.
    if (m_refreshing) {
        auto *ring = new AppSpinner(palette.accent, 22);
        ring->setObjectName(QStringLiteral("refreshRing"));
        top->addWidget(ring, 0, Qt::AlignVCenter);
        m_slowNote->watch(ring);
    } else if (!m_narrow) {
        auto *refreshButton = new GuestIconButton(palette, taskIcon(QStringLiteral("refresh")), 20, palette.text, 40,
                                                  t(QStringLiteral("refresh")),
                                                  [this] { detachedTasks(refresh(), "reload"); });
        refreshButton->setObjectName(QStringLiteral("refreshButton"));
        refreshButton->setAccessibleName(t(QStringLiteral("refresh")));
        top->addWidget(refreshButton, 0, Qt::AlignVCenter);
    }
    if (m_narrow) {
        auto *account = new AppAccountButton(palette, 38, [this] { scheduleBuild(); });
        account->setObjectName(QStringLiteral("accountButton"));
        top->addWidget(account, 0, Qt::AlignVCenter);
    }
    col->addLayout(top);
    if (!counted)
        return box;

    auto *pills = new FlowBox(8, 6);
    pills->setObjectName(QStringLiteral("statPills"));
    auto *open = new TaskStatPill(palette, taskIcon(QStringLiteral("circle")), palette.accent,
                                  withN(t(QStringLiteral("stat_open")), stats.open));
    open->setObjectName(QStringLiteral("stat_open"));
    pills->add(open);
    // The pill of open tasks is shown even at 0; this one and the overdue one appear only when
    // they have something to count.
    if (stats.today > 0) {
        auto *today = new TaskStatPill(palette, taskIcon(QStringLiteral("calendar_today")),
                                       TaskListRules::groupColor(TaskGroup2::upcoming, palette.isDark),
                                       withN(t(QStringLiteral("stat_today")), stats.today));
        today->setObjectName(QStringLiteral("stat_today"));
        pills->add(today);
    }
    if (stats.overdue > 0) {
        auto *overdue = new TaskStatPill(palette, taskIcon(QStringLiteral("clock")),
                                         TaskListRules::groupColor(TaskGroup2::overdue, palette.isDark),
                                         withN(t(QStringLiteral("stat_overdue")), stats.overdue));
        overdue->setObjectName(QStringLiteral("stat_overdue"));
        pills->add(overdue);
    }
    col->addWidget(pills);
    return box;
}

QWidget *Tasks2Page::searchRow()
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_search->setPlaceholderText(t(QStringLiteral("search_hint")));
    m_search->setAccessibleName(t(QStringLiteral("search_hint")));
    m_searchField = new TaskSearchField(palette, m_search, t(QStringLiteral("clear")), !m_narrow);
    row->addWidget(m_searchField, 1);
    // A sort other than smart highlights the button without adding to its count, so it can be
    // highlighted with a count of 0.
    const bool highlighted = m_filter.activeCount() >= 1 || m_filter.sort != TaskSort2::smart;
    auto *filterButton = new TaskFilterButton(palette, m_filterWord ? t(QStringLiteral("filter")) : QString(),
                                              highlighted, m_filter.activeCount(),
                                              [this] { detachedTasks(openFilters(), "filter sheet"); });
    filterButton->setObjectName(QStringLiteral("filterButton"));
    filterButton->setAccessibleName(t(QStringLiteral("filter")));
    row->addWidget(filterButton);
    return box;
}

QWidget *Tasks2Page::chipRow(const TaskChipCounts &counts)
{
    const GuestPalette palette = guestPalette();
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 2, 0, 2);
    lay->setSpacing(8);
    // A group is looked at before importance. The chip actions and adoptFilter keep the two from
    // being set together, so at most one chip besides "all" can be the selected one.
    const QString selectedName = m_rules.group                 ? taskGroupName(*m_rules.group)
                                 : m_filter.important ? QStringLiteral("important")
                                                      : QStringLiteral("all");
    auto add = [&](const QString &name, const QIcon &icon, const QColor &color, const QString &label, int count,
                   std::function<void()> onTap) {
        const bool selected = name == selectedName;
        // Each chip is also told whether it was the selected one in the row built before. The
        // first row has none before it, so each chip gets its present state twice and shows no
        // change.
        auto *chip = new TaskGroupChip(palette, icon, color, label, count, selected,
                                       m_lastChip.isEmpty() ? selected : m_lastChip == name, std::move(onTap));
        // refilter looks the chips up by this name, and the strip by "groupChips", to set the
        // counts in place. A name changed here has to change there too.
        chip->setObjectName(QStringLiteral("chip_") + name);
        lay->addWidget(chip);
    };
    const QStringList names = chipNames(counts);
    add(QStringLiteral("all"), taskIcon(QStringLiteral("list")), palette.accent, t(QStringLiteral("grp_all")),
        counts.all, [this] { selectAll(); });
    if (names.contains(QStringLiteral("important")))
        add(QStringLiteral("important"), taskIcon(QStringLiteral("star")),
            TaskListRules::importantColor(palette.isDark), t(QStringLiteral("grp_important")), counts.important,
            [this] { toggleImportant(); });
    for (TaskGroup2 g : kTaskGroups) {
        if (!names.contains(taskGroupName(g)))
            continue;
        add(taskGroupName(g), taskIcon(taskGroupIcon(g)), TaskListRules::groupColor(g, palette.isDark),
            t(QStringLiteral("grp_") + taskGroupName(g)), counts.of(g), [this, g] { selectGroup(g); });
    }
    // Set only after the chips are made. Done earlier, the new selection would pass for the former
    // one and no chip would see a change.
    m_lastChip = selectedName;
    row->adjustSize();
    return new ChipStrip(row);
}

QWidget *Tasks2Page::tagRow()
{
    const GuestPalette palette = guestPalette();
    auto *flow = new FlowBox(8, 8);
    flow->setObjectName(QStringLiteral("filterTags"));
    const QString close = t(QStringLiteral("clear"));
    // The name serves twice: in the tag's object name, and as the word that removeCriterion
    // compares when the tag is closed. A new criterion needs the same word in both places.
    auto tag = [&](const QString &name, const QString &text) {
        auto *w = new TaskFilterTag(palette, text, close, [this, name] { removeCriterion(name); });
        w->setObjectName(QStringLiteral("tag_") + name);
        flow->add(w);
    };
    if (!m_filter.statuses.isEmpty()) {
        QStringList labels;
        for (const QString &code : m_filter.statuses)
            labels.append(t(code));
        tag(QStringLiteral("statuses"), t(QStringLiteral("filter_status")) + QLatin1Char(' ') +
                                            labels.join(QStringLiteral(", ")));
    }
    if (!m_filter.due.isEmpty())
        tag(QStringLiteral("due"),
            t(QStringLiteral("filter_due")) + QLatin1Char(' ') + t(QStringLiteral("due_") + m_filter.due));
    if (!m_filter.assignees.isEmpty()) {
        QStringList names;
        for (const QString &key : m_filter.assignees)
            names.append(store().getUser(key).name);
        tag(QStringLiteral("assignees"),
            t(QStringLiteral("filter_assignee")) + QLatin1Char(' ') + names.join(QStringLiteral(", ")));
    }
    if (m_filter.important)
        tag(QStringLiteral("important"), t(QStringLiteral("favorites_only")));
    auto *clear = new GuestLinkButton(palette, t(QStringLiteral("clear_all")), [this] { clearAll(); }, {}, true);
    clear->setObjectName(QStringLiteral("clearAllTags"));
    clear->setAccessibleName(t(QStringLiteral("clear_all")));
    flow->add(clear);
    return flow;
}

QWidget *Tasks2Page::resultsLine(int listed, int total, bool filtered)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 4, 2, 0);
    row->setSpacing(6);
    auto *label = guestLineLabel(resultsText(listed, total, filtered), guestFont(13.5, 600), palette.textMuted);
    // refilter finds the label by this name and changes its text in place; when it is not found,
    // the whole content is drawn again.
    label->setObjectName(QStringLiteral("resultsLine"));
    row->addWidget(label, 1);
    row->addWidget(new GuestTintedIcon(taskIcon(QStringLiteral("sort")), 16, palette.textMuted));
    auto *sort = guestLineLabel(t(QStringLiteral("sort_") + taskSortName(m_filter.sort)), guestFont(13.5, 600),
                                palette.textMuted);
    sort->setObjectName(QStringLiteral("sortLabel"));
    row->addWidget(sort);
    return box;
}

QWidget *Tasks2Page::noResults(bool filtered)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("noResults"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 48, 0, 24);
    col->setSpacing(12);
    col->addWidget(new GuestTintedIcon(taskIcon(QStringLiteral("filter_off")), 44, palette.textSoft), 0,
                   Qt::AlignHCenter);
    auto *label = guestTextLabel(t(filtered ? QStringLiteral("no_results") : QStringLiteral("no_visible")),
                                 guestFont(16, 600), palette.textMuted, Qt::AlignHCenter);
    label->setObjectName(QStringLiteral("noResultsText"));
    col->addWidget(label);
    // The link to clear is offered only when something narrows the list; otherwise pressing it
    // would bring no task back.
    if (filtered) {
        auto *clear = new GuestLinkButton(palette, t(QStringLiteral("clear_all")), [this] { clearAll(); },
                                          taskIcon(QStringLiteral("close")));
        clear->setObjectName(QStringLiteral("clearAllPanel"));
        clear->setAccessibleName(t(QStringLiteral("clear_all")));
        col->addWidget(clear, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget *Tasks2Page::emptyPanel()
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyPanel"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 48, 0, 24);
    col->setSpacing(14);
    col->addWidget(new GuestIconBadge(palette, taskIcon(QStringLiteral("task"))), 0, Qt::AlignHCenter);
    auto *title = guestTextLabel(t(QStringLiteral("empty_title")), guestFont(20, 800), palette.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("emptyTitle"));
    col->addWidget(title);
    auto *text = guestTextLabel(t(QStringLiteral("empty_text")), guestFont(14.5, 400), palette.textMuted,
                                Qt::AlignHCenter);
    text->setMaximumWidth(440);
    col->addWidget(text, 0, Qt::AlignHCenter);
    auto *button = new GuestPrimaryButton(palette, t(QStringLiteral("newtask")), [this] { newTask(); });
    button->setObjectName(QStringLiteral("emptyNewTask"));
    button->setButtonIcon(taskIcon(QStringLiteral("plus")));
    button->setAccessibleName(t(QStringLiteral("newtask")));
    button->setFixedWidth(240);
    col->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

QWidget *Tasks2Page::loadError()
{
    // The reason is the one the notice gave; the link reads the tasks again.
    return listMessage(QStringLiteral("tasksLoadError"), loadErrorIcon(), t(QStringLiteral("load_error")),
                       store().tasksFailure(), t(QStringLiteral("try_again")), QStringLiteral("tasksReload"),
                       [this] { detachedTasks(refresh(), "reload"); });
}

// ------------------------------------------------------------------ actions

void Tasks2Page::onSearchChanged()
{
    // Spaces at the ends and letter case do not count, so going from "milk" to "Milk " leaves the
    // keyword as it was and the list is not filtered again.
    const QString keyword = m_search->text().trimmed().toLower();
    if (keyword == m_rules.keyword)
        return;
    m_rules.keyword = keyword;
    m_refilter.schedule();
}

void Tasks2Page::dataChanged()
{
    // Without an index, both redraw and refilter have to prepare the tasks anew, so a keystroke
    // that comes first cannot list the old ones.
    m_index.reset();
    scheduleRedraw();
}

// Copies the listed tasks out of the index at the first call and keeps them until redraw or
// refilter sets another order. The reference returned is good until then.
const QList<TaskModel> &Tasks2Page::listed() const
{
    if (!m_listed) {
        QList<TaskModel> tasks;
        tasks.reserve(m_listedOrder.size());
        for (int i : m_listedOrder)
            tasks.append(m_index->tasks()[i]);
        m_listed = std::move(tasks);
    }
    return *m_listed;
}

void Tasks2Page::focusSearch()
{
    if (m_searchField)
        m_search->setFocus(Qt::ShortcutFocusReason);
}

// Lets go of the group and of importance only. The keyword and the filter's statuses, due date and
// assignees stay.
void Tasks2Page::selectAll()
{
    m_rules.group.reset();
    m_filter.important = false;
    scheduleRedraw();
}

void Tasks2Page::toggleImportant()
{
    m_rules.group.reset();
    m_filter.important = !m_filter.important;
    scheduleRedraw();
}

void Tasks2Page::selectGroup(TaskGroup2 group)
{
    // Group and importance exclude each other, so choosing a group ends importance, just as
    // toggleImportant ends the group. Pressing the group already selected unselects it, which
    // comes to the same as pressing "all".
    m_filter.important = false;
    if (m_rules.group == group)
        m_rules.group.reset();
    else
        m_rules.group = group;
    scheduleRedraw();
}

void Tasks2Page::removeCriterion(const QString &which)
{
    if (which == QLatin1String("statuses"))
        m_filter.statuses.clear();
    else if (which == QLatin1String("due"))
        m_filter.due.clear();
    else if (which == QLatin1String("assignees"))
        m_filter.assignees.clear();
    else if (which == QLatin1String("important"))
        m_filter.important = false;
    scheduleRedraw();
}

void Tasks2Page::clearAll()
{
    // The sort and its direction are not criteria and are carried over. The keyword is not reset
    // here by hand: clearing the box calls onSearchChanged, which does it. The refilter that this
    // schedules is absorbed by the redraw asked for below.
    TaskFilter2 fresh;
    fresh.sort = m_filter.sort;
    fresh.descending = m_filter.descending;
    m_filter = fresh;
    m_rules.group.reset();
    m_search->clear();
    scheduleRedraw();
}

void Tasks2Page::adoptFilter(TaskFilter2 filter)
{
    // Keeps the rule that a group and importance are not set together when the filter comes from
    // the sheet and not from a chip. It is read before the filter is moved away.
    if (filter.important)
        m_rules.group.reset();
    m_filter = std::move(filter);
    scheduleRedraw();
}

void Tasks2Page::openTask(const TaskModel &task)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    QPointer<Tasks2Page> self(this);
    RouteResult<> closed = nav->push(new TaskDetail2Page(task), Transition::fade(300));
    // The lambda captures nothing and gets the route and the page as parameters. A coroutine
    // copies its parameters into its own frame, but captures stay in the lambda object, which is
    // gone by the time the wait ends. The page is guarded because it may be closed before the
    // detail page is.
    detachedTasks(
        [](RouteResult<> route, QPointer<Tasks2Page> page) -> QCoro::Task<void> {
            co_await route;
            if (page && page->stillShown())
                page->scheduleRedraw();
        }(std::move(closed), self),
        "task detail");
}

void Tasks2Page::newTask()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    QPointer<Tasks2Page> self(this);
    RouteResult<> closed = nav->push(new AnalyzeDocEvent2Page(), Transition::fade(300));
    // The route and the page go in as parameters for the same reason as in openTask. The content
    // is redrawn however the pushed page was closed.
    detachedTasks(
        [](RouteResult<> route, QPointer<Tasks2Page> page) -> QCoro::Task<void> {
            co_await route;
            if (page && page->stillShown())
                page->scheduleRedraw();
        }(std::move(closed), self),
        "new task");
}

// Reads the tasks again, one reload at a time: a call during another returns at once. The flag is
// set before the first redraw, so that the header shows the ring, and cleared before the last one,
// so that the button comes back.
QCoro::Task<void> Tasks2Page::refresh()
{
    if (m_refreshing)
        co_return;
    QPointer<Tasks2Page> self(this);
    m_refreshing = true;
    // The read is this reload's: given up, or the screen gone, it is dropped.
    auto *reload = new QObject(this);
    m_reload = reload;
    QPointer<QObject> read(reload);
    redraw();
    // A reload that fails keeps the tasks shown and says why; one that finds
    // no task never empties a list shown either.
    api::ListResult<TaskModel> tasks = co_await AppService(reload).getTasksChecked();
    if (tasks.ok) {
        // An empty answer is taken only when the store holds no tasks either: with 5 tasks shown,
        // a reply of none leaves the 5 in place.
        if (!tasks.items.isEmpty() || store().tasks().isEmpty())
            store().setTaks(std::move(tasks.items));
    } else if (read) {
        // Kept with the list held, as home's reload keeps it. The read is
        // the screen's: one dropped as the screen closed or the reload was
        // given up is no failure of the service, and nothing is recorded
        // for it.
        store().setTasksFailed(tasks.message);
    }
    // A reload given up leaves the screen to the one started in its place.
    if (!self || !read)
        co_return;
    delete reload;
    if (!tasks.ok && stillShown())
        displayErrorMessage(tasks.message);
    m_refreshing = false;
    if (stillShown())
        redraw();
}

// Starts a reload even when one is running. Deleting the running one's object makes it leave at
// its check after the wait, before it clears m_refreshing; so the flag is cleared here, or the new
// refresh would return at once.
void Tasks2Page::refreshAfresh()
{
    if (m_reload) {
        delete m_reload.data();
        m_refreshing = false;
    }
    detachedTasks(refresh(), "reload");
}

QCoro::Task<void> Tasks2Page::openFilters()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    const GuestPalette palette = guestPalette();
    QStringList candidates;
    for (const FamilyMemberModel &m : store().currentFamily().members)
        candidates.append(m.keyUser);
    // The count is taken over the tasks visible now, with the keyword and
    // the group chip of the moment.
    const QList<TaskModel> base = m_rules.visibleBase();
    // The counter works on its own copies, so it gives the same base and keyword for as long as
    // the sheet is open, whatever the page does meanwhile. The clock is captured though the body
    // does not name it: the rules were built on it, and the capture keeps it alive for them.
    auto counter = [base, rules = m_rules, clock = m_clock](const TaskFilter2 &f) {
        return int(rules.apply(base, f).size());
    };
    auto *sheet = new TaskFilterSheet2(
        palette, m_filter.copy(), candidates, [](const QString &key) { return store().getUser(key).name; },
        [](const QString &key) { return t(key); }, counter);
    SheetOptions options;
    options.maxWidth = 640;
    options.maxHeightFraction = TaskFilterSheet2::maxHeightFraction;
    options.dragHandle = false;
    options.background = QColor();
    QPointer<Tasks2Page> self(this);
    const std::optional<TaskFilter2> chosen = co_await nav->showBottomSheet<TaskFilter2>(sheet, options);
    // A sheet closed without a choice gives no value, and the page keeps its filter. The first two
    // tests cover a page that was deleted, or left its navigator, while the sheet was open.
    if (!self || !stillShown() || !chosen)
        co_return;
    adoptFilter(*chosen);
}

void Tasks2Page::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+K or Cmd+K that reaches the screen without its shortcut.
    if (isSearchShortcut(event)) {
        focusSearch();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}
