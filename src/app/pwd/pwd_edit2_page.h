#pragma once

#include "ui_base/navigation.h"

// The vault entry editor for a new entry; closes with true after a save.
class PwdEdit2Page : public Page {
    Q_OBJECT
public:
    explicit PwdEdit2Page(QWidget *parent = nullptr);
};
