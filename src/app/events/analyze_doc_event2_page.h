#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

#include <optional>

// The wizard that finds events and tasks in a document; opened with a
// document (from its detail) or without one (from the task list).
class AnalyzeDocEvent2Page : public Page {
    Q_OBJECT
public:
    explicit AnalyzeDocEvent2Page(std::optional<DocModel> doc = std::nullopt, QWidget *parent = nullptr);

    const std::optional<DocModel> &doc() const { return m_doc; }

private:
    std::optional<DocModel> m_doc;
};
