/*
 * Shows the update screen for a version record and takes the member home once the update is
 * skipped or no longer needed. The whole content is drawn from two pieces of state, the record and
 * whether a check is running, so a change to either is followed by a complete rebuild rather than
 * by edits to single widgets. A new check asks the service for a fresh record and ends in one of
 * three ways: an error notice, the home screen, or the same screen with the newer record. Being
 * given up for another check, or the page's end, silences a check that still waits.
 */
#include "app/start/maintenance_page.h"

#include "app/dashboard/dashboard2_page.h"
#include "constants.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/system_service.h"
#include "widgets/app_assets.h"
#include "widgets/app_spinner.h"
#include "widgets/slow_read_note.h"
#include "ui_base/ui_helpers.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
constexpr int kHomeFadeMs = 1000;

// The version pill of the header.
class VersionPill : public QWidget {
public:
    // The text is stored before the body runs because sizeHint() measures it to fix the size. A
    // pill therefore keeps its width for life, and another version needs a new pill.
    VersionPill(const GuestPalette &palette, const QString &version) : m_palette(palette), m_text(version)
    {
        setObjectName(QStringLiteral("versionPill"));
        setAccessibleName(version);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        // Left margin 14, icon 16 and gap 6 add up to 36, the x at which paintEvent() starts the
        // text; the last 14 is the right margin. A text 40 pixels wide gives a pill of 90 by 30.
        return QSize(14 + 16 + 6 + QFontMetrics(font()).horizontalAdvance(m_text) + 14, 30);
    }

protected:
    // Hides QWidget::font(), so that the measuring in sizeHint() and the painting use one and the
    // same font. Were they to differ, the text could be cut off or sit unevenly.
    QFont font() const { return guestFont(13, 700); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(m_palette.accent, 0.4), 1));
        p.setBrush(withOpacity(m_palette.accent, 0.14));
        // The half-pixel inset centres the 1-pixel outline on the pixels and keeps it inside the
        // widget. The radius of 15 is half the height of 30, which makes the ends round.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        guestDrawIcon(p, appIcon(QStringLiteral("update")), QPointF(14, 7), 16, m_palette.accent);
        p.setFont(font());
        p.setPen(m_palette.accent);
        p.drawText(QRectF(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    GuestPalette m_palette;
    QString m_text;
};

// A card with an icon and a title over its content.
class Card : public GuestCard {
public:
    // Builds only the heading row. The caller appends its content through the public `column`,
    // which belongs to the card as its layout.
    Card(const GuestPalette &palette, const QString &icon, const QString &title, const QString &name)
        : GuestCard(palette, 18)
    {
        setObjectName(name);
        column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 20);
        column->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(new GuestTintedIcon(appIcon(icon), 20, palette.accent));
        head->addWidget(guestTextLabel(title, guestFont(16, 700), palette.text), 1);
        column->addLayout(head);
    }
    QVBoxLayout *column;
};

// The store badge picture, clickable.
class StoreBadge : public QAbstractButton {
public:
    StoreBadge(const QString &name, std::function<void()> onClick)
    {
        setObjectName(QStringLiteral("storeBadge"));
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        // Loaded at ratio 1 just to learn the size in layout units; paintEvent() loads the picture
        // again at the ratio of the screen the button is on. Without a picture the button still
        // takes 200 by 56, so it can be clicked.
        const QPixmap pm = appAssetPixmap(QStringLiteral("assets/images/windows.jpeg"), 56, 1);
        setFixedSize(pm.isNull() ? QSize(200, 56) : pm.size());
        connect(this, &QAbstractButton::clicked, this, [onClick] {
            // Qt does not support exceptions leaving a slot, so one thrown by the callback is
            // logged and stops here.
            try {
                onClick();
            } catch (const std::exception &e) {
                qWarning("MaintenancePage: store link failed: %s", e.what());
            }
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, appAssetPixmap(QStringLiteral("assets/images/windows.jpeg"), 56, devicePixelRatioF()));
    }
};

} // namespace

// Built at the first call and kept, so the reference stays valid. The three tables carry the same
// nine keys; a text added to one belongs in the others too, as translate() searches the table
// picked for the language.
const QList<LabelModel> &MaintenancePage::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"new_version_available", "A New Version is Available"},
        {"new_version_intro", "There's a new version of Hearthbox"},
        {"release_notes", "Release Notes:"},
        {"updates", "Updates"},
        {"continue_without_upgrade", "Continue without upgrade"},
        {"coming_soon", "Coming very soon!"},
        {"or_website", "Or download it from our website"},
        {"check_again", "Check again"},
        {"still_outdated", "A newer version is still available."},
    });
    return rows;
}

