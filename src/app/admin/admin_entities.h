#pragma once

#include "ui_base/navigation.h"

// The family's lists (persons, categories, locations).
class AdminEntities : public Page {
    Q_OBJECT
public:
    explicit AdminEntities(QWidget *parent = nullptr);
};
