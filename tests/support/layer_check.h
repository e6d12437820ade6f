#pragma once

// The layering rule of src/: each folder may include only itself and the
// folders below it. The table lives here, in one place, bottom to top.

#include <QList>
#include <QString>
#include <QStringList>

namespace hbtest {

// The layers of src/, bottom to top. "constants" is the pair of files
// src/constants.*, "main" is src/main.cpp; every other name is a folder.
const QStringList &sourceLayers();

// The layer of a path relative to src/ ("guest/guest_ui/x.h" gives "guest",
// "constants.h" gives "constants"); "" when no layer of the table holds it.
QString layerOf(const QString &relativePath);

struct LayerViolation {
    QString file;     // relative to src/
    int line = 0;     // 1-based
    QString include;  // the quoted path as written
    QString reason;
};

// Reads every .h/.hpp/.cpp under `srcRoot` and reports each #include "..."
// that names a file under srcRoot in a layer above the including file's, and
// each file that lies outside every layer of the table. Quoted includes that
// resolve to no file under srcRoot (generated files, system headers) are not
// judged.
QList<LayerViolation> checkLayers(const QString &srcRoot);

// "file:line: reason" for each violation, one per line.
QString describe(const QList<LayerViolation> &violations);

} // namespace hbtest