const QList<LabelModel> &MaintenancePage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"new_version_available", "Une nouvelle version est disponible"},
        {"new_version_intro", "Une nouvelle version de Hearthbox est disponible"},
        {"release_notes", "Notes de version :"},
        {"updates", "Mises à jour"},
        {"continue_without_upgrade", "Continuer sans mettre à jour"},
        {"coming_soon", "Bientôt disponible !"},
        {"or_website", "Ou téléchargez-la depuis notre site"},
        {"check_again", "Vérifier à nouveau"},
        {"still_outdated", "Une version plus récente est toujours disponible."},
    });
    return rows;
}

const QList<LabelModel> &MaintenancePage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"new_version_available", "Una nueva versión está disponible"},
        {"new_version_intro", "Hay una nueva versión de Hearthbox"},
        {"release_notes", "Notas de la versión:"},
        {"updates", "Actualizaciones"},
        {"continue_without_upgrade", "Continuar sin actualizar"},
        {"coming_soon", "¡Muy pronto!"},
        {"or_website", "O descárgala desde nuestro sitio web"},
        {"check_again", "Comprobar de nuevo"},
        {"still_outdated", "Sigue habiendo una versión más reciente disponible."},
    });
    return rows;
}

// Reads the language at each call, so a rebuild picks up a changed one. A key that is not found
// shows itself on the screen, for example "Error: coming_soon".
QString MaintenancePage::translate(const QString &key)
{
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return QStringLiteral("Error: ") + key;
}

