#include "ui_base/shared_icon.h"

#include <QHash>

QIcon sharedIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    const auto known = icons.constFind(path);
    if (known != icons.constEnd())
        return *known;
    if (path.isEmpty())
        return {};
    const QIcon icon(path);
    icons.insert(path, icon);
    return icon;
}
