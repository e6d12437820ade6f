#pragma once

#include <QByteArray>
#include <QtGlobal>

// Random values from the system's secure source.
namespace secure_random {

// `count` random bytes.
QByteArray bytes(qsizetype count);

// A uniform value in [0, bound) for bound >= 1, drawn by rejection sampling
// so that no value is more likely than another.
quint32 below(quint32 bound);

} // namespace secure_random
