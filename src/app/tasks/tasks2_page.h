#pragma once

#include "ui_base/navigation.h"

#include <QStringList>

class AppShell;

// The family's task list.
class Tasks2Page : public Page {
    Q_OBJECT
public:
    explicit Tasks2Page(QWidget *parent = nullptr);

    AppShell *shell() const { return m_shell; }

private:
    void build();

    AppShell *m_shell = nullptr;
};
