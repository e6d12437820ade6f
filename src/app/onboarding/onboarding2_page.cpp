#include "app/onboarding/onboarding2_page.h"

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

Onboarding2Page::Onboarding2Page(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("Onboarding2Page"));
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(this->title());
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(guestFont(28, 800));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, guestPalette().text);
    title->setPalette(pal);
    col->addWidget(title, 0, Qt::AlignCenter);
}

QString Onboarding2Page::title() const
{
    const QString &language = MemoryDataProvider::instance().language();
    if (language == QLatin1String("fr"))
        return QStringLiteral("Bienvenue dans Hearthbox");
    if (language == QLatin1String("es"))
        return QStringLiteral("Bienvenido a Hearthbox");
    return QStringLiteral("Welcome to Hearthbox");
}

void Onboarding2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}
