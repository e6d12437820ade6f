#pragma once

// The cache of stored pictures, in memory and on disk, under a key that the
// caller chooses: the stored-file key. Signed links change on every request,
// so a cache keyed by link would never hit; under the file key, a picture
// read once is found again whatever link a later view obtains.

#include <QByteArray>
#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class ImageCache : public QObject {
    Q_OBJECT
public:
    // The cache of the run (made at first use, owned by the application).
    static ImageCache &instance();

    // The picture's bytes: from memory, else from disk, else read from `url`
    // with a plain GET and kept under `cacheKey` when the answer is 200 with
    // a body. None when none of these gives it. Two loads of one key at the
    // same time read the link once. Never throws.
    QCoro::Task<std::optional<QByteArray>> load(QString cacheKey, QUrl url);
    // The bytes kept under the key, without reading any link.
    std::optional<QByteArray> cached(const QString &cacheKey);

    // The folder of the disk cache; "" keeps pictures in memory only. By
    // default the application's cache folder followed by "/images".
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Empties the memory cache (the disk cache stays).
    void clearMemory();
    // How many links were read (tests).
    int fetchCount() const { return m_fetches; }

signals:
    // A load of the key has ended (either way).
    void settled(const QString &cacheKey);

private:
    explicit ImageCache(QObject *parent);
    QString diskPath(const QString &cacheKey) const;
    void keep(const QString &cacheKey, const QByteArray &bytes);

    QCache<QString, QByteArray> m_memory; // cost in KiB
    QString m_folder;
    QHash<QString, int> m_loading; // keys whose link is being read
    int m_fetches = 0;
};
