// The saves that send a whole record, against the stand-in with the demo
// family and Ana signed in: the task's comment, the task editor's save, the
// document's picture order, the document editor's send and the member
// editor's save. Each screen is opened on its record; then the record is
// changed on the service, either by another member (and read into the store
// by the ordinary reload of the tasks, the documents or the members) or by
// an earlier change of this member on another screen, held by the service so
// that the screen's save waits its turn behind it; then the member changes
// one thing and saves. The service must end holding both changes: a save
// applies only what the member changed onto the record as the service holds
// it.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/member_edit_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/doc_card.h"
#include "app/doc/doc_notes.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/doc_editor_kit.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/image_reorder_page.h"
#include "app/doc/text_editor2_page.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_edit_page.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_new2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"

using hbtest::awaitTask;
using hbtest::shown;
using standin::Behaviour;
using standin::Json;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

const char *const kDoc = "doc-whole";
const char *const kBen = "usr-ben";

Json picture(const char *key)
{
    return Json{{"keyImage", key}, {"keyImageThumbnail", std::string(key) + "-t"}};
}

// The document the document rows change: Ana's, three pictures, no PDF.
Json documentRecord()
{
    Json j = Json::object();
    j["keyDoc"] = kDoc;
    j["keyDocAI"] = "doc-whole-ai";
    j["keyFamily"] = "fam-demo";
    j["keyAuthor"] = "usr-ana";
    j["description"] = "";
    j["isPrivate"] = false;
    j["categoriesKey"] = Json::array({"flt-cat-home"});
    j["personsKey"] = Json::array({"flt-person-ana"});
    j["locationsKey"] = Json::array();
    j["messages"] = Json::array();
    j["grokTypeDocument"] = "invoice";
    j["grokLocation"] = "";
    j["grokPeople"] = "";
    j["grokDocDate"] = "2026-02-05";
    j["grokSummary"] = "Electricity invoice for January.";
    j["publishedDate"] = "2026-02-05T08:12:00.000";
    j["archive"] = "";
    j["pictures"] = Json::array({picture("img-w-1"), picture("img-w-2"), picture("img-w-3")});
    j["pdfs"] = Json::array();
    j["fulltext"] = "Electricity, January";
    j["isDescriptionEncrypted"] = false;
    j["userTypeDocument"] = "";
    return j;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Types `text` into a field key by key, over what it held.
void typeInto(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}
} // namespace

class TestWholeRecordSaves : public QObject {
    Q_OBJECT

    std::unique_ptr<standin::Backend> backend;
    std::unique_ptr<Navigator> nav;
    QString keyTask;

    // ---- what the service holds ----

    Json serviceTask()
    {
        return backend->withData([&](standin::FamilyData &d) {
            for (const Json &t : d.tasks)
                if (t.value("keyTask", std::string()) == keyTask.toStdString())
                    return t;
            return Json();
        });
    }
    Json serviceDoc()
    {
        return backend->withData([](standin::FamilyData &d) {
            for (const Json &x : d.docs)
                if (x["keyDoc"] == kDoc)
                    return x;
            return Json();
        });
    }
    standin::Account serviceBen()
    {
        return backend->withData([](standin::FamilyData &d) { return d.accounts.value(QString::fromLatin1(kBen)); });
    }
    static QStringList pictureKeys(const Json &doc)
    {
        QStringList out;
        if (doc.contains("pictures"))
            for (const Json &p : doc["pictures"])
                out.append(QString::fromStdString(p["keyImage"].get<std::string>()));
        return out;
    }
    static QStringList comments(const Json &task)
    {
        QStringList out;
        if (task.contains("workflow"))
            for (const Json &w : task["workflow"])
                out.append(QString::fromStdString(w.value("comment", std::string())));
        return out;
    }

    // ---- the ordinary reloads ----

    // The task list's reload: the tasks read, into the store.
    void reloadTasks()
    {
        const api::ListResult<TaskModel> tasks = awaitTask(AppService().getTasksChecked());
        QVERIFY(tasks.ok);
        store().setTaks(tasks.items);
    }
    void reloadDocs() { QVERIFY(awaitTask(AppService().refreshDocs()).ok); }
    void reloadMembers() { QVERIFY(awaitTask(AppService().refreshUsers()).ok); }

    TaskModel heldTask()
    {
        for (const TaskModel &t : store().tasks())
            if (t.keyTask == keyTask)
                return t;
        return TaskModel{};
    }

    // ---- the screens ----

    // A window showing a page, with nothing above it.
    void freshWindow()
    {
        if (!nav) {
            nav = std::make_unique<Navigator>();
            nav->resize(1200, 900);
            nav->show();
        }
        nav->replaceAll(new Page, Transition::none());
        settle();
    }
    template <typename P>
    P *push(P *page)
    {
        nav->push(page, Transition::none());
        settle();
        return page;
    }

    // The member editor on Ben as the store holds him, once loaded.
    MemberEditPage *openMemberEditor()
    {
        auto *page = push(new MemberEditPage(store().getUser(QString::fromLatin1(kBen)),
                                             store().getFamilyMember(QString::fromLatin1(kBen))));
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    }

