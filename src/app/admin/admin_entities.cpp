#include "app/admin/admin_entities.h"

// Least form until the page is built.
AdminEntities::AdminEntities(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminEntities"));
}
