#pragma once

// Saving a downloaded file under a name that comes from outside (the last
// segment of a link): the name is reduced to a plain file name before it
// touches the disk, and the file is written whole or not at all.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace downloads {

// The last segment of the link's path, percent-decoded; "" when the path
// has no segment. Segments are split on the "/" of the link as written, so
// an encoded "%2F" stays inside its segment.
QString lastPathSegment(const QUrl &link);

// What follows the last "/" or "\" of `name`, when that is a plain file
// name that names a file in a folder on every system; else "". Not plain:
// empty, "." or "..", a control character or one of < > : " | ? *, a final
// dot or blank, or a device name of Windows (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, CONIN$, CONOUT$), with an extension or not, in any case.
QString plainFileName(const QString &name);

// "img_" followed by a random whole number from 1000 to 9999 and ".png".
QString fallbackPictureName();

// The name a downloaded picture is saved under: the plain form of the
// link's last segment, else the fallback name.
QString pictureFileName(const QUrl &link);

// Writes `bytes` as the file `name` of `folder` (made when missing),
// replacing a file of that name, through QSaveFile. Refuses a name that is
// not plain or a target that would fall outside the folder. Returns "" on
// success, else the error's text.
QString saveInFolder(const QString &folder, const QString &name, const QByteArray &bytes);

} // namespace downloads
