#include "app/admin/family_export_page.h"

// Least form until the page is built.
FamilyExportPage::FamilyExportPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("FamilyExportPage"));
}
