/*
 * Builds large JSON arrays by repeating one element or by cutting random letters into pairs.
 */
#include "support/reply_shapes.h"

#include <QRandomGenerator>

namespace hbtest {

QByteArray arrayOf(const QByteArray &element, qint64 bytes)
{
    QByteArray out = "[";
    const QByteArray next = element + ',';
    // Leaves room for the last element: "0" with 10 bytes asked gives five zeros, 11 bytes in all.
    while (out.size() + next.size() < bytes)
        out += next;
    return out + element + ']';
}

QByteArray letters(qint64 n)
{
    QRandomGenerator random(48);
    QByteArray out(qsizetype(n), 'a');
    for (char &c : out)
        if (random.generate() & 1)
            c = 'b';
    return out;
}

QByteArray shortStrings(qint64 bytes)
{
    // Each string takes five bytes, two of them letters: 10 bytes asked gives n = 2.
    const qsizetype n = qsizetype(bytes / 5);
    const QByteArray pairs = letters(2 * n);
    QByteArray out(1 + 5 * n, '[');
    for (qsizetype i = 0; i < n; ++i) {
        char *e = out.data() + 1 + 5 * i;
        e[0] = '"';
        e[1] = pairs[2 * i];
        e[2] = pairs[2 * i + 1];
        e[3] = '"';
        e[4] = i + 1 < n ? ',' : ']';
    }
    return out;
}

} // namespace hbtest
