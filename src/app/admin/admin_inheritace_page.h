#pragma once

#include "ui_base/navigation.h"

// Generates, prints and deletes the family's two inheritance keys.
class AdminInheritacePage : public Page {
    Q_OBJECT
public:
    explicit AdminInheritacePage(QWidget *parent = nullptr);
};