    // The picture order screen, opened from the document's detail.
    ImageReorderPage *openPictureOrder()
    {
        push(new DocDetail2Page(QString::fromLatin1(kDoc), false, std::nullopt));
        QWidget *button = shown(nav->top(), QStringLiteral("reorder"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return qobject_cast<ImageReorderPage *>(nav->top());
    }

    // The earlier change of this member, from a screen of its own: sent, held
    // by the service, and its screen then left (a later screen opened on the
    // record does not have it). Its path, to release it.
    QByteArray startEarlierChange(const QString &screen)
    {
        freshWindow();
        QByteArray path;
        if (screen == QLatin1String("comment") || screen == QLatin1String("task editor")) {
            // Another task editor changes the description.
            path = "/api/app/postTask/";
            backend->server().setBehaviour(path, Behaviour::holdRoute());
            auto *editor = push(new TaskEditPage(heldTask()));
            shown<GuestField>(editor, QStringLiteral("descriptionField"))->textEdit()->setPlainText(QStringLiteral("Changed first"));
            editor->save();
        } else if (screen == QLatin1String("picture order")) {
            // The document editor makes it private.
            path = "/api/app/postDocEdit2/false";
            backend->server().setBehaviour(path, Behaviour::holdRoute());
            auto *editor = push(new DocsNew2Page(store().getDoc(QString::fromLatin1(kDoc))));
            editor->setPrivate(true);
            editor->submit();
        } else if (screen == QLatin1String("document editor")) {
            // The picture order puts the first picture last.
            path = "/api/app/postDocEdit2/false";
            backend->server().setBehaviour(path, Behaviour::holdRoute());
            ImageReorderPage *order = openPictureOrder();
            if (!order)
                return {};
            order->onReorder(0, 3);
            QTest::mouseClick(shown(order, QStringLiteral("save")), Qt::LeftButton);
        } else {
            // Another member editor renames Ben.
            path = "/api/app/postUser/";
            backend->server().setBehaviour(path, Behaviour::holdRoute());
            MemberEditPage *editor = openMemberEditor();
            if (!editor)
                return {};
            typeInto(shown<GuestField>(editor, QStringLiteral("nameField"))->lineEdit(),
                     QStringLiteral("Benjamin Martin"));
            editor->submit();
        }
        if (!QTest::qWaitFor([&] { return backend->server().requestsTo(path).size() == 1; }, 10000))
            return {};
        // Held until released; what comes after goes by the routes.
        backend->server().clearBehaviours();
        freshWindow();
        return path;
    }

    // Whether the service holds the earlier change of the row.
    bool earlierHeld(const QString &screen)
    {
        if (screen == QLatin1String("comment") || screen == QLatin1String("task editor"))
            return serviceTask().value("description", std::string()) == "Changed first";
        if (screen == QLatin1String("picture order"))
            return serviceDoc().value("isPrivate", false);
        if (screen == QLatin1String("document editor"))
            return pictureKeys(serviceDoc()) == QStringList{"img-w-2", "img-w-3", "img-w-1"};
        return serviceBen().name == QLatin1String("Benjamin Martin");
    }

    // Another member changes the record on the service; it is read into the
    // store by the ordinary reload.
    void changedByAnotherMember(const QString &screen)
    {
        if (screen == QLatin1String("comment") || screen == QLatin1String("task editor")) {
            backend->withData([&](standin::FamilyData &d) {
                for (Json &t : d.tasks)
                    if (t["keyTask"] == keyTask.toStdString())
                        t["description"] = "Changed by Ben";
            });
            reloadTasks();
        } else if (screen == QLatin1String("picture order") || screen == QLatin1String("document editor")) {
            backend->withData([](standin::FamilyData &d) {
                for (Json &x : d.docs)
                    if (x["keyDoc"] == kDoc)
                        x["userTypeDocument"] = "Lease";
            });
            reloadDocs();
            QCOMPARE(store().getDoc(QString::fromLatin1(kDoc)).userTypeDocument, QStringLiteral("Lease"));
        } else {
            backend->withData([](standin::FamilyData &d) {
                d.accounts[QString::fromLatin1(kBen)].personalinfo = QStringLiteral("Likes tea");
            });
            reloadMembers();
            QCOMPARE(store().getUser(QString::fromLatin1(kBen)).personalinfo, QStringLiteral("Likes tea"));
        }
    }

    bool anotherMembersChangeHeld(const QString &screen)
    {
        if (screen == QLatin1String("comment") || screen == QLatin1String("task editor"))
            return serviceTask().value("description", std::string()) == "Changed by Ben";
        if (screen == QLatin1String("picture order") || screen == QLatin1String("document editor"))
            return serviceDoc().value("userTypeDocument", std::string()) == "Lease";
        return serviceBen().personalinfo == QLatin1String("Likes tea");
    }

    // The member's own change on the screen, and its save.
    void changeOneThingAndSave(const QString &screen, QWidget *page, bool afterAnEarlierChange)
    {
        if (screen == QLatin1String("comment")) {
            auto *detail = qobject_cast<TaskDetail2Page *>(page);
            detail->commentField()->setFocus();
            detail->commentField()->setPlainText(QStringLiteral("On it"));
            detail->submitStatus();
        } else if (screen == QLatin1String("task editor")) {
            auto *editor = qobject_cast<TaskEditPage *>(page);
            shown<GuestField>(editor, QStringLiteral("titleField"))->lineEdit()->setText(QStringLiteral("Pay the rent in April"));
            editor->save();
        } else if (screen == QLatin1String("picture order")) {
            auto *order = qobject_cast<ImageReorderPage *>(page);
            // The last picture first.
            order->onReorder(2, 0);
            QTest::mouseClick(shown(order, QStringLiteral("save")), Qt::LeftButton);
        } else if (screen == QLatin1String("document editor")) {
            auto *editor = qobject_cast<DocsNew2Page *>(page);
            editor->setPrivate(true);
            editor->submit();
        } else {
            auto *editor = qobject_cast<MemberEditPage *>(page);
            if (afterAnEarlierChange) {
                editor->editPersonalInfo();
                QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
                static_cast<TextEditor2Page *>(nav->top())->editor()->setPlainText(QStringLiteral("Likes coffee"));
                static_cast<TextEditor2Page *>(nav->top())->submit();
                QTRY_COMPARE(nav->top(), editor);
            } else {
                typeInto(shown<GuestField>(editor, QStringLiteral("nameField"))->lineEdit(),
                         QStringLiteral("Benjamin Martin"));
            }
            editor->submit();
        }
    }

    bool membersChangeHeld(const QString &screen, bool afterAnEarlierChange)
    {
        if (screen == QLatin1String("comment"))
            return comments(serviceTask()).contains(QStringLiteral("On it"));
        if (screen == QLatin1String("task editor"))
            return serviceTask().value("title", std::string()) == "Pay the rent in April";
        if (screen == QLatin1String("picture order"))
            return pictureKeys(serviceDoc()).value(0) == QLatin1String("img-w-3");
        if (screen == QLatin1String("document editor"))
            return serviceDoc().value("isPrivate", false);
        if (afterAnEarlierChange)
            return serviceBen().personalinfo == QLatin1String("Likes coffee");
        return serviceBen().name == QLatin1String("Benjamin Martin");
    }

    // The screen of the row, opened on its record as the store holds it.
    QWidget *open(const QString &screen)
    {
        if (screen == QLatin1String("comment"))
            return push(new TaskDetail2Page(heldTask()));
        if (screen == QLatin1String("task editor"))
            return push(new TaskEditPage(heldTask()));
        if (screen == QLatin1String("picture order"))
            return openPictureOrder();
        if (screen == QLatin1String("document editor"))
            return push(new DocsNew2Page(store().getDoc(QString::fromLatin1(kDoc))));
        return openMemberEditor();
    }

    static QString recordOf(const QString &screen, const QString &keyTask)
    {
        if (screen == QLatin1String("comment") || screen == QLatin1String("task editor"))
            return QStringLiteral("task:") + keyTask;
        if (screen == QLatin1String("picture order") || screen == QLatin1String("document editor"))
            return QStringLiteral("doc:") + QString::fromLatin1(kDoc);
        return QStringLiteral("member:") + QString::fromLatin1(kBen);
    }

    // Whether a change of `record` waits behind another (one change at a
    // time per record: all but the first wait).
    static bool waitsItsTurn(const QString &record)
    {
        int changes = 0;
        for (const change::Outbox::Entry &e : change::Outbox::instance().pending())
            changes += e.record == record;
        return changes >= 2;
    }

    // ---- the task rows' own ----

    // Another member changes the task on the service: nothing of it is read
    // by this client.
    void taskChangedOnTheServiceOnly(const char *field, const Json &value)
    {
        backend->withData([&](standin::FamilyData &d) {
            for (Json &t : d.tasks)
                if (t["keyTask"] == keyTask.toStdString())
                    t[field] = value;
        });
    }
    // Another member changes a field of the document on the service, which
    // stamps the documents' last change; nothing of it is read here.
    void docChangedOnTheServiceOnly(const char *field, const Json &value)
    {
        backend->withData([&](standin::FamilyData &d) {
            for (Json &x : d.docs)
                if (x["keyDoc"] == kDoc)
                    x[field] = value;
            d.lastDocUpdated += QLatin1Char('1');
        });
    }
    void taskDeletedOnTheService()
    {
        backend->withData([&](standin::FamilyData &d) {
            d.tasks.removeIf([&](const Json &t) { return t["keyTask"] == keyTask.toStdString(); });
        });
    }
    // Whether the task screen of the row is sending its change.
    static bool busy(QWidget *page)
    {
        if (auto *editor = qobject_cast<TaskEditPage *>(page))
            return editor->isBusy();
        return qobject_cast<TaskDetail2Page *>(page)->isSubmitting();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
    }
    void init()
    {
        // A stand-in of its own for each row: no row sees another's changes.
        backend = std::make_unique<standin::Backend>();
        QVERIFY(hbtest::startDemoStandin(*backend));
        backend->withData([](standin::FamilyData &d) { d.docs.append(documentRecord()); });
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(*backend, hbtest::tasks);
        TaskModel task = newTaskModel();
        task.title = QStringLiteral("Pay the rent");
        task.description = QStringLiteral("For March");
        task.status = QStringLiteral("TODO");
        task.dateNeedToBeDone = DateTime::fromFields(2026, 3, 14, 9, 0);
        task.keyAuthor = store().currentUser().keyUser;
        task.listKeyPerson = {store().currentUser().keyUser};
        keyTask = awaitTask(AppService().postTask(task)).keyTask;
        QVERIFY(!keyTask.isEmpty());
        reloadTasks();
        QVERIFY(!store().getDoc(QString::fromLatin1(kDoc)).keyDoc.isEmpty());
        backend->server().clearRequests();
    }
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
        backend.reset();
        setConnectivity(nullptr);
    }
    void cleanupTestCase() { SecureStore::setShared(nullptr); }

    void bothChangesAreKept_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("afterAnEarlierChange");
        for (const char *screen : {"comment", "task editor", "picture order", "document editor", "member editor"}) {
            QTest::addRow("%s, another member's change read", screen) << QString::fromLatin1(screen) << false;
            QTest::addRow("%s, after an earlier change", screen) << QString::fromLatin1(screen) << true;
        }
    }
    void bothChangesAreKept()
    {
        QFETCH(QString, screen);
        QFETCH(bool, afterAnEarlierChange);
        QByteArray earlier;
        if (afterAnEarlierChange) {
            earlier = startEarlierChange(screen);
            QVERIFY(!earlier.isEmpty());
            QVERIFY(!earlierHeld(screen));
        }
        freshWindow();
        QWidget *page = open(screen);
        QVERIFY(page);
        if (!afterAnEarlierChange)
            changedByAnotherMember(screen);
        changeOneThingAndSave(screen, page, afterAnEarlierChange);
        if (afterAnEarlierChange) {
            // Nothing of the save goes out before the earlier change ended.
            QTRY_VERIFY(waitsItsTurn(recordOf(screen, keyTask)));
            QCOMPARE(backend->server().requestsTo(earlier).size(), 1);
            QCOMPARE(backend->server().release(earlier), 1);
            QTRY_VERIFY(earlierHeld(screen));
        }
        QTRY_VERIFY_WITH_TIMEOUT(membersChangeHeld(screen, afterAnEarlierChange), 10000);
        if (afterAnEarlierChange)
            QVERIFY(earlierHeld(screen));
        else
            QVERIFY(anotherMembersChangeHeld(screen));
    }

