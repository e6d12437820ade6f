#pragma once

// The keyboard focus across a view that is built again: the focused control
// is noted by the names of itself and its named parents inside the view, and
// the control of the same names in the new view takes the focus back, with
// its ring when it had one and the text cursor where it was. A view that is
// hidden (a page covered by another) notes the control that had the focus
// last, which its page gives back when it shows again.

#include <QStringList>

class QWidget;

class KeptFocus {
public:
    // Where the focus is inside `view` now (none when it is elsewhere).
    static KeptFocus of(const QWidget *view);

    bool isEmpty() const { return m_path.isEmpty(); }
    // The names from the outermost named parent down to the control.
    const QStringList &path() const { return m_path; }

    // Gives the focus to the control of the same names under `view`; false
    // when the view has none.
    bool restoreIn(QWidget *view) const;

private:
    QStringList m_path;
    int m_cursor = -1;
    bool m_ring = false;
};
