#pragma once

#include "widgets/navigation.h"

#include <QStringList>

class AppShell;

// The home screen, opened with a preset AI-results filter (empty for none).
class Dashboard2Page : public Page {
    Q_OBJECT
public:
    explicit Dashboard2Page(QStringList keyDocAI, QWidget *parent = nullptr);
    // The AI-results filter preset when it opened; empty for none.
    QStringList keyDocAI() const { return m_keyDocAI; }
private:
    QStringList m_keyDocAI;
public:
    AppShell *shell() const { return m_shell; }

private:
    void build();

    AppShell *m_shell = nullptr;
};
