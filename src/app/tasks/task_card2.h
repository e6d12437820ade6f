#pragma once

// The card of one task in the task list: a bar, tile and pills in the colour
// of the task's group, the title (struck through when completed, muted when
// done), the first line of the description, the status and due pills, the
// assignees' avatars and names, and the author. The whole card is one tap
// target; it keeps no state of its own beyond the task it was last given.

#include "guest/guest_ui/guest_controls.h"
#include "models/task_models.h"
#include "services/task_list_rules.h"

#include <QDate>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>

class ImageWidget;

class TaskCard2 : public GuestTappable {
    Q_OBJECT
public:
    static constexpr int tileSize = 56;
    static constexpr int avatarSize = 24;
    static constexpr int avatarStep = 16;
    // No card is lower: the tile and the padding around it.
    static constexpr int minimumHeight = 2 * 14 + tileSize;

    TaskCard2(const GuestPalette &palette, const TaskListRules &rules, TaskModel task, std::function<void()> onTap,
              QWidget *parent = nullptr);

    // Takes the task (and the store) in again.
    void setTask(TaskModel task);
    const TaskModel &task() const { return m_task; }

    // Widths measured once per pass over many cards.
    struct Measures {
        Measures();
        QDate today;
        QFontMetrics title;
        int descHeight = 0;
        int widestDuePill = 0; // no due label is wider
        QHash<QString, int> statusPills; // by status as stored
        QHash<QString, int> duePills;    // by due text
    };
    // The height of the card of `task` at `width`.
    static int heightFor(const TaskListRules &rules, const TaskModel &task, int width, Measures *measures = nullptr);
    // What the height depends on besides the width, kept per task so that a
    // new width costs a few sums (the title and due label are measured only
    // at a width where they might not fit).
    struct Extent {
        int titleBound = 0; // no title is wider than this
        int titleW = -1;    // -1: not measured yet
        int star = 0;
        bool description = false;
        int statusW = 0;
        int dueW = -1; // -1: not measured yet
    };
    static Extent extentOf(const TaskListRules &rules, const TaskModel &task, Measures &measures);
    static int heightAt(Extent &extent, int width, const TaskListRules &rules, const TaskModel &task,
                        Measures &measures);

    // ---- what the card shows (tests) ----
    TaskGroup2 group() const { return m_group; }
    QColor groupColor() const { return m_color; }
    QString titleText() const { return m_title; }
    bool isTitleStruck() const { return m_group == TaskGroup2::completed; }
    QColor titleColor() const;
    bool hasStar() const { return m_task.isImportant; }
    QColor starColor() const;
    QString starTooltip() const;
    QString descriptionLine() const { return m_description; }
    QString statusText() const { return m_status; }
    QString dueText() const { return m_due; }
    QColor dueColor() const;
    // Initials in each circle, then "+n" when more than three names.
    QStringList avatarTexts() const { return m_avatarTexts; }
    // Width of the avatar strip (0 for the crossed-out person icon).
    int avatarStripWidth() const;
    QString peopleText() const;
    QColor peopleColor() const;
    QString authorText() const { return m_author; }
    std::optional<QString> thumbnailKey() const { return m_thumb; }
    ImageWidget *thumbnail() const { return m_image; }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    struct Layout;
    Layout layoutAt(int width) const;
    void derive();
    QRectF starRect() const;

    const TaskListRules &m_rules;
    TaskModel m_task;
    TaskGroup2 m_group = TaskGroup2::noDate;
    QColor m_color;
    QString m_title;
    QString m_description;
    QString m_status;
    QString m_due;
    QStringList m_names;
    QStringList m_avatarTexts;
    QString m_author;
    std::optional<QString> m_thumb;
    ImageWidget *m_image = nullptr;
};
