#include "widgets/kept_focus.h"

#include "guest/guest_ui/guest_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

KeptFocus KeptFocus::of(const QWidget *view)
{
    KeptFocus kept;
    if (!view)
        return kept;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !view->isAncestorOf(focused)) {
        // A covered view keeps the control that had the focus last.
        if (view->isVisible())
            return kept;
        focused = view->focusWidget();
        if (!focused || !view->isAncestorOf(focused))
            return kept;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        kept.m_cursor = edit->cursorPosition();
    if (auto *tappable = qobject_cast<GuestTappable *>(focused))
        kept.m_ring = tappable->showsFocusRing();
    for (const QWidget *w = focused; w && w != view; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            kept.m_path.prepend(w->objectName());
    return kept;
}

bool KeptFocus::restoreIn(QWidget *view) const
{
    if (!view || m_path.isEmpty())
        return false;
    // Each name is looked for under the one before it: a name that repeats
    // (the same button on every card) is told apart by its card. A view
    // built another way (a section beside the menu, or alone) keeps the
    // inner names: the path is then looked for from a name that is unique.
    QWidget *at = nullptr;
    for (qsizetype from = 0; from < m_path.size() && !at; ++from) {
        const QList<QWidget *> starts = view->findChildren<QWidget *>(m_path[from]);
        if (starts.size() != 1)
            continue;
        at = starts.first();
        for (qsizetype i = from + 1; i < m_path.size() && at; ++i)
            at = at->findChild<QWidget *>(m_path[i]);
    }
    if (!at || !at->isEnabled())
        return false;
    at->setFocus(m_ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
    QWidget *target = at->focusProxy() ? at->focusProxy() : at;
    if (auto *edit = qobject_cast<QLineEdit *>(target); edit && m_cursor >= 0)
        edit->setCursorPosition(m_cursor);
    return true;
}
