#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

#include <QString>
#include <optional>

// The document detail: shows one document (the given one, else the store's
// document with that key); read-only offers none of the document's actions.
class DocDetail2Page : public Page {
    Q_OBJECT
public:
    explicit DocDetail2Page(QString keyDoc, bool readOnly, std::optional<DocModel> doc = std::nullopt, QWidget *parent = nullptr);

    const QString &keyDoc() const { return m_keyDoc; }
    bool readOnly() const { return m_readOnly; }
    const std::optional<DocModel> &doc() const { return m_doc; }

private:
    QString m_keyDoc;
    bool m_readOnly;
    std::optional<DocModel> m_doc;
};
