/*
 * Puts the app's navigation around a page body, and supplies the labels, page switching, sign-out
 * question, task badge, avatar and account button that go with it. AppShell picks one of three
 * layouts from the window's width, builds the navigation for it and then sets the geometry; as
 * long as the layout stays the same, a resize only repeats the last step. Taps on a destination go
 * through appNavigate(), taps on an account entry open the account sheet. User, language and tasks
 * are read from MemoryDataProvider. The navigation takes its texts and colours when built, so a
 * change of either shows after rebuild().
 */
#include "app/shell/app_shell.h"

#include "app/admin/admin_page.h"
#include "app/ask/ask2_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/tasks/tasks2_page.h"
#include "constants.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "widgets/app_assets.h"
#include "widgets/confirm_message_widget.h"
#include "ui_base/navigation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using guestcolor::mix;
using guestcolor::withOpacity;

// ------------------------------------------------------------------ labels

namespace {
// Searches row by row and returns the first match. `found` tells a missing key from one whose text
// is empty, and must be a valid pointer since it is written in both cases.
QString lookup(const QList<LabelModel> &rows, const QString &key, bool *found)
{
    for (const LabelModel &row : rows) {
        if (row.code == key) {
            *found = true;
            return row.value;
        }
    }
    *found = false;
    return {};
}
} // namespace

const QList<LabelModel> &shellLabelsEN()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. "logout_msg" starts in lower case because appLogout() puts the user's name and
    // a comma in front of it.
    static const QList<LabelModel> rows = labelRows({
        {"nav_home", "Home"},
        {"nav_ask", "Ask AI"},
        {"nav_tasks", "Tasks"},
        {"nav_settings", "Settings"},
        {"new_document", "New document"},
        {"new_short", "New"},
        {"private_badge", "Private"},
        {"account", "My account"},
        {"appearance", "Theme & language"},
        {"logout", "Log out"},
        {"logout_title", "Log Out"},
        {"logout_msg", "do you want to log out of your account?"},
        {"version", "Version"},
        {"logout_incomplete", "The saved session could not be removed from this device."},
        {"wait_title", "Signing out"},
        {"wait_text", "You will be signed out once these changes have been sent:"},
        {"wait_now", "Sign out now"},
        {"cut_short", "You signed out before these changes ended, and they may not have been made:"},
        {"close_title", "Closing Hearthbox"},
        {"close_text", "Hearthbox will close once these changes have been sent:"},
        {"close_now", "Close now"},
        {"refused_cut", "These changes were cut short, and may not have been made:"},
        {"changes_one", "%1 change"},
        {"changes_many", "%1 changes"},
    });
    return rows;
}

const QList<LabelModel> &shellLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"nav_home", "Accueil"},
        {"nav_ask", "Assistant"},
        {"nav_tasks", "Tâches"},
        {"nav_settings", "Réglages"},
        {"new_document", "Nouveau document"},
        {"new_short", "Nouveau"},
        {"private_badge", "Privée"},
        {"account", "Mon compte"},
        {"appearance", "Thème et langue"},
        {"logout", "Se déconnecter"},
        {"logout_title", "Déconnexion"},
        {"logout_msg", "voulez-vous vous déconnecter de votre compte ?"},
        {"version", "Version"},
        {"logout_incomplete", "La session enregistrée n'a pas pu être supprimée de cet appareil."},
        {"wait_title", "Déconnexion"},
        {"wait_text", "Vous serez déconnecté une fois ces modifications envoyées\u00A0:"},
        {"wait_now", "Se déconnecter maintenant"},
        {"cut_short", "Vous vous êtes déconnecté avant la fin de ces modifications, qui n'ont peut-être pas été effectuées\u00A0:"},
        {"close_title", "Fermeture de Hearthbox"},
        {"close_text", "Hearthbox se fermera une fois ces modifications envoyées\u00A0:"},
        {"close_now", "Fermer maintenant"},
        {"refused_cut", "Ces modifications ont été interrompues et n'ont peut-être pas été effectuées\u00A0:"},
        {"changes_one", "%1 modification"},
        {"changes_many", "%1 modifications"},
    });
    return rows;
}

