#pragma once

// The tasks destination of the application frame: the family's tasks that the
// member may see, with statistics, a search field (Ctrl+K / Cmd+K), group
// chips, the filter and sort sheet, removable filter tags, a results line and
// the task cards, listed plainly or under the sections of the smart order.
//
// The screen follows the store's task list and draws itself again when it
// changes; it never loads tasks when it opens. A reload (the refresh button,
// or an upward wheel turn at the top of the list) never empties a list
// already shown. A list that could not be read (at sign-in or by a reload)
// while no task is held is told as such, with its reason and a way to read
// it again, never as no task. The list builds only the cards in view and
// keeps a card for a task (by its key) while the task stays in view.

#include "app/tasks/task_card2.h"
#include "services/local_clock.h"
#include "services/task_list_rules.h"
#include "ui_base/navigation.h"
#include "ui_base/queued_call.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <memory>

class AppShell;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SlowReadNote;
class TaskCard2;
class TaskSearchField;
class TaskSectionHeading;
class Tasks2Page;

// The cards of the list, built only where the scroll area shows them. One
// column, or two equal halves per row; headings before each section.
class TaskListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardGap = 12;

    TaskListView(Tasks2Page *page, QScrollArea *scroll, QWidget *parent = nullptr);

    // The tasks to list, as positions in `index`'s tasks in order: under the
    // headings of their sections (smart order; sizes by section key, in
    // order) or as one plain list (no heading).
    void setTasks(std::shared_ptr<const TaskListIndex> index, QList<int> order,
                  QList<QPair<QString, int>> sections, bool headings, int columns);
    void setScrollArea(QScrollArea *scroll);
    int columns() const { return m_columns; }
    // The cards built now, and the card of a task key when built.
    QList<TaskCard2 *> cards() const;
    TaskCard2 *cardFor(const QString &keyTask) const;
    QList<TaskSectionHeading *> headings() const { return m_headingWidgets; }
    // The listed tasks' keys in order.
    QStringList taskKeys() const;
    // Builds the cards that the viewport shows now; nothing while the rows
    // wait to be laid out for new tasks (their layout builds them).
    void updateVisible();

    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        int y = 0;
        int h = 0;
        int heading = -1; // index into m_sectionSizes
        int left = -1;    // index into m_tasks
        int right = -1;
    };
    void relayout();
    // Lays the rows out once the layout around has settled.
    void scheduleRelayout();
    // Shows the scroll bar from the start when the rows cannot fit in the
    // window, so that they are laid out once, at the width they keep.
    void settleScrollBar();
    QString cardKey(int index) const;
    const TaskModel &taskAt(int index) const { return m_index->tasks()[m_order[index]]; }
    // The height of the card at `index` at `cardW`; its texts are measured
    // once per task while the index stands.
    int cardHeight(int index, int cardW);

    Tasks2Page *m_page;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_viewport; // m_scroll's, for its events
    QList<int> m_sectionSizes; // tasks in each section, in order
    std::shared_ptr<const TaskListIndex> m_index;
    QList<int> m_order; // positions in m_index's tasks
    QStringList m_keys; // when some task key is empty or repeated
    std::optional<bool> m_uniqueKeys;
    // What card heights depend on, by position in m_index's tasks, with the
    // measures they were taken with.
    std::vector<std::optional<TaskCard2::Extent>> m_extents;
    std::optional<TaskCard2::Measures> m_measures;
    bool m_headings = false;
    int m_columns = 1;
    QList<Row> m_rows;
    // The rows were laid out for the tasks listed before (setTasks until its
    // relayout): they name tasks by their old positions, past the end of a
    // shorter list, and nothing is built from them.
    bool m_rowsStale = false;
    int m_laidOutWidth = -1;
    QueuedCall m_relayout;
    QHash<QString, TaskCard2 *> m_cards;
    // The task of m_index that each card shows (a card given the same task
    // again is left as it is).
    QHash<const TaskCard2 *, const TaskModel *> m_sources;
    QList<TaskSectionHeading *> m_headingWidgets;
};

