#pragma once

#include "models/label_model.h"
#include "models/task_models.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"
#include "ui_base/way_out.h"

#include <QCoroTask>

class GuestField;
class GuestPrimaryButton;
class GuestSecondaryButton;
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class TaskSwitch;

// The full screen on which an administrator changes a task's title,
// description, due date and time and important flag. It edits a private
// copy and sends the whole task: what the member set since the editor
// opened, applied onto the task as the service holds it when the save goes.
// It closes with the task as the service stored it (already put into the
// session store); back and Cancel close with nothing.
class TaskEditPage : public Page {
    Q_OBJECT
public:
    explicit TaskEditPage(TaskModel task, QWidget *parent = nullptr);

    // The label tables (the same 17 keys in the same order) and the lookup:
    // the table of the session's language, else "Error: " and the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

    const TaskModel &currentTask() const { return m_task; }
    bool isBusy() const { return m_busy; }
    bool isDateMissing() const { return m_dateMissing; }
    std::optional<QString> titleError() const { return m_titleError; }
    std::optional<QString> saveError() const { return m_saveError; }
    // The due date as the date box shows it ("" without one).
    QString dueText() const;

    // The screen's actions, as its controls run them.
    QCoro::Task<void> save();
    QCoro::Task<void> pickDateTime();
    void clearDate();
    void setImportant(bool on);
    void cancel();

    // A save under way keeps the screen: back, Escape and Cancel wait for it.
    // A save under way holds the screen until its way out opens.
    bool canPop() const override { return !m_busy || m_wayOut.isOpen(); }

private:
    void refresh();

    // What the member has set since the editor opened, across its saves:
    // marked by the member's acts on the fields.
    change::Edits m_edits;
    TaskModel m_task;
    bool m_busy = false;
    WayOut m_wayOut;
    bool m_dateMissing = false;
    std::optional<QString> m_titleError;
    std::optional<QString> m_saveError;

    GuestField *m_title = nullptr;
    GuestField *m_description = nullptr;
    QFrame *m_importantRow = nullptr;
    QLabel *m_star = nullptr;
    TaskSwitch *m_switch = nullptr;
    QFrame *m_dateCard = nullptr;
    QLabel *m_dateText = nullptr;
    QLabel *m_dateIcon = nullptr;
    QPushButton *m_dateBox = nullptr;
    QAbstractButton *m_clearDate = nullptr;
    QLabel *m_dateRequired = nullptr;
    QWidget *m_pickHolder = nullptr;
    GuestSecondaryButton *m_pickButton = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QAbstractButton *m_back = nullptr;
    QPushButton *m_cancel = nullptr;
    GuestPrimaryButton *m_submit = nullptr;
};
