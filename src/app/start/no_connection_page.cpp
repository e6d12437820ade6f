#include "app/start/no_connection_page.h"

#include "app/start/app_initializer.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "widgets/app_assets.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QList<LabelModel> table(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QList<LabelModel> out;
    for (const auto &[code, value] : rows)
        out.append(LabelModel{QString::fromUtf8(code), QString::fromUtf8(value)});
    return out;
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A single icon of the application's set, tinted.
class IconPicture : public QWidget {
public:
    IconPicture(const QIcon &icon, int px, const QColor &color) : m_icon(icon), m_px(px), m_color(color)
    {
        setFixedSize(px, px);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        guestDrawIcon(p, m_icon, QPointF(0, 0), m_px, m_color);
    }

private:
    QIcon m_icon;
    int m_px;
    QColor m_color;
};
} // namespace

const QList<LabelModel> &NoConnectionPage::labelsEN()
{
    static const QList<LabelModel> rows = table({
        {"no_connection_title", "No Internet Connection"},
        {"no_connection_subtitle", "Please check your network settings and try again."},
        {"try_again", "Try Again"},
    });
    return rows;
}

const QList<LabelModel> &NoConnectionPage::labelsFR()
{
    static const QList<LabelModel> rows = table({
        {"no_connection_title", "Pas de connexion Internet"},
        {"no_connection_subtitle", "Veuillez vérifier vos paramètres réseau et réessayer."},
        {"try_again", "Réessayer"},
    });
    return rows;
}

const QList<LabelModel> &NoConnectionPage::labelsES()
{
    static const QList<LabelModel> rows = table({
        {"no_connection_title", "Sin conexión a Internet"},
        {"no_connection_subtitle", "Verifica tu configuración de red e inténtalo de nuevo."},
        {"try_again", "Intentar de nuevo"},
    });
    return rows;
}

QString NoConnectionPage::translate(const QString &key)
{
    const QString &language = MemoryDataProvider::instance().language();
    const QList<LabelModel> *rows = language == QLatin1String("en")   ? &labelsEN()
                                    : language == QLatin1String("fr") ? &labelsFR()
                                    : language == QLatin1String("es") ? &labelsES()
                                                                      : nullptr;
    if (rows) {
        for (const LabelModel &row : *rows)
            if (row.code == key)
                return row.value;
    }
    return QStringLiteral("Error: ") + key;
}

NoConnectionPage::NoConnectionPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("NoConnectionPage"));
    const GuestPalette pal = guestPalette();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *box = new QWidget;
    box->setMaximumWidth(440);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Centred, at most 440 wide.
    auto *row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(box, 1);
    row->addStretch(0);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto *logo = new AppAssetImage(guestDesign().logo, 120);
    logo->setObjectName(QStringLiteral("logo"));
    col->addWidget(logo, 0, Qt::AlignHCenter);
    col->addSpacing(28);
    auto *icon = new IconPicture(appIcon(QStringLiteral("wifi_off")), 64, pal.textMuted);
    icon->setObjectName(QStringLiteral("wifiOff"));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *title = textLabel(translate(QStringLiteral("no_connection_title")), guestFont(24, 800), pal.text);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    col->addSpacing(10);
    auto *subtitle = textLabel(translate(QStringLiteral("no_connection_subtitle")), guestFont(15, 400), pal.textMuted);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    col->addWidget(subtitle);
    col->addSpacing(32);
    auto *button = new GuestPrimaryButton(pal, translate(QStringLiteral("try_again")), [this] { tryAgain(); });
    button->setObjectName(QStringLiteral("try_again"));
    button->setButtonIcon(appIcon(QStringLiteral("refresh")));
    button->setMinimumWidth(240);
    col->addWidget(button, 0, Qt::AlignHCenter);
    // Room for the button's shadow, which the box would cut off.
    col->addSpacing(36);
}

void NoConnectionPage::tryAgain()
{
    AppInitializer::restartApp(this);
}

void NoConnectionPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}
