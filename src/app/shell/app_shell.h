#pragma once

// The frame of the four top-level screens of a signed-in member (home, the
// assistant, tasks, settings) and the routines they share: going to another
// destination, signing out, the open-task count, a person's initials, the
// member's avatar and the account sheet.
//
// Each of the four screens builds its content and hands it to an AppShell,
// which puts one of three navigation layouts around it, chosen from the
// window's width: a sidebar from 1,100 px (never on railOnly screens), a
// rail from 850 px, a bottom bar below that.

#include "guest/guest_ui/guest_palette.h"
#include "models/label_model.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class GuestPrimaryButton;

enum class AppDestination { home, ask, tasks, settings };

class AppShell : public QWidget {
    Q_OBJECT
public:
    enum class Layout { sidebar, rail, bottom };

    static constexpr int sidebarFromWidth = 1100;
    static constexpr int railFromWidth = 850;
    static constexpr int sidebarWidth = 252;
    static constexpr int railWidth = 88;
    static constexpr int bottomBarHeight = 66;

    // `body` is taken over. `onCreate` absent: no create control in any
    // layout; `createLabel` empty: the shell's "new_document" text.
    AppShell(AppDestination destination, QWidget *body, std::function<void()> onSettingsChanged,
             std::function<void()> onCreate = {}, const QString &createLabel = {}, bool railOnly = false,
             QWidget *parent = nullptr);

    // The layout for a window `width` logical pixels wide.
    static Layout layoutFor(int width, bool railOnly);

    Layout currentLayout() const { return m_layout; }
    AppDestination destination() const { return m_destination; }
    QWidget *body() const { return m_body; }
    // The navigation part now shown (sidebar, rail or bottom bar) and the
    // floating create button of the bottom layout (null when none).
    QWidget *navigationWidget() const { return m_nav; }
    QWidget *createFab() const { return m_fab; }

    // Builds the frame again from the session store and the current design
    // (after a change of language or design).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(bool force);
    void arrange();
    int windowWidth() const;

    AppDestination m_destination;
    QWidget *m_body;
    std::function<void()> m_onSettingsChanged;
    std::function<void()> m_onCreate;
    QString m_createLabel;
    bool m_railOnly;
    Layout m_layout = Layout::bottom;
    bool m_built = false;
    GuestPalette m_palette;
    QWidget *m_nav = nullptr;
    QWidget *m_fab = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

// The count of open tasks on the tasks destination; it follows the store's
// task list and current member by itself and takes no space at 0. A read of
// the tasks that fails leaves the list held, so the count stays; with none
// held it shows nothing, and the screen that read them tells why.
class AppTaskBadge : public QWidget {
    Q_OBJECT
public:
    AppTaskBadge(const GuestPalette &palette, bool compact, QWidget *parent = nullptr);
    // "" while hidden, else the count, or "99+" from 100.
    QString text() const { return m_text; }
    bool isCompact() const { return m_compact; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();

    GuestPalette m_palette;
    bool m_compact;
    QString m_text;
};

// The current member's picture, or the initials on a gradient disc.
class AppAvatar : public QWidget {
    Q_OBJECT
public:
    AppAvatar(const GuestPalette &palette, int size, QWidget *parent = nullptr);
    // The stored-file key shown (thumbnail, else full image); "" when the
    // initials are drawn.
    QString imageKey() const { return m_key; }
    QString initials() const { return m_initials; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    int m_size;
    QString m_key;
    QString m_initials;
    QWidget *m_image = nullptr;
};

// A circular avatar button for a screen's own header: opens the account sheet
// (a click, Space, Enter or a screen reader's "Press").
class AppAccountButton : public QAbstractButton {
    Q_OBJECT
public:
    AppAccountButton(const GuestPalette &palette, int size, std::function<void()> onSettingsChanged,
                     QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    int m_size;
    std::function<void()> m_onSettingsChanged;
};

// Replaces the whole navigation stack with the screen of `target` (250 ms)
// unless it is `current`.
void appNavigate(AppDestination target, AppDestination current);

// Asks to confirm the sign-out; returns at once.
void appLogout();

// The open tasks assigned to the current member.
int appOpenTasksCount();

// One or two upper-case characters of a person's name, or "?".
QString appInitials(const QString &name);

// Opens the account sheet over `context`'s window; completes when it closes.
QCoro::Task<void> showAppAccountSheet(QWidget *context, std::function<void()> onSettingsChanged);

// The frame's label tables (the same keys in the same order) and lookup.
const QList<LabelModel> &shellLabelsEN();
const QList<LabelModel> &shellLabelsFR();
const QList<LabelModel> &shellLabelsES();
QString shellT(const QString &key);

// The background of the sidebar, rail and bottom bar.
QColor appNavBackground(const GuestPalette &palette);
