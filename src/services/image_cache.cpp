#include "services/image_cache.h"

#include "services/media_fetch.h"
#include "services/on_worker.h"
#include "services/signal_wait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtDebug>

#include <utility>

namespace {
constexpr QFileDevice::Permissions kFolderModes =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner; // 0700
constexpr QFileDevice::Permissions kFileModes = QFileDevice::ReadOwner | QFileDevice::WriteOwner; // 0600

// Sets the modes of a path, or of a file being written, whatever the umask.
// On Windows modes are only a read-only flag: the per-user local folder
// keeps the files the account's own, and nothing is set.
bool setModes(const QString &path, QFileDevice::Permissions modes)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(modes);
    return true;
#else
    return QFile::setPermissions(path, modes);
#endif
}

bool setModes(QFileDevice &file, QFileDevice::Permissions modes)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    Q_UNUSED(modes);
    return true;
#else
    return file.setPermissions(modes);
#endif
}

// Makes the cache's folder, private from the start (its parents as the
// system makes folders); true when it is there.
bool makeFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    return QDir().mkpath(folder);
#else
    return QDir().mkpath(QFileInfo(folder).absolutePath())
        && (QDir().mkdir(folder, kFolderModes) || QFileInfo(folder).isDir());
#endif
}

// Whether the bytes decode as a picture. Decoded small (a JPEG is then
// read at a fraction of its size) on the thread pool: a large file of
// another kind costs the interface nothing.
QCoro::Task<bool> isPicture(QByteArray bytes)
{
    auto verdict = std::make_shared<bool>(false);
    co_await api::onWorker([bytes, verdict] {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return;
        QImageReader reader(&buffer);
        if (!reader.canRead())
            return;
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty())
            reader.setScaledSize(size.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        *verdict = !reader.read().isNull();
    });
    co_return *verdict;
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
    m_memory.setMaxCost(defaultMemoryBytes);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty())
        m_folder = base + QStringLiteral("/images");
}

void ImageCache::setFolder(const QString &folder)
{
    m_folder = folder;
    m_diskUsed.reset();
    m_folderReady = false;
}

void ImageCache::clearMemory()
{
    m_memory.clear();
}

void ImageCache::clear()
{
    ++m_generation;
    m_memory.clear();
    // The reads under way are the ended session's: dropped (a later load
    // reads its link again).
    const QHash<QString, std::shared_ptr<Flight>> flights = std::exchange(m_flights, {});
    for (const std::shared_ptr<Flight> &flight : flights)
        delete flight->reading.data();
    m_diskUsed.reset();
    m_folderReady = false;
    if (m_folder.isEmpty())
        return;
    QDir dir(m_folder);
    if (dir.exists() && !dir.removeRecursively())
        qWarning("IMG: the picture cache could not be emptied");
}

bool ImageCache::prepareFolder(bool create)
{
    if (m_folder.isEmpty())
        return false;
    if (m_folderReady)
        return true;
    if (!QFileInfo(m_folder).isDir()) {
        if (!create)
            return false;
        if (!makeFolder(m_folder)) {
            qWarning("IMG: the picture cache folder cannot be made");
            return false;
        }
    }
    // The umask may have taken bits from a new folder, and an older version
    // left its folder and files readable by every account.
    if (!setModes(m_folder, kFolderModes)) {
        qWarning("IMG: the picture cache folder cannot be made private");
        return false;
    }
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : files)
        if (!setModes(info.filePath(), kFileModes) && !QFile::remove(info.filePath()))
            qWarning("IMG: a picture of the disk cache cannot be made private");
    m_folderReady = true;
    return true;
}

void ImageCache::setLimits(qint64 memoryBytes, qint64 diskBytes)
{
    m_memory.setMaxCost(qsizetype(std::max<qint64>(memoryBytes, 0)));
    m_diskBytes = std::max<qint64>(diskBytes, 0);
    trimDisk();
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
    if (path.isEmpty() || !prepareFolder(false))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that is not a picture by its head (kept by an older version)
    // is dropped unread.
    if (!QImageReader(&file).canRead()) {
        file.close();
        file.remove();
        return std::nullopt;
    }
    file.seek(0);
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    // Used now: the disk cache drops its oldest files first.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    m_memory.insert(cacheKey, new QByteArray(bytes), bytes.size());
    return bytes;
}

