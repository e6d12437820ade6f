#pragma once

#include "ui_base/navigation.h"

// Changes the signed-in member's own password.
class ChangePwdPage : public Page {
    Q_OBJECT
public:
    explicit ChangePwdPage(QWidget *parent = nullptr);
};
