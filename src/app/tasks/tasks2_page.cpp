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

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
std::shared_ptr<LocalClock> &sharedClock()
{
    static std::shared_ptr<LocalClock> clock = std::make_shared<SystemLocalClock>();
    return clock;
}

using session::store;

constexpr DetachedStarter detachedTasks{"Tasks2"};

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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setScrollArea(scroll);
}

void TaskListView::setScrollArea(QScrollArea *scroll)
{
    if (m_scroll == scroll)
        return;
    if (m_scroll) {
        m_scroll->viewport()->removeEventFilter(this);
        disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scroll = scroll;
    if (m_scroll) {
        m_scroll->viewport()->installEventFilter(this);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskListView::updateVisible);
    }
}

void TaskListView::setSections(QList<TaskSection> sections, bool headings, int columns)
{
    m_headings = headings;
    m_columns = qMax(1, columns);
    qDeleteAll(m_headingWidgets);
    m_headingWidgets.clear();
    const GuestPalette palette = guestPalette();
    // The tasks move into one list (one plain section is taken as it is, no
    // copy); the sections keep only their sizes.
    m_sectionSizes.clear();
    m_tasks.clear();
    qsizetype total = 0;
    for (const TaskSection &s : std::as_const(sections))
        total += s.tasks.size();
    if (sections.size() != 1)
        m_tasks.reserve(total);
    for (TaskSection &s : sections) {
        m_sectionSizes.append(int(s.tasks.size()));
        if (m_headings) {
            auto *h = new TaskSectionHeading(palette, Tasks2Page::t(s.key), int(s.tasks.size()), this);
            h->setObjectName(QStringLiteral("heading_") + s.key);
            m_headingWidgets.append(h);
        }
        if (sections.size() == 1)
            m_tasks = std::move(s.tasks);
        else
            m_tasks.append(std::move(s.tasks));
    }
    // A card's key is its task's; a repeated or empty key gets its rank.
    m_keys.clear();
    m_keys.reserve(m_tasks.size());
    QHash<QString, int> seen;
    for (const TaskModel &task : std::as_const(m_tasks)) {
        const int n = seen[task.keyTask]++;
        m_keys.append(n == 0 && !task.keyTask.isEmpty() ? task.keyTask
                                                        : task.keyTask + QLatin1Char('#') + QString::number(n));
    }
    m_laidOutWidth = -1;
    scheduleRelayout();
}

void TaskListView::scheduleRelayout()
{
    m_relayout.schedule();
}

QString TaskListView::cardKey(int index) const
{
    return m_keys.value(index);
}

QStringList TaskListView::taskKeys() const
{
    QStringList out;
    for (const TaskModel &t : m_tasks)
        out.append(t.keyTask);
    return out;
}

QList<TaskCard2 *> TaskListView::cards() const
{
    return m_cards.values();
}

TaskCard2 *TaskListView::cardFor(const QString &keyTask) const
{
    return m_cards.value(keyTask, nullptr);
}

void TaskListView::relayout()
{
    m_relayout.cancel();
    const int w = width() > 0 ? width() : 600;
    const int cardW = m_columns == 2 ? (w - cardGap) / 2 : w;
    m_rows.clear();
    int y = 0;
    int index = 0;
    const TaskListRules &rules = m_page->rules();
    TaskCard2::Measures measures;
    measures.today = rules.today();
    for (int s = 0; s < m_sectionSizes.size(); ++s) {
        if (m_headings) {
            m_rows.append(Row{y, TaskSectionHeading::headingHeight, s, -1, -1});
            y += TaskSectionHeading::headingHeight + 4;
        }
        const int n = m_sectionSizes[s];
        for (int i = 0; i < n; i += m_columns) {
            Row row;
            row.y = y;
            row.left = index + i;
            row.h = TaskCard2::heightFor(rules, m_tasks[row.left], cardW, &measures);
            if (m_columns == 2 && i + 1 < n) {
                row.right = index + i + 1;
                row.h = qMax(row.h, TaskCard2::heightFor(rules, m_tasks[row.right], cardW, &measures));
            }
            m_rows.append(row);
            y += row.h + cardGap;
        }
        index += n;
        if (m_headings && s + 1 < m_sectionSizes.size())
            y += 8;
    }
    m_laidOutWidth = w;
    setFixedHeight(qMax(0, y - (m_rows.isEmpty() ? 0 : cardGap)));
    updateVisible();
}