MaintenancePage::MaintenancePage(ApiVersionModel config, QWidget *parent) : Page(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("MaintenancePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Needs the outer layout to be in place already, since build() puts its content into layout().
    build();
}

// Reads `m_config` and `m_checking` once, while building, so callers set both before they call it.
// Widgets of the earlier content must not be used afterwards.
void MaintenancePage::build()
{
    const GuestPalette pal = guestPalette();
    // Rebuilt from the actions of its own controls: the old content goes
    // once the event that triggered it is over.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QPalette sp = scroll->palette();
    sp.setColor(QPalette::Window, pal.background);
    sp.setColor(QPalette::Base, pal.background);
    scroll->setPalette(sp);
    scroll->viewport()->setAutoFillBackground(true);
    m_content = scroll;
    layout()->addWidget(scroll);

    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(20, 32, 20, 32);
    auto *column = new QWidget;
    // In a viewport 800 wide the margins leave 760, of which the column takes at most 560; in a
    // narrower one it shrinks along, because the scroll area resizes its widget.
    column->setMaximumWidth(560);
    holderRow->addWidget(column);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);

    // Header.
    col->addWidget(new AppAssetImage(QStringLiteral("assets/images/logo.png"), 84), 0, Qt::AlignHCenter);
    // This is the version the service announced, not the one that is running.
    col->addWidget(new VersionPill(pal, m_config.version), 0, Qt::AlignHCenter);
    auto *title = guestTextLabel(translate(QStringLiteral("new_version_available")), guestFont(26, 800), pal.text,
                            Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    col->addWidget(guestTextLabel(translate(QStringLiteral("new_version_intro")), guestFont(15, 400), pal.textMuted,
                             Qt::AlignHCenter));

    // Release notes.
    if (!m_config.messages.isEmpty()) {
        auto *card = new Card(pal, QStringLiteral("notes"), translate(QStringLiteral("release_notes")),
                              QStringLiteral("releaseNotes"));
        for (const QString &message : m_config.messages) {
            auto *line = guestTextLabel(QStringLiteral("•  ") + message, guestFont(14.5, 400), pal.text);
            line->setObjectName(QStringLiteral("note"));
            card->column->addWidget(line);
        }
        col->addWidget(card);
    }

    // Updates.
    auto *updates = new Card(pal, QStringLiteral("download"), translate(QStringLiteral("updates")),
                             QStringLiteral("updates"));
    // The address is not captured here: openStore() reads it from the current record at the click.
    updates->column->addWidget(new StoreBadge(translate(QStringLiteral("updates")), [this] { openStore(); }), 0, Qt::AlignLeft);
    updates->column->addWidget(guestTextLabel(translate(QStringLiteral("or_website")), guestFont(14, 400), pal.textMuted));
    const QString site = appSettings().webBase;
    auto *siteLink = new GuestLinkButton(pal, site, [site] { openUrl(site); }, appIcon(QStringLiteral("open_in_new")),
                                         true, false);
    siteLink->setObjectName(QStringLiteral("website"));
    updates->column->addWidget(siteLink, 0, Qt::AlignLeft);
    col->addWidget(updates);

    // Actions.
    if (!m_config.needToUpgrade) {
        // Offered only for an optional upgrade. With a required one, the way home from here is a
        // check that finds the running version to be the announced one.
        auto *go = new GuestPrimaryButton(pal, translate(QStringLiteral("continue_without_upgrade")),
                                          [this] { continueWithoutUpgrade(); });
        go->setObjectName(QStringLiteral("continue"));
        go->setButtonIcon(appIcon(QStringLiteral("arrow_forward")));
        col->addSpacing(4);
        col->addWidget(go);
    }
    if (m_checking) {
        // The spinner takes the place of the "Check again" link, so while a check runs the
        // slow-read note is the control that can start another.
        auto *spinner = new AppSpinner(pal.link, 24);
        spinner->setObjectName(QStringLiteral("checkingSpinner"));
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        // A check that waits can be given up and started afresh.
        auto *slowNote = new SlowReadNote(SlowReadNote::Way::tryAgain, [this] { checkAfresh(); }, true);
        col->addWidget(slowNote);
        slowNote->watch(spinner);
    } else {
        auto *again = new GuestLinkButton(pal, translate(QStringLiteral("check_again")), [this] { checkAgain(); },
                                          appIcon(QStringLiteral("refresh")), true, false);
        again->setObjectName(QStringLiteral("checkAgain"));
        col->addWidget(again, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    // Set once the holder has its layout and content, as QScrollArea expects.
    scroll->setWidget(holder);
    // On a rebuild the page is already visible, and a child added to a visible parent stays hidden
    // until it is shown.
    scroll->show();
}

void MaintenancePage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

void MaintenancePage::openStore()
{
    // A record without a store address answers the click with the "coming soon" notice instead of
    // opening anything.
    if (!m_config.url.isEmpty())
        openUrl(m_config.url);
    else
        displaySuccessMessage(translate(QStringLiteral("coming_soon")));
}

void MaintenancePage::continueWithoutUpgrade()
{
    // Set before the home page is constructed, so the choice already stands in the shared store by
    // then. The navigation comes last because it replaces the whole stack, this page included.
    MemoryDataProvider::instance().setUpgradeSkipped(true);
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Dashboard2Page(QStringList()), Transition::fade(kHomeFadeMs));
}

void MaintenancePage::checkAgain()
{
    // The returned task is dropped on purpose: it runs on by itself, and the outcome reaches the
    // member through the screen.
    runCheckAgain();
}

void MaintenancePage::checkAfresh()
{
    // The check under way is dropped, its end ignored.
    if (m_check) {
        // Deleting the object clears the old run's `read` pointer, which makes that run leave
        // without touching the page. The flag must be cleared as well, or runCheckAgain() would
        // return at its first test.
        delete m_check.data();
        m_checking = false;
    }
    runCheckAgain();
}

QCoro::Task<void> MaintenancePage::runCheckAgain()
{
    if (m_checking)
        co_return;
    // Set before build(), which then shows the spinner, and before the first wait, so a second
    // call meanwhile finds it set and returns.
    m_checking = true;
    // The read is this check's: given up, or the screen gone, it is dropped.
    auto *check = new QObject(this);
    m_check = check;
    QPointer<QObject> read(check);
    build();
    // Two guards for two endings: `self` turns null when the page is destroyed, `read` also when
    // only this check was given up. Both must be tested after the wait, before any member is used.
    QPointer<MaintenancePage> self(this);
    // Starts out empty so that a read that throws ends in the same branch as an answer without a
    // version.
    ApiVersionModel fresh = getVersionModelEmpty();
    try {
        fresh = co_await SystemService(check).getConfig();
    } catch (const std::exception &e) {
        qWarning("MaintenancePage: version check failed: %s", e.what());
    }
    // A check given up leaves the screen to the one started in its place.
    if (!self || !read)
        co_return;
    delete check;
    // No usable answer: the record shown so far is kept, and the rebuild brings the link back for
    // another try.
    if (fresh.version.isEmpty()) {
        m_checking = false;
        build();
        displayErrorMessage(AppService().translate(QStringLiteral("[NO_INTERNET]")));
        co_return;
    }
    // The strings are compared for equality, not for order. Running 3.2.0, an answer of 3.2.0
    // leads home, while 3.2.1 stays on this page.
    if (fresh.version == constants::appVersion) {
        if (Navigator *nav = Navigator::of(this))
            nav->replaceAll(new Dashboard2Page(QStringList()), Transition::fade(kHomeFadeMs));
        co_return;
    }
    // The new record may change the notes, the store address and whether the upgrade can be
    // skipped, so the "continue" button can appear or vanish with this rebuild.
    m_config = std::move(fresh);
    m_checking = false;
    build();
    displaySuccessMessage(translate(QStringLiteral("still_outdated")));
}
