// The account sheet: the member, the appearance controls, sign-out and the
// application's version.

#include "app/shell/app_shell.h"
#include "constants.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_line_label.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "widgets/app_assets.h"
#include "ui_base/navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Empties a layout: its widgets, also those of nested layouts, are hidden
// and deleted later; the nested layouts are deleted.
void clearLayout(QLayout *layout)
{
    // takeAt() hands over ownership of each item and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, since deleteLater() leaves the widget alive until the event loop
            // runs and it would show beside its replacement. A direct delete would destroy the
            // menu controls while their own callback is still rebuilding the sheet.
            w->hide();
            w->deleteLater();
        }
        // The nested layout is emptied before it is deleted, because deleting a layout does not
        // delete the widgets it manages.
        if (QLayout *nested = item->layout())
            clearLayout(nested);
        delete item; // a nested layout is its own item
    }
}

// The sign-out row: a logout icon and the label, in the error colour.
class SignOutRow : public GuestTappable {
public:
    // Created without a parent; the layout it is added to gives it one. The label is read once, so
    // a language change needs a new row.
    SignOutRow(const GuestPalette &palette, std::function<void()> onTap)
        : GuestTappable(palette, std::move(onTap), nullptr), m_text(shellT(QStringLiteral("logout")))
    {
        setObjectName(QStringLiteral("logoutRow"));
        setAccessibleName(m_text);
        setFixedHeight(48);
    }

protected:
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        return path;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The icon spans x = 12 to 34 and the label starts at 46, which leaves a gap of 12.
        guestDrawIcon(p, appIcon(QStringLiteral("logout")), QPointF(12, (height() - 22) / 2.0), 22, m_palette.error);
        p.setFont(guestFont(15, 600));
        p.setPen(m_palette.error);
        p.drawText(QRectF(46, 0, width() - 46, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        paintInk(p, m_palette.error);
        paintFocus(p);
    }

private:
    QString m_text;
};

// The content of the bottom sheet. It can rebuild itself in place while open: build() empties the
// layout and fills it again from the current palette, language and user.
class AccountSheet : public QWidget {
public:
    explicit AccountSheet(std::function<void()> onSettingsChanged) : m_onSettingsChanged(std::move(onSettingsChanged))
    {
        setObjectName(QStringLiteral("accountSheet"));
        // The layout is installed once and reused by each build(), as a widget that already has a
        // layout does not accept another.
        new QVBoxLayout(this);
        build();
    }

    void build()
    {
        // Kept as a member because paintEvent() needs the same colours later; `pal` below is just
        // a reference to it.
        m_palette = guestPalette();
        const GuestPalette &pal = m_palette;
        QLayout *col0 = layout();
        clearLayout(col0);
        // The cast holds because the constructor installs a QVBoxLayout and nothing replaces it.
        auto *col = static_cast<QVBoxLayout *>(col0);
        col->setContentsMargins(22, 30, 22, 18);
        col->setSpacing(14);

        const UserModel &user = MemoryDataProvider::instance().currentUser();
        auto *who = new QHBoxLayout;
        who->setSpacing(14);
        who->addWidget(new AppAvatar(pal, 52));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = guestLineLabel(user.name, guestFont(17, 800), pal.text);
        name->setObjectName(QStringLiteral("memberName"));
        texts->addWidget(name);
        texts->addWidget(guestLineLabel(user.email, guestFont(13.5, 400), pal.textMuted));
        who->addLayout(texts, 1);
        col->addLayout(who);

        auto *appearance = new QHBoxLayout;
        auto *appearanceLabel = guestLineLabel(shellT(QStringLiteral("appearance")), guestFont(14.5, 600), pal.text);
        appearanceLabel->setObjectName(QStringLiteral("appearance"));
        appearance->addWidget(appearanceLabel, 1);
        // The design and language menus; a choice rebuilds the sheet in the
        // new colours and texts, then the screen beneath.
        auto *controls = new GuestTopControls(pal, false, false, [this] { settingsChanged(); });
        controls->setObjectName(QStringLiteral("appearanceControls"));
        appearance->addWidget(controls, 0, Qt::AlignVCenter);
        col->addLayout(appearance);

        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette dp = divider->palette();
        dp.setColor(QPalette::Window, pal.line);
        divider->setPalette(dp);
        col->addWidget(divider);

        // The sheet is popped before appLogout() pushes its question, so that the question does
        // not open above the sheet. The isOnTop() test keeps the pop from closing something else
        // that lies over the sheet.
        col->addWidget(new SignOutRow(pal, [this] {
            if (Navigator *nav = Navigator::of(this); nav && nav->isOnTop(this))
                nav->pop();
            appLogout();
        }));

        auto *version = guestLineLabel(shellT(QStringLiteral("version")) + u' ' + constants::appVersion,
                                       guestFont(12.5, 500), pal.textSoft);
        version->setObjectName(QStringLiteral("versionLine"));
        version->setAlignment(Qt::AlignHCenter);
        col->addWidget(version);
        // The frame and handle are painted by this widget, not by its children, so new colours
        // need a repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline ends 10 px below the widget, so its bottom edge is clipped and only the
        // sides and the rounded top show a border.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 10);
        QPainterPath path;
        path.addRoundedRect(r, 24, 24);
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(m_palette.card);
        p.drawPath(path);
        // The drag handle.
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.textSoft);
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 4), 2, 2);
    }

private:
    // After a design or language change: the sheet first, then the screen.
    void settingsChanged()
    {
        // This runs inside a callback of the controls that build() removes; they stay alive until
        // the event loop deletes them.
        build();
        if (m_onSettingsChanged)
            m_onSettingsChanged();
    }

    // May be empty; it is tested before the call.
    std::function<void()> m_onSettingsChanged;
    GuestPalette m_palette;
};

} // namespace

// Finishes when the sheet is closed, or at once if `context` has no navigator. The sheet is
// created only after that test, so an early return leaves no widget without an owner.
QCoro::Task<void> showAppAccountSheet(QWidget *context, std::function<void()> onSettingsChanged)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        co_return;
    SheetOptions options;
    options.maxWidth = 520;
    options.maxHeightFraction = 1.0;
    // An invalid colour, as AccountSheet paints its own rounded card.
    options.background = QColor();
    co_await nav->showBottomSheet(new AccountSheet(std::move(onSettingsChanged)), options);
}
