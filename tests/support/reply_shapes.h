#pragma once

// Bodies of the shapes that a broken or hostile server can send in bulk:
// long arrays of tiny values, and random letters that compress moderately.

#include <QByteArray>

namespace hbtest {

// About `bytes` bytes of a JSON array whose elements are `element`, each
// followed by a comma, the last one by the closing bracket.
QByteArray arrayOf(const QByteArray &element, qint64 bytes);

// `n` letters drawn at random (fixed seed) from "a" and "b".
QByteArray letters(qint64 n);

// About `bytes` bytes of a JSON array of two-letter strings drawn from "a"
// and "b": gzip packs it about twelve to one.
QByteArray shortStrings(qint64 bytes);

} // namespace hbtest