const QList<LabelModel> &shellLabelsES()
{
    // Same keys as in the other two lists. The opening question mark of "logout_msg" belongs after
    // the name that appLogout() puts in front, as in "Ana, ¿quieres ...".
    static const QList<LabelModel> rows = labelRows({
        {"nav_home", "Inicio"},
        {"nav_ask", "Asistente"},
        {"nav_tasks", "Tareas"},
        {"nav_settings", "Ajustes"},
        {"new_document", "Nuevo documento"},
        {"new_short", "Nuevo"},
        {"private_badge", "Privada"},
        {"account", "Mi cuenta"},
        {"appearance", "Tema e idioma"},
        {"logout", "Cerrar sesión"},
        {"logout_title", "Cerrar sesión"},
        {"logout_msg", "¿quieres cerrar la sesión de tu cuenta?"},
        {"version", "Versión"},
        {"logout_incomplete", "No se pudo eliminar la sesión guardada de este dispositivo."},
        {"wait_title", "Cerrando sesión"},
        {"wait_text", "La sesión se cerrará cuando se hayan enviado estos cambios:"},
        {"wait_now", "Cerrar sesión ahora"},
        {"cut_short", "Cerraste la sesión antes de que terminaran estos cambios, y puede que no se hayan hecho:"},
        {"close_title", "Cerrando Hearthbox"},
        {"close_text", "Hearthbox se cerrará cuando se hayan enviado estos cambios:"},
        {"close_now", "Cerrar ahora"},
        {"refused_cut", "Estos cambios se interrumpieron y puede que no se hayan hecho:"},
        {"changes_one", "%1 cambio"},
        {"changes_many", "%1 cambios"},
    });
    return rows;
}

// Looks the key up in the session's language first and in the guest labels second. The language is
// read on every call, so a switch takes effect with the next text asked for.
QString shellT(const QString &key)
{
    const QString &language = MemoryDataProvider::instance().language();
    // Any language code other than "fr" and "es" gets the English list.
    const QList<LabelModel> &rows = language == QLatin1String("fr")   ? shellLabelsFR()
                                    : language == QLatin1String("es") ? shellLabelsES()
                                                                      : shellLabelsEN();
    bool found = false;
    const QString value = lookup(rows, key, &found);
    // Decided by `found`, not by an empty value, so a row may hold an empty text on purpose
    // without bringing up the guest label.
    return found ? value : guestT(key);
}

// Sets the navigation off from the page behind it: 22 % towards black on a dark palette, 65 %
// towards white on a light one.
QColor appNavBackground(const GuestPalette &palette)
{
    return palette.isDark ? mix(palette.background, QColor(Qt::black), 0.22)
                          : mix(palette.background, QColor(Qt::white), 0.65);
}

// ------------------------------------------------------------------ routines

int appOpenTasksCount()
{
    // Statuses that do not count as open. The test is by exclusion, so a status not listed here,
    // also a newly added one, is counted.
    static const QStringList closed = {QStringLiteral("DRAFT"), QStringLiteral("TESTING"), QStringLiteral("CANCELLED"),
                                       QStringLiteral("ARCHIVED"), QStringLiteral("COMPLETED")};
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString &keyUser = store.currentUser().keyUser;
    int count = 0;
    for (const TaskModel &task : store.tasks()) {
        // A task counts when it is not closed and the current user is among its people. Of three
        // tasks of this user, one "DRAFT", one "COMPLETED" and one with an unlisted status, only
        // the last adds to the count.
        if (!closed.contains(task.status) && task.listKeyPerson.contains(keyUser))
            ++count;
    }
    return count;
}

namespace {
// Returns the first character as a reader sees it. Taking one QChar could split a surrogate pair
// or drop a combining accent.
QString firstGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // toNextBoundary() gives -1 when there is no further boundary, as for an empty text; left(1)
    // then returns what there is, which may be nothing.
    return end > 0 ? text.left(end) : text.left(1);
}
} // namespace

// Takes the first character of the first and of the last word, in upper case: "one two three"
// gives "OT", "one" gives "O", and a name that is empty or only blanks gives "?".
QString appInitials(const QString &name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return firstGrapheme(parts.first()).toUpper();
    return (firstGrapheme(parts.first()) + firstGrapheme(parts.last())).toUpper();
}

void appNavigate(AppDestination target, AppDestination current)
{
    // Tapping the destination already shown does nothing, so the page keeps its state instead of
    // being built anew.
    if (target == current)
        return;
    Navigator *nav = Navigator::current();
    if (!nav)
        return;
    // The page is created only after the navigator is known to exist, since otherwise nobody would
    // own it. Each destination needs a case below, or null would be handed to replaceAll().
    QWidget *page = nullptr;
    switch (target) {
    case AppDestination::home:
        page = new Dashboard2Page(QStringList());
        break;
    case AppDestination::ask:
        page = new Ask2Page();
        break;
    case AppDestination::tasks:
        page = new Tasks2Page();
        break;
    case AppDestination::settings:
        page = new AdminPage();
        break;
    }
    // A destination takes the place of the whole page stack instead of being pushed onto it, so
    // switching back and forth does not pile up pages.
    nav->replaceAll(page, Transition::fade(250));
}

// Only asks the question; signing out starts in appConfirmSignOut(), which the dialog gets as its
// callback. Without a current navigator nothing happens.
void appLogout()
{
    Navigator *nav = Navigator::current();
    if (!nav)
        return;
    // Copied into a string of its own and used as the start of the message: "Anna, do you want to
    // log out of your account?".
    const QString name = MemoryDataProvider::instance().currentUser().name;
    nav->push(new ConfirmMessageWidget(shellT(QStringLiteral("logout_title")),
                                       name + QStringLiteral(", ") + shellT(QStringLiteral("logout_msg")), true,
                                       shellT(QStringLiteral("logout")), guestDesign().logo,
                                       [] { appConfirmSignOut(); }),
              Transition::fade(250));
}

