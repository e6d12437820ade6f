#include "app/admin/admin_contact_us.h"

// Least form until the page is built.
AdminContactUs::AdminContactUs(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminContactUs"));
}
