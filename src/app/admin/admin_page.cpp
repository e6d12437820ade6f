#include "app/admin/admin_page.h"

#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"

#include <QLabel>
#include <QVBoxLayout>

AdminPage::AdminPage(const QString &section, QWidget *parent) : Page(parent), m_section(section)
{
    setObjectName(QStringLiteral("AdminPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void AdminPage::build()
{
    // Rebuilt after a change of language or design in the account sheet.
    delete m_shell;
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(32, 28, 32, 28);
    auto *title = new QLabel(shellT(QStringLiteral("nav_settings")));
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(guestFont(28, 800));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, guestPalette().text);
    title->setPalette(pal);
    col->addWidget(title);
    col->addStretch(1);
    m_shell = new AppShell(AppDestination::settings, body, [this] { build(); }, {}, {}, true);
    layout()->addWidget(m_shell);
}