// ------------------------------------------------------------------ small pieces

namespace {

// Describes one navigation entry. The pointers refer to string literals, which live as long as the
// program, so a copy such as the one PillItem keeps stays valid.
struct Dest {
    AppDestination destination;
    const char *icon;
    const char *selectedIcon;
    // A key for shellT(). It also ends the item's object name, as in "sideItem_nav_home", so
    // renaming a key renames the widget too.
    const char *labelKey;
};

// The order here is the order on screen in all three layouts, as each of them loops over this
// array.
const Dest kDests[] = {
    {AppDestination::home, "home", "home_filled", "nav_home"},
    {AppDestination::ask, "sparkles", "sparkles_filled", "nav_ask"},
    {AppDestination::tasks, "check_circle", "check_circle_filled", "nav_tasks"},
    {AppDestination::settings, "settings", "settings_filled", "nav_settings"},
};

// One line of text, cut with an ellipsis when it does not fit.
class ElidedText : public QWidget {
public:
    ElidedText(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align,
               QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_font(font), m_color(color), m_align(align)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignored lets a layout make the text narrower than its hint, so a long name or address is
        // cut instead of widening the navigation.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The full text, since the painted one may be shortened.
        setAccessibleName(text);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(m_font);
        return QSize(fm.horizontalAdvance(m_text) + 2, fm.height());
    }
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(m_font).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_color);
        // Shortened on each paint from the current width, so a resize needs no handling of its own
        // and m_text stays whole.
        const QString shown = QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width());
        p.drawText(rect(), int(m_align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_align;
};

// The small "Private" mark beside the ask destination. It lets mouse events through, so a tap on
// it reaches the item underneath.
class PrivatePill : public QWidget {
public:
    PrivatePill(const GuestPalette &palette, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_text(shellT(QStringLiteral("private_badge")))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // sizeHint() measures m_text, which the initialiser list has already set. The size is not
        // computed again later.
        setFixedSize(sizeHint());
        setObjectName(QStringLiteral("privatePill"));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Leaves 8 px on the left and right of the text and 3 px above and below it.
        return QSize(fm.horizontalAdvance(m_text) + 16, fm.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_palette.accent, 0.14));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(font());
        p.setPen(m_palette.accent);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    // Hides QWidget::font() within this class, so that sizeHint() and paintEvent() measure and
    // draw with the same font. Code that calls font() through a QWidget pointer still gets the
    // widget's own font.
    QFont font() const { return guestFont(10.5, 800, 0.3); }

private:
    GuestPalette m_palette;
    QString m_text;
};

// The create gradient: `button` lightened 10 % at the top to `button`.
QLinearGradient createGradient(const GuestPalette &palette, const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, mix(palette.button, QColor(Qt::white), 0.10));
    g.setColorAt(1, palette.button);
    return g;
}

// A rounded tappable box, painted by its owner.
class ShellTappable : public GuestTappable {
public:
    ShellTappable(const GuestPalette &palette, std::function<void()> action, qreal radius, QWidget *parent = nullptr)
        : GuestTappable(palette, std::move(action), parent), m_radius(radius)
    {
    }

protected:
    QPainterPath shape() const override
    {
        QPainterPath path;
        // A negative radius means half the shorter side. RailAccount passes -1 with a fixed size
        // of 52 by 52 and so gets a radius of 26, a circle.
        const qreal r = m_radius < 0 ? qMin(width(), height()) / 2.0 : m_radius;
        path.addRoundedRect(QRectF(rect()), r, r);
        return path;
    }
    // Fixes the painting order for the subclasses: their background first, then the ink, then the
    // focus mark, so that a background cannot cover the feedback. Subclasses override
    // paintBackground() instead of this.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBackground(p);
        paintInk(p, m_palette.text);
        paintFocus(p);
    }
    // Draws nothing by default, which suits RailAccount, whose avatar is a child widget.
    virtual void paintBackground(QPainter &) {}

    // In pixels, or negative for fully round ends; see shape().
    qreal m_radius;
};

// The rail's create button. It has room for the icon only, so its text appears as tooltip and
// accessible name.
class CreateSquare : public ShellTappable {
public:
    CreateSquare(const GuestPalette &palette, std::function<void()> onCreate, const QString &tooltip,
                 QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onCreate), 16, parent)
    {
        setFixedSize(56, 56);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setObjectName(QStringLiteral("createSquare"));
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(withOpacity(palette.button, 0.35));
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 6);
        // The widget takes ownership of the effect. A widget has one graphics effect at a time, so
        // setting another would delete this shadow.
        setGraphicsEffect(shadow);
    }