void ImageCache::keep(const QString &cacheKey, const QByteArray &bytes)
{
    m_memory.insert(cacheKey, new QByteArray(bytes), bytes.size());
    const QString path = diskPath(cacheKey);
    if (path.isEmpty() || bytes.size() > m_diskBytes)
        return;
    if (!prepareFolder(true))
        return;
    QSaveFile file(path);
    // The file is the member's alone before it holds a byte.
    if (!file.open(QIODevice::WriteOnly) || !setModes(file, kFileModes) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        qWarning("IMG: a picture could not be written to the disk cache");
        return;
    }
    // The folder is listed again only when what it holds may pass its
    // bound: until then the files written are counted as they go.
    if (m_diskUsed && *m_diskUsed + bytes.size() <= m_diskBytes) {
        *m_diskUsed += bytes.size();
        return;
    }
    trimDisk();
}

void ImageCache::trimDisk()
{
    if (m_folder.isEmpty())
        return;
    // Newest first; equal times keep the order of the names.
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    qint64 total = 0;
    qint64 kept = 0;
    for (const QFileInfo &info : files) {
        total += info.size();
        if (total <= m_diskBytes)
            kept = total;
        else if (!QFile::remove(info.filePath()))
            qWarning("IMG: a picture could not be removed from the disk cache");
    }
    m_diskUsed = kept;
}

void ImageCache::stopWaiting(const QString &cacheKey, const std::shared_ptr<Flight> &flight)
{
    if (!flight || flight->ended || --flight->waiting > 0)
        return;
    // No one waits any more: the read is dropped, and a later load reads
    // the link again.
    if (m_flights.value(cacheKey) == flight)
        m_flights.remove(cacheKey);
    delete flight->reading.data();
}

QCoro::Task<std::optional<QByteArray>> ImageCache::load(QString cacheKey, QUrl url, QObject *waiter)
{
    try {
        if (auto hit = cached(cacheKey))
            co_return hit;
        QPointer<ImageCache> self(this);
        const bool waited = waiter != nullptr;
        const QPointer<QObject> who(waiter);
        std::shared_ptr<Flight> flight = cacheKey.isEmpty() ? nullptr : m_flights.value(cacheKey);
        const bool reads = !flight;
        if (reads) {
            if (!url.isValid() || url.isEmpty())
                co_return std::nullopt;
            flight = std::make_shared<Flight>();
            flight->reading = new QObject(this);
            if (!cacheKey.isEmpty())
                m_flights.insert(cacheKey, flight);
        }
        // This load waits for the read until it ends or the waiter goes.
        ++flight->waiting;
        QMetaObject::Connection leaving;
        if (waited) {
            leaving = connect(waiter, &QObject::destroyed, this,
                              [this, cacheKey, weak = std::weak_ptr<Flight>(flight)] { stopWaiting(cacheKey, weak.lock()); });
        }
        const auto disconnectLeaving = qScopeGuard([leaving] { QObject::disconnect(leaving); });

        if (!reads) {
            // Another load reads the link: wait for its end. Any load's end
            // wakes the wait, which looks again. Loads of other keys may end
            // in the same pass of the event loop: the wait is resumed once,
            // whatever number of them (see signal_wait.h).
            while (self && !flight->ended && !(waited && !who))
                co_await nextEmission(this, &ImageCache::settled);
            if (!self || (waited && !who))
                co_return std::nullopt;
            // A copy: QCoro's co_return moves from a member it is given, and
            // the other loads give the same bytes.
            std::optional<QByteArray> shared = flight->result;
            co_return shared;
        }

        // However this load ends, the read ends with it and its waiters
        // hear of it.
        ++m_fetches;
        ++m_reads;
        const quint64 generation = m_generation;
        const auto endRead = qScopeGuard([self, flight, cacheKey] {
            if (!self || flight->ended)
                return;
            flight->ended = true;
            --self->m_reads;
            delete flight->reading.data();
            if (!cacheKey.isEmpty() && self->m_flights.value(cacheKey) == flight)
                self->m_flights.remove(cacheKey);
            emit self->settled(cacheKey);
        });
        media::Fetched fetched = co_await media::fetch(url, media::Ending::Deadline, flight->reading);
        // Emptied meanwhile: the picture was read for a session that has ended.
        if (!self || self->m_generation != generation)
            co_return std::nullopt;
        if (fetched.ok() && !fetched.bytes.isEmpty()) {
            // What is not a picture (a large file of another kind behind
            // the link) is neither kept nor given.
            const bool picture = co_await isPicture(fetched.bytes);
            if (!self || self->m_generation != generation)
                co_return std::nullopt;
            if (picture) {
                flight->result = std::move(fetched.bytes);
                if (!cacheKey.isEmpty())
                    keep(cacheKey, *flight->result);
            }
        }
        fetched.bytes = QByteArray();
        if (waited && !who)
            co_return std::nullopt;
        // A copy, as above: the loads that wait for this read give it too.
        std::optional<QByteArray> result = flight->result;
        co_return result;
    } catch (const std::exception &e) {
        qWarning("IMG: the picture could not be loaded: %s", e.what());
        co_return std::nullopt;
    }
}
