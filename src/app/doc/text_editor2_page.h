#pragma once

#include "ui_base/navigation.h"

#include <QString>
#include <functional>

// The full-screen editor of one long plain text; validating calls the routine
// with the edited text and closes with it, cancelling closes without a call.
class TextEditor2Page : public Page {
    Q_OBJECT
public:
    explicit TextEditor2Page(QString title, QString text, std::function<void(const QString &)> validate, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &text() const { return m_text; }
    const std::function<void(const QString &)> &validate() const { return m_validate; }

private:
    QString m_title;
    QString m_text;
    std::function<void(const QString &)> m_validate;
};
