#pragma once

// The frame that the signed-in list screens (home, tasks) share: the scroll
// area with its thin bar, the content column of a bounded width centred in
// it, pull to refresh with the wheel, the search shortcut and the keyboard
// focus the screen takes when it first shows; the centred message that
// stands in place of a list (none found, or none read).

#include <QObject>

#include <functional>

struct GuestPalette;
class QIcon;
class QKeyEvent;
class QScrollArea;
class QWidget;

// A scroll area without a frame or a sideways bar, whose viewport lets the
// frame's background show through, with a thin vertical bar in the muted
// text colour.
QScrollArea *listScrollArea(const QString &objectName, const GuestPalette &palette);

// A transparent widget named `outerName` that holds `inner` at most
// `maxWidth` wide, centred; the sides take what is left.
QWidget *centredColumn(QWidget *inner, int maxWidth, const QString &outerName);

// Puts `content` in `scroll` (the old content is the caller's) and scrolls
// back to `scrollY`. The frame's background shows through the content.
void showListContent(QScrollArea *scroll, QWidget *content, int scrollY);

// A centred message in place of a list, named `name`: an icon, a title
// (named `name` + "Text"), an optional text under it (named `name` +
// "Detail") and a link named `linkName` that runs `onLink`.
QWidget *listMessage(const QString &name, const QIcon &icon, const QString &title, const QString &text,
                     const QString &link, const QString &linkName, std::function<void()> onLink);

// The icon of a list that could not be read (a cloud struck through).
QIcon loadErrorIcon();

// Ctrl+K, or Cmd+K, with no other modifier that counts.
bool isSearchShortcut(const QKeyEvent *event);

// Gives `page` the keyboard focus unless a widget inside it has it, so that
// the search shortcut works without a click.
void takeKeyboardFocus(QWidget *page);

// Pull to refresh: the wheel turned on towards the top while the content
// already shows its top. When the turns add up to `delta` (eighths of a
// degree), `onPull` runs and the count starts again; a turn downwards starts
// it again too. It lives as long as the scroll area.
class PullToRefresh : public QObject {
public:
    PullToRefresh(QScrollArea *scroll, int delta, std::function<void()> onPull);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_scroll;
    // The viewport, kept apart: while the scroll area is being destroyed its
    // viewport still receives events, and the area is no longer one to ask.
    QWidget *m_viewport;
    int m_delta;
    std::function<void()> m_onPull;
    int m_pull = 0;
};
