#pragma once

#include "ui_base/navigation.h"

// The signed-in contact form of the administration menu.
class AdminContactUs : public Page {
    Q_OBJECT
public:
    explicit AdminContactUs(QWidget *parent = nullptr);
};