    // A document's save is answered with a job, not the document: after an
    // earlier save of it that ended (the service holds it) while the
    // documents read behind it has not come yet, the store's copy is behind.
    // The next save of the document reads it first and keeps both.
    void aDocumentSaveAfterAnEndedOneReadsTheDocumentFirst_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("picture order after the document editor") << QStringLiteral("picture order");
        QTest::newRow("document editor after the picture order") << QStringLiteral("document editor");
    }
    void aDocumentSaveAfterAnEndedOneReadsTheDocumentFirst()
    {
        QFETCH(QString, screen);
        auto &server = backend->server();
        const QByteArray post = "/api/app/postDocEdit2/false";
        const QByteArray docs = "/api/app/getDocs/";
        freshWindow();
        // The earlier save is built on the documents read before its post;
        // the documents read behind it is held from its post on.
        server.setBehaviour(post, Behaviour::holdRoute());
        if (screen == QLatin1String("picture order")) {
            auto *editor = push(new DocsNew2Page(store().getDoc(QString::fromLatin1(kDoc))));
            editor->setPrivate(true);
            editor->submit();
        } else {
            ImageReorderPage *order = openPictureOrder();
            QVERIFY(order);
            order->onReorder(0, 3);
            QTest::mouseClick(shown(order, QStringLiteral("save")), Qt::LeftButton);
        }
        const QString record = recordOf(screen, keyTask);
        QTRY_COMPARE(server.requestsTo(post).size(), 1);
        server.setBehaviour(docs, Behaviour::holdRoute());
        server.clearBehaviour(post);
        QCOMPARE(server.release(post), 1);
        QTRY_VERIFY(earlierHeld(screen));
        const auto ended = [&record] {
            for (const change::Outbox::Entry &e : change::Outbox::instance().pending())
                if (e.record == record)
                    return false;
            return true;
        };
        QTRY_VERIFY(ended());
        freshWindow();
        QWidget *page = open(screen);
        QVERIFY(page);
        const qsizetype reads = server.requestsTo(docs).size();
        changeOneThingAndSave(screen, page, true);
        // Read first: nothing goes out while the documents are held.
        QTRY_VERIFY(server.requestsTo(docs).size() > reads);
        QCOMPARE(server.requestsTo(post).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT((server.release(docs), membersChangeHeld(screen, true)), 10000);
        server.clearBehaviours();
        server.release(docs);
        QVERIFY(earlierHeld(screen));
    }

    // A document's save on a service where no document changed since home
    // read the documents reads the update stamp, finds it the one those
    // documents were read at, and is built on the document as read then:
    // one stamp read and no documents read before its post.
    void aDocumentSaveAfterHomesReadReadsOnlyTheStamp_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("document editor") << QStringLiteral("document editor");
        QTest::newRow("picture order") << QStringLiteral("picture order");
    }
    void aDocumentSaveAfterHomesReadReadsOnlyTheStamp()
    {
        QFETCH(QString, screen);
        auto &server = backend->server();
        const QByteArray post = "/api/app/postDocEdit2/false";
        freshWindow();
        auto *home = new Dashboard2Page(QStringList());
        nav->replaceAll(home, Transition::none());
        QTRY_VERIFY(home->isReady());
        awaitTask(home->reload(true));
        QWidget *page = open(screen);
        QVERIFY(page);
        server.waitUntilQuiet(200);
        server.clearRequests();
        changeOneThingAndSave(screen, page, false);
        QTRY_VERIFY_WITH_TIMEOUT(membersChangeHeld(screen, false), 10000);
        QCOMPARE(server.requestsTo(post).size(), 1);
        int stamps = 0;
        int docs = 0;
        for (const standin::RecordedRequest &r : server.requests()) {
            if (r.path() == post)
                break;
            stamps += r.path() == "/api/app/getLastDocUpdated";
            docs += r.path() == "/api/app/getDocs/" || r.path() == "/api/app/getDocsArchived/";
        }
        QCOMPARE(stamps, 1);
        QCOMPARE(docs, 0);
    }

    // ---- a document changed by another member, with no documents read ----

private:
    // Ben changes the document's text and its categories directly on the
    // service, which stamps the documents' last change as it does for any
    // change of a document. Nothing of it reaches Ana's client.
    void benChangesTextAndCategory()
    {
        backend->withData([](standin::FamilyData &d) {
            for (Json &x : d.docs) {
                if (x["keyDoc"] != kDoc)
                    continue;
                x["fulltext"] = "Electricity, January and February";
                x["categoriesKey"] = Json::array({"flt-cat-home", "flt-cat-bank"});
            }
            QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
            if (stamp == d.lastDocUpdated)
                stamp += QLatin1Char('1');
            d.lastDocUpdated = stamp;
        });
    }
    bool bensChangeHeld()
    {
        const Json doc = serviceDoc();
        return doc.value("fulltext", std::string()) == "Electricity, January and February"
            && doc.value("categoriesKey", Json::array()) == Json::array({"flt-cat-home", "flt-cat-bank"});
    }
    QStringList serviceNotes()
    {
        QStringList out;
        const Json doc = serviceDoc();
        if (doc.contains("messages"))
            for (const Json &m : doc["messages"])
                out.append(QString::fromStdString(m.value("message", std::string())));
        return out;
    }
    bool changeOfTheDocumentUnderWay()
    {
        const QString record = QStringLiteral("doc:") + QString::fromLatin1(kDoc);
        for (const change::Outbox::Entry &e : change::Outbox::instance().pendingChanges())
            if (e.record == record)
                return true;
        return false;
    }

