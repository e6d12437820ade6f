#include "services/secure_store.h"

#include "constants.h"
#include "services/signal_wait.h"

#include <qt6keychain/keychain.h>

SecureStoreError::SecureStoreError(const QString &what) : std::runtime_error(what.toStdString()) { }

SecureStore::~SecureStore() = default;

namespace {
std::shared_ptr<SecureStore> &sharedSlot()
{
    static std::shared_ptr<SecureStore> store;
    return store;
}
} // namespace

std::shared_ptr<SecureStore> SecureStore::shared()
{
    std::shared_ptr<SecureStore> &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<ChunkedSecureStore>(std::make_shared<KeychainSecureStore>(constants::appName));
    return slot;
}

void SecureStore::setShared(std::shared_ptr<SecureStore> store) { sharedSlot() = std::move(store); }

// --------------------------------------------------------- KeychainSecureStore

namespace {

struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, DeleteLater>;

// Runs a job to its end. The job is owned by the caller (deleted later, never
// from inside its own signal) and may never fall back to plain-text storage.
QCoro::Task<void> runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto finished = nextEmission(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

SecureStoreError jobFailure(const char *action, const QString &key, const QKeychain::Job &job)
{
    return SecureStoreError(QStringLiteral("secure store: %1 \"%2\" failed (%3): %4")
                                .arg(QLatin1String(action), key)
                                .arg(int(job.error()))
                                .arg(job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) { }

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw jobFailure("reading", key, *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw jobFailure("writing", key, *job);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobFailure("removing", key, *job);
}

// ---------------------------------------------------------- ChunkedSecureStore

namespace {

// Starts the entry of a chunked value. No stored text of ours begins with a
// control character, and a value that does is always stored in chunks, so a
// plain value is never taken for a header.
constexpr QChar chunkMarker = QChar(0x01);
const QString chunkHeaderPrefix = QString(chunkMarker) + QStringLiteral("hb-chunks:");
constexpr int maxChunks = 100000;

QString chunkHeader(int count) { return chunkHeaderPrefix + QString::number(count); }

// The chunk count of a header, 0 when the text is no header.
int headerCount(const QString &text)
{
    if (!text.startsWith(chunkHeaderPrefix))
        return 0;
    bool ok = false;
    const int n = QStringView(text).sliced(chunkHeaderPrefix.size()).toInt(&ok);
    return ok && n > 0 && n <= maxChunks ? n : 0;
}

qsizetype utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Cuts `value` into pieces of at most `maxBytes` UTF-8 bytes, never inside a
// surrogate pair.
QStringList splitUtf8(const QString &value, qsizetype maxBytes)
{
    QStringList out;
    qsizetype start = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < value.size();) {
        qsizetype units = 1;
        char32_t c = value.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
            units = 2;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter; // written as U+FFFD, three bytes
        }
        const qsizetype n = utf8Length(c);
        if (bytes + n > maxBytes && i > start) {
            out.append(value.mid(start, i - start));
            start = i;
            bytes = 0;
        }
        bytes += n;
        i += units;
    }
    out.append(value.mid(start));
    return out;
}

qsizetype utf8Size(const QString &value)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            n += 4;
            ++i;
        } else {
            n += c.isSurrogate() ? 3 : utf8Length(c.unicode());
        }
    }
    return n;
}

// The number of chunks the entry under `key` points to: 0 for a plain value,
// a missing entry, or one that cannot be read as a chunk header.
QCoro::Task<int> storedChunkCount(std::shared_ptr<SecureStore> entries, QString key)
{
    const std::optional<QString> head = co_await entries->read(key);
    co_return head ? headerCount(*head) : 0;
}

QCoro::Task<void> removeChunks(std::shared_ptr<SecureStore> entries, QString key, int from, int to)
{
    for (int i = from; i <= to; ++i)
        co_await entries->remove(ChunkedSecureStore::chunkKey(key, i));
}

} // namespace

ChunkedSecureStore::ChunkedSecureStore(std::shared_ptr<SecureStore> entries, qsizetype chunkBytes)
    : m_entries(std::move(entries)), m_chunkBytes(qMax<qsizetype>(chunkBytes, 4))
{
}

QString ChunkedSecureStore::chunkKey(const QString &key, int index) { return key + u'#' + QString::number(index); }

QCoro::Task<std::optional<QString>> ChunkedSecureStore::read(QString key)
{
    const std::shared_ptr<SecureStore> entries = m_entries;
    std::optional<QString> head = co_await entries->read(key);
    if (!head || !head->startsWith(chunkMarker))
        co_return head;
    const int count = headerCount(*head);
    if (count == 0)
        throw SecureStoreError(QStringLiteral("secure store: the entry \"%1\" is damaged").arg(key));
    QString value;
    for (int i = 1; i <= count; ++i) {
        const std::optional<QString> chunk = co_await entries->read(chunkKey(key, i));
        if (!chunk)
            throw SecureStoreError(QStringLiteral("secure store: a part of the entry \"%1\" is missing").arg(key));
        value += *chunk;
    }
    co_return value;
}

QCoro::Task<void> ChunkedSecureStore::write(QString key, QString value)
{
    const std::shared_ptr<SecureStore> entries = m_entries;
    const qsizetype chunkBytes = m_chunkBytes;
    const int previous = co_await storedChunkCount(entries, key);
    int count = 0;
    if (utf8Size(value) <= chunkBytes && !value.startsWith(chunkMarker)) {
        co_await entries->write(key, value);
    } else {
        const QStringList chunks = splitUtf8(value, chunkBytes);
        if (chunks.size() > maxChunks)
            throw SecureStoreError(QStringLiteral("secure store: the value for \"%1\" is too long").arg(key));
        count = int(chunks.size());
        for (int i = 0; i < count; ++i)
            co_await entries->write(chunkKey(key, i + 1), chunks.at(i));
        // The header goes last: until it is written, a reader still finds the
        // earlier value whole (unless that one was chunked too).
        co_await entries->write(key, chunkHeader(count));
    }
    co_await removeChunks(entries, key, count + 1, previous);
}

QCoro::Task<void> ChunkedSecureStore::remove(QString key)
{
    const std::shared_ptr<SecureStore> entries = m_entries;
    const int previous = co_await storedChunkCount(entries, key);
    co_await entries->remove(key);
    co_await removeChunks(entries, key, 1, previous);
}

