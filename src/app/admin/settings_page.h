#pragma once

#include "ui_base/navigation.h"

// Language, date format, design and app lock; export and deletion for administrators.
class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);
};