protected:
    void paintBackground(QPainter &p) override
    {
        p.setPen(Qt::NoPen);
        p.setBrush(createGradient(m_palette, rect()));
        // The radius must equal the 16 given to the base class, or ink and tap area would not
        // follow the painted corners.
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        guestDrawIcon(p, appIcon(QStringLiteral("plus")), QPointF((width() - 26) / 2.0, (height() - 26) / 2.0), 26,
                      m_palette.onButton);
    }
};

// The create button that floats over the page in the bottom layout, with icon and short label.
class CreateFab : public ShellTappable {
public:
    CreateFab(const GuestPalette &palette, std::function<void()> onCreate, QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onCreate), 18, parent), m_text(shellT(QStringLiteral("new_short")))
    {
        setObjectName(QStringLiteral("createFab"));
        setAccessibleName(m_text);
        // The width depends on the label, which is set in the initialiser list before this call.
        // AppShell::arrange() later relies on this size to place the button.
        setFixedSize(sizeHint());
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(withOpacity(palette.button, 0.4));
        shadow->setBlurRadius(22);
        shadow->setOffset(0, 8);
        setGraphicsEffect(shadow);
    }
    QString label() const { return m_text; }
    QSize sizeHint() const override
    {
        // From the left: 20 margin, 22 icon, 8 gap, the label and 22 margin. A 40-px label makes
        // the button 112 px wide.
        return QSize(20 + 22 + 8 + QFontMetrics(labelFont()).horizontalAdvance(m_text) + 22, 56);
    }

protected:
    // Shared by measuring and painting; a different font in either place would make the label too
    // wide or too narrow for the button.
    static QFont labelFont() { return guestFont(15, 700); }
    void paintBackground(QPainter &p) override
    {
        p.setPen(Qt::NoPen);
        p.setBrush(createGradient(m_palette, rect()));
        p.drawRoundedRect(QRectF(rect()), 18, 18);
        guestDrawIcon(p, appIcon(QStringLiteral("plus")), QPointF(20, (height() - 22) / 2.0), 22, m_palette.onButton);
        p.setFont(labelFont());
        p.setPen(m_palette.onButton);
        // The text starts at 20 + 22 + 8 = 50. Keeping only 16 px free on the right, not 22, gives
        // the label 6 px to spare: in a 112-px button it gets 46 px for 40.
        p.drawText(QRectF(50, 0, width() - 50 - 16, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
};

// A destination of the sidebar: icon, label, then the private pill (ask) or
// the task badge (tasks).
class SideItem : public ShellTappable {
public:
    SideItem(const GuestPalette &palette, const Dest &dest, bool selected, std::function<void()> onTap,
             QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onTap), 12, parent), m_selected(selected)
    {
        setObjectName(QStringLiteral("sideItem_%1").arg(QString::fromLatin1(dest.labelKey)));
        const QString label = shellT(QString::fromLatin1(dest.labelKey));
        setAccessibleName(label);
        setFixedHeight(46);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 10, 0);
        row->setSpacing(12);
        // The selected item differs in four ways set here: the filled icon, the link colour, a
        // bolder label and a stronger text colour. The tinted background follows in
        // paintBackground().
        row->addWidget(new GuestTintedIcon(appIcon(QString::fromLatin1(selected ? dest.selectedIcon : dest.icon)), 22,
                                    selected ? palette.link : palette.textMuted));
        // The stretch of 1 gives the label all the spare width, which pushes the pill or the badge
        // to the right edge and cuts a long label first.
        row->addWidget(new ElidedText(label, guestFont(14.5, selected ? 700 : 500),
                                      selected ? palette.text : palette.textMuted, Qt::AlignLeft),
                       1);
        if (dest.destination == AppDestination::ask)
            row->addWidget(new PrivatePill(palette));
        if (dest.destination == AppDestination::tasks) {
            // Added even when there is nothing to count; the badge hides itself and comes back
            // when tasks or user change.
            auto *badge = new AppTaskBadge(palette, false);
            // Without this the badge would take the mouse events in its area instead of the item.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(badge);
        }
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintBackground(QPainter &p) override
    {
        // An item that is not selected keeps the panel's background.
        if (!m_selected)
            return;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_palette.link, 0.13));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    bool m_selected;
};

