#include "app/dashboard/passwords_tab.h"

#include "app/dashboard/dashboard2_page.h"

#include <QVBoxLayout>

PasswordsTab::PasswordsTab(Dashboard2Page *home, bool compact, QWidget *parent) : QWidget(parent)
{
    Q_UNUSED(home);
    setObjectName(QStringLiteral("passwordsTab"));
    const int side = compact ? 16 : 32;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(side, 16, side, compact ? 110 : 40);
    col->addStretch(1);
}
