#include "app/admin/admin_family.h"

// Least form until the page is built.
AdminFamily::AdminFamily(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminFamily"));
}