// A destination of the rail or the bottom bar: an icon pill (with the
// compact task badge at its top right corner for tasks) over the label.
class PillItem : public ShellTappable {
public:
    PillItem(const GuestPalette &palette, const Dest &dest, bool selected, bool bottom, std::function<void()> onTap,
             QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onTap), 12, parent), m_dest(dest), m_selected(selected), m_bottom(bottom)
    {
        setObjectName(QStringLiteral("%1_%2").arg(bottom ? QStringLiteral("bottomItem") : QStringLiteral("railItem"),
                                                 QString::fromLatin1(dest.labelKey)));
        m_label = shellT(QString::fromLatin1(dest.labelKey));
        setAccessibleName(m_label);
        // Label and badge are plain children without a layout; resizeEvent() positions them around
        // the pill.
        m_text = new ElidedText(m_label, guestFont(12, selected ? 700 : 500), selected ? palette.text : palette.textMuted,
                                Qt::AlignHCenter, this);
        // m_badge stays null for the other destinations, which is why resizeEvent() tests it.
        if (dest.destination == AppDestination::tasks) {
            m_badge = new AppTaskBadge(palette, true, this);
            m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        setMinimumHeight(bottom ? 58 : 64);
    }
    bool isSelected() const { return m_selected; }

protected:
    // The single source for the pill's place, used for its background and icon as well as for the
    // label and badge around it. In the bottom bar a selected item 100 px wide gets a pill of 60
    // from x = 20 to 80 and from y = 6 to 38; unselected it is 44 wide, from 28 to 72.
    QRectF pillRect() const
    {
        const qreal w = m_bottom ? (m_selected ? 60 : 44) : 56;
        const qreal top = m_bottom ? 6 : 4;
        return QRectF((width() - w) / 2.0, top, w, 32);
    }
    void resizeEvent(QResizeEvent *) override
    {
        const QRectF pill = pillRect();
        // Starts 4 px below the pill, at y = 42 in the bottom bar, and keeps 2 px free on each
        // side.
        m_text->setGeometry(2, int(pill.bottom()) + 4, width() - 4, m_text->sizeHint().height());
        if (m_badge) {
            const QSize s = m_badge->sizeHint();
            // Centres the badge 4 px left of the pill's right edge and lifts it 4 px above the
            // top. With the pill's right edge at 80 and a 16-px badge it runs from x = 68 to 84,
            // so it overhangs the corner.
            m_badge->setGeometry(int(pill.right() - s.width() / 2.0 - 4), int(pill.top() - 4), s.width(), s.height());
            m_badge->raise();
        }
    }
    void paintBackground(QPainter &p) override
    {
        const QRectF pill = pillRect();
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_palette.link, 0.16));
            p.drawRoundedRect(pill, 16, 16);
        }
        guestDrawIcon(p, appIcon(QString::fromLatin1(m_selected ? m_dest.selectedIcon : m_dest.icon)),
                      QPointF(pill.center().x() - 12, pill.center().y() - 12), 24,
                      m_selected ? m_palette.link : m_palette.textMuted);
    }

private:
    // A copy, because both icon names are needed again on every paint.
    Dest m_dest;
    bool m_selected;
    bool m_bottom;
    QString m_label;
    ElidedText *m_text = nullptr;
    AppTaskBadge *m_badge = nullptr;
};

// The background and hairline of the three navigation parts.
class NavPanel : public QWidget {
public:
    NavPanel(const GuestPalette &palette, bool lineOnTop, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_lineOnTop(lineOnTop)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), appNavBackground(m_palette));
        // The line lies on the side facing the page: along the top for the bottom bar, along the
        // right edge for sidebar and rail. The panels' layouts leave one extra pixel on that side
        // for it.
        if (m_lineOnTop)
            p.fillRect(QRect(0, 0, width(), 1), m_palette.line);
        else
            p.fillRect(QRect(width() - 1, 0, 1, height()), m_palette.line);
    }

    GuestPalette m_palette;
    bool m_lineOnTop;
};

// The sidebar's account tile: avatar, name over e-mail, and an up-and-down chevron.
class AccountTile : public ShellTappable {
public:
    AccountTile(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onTap), 14, parent)
    {
        setObjectName(QStringLiteral("accountTile"));
        setAccessibleName(shellT(QStringLiteral("account")));
        // Read once, so the tile shows a changed name or address only after the navigation is
        // built again.
        const UserModel &user = MemoryDataProvider::instance().currentUser();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
        auto *avatar = new AppAvatar(palette, 38);
        // The avatar must let clicks through to the tile; the text lines already do so by
        // themselves.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ElidedText(user.name, guestFont(14, 700), palette.text, Qt::AlignLeft));
        texts->addWidget(new ElidedText(user.email, guestFont(12, 400), palette.textMuted, Qt::AlignLeft));
        // The texts take the spare width and are cut when too long, so avatar and chevron keep
        // their size.
        row->addLayout(texts, 1);
        row->addWidget(new GuestTintedIcon(appIcon(QStringLiteral("unfold")), 18, palette.textMuted));
    }

