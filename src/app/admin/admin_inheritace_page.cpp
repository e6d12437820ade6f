#include "app/admin/admin_inheritace_page.h"

// Least form until the page is built.
AdminInheritacePage::AdminInheritacePage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminInheritacePage"));
}
