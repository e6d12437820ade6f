/*
 * Builds the offline screen once, in the constructor, from three label tables and the guest
 * design. Each text goes through translate, which picks the table by the language
 * MemoryDataProvider holds at that moment, so a page already built keeps its words if the language
 * changes later. The button leads through tryAgain back to the start-up road.
 */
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

// The rows are built on the first call and kept for the run, so the returned reference stays
// valid. The three tables must carry the same keys: one left out of a table shows as "Error: " and
// the key in that language.
const QList<LabelModel> &NoConnectionPage::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"no_connection_title", "No Internet Connection"},
        {"no_connection_subtitle", "Please check your network settings and try again."},
        {"try_again", "Try Again"},
    });
    return rows;
}

const QList<LabelModel> &NoConnectionPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"no_connection_title", "Pas de connexion Internet"},
        {"no_connection_subtitle", "Veuillez vérifier vos paramètres réseau et réessayer."},
        {"try_again", "Réessayer"},
    });
    return rows;
}

const QList<LabelModel> &NoConnectionPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"no_connection_title", "Sin conexión a Internet"},
        {"no_connection_subtitle", "Verifica tu configuración de red e inténtalo de nuevo."},
        {"try_again", "Intentar de nuevo"},
    });
    return rows;
}

QString NoConnectionPage::translate(const QString &key)
{
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return QStringLiteral("Error: ") + key;
}

NoConnectionPage::NoConnectionPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("NoConnectionPage"));
    const GuestPalette pal = guestPalette();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Made without a parent; the page becomes its owner when the row holding it joins the outer
    // layout.
    auto *box = new QWidget;
    box->setMaximumWidth(440);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Centred, at most 440 wide.
    auto *row = new QHBoxLayout;
    // Only the box has a stretch factor, so it grows first and the spacers share what is left past
    // 440. On a page 1280 wide, 1232 remain inside the margins and each side gets 396.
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
    auto *icon = new GuestTintedIcon(appIcon(QStringLiteral("wifi_off")), 64, pal.textMuted);
    icon->setObjectName(QStringLiteral("wifiOff"));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *title = guestTextLabel(translate(QStringLiteral("no_connection_title")), guestFont(24, 800), pal.text,
                                 Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    col->addSpacing(10);
    auto *subtitle = guestTextLabel(translate(QStringLiteral("no_connection_subtitle")), guestFont(15, 400),
                                    pal.textMuted, Qt::AlignHCenter);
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
    // No network test is made here; the press just asks for the road to run again.
    AppInitializer::restartApp(this);
}

void NoConnectionPage::paintEvent(QPaintEvent *)
{
    // The palette is read at each paint, while the labels keep the colours taken in the
    // constructor.
    QPainter(this).fillRect(rect(), guestPalette().background);
}
