#include "app/twofactor/otp_code2_page.h"

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

OtpCode2Page::OtpCode2Page(const QString &origin, QWidget *parent) : Page(parent), m_origin(origin)
{
    setObjectName(QStringLiteral("OtpCode2Page"));
    const QString &language = MemoryDataProvider::instance().language();
    const QString text = language == QLatin1String("fr") ? QStringLiteral("Saisissez le code à 6 chiffres")
        : language == QLatin1String("es")                 ? QStringLiteral("Introduce el código de 6 dígitos")
                                                          : QStringLiteral("Enter the 6-digit code");
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(text);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(guestFont(28, 800));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, guestPalette().text);
    title->setPalette(pal);
    col->addWidget(title, 0, Qt::AlignCenter);
}

void OtpCode2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}
