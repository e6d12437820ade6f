#pragma once

#include "ui_base/navigation.h"

// The family's activity log.
class AdminLogs : public Page {
    Q_OBJECT
public:
    explicit AdminLogs(QWidget *parent = nullptr);
};
