#include "support/layer_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace hbtest {

const QStringList &sourceLayers()
{
    // Bottom to top. A file may include its own layer and any layer listed
    // before it.
    static const QStringList layers{
        QStringLiteral("constants"), // build constants, designs, entry types
        QStringLiteral("models"),    // backend records, wire dates
        QStringLiteral("providers"), // the session store
        QStringLiteral("helpers"),   // formatting, validators, key cryptography
        QStringLiteral("services"),  // backend client, secure store, settings
        QStringLiteral("ui_base"),   // motion switch, delays, navigation, notices
        QStringLiteral("guest"),     // the design kit and the guest screens
        QStringLiteral("widgets"),   // shared widgets built on the kit
        QStringLiteral("app"),       // the signed-in screens and the frame
        QStringLiteral("engine"),    // the desktop host's engine interface
        QStringLiteral("main"),      // the entry point
    };
    return layers;
}

QString layerOf(const QString &relativePath)
{
    const QString path = QDir::cleanPath(relativePath);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    QString layer;
    if (slash < 0) {
        const QString base = QFileInfo(path).completeBaseName();
        layer = base == QLatin1String("main") ? QStringLiteral("main") : base;
    } else {
        layer = path.left(slash);
    }
    return sourceLayers().contains(layer) ? layer : QString();
}

QList<LayerViolation> checkLayers(const QString &srcRoot)
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QDir root(srcRoot);
    QStringList files;
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();

    QList<LayerViolation> out;
    for (const QString &file : files) {
        const QString from = layerOf(file);
        if (from.isEmpty()) {
            out.append({file, 0, QString(),
                        QStringLiteral("lies in no layer of the table (add its folder to the layer table)")});
            continue;
        }
        QFile f(root.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int lineNo = 0;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            ++lineNo;
            const auto m = includeLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString inc = m.captured(1);
            // Paths are written from src/; a bare name may also sit beside the file.
            QString target;
            if (QFileInfo::exists(root.filePath(inc)))
                target = QDir::cleanPath(inc);
            else if (QFileInfo::exists(root.filePath(QFileInfo(file).path() + QLatin1Char('/') + inc)))
                target = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') + inc);
            if (target.isEmpty())
                continue;
            const QString to = layerOf(target);
            if (to.isEmpty())
                continue; // reported as a file of its own
            if (sourceLayers().indexOf(to) > sourceLayers().indexOf(from))
                out.append({file, lineNo, inc,
                            QStringLiteral("layer \"%1\" includes \"%2\" (%3), which lies above it")
                                .arg(from, to, inc)});
        }
    }
    return out;
}

QString describe(const QList<LayerViolation> &violations)
{
    QStringList lines;
    for (const LayerViolation &v : violations)
        lines << QStringLiteral("src/%1:%2: %3").arg(v.file).arg(v.line).arg(v.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace hbtest
