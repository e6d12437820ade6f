#pragma once

// The settings and administration home: a menu of sections in groups (my
// account, family, help and support, advanced) with the signed-in member's
// card above it and a log-out tile below, and the page of the chosen
// section. From a body 900 px wide the menu is a 300 px column beside the
// section; below that the menu is a list of its own and a section replaces
// it, with a back button to the list.

#include "models/label_model.h"
#include "ui_base/navigation.h"
#include "ui_base/queued_call.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <optional>

class AppShell;
class QVBoxLayout;

class AdminPage : public Page {
    Q_OBJECT
public:
    // The body width from which the menu and the section sit side by side.
    static constexpr int wideFrom = 900;
    static constexpr int menuWidth = 300;
    static constexpr int crossFadeMs = 220;

    // `section`: the key of the section to open first ("family" or
    // "settings"); taken only when that section is visible to the member.
    explicit AdminPage(const QString &section = {}, QWidget *parent = nullptr);

    // The section asked for at opening, or empty.
    QString section() const { return m_section; }
    AppShell *shell() const { return m_shell; }

    // Whether the signed-in member is an administrator, read once.
    bool isAdmin() const;
    // The heading keys of the visible groups and the keys of the visible
    // sections, in menu order; worked out once.
    QStringList visibleGroupKeys() const;
    QStringList visibleSectionKeys() const;
    std::optional<QString> selectedKey() const { return m_selected; }
    // The section the wide layout shows: the selected one, else the first.
    QString currentKey() const;
    bool isWide() const { return m_wide; }
    // The page of the section shown, if any.
    QWidget *sectionPage() const { return m_sectionPage; }
    QString sectionPageKey() const { return m_sectionPageKey; }

    // The actions, as the controls run them.
    void select(const QString &key);
    void clearSelection();
    void editMyAccount();
    // What a section's Back does, from its page `section`: the menu (narrow)
    // or the first section (wide) in place of it, so that its page goes. A
    // section shown alone leaves its navigator's top route.
    static void leaveSection(QWidget *section);

    bool canPop() const override;
    void backRefused() override;

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language, else the design kit's common labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Section {
        QString key;
        QString icon;
        bool adminOnly;
    };
    struct Group {
        QString labelKey;
        QList<Section> sections;
    };
    static const QList<Group> &menu();
    const QList<Group> &groups() const;
    std::optional<Section> sectionOf(const QString &key) const;

    QWidget *pageFor(const QString &key);
    // Keeps the page of `key`, made afresh when another section's page was shown.
    QWidget *takeSectionPage(const QString &key);
    void rebuild();
    void relayout(bool fade);
    // The views built again for the body's size once the page shows, when
    // that size changed while it was covered.
    void relayoutShown();
    // Whether the keyboard focus is on a control of the views that only the
    // keyboard reaches (a menu entry, the back tile).
    bool keyboardOnView() const;
    // After a choice has drawn the views again: the focus goes to the
    // control of that name rather than where Qt moved it when the old views
    // went (the shell's first item), with its ring when the choice came from
    // the keyboard.
    void focusInView(const QString &name, bool byKeyboard);

    QWidget *buildWide();
    QWidget *buildNarrowHome();
    QWidget *buildNarrowSection();
    QWidget *accountCard(int avatarSize);
    QWidget *logoutTile();
    QWidget *groupHeading(const QString &key);
    QWidget *menuRow(const Section &section, bool wide);
    QWidget *sectionHeader(const Section &section);

    QString m_section;
    AppShell *m_shell = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_sectionPage;
    QString m_sectionPageKey;
    std::optional<QString> m_selected;
    bool m_wide = false;
    bool m_laidOut = false;
    mutable std::optional<bool> m_admin;
    mutable std::optional<QList<Group>> m_groups;
    QueuedCall m_relayoutShown{this, [this] { relayoutShown(); }};
};
