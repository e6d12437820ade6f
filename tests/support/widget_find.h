#pragma once

// Finding the widgets a screen shows, for the widget tests.

#include <QWidget>

namespace hbtest {
// The first child of `root` of that type and name that shows with it.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}
} // namespace hbtest
