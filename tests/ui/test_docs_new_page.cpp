// The new- and edit-document screen against the stand-in with the demo
// family signed in: opening (preselection, edit entries), file intake by
// drop, dialog, shared paths and clipboard with its rules, the paste
// shortcut on the topmost screen, type suggestions and normalisation, the
// detail pickers, the discard guard, the send with its uploads, retry and
// post, the job screen in place of the stack, the layouts and labels.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include "app/admin/admin_help.h"
#include "app/doc/doc_new_widgets.h"
#include "app/doc/doc_notes.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/job_detail_page.h"
#include "app/doc/sensible_data2_page.h"
#include "app/doc/text_editor2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/doc_helpers.h"
#include "services/incoming_share_service.h"
#include "services/secure_store.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "ui_base/change.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/file_picker.h"

using hbtest::awaitTask;
using standin::Behaviour;
using standin::Json;
using standin::Reply;

namespace {
// The shared instance that signIn() fills and that tests change (language, documents, filter
// items) before they open the page. init() resets it, so such a change does not reach the next
// test.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

QString shownText(QWidget *root, const QString &name)
{
    for (GuestText *t : root->findChildren<GuestText *>(name))
        if (t->isVisibleTo(root))
            return t->text();
    return QStringLiteral("<none>");
}

// Like shownText(), but collects the visible matches in the order findChildren gives them, so a
// test can look at the first line of a list such as the error lines.
QStringList shownTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (GuestText *t : root->findChildren<GuestText *>(name))
        if (t->isVisibleTo(root))
            out.append(t->text());
    return out;
}

