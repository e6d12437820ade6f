#pragma once

// The process's resident memory as Linux reports it, for the benchmarks that
// print what a call costs in memory.

#include <QFile>

namespace benchmem {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; -1 when
// it cannot be read.
inline qint64 statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The peak resident memory ("VmHWM:") counts from now on (writing 5 resets it).
inline void resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

} // namespace benchmem
