#pragma once

#include "ui_base/navigation.h"

// Enters the export download code and downloads the family's archives.
class FamilyExportPage : public Page {
    Q_OBJECT
public:
    explicit FamilyExportPage(QWidget *parent = nullptr);
};
