#pragma once

#include "ui_base/navigation.h"

#include <QStringList>

class AppShell;

// The settings and administration home, with an optional first section.
class AdminPage : public Page {
    Q_OBJECT
public:
    explicit AdminPage(const QString &section = {}, QWidget *parent = nullptr);
    // The section to open first ("family" or "settings"), or empty.
    QString section() const { return m_section; }
private:
    QString m_section;
public:
    AppShell *shell() const { return m_shell; }

private:
    void build();

    AppShell *m_shell = nullptr;
};
