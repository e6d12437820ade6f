/*
 * Shows the settings screen as a menu beside the open section on a wide body, and as either the
 * menu or one section on a narrow one. A resize across wideFrom, a menu choice, a way back and a
 * change of language or design all end in relayout(), which throws the shown view away and builds
 * a new one. The section's own page is held apart from that view and moved into the next one, so
 * what the user was doing in it survives a redraw. The choice lives in m_selected: when it is
 * empty, a wide body opens the first visible section and a narrow one shows the menu. The user's
 * role and the menu filtered by it are worked out on first use and then kept in the page.
 */
#include "app/admin/admin_page.h"

#include "app/admin/admin_contact_us.h"
#include "app/admin/admin_entities.h"
#include "app/admin/admin_family.h"
#include "app/admin/admin_help.h"
#include "app/admin/admin_inheritace_page.h"
#include "app/admin/admin_key_page.h"
#include "app/admin/admin_logs.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/member_edit_page.h"
#include "app/admin/settings_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "ui_base/motion.h"
#include "widgets/kept_focus.h"
#include "widgets/list_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A plain box painted with one fill, an optional rounded outline, and an
// optional line on its right edge.
class AdminFillBox : public QWidget {
public:
    // With rightLineOnly the radius is ignored and the line is one pixel wide on the right edge.
    // Otherwise the line is an outline around the rounded box, and an invalid colour, such as
    // QColor(), leaves it out.
    AdminFillBox(const QColor &fill, const QColor &line, qreal radius, bool rightLineOnly, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_line(line), m_radius(radius), m_rightLine(rightLineOnly)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_rightLine) {
            p.fillRect(rect(), m_fill);
            // The last pixel column: a box 300 wide gets its line at x = 299. Content must leave a
            // right margin of 1 or it covers the line.
            p.fillRect(QRect(width() - 1, 0, 1, height()), m_line);
            return;
        }
        p.setPen(m_line.isValid() ? QPen(m_line, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        // A one-pixel pen is centred on the path, so the half-pixel inset puts the outline on
        // whole pixels inside the widget instead of blurring it over two and clipping the outer
        // half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_line;
    qreal m_radius;
    bool m_rightLine;
};

// The icon of a section in a tinted rounded square.
QWidget *iconSquare(const GuestPalette &pal, const QString &icon, int side, int iconPx)
{
    QColor tint = pal.accent;
    tint.setAlphaF(0.14);
    // Created without a parent; the layout the caller adds it to takes ownership. The invalid line
    // colour means no outline.
    auto *box = new AdminFillBox(tint, QColor(), 10, false);
    box->setFixedSize(side, side);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new GuestTintedIcon(adminIcon(icon), iconPx, pal.accent), 0, Qt::AlignCenter);
    return box;
}

// The colour comes by value, so the palette entry passed in keeps its own alpha.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace

// ------------------------------------------------------------------ labels

const QList<LabelModel> &AdminPage::labelsEN()
{
    // Built on the first call and kept, so the returned reference stays valid. A section needs two
    // rows here, its key for the title and "d_" plus its key for the description; a group needs
    // its "grp_" key. The keys must match those in menu() and be repeated in the French and
    // Spanish tables.
    static const QList<LabelModel> rows = labelRows({
        {"page_title", "Settings"},
        {"page_subtitle", "Your account, your family and help, in one place"},
        {"role_admin", "Family administrator"},
        {"role_member", "Family member"},
        {"admin_only", "Administrators only"},
        {"logout", "Log out"},
        {"grp_account", "My account"},
        {"grp_family", "Family"},
        {"grp_support", "Help & support"},
        {"grp_advanced", "Advanced"},
        {"settings", "Preferences"},
        {"yourkey", "Your personal key"},
        {"family", "Family members"},
        {"inheritance", "Inheritance"},
        {"lists", "Lists"},
        {"help", "Help"},
        {"contactus", "Contact us"},
        {"logs", "Activity log"},
        {"d_settings", "Language, date format, theme and colours, account deletion"},
        {"d_yourkey", "The key that encrypts your sensitive data"},
        {"d_family", "Invite and manage the members of your family"},
        {"d_inheritance", "Inheritance keys: keep access to the family vault after you are gone"},
        {"d_lists", "People, categories and locations used to sort documents"},
        {"d_help", "Guides and answers to common questions"},
        {"d_contactus", "Write to the Hearthbox team"},
        {"d_logs", "What has been done in the family account"},
    });
    return rows;
}

const QList<LabelModel> &AdminPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"page_title", "Réglages"},
        {"page_subtitle", "Votre compte, votre famille et l'aide, au même endroit"},
        {"role_admin", "Administrateur de la famille"},
        {"role_member", "Membre de la famille"},
        {"admin_only", "Réservé aux administrateurs"},
        {"logout", "Se déconnecter"},
        {"grp_account", "Mon compte"},
        {"grp_family", "Famille"},
        {"grp_support", "Aide et assistance"},
        {"grp_advanced", "Avancé"},
        {"settings", "Préférences"},
        {"yourkey", "Votre clé personnelle"},
        {"family", "Membres de la famille"},
        {"inheritance", "Héritage"},
        {"lists", "Listes"},
        {"help", "Aide"},
        {"contactus", "Nous contacter"},
        {"logs", "Journal d'activité"},
        {"d_settings", "Langue, format de date, thème et couleurs, suppression du compte"},
        {"d_yourkey", "La clé qui chiffre vos données sensibles"},
        {"d_family", "Invitez et gérez les membres de votre famille"},
        {"d_inheritance", "Clés d'héritage\u00A0: garder l'accès au coffre familial après votre départ"},
        {"d_lists", "Personnes, catégories et lieux qui servent à classer les documents"},
        {"d_help", "Guides et réponses aux questions fréquentes"},
        {"d_contactus", "Écrire à l'équipe Hearthbox"},
        {"d_logs", "Ce qui a été fait dans le compte de la famille"},
    });
    return rows;
}