protected:
    void paintBackground(QPainter &p) override
    {
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(withOpacity(m_palette.card, 0.6));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The rail's account entry: the avatar in a circular tap area.
class RailAccount : public ShellTappable {
public:
    RailAccount(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr)
        : ShellTappable(palette, std::move(onTap), -1, parent)
    {
        setObjectName(QStringLiteral("railAccount"));
        setToolTip(shellT(QStringLiteral("account")));
        setAccessibleName(toolTip());
        setFixedSize(52, 52);
        auto *avatar = new AppAvatar(palette, 40, this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centred by hand: (52 - 40) / 2 = 6. The fixed size above makes a resize handler
        // unnecessary.
        avatar->setGeometry(6, 6, 40, 40);
    }
};

// Opens the sheet from ordinary code that cannot wait for it. The call returns as soon as the
// coroutine first suspends, and nobody looks at the task afterwards.
void openAccountSheet(QWidget *context, std::function<void()> onSettingsChanged)
{
    // The lambda captures nothing and gets its values as parameters on purpose: parameters are
    // copied into the coroutine's frame, while captures would vanish with the temporary lambda at
    // the first suspension. The QPointer turns null if the widget is deleted.
    [](QPointer<QWidget> ctx, std::function<void()> changed) -> QCoro::Task<void> {
        // Caught here because the task is dropped, so no caller could receive the exception; it is
        // logged instead.
        try {
            co_await showAppAccountSheet(ctx, std::move(changed));
        } catch (const std::exception &e) {
            qWarning("AppShell: account sheet failed: %s", e.what());
        }
    }(context, std::move(onSettingsChanged));
}

// The logo with the app's name beside it for the sidebar, or alone, centred and slightly larger,
// for the rail. The box has no parent until the caller adds it to a layout.
QWidget *logoRow(const GuestPalette &palette, bool withName)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *logo = new AppAssetImage(guestDesign().logo, withName ? 36 : 40);
    logo->setObjectName(QStringLiteral("shellLogo"));
    row->addWidget(logo, 0, withName ? Qt::AlignLeft : Qt::AlignHCenter);
    if (withName) {
        auto *name = new QLabel(constants::appName);
        // Shows the name literally, as a QLabel would otherwise guess whether the text is rich
        // text.
        name->setTextFormat(Qt::PlainText);
        name->setFont(guestFont(20, 800));
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, palette.text);
        name->setPalette(pal);
        row->addWidget(name, 1);
    }
    return box;
}

} // namespace

// ------------------------------------------------------------------ badge

AppTaskBadge::AppTaskBadge(const GuestPalette &palette, bool compact, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_compact(compact)
{
    setObjectName(QStringLiteral("taskBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    // The count depends on the tasks and on who is signed in, so both signals lead to refresh().
    // With the badge as receiver the connections end when it is destroyed.
    connect(&store, &MemoryDataProvider::tasksChanged, this, &AppTaskBadge::refresh);
    connect(&store, &MemoryDataProvider::currentUserChanged, this, &AppTaskBadge::refresh);
    // Sets the first text and visibility, as no signal may come for some time.
    refresh();
}

// Recomputes the text and makes the badge follow it. An empty text stands for "nothing to show"
// and is what sizeHint() and paintEvent() test.
void AppTaskBadge::refresh()
{
    const int count = MemoryDataProvider::instance().tasks().isEmpty() ? 0 : appOpenTasksCount();
    // 0 gives no text, 7 gives "7", 99 gives "99" and 100 gives "99+", which bounds the width of
    // the badge.
    m_text = count <= 0 ? QString() : count <= 99 ? QString::number(count) : QStringLiteral("99+");
    setVisible(!m_text.isEmpty());
    // Tells a surrounding layout, as in SideItem, that the hint changed. In PillItem no layout
    // manages the badge, so it also has to resize itself below.
    updateGeometry();
    if (!m_text.isEmpty())
        resize(sizeHint());
    update();
}

QSize AppTaskBadge::sizeHint() const
{
    if (m_text.isEmpty())
        return QSize(0, 0);
    const QFont f = guestFont(m_compact ? 10 : 11.5, 800);
    const int h = m_compact ? 16 : 20;
    // Never narrower than high, so one digit sits in a circle and longer texts in a pill. A
    // compact badge with a 7-px digit would need 15 and gets 16; a 20-px text gives 28.
    return QSize(qMax(h, QFontMetrics(f).horizontalAdvance(m_text) + (m_compact ? 8 : 12)), h);
}

void AppTaskBadge::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_palette.button);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // Must be the font that sizeHint() measures with, or the text would not fit the badge.
    p.setFont(guestFont(m_compact ? 10 : 11.5, 800));
    p.setPen(m_palette.onButton);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ------------------------------------------------------------------ avatar

AppAvatar::AppAvatar(const GuestPalette &palette, int size, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_size(size)
{
    // The size stays fixed because the circle and the letters are both derived from m_size, not
    // from the widget's current width.
    setFixedSize(size, size);
    const UserModel &user = MemoryDataProvider::instance().currentUser();
    m_key = user.avatar.keyImageThumbnail.isEmpty() ? user.avatar.keyImage : user.avatar.keyImageThumbnail;
    // Taken from the user at this moment; an avatar already on screen does not follow a later
    // change of name.
    m_initials = appInitials(user.name);
    setAccessibleName(user.name);
}

void AppAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, m_size, m_size);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, m_palette.accent);
    g.setColorAt(1, m_palette.button);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    // The letters scale with the circle: a 40-px avatar uses a font size of 15.2, one of 52 px
    // uses 19.76.
    p.setFont(guestFont(0.38 * m_size, 800));
    p.drawText(r, Qt::AlignCenter, m_initials);
}

// ------------------------------------------------------------------ account button

