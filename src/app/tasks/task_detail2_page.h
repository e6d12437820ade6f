#pragma once

#include "models/task_models.h"
#include "ui_base/navigation.h"

// The detail of one task: status, comments, document and history.
class TaskDetail2Page : public Page {
    Q_OBJECT
public:
    explicit TaskDetail2Page(TaskModel task, QWidget *parent = nullptr);

    const TaskModel &task() const { return m_task; }

private:
    TaskModel m_task;
};