const QList<LabelModel> &AdminPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"page_title", "Ajustes"},
        {"page_subtitle", "Tu cuenta, tu familia y la ayuda, en un solo lugar"},
        {"role_admin", "Administrador de la familia"},
        {"role_member", "Miembro de la familia"},
        {"admin_only", "Solo administradores"},
        {"logout", "Cerrar sesión"},
        {"grp_account", "Mi cuenta"},
        {"grp_family", "Familia"},
        {"grp_support", "Ayuda y soporte"},
        {"grp_advanced", "Avanzado"},
        {"settings", "Preferencias"},
        {"yourkey", "Tu clave personal"},
        {"family", "Miembros de la familia"},
        {"inheritance", "Herencia"},
        {"lists", "Listas"},
        {"help", "Ayuda"},
        {"contactus", "Contáctanos"},
        {"logs", "Registro de actividad"},
        {"d_settings", "Idioma, formato de fecha, tema y colores, eliminación de la cuenta"},
        {"d_yourkey", "La clave que cifra tus datos sensibles"},
        {"d_family", "Invita y gestiona a los miembros de tu familia"},
        {"d_inheritance", "Claves de herencia: conservar el acceso a la bóveda familiar cuando ya no estés"},
        {"d_lists", "Personas, categorías y lugares para ordenar los documentos"},
        {"d_help", "Guías y respuestas a las preguntas frecuentes"},
        {"d_contactus", "Escribir al equipo de Hearthbox"},
        {"d_logs", "Lo que se ha hecho en la cuenta de la familia"},
    });
    return rows;
}

// Texts are fetched while a view is being built and are not bound to its labels, so a language
// change appears only once rebuild() has made the view again.
QString AdminPage::t(const QString &key)
{
    return guestScreenT(key, labelsEN(), labelsFR(), labelsES());
}

// ------------------------------------------------------------------ menu

const QList<AdminPage::Group> &AdminPage::menu()
{
    // Each section gives its key, its icon and whether it is for administrators only. The key does
    // several jobs: label key, suffix of the "entry_" and "page_" object names, and the argument
    // of pageFor(), where a new section needs its own branch. The order matters too, since the
    // first visible section is the one a wide page opens by default.
    static const QList<Group> table = {
        {QStringLiteral("grp_account"),
         {{QStringLiteral("settings"), QStringLiteral("tune"), false},
          {QStringLiteral("yourkey"), QStringLiteral("key"), false}}},
        {QStringLiteral("grp_family"),
         {{QStringLiteral("family"), QStringLiteral("family"), false},
          {QStringLiteral("inheritance"), QStringLiteral("real_estate"), true},
          {QStringLiteral("lists"), QStringLiteral("label"), true}}},
        {QStringLiteral("grp_support"),
         {{QStringLiteral("help"), QStringLiteral("help"), false},
          {QStringLiteral("contactus"), QStringLiteral("mail"), false}}},
        {QStringLiteral("grp_advanced"), {{QStringLiteral("logs"), QStringLiteral("history"), true}}},
    };
    return table;
}

