#include "helpers/secure_random.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace secure_random {

QByteArray bytes(qsizetype count)
{
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray out(reinterpret_cast<const char *>(words.constData()), count);
    std::fill(words.begin(), words.end(), 0u);
    return out;
}

quint32 below(quint32 bound)
{
    Q_ASSERT(bound >= 1);
    if (bound <= 1)
        return 0;
    // Accept only draws under the largest multiple of `bound` that fits in
    // 32 bits; the rest would favour the smallest values.
    const quint32 limit = quint32(0x100000000ULL - (0x100000000ULL % bound));
    for (;;) {
        const quint32 r = QRandomGenerator::system()->generate();
        if (limit == 0 || r < limit)
            return r % bound;
    }
}

} // namespace secure_random