AppAccountButton::AppAccountButton(const GuestPalette &palette, int size, std::function<void()> onSettingsChanged,
                                   QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_size(size), m_onSettingsChanged(std::move(onSettingsChanged))
{
    setObjectName(QStringLiteral("accountButton"));
    // The callback is copied when the sheet opens, so the open sheet has its own copy and does not
    // depend on this button's member.
    connect(this, &QAbstractButton::clicked, this, [this] { openAccountSheet(this, m_onSettingsChanged); });
    setToolTip(shellT(QStringLiteral("account")));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    auto *avatar = new AppAvatar(palette, size, this);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Leaves 2 px on every side for the ring painted by paintEvent(), matching the 4 px that
    // sizeHint() adds.
    avatar->move(2, 2);
}

QSize AppAccountButton::sizeHint() const
{
    return QSize(m_size + 4, m_size + 4);
}

void AppAccountButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(QColor(Qt::white), 0.35), 2));
    p.setBrush(Qt::NoBrush);
    // A 2-px pen covers 1 px to either side of this line. For a size of 36 the widget is 40 wide,
    // the ring fills 0-2 and 38-40, and the avatar lies between them from 2 to 38.
    p.drawEllipse(QRectF(1, 1, m_size + 2, m_size + 2));
    // The focus ring is drawn on the same circle, over the pale one, so the button does not change
    // size with the focus.
    if (hasFocus()) {
        p.setPen(QPen(m_palette.focus, 2));
        p.drawEllipse(QRectF(1, 1, m_size + 2, m_size + 2));
    }
}

// ------------------------------------------------------------------ shell

AppShell::AppShell(AppDestination destination, QWidget *body, std::function<void()> onSettingsChanged,
                   std::function<void()> onCreate, const QString &createLabel, bool railOnly, QWidget *parent)
    : QWidget(parent), m_destination(destination), m_body(body), m_onSettingsChanged(std::move(onSettingsChanged)),
      m_onCreate(std::move(onCreate)), m_createLabel(createLabel), m_railOnly(railOnly)
{
    setObjectName(QStringLiteral("appShell"));
    // The shell becomes the owner of the page body and deletes it with itself. The body must not
    // be null, as it is used here and in arrange() without a test. No navigation is built yet: the
    // first resize or show does that, when the width is known.
    m_body->setParent(this);
    m_palette = guestPalette();
}

// Tests from the widest layout down. With `railOnly` a window wide enough for the sidebar gets the
// rail instead; a narrow one still gets the bottom bar.
AppShell::Layout AppShell::layoutFor(int width, bool railOnly)
{
    if (width >= sidebarFromWidth && !railOnly)
        return Layout::sidebar;
    if (width >= railFromWidth)
        return Layout::rail;
    return Layout::bottom;
}

int AppShell::windowWidth() const
{
    // The breakpoints go by the whole window, so a shell that fills only part of it still follows
    // the window's width.
    const QWidget *w = window();
    return w ? w->width() : width();
}

// To be called after a design or language change. The palette is renewed first because choose()
// builds the navigation from it; the body is kept as it is and is not told.
void AppShell::rebuild()
{
    m_palette = guestPalette();
    choose(true);
    update();
}