private slots:
    // The editor was opened before Ben changed the document on the service,
    // and no documents read came in between: Ana's save of the type is
    // built on the document as the service holds it when it is sent.
    void anEditorOpenedBeforeAnotherMembersChangeKeepsIt()
    {
        freshWindow();
        auto *editor = push(new DocsNew2Page(store().getDoc(QString::fromLatin1(kDoc))));
        benChangesTextAndCategory();
        editor->setUserType(QStringLiteral("Lease"));
        editor->submit();
        QTRY_VERIFY_WITH_TIMEOUT(serviceDoc().value("userTypeDocument", std::string()) == "Lease", 10000);
        QVERIFY(bensChangeHeld());
        QCOMPARE(backend->server().requestsTo("/api/app/postDocEdit2/false").size(), 1);
    }

    // A note, then a picture order from a page opened before Ben changed the
    // document, with no documents read: the order sent carries Ben's change
    // and the note, whether the note had ended or the order waited for it.
    void aPictureOrderAfterANoteKeepsAnotherMembersChange_data()
    {
        QTest::addColumn<bool>("noteUnderWay");
        QTest::newRow("the note ended") << false;
        QTest::newRow("the order waits for the note") << true;
    }
    void aPictureOrderAfterANoteKeepsAnotherMembersChange()
    {
        QFETCH(bool, noteUnderWay);
        DocNotes::instance().resetForTests();
        auto &server = backend->server();
        const QByteArray notePath = "/api/app/postNewMessage/";
        freshWindow();
        ImageReorderPage *order = openPictureOrder();
        QVERIFY(order);
        benChangesTextAndCategory();
        if (noteUnderWay)
            server.setBehaviour(notePath, Behaviour::holdRoute());
        DocModel shownCopy = store().getDoc(QString::fromLatin1(kDoc));
        const DocMessageModel note = DocNotes::instance().add(shownCopy, QStringLiteral("Paid on the 3rd."));
        if (noteUnderWay)
            QTRY_COMPARE(server.requestsTo(notePath).size(), 1);
        else
            QTRY_VERIFY(!DocNotes::instance().isSending(QString::fromLatin1(kDoc), note));
        changeOneThingAndSave(QStringLiteral("picture order"), order, false);
        if (noteUnderWay) {
            QTRY_VERIFY(waitsItsTurn(QStringLiteral("doc:") + QString::fromLatin1(kDoc)));
            QCOMPARE(server.requestsTo("/api/app/postDocEdit2/false").size(), 0);
            server.clearBehaviours();
            QCOMPARE(server.release(notePath), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(membersChangeHeld(QStringLiteral("picture order"), false), 10000);
        QVERIFY(bensChangeHeld());
        QCOMPARE(serviceNotes(), QStringList{QStringLiteral("Paid on the 3rd.")});
    }

    // Ana's save of the document (answered with a job, not the document),
    // then a note or a star that ends done, then Ben's change on the
    // service, then a picture order from a page opened on the store's copy,
    // which the documents read held back has left behind: the order keeps
    // Ana's own save and Ben's change.
    void anOrderAfterASaveAndAStarOrNoteKeepsBoth_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("a note") << QStringLiteral("note");
        QTest::newRow("a star") << QStringLiteral("star");
    }
    void anOrderAfterASaveAndAStarOrNoteKeepsBoth()
    {
        QFETCH(QString, between);
        DocNotes::instance().resetForTests();
        auto &server = backend->server();
        const QByteArray docs = "/api/app/getDocs/";
        const QString keyDoc = QString::fromLatin1(kDoc);
        const QByteArray post = "/api/app/postDocEdit2/false";
        freshWindow();
        // No documents read comes after the save's post until the order.
        server.setBehaviour(post, Behaviour::holdRoute());
        auto *editor = push(new DocsNew2Page(store().getDoc(keyDoc)));
        editor->setPrivate(true);
        editor->submit();
        QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo(post).size() == 1, 10000);
        server.setBehaviour(docs, Behaviour::holdRoute());
        server.clearBehaviour(post);
        QCOMPARE(server.release(post), 1);
        QTRY_VERIFY_WITH_TIMEOUT(serviceDoc().value("isPrivate", false) && !changeOfTheDocumentUnderWay(), 10000);
        // The store was not brought up to date behind the save.
        QVERIFY(!store().getDoc(keyDoc).isPrivate);
        freshWindow();
        if (between == QLatin1String("note")) {
            DocModel shownCopy = store().getDoc(keyDoc);
            const DocMessageModel note = DocNotes::instance().add(shownCopy, QStringLiteral("Paid on the 3rd."));
            QTRY_VERIFY(!DocNotes::instance().isSending(keyDoc, note));
            QCOMPARE(DocNotes::instance().markKey(keyDoc, note), QString());
        } else {
            auto *detail = push(new DocDetail2Page(keyDoc, false, std::nullopt));
            QTest::mouseClick(shown(detail, QStringLiteral("favorite")), Qt::LeftButton);
            QTRY_VERIFY(!detail->isFavoriteBusy());
            QVERIFY(store().isDocFavorite(keyDoc));
        }
        QTRY_VERIFY(!changeOfTheDocumentUnderWay());
        benChangesTextAndCategory();
        freshWindow();
        ImageReorderPage *order = openPictureOrder();
        QVERIFY(order);
        changeOneThingAndSave(QStringLiteral("picture order"), order, false);
        QTRY_VERIFY_WITH_TIMEOUT((server.release(docs), membersChangeHeld(QStringLiteral("picture order"), false)),
                                 10000);
        server.clearBehaviours();
        server.release(docs);
        QVERIFY(serviceDoc().value("isPrivate", false));
        QVERIFY(bensChangeHeld());
        if (between == QLatin1String("note"))
            QCOMPARE(serviceNotes(), QStringList{QStringLiteral("Paid on the 3rd.")});
    }

    // Ben deleted the document on the service meanwhile: the save, built on
    // the document as the service holds it, sends nothing (it would make
    // the document again) and tells by name that it was not done, naming
    // the document as it was before the member's edit; the screen stays as
    // the member left it, and the document leaves home at once (its card
    // and its count), with no read of home's own.
    void aSaveOfADocumentDeletedMeanwhileSendsNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("told");
        QTest::newRow("document editor")
            << QStringLiteral("document editor")
            << QStringLiteral("The changes to the document \u201CInvoice\u201D: not done.");
        QTest::newRow("picture order")
            << QStringLiteral("picture order")
            << QStringLiteral("The new picture order of the document \u201CInvoice\u201D: not done.");
    }
    void aSaveOfADocumentDeletedMeanwhileSendsNothing()
    {
        QFETCH(QString, screen);
        QFETCH(QString, told);
        auto &server = backend->server();
        freshWindow();
        // Home under the screen, with the document among its cards.
        QPointer<Dashboard2Page> home = new Dashboard2Page(QStringList());
        nav->replaceAll(home, Transition::none());
        server.waitUntilQuiet(200, 5000);
        settle();
        const int before = int(store().docs().size());
        const auto heroCount = [&] { return shown<QLabel>(home.data(), QStringLiteral("heroCount"))->text(); };
        const auto cardShown = [&] {
            for (DocCard *card : home->findChildren<DocCard *>())
                if (card->keyDoc() == QLatin1String(kDoc))
                    return true;
            return false;
        };
        QCOMPARE(heroCount(), QStringLiteral("%1 documents in your family vault").arg(before));
        QVERIFY(cardShown());
        QWidget *page = open(screen);
        QVERIFY(page);
        backend->withData([](standin::FamilyData &d) {
            d.docs.removeIf([](const Json &x) { return x["keyDoc"] == kDoc; });
            d.lastDocUpdated += QLatin1Char('1');
        });
        auto *editor = qobject_cast<DocsNew2Page *>(page);
        if (editor)
            editor->setUserType(QStringLiteral("Lease"));
        const qsizetype reads = server.requestsTo("/api/app/getDocs/").size();
        changeOneThingAndSave(screen, page, false);
        QTRY_VERIFY_WITH_TIMEOUT(nav->isNoticeShown(), 10000);
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
        QVERIFY(!changeOfTheDocumentUnderWay());
        QCOMPARE(server.requestsTo("/api/app/postDocEdit2/false").size(), 0);
        QVERIFY(serviceDoc().is_null());
        if (editor) {
            QCOMPARE(nav->top(), editor);
            QVERIFY(!editor->isBusy());
            QVERIFY(editor->working().isPrivate);
            QCOMPARE(editor->working().userTypeDocument, QStringLiteral("Lease"));
        } else {
            auto *detail = qobject_cast<DocDetail2Page *>(nav->top());
            QVERIFY(detail);
            QVERIFY(!detail->isBusy());
        }
        // Gone from the store at once: home, shown again, neither lists nor
        // counts it, with no read but the save's own.
        QVERIFY(store().getDoc(QString::fromLatin1(kDoc)).keyDoc.isEmpty());
        QCOMPARE(int(store().docs().size()), before - 1);
        while (nav->top() != home.data())
            nav->pop();
        settle();
        QTRY_COMPARE(heroCount(), QStringLiteral("%1 documents in your family vault").arg(before - 1));
        QVERIFY(!cardShown());
        QCOMPARE(server.requestsTo("/api/app/getDocs/").size(), reads + 1);
    }

    // ---- the document saves: the record as held with the member's act alone ----

private:
    // The document as the service holds it, with `change` made to it on the
    // service (the documents' last change stamped); nothing of it is read
    // here.
    template <typename Change>
    void docOnTheService(Change change)
    {
        backend->withData([&](standin::FamilyData &d) {
            for (Json &x : d.docs)
                if (x["keyDoc"] == kDoc)
                    change(x);
            d.lastDocUpdated += QLatin1Char('1');
        });
    }
    // The member's picks in the document editor's list picker of `type`,
    // closed with Done.
    void pickInTheEditor(DocsNew2Page *editor, const QString &type, const QStringList &chosen,
                         const QStringList &leftOut)
    {
        editor->editList(type);
        QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
        auto *picker = static_cast<EditList2Page *>(nav->top());
        for (const QString &key : chosen)
            picker->select(key);
        for (const QString &key : leftOut)
            picker->unselect(key);
        picker->done();
        QTRY_COMPARE(nav->top(), editor);
    }

