#pragma once

// The bottom sheet in which the member sets every filter and the order of
// the task list at once: statuses, due window, assignees, important only,
// sort key and direction. It edits its own copy of the list's filter, shows
// live how many tasks that copy would list, and hands it back only through
// its show button (Navigator::pop with a TaskFilter2); Cancel, a tap outside
// and a drag down give nothing.

#include "guest/guest_ui/guest_palette.h"
#include "services/task_list_rules.h"
#include "ui_base/queued_call.h"

#include <QWidget>

#include <functional>

class GuestPrimaryButton;
class QScrollArea;
class QVBoxLayout;

class TaskFilterSheet2 : public QWidget {
    Q_OBJECT
public:
    using NameOf = std::function<QString(const QString &keyUser)>;
    using Lookup = std::function<QString(const QString &key)>;
    using Counter = std::function<int(const TaskFilter2 &filter)>;

    // The highest share of the window's height the panel takes.
    static constexpr double maxHeightFraction = 0.88;

    TaskFilterSheet2(const GuestPalette &palette, TaskFilter2 filter, QStringList candidates, NameOf nameOf, Lookup t,
                     Counter counter, QWidget *parent = nullptr);

    // The filter as edited so far.
    const TaskFilter2 &filter() const { return m_filter; }
    // The count the show button gives now.
    int count() const;
    GuestPrimaryButton *showButton() const { return m_show; }

    // The actions of the controls.
    void toggleStatus(const QString &code);
    void setDue(const QString &due);
    void clearAssignees();
    void toggleAssignee(const QString &keyUser);
    void setImportant(bool on);
    void tapSort(TaskSort2 sort);
    void reset();
    void cancel();
    void confirm();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void redraw();
    void scheduleRedraw();
    QWidget *buildBody();
    QWidget *sectionLabel(const QString &key);

    GuestPalette m_palette;
    TaskFilter2 m_filter;
    QStringList m_candidates;
    NameOf m_nameOf;
    Lookup m_t;
    Counter m_counter;
    QScrollArea *m_scroll = nullptr;
    GuestPrimaryButton *m_show = nullptr;
    QueuedCall m_redraw;
};
