#include "services/image_cache.h"

#include "services/media_fetch.h"
#include "services/signal_wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {
constexpr int memoryKiB = 96 * 1024;

int costOf(const QByteArray &bytes)
{
    return int(qMax<qsizetype>(1, bytes.size() / 1024));
}
} // namespace

ImageCache &ImageCache::instance()
{
    static QPointer<ImageCache> cache;
    if (!cache)
        cache = new ImageCache(QCoreApplication::instance());
    return *cache;
}

ImageCache::ImageCache(QObject *parent) : QObject(parent)
{
    m_memory.setMaxCost(memoryKiB);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty())
        m_folder = base + QStringLiteral("/images");
}

void ImageCache::setFolder(const QString &folder)
{
    m_folder = folder;
}

void ImageCache::clearMemory()
{
    m_memory.clear();
}

QString ImageCache::diskPath(const QString &cacheKey) const
{
    if (m_folder.isEmpty())
        return {};
    // Keys come from the service: the file is named by their hash.
    const QByteArray hash = QCryptographicHash::hash(cacheKey.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash);
}

std::optional<QByteArray> ImageCache::cached(const QString &cacheKey)
{
    if (cacheKey.isEmpty())
        return std::nullopt;
    if (const QByteArray *bytes = m_memory.object(cacheKey))
        return *bytes;
    const QString path = diskPath(cacheKey);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    m_memory.insert(cacheKey, new QByteArray(bytes), costOf(bytes));
    return bytes;
}

void ImageCache::keep(const QString &cacheKey, const QByteArray &bytes)
{
    m_memory.insert(cacheKey, new QByteArray(bytes), costOf(bytes));
    const QString path = diskPath(cacheKey);
    if (path.isEmpty())
        return;
    if (!QDir().mkpath(m_folder)) {
        qWarning("IMG: the picture cache folder cannot be made");
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning("IMG: a picture could not be written to the disk cache");
}

QCoro::Task<std::optional<QByteArray>> ImageCache::load(QString cacheKey, QUrl url)
{
    try {
        if (auto hit = cached(cacheKey))
            co_return hit;
        // Another load of the key is reading its link: wait for it.
        if (!cacheKey.isEmpty() && m_loading.contains(cacheKey)) {
            QPointer<ImageCache> self(this);
            // Any load's end wakes the wait, which looks again. Loads of
            // other keys may end in the same pass of the event loop: the wait
            // is resumed once, whatever number of them (see signal_wait.h).
            while (self && m_loading.contains(cacheKey))
                co_await nextEmission(this, &ImageCache::settled);
            if (!self)
                co_return std::nullopt;
            if (auto hit = cached(cacheKey))
                co_return hit;
        }
        if (!url.isValid() || url.isEmpty())
            co_return std::nullopt;
        QPointer<ImageCache> self(this);
        if (!cacheKey.isEmpty())
            m_loading[cacheKey] += 1;
        ++m_fetches;
        const media::Fetched fetched = co_await media::fetch(url);
        if (!self)
            co_return std::nullopt;
        std::optional<QByteArray> result;
        if (fetched.ok() && !fetched.bytes.isEmpty()) {
            result = fetched.bytes;
            if (!cacheKey.isEmpty())
                keep(cacheKey, fetched.bytes);
        }
        if (!cacheKey.isEmpty() && --m_loading[cacheKey] <= 0)
            m_loading.remove(cacheKey);
        emit settled(cacheKey);
        co_return result;
    } catch (const std::exception &e) {
        qWarning("IMG: the picture could not be loaded: %s", e.what());
        co_return std::nullopt;
    }
}
