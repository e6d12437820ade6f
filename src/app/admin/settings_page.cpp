#include "app/admin/settings_page.h"

// Least form until the page is built.
SettingsPage::SettingsPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
}
