#include "app/dashboard/dashboard2_page.h"

#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"

#include <QLabel>
#include <QVBoxLayout>

Dashboard2Page::Dashboard2Page(QStringList keyDocAI, QWidget *parent) : Page(parent), m_keyDocAI(std::move(keyDocAI))
{
    setObjectName(QStringLiteral("Dashboard2Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void Dashboard2Page::build()
{
    // Rebuilt after a change of language or design in the account sheet.
    delete m_shell;
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(32, 28, 32, 28);
    auto *title = new QLabel(shellT(QStringLiteral("nav_home")));
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(guestFont(28, 800));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, guestPalette().text);
    title->setPalette(pal);
    col->addWidget(title);
    col->addStretch(1);
    m_shell = new AppShell(AppDestination::home, body, [this] { build(); }, {}, {}, false);
    layout()->addWidget(m_shell);
}