bool AdminPage::isAdmin() const
{
    // The store is asked on the first call, which the constructor may already cause, and the
    // answer is reused from then on, so the menu and the role pill agree with each other.
    if (!m_admin)
        m_admin = MemoryDataProvider::instance().isCurrentUserAdmin();
    return *m_admin;
}

const QList<AdminPage::Group> &AdminPage::groups() const
{
    // Filters menu() once and keeps the result, so the returned reference lives as long as the
    // page. For a member who is no administrator, "grp_family" shrinks from three sections to
    // "family" alone, and "grp_advanced", whose one section is for administrators, disappears.
    if (!m_groups) {
        QList<Group> shown;
        for (const Group &g : menu()) {
            Group visible{g.labelKey, {}};
            for (const Section &s : g.sections)
                if (!s.adminOnly || isAdmin())
                    visible.sections.append(s);
            // A group left without sections is dropped, so no heading stands above an empty list.
            if (!visible.sections.isEmpty())
                shown.append(visible);
        }
        m_groups = shown;
    }
    return *m_groups;
}

QStringList AdminPage::visibleGroupKeys() const
{
    QStringList keys;
    for (const Group &g : groups())
        keys.append(g.labelKey);
    return keys;
}

QStringList AdminPage::visibleSectionKeys() const
{
    // In menu order. A member who is no administrator gets settings, yourkey, family, help,
    // contactus.
    QStringList keys;
    for (const Group &g : groups())
        for (const Section &s : g.sections)
            keys.append(s.key);
    return keys;
}

std::optional<AdminPage::Section> AdminPage::sectionOf(const QString &key) const
{
    // Searches the visible groups, not menu(), so a section hidden from this user is not found
    // even if its key is right. The result is a copy.
    for (const Group &g : groups())
        for (const Section &s : g.sections)
            if (s.key == key)
                return s;
    return std::nullopt;
}

QString AdminPage::currentKey() const
{
    const QStringList keys = visibleSectionKeys();
    // A selection that is not visible counts as none. Without a valid selection the first visible
    // key is returned, "settings" with the present menu, or an empty string if the list were
    // empty.
    if (m_selected && keys.contains(*m_selected))
        return *m_selected;
    return keys.value(0);
}

// ------------------------------------------------------------------ page

