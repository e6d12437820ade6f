#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

// Reorders a document's pictures by dragging; closes with the reordered copy
// (DocModel), or nothing.
class ImageReorderPage : public Page {
    Q_OBJECT
public:
    explicit ImageReorderPage(DocModel doc, bool flag = true, QWidget *parent = nullptr);

    const DocModel &doc() const { return m_doc; }
    bool flag() const { return m_flag; }

private:
    DocModel m_doc;
    bool m_flag;
};
