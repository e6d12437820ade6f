#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

#include <functional>

// The sensitive-data screen of a document: works on its own copy and hands it
// to the save routine.
class SensibleData2Page : public Page {
    Q_OBJECT
public:
    explicit SensibleData2Page(DocModel doc, std::function<void(const DocModel &)> save, QWidget *parent = nullptr);

    const DocModel &doc() const { return m_doc; }
    const std::function<void(const DocModel &)> &save() const { return m_save; }

private:
    DocModel m_doc;
    std::function<void(const DocModel &)> m_save;
};