AdminPage::AdminPage(const QString &section, QWidget *parent) : Page(parent), m_section(section)
{
    setObjectName(QStringLiteral("AdminPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An unknown or hidden section is ignored without notice: the page then opens as if no section
    // had been asked for.
    if (!section.isEmpty() && visibleSectionKeys().contains(section))
        m_selected = section;

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("adminBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The body is watched, not the page, because the shell's own parts take room and the width
    // left for the body decides the layout. No view exists yet at this point; the body's first
    // resize builds it.
    m_body->installEventFilter(this);
    // The account sheet's display settings, and the store's language and
    // design, redraw the frame and the menu; the section's page stays.
    m_shell = new AppShell(AppDestination::settings, m_body, [this] { rebuild(); }, {}, {}, true);
    layout->addWidget(m_shell);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    // The store is a shared instance, so the page is passed as the context object: Qt then drops
    // the connection when the page is destroyed, and the lambda cannot run on a dead page.
    connect(&store, &MemoryDataProvider::languageChanged, this, [this] { rebuild(); });
    connect(&store, &MemoryDataProvider::designIndexChanged, this, [this] { rebuild(); });
}

void AdminPage::relayoutShown()
{
    // Time has passed since this was scheduled, so both conditions are checked again: the page may
    // be covered once more, or the width may be back on the side of wideFrom that the current view
    // was built for.
    if (!m_body->isVisible() || (m_body->width() >= wideFrom) == m_wide)
        return;
    // The focus must be recorded before relayout() replaces the view that holds it; by the time it
    // is restored, m_view is the new view.
    const KeptFocus focus = KeptFocus::of(m_view);
    relayout(false);
    focus.restoreIn(m_view);
}

void AdminPage::rebuild()
{
    // The views are rebuilt even when the width mode is unchanged, because texts and colours are
    // read during building. There is no fade, since the user has not moved anywhere.
    m_shell->rebuild();
    relayout(false);
}

bool AdminPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        // m_wide still holds the mode of the last layout, so comparing the two finds a crossing of
        // wideFrom. Resizes that stay on one side build nothing and leave the work to the layouts;
        // the very first one builds the view even if the body is hidden.
        const bool wide = m_body->width() >= wideFrom;
        // A size that changed while another page covered this one arrives
        // while the page is showing again: views built in the middle of
        // that show were never drawn. They are built once it has shown.
        if (m_laidOut && wide != m_wide && !m_body->isVisible())
            m_relayoutShown.schedule();
        else if (!m_laidOut || wide != m_wide)
            relayout(false);
    }
    // The event is observed, not consumed, so the body and its layout still handle the resize.
    return Page::eventFilter(watched, event);
}

QWidget *AdminPage::pageFor(const QString &key)
{
    // The final branch serves "contactus" and would also catch a key that has no branch of its
    // own. The page is returned without a parent; takeSectionPage() stores it and the view being
    // built adopts it.
    QWidget *page = nullptr;
    if (key == u"settings")
        page = new SettingsPage();
    else if (key == u"yourkey")
        page = new AdminKeyPage(true);
    else if (key == u"family")
        page = new AdminFamily();
    else if (key == u"inheritance")
        page = new AdminInheritacePage();
    else if (key == u"lists")
        page = new AdminEntities();
    else if (key == u"help")
        page = new AdminHelp(std::nullopt, false);
    else if (key == u"logs")
        page = new AdminLogs();
    else
        page = new AdminContactUs();
    page->setObjectName(QStringLiteral("page_") + key);
    return page;
}

QWidget *AdminPage::takeSectionPage(const QString &key)
{
    // The same key gives back the page already open, with its scroll position and unsaved input,
    // which is what lets relayout() redraw around it. For another key the old page is deleted
    // later rather than at once, because the call can come from one of its own handlers, by way of
    // leaveSection().
    if (!m_sectionPage || m_sectionPageKey != key) {
        if (m_sectionPage) {
            m_sectionPage->hide();
            m_sectionPage->deleteLater();
        }
        m_sectionPage = pageFor(key);
        m_sectionPageKey = key;
    }
    return m_sectionPage;
}

void AdminPage::select(const QString &key)
{
    // Read before relayout(), which replaces the view holding the focused widget.
    const bool byKeyboard = keyboardOnView();
    m_selected = key;
    // The argument is evaluated with the old mode: a narrow page fades from the menu to the
    // section, while a wide one keeps its menu in place and does not fade.
    relayout(!m_wide);
    // Wide: the chosen entry keeps the focus; narrow: the section's back tile.
    focusInView(m_wide ? QStringLiteral("entry_") + key : QStringLiteral("sectionBack"), byKeyboard);
}

void AdminPage::clearSelection()
{
    const bool byKeyboard = keyboardOnView();
    // Remembered before the reset so that a narrow page can focus the entry just left: coming back
    // from "logs" focuses "entry_logs". A wide page falls back to the first section and focuses
    // that entry instead.
    const QString left = m_selected.value_or(currentKey());
    m_selected.reset();
    relayout(!m_wide);
    focusInView(QStringLiteral("entry_") + (m_wide ? currentKey() : left), byKeyboard);
}

void AdminPage::leaveSection(QWidget *section)
{
    // Climbs from the section to the nearest AdminPage around it. Inside one, leaving means
    // clearing the selection; a section opened as a route of its own finds none and is popped from
    // its navigator instead.
    for (QWidget *w = section; w; w = w->parentWidget())
        if (auto *admin = qobject_cast<AdminPage *>(w)) {
            admin->clearSelection();
            return;
        }
    if (Navigator *nav = Navigator::of(section))
        nav->pop();
}

bool AdminPage::keyboardOnView() const
{
    const QWidget *focused = QApplication::focusWidget();
    // A focused widget that does not accept focus by click is taken to have been reached with the
    // keyboard. One that does, such as a text field, tells nothing and counts as not by keyboard.
    return focused && m_view && m_view->isAncestorOf(focused) && !(focused->focusPolicy() & Qt::ClickFocus);
}

void AdminPage::focusInView(const QString &name, bool byKeyboard)
{
    if (!m_view)
        return;
    // Targets are found by object name, so renaming "entry_..." or "sectionBack" where they are
    // built breaks the focus handling silently: a name that is not found leaves the focus as it
    // is. The reason passed on lets the target tell keyboard use from the rest.
    if (QWidget *target = m_view->findChild<QWidget *>(name))
        target->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool AdminPage::canPop() const
{
    // A section open on a narrow page counts as a step inside this page, so going back must close
    // it first. On a wide page the selection is no such step and the page can be popped.
    return m_wide || !m_selected;
}

void AdminPage::backRefused()
{
    clearSelection();
}

void AdminPage::keyPressEvent(QKeyEvent *event)
{
    // The menu is the only route, which the navigator's back keys leave
    // alone: an open section on a narrow page takes them here (a showing
    // notice still closes first).
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Plain Escape or Back, or Alt+Left. The modifiers must match exactly, so Shift+Escape is not
    // a back key.
    const bool backKey = ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && mods == Qt::NoModifier)
        || (event->key() == Qt::Key_Left && mods == Qt::AltModifier);
    Navigator *nav = Navigator::of(this);
    // The page must be on top, so that a key reaching it while another route covers it does not
    // close the section underneath. When one of the conditions fails, the key takes the normal
    // path below.
    if (backKey && !canPop() && nav && nav->isOnTop(this) && !nav->isNoticeShown()) {
        backRefused();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void AdminPage::editMyAccount()
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    // A copy, so the editor starts from a fixed state even if the store's user changes in the
    // meantime. An empty key means there is no account to edit.
    const UserModel user = store.currentUser();
    if (user.keyUser.isEmpty())
        return;
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    QPointer<AdminPage> self(this);
    auto *editor = new MemberEditPage(user, store.getFamilyMember(user.keyUser));
    // The pointers are passed as parameters and not captured: parameters are copied into the
    // coroutine's frame, whereas the lambda object, with its captures, is gone at the end of this
    // statement while the coroutine still waits. The task can be dropped because a QCoro task
    // starts at once and runs on without its handle.
    [](QPointer<AdminPage> self, QPointer<Navigator> nav, MemberEditPage *editor) -> QCoro::Task<void> {
        co_await nav->push<bool>(editor);
        // The page may have been destroyed while the editor was open, hence the check. The result
        // of the editor is not looked at; the account card is redrawn either way.
        if (self)
            self->rebuild();
    }(self, nav, editor);
}

void AdminPage::relayout(bool fade)
{
    // Set first, because callers such as select() read m_wide after this call to decide where the
    // focus goes.
    m_wide = m_body->width() >= wideFrom;
    m_laidOut = true;
    // The section's page outlives the views around it.
    if (m_sectionPage)
        m_sectionPage->setParent(nullptr);
    // Deleted later, not now: the call often comes from a click on a row or tile inside this very
    // view. The section's page has to be detached before this, or it would be destroyed along with
    // its old parent.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    QWidget *view = nullptr;
    if (m_wide)
        view = buildWide();
    else if (m_selected && sectionOf(*m_selected))
        view = buildNarrowSection();
    else {
        // The menu alone shows no section, so the page is dropped and the next opening builds a
        // fresh one. This also happens when a wide page showing its default section becomes
        // narrow, as m_selected is empty then. The key is cleared along with the pointer to keep
        // the two in step.
        if (m_sectionPage) {
            m_sectionPage->deleteLater();
            m_sectionPage = nullptr;
            m_sectionPageKey.clear();
        }
        view = buildNarrowHome();
    }
    m_view = view;
    m_bodyLayout->addWidget(view);
    // Shown only after it has joined the body's layout; a widget shown without a parent would open
    // as a window of its own.
    view->show();
    // setParent() hides a widget, so the page moved into the new view has to be shown again
    // explicitly.
    if (m_sectionPage)
        m_sectionPage->show();
    // A duration of 0 skips the effect, and the view appears at full opacity straight away.
    if (fade && Motion::duration(crossFadeMs) > 0) {
        auto *effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(0);
        view->setGraphicsEffect(effect);
        // The effect and the animation belong to the view, so a relayout() in the middle of a fade
        // takes them away with it.
        auto *anim = new QPropertyAnimation(effect, "opacity", view);
        anim->setDuration(Motion::duration(crossFadeMs));
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        // Removing the effect also deletes it. If it stayed, the whole view would go on being
        // painted through an off-screen image at full opacity.
        connect(anim, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// ------------------------------------------------------------------ views

QWidget *AdminPage::accountCard(int avatarSize)
{
    const GuestPalette pal = guestPalette();
    const UserModel &user = MemoryDataProvider::instance().currentUser();
    const QString name = user.name.isEmpty() ? QStringLiteral("—") : user.name;
    auto *card = new AdminTapBox(pal, name, [this] { editMyAccount(); }, 14);
    card->setObjectName(QStringLiteral("accountCard"));
    card->setFill(withAlpha(pal.accent, 0.07), withAlpha(pal.accent, 0.22));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new AppAvatar(pal, avatarSize), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    // The avatar size selects the variant: 40 in the wide menu gives a 15-point-style name, 50 on
    // the narrow home gives 17.
    auto *nameText = new GuestText(name, guestFont(avatarSize > 44 ? 17 : 15, 700), pal.text);
    nameText->setObjectName(QStringLiteral("accountName"));
    nameText->setMaxLines(1);
    texts->addWidget(nameText);
    auto *role = new AdminPill(isAdmin() ? t(QStringLiteral("role_admin")) : t(QStringLiteral("role_member")),
                               pal.accent);
    role->setObjectName(QStringLiteral("accountRole"));
    texts->addWidget(role, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("edit")), 18, pal.textMuted), 0, Qt::AlignVCenter);
    // Called once the card's texts and icons are in place, so that a press on them counts as a
    // press on the card.
    card->passPointerThrough();
    return card;
}

QWidget *AdminPage::logoutTile()
{
    const GuestPalette pal = guestPalette();
    const QString label = t(QStringLiteral("logout"));
    // The same label serves the tile and its text; the lambda captures nothing, so it does not
    // depend on the page.
    auto *tile = new AdminTapBox(pal, label, [] { appLogout(); }, 12);
    tile->setObjectName(QStringLiteral("logoutTile"));
    tile->setFill(withAlpha(pal.error, 0.07), withAlpha(pal.error, 0.25));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("logout")), 20, pal.error));
    auto *text = new GuestText(label, guestFont(15, 600), pal.error);
    text->setMaxLines(1);
    row->addWidget(text, 1);
    tile->passPointerThrough();
    return tile;
}

