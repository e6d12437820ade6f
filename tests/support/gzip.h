#pragma once

// Compresses bytes in the gzip format (RFC 1952), as a server does for a
// reply sent with "Content-Encoding: gzip".

#include <QByteArray>

namespace hbtest {

QByteArray gzip(const QByteArray &bytes);

} // namespace hbtest