void AppShell::choose(bool force)
{
    const Layout wanted = layoutFor(windowWidth(), m_railOnly);
    // While the layout stays the same, a resize only moves the existing parts, which keeps hover,
    // focus and running animations of the navigation. `force` is for changes that the width does
    // not reveal, such as new colours or texts.
    if (m_built && !force && wanted == m_layout) {
        arrange();
        return;
    }
    m_layout = wanted;
    m_built = true;
    // The old parts go before new ones are made. Both pointers are cleared, since only the bottom
    // layout creates an m_fab and the code below tests it; a stale pointer would be shown and
    // moved after a switch to the rail.
    delete m_nav;
    m_nav = nullptr;
    delete m_fab;
    m_fab = nullptr;

    const GuestPalette &pal = m_palette;
    const AppDestination current = m_destination;
    // Used by sidebar and rail; the floating button of the bottom layout has its own short label.
    const QString createText = m_createLabel.isEmpty() ? shellT(QStringLiteral("new_document")) : m_createLabel;
    auto sheet = [this] { openAccountSheet(this, m_onSettingsChanged); };
    // Makes a tap handler for one destination. Everything is captured by value, because the
    // handlers run long after this function has returned.
    auto navigateTo = [current](AppDestination target) { return [=] { appNavigate(target, current); }; };

    switch (m_layout) {
    case Layout::sidebar: {
        auto *panel = new NavPanel(pal, false, this);
        panel->setObjectName(QStringLiteral("sidebar"));
        auto *col = new QVBoxLayout(panel);
        // The right margin is 16 plus 1 for the panel's hairline, so the content looks centred
        // beside it.
        col->setContentsMargins(16, 22, 17, 16);
        col->setSpacing(6);
        col->addWidget(logoRow(pal, true));
        col->addSpacing(18);
        // Without a create action the button and its spacing are left out, here as in the other
        // layouts.
        if (m_onCreate) {
            auto *create = new GuestPrimaryButton(pal, createText, m_onCreate);
            create->setObjectName(QStringLiteral("sidebarCreate"));
            create->setButtonIcon(appIcon(QStringLiteral("plus")));
            col->addWidget(create);
            col->addSpacing(14);
        }
        for (const Dest &d : kDests)
            col->addWidget(new SideItem(pal, d, d.destination == current, navigateTo(d.destination)));
        // Takes up the spare height, which holds the account tile at the bottom.
        col->addStretch(1);
        col->addWidget(new AccountTile(pal, sheet));
        m_nav = panel;
        break;
    }
    case Layout::rail: {
        auto *panel = new NavPanel(pal, false, this);
        panel->setObjectName(QStringLiteral("rail"));
        auto *col = new QVBoxLayout(panel);
        // 6 plus 1 for the hairline on the right, as in the sidebar.
        col->setContentsMargins(6, 20, 7, 16);
        col->setSpacing(8);
        col->addWidget(logoRow(pal, false), 0, Qt::AlignHCenter);
        col->addSpacing(12);
        if (m_onCreate) {
            col->addWidget(new CreateSquare(pal, m_onCreate, createText), 0, Qt::AlignHCenter);
            col->addSpacing(12);
        }
        for (const Dest &d : kDests)
            col->addWidget(new PillItem(pal, d, d.destination == current, false, navigateTo(d.destination)));
        col->addStretch(1);
        col->addWidget(new RailAccount(pal, sheet), 0, Qt::AlignHCenter);
        m_nav = panel;
        break;
    }
    case Layout::bottom: {
        auto *panel = new NavPanel(pal, true, this);
        panel->setObjectName(QStringLiteral("bottomBar"));
        auto *row = new QHBoxLayout(panel);
        // The 1 at the top keeps the items clear of the hairline, which this panel has on its
        // upper edge.
        row->setContentsMargins(0, 1, 0, 0);
        row->setSpacing(0);
        // Equal stretch shares the width evenly: 400 px give each of the four items 100. This
        // layout has no account entry of its own.
        for (const Dest &d : kDests)
            row->addWidget(new PillItem(pal, d, d.destination == current, true, navigateTo(d.destination)), 1);
        m_nav = panel;
        // A child of the shell and not of the panel, because it floats over the body, outside the
        // bar.
        if (m_onCreate)
            m_fab = new CreateFab(pal, m_onCreate, this);
        break;
    }
    }
    // Widgets added to a parent that is already visible stay hidden until they are shown
    // explicitly.
    m_nav->show();
    if (m_fab)
        m_fab->show();
    arrange();
}

// Sets the geometry for the layout in m_layout and changes nothing else. It needs the navigation
// built by choose(), which is its only caller.
void AppShell::arrange()
{
    const int w = width();
    const int h = height();
    switch (m_layout) {
    case Layout::sidebar:
        m_nav->setGeometry(0, 0, sidebarWidth, h);
        // The body gets what the navigation leaves, and a width of 0 instead of a negative one
        // when the shell is narrower than the sidebar.
        m_body->setGeometry(sidebarWidth, 0, qMax(0, w - sidebarWidth), h);
        break;
    case Layout::rail:
        m_nav->setGeometry(0, 0, railWidth, h);
        m_body->setGeometry(railWidth, 0, qMax(0, w - railWidth), h);
        break;
    case Layout::bottom:
        m_body->setGeometry(0, 0, w, qMax(0, h - bottomBarHeight));
        m_nav->setGeometry(0, qMax(0, h - bottomBarHeight), w, bottomBarHeight);
        if (m_fab) {
            const QSize s = m_fab->size();
            // Keeps 16 px to the right edge and 16 px above the bar. In a shell 400 px wide, a
            // button of 112 px starts at 400 - 16 - 112 = 272.
            m_fab->move(w - 16 - s.width(), h - bottomBarHeight - 16 - s.height());
            // Body and button are siblings, so the button has to be brought to the front to stay
            // above the page.
            m_fab->raise();
        }
        break;
    }
}

void AppShell::resizeEvent(QResizeEvent *)
{
    choose(false);
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is certain only once the shell is shown, and may differ at a later show if the
    // shell was moved to another one. The filter is then taken off the old window, so that its
    // resizes no longer reach this shell.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        // A shell that is itself the window needs no filter, as its own resizeEvent() already
        // covers that case.
        if (m_watchedWindow && m_watchedWindow != this)
            m_watchedWindow->installEventFilter(this);
    }
    // Chooses again, since the width may have been another one when the shell was last laid out.
    choose(false);
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The window's width can cross a breakpoint without a resize of the shell itself, which
    // resizeEvent() would then miss.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        choose(false);
    // The event is only observed; passing it to the base class lets the window handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void AppShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the area behind the body, which shows wherever the page paints no background of its
    // own.
    p.fillRect(rect(), m_palette.background);
}
