#pragma once

#include <QIcon>
#include <QString>

// One icon per picture file for the whole run. An icon drawn from a vector
// file keeps the pictures it has drawn in Qt's pixmap cache under a key of
// its own; an icon made anew each time a screen is built draws them again and
// fills the cache with copies. Copies of the icon returned here share one
// key. An empty path gives the null icon. A vector (.svg) file is read once,
// when the icon is first drawn or asked whether it is null, and drawn as
// Qt's own icon of it would be; a PNG or JPEG file is read at once, by the
// reader of the format its name gives (no image-format plug-in is loaded for
// it).
QIcon sharedIcon(const QString &path);
