// Wire dates from any text: parsing never crashes or overflows, and a date
// that was read writes a text that reads back to the same value.

#include "models/date_time.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(const std::optional<DateTime> &d)
{
    if (!d)
        return;
    const std::string iso = d->toIsoStd();
    const auto again = DateTime::parse(iso.data(), iso.size());
    if (!again || !again->identical(*d))
        std::abort();
    // Zone conversions and the fields stay defined over the whole range.
    const DateTime utc = d->toUtc();
    (void)utc.toLocal().toIsoStd();
    (void)d->year();
    (void)d->weekday();
    (void)d->toQDateTime();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256)
        return 0;
    const char *text = reinterpret_cast<const char *>(data);
    check(DateTime::parse(text, size));
    check(DateTime::parse(QString::fromUtf8(text, qsizetype(size))));
    return 0;
}
