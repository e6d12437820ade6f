/*
 * Derives a local file name from a link and writes bytes under such a name. pictureFileName takes
 * the link's last segment, runs it through plainFileName and falls back to a random name when
 * nothing usable is left. saveInFolder applies the same name check to whatever it is given, so it
 * does not depend on how the caller got the name.
 */
#include "helpers/download_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace downloads {

QString lastPathSegment(const QUrl &link)
{
    // Taken still encoded so that only slashes written in the link split it: "/a/b%2Fc.png" yields
    // "b%2Fc.png", decoded at the end to "b/c.png". plainFileName then cuts that to "c.png".
    const QString path = link.path(QUrl::FullyEncoded);
    if (path.isEmpty() || path == QLatin1String("/"))
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString segment = path.mid(slash + 1);
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

namespace {
bool isDeviceName(const QString &name)
{
    // Windows ignores an extension and blanks before it: "nul.txt" and
    // "con .png" are devices as well.
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(base))
        return true;
    // "lpt1.txt" matches through its base "LPT1", while "COM0" and "COM10" do not.
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
    return false;
}
} // namespace

QString plainFileName(const QString &name)
{
    // A missing separator gives -1, so a name without any is taken whole from index 0.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    for (const QChar c : last) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control || forbidden.contains(c))
            return {};
    }
    if (last.endsWith(QLatin1Char('.')) || last.endsWith(QLatin1Char(' ')))
        return {};
    if (isDeviceName(last))
        return {};
    return last;
}

QString fallbackPictureName()
{
    return QStringLiteral("img_%1.png").arg(QRandomGenerator::global()->bounded(1000, 10000));
}

QString pictureFileName(const QUrl &link)
{
    const QString plain = plainFileName(lastPathSegment(link));
    return plain.isEmpty() ? fallbackPictureName() : plain;
}

QString saveInFolder(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder to save the file in.");
    // "a/b.png" fails because it reduces to "b.png". An empty name equals its plain form and is
    // stopped by the target checks below.
    if (plainFileName(name) != name)
        return QStringLiteral("The file name is not valid.");
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(dir.absolutePath()));
    // Resolving the canonical path needs an existing folder, so this has to follow mkpath.
    const QString root = dir.canonicalPath();
    const QString target = QDir(root).filePath(name);
    // The name is plain, so the target's folder is the folder itself; a
    // link planted in its place would still be caught here.
    if (QFileInfo(target).absolutePath() != root)
        return QStringLiteral("The file name is not valid.");
    const QFileInfo existing(target);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return QStringLiteral("The file name is not valid.");
    // QSaveFile writes to a temporary file until commit, so an earlier failure leaves an existing
    // file as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace downloads
