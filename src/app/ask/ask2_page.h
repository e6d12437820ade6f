#pragma once

#include "ui_base/navigation.h"

#include <QStringList>

class AppShell;

// The assistant screen, with an optional first question.
class Ask2Page : public Page {
    Q_OBJECT
public:
    explicit Ask2Page(const QString &initialQuestion = {}, QWidget *parent = nullptr);
    QString initialQuestion() const { return m_initialQuestion; }
private:
    QString m_initialQuestion;
public:
    AppShell *shell() const { return m_shell; }

private:
    void build();

    AppShell *m_shell = nullptr;
};
