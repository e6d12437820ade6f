#include "app/admin/admin_logs.h"

// Least form until the page is built.
AdminLogs::AdminLogs(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminLogs"));
}
