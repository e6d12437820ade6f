/*
 * Packs a byte array in a single zlib pass and gives an empty array on failure.
 */
#include "support/gzip.h"

#include <zlib.h>

namespace hbtest {

QByteArray gzip(const QByteArray &bytes)
{
    z_stream z{};
    // 15 window bits plus 16: the gzip header and trailer.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // The bound depends on the settings made by deflateInit2, so it comes after it; with that much
    // room one Z_FINISH call can end the stream.
    out.resize(qsizetype(deflateBound(&z, uLong(bytes.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace hbtest