void TaskListView::updateVisible()
{
    // The part of the list that the viewport shows, with one screen of margin.
    QRect view(0, 0, width(), 800);
    if (m_scroll && m_scroll->viewport() && m_scroll->viewport()->isAncestorOf(this)) {
        const QPoint origin = mapFrom(m_scroll->viewport(), QPoint(0, 0));
        view = QRect(origin, m_scroll->viewport()->size());
    }
    const int margin = qMax(200, view.height() / 2);
    view.adjust(0, -margin, 0, margin);

    const int w = width() > 0 ? width() : 600;
    const int cardW = m_columns == 2 ? (w - cardGap) / 2 : w;
    QHash<QString, TaskCard2 *> kept;
    const GuestPalette palette = guestPalette();
    auto place = [&](int index, int x, int y) {
        const QString key = cardKey(index);
        TaskCard2 *card = m_cards.take(key);
        if (card) {
            // A card kept across a change of design takes the new colours.
            card->setGuestPalette(palette);
            card->setTask(m_tasks[index]);
        } else {
            card = new TaskCard2(palette, m_page->rules(), m_tasks[index], {}, this);
            QPointer<TaskCard2> guard(card);
            QPointer<Tasks2Page> page(m_page);
            card->setAction([guard, page] {
                if (guard && page)
                    page->openTask(guard->task());
            });
        }
        const int h = TaskCard2::heightFor(m_page->rules(), m_tasks[index], cardW);
        card->setFixedHeight(h);
        card->setGeometry(x, y, cardW, h);
        card->show();
        kept.insert(key, card);
    };
    for (const Row &row : std::as_const(m_rows)) {
        if (row.heading >= 0) {
            if (TaskSectionHeading *h = m_headingWidgets.value(row.heading)) {
                h->setGeometry(0, row.y, w, row.h);
                h->show();
            }
            continue;
        }
        if (row.y + row.h < view.top() || row.y > view.bottom())
            continue;
        place(row.left, 0, row.y);
        if (row.right >= 0)
            place(row.right, cardW + cardGap, row.y);
    }
    // Cards out of view go; the accessibility cache hears of it.
    for (TaskCard2 *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards = std::move(kept);
    // Tab follows the cards as they stand, also after a sort or a filter
    // kept some of them: each goes to the end of the chain, where the list
    // closes the screen.
    for (const Row &row : std::as_const(m_rows))
        for (int index : {row.left, row.right})
            if (TaskCard2 *card = index >= 0 ? m_cards.value(cardKey(index)) : nullptr) {
                QWidget *last = window()->previousInFocusChain();
                if (last != card && !card->isAncestorOf(last))
                    QWidget::setTabOrder(last, card);
            }
}

void TaskListView::resizeEvent(QResizeEvent *)
{
    if (width() != m_laidOutWidth)
        scheduleRelayout();
}

bool TaskListView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &TaskListView::updateVisible, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// ===================================================================== page

QString Tasks2Page::t(const QString &key)
{
    if (std::optional<QString> value = taskListLabel(store().language(), key))
        return *value;
    return guestT(key);
}

void Tasks2Page::setClockForTests(std::shared_ptr<LocalClock> clock)
{
    sharedClock() = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

Tasks2Page::Tasks2Page(QWidget *parent)
    : Page(parent), m_clock(sharedClock()), m_rules(store(), *m_clock, [](const QString &key) { return t(key); }),
      m_build(this, [this] { build(); }), m_redraw(this, [this] { redraw(); })
{
    setObjectName(QStringLiteral("Tasks2Page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("taskSearch"));
    m_search->hide();
    connect(m_search, &QLineEdit::textChanged, this, &Tasks2Page::onSearchChanged);
    m_list = new TaskListView(this, nullptr, this);
    m_list->hide();

    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &Tasks2Page::focusSearch);
    }

    MemoryDataProvider &data = store();
    for (auto signal : {&MemoryDataProvider::tasksChanged, &MemoryDataProvider::currentUserChanged,
                        &MemoryDataProvider::currentFamilyChanged, &MemoryDataProvider::usersChanged,
                        &MemoryDataProvider::docsChanged, &MemoryDataProvider::dateFormatChanged})
        connect(&data, signal, this, &Tasks2Page::scheduleRedraw);
    connect(&data, &MemoryDataProvider::languageChanged, this, &Tasks2Page::scheduleBuild);
    connect(&data, &MemoryDataProvider::designIndexChanged, this, &Tasks2Page::scheduleBuild);

    const int w = windowWidth();
    m_narrow = w < narrowBelowWidth;
    m_twoColumns = w >= twoColumnsFromWidth;
    m_filterWord = w >= filterWordFromWidth;
    build();
}

Tasks2Page::~Tasks2Page() = default;

int Tasks2Page::windowWidth() const
{
    const QWidget *w = window();
    return (w && w != this) ? w->width() : width();
}

bool Tasks2Page::stillShown() const
{
    const Navigator *nav = navigator();
    return nav && nav->routes().contains(const_cast<Tasks2Page *>(this));
}

void Tasks2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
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
    if (m_searchField)
        m_searchField->release(this);
    m_searchField = nullptr;
    m_list->setParent(this);
    m_list->hide();
    m_list->setScrollArea(nullptr);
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
    if (!m_scroll)
        return;
    const bool searchFocus = m_search->hasFocus();
    const int scrollY = m_scroll->verticalScrollBar()->value();
    if (m_searchField)
        m_searchField->release(this);
    m_searchField = nullptr;
    m_list->setParent(this);
    m_list->hide();

    const QList<TaskModel> visible = m_rules.visibleBase();
    const TaskStats stats = m_rules.stats(visible);
    const TaskChipCounts counts = m_rules.chipCounts(visible, m_filter);
    m_listed = m_rules.apply(visible, m_filter);
    m_rules.sorted(m_listed, m_filter);
    const bool filtered = m_rules.isFiltered(m_filter);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("tasksColumn"));
    QWidget *outer = centredColumn(inner, maxContentWidth, QStringLiteral("tasksContent"));
    auto *col = new QVBoxLayout(inner);
    const int side = m_narrow ? 16 : 32;
    col->setContentsMargins(side, m_narrow ? 14 : 26, side, 28);
    col->setSpacing(14);
    col->addWidget(header(stats));
    col->addWidget(searchRow());

    const bool anyTask = !store().tasks().isEmpty();
    if (!visible.isEmpty())
        col->addWidget(chipRow(counts));
    if (m_filter.isActive())
        col->addWidget(tagRow());
    if (anyTask && !m_listed.isEmpty()) {
        col->addWidget(resultsLine(int(m_listed.size()), int(visible.size()), filtered));
        QList<TaskSection> sections;
        const bool smart = m_filter.sort == TaskSort2::smart;
        if (smart)
            sections = m_rules.sections(m_listed);
        else
            sections.append(TaskSection{QString(), m_listed});
        m_list->setSections(std::move(sections), smart, m_twoColumns ? 2 : 1);
        col->addWidget(m_list);
        m_list->show();
    } else {
        m_list->setSections({}, false, 1);
        col->addWidget(anyTask ? noResults(filtered) : emptyPanel());
    }
    col->addStretch(1);

    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_content = outer;
    showListContent(m_scroll, outer, scrollY);
    if (searchFocus && m_searchField)
        m_search->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(m_list, &TaskListView::updateVisible, Qt::QueuedConnection);
}