QWidget *AdminPage::groupHeading(const QString &key)
{
    const GuestPalette pal = guestPalette();
    // The translated text is put in capitals, "Avancé" becoming "AVANCÉ", while the object name
    // keeps the raw key and so stays the same in each language.
    QLabel *label = guestTextLabel(t(key).toUpper(), guestFont(12, 700, 0.8), pal.textMuted);
    label->setObjectName(QStringLiteral("group_") + key);
    return label;
}

QWidget *AdminPage::menuRow(const Section &section, bool wide)
{
    const GuestPalette pal = guestPalette();
    const QString title = t(section.key);
    // Only the wide menu marks an entry as current: the narrow menu is shown when no section is
    // open, yet currentKey() would still name the first one.
    const bool current = wide && section.key == currentKey();
    // The key is copied into the lambda, since `section` is a reference and the row outlives this
    // call.
    auto *row = new AdminTapBox(pal, title, [this, key = section.key] { select(key); }, 10);
    row->setObjectName(QStringLiteral("entry_") + section.key);
    row->setProperty("current", current);
    if (current)
        row->setFill(withAlpha(pal.accent, 0.14), withAlpha(pal.accent, 0.30));
    auto *line = new QHBoxLayout(row);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto *titleLabel = new GuestText(title, guestFont(wide ? 14.5 : 15, current ? 700 : 500),
                                     current ? pal.accent : pal.text);
    titleLabel->setObjectName(QStringLiteral("entryTitle"));
    titleLabel->setMaxLines(1);
    titleLine->addWidget(titleLabel);
    // Rows for administrators reach only administrators, so the shield tells them that other
    // members do not see this entry.
    if (section.adminOnly) {
        auto *shield = new GuestTintedIcon(adminIcon(QStringLiteral("admin_shield")), 14, pal.textMuted);
        shield->setObjectName(QStringLiteral("adminOnly"));
        shield->setToolTip(t(QStringLiteral("admin_only")));
        titleLine->addWidget(shield, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    if (wide) {
        line->setContentsMargins(10, 8, 10, 8);
        line->addWidget(new GuestTintedIcon(adminIcon(section.icon), 20, current ? pal.accent : pal.textMuted),
                        0, Qt::AlignVCenter);
        line->addLayout(texts, 1);
    } else {
        line->setContentsMargins(14, 12, 12, 12);
        line->addWidget(iconSquare(pal, section.icon, 40, 20), 0, Qt::AlignVCenter);
        auto *desc = new GuestText(t(QStringLiteral("d_") + section.key), guestFont(13, 400), pal.textMuted);
        desc->setMaxLines(2);
        texts->addWidget(desc);
        line->addLayout(texts, 1);
        line->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("chevron_right")), 18, pal.textSoft), 0,
                        Qt::AlignVCenter);
    }
    // Has to come before the shield gets its mouse events back below; in the other order the
    // shield would be made transparent again.
    row->passPointerThrough();
    // The shield's tooltip needs the pointer.
    if (QWidget *shield = row->findChild<QWidget *>(QStringLiteral("adminOnly")))
        shield->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return row;
}

