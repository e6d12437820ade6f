// Waiting for a signal in a coroutine (services/signal_wait.h), and the one
// wait of the picture cache that needs it: a second load of a key waits for
// the first one. A sender that emits again before the waiter has run must
// not resume a waiter that has ended by then; the sanitizer build shows it
// as a use after free, a plain build as a crash or a resumption too many.
#include <QBuffer>
#include <QCoroTask>
#include <QDirIterator>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "services/image_cache.h"
#include "services/signal_wait.h"
#include "standin/standin_server.h"
#include "support/await_task.h"

#include <memory>

namespace {

class Sender : public QObject {
    Q_OBJECT
public:
    bool heardOne() const { return isSignalConnected(QMetaMethod::fromSignal(&Sender::one)); }
signals:
    void nothing();
    void one(const QString &text);
    void two(int number, const QString &text);
};

// Waits once for Sender::one and ends; counts its resumptions.
struct OneWaiter {
    int resumed = 0;
    std::optional<QString> got;
    bool done = false;

    QCoro::Task<void> run(Sender *sender)
    {
        auto wait = nextEmission(sender, &Sender::one);
        const std::optional<QString> value = co_await wait;
        ++resumed;
        got = value;
        done = true;
    }
};

// Lets what was posted reach its receivers, however many passes it takes.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestSignalWait : public QObject {
    Q_OBJECT

private slots:
    // Emissions that come before the waiter runs: the first one resumes it,
    // once; the later ones, delivered after its frame has ended, do nothing.
    void emissionsBeforeTheWaiterRuns_data()
    {
        QTest::addColumn<int>("emissions");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("five") << 5;
    }
    void emissionsBeforeTheWaiterRuns()
    {
        QFETCH(int, emissions);
        Sender sender;
        auto waiter = std::make_unique<OneWaiter>();
        {
            QCoro::Task<void> task = waiter->run(&sender);
            QVERIFY(!waiter->done);
            for (int i = 0; i < emissions; ++i)
                emit sender.one(QStringLiteral("emission %1").arg(i + 1));
            // Nothing resumes inside the emitter.
            QVERIFY(!waiter->done);
            drainEvents();
        }
        QCOMPARE(waiter->resumed, 1);
        QCOMPARE(waiter->got, std::optional<QString>(QStringLiteral("emission 1")));
        drainEvents();
        QCOMPARE(waiter->resumed, 1);
    }

    // The arguments as the waiter gets them: a flag without any, a value for
    // one, a tuple for more; an emission between the wait and its co_await
    // is not missed.
    void argumentsAndEarlyEmission()
    {
        Sender sender;
        bool none = false;
        std::optional<std::tuple<int, QString>> pair;
        auto run = [&]() -> QCoro::Task<void> {
            auto first = nextEmission(&sender, &Sender::nothing);
            auto second = nextEmission(&sender, &Sender::two);
            emit sender.nothing();
            emit sender.two(7, QStringLiteral("seven"));
            none = co_await first;
            pair = co_await second;
        };
        hbtest::awaitTask(run());
        QVERIFY(none);
        QVERIFY(pair);
        QCOMPARE(std::get<0>(*pair), 7);
        QCOMPARE(std::get<1>(*pair), QStringLiteral("seven"));
    }

    // A sender destroyed before it emits (or before its emission is
    // delivered): the waiter resumes with nothing, after the destructor.
    void senderDestroyedFirst_data()
    {
        QTest::addColumn<bool>("emitFirst");
        QTest::newRow("silent") << false;
        QTest::newRow("emission pending") << true;
    }
    void senderDestroyedFirst()
    {
        QFETCH(bool, emitFirst);
        auto *sender = new Sender;
        OneWaiter waiter;
        QCoro::Task<void> task = waiter.run(sender);
        if (emitFirst)
            emit sender->one(QStringLiteral("lost"));
        delete sender;
        QVERIFY(!waiter.done);
        drainEvents();
        QCOMPARE(waiter.resumed, 1);
        QCOMPARE(waiter.got, std::nullopt);
    }

    // A wait made and dropped without co_await leaves no connection behind.
    void droppedWaitLeavesNothing()
    {
        Sender sender;
        { auto wait = nextEmission(&sender, &Sender::one); }
        QVERIFY(!sender.heardOne());
        emit sender.one(QStringLiteral("nobody"));
        drainEvents();
    }

    // The picture cache: a second load of a key waits for the first. When
    // that one settles, and another load settles in the same pass of the
    // event loop, before the waiter has run, the waiter gets the bytes once
    // and nothing is resumed after it has ended.
    void cacheWaiterAndAnotherLoadInOnePass()
    {
        standin::Server server;
        QVERIFY(server.start());
        // The cache keeps pictures only.
        QByteArray pictureA;
        {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&pictureA);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
        }
        server.setBehaviour("/media/a", standin::Behaviour::hold(standin::Reply::raw(200, pictureA, "image/png")));
        ImageCache &cache = ImageCache::instance();
        cache.setFolder(QString());
        cache.clearMemory();
        const QUrl a(server.baseUrl() + QStringLiteral("/media/a"));

        // Another load that ends at once (a link that is not read), started
        // just as the first load settles: a second emission before the
        // waiter's resumption is delivered.
        const QMetaObject::Connection other = connect(&cache, &ImageCache::settled, &cache, [&cache](const QString &key) {
            if (key == QLatin1String("wait-a"))
                cache.load(QStringLiteral("wait-other"), QUrl(QStringLiteral("ftp://127.0.0.1/other")));
        });
        auto cleanup = qScopeGuard([&] { disconnect(other); });

        int firstResumed = 0, waiterResumed = 0;
        std::optional<QByteArray> first, second;
        auto load = [&cache, a](int &resumed, std::optional<QByteArray> &out) -> QCoro::Task<void> {
            out = co_await cache.load(QStringLiteral("wait-a"), a);
            ++resumed;
        };
        {
            QCoro::Task<void> one = load(firstResumed, first);
            QVERIFY(server.waitForRequests(1));
            auto waiter = std::make_unique<QCoro::Task<void>>(load(waiterResumed, second));
            QCOMPARE(server.release("/media/a"), 1);
            QTRY_COMPARE(waiterResumed, 1);
            waiter.reset();
            drainEvents();
            QCOMPARE(firstResumed, 1);
        }
        drainEvents();
        QCOMPARE(waiterResumed, 1);
        QCOMPARE(first, std::optional<QByteArray>(pictureA));
        QCOMPARE(second, std::optional<QByteArray>(pictureA));
        QCOMPARE(server.requestsTo("/media/a").size(), 1);
        server.stop();
    }

#ifdef HB_SOURCE_DIR
    // No code of ours waits for a signal through QCoro's own wait, which
    // resumes a frame that has ended when the sender emits twice (see
    // signal_wait.h); a reply's waitForFinished, whose signal comes once,
    // stays allowed.
    void noSignalWaitThroughQCoro()
    {
        const QRegularExpression qcoroSignal(QStringLiteral(R"(QCoroSignal|qCoro\s*\([^;()]*,\s*&)"));
        QStringList found;
        for (const char *folder : {"/src", "/tests/support", "/tests/standin", "/tests/ui", "/host"}) {
            QDirIterator it(QStringLiteral(HB_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QList<QByteArray> lines = file.readAll().split('\n');
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const QString line = QString::fromUtf8(lines[i]);
                    if (line.trimmed().startsWith(QLatin1String("//")))
                        continue;
                    if (qcoroSignal.match(line).hasMatch())
                        found << QStringLiteral("%1:%2").arg(file.fileName()).arg(i + 1);
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "test_signal_wait.moc"
