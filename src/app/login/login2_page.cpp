#include "app/login/login2_page.h"

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "models/label_model.h"
#include "providers/memory_data_provider.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QList<LabelModel> &labels(const QString &language)
{
    static const QList<LabelModel> en = {{QStringLiteral("sign_in_title"), QStringLiteral("Sign in")},
                                         {QStringLiteral("register_title"), QStringLiteral("Create an account")}};
    static const QList<LabelModel> fr = {{QStringLiteral("sign_in_title"), QStringLiteral("Connexion")},
                                         {QStringLiteral("register_title"), QStringLiteral("Créer un compte")}};
    static const QList<LabelModel> es = {{QStringLiteral("sign_in_title"), QStringLiteral("Iniciar sesión")},
                                         {QStringLiteral("register_title"), QStringLiteral("Crear una cuenta")}};
    return language == QLatin1String("fr") ? fr : language == QLatin1String("es") ? es : en;
}

QString t(const QString &key)
{
    for (const LabelModel &row : labels(MemoryDataProvider::instance().language()))
        if (row.code == key)
            return row.value;
    return QStringLiteral("Error: ") + key;
}
} // namespace

Login2Page::Login2Page(bool signIn, QWidget *parent) : Page(parent), m_signIn(signIn)
{
    setObjectName(QStringLiteral("Login2Page"));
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

QString Login2Page::title() const
{
    return t(m_signIn ? QStringLiteral("sign_in_title") : QStringLiteral("register_title"));
}

void Login2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}
