// The stored-picture views, the full-screen picture page with its download
// and the PDF page viewer, driven against the stand-in backend over HTTP.
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPdfWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <sys/stat.h>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/image_cache.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/fake_link_launcher.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "widgets/display_pdf_widget.h"
#include "widgets/full_screen_image_page.h"
#include "widgets/icon_button.h"
#include "widgets/image_widget.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/pan_zoom_view.h"

using standin::Behaviour;
using standin::Reply;

namespace {
QByteArray png(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PDF of `pages` pages, written with QPdfWriter.
QByteArray pdfOf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        p.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(i + 1));
    }
    p.end();
    return bytes;
}

// A picture of noise, which compresses badly: its file is about 4 bytes a pixel.
QByteArray noisePng(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), side);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes of the files in a folder, and their number.
std::pair<qint64, int> folderUse(const QString &path)
{
    qint64 bytes = 0;
    int files = 0;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
        bytes += info.size();
        ++files;
    }
    return {bytes, files};
}

// The mode bits of a file or folder (Unix).
int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QColor centreColour(const PictureView *view)
{
    const QImage &img = view->image();
    return img.pixelColor(img.width() * 3 / 4, img.height() * 3 / 4);
}
} // namespace

class TestStoredViewers : public QObject
{
    Q_OBJECT