QWidget *AdminPage::sectionHeader(const Section &section)
{
    const GuestPalette pal = guestPalette();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(iconSquare(pal, section.icon, 44, 22), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = guestTextLabel(t(section.key), guestFont(20, 800), pal.text);
    title->setObjectName(QStringLiteral("sectionTitle"));
    texts->addWidget(title);
    auto *desc = new GuestText(t(QStringLiteral("d_") + section.key), guestFont(13.5, 400), pal.textMuted);
    desc->setObjectName(QStringLiteral("sectionDescription"));
    desc->setMaxLines(1);
    texts->addWidget(desc);
    row->addLayout(texts, 1);
    return header;
}

QWidget *AdminPage::buildWide()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("adminWide"));
    auto *split = new QHBoxLayout(view);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto *menuBox = new AdminFillBox(withAlpha(pal.card, 0.6), pal.line, 0, true);
    menuBox->setObjectName(QStringLiteral("adminMenu"));
    menuBox->setFixedWidth(menuWidth);
    auto *menuLayout = new QVBoxLayout(menuBox);
    // The right margin of 1 keeps the scroll area off the line that the box paints in its last
    // pixel column.
    menuLayout->setContentsMargins(0, 0, 1, 0);
    QScrollArea *scroll = listScrollArea(QStringLiteral("adminMenuScroll"), pal);
    menuLayout->addWidget(scroll);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 22, 16, 18);
    col->setSpacing(6);
    QLabel *title = guestTextLabel(t(QStringLiteral("page_title")), guestFont(24, 800), pal.text);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    col->addSpacing(10);
    col->addWidget(accountCard(40));
    for (const Group &g : groups()) {
        col->addSpacing(14);
        col->addWidget(groupHeading(g.labelKey));
        for (const Section &s : g.sections)
            col->addWidget(menuRow(s, true));
    }
    col->addSpacing(18);
    col->addWidget(logoutTile());
    col->addStretch(1);
    showListContent(scroll, column, 0);
    split->addWidget(menuBox);

    // Goes through currentKey(), so a wide page has a section even when none was chosen. It is
    // empty only if the user sees no section at all, and the panel then stays blank.
    const std::optional<Section> section = sectionOf(currentKey());
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("sectionPanel"));
    auto *pcol = new QVBoxLayout(panel);
    pcol->setContentsMargins(24, 20, 24, 20);
    pcol->setSpacing(16);
    if (section) {
        pcol->addWidget(sectionHeader(*section));
        // Adopts the page that relayout() detached, or a new one if the key changed. The
        // background test below needs the actual page, so it is fetched before the frame is made.
        QWidget *sectionPage = takeSectionPage(section->key);
        // A page that paints its own background (preferences, inheritance,
        // help) would cover the outline's rounded corners and leave loose
        // lines along its edges: it gets no outline and fills the frame.
        const bool ownBackground =
            sectionPage->autoFillBackground() || sectionPage->testAttribute(Qt::WA_OpaquePaintEvent);
        auto *frame = new AdminFillBox(withAlpha(pal.card, 0.35), ownBackground ? QColor() : pal.line, 16, false);
        frame->setObjectName(QStringLiteral("sectionFrame"));
        auto *fl = new QVBoxLayout(frame);
        // One pixel keeps the page inside the painted outline; without an outline the page reaches
        // the frame's edge.
        const int edge = ownBackground ? 0 : 1;
        fl->setContentsMargins(edge, edge, edge, edge);
        fl->addWidget(sectionPage);
        pcol->addWidget(frame, 1);
    }
    split->addWidget(panel, 1);
    return view;
}

