#pragma once

#include "models/doc_model.h"
#include "ui_base/navigation.h"

#include <QString>
#include <QStringList>

// The item picker for one of the family's lists ("persons", "categories" or
// "locations"); closes with the chosen keys (QStringList), or nothing.
class EditList2Page : public Page {
    Q_OBJECT
public:
    explicit EditList2Page(QString title, QStringList keys, QString type, quint32 chipColor, quint32 chipTextColor, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QStringList &keys() const { return m_keys; }
    const QString &type() const { return m_type; }
    quint32 chipColor() const { return m_chipColor; }
    quint32 chipTextColor() const { return m_chipTextColor; }

private:
    QString m_title;
    QStringList m_keys;
    QString m_type;
    quint32 m_chipColor;
    quint32 m_chipTextColor;
};