QWidget *Tasks2Page::header(const TaskStats &stats)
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
    if (m_refreshing) {
        auto *ring = new AppSpinner(palette.accent, 22);
        ring->setObjectName(QStringLiteral("refreshRing"));
        top->addWidget(ring, 0, Qt::AlignVCenter);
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

    auto *pills = new FlowBox(8, 6);
    pills->setObjectName(QStringLiteral("statPills"));
    auto *open = new TaskStatPill(palette, taskIcon(QStringLiteral("circle")), palette.accent,
                                  withN(t(QStringLiteral("stat_open")), stats.open));
    open->setObjectName(QStringLiteral("stat_open"));
    pills->add(open);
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
    const QString selectedName = m_rules.group                 ? taskGroupName(*m_rules.group)
                                 : m_filter.important ? QStringLiteral("important")
                                                      : QStringLiteral("all");
    auto add = [&](const QString &name, const QIcon &icon, const QColor &color, const QString &label, int count,
                   std::function<void()> onTap) {
        const bool selected = name == selectedName;
        auto *chip = new TaskGroupChip(palette, icon, color, label, count, selected,
                                       m_lastChip.isEmpty() ? selected : m_lastChip == name, std::move(onTap));
        chip->setObjectName(QStringLiteral("chip_") + name);
        lay->addWidget(chip);
    };
    add(QStringLiteral("all"), taskIcon(QStringLiteral("list")), palette.accent, t(QStringLiteral("grp_all")),
        counts.all, [this] { selectAll(); });
    if (counts.important > 0 || m_filter.important)
        add(QStringLiteral("important"), taskIcon(QStringLiteral("star")),
            TaskListRules::importantColor(palette.isDark), t(QStringLiteral("grp_important")), counts.important,
            [this] { toggleImportant(); });
    for (TaskGroup2 g : kTaskGroups) {
        if (counts.of(g) == 0 && m_rules.group != g)
            continue;
        add(taskGroupName(g), taskIcon(taskGroupIcon(g)), TaskListRules::groupColor(g, palette.isDark),
            t(QStringLiteral("grp_") + taskGroupName(g)), counts.of(g), [this, g] { selectGroup(g); });
    }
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
    const QString text = filtered ? withN(t(QStringLiteral("results_filtered")), listed)
                                        .replace(QStringLiteral("{total}"), QString::number(total))
                                  : withN(t(QStringLiteral("results_all")), listed);
    auto *label = guestLineLabel(text, guestFont(13.5, 600), palette.textMuted);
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

// ------------------------------------------------------------------ actions

void Tasks2Page::onSearchChanged()
{
    const QString keyword = m_search->text().trimmed().toLower();
    if (keyword == m_rules.keyword)
        return;
    m_rules.keyword = keyword;
    scheduleRedraw();
}

void Tasks2Page::focusSearch()
{
    if (m_searchField)
        m_search->setFocus(Qt::ShortcutFocusReason);
}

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
    detachedTasks(
        [](RouteResult<> route, QPointer<Tasks2Page> page) -> QCoro::Task<void> {
            co_await route;
            if (page && page->stillShown())
                page->scheduleRedraw();
        }(std::move(closed), self),
        "new task");
}

QCoro::Task<void> Tasks2Page::refresh()
{
    if (m_refreshing)
        co_return;
    QPointer<Tasks2Page> self(this);
    m_refreshing = true;
    redraw();
    // A reload that fails keeps the tasks shown and says why; one that finds
    // no task never empties a list shown either.
    api::ListResult<TaskModel> tasks = co_await AppService().getTasksChecked();
    if (tasks.ok && (!tasks.items.isEmpty() || store().tasks().isEmpty()))
        store().setTaks(std::move(tasks.items));
    if (!self)
        co_return;
    if (!tasks.ok && stillShown())
        displayErrorMessage(tasks.message);
    m_refreshing = false;
    if (stillShown())
        redraw();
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
