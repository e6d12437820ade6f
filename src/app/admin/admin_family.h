#pragma once

#include "ui_base/navigation.h"

// The "family" section of the administration menu: the family's members.
class AdminFamily : public Page {
    Q_OBJECT
public:
    explicit AdminFamily(QWidget *parent = nullptr);
};
