#pragma once

// A whole text, selectable and scrolling, under a title bar with a back
// button: the full text or the description of a document.

#include "models/label_model.h"
#include "ui_base/navigation.h"

class QLabel;

class DisplayFullTextPage : public Page {
    Q_OBJECT
public:
    explicit DisplayFullTextPage(QString text, QWidget *parent = nullptr);

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The title in the session's language; "Error: title" for any other
    // language (the common labels are not consulted).
    static QString translate();

    const QString &text() const { return m_text; }
    QLabel *textLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QLabel *m_label;
};