private slots:
    // Ana opens the document editor or the picture order; Ben changes the
    // document on the service while it is open (nothing of it read here);
    // Ana acts on one thing and saves. The body the service receives is the
    // document as the service holds it at the send with Ana's act applied,
    // and nothing else: a list she picked in goes as her additions and
    // removals applied to the list as held (Ben's Léa stays when she removes
    // Ben), every field she never touched goes back as held with Ben's
    // change of it, keys the client does not know and values in their own
    // spelling included. Only the value set at the send differs
    // ("publishedDate"; "keyFamily" is the family's, as held).
    void aDocumentSaveSendsTheHeldRecordWithTheMembersActAlone_data()
    {
        QTest::addColumn<QString>("screen");
        // The member's act: "persons", "categories", "locations" (picked in
        // the editor), "private" (the editor's switch), "order" (the last
        // picture first).
        QTest::addColumn<QString>("act");
        // Ben's change: "list" (an item added to the list Ana picks in),
        // "unknown keys" (the document held with keys the client does not
        // know, added before Ana opened it), "every other field".
        QTest::addColumn<QString>("meanwhile");
        const QString editor = QStringLiteral("document editor");
        const QString order = QStringLiteral("picture order");
        QTest::newRow("document editor: Ana removes Ben from the people while Ben adds Léa")
            << editor << QStringLiteral("persons") << QStringLiteral("list");
        QTest::newRow("document editor: Ana removes Bank from the categories while Ben adds Health")
            << editor << QStringLiteral("categories") << QStringLiteral("list");
        QTest::newRow("document editor: Ana adds Lyon to the places while Ben adds Paris")
            << editor << QStringLiteral("locations") << QStringLiteral("list");
        QTest::newRow("document editor: keys the client does not know")
            << editor << QStringLiteral("private") << QStringLiteral("unknown keys");
        QTest::newRow("document editor: Ben's change to every field Ana does not touch")
            << editor << QStringLiteral("private") << QStringLiteral("every other field");
        QTest::newRow("picture order: keys the client does not know")
            << order << QStringLiteral("order") << QStringLiteral("unknown keys");
        QTest::newRow("picture order: Ben's change to every field Ana does not touch")
            << order << QStringLiteral("order") << QStringLiteral("every other field");
    }
    void aDocumentSaveSendsTheHeldRecordWithTheMembersActAlone()
    {
        QFETCH(QString, screen);
        QFETCH(QString, act);
        QFETCH(QString, meanwhile);
        auto &server = backend->server();
        const QByteArray post = "/api/app/postDocEdit2/false";
        const std::string list = qStringToStd(act) + "Key";
        // The lists as Ana's screen opens on them.
        docOnTheService([](Json &x) {
            x["personsKey"] = Json::array({"flt-person-ana", "flt-person-ben"});
            x["categoriesKey"] = Json::array({"flt-cat-home", "flt-cat-bank"});
            x["locationsKey"] = Json::array();
        });
        if (meanwhile == QLatin1String("unknown keys")) {
            docOnTheService([](Json &x) {
                x["reminder"] = Json{{"at", "2026-03-01T09:00:00Z"}, {"repeat", 2}};
                x["pictures"][0]["width"] = 1200;
                x["messages"] = Json::array({Json{{"keyUser", "usr-ben"},
                                                  {"message", "Paid"},
                                                  {"publishedDate", "2026-02-06T09:00:00Z"},
                                                  {"seenBy", Json::array({"usr-lea"})}}});
            });
        }
        reloadDocs();
        freshWindow();
        QWidget *page = open(screen);
        QVERIFY(page);
        if (meanwhile == QLatin1String("list")) {
            const char *added = act == QLatin1String("persons")      ? "flt-person-lea"
                                : act == QLatin1String("categories") ? "flt-cat-health"
                                                                     : "flt-loc-paris";
            docOnTheService([&](Json &x) { x[list].push_back(added); });
        } else if (meanwhile == QLatin1String("every other field")) {
            const bool order = act == QLatin1String("order");
            docOnTheService([order](Json &x) {
                x["description"] = "U2VhbGVkIGJ5IEJlbg==";
                x["isDescriptionEncrypted"] = true;
                x["isPrivate"] = false;
                x["categoriesKey"] = Json::array({"flt-cat-bank"});
                x["personsKey"] = Json::array({"flt-person-lea", "flt-person-ana"});
                x["locationsKey"] = Json::array({"flt-loc-lyon"});
                x["messages"] = Json::array(
                    {Json{{"keyUser", "usr-ben"}, {"message", "Paid"}, {"publishedDate", "2026-02-06T09:00:00Z"}}});
                x["grokTypeDocument"] = "bill";
                x["grokLocation"] = "Lyon";
                x["grokPeople"] = "Ana Martin";
                x["grokDocDate"] = "2026-02-06";
                x["grokSummary"] = "Electricity bill, January and February.";
                x["fulltext"] = "Electricity\r\nJanuary and February";
                x["userTypeDocument"] = "lease";
                // The pictures are the picture order's own act.
                if (!order)
                    x["pictures"] = Json::array({picture("img-w-2"), picture("img-w-3"), picture("img-w-1")});
            });
        }
        // Ana's act, and her save.
        auto *editor = qobject_cast<DocsNew2Page *>(page);
        if (act == QLatin1String("persons"))
            pickInTheEditor(editor, act, {}, {QStringLiteral("flt-person-ben")});
        else if (act == QLatin1String("categories"))
            pickInTheEditor(editor, act, {}, {QStringLiteral("flt-cat-bank")});
        else if (act == QLatin1String("locations"))
            pickInTheEditor(editor, act, {QStringLiteral("flt-loc-lyon")}, {});
        const Json held = serviceDoc();
        if (editor) {
            if (act == QLatin1String("private"))
                editor->setPrivate(true);
            editor->submit();
        } else {
            changeOneThingAndSave(screen, page, false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(post).size(), 1, 10000);
        const Json body = server.requestsTo(post).first().json();

        // The document as held with Ana's act alone.
        Json expected = held;
        if (act == QLatin1String("persons"))
            expected[list] = Json::array({"flt-person-ana", "flt-person-lea"});
        else if (act == QLatin1String("categories"))
            expected[list] = Json::array({"flt-cat-home", "flt-cat-health"});
        else if (act == QLatin1String("locations"))
            expected[list] = Json::array({"flt-loc-paris", "flt-loc-lyon"});
        else if (act == QLatin1String("private"))
            expected["isPrivate"] = true;
        else
            expected["pictures"] = Json::array({held["pictures"][2], held["pictures"][0], held["pictures"][1]});
        // Set at the send.
        QVERIFY(body.contains("publishedDate"));
        QVERIFY(body["publishedDate"] != held["publishedDate"]);
        expected["publishedDate"] = body["publishedDate"];
        // Key by key (which one differs), then the whole (the keys' order,
        // no other key).
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(QString::fromStdString(it.key() + ": " + body.value(it.key(), Json()).dump()),
                     QString::fromStdString(it.key() + ": " + it.value().dump()));
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
        // And the service holds it (its own date kept).
        expected["publishedDate"] = held["publishedDate"];
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(serviceDoc().dump()), QString::fromStdString(expected.dump()),
                                  10000);
    }

    // Ben's account deleted on the service while his editor is open: the
    // save sends nothing, tells by name that it was not done under the name
    // the editor opened with, not the one typed, and Ben leaves the store's
    // members and family at once.
    void aMemberSaveOfAMemberDeletedMeanwhileSendsNothing()
    {
        auto &server = backend->server();
        freshWindow();
        const QString key = QString::fromLatin1(kBen);
        const QString held = store().getUser(key).name;
        QVERIFY(!held.isEmpty());
        MemberEditPage *editor = openMemberEditor();
        QVERIFY(editor);
        backend->withData([](standin::FamilyData &d) { d.accounts.remove(QString::fromLatin1(kBen)); });
        changeOneThingAndSave(QStringLiteral("member editor"), editor, false);
        QTRY_VERIFY_WITH_TIMEOUT(nav->isNoticeShown(), 10000);
        QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                 QStringLiteral("The member \u201C%1\u201D: not done.").arg(held));
        QCOMPARE(server.requestsTo("/api/app/postUser/").size(), 0);
        QCOMPARE(nav->top(), editor);
        QCOMPARE(store().getUser(key).keyUser, QString());
        QCOMPARE(store().getFamilyMember(key).keyUser, QString());
    }

    // ---- the member editor: Ben's record as held, and only Ana's acts ----

private:
    // Ben's record as the members' read gives it: the stand-in's, with two
    // keys this client does not know (one among the declared ones, one
    // after them) and his information in a web form's spelling.
    static Json bensWireRecord(standin::FamilyData &d)
    {
        const Json plain = d.accounts[QString::fromLatin1(kBen)].toJson();
        Json ben = Json::object();
        for (auto it = plain.begin(); it != plain.end(); ++it) {
            ben[it.key()] = it.value();
            if (it.key() == "name")
                ben["nickname"] = "Benny";
        }
        ben["reminder"] = Json{{"at", "2026-04-01T09:00:00.000"}, {"text", "Renew the passport"}};
        return ben;
    }
    // The members' read answers with the family's accounts as they stand,
    // Ben's as above (until the next call, another member's change is not
    // seen by the read).
    void serveMembersWithBensWireRecord()
    {
        const Json users = backend->withData([](standin::FamilyData &d) {
            Json list = Json::array();
            for (const QString &key : {QStringLiteral("usr-ana"), QString::fromLatin1(kBen), QStringLiteral("usr-lea")})
                list.push_back(key == QLatin1String(kBen) ? bensWireRecord(d) : d.accounts[key].toJson());
            return list;
        });
        backend->server().setBehaviour("/api/app/getUsers/", Behaviour::answer(standin::Reply::json(users)));
    }
    // The persons of Ben's links on the service, sorted.
    QStringList bensLinkedPersons()
    {
        QStringList out = backend->withData([](standin::FamilyData &d) {
            QStringList persons;
            for (const Json &l : std::as_const(d.userKeyPersons))
                if (l.value("keyUser", std::string()) == kBen)
                    persons.append(QString::fromStdString(l.value("keyPerson", std::string())));
            return persons;
        });
        out.sort();
        return out;
    }
    // The same object whatever the order of its keys.
    static nlohmann::json unordered(const Json &j) { return nlohmann::json::parse(j.dump()); }

