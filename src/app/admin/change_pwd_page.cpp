#include "app/admin/change_pwd_page.h"

// Least form until the page is built.
ChangePwdPage::ChangePwdPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("ChangePwdPage"));
}