// The first visible widget of type T with this object name, or nullptr. Tests use it both ways:
// the pointer to click on, and its negation to prove that something is not on screen.
// isVisibleTo(root) leaves out the state of root's own parents.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Encodes a plain picture as real PNG bytes, 40 by 30 unless told otherwise. Tests that need a
// picture to decode use this; tests about type and size pass filler bytes instead. The import
// tests ask for 4000 by 3000 so that reading and decoding take noticeable time.
QByteArray png(const QColor &color, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file picker that gives the paths it is told.
class ScriptedPicker : public FilePicker {
public:
    // What the next choice returns: a list of paths, or nullopt for a cancelled dialog. It is
    // copied out, not consumed, so the same answer comes again until the test changes it.
    std::optional<QStringList> next;
    // Counts the calls of openFiles(), the road the page takes; openFile() answers as cancelled
    // and leaves the count alone.
    int opened = 0;
    QCoro::Task<std::optional<QString>> openFile(QWidget *, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QStringList>> openFiles(QWidget *, QString, QString) override
    {
        // A QCoro task runs at once up to its first suspension, so the count has gone up by the
        // time the call returns, even if nobody has awaited the task yet.
        ++opened;
        co_return next;
    }
};
} // namespace

class TestDocsNewPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Owns the window and the screens on it. Pointers returned by open() die with it, when open()
    // runs again or in cleanup(). Tests that outlive their screen hold a QPointer.
    std::unique_ptr<Navigator> nav;
    // Shared by the tests of the run: file() overwrites an earlier file of the same name, and a
    // name that is meant to be missing, such as missing.png or c.jpg, must not be written by
    // another test.
    QTemporaryDir dir;
    // Borrowed from the instance handed to Clipboard::setInstance() in init(); good until
    // cleanup() takes that instance away.
    MemoryClipboard *clipboard = nullptr;
    // Borrowed in the same way from FilePicker. theSystemFileDialogAddsWhatIsChosen() installs
    // another picker, so this pointer must not be used after that point.
    ScriptedPicker *picker = nullptr;

    // Writes the bytes into the shared folder and returns the full path. The file is closed when f
    // goes out of scope, so the content is on disk before the caller hands the path on. It returns
    // a value, so the QVERIFY macros, which return nothing, cannot be used here; a failed open
    // ends the run instead.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        AppService app;
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setCurrentUser(awaitTask(app.getUser()));
        store().setUsers(awaitTask(app.getUsers()));
        store().setFilterItems(awaitTask(app.getFilterItems()));
        store().setDocs(awaitTask(app.getDocs()));
        // Forgets the reads made just above, so that the request counts in the tests begin at
        // zero. Tests that compare the number of getDocs requests before and after a send rely on
        // it.
        backend.server().clearRequests();
    }

    // The requests recorded for one path since signIn() or the last clearRequests(), first to
    // last. Where a path has a varying tail, the tests use requestsStartingWith() instead.
    QList<standin::RecordedRequest> to(const QByteArray &path) { return backend.server().requestsTo(path); }

    // Builds a fresh window with a plain home widget at the bottom and the page above it. So depth
    // 1 means the page was left, 2 means it is on top and 3 means a question or another screen
    // lies over it. The default width of 1200 gives the wide layout; tests that switch to the
    // details tab pass 700, which is below the limit of 1000 and gives the narrow one.
    DocsNew2Page *open(std::optional<DocModel> doc = std::nullopt, QStringList paths = {}, int width = 1200,
                       int height = 800)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        nav->replaceAll(home, Transition::none());
        auto *page = new DocsNew2Page(std::move(doc), std::move(paths));
        nav->push(page, Transition::none());
        nav->show();
        // Lets the first frame and what is put off until after it run, such as the intake of
        // shared paths, before the test gets the page.
        QTest::qWait(20);
        return page;
    }

    // Runs several rounds, because handling one event can post others: a change rebuilds widgets,
    // which are then laid out and painted. qWait also delivers deferred deletions, which a plain
    // processEvents may leave waiting, so replaced widgets are gone before a test counts what is
    // shown.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    // Saves a picture for people to look at; no test compares it. Design, language and width are
    // part of the name, so the rows of a data-driven test that differ in language or width do not
    // overwrite one another.
    void shot(QWidget *w, const QString &name)
    {
        settle();
        w->grab().save(hbtest::screenshotPath(QStringLiteral("docs_new_") + name, guestDesign().name,
                                              store().language(), w->width()));
    }

    // Three pictures on the screen, a to c.
    void addThree(DocsNew2Page *page)
    {
        // The order matters: aRetrySendsOnlyWhatFailedInScreenOrder() makes the second upload fail
        // and expects b.png in the error, then a, b, c in the posted record.
        QVERIFY(page->addFile(QStringLiteral("a.png"), png(Qt::red)));
        QVERIFY(page->addFile(QStringLiteral("b.png"), png(Qt::green)));
        QVERIFY(page->addFile(QStringLiteral("c.png"), png(Qt::blue)));
    }

    // Counts visible widgets of any class by object name, which lets a test check the tiles on
    // screen against the page's own lists.
    int shownCount(QWidget *root, const QString &name)
    {
        int n = 0;
        for (QWidget *w : root->findChildren<QWidget *>(name))
            n += w->isVisibleTo(root) ? 1 : 0;
        return n;
    }

    // The file dialog that "Browse files" opened, once it shows.
    QFileDialog *browse(DocsNew2Page *page)
    {
        // The button must be laid out before the click, since mouseClick aims at the middle of the
        // widget.
        settle();
        QWidget *button = shown(page, QStringLiteral("browseButton"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QFileDialog *dialog = nullptr;
        // The dialog is created by a coroutine started with the click, so it is looked up again in
        // each poll until it exists and is visible.
        QTest::qWaitFor([&] {
            dialog = nav->findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        });
        // qWaitFor gives up after its time-out, and then dialog may be null or point to one that
        // is not showing. Checking again turns both cases into nullptr, which the caller verifies.
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Puts a text into the dialog's file-name field (typed, or pasted
    // whole, which passes by the completer's list) and presses Enter.
    static void enterInDialog(QFileDialog *dialog, const QString &text, bool typed)
    {
        // This is the object name inside Qt's own file dialog. It is found because initTestCase()
        // turns native dialogs off; a native one has no such child.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        field->setFocus();
        field->clear();
        if (typed)
            QTest::keyClicks(field, text);
        else
            field->setText(text);
        // Return acts on what the field holds: a folder's path makes the dialog go there and stay
        // open, names of files accept the dialog.
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // Makes QStandardPaths point to test locations, so a run leaves the settings and data of
        // the person running it alone.
        QStandardPaths::setTestModeEnabled(true);
        // The file dialog is Qt's own, so that a test can drive it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Screens change without running animations, so the tests can look at the result after a
        // short settle().
        Motion::setInstantForTests(true);
        QVERIFY(dir.isValid());
        // Keeps secrets in memory for the run, so that nothing goes into the secure store of the
        // system.
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
        QVERIFY(backend.start());
        backend.seedDemo();
        // One hour for a job step: jobs stay unfinished while a test runs, and the marker in the
        // store stays as the send left it. theJobScreenLeadsHome() sets zero for itself and puts
        // this value back.
        backend.setJobStepMs(3600 * 1000);
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }
    void init()
    {
        // The reset comes before signIn(), which fills the store again. Behaviours are cleared as
        // well, because a test that stops at a failed check may leave a held or failing path
        // behind, which would then hit the sign-in reads.
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        // Delays stand still until a test moves them with advanceForTests(), so no timed step,
        // such as a poll of the job screen, comes in the middle of an unrelated check.
        Delay::setManualForTests(true);
        auto board = std::make_unique<MemoryClipboard>();
        // The raw pointer is taken before the unique_ptr is moved away; afterwards board is null.
        // The same holds for picker below.
        clipboard = board.get();
        Clipboard::setInstance(std::move(board));
        auto pick = std::make_unique<ScriptedPicker>();
        picker = pick.get();
        FilePicker::setInstance(std::move(pick));
        // The service is a singleton that outlives the pages, so a listener left by an earlier
        // test would still be there.
        IncomingShareService::instance().listener.reset();
        signIn();
    }
    void cleanup()
    {
        // The window goes first, while clipboard and picker still exist, because closing screens
        // may still reach them. settle() then runs what the closing left behind, and after that
        // the replacements are taken out.
        nav.reset();
        settle();
        Clipboard::setInstance(nullptr);
        FilePicker::setInstance(nullptr);
        // Set by the system file dialog test only; clearing it here covers the case where that
        // test stops halfway.
        UserFolders::setInstance(nullptr);
        Delay::setManualForTests(false);
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // ---- file intake ----

    void intakeTakesAndRefusesByTypeAndSize()
    {
        DocsNew2Page *page = open();
        // Exactly the limit, with the extension in capitals: a PDF.
        const QString scan = file(QStringLiteral("scan.PDF"), QByteArray(int(DocsNew2Page::maxFileBytes), 'p'));
        // The file has exactly maxFileBytes bytes, so the limit itself is still allowed, and "PDF"
        // in capitals counts as pdf. The content is filler: the intake goes by extension and size,
        // not by what the bytes mean.
        page->handleDrop({scan});
        QCOMPARE(page->pdfs().size(), 1);
        QCOMPARE(page->pdfs().first().name, QStringLiteral("scan.PDF"));
        QVERIFY(!page->notice());
        // Four files, one taken. x.webp has a type that is not supported, noext has no extension
        // and e.png has no bytes. The notice names the refused ones in the order of the drop, and
        // one bad file does not hold back the good one.
        page->handleDrop({file(QStringLiteral("ok.png"), png(Qt::red)), file(QStringLiteral("x.webp"), "RIFF0000WEBP"),
                          file(QStringLiteral("noext"), "data"), file(QStringLiteral("e.png"), QByteArray())});
        QCOMPARE(page->notice().value_or(QString()),
                 QStringLiteral("These files were not added (unsupported type, empty or larger than 25 MB): x.webp, noext, e.png"));
        QCOMPARE(page->images().size(), 1);
        QCOMPARE(page->images().first().name, QStringLiteral("ok.png"));
        settle();
        // The count covers both kinds: scan.PDF from the first drop and ok.png from the second
        // make 2.
        QCOMPARE(shownText(page, QStringLiteral("subtitle")), QStringLiteral("2 file(s)"));
        QCOMPARE(shownText(page, QStringLiteral("noticeText")), *page->notice());
        QVERIFY(page->isDirty());
        shot(nav.get(), QStringLiteral("files"));

        // One byte over: refused.
        page->handleDrop({file(QStringLiteral("big.pdf"), QByteArray(int(DocsNew2Page::maxFileBytes) + 1, 'p'))});
        QCOMPARE(page->pdfs().size(), 1);
        // The colon directly before the name shows that the new notice replaced the old one
        // instead of adding to it; x.webp and the others are no longer listed.
        QVERIFY(page->notice()->endsWith(QStringLiteral(": big.pdf")));
    }

    void intakeReadsNothingItRefuses()
    {
        // Over the limit, or not a regular file: refused on what the folder
        // says, before any read (a named pipe would block a read for ever).
        const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
        // A named pipe with an allowed extension, so that only its kind can be the reason for the
        // refusal. Opening it for reading with no writer at the other end would block. mkfifo is a
        // POSIX call, and 0600 lets the owner alone use the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString huge = file(QStringLiteral("huge.png"), QByteArray());
        // Grows the empty file to one byte over the limit without writing that much data. The
        // extension is allowed, so the size alone decides.
        QVERIFY(QFile::resize(huge, DocsNew2Page::maxFileBytes + 1));
        QVERIFY(!DocsNew2Page::readIntakeFile(fifo));
        QVERIFY(!DocsNew2Page::readIntakeFile(huge));
        // A folder and a path that does not exist come back empty as well, instead of failing the
        // whole intake.
        QVERIFY(!DocsNew2Page::readIntakeFile(dir.path()));
        QVERIFY(!DocsNew2Page::readIntakeFile(dir.filePath(QStringLiteral("missing.png"))));
        DocsNew2Page *page = open();
        page->handleDrop({fifo, huge, dir.path()});
        QVERIFY(page->images().isEmpty());
        // Refused paths are named by their last component in the order dropped, and for the folder
        // that is the generated name of the temporary directory.
        QVERIFY(page->notice()->endsWith(QStringLiteral(": pipe.png, huge.png, ") + QFileInfo(dir.path()).fileName()));
    }

    void addFileRules_data()
    {
        // taken says whether the file is accepted, and pdf which list it goes to; for refused rows
        // pdf is false and has no meaning. "photo.final.jpeg" checks that the extension starts at
        // the last dot, and "a." that an empty extension is refused. The last two rows sit on both
        // sides of the limit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("png") << "a.png" << 10 << true << false;
        QTest::newRow("JPG capitals") << "a.JPG" << 10 << true << false;
        QTest::newRow("jpeg") << "photo.final.jpeg" << 10 << true << false;
        QTest::newRow("gif") << "a.gif" << 10 << true << false;
        QTest::newRow("PDF capitals") << "Bill.PDF" << 10 << true << true;
        QTest::newRow("webp") << "a.webp" << 10 << false << false;
        QTest::newRow("no dot") << "README" << 10 << false << false;
        QTest::newRow("dot at the end") << "a." << 10 << false << false;
        QTest::newRow("empty") << "a.png" << 0 << false << false;
        QTest::newRow("the limit") << "a.pdf" << int(DocsNew2Page::maxFileBytes) << true << true;
        QTest::newRow("over the limit") << "a.pdf" << int(DocsNew2Page::maxFileBytes) + 1 << false << false;
    }
    void addFileRules()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, taken);
        QFETCH(bool, pdf);
        DocsNew2Page *page = open();
        // Here the bytes go straight to addFile(), without a file or a read. The rules are the
        // same as for dropped paths.
        QCOMPARE(page->addFile(name, QByteArray(size, 'x')), taken);
        QCOMPARE(page->pdfs().size(), taken && pdf ? 1 : 0);
        QCOMPARE(page->images().size(), taken && !pdf ? 1 : 0);
        // A refused file must not make the form dirty, or leaving an untouched form would ask a
        // needless question.
        QCOMPARE(page->isDirty(), taken);
        if (taken)
            QCOMPARE(pdf ? page->pdfs().first().name : page->images().first().name, name);
    }

    // Both separators are cut on any platform, because a path may carry backslashes where the
    // system itself uses slashes. "C:\Users\ana/Desktop\x.png" mixes the two, and what follows the
    // last separator of either kind is the name.
    void namesAreTheLastPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows") << "C:\\Scans\\Bill.PDF" << "Bill.PDF";
        QTest::newRow("forward") << "D:/photos/cat.JPEG" << "cat.JPEG";
        QTest::newRow("mixed") << "C:\\Users\\ana/Desktop\\x.png" << "x.png";
        QTest::newRow("plain") << "README" << "README";
    }
    void namesAreTheLastPathComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(DocsNew2Page::fileNameOf(path), name);
    }

    void aDropOnTheZoneAddsItsFiles()
    {
        DocsNew2Page *page = open();
        settle();
        auto *zone = shown<DocDropZone>(page, QStringLiteral("dropZone"));
        QVERIFY(zone);
        QMimeData data;
        // File URLs, as a file manager would give them. data is a local that outlives both events,
        // because the events hold a pointer to it and do not own it.
        data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("drop.png"), png(Qt::yellow))),
                      QUrl::fromLocalFile(file(QStringLiteral("notes.txt"), "hello"))});
        // The events are built and sent by hand, since a test has no real drag. sendEvent returns
        // after the zone has handled the event, so the state can be checked without waiting. The
        // enter comes before the drop, as it does in a real drag.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        QVERIFY(page->isDragging());
        QCOMPARE(shownText(page, QStringLiteral("dropLine")), QStringLiteral("Release to add your files"));
        shot(nav.get(), QStringLiteral("dragging"));
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        // The drop must end the dragging state itself, because no leave event follows a drop.
        QVERIFY(!page->isDragging());
        QCOMPARE(page->images().size(), 1);
        QCOMPARE(page->images().first().name, QStringLiteral("drop.png"));
        QVERIFY(page->notice()->endsWith(QStringLiteral(": notes.txt")));
    }

    void theFileDialogTakesItsChoice()
    {
        DocsNew2Page *page = open();
        // An old notice is in place so that the later checks can tell whether a new choice
        // replaces it.
        page->setNotice(QStringLiteral("old"));
        picker->next = QStringList{file(QStringLiteral("p1.png"), png(Qt::red)), file(QStringLiteral("doc.pdf"), "%PDF-1.4"),
                                   file(QStringLiteral("bad.bmp"), "BM")};
        // Waits for the whole intake. Of the three paths one is a picture, one a PDF and one has a
        // type that is not supported, so each list gets one entry and the notice names bad.bmp.
        awaitTask(page->pickFiles());
        QCOMPARE(picker->opened, 1);
        QCOMPARE(page->images().size(), 1);
        QCOMPARE(page->pdfs().size(), 1);
        QVERIFY(!page->isBusy());
        QVERIFY(page->notice()->endsWith(QStringLiteral(": bad.bmp")));
        // Cancelled: no notice, nothing added.
        picker->next.reset();
        awaitTask(page->pickFiles());
        // The notice about bad.bmp is gone although nothing new was chosen: asking for files
        // clears the old message even when the dialog is cancelled.
        QVERIFY(!page->notice());
        QCOMPARE(page->images().size(), 1);
    }

    void chosenFilesAreImportedOffTheInterfaceThread()
    {
        // Large pictures take a while to read and decode: meanwhile the
        // screen says it is importing and the interface keeps running.
        const QByteArray big = png(Qt::darkCyan, 4000, 3000);
        QStringList paths;
        // The index in the name lets the test check further down that the pictures come out in the
        // order chosen, even though they are worked on off the interface thread.
        for (int i = 0; i < 6; ++i)
            paths.append(file(QStringLiteral("big%1.png").arg(i), big));
        paths.append(file(QStringLiteral("doc.pdf"), "%PDF-1.4"));
        paths.append(file(QStringLiteral("bad.bmp"), "BM"));
        picker->next = paths;
        DocsNew2Page *page = open();
        settle();

        // The timer lives on the interface thread and fires only if the event loop gets its turn.
        // Ticks counted while the page is busy therefore prove that the import does not block the
        // interface.
        int ticks = 0;
        int ticksShowingImport = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, page, [&] {
            if (!page->isBusy())
                return;
            ++ticks;
            // The second counter goes up only when the status text is really on screen. It is
            // raised before shot() runs, and shot() processes events in which the timer can fire
            // again; the count is then already above 1, so no second picture is started from
            // inside the first.
            if (shownText(page, QStringLiteral("statusText")) == QStringLiteral("Importing your files…")
                && ++ticksShowingImport == 1)
                shot(nav.get(), QStringLiteral("importing"));
        });
        tick.start();
        // The call runs to its first suspension and returns, so the busy state must be there on
        // the next line. The task is kept in a variable while the event loop carries the work on.
        QCoro::Task<void> import = page->pickFiles();
        QVERIFY(page->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 20000);
        tick.stop();
        // Two ticks rather than one, since a single tick might fall just before or after the real
        // work.
        QVERIFY2(ticks >= 2, qPrintable(QStringLiteral("%1 ticks during the import").arg(ticks)));
        QVERIFY(ticksShowingImport >= 1);

        settle();
        QCOMPARE(page->images().size(), 6);
        QCOMPARE(page->pdfs().size(), 1);
        QCOMPARE(shownCount(page, QStringLiteral("imageTile")), 6);
        QCOMPARE(shownCount(page, QStringLiteral("pdfTile")), 1);
        QVERIFY(page->notice()->endsWith(QStringLiteral(": bad.bmp")));
        // Order, names and bytes must survive the work in the background: the upload sends the
        // original bytes, and the small picture serves the tile alone.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(page->images()[i].name, QStringLiteral("big%1.png").arg(i));
            QCOMPARE(page->images()[i].bytes, big);
            // Decoded to tile size, not kept at full size.
            QVERIFY(!page->images()[i].thumbnail.isNull());
            // The source is 3000 pixels high and the bound is 170 * 3 = 510, so a picture kept at
            // full size fails here.
            QVERIFY(page->images()[i].thumbnail.height() <= 170 * 3);
        }
        for (DocBytesPicture *picture : page->findChildren<DocBytesPicture *>())
            QVERIFY(picture->isDecoded());

        // Redrawing the screen reuses the decoded pictures.
        const qint64 first = page->images().first().thumbnail.cacheKey();
        // A new notice and a new size both make the screen draw itself again. The cache key
        // changes when an image is replaced or altered, so an equal key afterwards means that
        // nothing was decoded a second time.
        page->setNotice(QStringLiteral("redraw"));
        nav->resize(900, 700);
        settle();
        QCOMPARE(page->images().first().thumbnail.cacheKey(), first);
        shot(nav.get(), QStringLiteral("imported"));
    }

    void closingTheScreenDuringAnImportDropsItsResult()
    {
        const QByteArray big = png(Qt::darkRed, 4000, 3000);
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths.append(file(QStringLiteral("late%1.png").arg(i), big));
        picker->next = paths;
        // The QPointer turns null when the page is deleted, which is what the test waits for; a
        // plain pointer could not show it.
        QPointer<DocsNew2Page> page(open());
        settle();
        // The task is still unfinished when the page goes. If its continuation used the deleted
        // page, the rest of this test would be where it breaks.
        QCoro::Task<void> import = page->pickFiles();
        QVERIFY(page->isBusy());
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        nav->replaceAll(home, Transition::none());
        QTRY_VERIFY(!page);
        // The work ends after the screen is gone; its result goes nowhere.
        QThreadPool::globalInstance()->waitForDone();
        // Waiting for the pool blocks the interface thread, so results of the background work can
        // reach it only now, when events are processed again.
        settle();
        QTest::qWait(20);
        QCOMPARE(nav->findChildren<DocsNew2Page *>().size(), 0);
    }

    void theSystemFileDialogAddsWhatIsChosen_data()
    {
        // The same steps run for a choice and for a cancel; pdfs and images are the numbers
        // expected on the page afterwards.
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("pdfs");
        QTest::addColumn<int>("images");
        QTest::newRow("a PDF and two pictures typed") << true << 1 << 2;
        QTest::newRow("cancelled") << false << 0 << 0;
    }
    void theSystemFileDialogAddsWhatIsChosen()
    {
        // The real dialog of the system picker: it opens on the documents
        // folder, the member goes to another folder and picks three files
        // there (or cancels); the next dialog opens where the files were.
        QFETCH(bool, choose);
        QFETCH(int, pdfs);
        QFETCH(int, images);
        // A folder of its own, with two subfolders, so that the folder the dialog opens on and the
        // folder of the files can be told apart.
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString documents = folders.filePath(QStringLiteral("Documents"));
        const QString scans = folders.filePath(QStringLiteral("scans"));
        QVERIFY(QDir().mkpath(documents) && QDir().mkpath(scans));
        for (const auto &[name, bytes] : {std::pair{QStringLiteral("a.pdf"), QByteArray("%PDF-1.4 bill")},
                                          std::pair{QStringLiteral("b.png"), png(Qt::red)},
                                          std::pair{QStringLiteral("c.png"), png(Qt::blue)}}) {
            QFile f(scans + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The documents folder is given to the picker through UserFolders, so the starting folder
        // does not depend on the machine the test runs on.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), documents));
        // From here on the real picker answers, and the scripted one installed by init() is no
        // longer in use.
        FilePicker::setInstance(std::make_unique<SystemFilePicker>());

        DocsNew2Page *page = open(std::nullopt, {}, 1280, 800);
        // Held by a QPointer, because the dialog is deleted once its result has been read and the
        // test waits for exactly that.
        QPointer<QFileDialog> dialog = browse(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), QDir(documents).absolutePath());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        // The path is set whole. Return on a folder changes the directory and leaves the dialog
        // open, which the next two checks confirm.
        enterInDialog(dialog, scans, false);
        QTRY_COMPARE(dialog->directory().absolutePath(), QDir(scans).absolutePath());
        QVERIFY(dialog->isVisible());
        shot(dialog, QStringLiteral("file_dialog"));
        // While the dialog is open, a screen reader's press on Send behind
        // it does nothing, as a click there would not reach it.
        auto *send = qobject_cast<QAbstractButton *>(shown(page, QStringLiteral("sendButton")));
        QVERIFY(send);
        // The spy counts clicks that really happen. Performing the accessible action succeeds, yet
        // no click may come out of it and no notice may appear, because the open dialog blocks the
        // screen behind it.
        QSignalSpy sendClicked(send, &QAbstractButton::clicked);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(send),
                                           QAccessibleActionInterface::pressAction()));
        settle();
        QCOMPARE(sendClicked.size(), 0);
        QVERIFY(!page->notice());
        QVERIFY(dialog->isVisible());
        if (choose) {
            // Quoted names separated by blanks are how Qt's dialog takes several files in its one
            // name field; they are read relative to the folder it shows.
            enterInDialog(dialog, QStringLiteral("\"a.pdf\" \"b.png\" \"c.png\""), true);
        } else {
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        // The dialog is gone once its choice has been read.
        QTRY_VERIFY(!dialog);
        // Waits on the sum first, because the files are read after the dialog has closed. The cast
        // gives both sides the same type, which QCOMPARE needs.
        QTRY_COMPARE(page->pdfs().size() + page->images().size(), qsizetype(pdfs + images));
        settle();
        QCOMPARE(page->pdfs().size(), pdfs);
        QCOMPARE(page->images().size(), images);
        QCOMPARE(shownCount(page, QStringLiteral("pdfTile")), pdfs);
        QCOMPARE(shownCount(page, QStringLiteral("imageTile")), images);
        QVERIFY(!page->notice());
        QVERIFY(!page->isBusy());
        if (choose) {
            QCOMPARE(page->pdfs().first().name, QStringLiteral("a.pdf"));
            QCOMPARE(page->pdfs().first().bytes, QByteArray("%PDF-1.4 bill"));
            QCOMPARE(page->images()[0].name, QStringLiteral("b.png"));
            QCOMPARE(page->images()[1].name, QStringLiteral("c.png"));
            QCOMPARE(shownText(page, QStringLiteral("subtitle")), QStringLiteral("3 file(s)"));
            shot(nav.get(), QStringLiteral("browsed"));
        } else {
            QCOMPARE(shownText(page, QStringLiteral("subtitle")), QStringLiteral("No files yet"));
        }

        // The next dialog opens on the folder of the files last chosen;
        // after a cancel, on the documents folder again.
        dialog = browse(page);
        QVERIFY(dialog);
        // A choice moves the starting folder to the one the files came from; a cancel leaves it,
        // even though the member had browsed to scans before cancelling.
        QCOMPARE(dialog->directory().absolutePath(), QDir(choose ? scans : documents).absolutePath());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        settle();
        QCOMPARE(page->pdfs().size() + page->images().size(), qsizetype(pdfs + images));
    }

    void sharedPathsAreTakenAfterTheFirstFrame()
    {
        const QString bill = file(QStringLiteral("Bill.PDF"), QByteArray(2 * 1024 * 1024, 'p'));
        // Four paths, one good. notes.txt has the wrong type, b.png is empty and c.jpg was never
        // written, and all three end up in the same notice.
        DocsNew2Page *page = open(std::nullopt, {bill, file(QStringLiteral("notes.txt"), "x"),
                                                 file(QStringLiteral("b.png"), QByteArray()),
                                                 dir.filePath(QStringLiteral("c.jpg"))});
        // The paths given to the constructor are taken after the first frame, so the test has to
        // wait for them; the notice is there once the intake is through.
        QTRY_COMPARE(page->pdfs().size(), 1);
        QCOMPARE(page->pdfs().first().name, QStringLiteral("Bill.PDF"));
        QCOMPARE(page->notice().value_or(QString()),
                 QStringLiteral("These files were not added (unsupported type, empty or larger than 25 MB): notes.txt, b.png, c.jpg"));
        // Later paths through the share service; all taken: the notice stays.
        QVERIFY(IncomingShareService::instance().listener);
        (*IncomingShareService::instance().listener)({file(QStringLiteral("cat.JPEG"), png(Qt::gray))});
        // The listener is called directly, as the share service would do for files that arrive
        // later, and the file is on the page without another wait. Unlike pickFiles(), this road
        // leaves an earlier notice standing when nothing was refused.
        QCOMPARE(page->images().size(), 1);
        QCOMPARE(page->images().first().name, QStringLiteral("cat.JPEG"));
        QVERIFY(page->notice()->endsWith(QStringLiteral("c.jpg")));
    }

    // ---- clipboard ----

    void pastePrefersPngAndNamesByTime()
    {
        DocsNew2Page *page = open();
        const QByteArray big(int(DocsNew2Page::maxFileBytes), 'i'); // a screenshot of exactly the limit is taken
        // Two formats are offered with different content. That the picture ends up with the size
        // of big, and not with the ten bytes of the jpeg entry, shows which one was read.
        clipboard->images.insert(int(ClipboardImageFormat::jpeg), "jpeg-bytes");
        clipboard->images.insert(int(ClipboardImageFormat::png), big);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        awaitTask(page->pasteFromClipboard());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(page->images().size(), 1);
        const QString name = page->images().first().name;
        QVERIFY(name.endsWith(QStringLiteral(".png")));
        // The name is the time in milliseconds since the epoch plus ".png". Cutting the four
        // characters of the ending leaves the number, which must lie between the times taken
        // before and after the paste.
        const qint64 stamp = name.chopped(4).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
        QCOMPARE(page->images().first().bytes.size(), big.size());
        QCOMPARE(page->tab(), 0);
        QVERIFY(page->isDirty());
    }

    void aPastedPictureOverTheLimitIsRefusedAsAChosenFileIs()
    {
        DocsNew2Page *page = open();
        const QByteArray over(int(DocsNew2Page::maxFileBytes) + 1, 'i');
        // The same bytes are dropped as a file first, to get the wording of the refusal that the
        // paste has to match.
        page->handleDrop({file(QStringLiteral("shot.png"), over)});
        const QString dropped = page->notice().value_or(QString());
        QVERIFY(dropped.endsWith(QStringLiteral(": shot.png")));

        clipboard->images.insert(int(ClipboardImageFormat::png), over);
        awaitTask(page->pasteFromClipboard());
        QVERIFY(page->images().isEmpty());
        QVERIFY(!page->isDirty());
        // The same message, naming the pasted picture.
        const QString pasted = page->notice().value_or(QString());
        // The message without its last 8 characters, "shot.png", is the rule text up to the colon
        // and blank. The pasted picture has a name made from the time, so only this beginning and
        // the ".png" at the end can be compared.
        const QString rule = dropped.chopped(QStringLiteral("shot.png").size());
        QVERIFY2(pasted.startsWith(rule) && pasted.endsWith(QStringLiteral(".png")), qPrintable(pasted));
        settle();
        QCOMPARE(shownText(page, QStringLiteral("noticeText")), pasted);
    }

    void pasteFailures_data()
    {
        // An empty error means that reading works. The last row has both an error and an empty
        // image: the error must win, so the member reads why it failed and not that there was no
        // image.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("emptyImage");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no image") << "" << false
                                  << "No image in the clipboard. Copy an image first (Snipping Tool, Print Screen…).";
        QTest::newRow("empty image") << "" << true
                                     << "No image in the clipboard. Copy an image first (Snipping Tool, Print Screen…).";
        QTest::newRow("read failure") << "access denied" << true << "Error while reading: access denied";
    }
    void pasteFailures()
    {
        QFETCH(QString, error);
        QFETCH(bool, emptyImage);
        QFETCH(QString, notice);
        DocsNew2Page *page = open();
        // An entry without bytes counts as no image. The gif format also shows that this rule is
        // not tied to PNG.
        if (emptyImage)
            clipboard->images.insert(int(ClipboardImageFormat::gif), QByteArray());
        clipboard->readError = error;
        awaitTask(page->pasteFromClipboard());
        QVERIFY(page->images().isEmpty());
        QCOMPARE(page->notice().value_or(QString()), notice);
        QVERIFY(!page->isDirty());
    }

    void theShortcutPastesOnTheTopmostScreenOnly()
    {
        DocsNew2Page *lower = open();
        // A second page of the same kind above the first, so both know the shortcut and only their
        // place on the stack decides.
        auto *upper = new DocsNew2Page();
        nav->push(upper, Transition::none());
        settle();
        QCOMPARE(IncomingShareService::instance().listener.get() != nullptr, true);
        // The copy keeps the upper page's listener alive, so a later listener cannot get the same
        // address and make the comparison after the pop wrong.
        const auto upperListener = IncomingShareService::instance().listener;
        clipboard->images.insert(int(ClipboardImageFormat::png), png(Qt::red));
        QTest::keyClick(upper, Qt::Key_V, Qt::ControlModifier);
        // The paste reads the clipboard in a coroutine, so the picture arrives some events after
        // the key. The lower page is checked once that has happened.
        QTRY_COMPARE(upper->images().size(), 1);
        QCOMPARE(lower->images().size(), 0);
        // Meta (Windows or Command) too, and Shift does not matter.
        QTest::keyClick(upper, Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier);
        QTRY_COMPARE(upper->images().size(), 2);
        // V alone and auto-repeats do nothing.
        QTest::keyClick(upper, Qt::Key_V);
        // The last argument marks the event as an auto-repeat. keyClick cannot produce one, so it
        // is built by hand. Without this rule, holding the keys down would add a row of pictures.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"), true);
        QApplication::sendEvent(upper, &repeat);
        settle();
        QCOMPARE(upper->images().size(), 2);
        // Closing the upper screen clears its listener and its key handler;
        // the lower one pastes again.
        nav->pop();
        settle();
        // The slot may be empty or belong to the lower page again; both are fine as long as the
        // listener of the closed page is gone.
        QVERIFY(!IncomingShareService::instance().listener || IncomingShareService::instance().listener != upperListener);
        QTest::keyClick(lower, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(lower->images().size(), 1);
    }

    void theShortcutWaitsWhileSomethingLiesAbove()
    {
        DocsNew2Page *page = open();
        clipboard->images.insert(int(ClipboardImageFormat::png), png(Qt::red));
        page->openHelp();
        QTRY_VERIFY(qobject_cast<AdminHelp *>(nav->top()));
        // The key goes to the screen on top, where the focus of a member would be, and must not
        // find its way down to the page.
        QTest::keyClick(nav->top(), Qt::Key_V, Qt::ControlModifier);
        settle();
        QVERIFY(page->images().isEmpty());
        nav->pop();
        settle();
        // The discard question above it blocks the shortcut as well.
        page->setPrivate(true);
        page->leave();
        // Setting the document private made the form dirty, so leave() puts the question on the
        // stack: home, page, question. The picture is still in the clipboard, so a shortcut that
        // got through would show in the list.
        QTRY_COMPARE(nav->depth(), 3);
        QTest::keyClick(nav->top(), Qt::Key_V, Qt::ControlModifier);
        settle();
        QVERIFY(page->images().isEmpty());
    }

    void aTextFieldPastesItsTextWhenNoImageIsThere()
    {
        DocsNew2Page *page = open();
        settle();
        QLineEdit *edit = page->typeField()->lineEdit();
        QVERIFY(edit && edit->isVisible());
        edit->setFocus();
        // Two clipboards are in play. The text goes into Qt's own, from which the line edit
        // pastes, while the page looks for pictures in the MemoryClipboard, which is empty here.
        QApplication::clipboard()->setText(QStringLiteral("Warranty"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        settle();
        QCOMPARE(edit->text(), QStringLiteral("Warranty"));
        // The pasted text must reach the record too, and not just the field, and the "No image in
        // the clipboard" notice must stay away because the key did something useful.
        QCOMPARE(page->working().userTypeDocument, QStringLiteral("Warranty"));
        QVERIFY(!page->notice());
        QVERIFY(page->images().isEmpty());
        // With a picture in the clipboard, the picture wins.
        clipboard->images.insert(int(ClipboardImageFormat::png), png(Qt::red));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(page->images().size(), 1);
        // The text is still one "Warranty" and not two: the page took the key, so the field did
        // not paste as well.
        QCOMPARE(edit->text(), QStringLiteral("Warranty"));
    }

    // ---- opening ----

    void newModePreselectsTheMember()
    {
        const QString me = store().currentUser().name;
        QList<FilterItemModel> items = store().filterItems();
        FilterItemModel category{QStringLiteral("cat-me"), QString(), QStringLiteral("categories"), me};
        FilterItemModel lower{QStringLiteral("p-lower"), QString(), QStringLiteral("persons"), me.toLower()};
        FilterItemModel exact{QStringLiteral("p-exact"), QString(), QStringLiteral("persons"), me};
        // Entries that already match the member's name are removed first, so that the three below
        // are the only candidates.
        items.removeIf([&](const FilterItemModel &i) { return i.value.toLower() == me.toLower(); });
        items.prepend(exact);
        items.prepend(lower);
        // Each prepend goes in front of the last one, so the order becomes category, lower, exact.
        // The category must be skipped because of its kind, and p-lower then wins over p-exact:
        // the name is compared without regard to case and the first match counts.
        items.prepend(category);
        store().setFilterItems(items);
        DocsNew2Page *page = open();
        QCOMPARE(page->working().personsKey, QStringList{QStringLiteral("p-lower")});
        // The preselection belongs to the starting state and must not count as a change, or
        // leaving an untouched form would ask about discarding.
        QVERIFY(!page->isDirty());
        // Leaving at once asks nothing.
        page->leave();
        QTRY_COMPARE(nav->depth(), 1);
    }

    void editModeListsTheStoredFiles()
    {
        // A record made by hand with the member as its author. The files exist only as keys, which
        // is enough because nothing is sent here.
        DocModel doc = newDocModel();
        doc.keyDoc = QStringLiteral("doc-x");
        doc.keyAuthor = store().currentUser().keyUser;
        doc.pictures = {DocImageModel{QStringLiteral("i1"), QStringLiteral("i1-t")},
                        DocImageModel{QStringLiteral("i2"), QStringLiteral("i2-t")}};
        doc.pdfs = {DocPdfModel{QStringLiteral("pdf1"), QStringLiteral("lease.pdf"), {}}};
        DocsNew2Page *page = open(doc);
        QCOMPARE(page->images().size(), 2);
        QCOMPARE(page->images()[1].thumbnailKey, QStringLiteral("i2-t"));
        // Stored pictures carry keys and neither bytes nor a name; that is how they differ from
        // files added on this screen.
        QVERIFY(page->images()[0].bytes.isEmpty() && page->images()[0].name.isEmpty());
        QCOMPARE(page->pdfs().size(), 1);
        QCOMPARE(page->pdfs()[0].name, QStringLiteral("lease.pdf"));
        QVERIFY(page->pdfs()[0].thumbnailKey.isEmpty());
        QVERIFY(!page->isDirty());
        settle();
        QCOMPARE(shownText(page, QStringLiteral("title")), QStringLiteral("Edit document"));
        // Removing a stored picture takes it out of the record by its thumbnail.
        page->removeImage(0);
        // Removing a tile must change the record as well as the list. Entry 0 was i1, so i2 is
        // what stays; otherwise saving would bring the removed picture back.
        QCOMPARE(page->working().pictures.size(), 1);
        QCOMPARE(page->working().pictures[0].keyImage, QStringLiteral("i2"));
        page->removePdf(0);
        QVERIFY(page->working().pdfs.isEmpty());
        QVERIFY(page->isDirty());
    }

    void anotherAuthorsDocumentHidesPrivacyAndSensitiveEditing()
    {
        // The first family member who is not the one signed in. An empty result means that the
        // demo data has nobody else, and the check below stops the test there.
        const UserModel other = [] {
            for (const UserModel &u : store().users())
                if (u.keyUser != store().currentUser().keyUser)
                    return u;
            return UserModel();
        }();
        QVERIFY(!other.keyUser.isEmpty());
        DocModel doc = newDocModel();
        doc.keyDoc = QStringLiteral("doc-y");
        doc.keyAuthor = other.keyUser;
        doc.description = QStringLiteral("enc-blob");
        doc.isDescriptionEncrypted = true;
        doc.grokTypeDocument = QStringLiteral("unknown");
        // 700 is narrow, so the details are on a tab of their own and setTab(1) is needed to see
        // them.
        DocsNew2Page *page = open(doc, {}, 700);
        page->setTab(1);
        settle();
        QVERIFY(!page->isAuthor());
        QVERIFY(!shown(page, QStringLiteral("privacyCard")));
        QVERIFY(!shown(page, QStringLiteral("sensitiveButton")));
        QCOMPARE(shownText(page, QStringLiteral("sensitiveInfo")),
                 QStringLiteral("This personal sensitive data has been encrypted by %1 and can only be viewed by that person.")
                     .arg(other.name));
        // Twelve bullets whatever the content: the value here, "enc-blob", has 8 characters, so
        // the mask does not give away the length. The type "unknown" is likewise not shown as it
        // is; the field's hint reads "Unclassified".
        QCOMPARE(shownText(page, QStringLiteral("sensitiveShown")), QStringLiteral("Encrypted  ") + QString(12, QChar(0x2022)));
        QCOMPARE(page->typeField()->hint(), QStringLiteral("Unclassified"));
        shot(nav.get(), QStringLiteral("details_other_author"));
    }

    // ---- document type ----

    void typeSuggestionsFollowTheFamilysTypes()
    {
        // "Invoice" and "invoice " are one type once blanks and case are ignored, and the first
        // spelling is kept. "unknown" and the empty type are left out, so five documents give two
        // types.
        QList<DocModel> docs;
        for (const QString &type : {QStringLiteral("Invoice"), QStringLiteral("invoice "), QStringLiteral("Passport"),
                                    QStringLiteral("unknown"), QString()}) {
            DocModel d = newDocModel();
            d.userTypeDocument = type;
            docs.append(d);
        }
        const QStringList known = DocsNew2Page::knownTypes(docs);
        QCOMPARE(known, (QStringList{QStringLiteral("Invoice"), QStringLiteral("Passport")}));
        // Nothing typed offers the whole list, a beginning narrows it, and a complete type offers
        // nothing, since there is nothing left to complete.
        QCOMPARE(DocsNew2Page::typeSuggestions(known, QString()), known);
        QCOMPARE(DocsNew2Page::typeSuggestions(known, QStringLiteral("inv")), QStringList{QStringLiteral("Invoice")});
        QCOMPARE(DocsNew2Page::typeSuggestions(known, QStringLiteral("invoice")), QStringList());
        // A known type takes the family's spelling, a new one gets a capital first letter with the
        // rest as typed, and blanks alone become empty. So "bank statement" turns into "Bank
        // statement" and not "Bank Statement".
        QCOMPARE(DocsNew2Page::normalizeUserType(QStringLiteral(" invoice"), known), QStringLiteral("Invoice"));
        QCOMPARE(DocsNew2Page::normalizeUserType(QStringLiteral("bank statement"), known), QStringLiteral("Bank statement"));
        QCOMPARE(DocsNew2Page::normalizeUserType(QStringLiteral("   "), known), QString());

        // On screen: chips follow the field, a chip fills it.
        store().setDocs(docs);
        DocsNew2Page *page = open(std::nullopt, {}, 700);
        page->setTab(1);
        settle();
        // Reads the chips by their accessible names, visible ones only, so the same list checks
        // what is drawn and what a screen reader hears.
        const auto chipTexts = [&] {
            QStringList out;
            for (QWidget *c : page->findChildren<QWidget *>(QStringLiteral("typeChip")))
                if (c->isVisibleTo(page))
                    out.append(c->accessibleName());
            return out;
        };
        QCOMPARE(chipTexts(), known);
        QLineEdit *edit = page->typeField()->lineEdit();
        QTest::keyClicks(edit, QStringLiteral("inv"));
        settle();
        QCOMPARE(chipTexts(), QStringList{QStringLiteral("Invoice")});
        QVERIFY(page->isDirty());
        QTest::mouseClick(shown(page, QStringLiteral("typeChip")), Qt::LeftButton);
        settle();
        QCOMPARE(edit->text(), QStringLiteral("Invoice"));
        // 7 is the length of "Invoice": the cursor goes to the end, so the member can go on typing
        // after picking a chip.
        QCOMPARE(edit->cursorPosition(), 7);
        QCOMPARE(chipTexts(), QStringList());
        QCOMPARE(shownText(page, QStringLiteral("typeHelp")),
                 QStringLiteral("Your choice is kept, even if the AI analyzes the document again."));
        shot(nav.get(), QStringLiteral("type"));
        // Setting the type from code must change the field too. The help line about the member's
        // own choice goes away when there is no choice.
        page->setUserType(QString());
        QCOMPARE(edit->text(), QString());
        QVERIFY(!shown(page, QStringLiteral("typeHelp")));
    }

    // ---- details ----

    void thePickersChangeTheRecord()
    {
        DocsNew2Page *page = open(std::nullopt, {}, 700);
        page->setTab(1);
        settle();
        // The list picker's keys replace the list; closing it changes nothing.
        page->editList(QStringLiteral("categories"));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        // This local hides the class member of the same name; in this test it is the list screen,
        // not the file picker.
        auto *picker = qobject_cast<EditList2Page *>(nav->top());
        QCOMPARE(picker->type(), QStringLiteral("categories"));
        QCOMPARE(picker->chipColor(), guestDesign().categoriesColor);
        QCOMPARE(picker->chipTextColor(), guestDesign().chipTextColor);
        const QString key = store().filterItems().first().keyFilter;
        // select() alone changes nothing on the page; done() hands the keys back. The second visit
        // further down closes the screen without done() and so must leave the list as it was.
        picker->select(key);
        picker->done();
        QTRY_COMPARE(page->working().categoriesKey, QStringList{key});
        QVERIFY(page->isDirty());
        settle();
        QVERIFY(shown(page, QStringLiteral("chips_categories")));
        page->editList(QStringLiteral("categories"));
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        nav->pop();
        settle();
        QCOMPARE(page->working().categoriesKey, QStringList{key});

        // The text editor's validate routine sets the full text the member
        // edited there.
        page->openFullText();
        QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
        auto *editor = qobject_cast<TextEditor2Page *>(nav->top());
        QCOMPARE(editor->title(), QStringLiteral("Full text"));
        editor->editor()->setPlainText(QStringLiteral("Line one\nLine two"));
        // submit() runs the routine the page gave to the editor, which writes the text into the
        // record; the line break must come through unchanged.
        editor->submit();
        QTRY_COMPARE(page->working().fulltext, QStringLiteral("Line one\nLine two"));

        // The sensitive-data screen hands back its copy, once the member
        // edited the text there.
        page->openSensitive();
        QTRY_VERIFY(qobject_cast<SensibleData2Page *>(nav->top()));
        auto *sensitive = qobject_cast<SensibleData2Page *>(nav->top());
        // The screen may not be editable at once, so the test waits before it types; keys sent
        // earlier would be lost.
        QTRY_VERIFY(sensitive->isEditable());
        QTest::keyClicks(sensitive->editor(), QStringLiteral("PIN"));
        DocModel copy = sensitive->doc();
        copy.description = QStringLiteral("cipher");
        copy.isDescriptionEncrypted = true;
        // save() returns the function the page handed over, and the test calls it with a copy that
        // looks encrypted. This checks what the page does with the result without going through
        // the encryption.
        sensitive->save()(copy);
        // The box as it opened, so that it closes without the question.
        sensitive->editor()->clear();
        nav->pop();
        QTRY_COMPARE(page->working().description, QStringLiteral("cipher"));
        QVERIFY(page->working().isDescriptionEncrypted);
        settle();
        QCOMPARE(shownText(page, QStringLiteral("sensitiveInfo")),
                 QStringLiteral("Encrypted with your personal key: visible only to you, never read by your AI partner."));
        page->setPrivate(true);
        settle();
        QCOMPARE(shownText(page, QStringLiteral("privateInfo")), QStringLiteral("The entire document will only be visible to you."));
        shot(nav.get(), QStringLiteral("details"));
    }

    // ---- leaving ----

    void theDiscardGuardAsksOnBothRoads()
    {
        DocsNew2Page *page = open();
        // One added file makes the form dirty, which is what brings up the question.
        page->addFile(QStringLiteral("a.png"), png(Qt::red));
        // The back button asks; Keep editing keeps everything.
        page->leave();
        QTRY_COMPARE(nav->depth(), 3);
        QCOMPARE(shownText(nav->top(), QString()).isEmpty(), false);
        shot(nav.get(), QStringLiteral("discard"));
        // Keep editing takes away the question alone: back to depth 2 with the picture still
        // there.
        QTest::mouseClick(shown(nav->top(), QStringLiteral("keepEditing")), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 2);
        QCOMPARE(page->images().size(), 1);
        // The system back request asks the same question; Discard leaves.
        nav->back();
        QTRY_COMPARE(nav->depth(), 3);
        // The system back request must meet the same question as the back button, recognised here
        // by its accessible name.
        QVERIFY(nav->top()->accessibleName() == QStringLiteral("Leave without sending?"));
        QTest::mouseClick(shown(nav->top(), QStringLiteral("discardButton")), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 1);
    }

    void editModeAsksItsOwnQuestion()
    {
        DocModel doc = newDocModel();
        doc.keyDoc = QStringLiteral("doc-z");
        doc.keyAuthor = store().currentUser().keyUser;
        doc.fulltext = QStringLiteral("text");
        DocsNew2Page *page = open(doc);
        page->setPrivate(true);
        page->leave();
        QTRY_COMPARE(nav->depth(), 3);
        // A stored document has its own wording, since leaving loses changes and not a whole new
        // document.
        QCOMPARE(nav->top()->accessibleName(), QStringLiteral("Discard your changes?"));
        nav->pop(); // dismissed: answers no
        settle();
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->top(), page);
    }

    // ---- sending ----

    void nothingToSendSendsNothing()
    {
        DocsNew2Page *page = open();
        // No file and no full text, so submit() ends with an error line and without a request. The
        // preselected person does not count as content.
        awaitTask(page->submit());
        QCOMPARE(page->errors(), QStringList{QStringLiteral("Please add an image or a PDF of the document, or write a full text.")});
        settle();
        QVERIFY(shown(page, QStringLiteral("errorsPanel")));
        QVERIFY(to("/api/app/postDocNew2/").isEmpty());
        shot(nav.get(), QStringLiteral("no_content"));
    }

    void picturesAndAPdfAreRefusedBeforeAnyUpload_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
        QTest::newRow("es") << "es";
    }
    // The service takes pictures or one PDF: the form says so before it sends
    // anything, with the service's own words.
    void picturesAndAPdfAreRefusedBeforeAnyUpload()
    {
        QFETCH(QString, language);
        store().setLanguage(language);
        // The expected text comes from the service's translations in the chosen language. The
        // check after it makes sure that a real text came back and not the bare key in brackets.
        const QString message = AppService().translate(QStringLiteral("[MSG077]"));
        QVERIFY(!message.startsWith(QLatin1Char('[')));
        if (language == QLatin1String("en"))
            QCOMPARE(message, QStringLiteral("Please select either pictures or a PDF, not both."));
        DocsNew2Page *page = open();
        QVERIFY(page->addFile(QStringLiteral("a.png"), png(Qt::red)));
        QVERIFY(page->addFile(QStringLiteral("b.pdf"), "%PDF-1.4"));
        awaitTask(page->submit());
        QCOMPARE(page->errors(), QStringList{message});
        QVERIFY(!page->isBusy());
        // No upload either, not just no post: files sent before the refusal would lie on the
        // service without a document.
        QCOMPARE(to("/api/app/postImage/").size(), 0);
        QCOMPARE(to("/api/app/postPdf/").size(), 0);
        QCOMPARE(to("/api/app/postDocNew2/").size(), 0);
        QCOMPARE(store().inProgress(), QString());
        settle();
        QVERIFY(shown(page, QStringLiteral("errorsPanel")));
        shot(nav.get(), QStringLiteral("mixed_files"));

        // The line stays while both kinds remain, and leaves with the PDF.
        QVERIFY(page->addFile(QStringLiteral("c.png"), png(Qt::blue)));
        page->removeImage(0);
        // a.png is gone, but c.png and b.pdf are still a mix, so the line must stay. Removing the
        // PDF leaves one kind, and the line goes without another press of Send.
        QCOMPARE(page->errors(), QStringList{message});
        page->removePdf(0);
        QVERIFY(page->errors().isEmpty());
        settle();
        QVERIFY(!shown(page, QStringLiteral("errorsPanel")));
    }

    void aRetrySendsOnlyWhatFailedInScreenOrder()
    {
        DocsNew2Page *page = open();
        addThree(page);
        // The stand-in answers the second upload with a server error.
        backend.server().setBehaviour("/api/app/postImage/", Behaviour::holdRoute());
        // The page may be replaced while the send waits, so the coroutine below gets a QPointer
        // and not the plain pointer.
        QPointer<DocsNew2Page> self(page);
        bool ended = false;
        // The lambda has no captures and takes what it needs as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures stay in the lambda object and are not kept
        // by the frame.
        auto send = [](QPointer<DocsNew2Page> p, bool *done) -> QCoro::Task<void> {
            co_await p->submit();
            *done = true;
        };
        QCoro::Task<void> sending = send(self, &ended);
        // Uploads go one at a time: with the first one held, just one request has arrived,
        // although the progress already counts three files.
        QTRY_COMPARE(to("/api/app/postImage/").size(), 1);
        QVERIFY(page->isBusy());
        QCOMPARE(page->progressTotal(), 3);
        QCOMPARE(page->status().value_or(QString()), QStringLiteral("Sending your images…"));
        shot(nav.get(), QStringLiteral("uploading"));
        // The failing behaviour is set while the first upload is still held, so it is in place
        // when releasing the first lets the second one out.
        backend.server().setBehaviour("/api/app/postImage/", Behaviour::hold(Reply::raw(500, "down", "text/plain")));
        QCOMPARE(backend.server().release("/api/app/postImage/"), 1);
        QTRY_COMPARE(to("/api/app/postImage/").size(), 2);
        // The same step for the third: the route works again before the 500 is let go, so b.png
        // fails and c.png goes through. One failed upload does not stop those after it.
        backend.server().setBehaviour("/api/app/postImage/", Behaviour::holdRoute());
        QCOMPARE(backend.server().release("/api/app/postImage/"), 1);
        QTRY_COMPARE(to("/api/app/postImage/").size(), 3);
        backend.server().clearBehaviours();
        QCOMPARE(backend.server().release("/api/app/postImage/"), 1);
        QTRY_VERIFY(ended);

        QVERIFY(!page->isBusy());
        // One line for the file that failed and one that explains the retry. No post went out, and
        // the record holds the two pictures that were stored, a and c.
        QCOMPARE(page->errors(),
                 (QStringList{QStringLiteral("b.png : A server error occurred. Please try again later."),
                              QStringLiteral("The document has not been saved. Files already sent will not be sent again: tap Send to retry.")}));
        QVERIFY(to("/api/app/postDocNew2/").isEmpty());
        QCOMPARE(page->tab(), 0);
        QCOMPARE(page->working().pictures.size(), 2);
        settle();
        QCOMPARE(shownTexts(page, QStringLiteral("errorLine")).first(),
                 QStringLiteral("•  b.png : A server error occurred. Please try again later."));
        QCOMPARE(store().inProgress(), QString());
        shot(nav.get(), QStringLiteral("upload_failed"));

        // Send again: one upload, then the post, pictures in screen order.
        backend.server().clearRequests();
        awaitTask(page->submit());
        QCOMPARE(to("/api/app/postImage/").size(), 1);
        // The file name stands in the multipart body, which shows that the one repeated upload is
        // the failed file.
        QVERIFY(to("/api/app/postImage/").first().body.contains("filename=\"b.png\""));
        QCOMPARE(to("/api/app/postDocNew2/").size(), 1);
        const Json posted = to("/api/app/postDocNew2/").first().json();
        QCOMPARE(posted["pictures"].size(), size_t(3));
        QStringList names;
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &p : posted["pictures"])
                names.append(d.files.value(QString::fromStdString(p["keyImage"].get<std::string>())).name);
        });
        QCOMPARE(names, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QString::fromStdString(posted["pictures"][i]["keyImageThumbnail"].get<std::string>()),
                     page->images()[i].thumbnailKey);
        // The post went out after the marker and the log record.
        QCOMPARE(store().inProgress(), QStringLiteral("P"));
        // The job screen replaces the whole stack, home included, so the depth is 1 and the sent
        // form cannot be reached by going back.
        QTRY_COMPARE(nav->depth(), 1);
        auto *job = qobject_cast<JobDetailPage *>(nav->top());
        QVERIFY(job);
        QVERIFY(job->fullPage());
        QCOMPARE(job->doneLabel(), QStringLiteral("Back to Dashboard"));
        QVERIFY(!job->keyJob().isEmpty());
    }

    void aFailedPostKeepsItsKeyForTheNextSend()
    {
        DocsNew2Page *page = open(std::nullopt, {}, 700);
        QVERIFY(page->addFile(QStringLiteral("only.png"), png(Qt::red)));
        // A leading blank and a small letter, so the posts checked below show the type after
        // normalisation, "Invoice", in the failed send and in the repeated one.
        page->setUserType(QStringLiteral(" invoice"));
        backend.server().setBehaviour("/api/app/postDocNew2/", Behaviour::answer(500, "{}"));
        awaitTask(page->submit());
        QCOMPARE(page->errors(), QStringList{QStringLiteral("A server error occurred. Please try again later.")});
        QVERIFY(!page->isBusy());
        QVERIFY(page->isDirty());
        // Nothing is being processed: home shows no processing card.
        QCOMPARE(store().inProgress(), QString());
        // The document's key is set during the first send. It has to be the same in the second
        // one, so that the service can see both as one document.
        const QString keyDoc = page->working().keyDoc;
        QVERIFY(!keyDoc.isEmpty());
        QCOMPARE(page->working().keyAuthor, store().currentUser().keyUser);
        settle();
        shot(nav.get(), QStringLiteral("post_failed"));
        backend.server().clearBehaviours();
        awaitTask(page->submit());
        const auto posts = to("/api/app/postDocNew2/");
        // Both posts are recorded, the refused one included, and the loop compares them field by
        // field with what the page holds.
        QCOMPARE(posts.size(), 2);
        for (const auto &p : posts) {
            QCOMPARE(QString::fromStdString(p.json()["keyDoc"].get<std::string>()), keyDoc);
            QCOMPARE(QString::fromStdString(p.json()["userTypeDocument"].get<std::string>()), QStringLiteral("Invoice"));
            QCOMPARE(QString::fromStdString(p.json()["keyFamily"].get<std::string>()), store().currentFamily().keyFamily);
        }
        // One upload only: the picture was stored by the first send.
        QCOMPARE(to("/api/app/postImage/").size(), 1);
        // The entry of the send the service made, none of the one it refused.
        QTRY_COMPARE(to("/api/app/postFamilyLog/").size(), 1);
        for (const auto &l : to("/api/app/postFamilyLog/"))
            QVERIFY(l.body.contains("[DOC_MSG01]"));
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
        QCOMPARE(nav->depth(), 1);
    }

    // A document whose reply is lost or unreadable may have been made: the
    // documents are read again; found, the screen goes home as done, and a
    // second press, once they could be read, sends nothing more.
    void unknownPostMakesOneDocument_data()
    {
        // The helper adds the columns reply, rereadFails and told, which the test fetches,
        // together with its rows.
        hbtest::addUnknownChangeRows(R"({"key":[],"error":"no"})", R"({"key":"job","error":false,"message":""})",
                                     "found at once", "documents unread");
    }
    void unknownPostMakesOneDocument()
    {
        QFETCH(Behaviour, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QString, told);
        static int row = 0;
        const QString type = QStringLiteral("Receipt %1").arg(++row);
        // Asks the service and not the store, since the question is how many documents were really
        // made. The comparison adds 1 for a match and 0 otherwise.
        const auto docsOfType = [&] {
            int n = 0;
            for (const DocModel &d : awaitTask(AppService().getDocs()))
                n += d.userTypeDocument == type;
            return n;
        };
        DocsNew2Page *page = open();
        QPointer<DocsNew2Page> guard(page);
        QVERIFY(page->addFile(QStringLiteral("only.png"), png(Qt::red)));
        page->setUserType(type);
        backend.server().setBehaviour("/api/app/postDocNew2/", reply);
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getDocs/", Behaviour::answer(500, "{}"));
        awaitTask(page->submit());
        if (rereadFails) {
            // With the documents unreadable the page cannot know what became of the post, so it
            // stays open and says so.
            QVERIFY(guard);
            QCOMPARE(page->errors(), QStringList{told});
            QVERIFY(!page->isBusy());
            // Pressed again while the documents cannot be read: nothing is sent.
            awaitTask(page->submit());
            QCOMPARE(page->errors(), QStringList{QStringLiteral("A server error occurred. Please try again later.")});
            // The second press tried to read first, failed, and so sent nothing: the count is
            // still 1. After the behaviour is cleared, the third press finds the document and ends
            // the send.
            QCOMPARE(to("/api/app/postDocNew2/").size(), 1);
            backend.server().clearBehaviour("/api/app/getDocs/");
            awaitTask(page->submit());
        }
        // The page may be deleted already, or be off the stack and waiting for deletion; both
        // count as gone.
        QTRY_VERIFY(!guard || !nav->routes().contains(guard));
        // No job screen this time: the member lands on home with a notice instead.
        QVERIFY(!qobject_cast<JobDetailPage *>(nav->top()));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(),
                 QStringLiteral("Your document is in the job queue."));
        QCOMPARE(to("/api/app/postDocNew2/").size(), 1);
        QCOMPARE(to("/api/app/postImage/").size(), 1);
        // The behaviours must go before the count, because docsOfType() itself reads the documents
        // through the service.
        backend.server().clearBehaviours();
        QCOMPARE(docsOfType(), 1);
    }

    void aNewTypeIsWrittenWithACapital()
    {
        DocsNew2Page *page = open();
        page->setUserType(QStringLiteral("bank statement"));
        DocModel placeholder;
        awaitTask(page->submit()); // no content yet
        QVERIFY(to("/api/app/postDocNew2/").isEmpty());
        page->openFullText();
        QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
        qobject_cast<TextEditor2Page *>(nav->top())->editor()->setPlainText(QStringLiteral(" "));
        // A single blank is handed over as the full text. It shows that the content check asks for
        // a text that is not empty and does not trim it.
        qobject_cast<TextEditor2Page *>(nav->top())->submit();
        QTRY_COMPARE(page->working().fulltext, QStringLiteral(" ")); // a blank counts as content
        awaitTask(page->submit());
        QCOMPARE(to("/api/app/postImage/").size(), 0);
        QCOMPARE(to("/api/app/postDocNew2/").size(), 1);
        QCOMPARE(QString::fromStdString(to("/api/app/postDocNew2/").first().json()["userTypeDocument"].get<std::string>()),
                 QStringLiteral("Bank statement"));
    }

    void editModeWithStoredFilesPostsTheWholeRecord()
    {
        // The first document of the demo data that has pictures and belongs to the member signed
        // in. An empty record means there is none, and the check below stops the test.
        const DocModel stored = [] {
            for (const DocModel &d : store().docs())
                if (!d.pictures.isEmpty() && d.keyAuthor == store().currentUser().keyUser)
                    return d;
            return DocModel();
        }();
        QVERIFY(!stored.keyDoc.isEmpty());
        DocsNew2Page *page = open(stored);
        // Flipping the value makes a real change whatever the demo data holds.
        page->setPrivate(!stored.isPrivate);
        settle();
        QCOMPARE(shown(page, QStringLiteral("sendButton"))->accessibleName(), QStringLiteral("Save"));
        awaitTask(page->submit());
        // The stored files are already on the service, so an edit posts the record with their keys
        // and uploads nothing.
        QCOMPARE(to("/api/app/postImage/").size(), 0);
        QCOMPARE(to("/api/app/postPdf/").size(), 0);
        const auto edits = to("/api/app/postDocEdit2/false");
        QCOMPARE(edits.size(), 1);
        QCOMPARE(QString::fromStdString(edits.first().json()["keyDoc"].get<std::string>()), stored.keyDoc);
        QCOMPARE(edits.first().json()["pictures"].size(), size_t(stored.pictures.size()));
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
        QTRY_VERIFY(!to("/api/app/postFamilyLog/").isEmpty());
        // An edit is logged with another message than a new document, for which the other tests
        // expect [DOC_MSG01].
        QVERIFY(to("/api/app/postFamilyLog/").first().body.contains("[DOC_MSG02]"));
    }

    // The edit of a stored document after an earlier change of it whose
    // result stayed unknown (a note, or another edit, whose reply was lost
    // while the documents could not be read again) reads the document first
    // and sends the member's edit applied onto it: what the service holds
    // (the note, the field the earlier edit changed) is kept. When that read
    // fails, nothing is sent, the reason shows, the form stays as the member
    // left it and the document stays unsure: the next send reads it first.
    void anEditAfterAnUnknownChangeReadsFirst_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("after a note") << QStringLiteral("note") << false;
        QTest::newRow("after an edit") << QStringLiteral("edit") << false;
        QTest::newRow("after an edit, documents not read") << QStringLiteral("edit") << true;
    }
    void anEditAfterAnUnknownChangeReadsFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, readFails);
        // The notes live in a singleton, so a note left unconfirmed by an earlier row would
        // otherwise count for this one.
        DocNotes::instance().resetForTests();
        const DocModel stored = [] {
            for (const DocModel &d : store().docs())
                if (!d.pictures.isEmpty() && d.keyAuthor == store().currentUser().keyUser)
                    return d;
            return DocModel();
        }();
        QVERIFY(!stored.keyDoc.isEmpty());
        const QByteArray path = "/api/app/postDocEdit2/false";
        const QByteArray docsPath = "/api/app/getDocs/";
        const bool note = earlier == QLatin1String("note");
        if (note) {
            // A note whose reply is lost after the service took it.
            backend.server().setBehaviour(docsPath, Behaviour::answer(500, "{}"));
            open(stored);
            backend.server().setBehaviour("/api/app/postNewMessage/", Behaviour::routeThenClose());
            DocModel copy = stored;
            const DocMessageModel added = DocNotes::instance().add(copy, QStringLiteral("Paid on the 3rd."));
            QTRY_VERIFY(!DocNotes::instance().isSending(stored.keyDoc, added));
            QVERIFY(DocNotes::instance().isUnconfirmed(stored.keyDoc, added));
        } else {
            // An edit whose reply is lost after the service took it (built
            // on the documents read before its post; they cannot be read
            // after it).
            DocsNew2Page *first = open(stored);
            first->setPrivate(!stored.isPrivate);
            backend.server().setBehaviour(path, Behaviour::holdRouteThenClose());
            first->submit();
            // The post has arrived, so the read before it is done. Only now are the documents made
            // unreadable; set earlier, this would have stopped the first edit before its post.
            QTRY_COMPARE(to(path).size(), 1);
            backend.server().setBehaviour(docsPath, Behaviour::answer(500, "{}"));
            QCOMPARE(backend.server().release(path), 1);
            QTRY_VERIFY(!first->isBusy());
            QVERIFY(!first->errors().isEmpty());
            // The outbox marks the document under "doc:" plus its key. This mark is what makes the
            // next send read first, whichever screen it comes from.
            QVERIFY(change::Outbox::instance().unsure(QStringLiteral("doc:") + stored.keyDoc));
        }
        backend.server().clearBehaviours();
        if (readFails)
            backend.server().setBehaviour(docsPath, Behaviour::answer(500, "{}"));
        // Counts taken as a starting point, because the earlier edit has left one post on this
        // path and the earlier note none. What the second editor sends is measured from here.
        const qsizetype sentBefore = to(path).size();
        const qsizetype docsReads = to(docsPath).size();
        // The editor opened on the document as it was shown before.
        DocsNew2Page *page = open(stored);
        page->setUserType(QStringLiteral("Receipt"));
        awaitTask(page->submit());
        // Holds for the rows that fail too: the read is tried before anything else.
        QVERIFY(to(docsPath).size() > docsReads);
        if (readFails) {
            QCOMPARE(to(path).size(), sentBefore);
            QCOMPARE(page->errors(), QStringList{QStringLiteral("A server error occurred. Please try again later.")});
            QVERIFY(!page->isBusy());
            QVERIFY(page->isDirty());
            QCOMPARE(page->working().userTypeDocument, QStringLiteral("Receipt"));
            // The form still shows the privacy it was opened with, not the one the earlier edit
            // set. A failed read must not mix foreign values into the member's form.
            QCOMPARE(page->working().isPrivate, stored.isPrivate);
            // Once the documents can be read, the next send reads them first.
            backend.server().clearBehaviours();
            const qsizetype docsReadsAgain = to(docsPath).size();
            awaitTask(page->submit());
            QVERIFY(to(docsPath).size() > docsReadsAgain);
        }
        // One more than before in either case, so the send that failed to read added no post of
        // its own.
        QCOMPARE(to(path).size(), sentBefore + 1);
        const Json sent = to(path).last().json();
        QCOMPARE(QString::fromStdString(sent["userTypeDocument"].get<std::string>()), QStringLiteral("Receipt"));
        QCOMPARE(sent["pictures"].size(), size_t(stored.pictures.size()));
        if (note) {
            // The editor was opened on a copy without the note, so the extra message can only have
            // come from the read before the send.
            QCOMPARE(sent["messages"].size(), size_t(stored.messages.size() + 1));
            QCOMPARE(sent["messages"].back()["message"], Json("Paid on the 3rd."));
        } else {
            // This page never touched the privacy, and its copy held the old value. The posted one
            // is the value of the earlier edit, so the member's change was applied onto the fresh
            // record instead of replacing it.
            QCOMPARE(sent["isPrivate"], Json(!stored.isPrivate));
        }
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
    }

    // A send whose screen goes while it waits (the stack replaced: a lock, a
    // sign-out): an upload or a save still waiting for a connection is never
    // sent, one that went out and whose reply trickles ends within the
    // silence time-out.
    void aSendOfALeftScreenEnds_data()
    {
        QTest::addColumn<bool>("edit"); // the saving of a stored document, else a new one's picture upload
        QTest::addColumn<bool>("queued"); // the connections taken before it is sent
        QTest::newRow("upload, not sent yet") << false << true;
        QTest::newRow("upload, gone out, trickling") << false << false;
        QTest::newRow("save, not sent yet") << true << true;
        QTest::newRow("save, gone out, trickling") << true << false;
    }
    void aSendOfALeftScreenEnds()
    {
        QFETCH(bool, edit);
        QFETCH(bool, queued);
        // Shortens the silence time-out for as long as this object lives, so the trickling rows
        // end soon enough for a test.
        const hbtest::SilenceTimeout quick(1);
        const QByteArray path = edit ? "/api/app/postDocEdit2/" : "/api/app/postImage/";
        // A save is built on the document as the service holds it: with the
        // connections taken, what waits for one is its read, before the post.
        const QByteArray waiting = edit && queued ? "/api/app/getLastDocUpdated" : path;
        // Two views of the same send: underWay counts requests the client has open or waiting,
        // reached counts those that arrived at the service. A request waiting for a connection
        // shows in the first and not in the second.
        const auto underWay = [&] { return hbtest::requestsUnderWay(waiting); };
        const auto reached = [&] { return hbtest::requestsStartingWith(backend, path); };
        DocsNew2Page *page = nullptr;
        if (edit) {
            DocModel stored;
            // There is no break, so the last matching document is used; any document of the member
            // that has pictures will do.
            for (const DocModel &d : store().docs())
                if (!d.pictures.isEmpty() && d.keyAuthor == store().currentUser().keyUser)
                    stored = d;
            QVERIFY(!stored.keyDoc.isEmpty());
            page = open(stored);
            page->setPrivate(!stored.isPrivate);
        } else {
            page = open();
            QVERIFY(page->addFile(QStringLiteral("only.png"), png(Qt::red)));
        }
        QPointer<DocsNew2Page> guard(page);
        // Either takes the connections, so the request has to wait, or lets the answer of this
        // path trickle. The object comes back in the first case alone, hence the optional.
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, path + "*");
        QVERIFY(!busy || busy->ok());
        page->submit();
        QVERIFY(page->isBusy());
        // Leaving before the send has reached the wanted state would test nothing: queued means
        // waiting on the client, the other rows mean arrived at the service.
        if (queued)
            QTRY_COMPARE(underWay(), 1);
        else
            QTRY_COMPARE(reached(), 1);
        // The screen goes.
        nav->replaceAll(new QWidget, Transition::none());
        QTRY_VERIFY(!guard);
        if (queued) {
            // A read after the connections freed is answered; the send
            // waiting before it was dropped.
            QVERIFY(busy->releaseThenRead());
            // Still zero after a later request has been answered, so the dropped one is not merely
            // late.
            QCOMPARE(reached(), 0);
        } else {
            // Far inside the calls' deadline: only the screen's going ends it.
            QTRY_VERIFY_WITH_TIMEOUT(underWay() == 0, 20000);
            QCOMPARE(reached(), 1);
        }
        // The upload never finished for the page, so the post of the record that follows it must
        // not go out either.
        QCOMPARE(hbtest::requestsStartingWith(backend, "/api/app/postDocNew2/"), 0);
        // Nothing is being processed: home shows no processing card.
        QCOMPARE(store().inProgress(), QString());
    }

    // A send can be left at once by Back, Escape and Alt+Left: what had not
    // gone out is never sent (the uploads and the post are one send: left
    // before the post, the post is not sent), what had is awaited, and the
    // member is told where they are what became of it; the activity entry
    // goes only once the post went out, and a document made shows in the
    // store.
    void aSendLeftAtOnceIsToldWhereTheMemberIs_data()
    {
        QTest::addColumn<QString>("send");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("told"); // "%1": the name of the document
        QTest::addColumn<int>("uploads");  // uploads the service got
        QTest::addColumn<int>("posts");    // posts of the record the service got
        QTest::addColumn<int>("logged");   // activity entries of the send
        // The common end of the messages for a send that had not gone out. The beginning differs
        // for a new document and for changes, and %1 is filled in by the test.
        const QString notSent = QStringLiteral(": not sent, the screen was closed before it went out.");
        QTest::newRow("new, its upload waiting for a connection, by Back")
            << "upload queued" << "button" << QStringLiteral("The new document \u201C%1\u201D") + notSent << 0 << 0 << 0;
        QTest::newRow("new, its second upload under way, by Escape")
            << "second upload" << "escape"
            << QStringLiteral("The new document \u201C%1\u201D: only partly done. Its files were sent, but the document itself was not.")
            << 2 << 0 << 0;
        QTest::newRow("new, its post under way, by Alt+Left")
            << "post held" << "alt" << QStringLiteral("The new document \u201C%1\u201D: done.") << 1 << 1 << 1;
        QTest::newRow("edit, its save waiting for a connection, by Escape")
            << "save queued" << "escape" << QStringLiteral("The changes to the document \u201C%1\u201D") + notSent << 0 << 0 << 0;
        QTest::newRow("edit, its save refused once left, by Back")
            << "save refused" << "button"
            << QStringLiteral("The changes to the document \u201C%1\u201D: not done. ") + AppService().translate(QStringLiteral("[MSG066]"))
            << 0 << 1 << 0;
    }
    void aSendLeftAtOnceIsToldWhereTheMemberIs()
    {
        QFETCH(QString, send);
        QFETCH(QString, way);
        QFETCH(QString, told);
        QFETCH(int, uploads);
        QFETCH(int, posts);
        QFETCH(int, logged);
        // The row names that start with "save" are edits of a stored document; they post to
        // another path and are logged with another message.
        const bool edit = send.startsWith(QLatin1String("save"));
        const QByteArray post = edit ? "/api/app/postDocEdit2/" : "/api/app/postDocNew2/";
        const QByteArray upload = "/api/app/postImage/";
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(upload);
            backend.server().release(post + "*");
        });
        QString name;
        DocsNew2Page *page = nullptr;
        if (edit) {
            DocModel stored;
            // Here the document also needs a type label, because the notice names an edited
            // document by it.
            for (const DocModel &d : store().docs())
                if (!d.pictures.isEmpty() && d.keyAuthor == store().currentUser().keyUser && !docTypeLabel(d).isEmpty())
                    stored = d;
            QVERIFY(!stored.keyDoc.isEmpty());
            page = open(stored);
            page->setPrivate(!stored.isPrivate);
            name = docTypeLabel(stored);
        } else if (send == QLatin1String("second upload")) {
            page = open();
            QVERIFY(page->addFile(QStringLiteral("a.png"), png(Qt::red)));
            QVERIFY(page->addFile(QStringLiteral("b.png"), png(Qt::green)));
            // Without a type the notice names the new document after its first file, even when the
            // second upload is the one under way. As soon as a type is set, as in the "post held"
            // case below, the type is the name.
            name = QStringLiteral("a.png");
        } else {
            page = open();
            QVERIFY(page->addFile(QStringLiteral("only.png"), png(Qt::red)));
            name = QStringLiteral("only.png");
            if (send == QLatin1String("post held")) {
                name = QStringLiteral("Left receipt");
                page->setUserType(name);
            }
        }
        QPointer<DocsNew2Page> guard(page);
        std::optional<hbtest::BusyConnections> busy;
        if (send.endsWith(QLatin1String("queued"))) {
            // Takes as many connections as the client opens to one host, so the next request has
            // to wait in line.
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else if (send == QLatin1String("second upload")) {
            backend.server().setBehaviour(upload, Behaviour::holdRoute());
        } else if (send == QLatin1String("post held")) {
            // The path ends in an asterisk because the real one can have a tail, as
            // postDocEdit2/false does.
            backend.server().setBehaviour(post + "*", Behaviour::holdRoute());
        } else {
            backend.server().setBehaviour(post + "*", Behaviour::hold(Reply::json(
                                                           Json{{"error", true}, {"message", "[MSG066]"}, {"key", ""}})));
        }
        page->submit();
        QVERIFY(page->isBusy());
        if (busy) {
            // A save waits for a connection with the read it is built on.
            QTRY_COMPARE(hbtest::requestsUnderWay(edit ? "/api/app/getLastDocUpdated" : upload), 1);
        } else if (send == QLatin1String("second upload")) {
            QTRY_COMPARE(to(upload).size(), 1);
            // Lets the first upload finish and leaves the second one held, so the page is left
            // with one file stored and one on its way.
            QCOMPARE(backend.server().release(upload), 1);
            QTRY_COMPARE(to(upload).size(), 2);
        } else {
            QTRY_COMPARE(hbtest::requestsStartingWith(backend, post), 1);
        }
        settle();
        shot(nav.get(), QStringLiteral("sending_leavable"));
        // Left at once, while it runs.
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : nav.get();
        if (way == QLatin1String("button")) {
            QWidget *back = shown(page, QStringLiteral("backButton"));
            // The back button must stay usable during the send; being able to leave is what this
            // test is about.
            QVERIFY(back && back->isEnabled());
            QTest::mouseClick(back, Qt::LeftButton);
        } else if (way == QLatin1String("escape")) {
            QTest::keyClick(keys, Qt::Key_Escape);
        } else {
            QTest::keyClick(keys, Qt::Key_Left, Qt::AltModifier);
        }
        // The page goes while its request is still open, before anything is released below;
        // leaving does not wait for the answer.
        QTRY_VERIFY(!guard);
        QCOMPARE(nav->depth(), 1);
        // What the service had is answered now.
        if (busy)
            QVERIFY(busy->releaseThenRead());
        backend.server().clearBehaviours();
        backend.server().release(upload);
        backend.server().release(post + "*");
        // The message comes after the screen has gone, so it hangs on the navigator and not on the
        // page.
        QTRY_COMPARE(nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(), told.arg(name));
        // A request that should not have been sent might still come late. Waiting for the service
        // to fall quiet makes the counts below final.
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(hbtest::requestsStartingWith(backend, upload), uploads);
        QCOMPARE(hbtest::requestsStartingWith(backend, post), posts);
        int entries = 0;
        // contains() gives true or false and adds 1 or 0, so only the entries of this kind of send
        // are counted.
        for (const auto &r : to("/api/app/postFamilyLog/"))
            entries += r.body.contains(edit ? "[DOC_MSG02]" : "[DOC_MSG01]");
        QCOMPARE(entries, logged);
        if (send == QLatin1String("post held")) {
            // The documents were read again: the one made shows.
            QTRY_VERIFY(std::any_of(store().docs().cbegin(), store().docs().cend(),
                                    [&](const DocModel &d) { return d.userTypeDocument == name; }));
        }
        // With no post there is nothing to process, so the marker must not be set. In the other
        // rows the record did go out, and this check leaves them out.
        if (posts == 0)
            QCOMPARE(store().inProgress(), QString());
    }

    void sendingTwiceStartsOneSend()
    {
        DocsNew2Page *page = open();
        QVERIFY(page->addFile(QStringLiteral("doc.pdf"), "%PDF-1.4\n1 0 obj<</Type/Page>>endobj\n%%EOF"));
        backend.server().setBehaviour("/api/app/postPdf/", Behaviour::holdRoute());
        page->submit();
        // Pressed again before the event loop has run, and once more below while the upload is
        // held. Neither may start a second send, as the single upload and the single post at the
        // end show.
        page->submit();
        QTRY_COMPARE(to("/api/app/postPdf/").size(), 1);
        QCOMPARE(page->status().value_or(QString()), QStringLiteral("Sending your PDFs…"));
        page->submit();
        backend.server().clearBehaviours();
        backend.server().release("/api/app/postPdf/");
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
        QCOMPARE(to("/api/app/postPdf/").size(), 1);
        QCOMPARE(to("/api/app/postDocNew2/").size(), 1);
    }

    void theJobScreenLeadsHome()
    {
        // Jobs finish at once here, in contrast to the hour per step that the other tests work
        // with.
        backend.setJobStepMs(0);
        JobDetailPage::setPollTimingForTests(10, 20);
        DocsNew2Page *page = open();
        page->addFile(QStringLiteral("a.png"), png(Qt::red));
        awaitTask(page->submit());
        QTRY_VERIFY(qobject_cast<JobDetailPage *>(nav->top()));
        auto *job = qobject_cast<JobDetailPage *>(nav->top());
        // Delays are manual in these tests, so the job screen polls when the clock is moved. The
        // 10 matches the first of the two poll times set above.
        Delay::advanceForTests(10);
        QTRY_VERIFY(shown(job, QStringLiteral("doneButton")));
        shot(nav.get(), QStringLiteral("job_done"));
        // The marker outlives the finished job: it is cleared by home after its own read, which
        // the end of the test waits for.
        QCOMPARE(store().inProgress(), QStringLiteral("P"));
        QTest::mouseClick(shown(job, QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_VERIFY(nav->top() && nav->top()->objectName() != QLatin1String("JobDetailPage"));
        QCOMPARE(nav->depth(), 1);
        // Home reads the documents itself; the marker goes once it has.
        QTRY_COMPARE(store().inProgress(), QString());
        // Both settings are shared by the whole run, so they are put back for the tests that
        // follow.
        JobDetailPage::setPollTimingForTests(0, 0);
        backend.setJobStepMs(3600 * 1000);
    }

    // ---- layouts and labels ----

    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("language");
        // The rows at 1000 and 999 stand on both sides of the limit: 1000 still shows files and
        // details side by side, 999 shows one at a time. The languages vary along the way, since
        // longer labels take more room.
        QTest::newRow("wide en") << 1280 << true << "en";
        QTest::newRow("wide at 1000") << 1000 << true << "en";
        QTest::newRow("narrow 999 fr") << 999 << false << "fr";
        QTest::newRow("narrow 420 es") << 420 << false << "es";
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(QString, language);
        store().setLanguage(language);
        DocsNew2Page *page = open(std::nullopt, {}, width, 820);
        page->addFile(QStringLiteral("a.png"), png(QColor(0x33, 0x66, 0x99), 300, 200));
        page->addFile(QStringLiteral("report.pdf"), "%PDF-1.4");
        settle();
        QCOMPARE(page->isWide(), wide);
        // The tab switch and the bottom bar belong to the narrow layout, the visible details
        // section to the wide one, while the send button must be there in both.
        QCOMPARE(bool(shown(page, QStringLiteral("tabSwitch"))), !wide);
        QCOMPARE(bool(shown(page, QStringLiteral("bottomBar"))), !wide);
        QVERIFY(shown(page, QStringLiteral("sendButton")));
        QCOMPARE(bool(shown(page, QStringLiteral("detailsSection"))), wide);
        QCOMPARE(shownText(page, QStringLiteral("title")), DocsNew2Page::t(QStringLiteral("new_document")));
        shot(nav.get(), QStringLiteral("layout"));
        if (!wide) {
            QTest::mouseClick(shown(page, QStringLiteral("detailsButton")), Qt::LeftButton);
            settle();
            QCOMPARE(page->tab(), 1);
            QVERIFY(shown(page, QStringLiteral("detailsSection")));
            // On the details tab the button that leads there has done its work and is gone.
            QVERIFY(!shown(page, QStringLiteral("detailsButton")));
            shot(nav.get(), QStringLiteral("layout_details"));
        }
    }

    void theTablesHoldTheSameKeysInOrder()
    {
        const auto codes = [](const QList<LabelModel> &rows) {
            QStringList c;
            for (const LabelModel &r : rows)
                c.append(r.code);
            return c;
        };
        // The order has to agree as well as the set, because the loop below compares the three
        // tables row by row at the same index.
        QCOMPARE(codes(DocsNew2Page::labelsFR()), codes(DocsNew2Page::labelsEN()));
        QCOMPARE(codes(DocsNew2Page::labelsES()), codes(DocsNew2Page::labelsEN()));
        // Every placeholder of an English text stands in the other two.
        for (int i = 0; i < DocsNew2Page::labelsEN().size(); ++i)
            for (const QString &ph : {QStringLiteral("{n}"), QStringLiteral("{mb}"), QStringLiteral("{files}"),
                                      QStringLiteral("{name}"), QStringLiteral("{type}")})
                if (DocsNew2Page::labelsEN()[i].value.contains(ph)) {
                    // The code of the row is printed on failure, since the position in the loop
                    // would not say which label is wrong. A placeholder missing from a translation
                    // would drop the number or name it stands for.
                    QVERIFY2(DocsNew2Page::labelsFR()[i].value.contains(ph), qPrintable(DocsNew2Page::labelsEN()[i].code));
                    QVERIFY2(DocsNew2Page::labelsES()[i].value.contains(ph), qPrintable(DocsNew2Page::labelsEN()[i].code));
                }
        // A language without a table of its own: "submit" comes out as an error text with its
        // code, while "back" still gives a word.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(DocsNew2Page::t(QStringLiteral("submit")), QStringLiteral("Error: submit"));
        QCOMPARE(DocsNew2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    void closeButtonsSayClose_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en" << "Close";
        QTest::newRow("fr") << "fr" << "Fermer";
        QTest::newRow("es") << "es" << "Cerrar";
    }
    void closeButtonsSayClose()
    {
        // The × of every file tile and of the notice.
        QFETCH(QString, language);
        QFETCH(QString, text);
        store().setLanguage(language);
        DocsNew2Page *page = open(std::nullopt, {}, 1280);
        page->addFile(QStringLiteral("a.png"), png(Qt::red));
        page->addFile(QStringLiteral("b.pdf"), "%PDF-1.4");
        page->setNotice(QStringLiteral("note"));
        settle();
        const QList<QWidget *> removes = page->findChildren<QWidget *>(QStringLiteral("removeButton"));
        // One for the picture and one for the PDF; both kinds of tile must carry the button.
        QCOMPARE(removes.size(), 2);
        QList<QWidget *> closes = removes;
        // This may append a null pointer if the notice has no close button, which is why the loop
        // verifies each entry before it reads the texts.
        closes.append(shown(page, QStringLiteral("noticeClose")));
        for (QWidget *close : std::as_const(closes)) {
            QVERIFY(close);
            QCOMPARE(close->toolTip(), text);
            QCOMPARE(close->accessibleName(), text);
        }
    }

    void everyControlHasAName()
    {
        DocsNew2Page *page = open(std::nullopt, {}, 1280);
        page->addFile(QStringLiteral("a.png"), png(Qt::red));
        settle();
        // At 1280 the files and the details are on screen together, so one pass covers both.
        // Hidden buttons are left out, and the object name in the message tells which visible one
        // has no name.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(page))
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared. The moc file is included below because the class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_MAIN(TestDocsNewPage)
#include "test_docs_new_page.moc"
