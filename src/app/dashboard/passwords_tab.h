#pragma once

#include <QWidget>

class Dashboard2Page;

// The body of the home screen's passwords tab, below the hero.
class PasswordsTab : public QWidget {
    Q_OBJECT
public:
    PasswordsTab(Dashboard2Page *home, bool compact, QWidget *parent = nullptr);
};
