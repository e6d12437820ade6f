#pragma once

// The cache of stored pictures, in memory and on disk, under a key that the
// caller chooses: the stored-file key. Signed links change on every request,
// so a cache keyed by link would never hit; under the file key, a picture
// read once is found again whatever link a later view obtains.
//
// Only pictures are kept (bytes that decode as an image), and both the
// memory and the disk cache are bounded by bytes: past its bound, the memory
// cache drops what was used least recently, the disk cache its oldest files.
//
// The disk cache is the member's alone: its folder is made with mode 0700
// (one left wider by an older version is tightened at first use) and every
// file is written with mode 0600, whatever the umask; on Windows the
// per-user local cache folder keeps it the account's own. The whole cache
// is emptied at the session's end (clear()).

#include <QByteArray>
#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class ImageCache : public QObject {
    Q_OBJECT
public:
    // The cache of the run (made at first use, owned by the application).
    static ImageCache &instance();

    // The bounds by default: bytes kept in memory, and on disk.
    static constexpr qint64 defaultMemoryBytes = 96 * 1024 * 1024;
    static constexpr qint64 defaultDiskBytes = 256 * 1024 * 1024;

    // The picture's bytes: from memory, else from disk, else read from `url`
    // with a plain GET and kept under `cacheKey` when the answer is 200 with
    // a body that is a picture. None when none of these gives a picture.
    // Loads of one key at the same time read the link once and get the same
    // answer. `waiter` is the one that waits for the picture (a view; null:
    // none): once it is destroyed its load gives none, and once no load of
    // the key has a waiter left, the read is dropped and frees its
    // connection. A read also ends by the request timeout and the calls'
    // deadline (media::Ending::Deadline). Never throws.
    QCoro::Task<std::optional<QByteArray>> load(QString cacheKey, QUrl url, QObject *waiter = nullptr);
    // The bytes kept under the key, without reading any link.
    std::optional<QByteArray> cached(const QString &cacheKey);

    // The folder of the disk cache; "" keeps pictures in memory only. By
    // default the application's cache folder followed by "/images".
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Empties the memory cache (the disk cache stays).
    void clearMemory();
    // Empties the whole cache: the memory, and the disk folder with all it
    // holds. The reads under way are dropped, and one that lands all the
    // same neither keeps nor gives its picture: it was read for a session
    // that has ended.
    void clear();
    // Sets the bounds (tests set small ones); what is kept beyond them goes.
    void setLimits(qint64 memoryBytes, qint64 diskBytes);
    // Bytes kept in memory now.
    qint64 memoryBytes() const { return m_memory.totalCost(); }
    // How many links were read, and how many reads are under way (tests).
    int fetchCount() const { return m_fetches; }
    int readsUnderWay() const { return m_reads; }

signals:
    // A load of the key has ended (either way).
    void settled(const QString &cacheKey);

private:
    // One read of a link, shared by the loads of its key.
    struct Flight {
        QPointer<QObject> reading; // destroyed to drop the read
        int waiting = 0;           // loads that wait for it with a waiter alive, or without one
        bool ended = false;
        std::optional<QByteArray> result;
    };

    explicit ImageCache(QObject *parent);
    QString diskPath(const QString &cacheKey) const;
    // Makes the folder private to the member's account, once for each
    // folder (and again after clear()): made when `create` and missing,
    // its modes and its files' tightened. False: the disk is not to be used.
    bool prepareFolder(bool create);
    void keep(const QString &cacheKey, const QByteArray &bytes);
    // Removes the oldest files of the disk cache until it holds at most its
    // bound, and notes what it holds then.
    void trimDisk();
    // A load of the flight lost its waiter.
    void stopWaiting(const QString &cacheKey, const std::shared_ptr<Flight> &flight);

    QCache<QString, QByteArray> m_memory; // cost in bytes
    qint64 m_diskBytes = defaultDiskBytes;
    // What the disk cache holds, as last listed plus what was written since;
    // none until it is first listed.
    std::optional<qint64> m_diskUsed;
    QString m_folder;
    bool m_folderReady = false;
    // Counts the clear()s: a read started before one keeps nothing.
    quint64 m_generation = 0;
    QHash<QString, std::shared_ptr<Flight>> m_flights; // keys whose link is being read
    int m_fetches = 0;
    int m_reads = 0;
};