    standin::Backend backend;
    standin::Server fileHost; // serves pictures at any path, for the download names
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::atomic<qint64> clock{1'900'000'000};
    QString token;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<Navigator> nav;
    hbtest::FakeLinkLauncher *links = nullptr;

    standin::Server &server() { return backend.server(); }
    QString downloadsDir() const { return temp->filePath(QStringLiteral("home/Downloads")); }
    QString documentsDir() const { return temp->filePath(QStringLiteral("home/Documents")); }

    void addFile(const QString &key, const QByteArray &bytes, const QByteArray &type = "image/png")
    {
        backend.withData([&](standin::FamilyData &d) { d.files.insert(key, {bytes, type, key}); });
    }
    int mediaRequests(const QString &key) const
    {
        return int(const_cast<TestStoredViewers *>(this)->server().requestsTo("/media/" + QUrl::toPercentEncoding(key)).size());
    }
    int mediaRequestsStartingWith(const QByteArray &prefix)
    {
        int n = 0;
        for (const standin::RecordedRequest &r : server().requests())
            n += r.path().startsWith("/media/" + prefix);
        return n;
    }
    int linkRequests(const QString &key) const
    {
        return int(const_cast<TestStoredViewers *>(this)->server()
                       .requestsTo("/api/app/getImagePdf/" + QUrl::toPercentEncoding(key))
                       .size());
    }
    template <typename W>
    W *push(W *page, int width = 800)
    {
        nav->resize(width, 600);
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        return page;
    }
    QString noticeText() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        QVERIFY(fileHost.start());
        fileHost.setBehaviour("/*", Behaviour::answer(Reply::raw(200, png(QSize(40, 30), Qt::red), "image/png")));
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(online);
        backend.seedDemo();
        // Every signed link differs from the one before.
        backend.setClock([this] { return clock.fetch_add(1); });
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        token = QString::fromLatin1(session->token);
        addFile(QStringLiteral("pic-red"), png(QSize(400, 300), QColor(200, 30, 30)));
        addFile(QStringLiteral("pic-blue"), png(QSize(300, 400), QColor(30, 30, 200)));
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        MemoryDataProvider::instance().setToken(token);
        online->setConnected(true);
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(downloadsDir(), documentsDir()));
        ImageCache::instance().setFolder(temp->filePath(QStringLiteral("cache")));
        ImageCache::instance().clearMemory();
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        links = fake.get();
        LinkLauncher::setInstance(std::move(fake));
        server().clearBehaviours();
        server().clearRequests();
        nav = std::make_unique<Navigator>();
        nav->resize(800, 600);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        UserFolders::setInstance(nullptr);
        LinkLauncher::setInstance(nullptr);
    }

    // A picture shown twice, under two different signed links, is read once:
    // the cache keeps it under the stored-file key. After the memory cache is
    // emptied it comes from the disk cache.
    void aPictureIsReadOnceWhateverItsLink()
    {
        QStringList seenLinks;
        for (int round = 0; round < 3; ++round) {
            if (round == 2)
                ImageCache::instance().clearMemory();
            ImageWidget view(QStringLiteral("pic-red"), 120, 90, ImageFit::Cover);
            view.show();
            QTRY_COMPARE(view.state(), PictureView::State::Shown);
            seenLinks.append(view.url());
            // Decoded at the box's size (cover: the box filled), not at 400 x 300.
            QCOMPARE(view.image().size(), QSize(120, 90));
        }
        QCOMPARE(linkRequests(QStringLiteral("pic-red")), 3);
        QCOMPARE(QSet<QString>(seenLinks.begin(), seenLinks.end()).size(), 3);
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 1);
    }

    void anEmptyKeyShowsTheSpinnerAndAsksNothing()
    {
        ImageWidget view(QString(), 60, 60);
        view.show();
        QTest::qWait(50);
        QCOMPARE(view.state(), PictureView::State::Loading);
        QCOMPARE(server().requestCount(), 0);
    }

    // A view given a new key while the old key's link is on its way shows
    // the new picture only.
    void aLateReplyForAnOldKeyIsDropped()
    {
        server().setBehaviour("/api/app/getImagePdf/pic-red", Behaviour::holdRoute());
        ImageWidget view(QStringLiteral("pic-red"), std::nullopt, std::nullopt, ImageFit::Contain);
        view.resize(200, 200);
        view.show();
        QVERIFY(server().waitForRequests(1));
        view.setImageKey(QStringLiteral("pic-blue"));
        QTRY_COMPARE(view.state(), PictureView::State::Shown);
        QCOMPARE(view.image().size(), QSize(300, 400));
        QCOMPARE(server().release("/api/app/getImagePdf/pic-red"), 1);
        QTest::qWait(150);
        QCOMPARE(view.image().size(), QSize(300, 400));
        QCOMPARE(centreColour(&view), QColor(30, 30, 200));
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 0);
    }

    // Offline: a cached picture still shows; one never read shows "xx" (the
    // logo that replaces its link cannot be read either).
    void offlineShowsCachedPicturesOnly()
    {
        {
            ImageWidget first(QStringLiteral("pic-red"), 80, 60);
            first.show();
            QTRY_COMPARE(first.state(), PictureView::State::Shown);
        }
        online->setConnected(false);
        server().clearRequests();
        ImageWidget cached(QStringLiteral("pic-red"), 80, 60);
        cached.show();
        QTRY_COMPARE(cached.state(), PictureView::State::Shown);
        QCOMPARE(cached.url(), ImageWidget::fallbackLogoUrl());
        ImageWidget never(QStringLiteral("pic-blue"), 80, 60);
        never.show();
        QTRY_COMPARE(never.state(), PictureView::State::Failed);
        QCOMPARE(server().requestCount(), 1); // the logo
        // Back online, the picture whose link was refused is read under its
        // own key: the logo was never kept under it.
        online->setConnected(true);
        ImageWidget again(QStringLiteral("pic-blue"), 80, 60);
        again.show();
        QTRY_COMPARE(again.state(), PictureView::State::Shown);
        QCOMPARE(mediaRequests(QStringLiteral("pic-blue")), 1);
    }

    // Views whose pictures stall: once the views are gone, their reads are
    // dropped. The links are on the service's host, and there are more of
    // them than the client keeps connections to a host: the service is
    // still reached, and the next picture shows.
    void closedViewsDropTheirReads()
    {
        constexpr int count = 8;
        for (int i = 0; i < count; ++i)
            addFile(QStringLiteral("stall-%1").arg(i), png(QSize(20, 20), Qt::green));
        server().setBehaviour("/media/stall-*", Behaviour::hold(Reply::raw(200, png(QSize(20, 20), Qt::green), "image/png")));
        {
            std::vector<std::unique_ptr<ImageWidget>> views;
            for (int i = 0; i < count; ++i) {
                views.push_back(std::make_unique<ImageWidget>(QStringLiteral("stall-%1").arg(i), 40, 40));
                views.back()->show();
            }
            // Every connection to the host is taken by a stalled read.
            QTRY_VERIFY(mediaRequestsStartingWith("stall-") >= 6);
            QVERIFY(ImageCache::instance().readsUnderWay() >= 6);
        }
        ImageWidget next(QStringLiteral("pic-blue"), 40, 40);
        next.show();
        QTRY_COMPARE(next.state(), PictureView::State::Shown);
        QTRY_COMPARE(ImageCache::instance().readsUnderWay(), 0);
        server().release("/media/stall-*");
    }

    // Two views of one picture share its read: when the first goes, the
    // read goes on for the other, which shows the picture.
    void aSharedReadLastsWhileAViewWaits()
    {
        server().setBehaviour("/media/pic-red", Behaviour::holdRoute());
        auto first = std::make_unique<ImageWidget>(QStringLiteral("pic-red"), 40, 40);
        first->show();
        ImageWidget second(QStringLiteral("pic-red"), 60, 60);
        second.show();
        QTRY_VERIFY(!first->url().isEmpty() && !second.url().isEmpty());
        QTRY_COMPARE(mediaRequests(QStringLiteral("pic-red")), 1);
        first.reset();
        QCoreApplication::processEvents();
        QCOMPARE(server().release("/media/pic-red"), 1);
        QTRY_COMPARE(second.state(), PictureView::State::Shown);
        QCOMPARE(second.image().size(), QSize(80, 60));
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 1);
    }

    void aStalledOrTricklingPictureEnds_data()
    {
        QTest::addColumn<bool>("trickles"); // else it stalls
        QTest::newRow("stalled: the request timeout") << false;
        QTest::newRow("trickling: the deadline") << true;
    }
    // A picture whose read stalls ends by the request timeout, one that
    // trickles by the deadline: the view shows that it cannot be shown,
    // nothing is kept, and the next view reads the picture again.
    void aStalledOrTricklingPictureEnds()
    {
        QFETCH(bool, trickles);
        const AppSettings before = appSettings();
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        AppSettings quick = before;
        if (trickles)
            quick.requestDeadlineSeconds = 1;
        else
            quick.requestTimeoutSeconds = 1;
        setAppSettings(quick);
        // A picture of noise: a byte at a time, it would take more than an hour.
        const Reply picture = Reply::raw(200, noisePng(160, 7), "image/png");
        server().setBehaviour("/media/pic-red", trickles ? Behaviour::drip(picture, 50) : Behaviour::hold(picture));
        ImageWidget view(QStringLiteral("pic-red"), 40, 40);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PictureView::State::Failed, 20000);
        QVERIFY(!ImageCache::instance().cached(QStringLiteral("pic-red")));
        server().clearBehaviours();
        ImageWidget again(QStringLiteral("pic-red"), 40, 40);
        again.show();
        QTRY_COMPARE(again.state(), PictureView::State::Shown);
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 2);
    }

    void aFileThatIsNotAPictureIsNotKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another kind of file") << QByteArray(3 * 1024 * 1024, 'j');
        // The head of a picture, then no picture: only decoding tells.
        QTest::newRow("a picture's head only") << png(QSize(400, 300), Qt::red).left(100) + QByteArray(1024 * 1024, 'j');
    }
    // What the link gives that is not a picture is not kept, in memory or
    // on disk: the view says it cannot be shown.
    void aFileThatIsNotAPictureIsNotKept()
    {
        QFETCH(QByteArray, bytes);
        addFile(QStringLiteral("not-a-picture"), bytes);
        const qint64 inMemory = ImageCache::instance().memoryBytes();
        ImageWidget view(QStringLiteral("not-a-picture"), 40, 40);
        view.show();
        QTRY_COMPARE(view.state(), PictureView::State::Failed);
        QCOMPARE(mediaRequests(QStringLiteral("not-a-picture")), 1);
        QCOMPARE(ImageCache::instance().memoryBytes(), inMemory);
        QCOMPARE(folderUse(ImageCache::instance().folder()).second, 0);
        QVERIFY(!ImageCache::instance().cached(QStringLiteral("not-a-picture")));
    }

    // The cache keeps within its bounds: past them, the memory drops the
    // picture used least recently and the disk its oldest file; the picture
    // shown last stays in both.
    void theCacheKeepsWithinItsBounds()
    {
        ImageCache &cache = ImageCache::instance();
        const auto restore = qScopeGuard([&cache] { cache.setLimits(ImageCache::defaultMemoryBytes, ImageCache::defaultDiskBytes); });
        QList<QByteArray> pictures;
        for (int i = 0; i < 3; ++i) {
            pictures.append(noisePng(160, quint32(i + 1)));
            addFile(QStringLiteral("big-%1").arg(i), pictures.last());
        }
        const qint64 one = std::max({pictures[0].size(), pictures[1].size(), pictures[2].size()});
        const qint64 bound = one * 5 / 2; // two pictures, not three
        cache.setLimits(bound, bound);
        for (int i = 0; i < 3; ++i) {
            ImageWidget view(QStringLiteral("big-%1").arg(i), 40, 40);
            view.show();
            QTRY_COMPARE(view.state(), PictureView::State::Shown);
        }
        QVERIFY(cache.memoryBytes() <= bound);
        const auto [diskBytes, files] = folderUse(cache.folder());
        QVERIFY2(diskBytes <= bound, qPrintable(QString::number(diskBytes)));
        QCOMPARE(files, 2);
        // The oldest is gone from both; the last one is kept.
        cache.clearMemory();
        QVERIFY(!cache.cached(QStringLiteral("big-0")));
        QCOMPARE(cache.cached(QStringLiteral("big-2")), std::optional<QByteArray>(pictures[2]));
    }

    // The disk cache is the member's alone, whatever the umask: its folder
    // 0700, its files 0600; a folder an older version left readable by every
    // account is tightened, files and all, at the first picture read.
    void theDiskCacheIsTheMembersAlone_data()
    {
        QTest::addColumn<bool>("older"); // a folder left by an older version
        QTest::newRow("made now") << false;
        QTest::newRow("left wide by an older version") << true;
    }
    void theDiskCacheIsTheMembersAlone()
    {
        QFETCH(bool, older);
        const QString folder = ImageCache::instance().folder();
        const QString left = folder + QStringLiteral("/left-by-an-older-version");
        // Nothing in the way takes bits away: the modes are set, not left
        // to the umask.
        const mode_t mask = ::umask(0);
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        if (older) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755))); // 0755
            QFile file(left);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(png(QSize(8, 8), Qt::green));
            file.close();
            QVERIFY(QFile::setPermissions(left, QFileDevice::Permissions(0x6644))); // 0644
            QCOMPARE(modeOf(left), 0644);
        }
        {
            ImageWidget view(QStringLiteral("pic-red"), 40, 40);
            view.show();
            QTRY_COMPARE(view.state(), PictureView::State::Shown);
        }
        QCOMPARE(modeOf(folder), 0700);
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), older ? 2 : 1);
        for (const QFileInfo &info : files)
            QCOMPARE(modeOf(info.filePath()), 0600);
    }

    // Emptied, the cache holds nothing, in memory or on disk (the folder
    // goes with all it holds), and a picture is read again.
    void emptyingTheCacheLeavesNothing()
    {
        ImageCache &cache = ImageCache::instance();
        for (const char *key : {"pic-red", "pic-blue"}) {
            ImageWidget view(QString::fromLatin1(key), 40, 40);
            view.show();
            QTRY_COMPARE(view.state(), PictureView::State::Shown);
        }
        QVERIFY(QDir().mkpath(cache.folder() + QStringLiteral("/made-by-an-older-version")));
        QCOMPARE(folderUse(cache.folder()).second, 2);
        QVERIFY(cache.memoryBytes() > 0);
        cache.clear();
        QCOMPARE(cache.memoryBytes(), 0);
        QVERIFY(!QFileInfo::exists(cache.folder()));
        QVERIFY(!cache.cached(QStringLiteral("pic-red")));
        ImageWidget again(QStringLiteral("pic-red"), 40, 40);
        again.show();
        QTRY_COMPARE(again.state(), PictureView::State::Shown);
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 2);
        QCOMPARE(modeOf(cache.folder()), 0700);
    }

    // A picture still being read when the cache is emptied belongs to the
    // session that ended: whenever its bytes come, nothing of it is kept,
    // and a view of the next session reads it again.
    void aReadUnderWayWhenTheCacheIsEmptiedKeepsNothing()
    {
        ImageCache &cache = ImageCache::instance();
        server().setBehaviour("/media/pic-red", Behaviour::holdRoute());
        {
            ImageWidget view(QStringLiteral("pic-red"), 40, 40);
            view.show();
            QTRY_COMPARE(mediaRequests(QStringLiteral("pic-red")), 1);
            cache.clear();
            server().release("/media/pic-red");
            QTRY_COMPARE(cache.readsUnderWay(), 0);
        }
        QVERIFY(!QFileInfo::exists(cache.folder()));
        QCOMPARE(cache.memoryBytes(), 0);
        QVERIFY(!cache.cached(QStringLiteral("pic-red")));
        server().clearBehaviours();
        ImageWidget next(QStringLiteral("pic-red"), 40, 40);
        next.show();
        QTRY_COMPARE(next.state(), PictureView::State::Shown);
        QCOMPARE(mediaRequests(QStringLiteral("pic-red")), 2);
    }

    void downloadNames_data()
    {
        QTest::addColumn<QString>("segment"); // the last segment of the link, as written in it
        QTest::addColumn<QString>("saved");   // "" for the fallback img_NNNN.png
        QTest::newRow("plain") << "scan-1.jpg" << "scan-1.jpg";
        QTest::newRow("encoded blank") << "my%20scan.png" << "my scan.png";
        QTest::newRow("back-slashes") << "..%5C..%5Cevil.png" << "evil.png";
        QTest::newRow("encoded slash") << "a%2Fb.png" << "b.png";
        QTest::newRow("encoded dot-dot slash") << "..%2F..%2F..%2Fevil.png" << "evil.png";
        QTest::newRow("device") << "CON" << "";
        QTest::newRow("device with extension") << "nul.txt" << "";
        QTest::newRow("com port") << "com1.png" << "";
        QTest::newRow("dot") << "%2E" << "";
        QTest::newRow("dot-dot") << "%2E%2E" << "";
        QTest::newRow("line feed") << "a%0Ab.png" << "";
        QTest::newRow("nul char") << "a%00b.png" << "";
        QTest::newRow("tab") << "a%09b.png" << "";
        QTest::newRow("colon stream") << "pic.png%3Aads" << "";
        QTest::newRow("angle brackets") << "%3Cx%3E.png" << "";
        QTest::newRow("final dot") << "pic.png." << "";
        QTest::newRow("no segment") << "" << "";
    }
    // A name from outside is reduced to a plain name: the file lands in the
    // Downloads folder and nowhere else.
    void downloadNames()
    {
        QFETCH(QString, segment);
        QFETCH(QString, saved);
        const QString link = fileHost.baseUrl() + (segment.isEmpty() ? QString() : QStringLiteral("/files/") + segment)
                             + QStringLiteral("?signature=abc");
        Json reply = Json::object();
        reply["key"] = link.toStdString();
        reply["error"] = false;
        reply["message"] = "";
        server().setBehaviour("/api/app/getImagePdf/pic-red", Behaviour::answer(Reply::json(reply)));
        auto *page = push(new FullScreenImagePage(DocImageModel{QStringLiteral("pic-red"), QStringLiteral("pic-red-t")}));
        hbtest::awaitTask(page->downloadImage());
        QVERIFY(!page->isDownloading());

        const QStringList files = QDir(downloadsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(files.size(), 1);
        if (saved.isEmpty())
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("img_[1-9][0-9]{3}\\.png")))
                         .match(files.first())
                         .hasMatch(),
                     qPrintable(files.first()));
        else
            QCOMPARE(files.first(), saved);
        // Nothing else was written anywhere under the temporary root.
        QStringList everything;
        QDirIterator it(temp->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("/cache/")))
                everything.append(path);
        }
        QCOMPARE(everything, QStringList{QDir(downloadsDir()).filePath(files.first())});
        QCOMPARE(noticeText(),
                 QStringLiteral("Your image %1 has been downloaded to your Downloads folder.").arg(files.first()));
    }

    // The picture's own name from its link; a file of that name is replaced.
    // Without a Downloads folder, the documents folder takes it.
    void downloadReplacesAndFallsBackToDocuments()
    {
        QDir().mkpath(downloadsDir());
        QFile old(QDir(downloadsDir()).filePath(QStringLiteral("pic-red")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        auto *page = push(new FullScreenImagePage(DocImageModel{QStringLiteral("pic-red"), QStringLiteral("pic-red-t")}));
        hbtest::awaitTask(page->downloadImage());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), backend.withData([](standin::FamilyData &d) { return d.files[QStringLiteral("pic-red")].bytes; }));
        old.close();

        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), documentsDir()));
        hbtest::awaitTask(page->downloadImage());
        QVERIFY(QFile::exists(QDir(documentsDir()).filePath(QStringLiteral("pic-red"))));
        QCOMPARE(noticeText(), QStringLiteral("Your image pic-red has been downloaded to your Downloads folder."));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("403 en") << "en" << 403 << "Download failed (error 403).";
        QTest::newRow("404 fr") << "fr" << 404 << "Échec du téléchargement (erreur 404).";
        QTest::newRow("500 es") << "es" << 500 << "Error en la descarga (error 500).";
        QTest::newRow("no link en") << "en" << 0 << "A server error occurred. Please try again later.";
    }
    // A refused picture link shows the status; a refused signed-link request
    // shows the service's message. No file is written and the picture stays.
    void downloadFailures()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QString, message);
        MemoryDataProvider::instance().setLanguage(language);
        if (status == 0)
            server().setBehaviour("/api/app/getImagePdf/pic-red", Behaviour::answer(500, "oops", "text/plain"));
        else
            server().setBehaviour("/media/pic-red", Behaviour::answer(Reply::raw(status, "no", "text/plain")));
        auto *page = push(new FullScreenImagePage(DocImageModel{QStringLiteral("pic-red"), QStringLiteral("pic-red-t")}));
        hbtest::awaitTask(page->downloadImage());
        QCOMPARE(noticeText(), message);
        QVERIFY(!QDir(downloadsDir()).exists() || QDir(downloadsDir()).isEmpty());
        QCOMPARE(page->viewer()->isVisible(), true);
    }

    // The page: title, the picture in a pan-and-zoom viewer, the loading grid
    // while a download runs; the viewer keeps its limits.
    void fullScreenPage()
    {
        MemoryDataProvider::instance().setDesignIndex(2);
        server().setBehaviour("/media/pic-blue", Behaviour::holdRoute());
        auto *page = push(new FullScreenImagePage(DocImageModel{QStringLiteral("pic-blue"), QString()}), 700);
        QTRY_COMPARE(page->imageWidget()->state(), PictureView::State::Loading);
        QVERIFY(hbtest::shownAlerts(nav.get()).isEmpty());
        // Released once the held request has come (under load it may not
        // have yet when the loading state shows); the stand-in records a
        // request before it holds it, on the thread that releases it.
        QTRY_VERIFY(!server().requestsTo("/media/pic-blue").isEmpty());
        QCOMPARE(server().release("/media/pic-blue"), 1);
        QTRY_COMPARE(page->imageWidget()->state(), PictureView::State::Shown);
        // Contain, decoded at full size.
        QCOMPARE(page->imageWidget()->image().size(), QSize(300, 400));
        QVERIFY2(hbtest::shownAlerts(nav.get()).isEmpty(), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        QCOMPARE(page->downloadButton()->toolTip(), QStringLiteral("Download this image"));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("full_screen_image"), QStringLiteral("Light"),
                                                        QStringLiteral("en"), 700)));
        PanZoomView *viewer = page->viewer();
        viewer->zoomBy(10, QPointF(viewer->width() / 2.0, viewer->height() / 2.0));
        QCOMPARE(viewer->scale(), PanZoomView::maxScale);
        QCOMPARE(page->imageWidget()->size(), (QSizeF(viewer->size()) * PanZoomView::maxScale).toSize());
        viewer->panBy(QPointF(10000, 10000));
        QCOMPARE(viewer->offset(), QPointF(0, 0));
        viewer->zoomBy(0.01, QPointF(0, 0));
        QCOMPARE(viewer->scale(), PanZoomView::minScale);

        server().setBehaviour("/media/pic-blue", Behaviour::holdRoute());
        auto running = page->downloadImage();
        QVERIFY(page->isDownloading());
        QTRY_VERIFY(server().requestsTo("/media/pic-blue").size() >= 2);
        QVERIFY(!viewer->isVisible());
        server().release("/media/pic-blue");
        hbtest::awaitTask(std::move(running));
        QVERIFY(!page->isDownloading());
        QVERIFY(viewer->isVisible());
    }

    void aPictureThatCannotBeShownIsAnAlert_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status"); // of the picture's link; 200 serves a file that is not a picture
        QTest::addColumn<QString>("message");
        QTest::newRow("not a picture en") << "en" << 200 << "This image could not be shown.";
        QTest::newRow("not a picture fr") << "fr" << 200 << "Cette image n'a pas pu être affichée.";
        QTest::newRow("not a picture es") << "es" << 200 << "No se ha podido mostrar esta imagen.";
        QTest::newRow("no file behind the link en") << "en" << 404 << "This image could not be shown.";
    }
    // A stored file that is not a picture, or that cannot be read, keeps its
    // "xx" on screen, and a screen reader is told in words: an alert over
    // the picture that reads the reason. Once a picture shows, the alert
    // goes.
    void aPictureThatCannotBeShownIsAnAlert()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QString, message);
        MemoryDataProvider::instance().setLanguage(language);
        addFile(QStringLiteral("scan-notes"), QByteArray("%PDF-1.4\n% not a picture at all\n").repeated(64), "image/png");
        if (status != 200)
            server().setBehaviour("/media/scan-notes", Behaviour::answer(Reply::raw(status, "gone", "text/plain")));

        auto *page = push(new FullScreenImagePage(DocImageModel{QStringLiteral("scan-notes"), QString()}), 700);
        QTRY_COMPARE(page->imageWidget()->state(), PictureView::State::Failed);
        QCOMPARE(mediaRequests(QStringLiteral("scan-notes")), 1);
        // Read as a screen reader reads an alert: its name, then its text.
        QCOMPARE(hbtest::shownAlerts(nav.get()), QStringList{message + u'|' + message});
        // Over the picture, zoomed too, and never in the way of a drag that
        // pans it.
        PanZoomView *viewer = page->viewer();
        QAccessibleInterface *alert = hbtest::findAccessible(nav.get(), {QAccessible::AlertMessage, message, 0});
        QVERIFY(alert);
        QCOMPARE(alert->rect(), QAccessible::queryAccessibleInterface(page->imageWidget())->rect());
        const QPoint centre = viewer->rect().center();
        viewer->zoomBy(2, QPointF(centre));
        QCOMPARE(alert->rect(), QAccessible::queryAccessibleInterface(page->imageWidget())->rect());
        const QPointF zoomed = viewer->offset();
        const QPoint at = viewer->mapTo(nav.get(), centre);
        QTest::mousePress(nav->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(nav->windowHandle(), at + QPoint(30, 20));
        QTest::mouseRelease(nav->windowHandle(), Qt::LeftButton, {}, at + QPoint(30, 20));
        QCOMPARE(viewer->offset(), zoomed + QPointF(30, 20));
        viewer->zoomBy(0.5, QPointF(centre));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("full_screen_image_failed"), guestDesign().name,
                                                        language, 700)));

        // A picture shows in its place: no alert while it loads or once shown.
        server().setBehaviour("/media/pic-blue", Behaviour::holdRoute());
        page->imageWidget()->setImageKey(QStringLiteral("pic-blue"));
        QCOMPARE(page->imageWidget()->state(), PictureView::State::Loading);
        QVERIFY(hbtest::shownAlerts(nav.get()).isEmpty());
        QTRY_VERIFY(!server().requestsTo("/media/pic-blue").isEmpty());
        QCOMPARE(server().release("/media/pic-blue"), 1);
        QTRY_COMPARE(page->imageWidget()->state(), PictureView::State::Shown);
        QVERIFY(hbtest::shownAlerts(nav.get()).isEmpty());
        QCOMPARE(hbtest::findAccessible(nav.get(), {QAccessible::AlertMessage, message, 0}), nullptr);
    }

    // A 12-page PDF: thumbnails for every page, the indicator, and the strip
    // scrolled to 9 x 54 - 46 when the tenth page is picked.
    void twelvePagePdf()
    {
        const ApiPostPDFModel uploaded = hbtest::awaitTask(AppService().postPdf(pdfOf(12), QStringLiteral("lease.pdf")));
        QVERIFY(!uploaded.error);
        QCOMPARE(uploaded.pages.size(), 12);
        DocPdfModel pdf;
        pdf.keyPdf = uploaded.keyPdf;
        pdf.pdfName = uploaded.pdfName;
        for (const ApiPostImageModel &p : uploaded.pages)
            pdf.pages.append(DocImageModel{p.keyImage, p.keyImageThumbnail});
        server().clearRequests();

        auto *page = new DisplayPDFWidget(pdf);
        QSignalSpy ready(page, &DisplayPDFWidget::thumbnailsReady);
        push(page, 560);
        QVERIFY(ready.wait(5000) || ready.size() == 1);
        QVERIFY(page->strip());
        QCOMPARE(page->indicator()->text(), QStringLiteral("1 / 12"));
        QCOMPARE(page->thumbnailViews().size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(page->thumbnails()[i].key, pdf.pages[i].keyImageThumbnail);
        for (PdfThumbnail *t : page->thumbnailViews())
            QTRY_COMPARE(t->state(), PictureView::State::Shown);
        QTRY_COMPARE(page->pageView()->state(), PictureView::State::Shown);
        QVERIFY(page->thumbnailViews()[0]->isSelected());
        QCOMPARE(page->downloadButton()->isCompact(), false);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("pdf_viewer"), guestDesign().name,
                                                        QStringLiteral("en"), 560)));

        QTest::mouseClick(page->thumbnailViews()[9], Qt::LeftButton);
        QCOMPARE(page->indicator()->text(), QStringLiteral("10 / 12"));
        QCOMPARE(page->selectedIndex(), 9);
        QVERIFY(page->thumbnailViews()[9]->isSelected());
        QVERIFY(!page->thumbnailViews()[0]->isSelected());
        QScrollBar *bar = page->strip()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), qMin(440, bar->maximum()));
        QCOMPARE(page->pageView()->imageKey(), pdf.pages[9].keyImage);
        QTRY_COMPARE(page->pageView()->state(), PictureView::State::Shown);
        // Twelve thumbnail links, then the first and the tenth page.
        QCOMPARE(server().requestsTo("/api/app/getImagePdf/" + pdf.pages[9].keyImage.toLatin1()).size(), 1);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("pdf_viewer_page10"), guestDesign().name,
                                                        QStringLiteral("en"), 560)));

        // Narrower than 520: the download button shows its icon only.
        nav->resize(480, 600);
        QCoreApplication::processEvents();
        QVERIFY(page->downloadButton()->isCompact());
        QCOMPARE(page->downloadButton()->toolTip(), QStringLiteral("Download PDF"));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("pdf_viewer_compact"), guestDesign().name,
                                                        QStringLiteral("en"), 480)));

        // The download opens the PDF's signed link with the system.
        hbtest::awaitTask(page->downloadPdf());
        QCOMPARE(links->launched.size(), 1);
        QVERIFY(links->launched.first().path().endsWith(QLatin1String("/media/") + pdf.keyPdf));
    }

    // One page: no strip, one request for the page picture only.
    void onePagePdf()
    {
        const ApiPostPDFModel uploaded = hbtest::awaitTask(AppService().postPdf(pdfOf(1), QStringLiteral("note.pdf")));
        QCOMPARE(uploaded.pages.size(), 1);
        DocPdfModel pdf;
        pdf.keyPdf = uploaded.keyPdf;
        pdf.pdfName = uploaded.pdfName;
        pdf.pages.append(DocImageModel{uploaded.pages[0].keyImage, uploaded.pages[0].keyImageThumbnail});
        server().clearRequests();
        MemoryDataProvider::instance().setLanguage(QStringLiteral("de"));
        auto *page = push(new DisplayPDFWidget(pdf));
        QTRY_COMPARE(page->pageView()->state(), PictureView::State::Shown);
        QVERIFY(!page->strip());
        QVERIFY(!page->indicator());
        QCOMPARE(server().requestsTo("/api/app/getImagePdf/" + pdf.pages[0].keyImage.toLatin1()).size(), 1);
        QCOMPARE(server().requestsTo("/api/app/getImagePdf/" + pdf.pages[0].keyImageThumbnail.toLatin1()).size(), 0);
        QCOMPARE(page->downloadButton()->label(), QStringLiteral("Error: download_pdf"));
    }

    // No page: the notice in the member's language, no strip; the download
    // still works, and a failed link says so.
    void emptyPdf()
    {
        MemoryDataProvider::instance().setLanguage(QStringLiteral("fr"));
        DocPdfModel pdf;
        pdf.keyPdf = QStringLiteral("pdf-missing");
        pdf.pdfName = QStringLiteral("vide.pdf");
        auto *page = push(new DisplayPDFWidget(pdf));
        QVERIFY(page->emptyNotice());
        QCOMPARE(page->emptyNotice()->text(), QStringLiteral("Aucune page trouvée dans ce PDF."));
        QVERIFY(!page->strip());
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("pdf_viewer_empty"), guestDesign().name,
                                                        QStringLiteral("fr"), 800)));
        hbtest::awaitTask(page->downloadPdf());
        QCOMPARE(noticeText(), QStringLiteral("Impossible de télécharger le PDF."));
        QVERIFY(links->launched.isEmpty());
    }
};

QTEST_MAIN(TestStoredViewers)
#include "test_stored_viewers.moc"
