#pragma once

// The picture cache as the session-end tests fill and inspect it: a picture
// kept the way a view's load keeps it (read from a link of the stand-in, in
// memory and on disk), and whether anything of the cache is left.

#include "services/image_cache.h"
#include "standin/standin_server.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace hbtest {

// Keeps a small picture in the cache under `key`, read from `server` at a
// route of its own. False when it was not kept, in memory and on disk.
inline bool keepAPicture(standin::Server &server, const QString &key)
{
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray route = "/kept-picture/" + QUrl::toPercentEncoding(key);
    server.setBehaviour(route, standin::Behaviour::answer(standin::Reply::raw(200, png, "image/png")));
    ImageCache &cache = ImageCache::instance();
    const auto loaded = awaitTask(cache.load(key, QUrl(server.baseUrl() + QString::fromLatin1(route))));
    server.clearBehaviour(route);
    return loaded && *loaded == png && cache.memoryBytes() > 0 && !QDir(cache.folder()).isEmpty(QDir::Files);
}

// Whether nothing of the picture cache is left: no folder on disk, nothing
// in memory.
inline bool pictureCacheIsEmpty()
{
    const ImageCache &cache = ImageCache::instance();
    return cache.memoryBytes() == 0 && !QFileInfo::exists(cache.folder());
}

} // namespace hbtest