private slots:
    // Ben's editor is open on his links [Ben, Léa]; another administrator
    // then links Ana to him, and changes his information (or his rights);
    // Ana acts on one thing and saves. Only her act goes: no link request
    // for links she never touched, only her addition or removal applied to
    // the links as the service holds them, the other administrator's link
    // kept; and the record sent is Ben's as the service sent it at the send
    // (keys this client does not know, the other administrator's change)
    // with only her field written over it, its two dates apart.
    void aMemberSaveSendsOnlyTheMembersActs_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("linkedAfter");
        QTest::addColumn<bool>("admin");
        const QStringList all{"flt-person-ana", "flt-person-ben", "flt-person-lea"};
        QTest::newRow("name only") << "name" << "" << QStringList() << QStringList() << all << false;
        QTest::newRow("Léa removed") << "remove Léa" << "" << QStringList() << QStringList{"ukp-ben-lea"}
                                     << QStringList{"flt-person-ana", "flt-person-ben"} << false;
        QTest::newRow("Tom added") << "add Tom" << "" << QStringList{"flt-person-tom"} << QStringList()
                                   << (all + QStringList{"flt-person-tom"}) << false;
        // The Part's rule: a member made an administrator loses the links
        // the page holds; the other administrator's link is not the page's.
        QTest::newRow("made an administrator")
            << "administrator" << "" << QStringList() << QStringList{"ukp-ben-ben", "ukp-ben-lea"}
            << QStringList{"flt-person-ana"} << true;
        QTest::newRow("name only, Ben made an administrator meanwhile")
            << "name" << "administrator" << QStringList() << QStringList() << all << true;
        // The family's list no longer holds Ben (the service refuses the
        // save): his record is built the same way, his rights the editor's.
        QTest::newRow("name only, Ben not in the family's list")
            << "name" << "unlisted" << QStringList() << QStringList() << all << false;
    }
    void aMemberSaveSendsOnlyTheMembersActs()
    {
        QFETCH(QString, act);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, posted);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, linkedAfter);
        QFETCH(bool, admin);
        auto &server = backend->server();
        backend->withData([](standin::FamilyData &d) {
            d.filterItems.append(Json{{"keyFilter", "flt-person-tom"}, {"keyFamily", "fam-demo"}, {"type", "persons"},
                                      {"value", "Tom"}});
        });
        QVERIFY(awaitTask(AppService().refreshFilterItems()).ok);
        serveMembersWithBensWireRecord();
        reloadMembers();
        freshWindow();
        MemberEditPage *editor = openMemberEditor();
        QVERIFY(editor);
        QCOMPARE(editor->personLinks().size(), 2);
        // The other administrator, through the service.
        backend->withData([&](standin::FamilyData &d) {
            d.userKeyPersons.append(Json{{"keyUserKeyPerson", "ukp-other-ana"}, {"keyFamily", "fam-demo"},
                                         {"keyUser", kBen}, {"keyPerson", "flt-person-ana"}});
            d.accounts[QString::fromLatin1(kBen)].personalinfo = QStringLiteral("Likes tea\r\nand cats");
            QList<standin::Member> &members = d.families[QStringLiteral("fam-demo")].members;
            for (qsizetype i = 0; i < members.size(); ++i)
                if (members[i].keyUser == QLatin1String(kBen)) {
                    if (meanwhile == u"unlisted")
                        members.removeAt(i);
                    else if (meanwhile == u"administrator")
                        members[i].admin = true;
                    break;
                }
        });
        serveMembersWithBensWireRecord();
        const Json held = backend->withData([](standin::FamilyData &d) { return bensWireRecord(d); });
        server.clearRequests();

        const bool named = act == u"name";
        if (named) {
            typeInto(shown<GuestField>(editor, QStringLiteral("nameField"))->lineEdit(), QStringLiteral("Benjamin Martin"));
        } else if (act == u"administrator") {
            editor->setAdmin(true);
        } else {
            editor->editPersons();
            QTRY_VERIFY(qobject_cast<EditList2Page *>(nav->top()));
            auto *picker = static_cast<EditList2Page *>(nav->top());
            if (act == u"remove Léa")
                picker->unselect(QStringLiteral("flt-person-lea"));
            else
                picker->select(QStringLiteral("flt-person-tom"));
            picker->done();
            QTRY_COMPARE(nav->top(), editor);
            // The picker's answer reaches the editor.
            QTRY_COMPARE(editor->personLinks().size(), act == u"remove Léa" ? 1 : 3);
        }
        editor->submit();
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo("/api/app/postUser/").size(), 1, 10000);
        server.waitUntilQuiet(200);

        QStringList sentPosts, sentDeletions;
        for (const standin::RecordedRequest &r : server.requests()) {
            if (r.path() == "/api/app/postUserKeyPerson/")
                sentPosts.append(QString::fromStdString(r.json().value("keyPerson", std::string())));
            else if (r.path().startsWith("/api/app/deleteUserKeyPerson/"))
                sentDeletions.append(QString::fromLatin1(r.path().mid(int(qstrlen("/api/app/deleteUserKeyPerson/")))));
        }
        QCOMPARE(sentPosts, posted);
        QCOMPARE(sentDeletions, deleted);
        QCOMPARE(bensLinkedPersons(), linkedAfter);

        const Json body = server.requestsTo("/api/app/postUser/").first().json();
        QCOMPARE(body.value("administrator", !admin), admin);
        QCOMPARE(body.value("isActive", false), true);
        Json user = body.value("user", Json::object());
        Json expected = held;
        if (named)
            expected["name"] = "Benjamin Martin";
        for (const char *date : {"dateCreated", "dateLastUpdate"}) {
            QVERIFY(user.contains(date));
            user.erase(date);
            expected.erase(date);
        }
        QCOMPARE(QString::fromStdString(unordered(user).dump()), QString::fromStdString(unordered(expected).dump()));
        // The keys this client does not know come after its own, as held.
        QStringList order;
        for (auto it = user.begin(); it != user.end(); ++it)
            order.append(QString::fromStdString(it.key()));
        QCOMPARE(order.mid(order.size() - 2), (QStringList{"nickname", "reminder"}));
    }

    // A task changed on the service by another member after the screen
    // opened, no tasks read since: the save is built on the task as the
    // service holds it when it goes, so both changes stay.
    void aTaskChangeNotReadIsKept_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("comment") << QStringLiteral("comment");
        QTest::newRow("task editor") << QStringLiteral("task editor");
    }
    void aTaskChangeNotReadIsKept()
    {
        QFETCH(QString, screen);
        freshWindow();
        QWidget *page = open(screen);
        QVERIFY(page);
        taskChangedOnTheServiceOnly("description", "Changed by Ben");
        QCOMPARE(heldTask().description, QStringLiteral("For March"));
        changeOneThingAndSave(screen, page, false);
        QTRY_VERIFY_WITH_TIMEOUT(membersChangeHeld(screen, false), 10000);
        QVERIFY(anotherMembersChangeHeld(screen));
    }

    // A field of the task editor saved, the reply lost (the service took
    // it) and the task not read after it, then set back to the value the
    // editor opened with and saved again: the field is still the member's
    // edit, and the service ends holding the opened value.
    void aTaskFieldSetBackAfterAnUnknownSaveIsSent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("title") << QStringLiteral("title");
        QTest::newRow("important") << QStringLiteral("important");
    }
    void aTaskFieldSetBackAfterAnUnknownSaveIsSent()
    {
        QFETCH(QString, field);
        auto &server = backend->server();
        const QByteArray post = "/api/app/postTask/";
        const QByteArray read = "/api/app/getTasks/";
        const bool title = field == QLatin1String("title");
        freshWindow();
        QPointer<TaskEditPage> editor = push(new TaskEditPage(heldTask()));
        QVERIFY(!heldTask().isImportant);
        const auto setChanged = [&](bool changed) {
            if (title)
                shown<GuestField>(editor.data(), QStringLiteral("titleField"))
                    ->lineEdit()
                    ->setText(changed ? QStringLiteral("Pay the rent in April") : QStringLiteral("Pay the rent"));
            else
                editor->setImportant(changed);
        };
        const auto changedOnService = [&] {
            const Json held = serviceTask();
            return title ? held.value("title", std::string()) == "Pay the rent in April"
                         : held.value("isImportant", false);
        };
        // The save is taken and its reply lost; the tasks, read before it
        // went, cannot be read after it.
        server.setBehaviour(post, Behaviour::holdRouteThenClose());
        setChanged(true);
        editor->save();
        QTRY_COMPARE(server.requestsTo(post).size(), 1);
        server.setBehaviour(read, Behaviour::answer(500, "{}"));
        QCOMPARE(server.release(post), 1);
        QTRY_VERIFY(!editor->isBusy());
        QVERIFY(editor->saveError().has_value());
        QVERIFY(changedOnService());
        server.clearBehaviours();

        setChanged(false);
        editor->save();
        QTRY_COMPARE(server.requestsTo(post).size(), 2);
        QTRY_VERIFY(!editor || !editor->isBusy());
        QVERIFY(!changedOnService());
        // Saved: the editor closed with the task.
        QTRY_VERIFY(!editor || nav->top() != editor.data());
    }

    // A task save whose task cannot be read when it goes sends nothing:
    // the reason shows and what was typed stays; a task the service no
    // longer holds (deleted meanwhile) is told by name as not done.
    void aTaskSaveWhoseTaskIsNotReadSendsNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("told");
        const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
        QTest::newRow("comment, tasks not read") << QStringLiteral("comment") << false << serverError;
        QTest::newRow("task editor, tasks not read") << QStringLiteral("task editor") << false << serverError;
        QTest::newRow("comment, task deleted")
            << QStringLiteral("comment") << true
            << QStringLiteral("The comment on the task \u201CPay the rent\u201D: not done.");
        QTest::newRow("task editor, task deleted")
            << QStringLiteral("task editor") << true
            << QStringLiteral("The changes to the task \u201CPay the rent\u201D: not done.");
    }
    void aTaskSaveWhoseTaskIsNotReadSendsNothing()
    {
        QFETCH(QString, screen);
        QFETCH(bool, deleted);
        QFETCH(QString, told);
        auto &server = backend->server();
        const QByteArray read = "/api/app/getTasks/";
        freshWindow();
        QPointer<QWidget> page = open(screen);
        QVERIFY(page);
        if (deleted)
            taskDeletedOnTheService();
        else
            server.setBehaviour(read, Behaviour::answer(500, "{}"));
        changeOneThingAndSave(screen, page, false);
        QTRY_COMPARE(server.requestsTo(read).size(), 1);
        QTRY_VERIFY(!busy(page));
        server.waitUntilQuiet(300, 3000);
        QCOMPARE(server.requestsTo("/api/app/postTask/").size(), 0);
        QCOMPARE(nav->top(), page.data());
        auto *editor = qobject_cast<TaskEditPage *>(page);
        auto *detail = qobject_cast<TaskDetail2Page *>(page);
        if (deleted) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
            // Gone from the store at once: the task list no longer shows it.
            QCOMPARE(heldTask().keyTask, QString());
        } else if (editor) {
            QCOMPARE(editor->saveError().value_or(QString()), told);
        } else {
            QCOMPARE(detail->snack()->message(), told);
            QVERIFY(detail->snack()->isError());
        }
        // What was typed stays for another try.
        if (editor)
            QCOMPARE(shown<GuestField>(editor, QStringLiteral("titleField"))->text(),
                     QStringLiteral("Pay the rent in April"));
        else
            QCOMPARE(detail->commentField()->toPlainText(), QStringLiteral("On it"));
    }

    // ---- every task save: the held record with the member's act alone ----

    // Each task save sends the task as the service holds it when it goes,
    // with only the member's act and the values set at the send written over
    // it: the comment (a new history entry, the moment of sending), the task
    // editor (the title typed, the moment of sending) and a new task's second
    // press after a lost reply, which changes the task made by the first (Ben
    // unpicked, the moment of sending). The service holds, before the screen
    // opens (`held`, read into the store) and after (`meanwhile`, not read),
    // what another member changed, keys this client does not know and values
    // in spellings it would not write. The body the service receives is
    // compared whole, key order included.
    void aTaskSaveSendsTheHeldTaskWithTheMembersActAlone_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::addColumn<QString>("pick"); // the comment's status chip pressed, if any
        // Another member's change of every field the member leaves alone:
        // title (for the comment), description, people, due date,
        // importance, status and history. The comment's rows keep the dates
        // in this client's spelling, so that the status shows its own fault;
        // the editor's have them in other clients' spellings (no fraction,
        // in UTC), which the typed writer rewrote.
        const auto others = [](bool comment) {
            Json j = Json::parse(R"({"description":"Changed by Ben","listKeyPerson":["usr-ana","usr-ben"],
                "dateNeedToBeDone":"2026-03-21T09:00:00.000","isImportant":true,"status":"INPROGRESS",
                "workflow":[{"keyPerson":"usr-ben","dateCreated":"2026-03-20T10:15:00.000Z","newStatus":"INPROGRESS",
                             "comment":"Started"}]})");
            if (comment)
                j["title"] = "Pay the rent twice";
            else
                j["dateNeedToBeDone"] = "2026-03-21T09:00:00";
            return QByteArray::fromStdString(j.dump());
        };
        const QByteArray unknown = R"({"reminder":{"at":"2026-03-13T09:00:00.000","by":"mail"}})";
        const auto lowerCase = [](bool comment) {
            Json j = Json::parse(R"({"status":"inprogress","description":"Pay by transfer\r\nKeep the receipt"})");
            if (!comment)
                j["dateNeedToBeDone"] = "2026-03-14T09:00:00Z";
            return QByteArray::fromStdString(j.dump());
        };
        const auto mixedCase = [](bool comment) {
            Json j = Json::parse(R"({"status":"Completed","description":"Due\u00A0on the 5th "})");
            if (!comment)
                j["dateCreated"] = "2026-03-01T08:00:00";
            return QByteArray::fromStdString(j.dump());
        };
        for (const char *screen : {"comment", "task editor"}) {
            const bool comment = screen == std::string_view("comment");
            QTest::addRow("%s, another member's change of every other field meanwhile", screen)
                << QString::fromLatin1(screen) << QByteArray("{}") << others(comment) << QString();
            QTest::addRow("%s, a key this client does not know", screen)
                << QString::fromLatin1(screen) << unknown << QByteArray("{}") << QString();
            QTest::addRow("%s, \"inprogress\", a CR LF description%s", screen, comment ? "" : ", a date in UTC")
                << QString::fromLatin1(screen) << lowerCase(comment) << QByteArray("{}") << QString();
            QTest::addRow("%s, \"Completed\", a no-break space%s", screen, comment ? "" : ", a date with no fraction")
                << QString::fromLatin1(screen) << mixedCase(comment) << QByteArray("{}") << QString();
        }
        // A status the member picks is hers: it goes over another member's.
        QTest::newRow("comment, Blocked picked over another member's In progress, a key this client does not know")
            << QStringLiteral("comment") << unknown << QByteArray(R"({"status":"INPROGRESS"})")
            << QStringLiteral("BLOCKED");
        QTest::newRow("new task found after a lost reply, Ben unpicked while another member adds Lea")
            << QStringLiteral("new task") << QByteArray("{}")
            << QByteArray(R"({"listKeyPerson":["usr-ana","usr-ben","usr-lea"],"isImportant":true,"status":"inprogress",
                "workflow":[{"keyPerson":"usr-ben","dateCreated":"2026-03-20T10:15:00.000Z","newStatus":"inprogress",
                             "comment":"Started"}],"reminder":{"at":"2026-03-31T09:00:00.000","by":"mail"}})")
            << QString();
    }
    void aTaskSaveSendsTheHeldTaskWithTheMembersActAlone()
    {
        QFETCH(QString, screen);
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QString, pick);
        auto &server = backend->server();
        const QByteArray post = "/api/app/postTask/";
        const auto changeOnService = [&](const QByteArray &changes) {
            const Json parsed = Json::parse(changes.toStdString());
            for (auto it = parsed.begin(); it != parsed.end(); ++it)
                taskChangedOnTheServiceOnly(it.key().c_str(), it.value());
        };
        changeOnService(held);
        reloadTasks();
        freshWindow();
        QPointer<QWidget> page;
        if (screen == QLatin1String("new task")) {
            // Ana makes a task for herself and Ben; its reply is lost after
            // the service made it, and the tasks cannot be read after it.
            TaskEventItemModel item = newTaskEventItemModel();
            item.type = QStringLiteral("task");
            item.title = QStringLiteral("Renew the lease");
            item.due = QStringLiteral("2026-04-01T09:00:00");
            auto *creator = push(new TaskNew2Page(item, DocModel()));
            QVERIFY(creator->task().dateNeedToBeDone);
            creator->toggleAssignee(QString::fromLatin1(kBen));
            server.setBehaviour(post, Behaviour::holdRouteThenClose());
            server.setBehaviour("/api/app/getTasks/", Behaviour::answer(500, "{}"));
            creator->create();
            QTRY_COMPARE(server.requestsTo(post).size(), 1);
            QCOMPARE(server.release(post), 1);
            QTRY_VERIFY(!creator->isBusy());
            server.clearBehaviours();
            keyTask = backend->withData([](standin::FamilyData &d) {
                for (const Json &t : d.tasks)
                    if (t.value("title", std::string()) == "Renew the lease")
                        return QString::fromStdString(t["keyTask"].get<std::string>());
                return QString();
            });
            QVERIFY(!keyTask.isEmpty());
            page = creator;
        } else {
            page = open(screen);
        }
        QVERIFY(page);
        changeOnService(meanwhile);
        const Json before = serviceTask();
        const qsizetype sentBefore = server.requestsTo(post).size();

        // The member's one act, and the save.
        Json expected = before;
        if (screen == QLatin1String("new task")) {
            auto *creator = qobject_cast<TaskNew2Page *>(page);
            creator->toggleAssignee(QString::fromLatin1(kBen));
            creator->create();
            expected["listKeyPerson"] = Json::array({"usr-ana", "usr-lea"});
        } else {
            if (!pick.isEmpty()) {
                shown<TaskStatusChip>(page.data(), QStringLiteral("status_") + pick)->click();
                expected["status"] = pick.toStdString();
            }
            changeOneThingAndSave(screen, page, false);
            if (screen == QLatin1String("task editor"))
                expected["title"] = "Pay the rent in April";
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(post).size(), sentBefore + 1, 10000);
        const Json body = server.requestsTo(post).last().json();
        QTRY_VERIFY(!page || !(qobject_cast<TaskNew2Page *>(page) ? qobject_cast<TaskNew2Page *>(page)->isBusy()
                                                                   : busy(page)));
        server.waitUntilQuiet(300, 3000);
        QCOMPARE(server.requestsTo(post).size(), sentBefore + 1);

        // Set at the send: the moment of sending, and the comment's entry,
        // which carries the status as held.
        QVERIFY(body.value("dateLatUpdated", Json()).is_string());
        QVERIFY(body["dateLatUpdated"] != before["dateLatUpdated"]);
        expected["dateLatUpdated"] = body["dateLatUpdated"];
        if (screen == QLatin1String("comment")) {
            const Json sentHistory = body.value("workflow", Json::array());
            QVERIFY(sentHistory.is_array() && !sentHistory.empty());
            Json entry = Json::object();
            entry["keyPerson"] = store().currentUser().keyUser.toStdString();
            entry["dateCreated"] = sentHistory.back().value("dateCreated", Json());
            entry["newStatus"] = expected["status"];
            entry["comment"] = "On it";
            QVERIFY(entry["dateCreated"].is_string());
            expected["workflow"].push_back(entry);
        }
        // The body is the expected record: key by key (a failure names the
        // key), and the same keys in the same order.
        QStringList sentKeys, expectedKeys;
        for (auto it = body.begin(); it != body.end(); ++it)
            sentKeys.append(QString::fromStdString(it.key()));
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            expectedKeys.append(QString::fromStdString(it.key()));
            const Json sent = body.value(it.key(), Json());
            QVERIFY2(sent == it.value(), qPrintable(QStringLiteral("\"%1\": sent %2, expected %3")
                                                        .arg(QString::fromStdString(it.key()),
                                                             QString::fromStdString(sent.dump()),
                                                             QString::fromStdString(it.value().dump()))));
        }
        QCOMPARE(sentKeys, expectedKeys);
    }

    // ---- fields the member never touched ----

    // A task whose description the service holds in a form the editor's box
    // shows rewritten (a CR LF line break, as a web form writes it; a
    // no-break space): Ana changes only the title. The description is not
    // hers: it goes back byte for byte as held, and another administrator's
    // change of it, made while her editor was open, stays.
    void anUntouchedTaskDescriptionGoesBackAsHeld_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("changedMeanwhile");
        const QString crlf = QStringLiteral("Pay by transfer\r\nKeep the receipt");
        const QString nbsp = QStringLiteral("Due\u00A0on the 5th");
        QTest::newRow("CR LF") << crlf << false;
        QTest::newRow("CR LF, another administrator's change meanwhile") << crlf << true;
        QTest::newRow("no-break space") << nbsp << false;
        QTest::newRow("no-break space, another administrator's change meanwhile") << nbsp << true;
    }
    void anUntouchedTaskDescriptionGoesBackAsHeld()
    {
        QFETCH(QString, held);
        QFETCH(bool, changedMeanwhile);
        taskChangedOnTheServiceOnly("description", Json(held.toStdString()));
        reloadTasks();
        QCOMPARE(heldTask().description, held);
        freshWindow();
        auto *editor = push(new TaskEditPage(heldTask()));
        if (changedMeanwhile)
            taskChangedOnTheServiceOnly("description", "Changed by Ben");
        typeInto(shown<GuestField>(editor, QStringLiteral("titleField"))->lineEdit(),
                 QStringLiteral("Pay the rent in April"));
        editor->save();
        QTRY_VERIFY_WITH_TIMEOUT(membersChangeHeld(QStringLiteral("task editor"), false), 10000);
        QCOMPARE(QString::fromStdString(serviceTask().value("description", std::string())),
                 changedMeanwhile ? QStringLiteral("Changed by Ben") : held);
    }

    // A document whose type the service holds as "lease" or "Lease " (not
    // in the written form the editor gives a type the member sets): Ana
    // changes only "Private", or opens the full text (held with a CR LF) and
    // validates it untouched as well. Neither the type nor the text is hers:
    // each goes back as held, and Ben's change of them, made while her
    // editor was open, stays.
    void anUntouchedDocumentTypeGoesBackAsHeld_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<bool>("textOpened");
        for (const char *type : {"lease", "Lease "}) {
            for (const bool textOpened : {false, true}) {
                const char *text = textOpened ? ", the full text opened" : "";
                QTest::addRow("\"%s\"%s", type, text) << QString::fromLatin1(type) << false << textOpened;
                QTest::addRow("\"%s\"%s, Ben's change meanwhile", type, text)
                    << QString::fromLatin1(type) << true << textOpened;
            }
        }
    }
    void anUntouchedDocumentTypeGoesBackAsHeld()
    {
        QFETCH(QString, held);
        QFETCH(bool, changedMeanwhile);
        QFETCH(bool, textOpened);
        const std::string heldText = "Electricity\r\nJanuary";
        docChangedOnTheServiceOnly("userTypeDocument", Json(held.toStdString()));
        docChangedOnTheServiceOnly("fulltext", Json(heldText));
        reloadDocs();
        QCOMPARE(store().getDoc(QString::fromLatin1(kDoc)).userTypeDocument, held);
        freshWindow();
        auto *editor = push(new DocsNew2Page(store().getDoc(QString::fromLatin1(kDoc))));
        if (changedMeanwhile) {
            docChangedOnTheServiceOnly("userTypeDocument", "Contract");
            docChangedOnTheServiceOnly("fulltext", "Electricity, January and February");
        }
        if (textOpened) {
            editor->openFullText();
            QTRY_VERIFY(qobject_cast<TextEditor2Page *>(nav->top()));
            static_cast<TextEditor2Page *>(nav->top())->submit();
            QTRY_COMPARE(nav->top(), editor);
        }
        editor->setPrivate(true);
        editor->submit();
        QTRY_VERIFY_WITH_TIMEOUT(serviceDoc().value("isPrivate", false), 10000);
        const Json doc = serviceDoc();
        QCOMPARE(QString::fromStdString(doc.value("userTypeDocument", std::string())),
                 changedMeanwhile ? QStringLiteral("Contract") : held);
        QCOMPARE(doc.value("fulltext", std::string()),
                 changedMeanwhile ? std::string("Electricity, January and February") : heldText);
    }
};

QTEST_MAIN(TestWholeRecordSaves)
#include "test_whole_record_saves.moc"