class Tasks2Page : public Page {
    Q_OBJECT
public:
    static constexpr int narrowBelowWidth = 850;
    static constexpr int twoColumnsFromWidth = 1200;
    static constexpr int maxContentWidth = 1280;
    static constexpr int filterWordFromWidth = 420;
    // How far the wheel must turn upwards at the top (eighths of a degree,
    // three notches) to reload.
    static constexpr int pullToRefreshDelta = 360;

    explicit Tasks2Page(QWidget *parent = nullptr);
    ~Tasks2Page() override;

    AppShell *shell() const { return m_shell; }

    // The list's label lookup: the table of the UI language, else the design
    // kit's common labels, else "Error: " + key.
    static QString t(const QString &key);
    // The clock of "today" for screens opened from now on (tests); null puts
    // the system clock back.
    static void setClockForTests(std::shared_ptr<LocalClock> clock);

    // ---- state ----
    const TaskListRules &rules() const { return m_rules; }
    const TaskFilter2 &filter() const { return m_filter; }
    std::optional<TaskGroup2> group() const { return m_rules.group; }
    QString keyword() const { return m_rules.keyword; }
    bool isRefreshing() const { return m_refreshing; }
    bool isNarrow() const { return m_narrow; }
    QLineEdit *searchEdit() const { return m_search; }
    TaskListView *listView() const { return m_list; }
    // The tasks listed now, in order (copied when asked).
    const QList<TaskModel> &listed() const;

    // ---- actions ----
    void selectAll();
    void toggleImportant();
    void selectGroup(TaskGroup2 group);
    // "statuses", "due", "assignees" or "important".
    void removeCriterion(const QString &which);
    void clearAll();
    void focusSearch();
    void openTask(const TaskModel &task);
    void newTask();
    QCoro::Task<void> refresh();
    // The reload under way given up (its read dropped) and started afresh.
    void refreshAfresh();
    QCoro::Task<void> openFilters();
    // Adopts a filter as the sheet's show button does.
    void adoptFilter(TaskFilter2 filter);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void scheduleBuild();
    void scheduleRedraw();
    void redraw();
    void onSearchChanged();
    // After a keystroke: the chips' counts, the results line and the list
    // change in place when the same widgets stay; else everything is redrawn.
    void refilter();
    // The group chips shown for `counts`, in order.
    QStringList chipNames(const TaskChipCounts &counts) const;
    QString resultsText(int listed, int total, bool filtered) const;
    // Hands the listed tasks (in sections for the smart order) to the list.
    void showListed();
    // The store's tasks, people or language changed: the prepared list goes.
    void dataChanged();
    int windowWidth() const;
    bool stillShown() const;
    // The statistics pills show only over a list that was read.
    QWidget *header(const TaskStats &stats, bool counted);
    QWidget *searchRow();
    QWidget *chipRow(const TaskChipCounts &counts);
    QWidget *tagRow();
    QWidget *resultsLine(int listed, int total, bool filtered);
    QWidget *noResults(bool filtered);
    QWidget *emptyPanel();
    QWidget *loadError();

    std::shared_ptr<LocalClock> m_clock;
    TaskListRules m_rules;
    TaskFilter2 m_filter;
    bool m_refreshing = false;
    bool m_narrow = false;
    bool m_twoColumns = false;
    bool m_filterWord = true;
    bool m_firstShown = false;
    QueuedCall m_build;
    QueuedCall m_redraw;
    QueuedCall m_refilter;
    // What the content shows now, to tell whether a keystroke needs new widgets.
    QStringList m_shownChips;
    bool m_shownList = false;
    // What the group chips showed last, for their animation.
    QString m_lastChip;

    AppShell *m_shell = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_search = nullptr;
    TaskSearchField *m_searchField = nullptr;
    TaskListView *m_list = nullptr;
    // Under the header while a reload waits: kept across redraws, so that
    // the wait goes on under the ring drawn again.
    QPointer<SlowReadNote> m_slowNote;
    // The owner of the reload's read: it goes with the reload given up.
    QPointer<QObject> m_reload;
    std::shared_ptr<const TaskListIndex> m_index;
    QList<int> m_listedOrder; // positions in m_index's tasks
    mutable std::optional<QList<TaskModel>> m_listed;
};