QWidget *AdminPage::buildNarrowHome()
{
    const GuestPalette pal = guestPalette();
    QScrollArea *scroll = listScrollArea(QStringLiteral("adminHome"), pal);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 24, 0, 28);
    col->setSpacing(8);
    QLabel *title = guestTextLabel(t(QStringLiteral("page_title")), guestFont(28, 800), pal.text);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    QLabel *subtitle = guestTextLabel(t(QStringLiteral("page_subtitle")), guestFont(14, 400), pal.textMuted);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    col->addWidget(subtitle);
    col->addSpacing(12);
    col->addWidget(accountCard(50));
    for (const Group &g : groups()) {
        col->addSpacing(16);
        col->addWidget(groupHeading(g.labelKey));
        auto *card = new AdminFillBox(pal.card, pal.line, 16, false);
        card->setObjectName(QStringLiteral("groupCard_") + g.labelKey);
        auto *rows = new QVBoxLayout(card);
        // Keeps the rows clear of the card's outline, which their own backgrounds would otherwise
        // paint over.
        rows->setContentsMargins(2, 2, 2, 2);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < g.sections.size(); ++i) {
            if (i > 0) {
                // The right-line mode is used for its plain fill: the rounded mode insets by half
                // a pixel on each side, which would leave a box one pixel high with no height to
                // fill.
                auto *divider = new AdminFillBox(pal.line, pal.line, 0, true);
                divider->setFixedHeight(1);
                rows->addWidget(divider);
            }
            rows->addWidget(menuRow(g.sections[i], false));
        }
        col->addWidget(card);
    }
    col->addSpacing(20);
    col->addWidget(logoutTile());
    col->addStretch(1);
    // A body 599 wide gets side margins of 16, one 600 wide gets 24. The width is read when the
    // view is built.
    const int side = m_body->width() < 600 ? 16 : 24;
    auto *outer = new QWidget;
    auto *ol = new QVBoxLayout(outer);
    ol->setContentsMargins(side, 0, side, 0);
    ol->addWidget(centredColumn(column, 720, QStringLiteral("adminHomeColumn")));
    showListContent(scroll, outer, 0);
    return scroll;
}

QWidget *AdminPage::buildNarrowSection()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("adminSection"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);
    // The tile carries the title of the screen it leads back to, not that of the open section, and
    // does the same as the back keys: it clears the selection.
    const QString label = t(QStringLiteral("page_title"));
    auto *back = new AdminTapBox(pal, label, [this] { clearSelection(); }, 10);
    back->setObjectName(QStringLiteral("sectionBack"));
    auto *row = new QHBoxLayout(back);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("arrow_back")), 20, pal.text));
    auto *backText = new GuestText(label, guestFont(16, 700), pal.text);
    backText->setMaxLines(1);
    row->addWidget(backText);
    back->passPointerThrough();
    col->addWidget(back, 0, Qt::AlignLeft);
    // m_selected must hold a visible section here; relayout() checks that before choosing this
    // view.
    col->addWidget(takeSectionPage(*m_selected), 1);
    return view;
}
