#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

#include <QStringList>

#include <optional>

// The screen on which a member creates a document (no document given) or
// edits one (the document given), optionally with files shared to the
// application.
class DocsNew2Page : public Page {
    Q_OBJECT
public:
    explicit DocsNew2Page(std::optional<DocModel> doc = std::nullopt, QStringList paths = {},
                          QWidget *parent = nullptr);

    bool isNew() const { return !m_doc.has_value(); }
    const std::optional<DocModel> &doc() const { return m_doc; }
    QStringList paths() const { return m_paths; }

private:
    std::optional<DocModel> m_doc;
    QStringList m_paths;
};
