#pragma once

#include "models/doc_model.h"
#include "models/task_models.h"
#include "ui_base/navigation.h"

// Turns one event or task found in a document into a task of the family, or
// takes a task entered by hand. Pops with true after a successful create.
class TaskNew2Page : public Page {
    Q_OBJECT
public:
    TaskNew2Page(TaskEventItemModel item, DocModel doc, QWidget *parent = nullptr);

    const TaskEventItemModel &item() const { return m_item; }
    const DocModel &doc() const { return m_doc; }

private:
    TaskEventItemModel m_item;
    DocModel m_doc;
};
