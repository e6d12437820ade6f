#pragma once

#include "ui_base/navigation.h"

// The personal-key set-up page (create or import a key); the caller checks
// the key again when it closes.
class KeySetup2Page : public Page {
    Q_OBJECT
public:
    explicit KeySetup2Page(QWidget *parent = nullptr);

};
