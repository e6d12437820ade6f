// The document, assistant, task, vault and job calls of AppService against
// the stand-in backend: each call's method, raw path, header set, body keys
// in order, reply kind and failure value, then the facts that a loose client
// gets wrong, and a document's way from upload to analysed record.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "standin/standin_media.h"

using standin::Behaviour;
using standin::Reply;

namespace {

// The English text a message-bearing call gives for a 500 reply. everyCall also looks for this
// text inside a row's failure value to decide whether the offline value differs, so rewording it
// here changes both checks. It matches only while the store's language is "en", which init sets.
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");

QString yes(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// One line per result, the same for a reply read from the service and for a
// failure value, so that a table can hold both.
template <typename T>
QString describe(const QList<T> &list)
{
    // Lists are reduced to their size, so a row for a list call checks how many entries were read,
    // not what they hold.
    return QStringLiteral("list %1").arg(list.size());
}
QString describe(const QString &text)
{
    return QStringLiteral("text ") + text;
}
QString describe(const ApiMessageModel &m)
{
    return QStringLiteral("action error=%1 message=%2").arg(yes(m.error), m.message);
}
QString describe(const ApiKeyMessageModel &m)
{
    return QStringLiteral("action error=%1 key=%2 message=%3").arg(yes(m.error), m.key, m.message);
}
QString describe(const ApiPostImageModel &m)
{
    return QStringLiteral("upload error=%1 keyImage=%2 keyImageThumbnail=%3 message=%4")
        .arg(yes(m.error), m.keyImage, m.keyImageThumbnail, m.message);
}
QString describe(const ApiPostPDFModel &m)
{
    // The page count gets an arg call of its own because the form with several arguments takes
    // strings. The message is put in last, so a percent sign in it can't be mistaken for a place
    // marker.
    return QStringLiteral("upload error=%1 keyPdf=%2 pdfName=%3 pages=%4 message=%5")
        .arg(yes(m.error), m.keyPdf, m.pdfName)
        .arg(m.pages.size())
        .arg(m.message);
}
QString describe(const AIResponseModel &m)
{
    // The answer text is free text and so goes in last: a "%1" inside it is then left alone.
    return QStringLiteral("record error=%1 message=%2 keyDocs=%3 response=%4")
        .arg(yes(m.error), m.message)
        .arg(m.keyDocs.size())
        .arg(m.response);
}
QString describe(const TaskModel &t)
{
    // There is no error flag to print here, so a failed call shows up as the empty record, "record
    // keyTask= title=".
    return QStringLiteral("record keyTask=%1 title=%2").arg(t.keyTask, t.title);
}
QString describe(const TaskEventModel &e)
{
    return QStringLiteral("action error=%1 message=%2 items=%3").arg(yes(e.error), e.message).arg(e.items.size());
}
QString describe(const JobModel &j)
{
    return QStringLiteral("record keyJob=%1 status=%2 steps=%3").arg(j.keyJob, j.status).arg(j.progress.size());
}

// Turns a service call of any described result type into a plain function giving one line of text,
// which lets differently typed calls sit in one QList. T has to be named at the call site, since
// it can't be deduced from a lambda. A new describe overload must be declared above this template
// to be found by it.
template <typename T>
std::function<QString()> run(std::function<QCoro::Task<T>()> call)
{
    // The coroutine is started anew on each invocation and waitFor runs an event loop until it
    // ends. everyCall relies on this, as it invokes the same row three times.
    return [call] { return describe(QCoro::waitFor(call())); };
}

// The four header names of the sets, in the order a request carries them,
// with their values.
QList<QPair<QByteArray, QByteArray>> setHeaders(const standin::RecordedRequest &r)
{
    // Names are compared in lower case and returned that way, so the spelling a client library
    // chooses doesn't matter, while order, values and duplicates do. Other headers, such as Host,
    // are left out of the result.
    static const QList<QByteArray> names{"content-type", "accept", "access-control-allow-origin", "authorization"};
    QList<QPair<QByteArray, QByteArray>> out;
    for (const standin::Header &h : r.headers)
        if (names.contains(h.name.toLower()))
            out.append({h.name.toLower(), h.value});
    return out;
}

QStringList keysOf(const Json &object)
{
    // Keys come out in the iteration order of Json, and everyCall compares them with lists that
    // are not alphabetical (keyDoc, keyDocAI, keyFamily, keyAuthor). The check therefore needs
    // Json to keep the order of the text. A body that is not an object gives an empty list.
    QStringList keys;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    return keys;
}

// The 22 top-level keys of a document body, shared by postDocNew2 and postDocEdit2. The order is
// part of the check, so a field added to the sent document has to be inserted here at the same
// place.
const QStringList kDocKeys{"keyDoc", "keyDocAI", "keyFamily", "keyAuthor", "description", "isPrivate",
                           "categoriesKey", "personsKey", "locationsKey", "messages", "grokTypeDocument",
                           "grokLocation", "grokPeople", "grokDocDate", "grokSummary", "publishedDate",
                           "archive", "pictures", "pdfs", "fulltext", "isDescriptionEncrypted", "userTypeDocument"};

// A document with one picture. Its keyDoc stays as newDocModel leaves it, which suits postDocNew2;
// the row for postDocEdit2 sets keyDoc to an existing document on its own copy.
DocModel pictureDoc()
{
    DocModel d = newDocModel();
    d.description = QStringLiteral("Shop receipt");
    DocImageModel p = newDocImageModel();
    p.keyImage = QStringLiteral("img-001");
    p.keyImageThumbnail = QStringLiteral("img-001-t");
    d.pictures = {p};
    return d;
}

// One call of the table.
struct Call {
    // Becomes the tag of the data row, so a failing call is reported by name and can be run alone,
    // as in everyCall:getDocs.
    const char *name;
    std::function<QString()> invoke;
    QByteArray method;
    // Compared byte for byte with the request target, trailing slash and percent signs included,
    // and reused as the path for which the 500 reply is set.
    QByteArray rawPath;
    const char *headers; // "json", "origin" or "upload"
    // In an upload row this holds the name of the one multipart part instead of JSON keys.
    QStringList bodyKeys; // in order; empty for a GET
    QString success;      // anchored pattern of the description of the stand-in's answer
    // Compared as plain text, unlike success, so nothing is escaped in it. The expected offline
    // value is derived from it too.
    QString failure;      // the description when the service answers 500
};

} // namespace

// Qt Test runs initTestCase once, then init before each slot and each data row. The state that
// outlives a row is the session token, the finished job and the table; the records, store,
// language, connection flag, behaviours and request log are put back by init.
class TestAppServiceDocs : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // Opened once in initTestCase and put into the store again by init. The slots count on
    // seedDemo leaving this session valid.
    QString anaToken;
    // Created once, before the table is built, and still read after later calls of seedDemo, which
    // must therefore leave the job in place.
    QString eventsJob; // a finished event search of doc-002
    QList<Call> calls;

    // The store is fetched on each use instead of being held as a member, so no reference is
    // carried across resetForTests.
    standin::Server &server() { return backend.server(); }
    MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

    // Needs eventsJob to be set, because the paths and patterns of the getTaskJob and getJob rows
    // are put together from its value here and not when the row runs.
    void buildTable()
    {
        // The failure line of an ApiKeyMessageModel: the key is empty, hence "key= message=" with
        // nothing between. msgFail is the same for calls that return no key.
        const QString keyFail = QStringLiteral("action error=true key= message=") + kServerError;
        const QString msgFail = QStringLiteral("action error=true message=") + kServerError;
        const QString job = eventsJob;
        DocUserFavoriteModel fav = newDocUserFavoriteModel();
        fav.keyFamily = QStringLiteral("fam-demo");
        fav.keyUser = QStringLiteral("usr-ana");
        fav.keyDoc = QStringLiteral("doc-003");
        fav.isFavorite = true;
        DocModel edited = pictureDoc();
        edited.keyDoc = QStringLiteral("doc-001");
        TaskModel task = newTaskModel();
        task.title = QStringLiteral("Call the plumber");
        task.status = QStringLiteral("TODO");
        PwdModel pwd = newPwdModel();
        pwd.keyFamily = QStringLiteral("fam-demo");
        pwd.keyUser = QStringLiteral("usr-ana");
        pwd.keyPwdType = QStringLiteral("wifi");
        pwd.lstValues = {LabelModel{QStringLiteral("SSID"), QStringLiteral("Cabin")},
                         LabelModel{QStringLiteral("PASSWORD"), QStringLiteral("enc1:AAAA")}};
        const QByteArray png = standin::media::paperPng(60, 80, QColor(20, 90, 160), 3);
        const QByteArray pdf = standin::media::makePdf({{"First page"}, {"Second page"}});
        using S = QStringList;

        // The list sizes follow from the records of seedDemo and change with them. Success texts
        // are patterns, so literal dots are escaped. In the postImage row the back reference ties
        // the two keys together: for keyImage=img-7 only keyImageThumbnail=img-7-t matches. The
        // slash at the end of a path is deliberate either way: getDocs has one and
        // getLastDocUpdated has none.
        calls = {
            {"getDocs", run<QList<DocModel>>([] { return AppService().getDocs(); }), "GET", "/api/app/getDocs/", "json", {},
             QStringLiteral("list 11"), QStringLiteral("list 0")},
            {"getDocsArchived", run<QList<DocModel>>([] { return AppService().getDocsArchived(); }), "GET",
             "/api/app/getDocsArchived/", "json", {}, QStringLiteral("list 1"), QStringLiteral("list 0")},
            {"getDocFavoriteByUser", run<QList<DocUserFavoriteModel>>([] { return AppService().getDocFavoriteByUser(); }), "GET",
             "/api/app/getDocFavoriteByUser/", "json", {}, QStringLiteral("list 2"), QStringLiteral("list 0")},
            {"getChats", run<QList<ChatModel>>([] { return AppService().getChats(); }), "GET", "/api/app/getChats/", "json", {},
             QStringLiteral("list 1"), QStringLiteral("list 0")},
            {"getTasks", run<QList<TaskModel>>([] { return AppService().getTasks(); }), "GET", "/api/app/getTasks/", "json", {},
             QStringLiteral("list 6"), QStringLiteral("list 0")},
            {"getPwds", run<QList<PwdModel>>([] { return AppService().getPwds(); }), "GET", "/api/app/getPwds/", "json", {},
             QStringLiteral("list 4"), QStringLiteral("list 0")},
            {"getLastDocUpdated", run<QString>([] { return AppService().getLastDocUpdated(); }), "GET",
             "/api/app/getLastDocUpdated", "origin", {}, QStringLiteral("text 2026-03-01T11:15:00.000Z"), QStringLiteral("text ")},
            {"postDocFavorite", run<ApiKeyMessageModel>([fav] { return AppService().postDocFavorite(fav); }), "POST",
             "/api/app/postDocFavorite/", "origin", S{"keyDocFavorite", "keyFamily", "keyUser", "keyDoc", "isFavorite"},
             QStringLiteral("action error=false key=fav-.+ message="), keyFail},
            {"postDocNew2", run<ApiKeyMessageModel>([] { return AppService().postDocNew2(pictureDoc()); }), "POST",
             "/api/app/postDocNew2/", "origin", kDocKeys,
             QStringLiteral("action error=false key=job-.+ message=Your document is in the job queue\\."), keyFail},
            {"postDocEdit2", run<ApiKeyMessageModel>([edited] { return AppService().postDocEdit2(edited); }), "POST",
             "/api/app/postDocEdit2/false", "origin", kDocKeys,
             QStringLiteral("action error=false key=job-.+ message=Your document is in the job queue\\."), keyFail},
            {"deleteDoc", run<ApiMessageModel>([] { return AppService().deleteDoc(QStringLiteral("doc-012")); }), "GET",
             "/api/app/deleteDoc/doc-012", "origin", {}, QStringLiteral("action error=false message=Your document has been deleted\\."),
             msgFail},
            {"setDocArchive", run<ApiMessageModel>([] { return AppService().setDocArchive(QStringLiteral("doc-001")); }), "GET",
             "/api/app/setDocArchive/doc-001", "origin", {},
             QStringLiteral("action error=false message=Your document is now archived\\."), msgFail},
            {"postNewMessage",
             run<ApiMessageModel>([] {
                 // The arguments stand in the order of the body keys keyDoc, keyDocAI, newMessage.
                 return AppService().postNewMessage(QStringLiteral("doc-002"), QStringLiteral("doc-002-ai"), QStringLiteral("Paid."));
             }),
             "POST", "/api/app/postNewMessage/", "origin", S{"keyDoc", "keyDocAI", "newMessage"},
             QStringLiteral("action error=false message=Your message has been added\\."), msgFail},
            {"postImage", run<ApiPostImageModel>([png] { return AppService().postImage(png, QStringLiteral("scan.png")); }), "POST",
             "/api/app/postImage/", "upload", S{"file"},
             QStringLiteral("upload error=false keyImage=(img-.+) keyImageThumbnail=\\1-t message="),
             QStringLiteral("upload error=true keyImage= keyImageThumbnail= message=") + kServerError},
            {"postPdf", run<ApiPostPDFModel>([pdf] { return AppService().postPdf(pdf, QStringLiteral("lease.pdf")); }), "POST",
             "/api/app/postPdf/", "upload", S{"file"},
             QStringLiteral("upload error=false keyPdf=pdf-.+ pdfName=lease\\.pdf pages=2 message="),
             QStringLiteral("upload error=true keyPdf= pdfName= pages=0 message=") + kServerError},
            {"getImageOrPdf", run<ApiKeyMessageModel>([] { return AppService().getImageOrPdf(QStringLiteral("img-001")); }), "GET",
             "/api/app/getImagePdf/img-001", "origin", {},
             QStringLiteral("action error=false key=http://127\\.0\\.0\\.1:\\d+/media/img-001\\?expires=\\d+&signature=[0-9a-f]+ message="),
             keyFail},
            {"askDoc",
             run<AIResponseModel>([] {
                 // The answer contains a line break after its first sentence, so the ".*" that
                 // closes this row's pattern depends on the dot matching newlines, an option set
                 // in everyCall.
                 return AppService().askDoc({}, QStringLiteral("chat-t"), QStringLiteral("When is the electricity invoice due?"));
             }),
             "POST", "/api/app/askDoc/", "origin", S{"keyDocAskChat", "question", "categoriesKey"},
             QStringLiteral("record error=false message= keyDocs=[1-3] response=Here is what I found in your documents:\\n- .*"),
             QStringLiteral("record error=true message=A server error occurred. Please try again later. keyDocs=0 response=")},
            {"deleteChat", run<ApiMessageModel>([] { return AppService().deleteChat(QStringLiteral("chat-demo-1")); }), "GET",
             "/api/app/deleteChat/chat-demo-1", "origin", {}, QStringLiteral("action error=false message=Your chat has been deleted\\."),
             msgFail},
            {"postTask", run<TaskModel>([task] { return AppService().postTask(task); }), "POST", "/api/app/postTask/", "origin",
             S{"keyTask", "keyFamily", "keyDoc", "title", "description", "picture", "listKeyPerson", "dateNeedToBeDone",
               "isImportant", "status", "workflow", "keyAuthor", "dateCreated", "dateLatUpdated"},
             QStringLiteral("record keyTask=task-.+ title=Call the plumber"), QStringLiteral("record keyTask= title=")},
            {"deleteTask", run<ApiMessageModel>([] { return AppService().deleteTask(QStringLiteral("task-demo-6")); }), "GET",
             "/api/app/deleteTask/task-demo-6", "origin", {}, QStringLiteral("action error=false message=Your task has been deleted\\."),
             msgFail},
            {"findAllEvents2", run<ApiKeyMessageModel>([] { return AppService().findAllEvents2(QStringLiteral("doc-002")); }), "GET",
             "/api/app/findAllEvents2/doc-002", "origin", {},
             QStringLiteral("action error=false key=job-.+ message=Your events analysis is in the job queue\\."), keyFail},
            {"getTaskJob", run<TaskEventModel>([job] { return AppService().getTaskJob(job); }), "GET",
             "/api/app/getTaskJob/" + job.toLatin1(), "origin", {}, QStringLiteral("action error=false message= items=3"),
             QStringLiteral("action error=true message=") + kServerError + QStringLiteral(" items=0")},
            {"getJob", run<JobModel>([job] { return AppService().getJob(job); }), "GET", "/api/app/getJob/" + job.toLatin1(),
             "origin", {}, QStringLiteral("record keyJob=") + QRegularExpression::escape(job) + QStringLiteral(" status=D steps=4"),
             QStringLiteral("record keyJob= status= steps=0")},
            {"postPwd", run<ApiKeyMessageModel>([pwd] { return AppService().postPwd(pwd); }), "POST", "/api/app/postPwd/", "origin",
             S{"keyPwd", "keyFamily", "keyUser", "keyPwdType", "lstValues", "sharedKeyUsers", "neverShare", "isFavorite",
               "createdAt", "updatedAt"},
             QStringLiteral("action error=false key=pwd-.+ message="), keyFail},
            {"deletePwd", run<ApiMessageModel>([] { return AppService().deletePwd(QStringLiteral("pwd-demo-3")); }), "GET",
             "/api/app/deletePwd/pwd-demo-3", "origin", {}, QStringLiteral("action error=false message=Your form has been deleted\\."),
             msgFail},
        };
    }

    // Starts from the defaults instead of the current settings, so whatever was set before is
    // dropped and just these three fields differ.
    void pointAt(const QString &base)
    {
        AppSettings s = AppSettings::defaults();
        s.apiBase = base;
        s.webBase = base;
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
    }

private slots:
    // The order matters. The base address can be asked for once the backend has started, the demo
    // records must exist before a session is opened for one of their members, and the token must
    // be in the store before findAllEvents2 is sent. The table comes last because it copies the
    // job key.
    void initTestCase()
    {
        QVERIFY(backend.start());
        pointAt(backend.baseUrl());
        setConnectivity(online);
        // Without a delay per step a job is finished by the first time it is read. The getJob row
        // expects status D at once, and newDocumentIsAnalysed reads its job a single time without
        // polling.
        backend.setJobStepMs(0);
        backend.seedDemo();
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        anaToken = QString::fromLatin1(session->token);
        // The reset comes first, here and in init, so that the token goes into the fresh store.
        MemoryDataProvider::resetForTests();
        store().setToken(anaToken);
        eventsJob = QCoro::waitFor(AppService().findAllEvents2(QStringLiteral("doc-002"))).key;
        // Stops the run here if no job was made; with an empty key the getJob row would ask for
        // "/api/app/getJob/" and fail in a less telling way.
        QVERIFY(eventsJob.startsWith(QLatin1String("job-")));
        buildTable();
    }
    // Makes the rows independent of each other. The deleteTask row removes task-demo-6, for
    // example, and reseeding brings it back so that getTasks finds its six tasks again. The
    // connection is switched on because everyCall leaves it off, and the language is set back
    // because some slots change it. Clearing the requests last lets each slot count from zero.
    void init()
    {
        MemoryDataProvider::resetForTests();
        store().setToken(anaToken);
        store().setLanguage(QStringLiteral("en"));
        online->setConnected(true);
        backend.seedDemo();
        server().clearBehaviours();
        server().clearRequests();
    }
    // Takes the fixed connection flag out of the service again, so it isn't used past the life of
    // this test object.
    void cleanupTestCase() { setConnectivity(nullptr); }

    // The column carries the index and not the Call itself, which spares registering a type for
    // it. The table is filled by then, since initTestCase runs before any data function.
    void everyCall_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < calls.size(); ++i)
            QTest::newRow(calls[i].name) << i;
    }
    // Runs the row's call three times: answered normally, answered with 500, and offline. The
    // normal run comes first and is the one that changes records, so a call that deletes its own
    // target, such as deleteDoc on doc-012, finds it there.
    void everyCall()
    {
        QFETCH(int, row);
        const Call &c = calls[row];

        // The stand-in's own answer.
        const QString answered = c.invoke();
        // The anchored pattern has to cover the whole description, so extra text before or after
        // is a mismatch. The actual description is printed on failure, as the match alone would
        // just say false.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(c.success),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(answered)
                     .hasMatch(),
                 qPrintable(answered));
        // Exactly one request: a client that first asks for something else, or sends the call
        // twice, is caught here.
        QCOMPARE(server().requestCount(), 1);
        const standin::RecordedRequest r = server().requests().constFirst();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.target, c.rawPath);

        const QByteArray bearer = "Bearer " + anaToken.toLatin1();
        const QByteArray json = "application/json; charset=UTF-8";
        // The order of the pairs counts. The "origin" set is the "json" set with
        // access-control-allow-origin placed before authorization. For an upload the list stays
        // empty and is not used.
        QList<QPair<QByteArray, QByteArray>> expected;
        // The set names are compared by content, since equal literals need not share an address.
        if (qstrcmp(c.headers, "json") == 0)
            expected = {{"content-type", json}, {"accept", "application/json"}, {"authorization", bearer}};
        else if (qstrcmp(c.headers, "origin") == 0)
            expected = {{"content-type", json}, {"accept", "application/json"}, {"access-control-allow-origin", "*"},
                        {"authorization", bearer}};
        QList<QPair<QByteArray, QByteArray>> sent = setHeaders(r);
        if (qstrcmp(c.headers, "upload") == 0) {
            // The multipart type carries its boundary; the order of the
            // three headers is the client library's.
            QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
            QCOMPARE(r.header("Authorization"), bearer);
            QCOMPARE(r.header("Accept"), QByteArray("*/*"));
            QVERIFY(!r.hasHeader("Access-Control-Allow-Origin"));
            // With the three headers found above and the fourth ruled out, a count of three means
            // that none of them was sent twice.
            QCOMPARE(sent.size(), 3);
        } else {
            QCOMPARE(sent, expected);
        }

        if (c.method == "GET") {
            // A GET has no body although its header set includes a JSON content type.
            QVERIFY(r.body.isEmpty());
        } else if (qstrcmp(c.headers, "upload") == 0) {
            const auto parts = standin::media::parseMultipart(r);
            QVERIFY(parts);
            QCOMPARE(parts->size(), 1);
            QCOMPARE(QString::fromLatin1(parts->first().name), c.bodyKeys.first());
            // The part is labelled as plain bytes for pictures and PDFs alike, so the kind of file
            // can't be read from this type.
            QCOMPARE(parts->first().contentType, QByteArray("application/octet-stream"));
            QVERIFY(!parts->first().fileName.isEmpty());
        } else {
            // Just the names and order of the top-level keys are checked here, not their values;
            // askDocWithoutFilterOrConnection compares a full body.
            QCOMPARE(keysOf(r.json()), c.bodyKeys);
        }

        // Told to fail: the failure value of the call's kind, one request.
        server().clearRequests();
        QByteArray failPath = c.rawPath;
        // The body says error=false on purpose. A client that reads the body without looking at
        // the status would take this 500 for a success.
        server().setBehaviour(failPath, Behaviour::answer(Reply::json(Json{{"error", false}, {"message", ""}}, 500)));
        QCOMPARE(c.invoke(), c.failure);
        // A 500 must not lead to a second attempt.
        QCOMPARE(server().requestCount(), 1);

        // Without a connection: nothing is sent.
        server().clearRequests();
        online->setConnected(false);
        const QString offline = c.invoke();
        QCOMPARE(server().requestCount(), 0);
        // Failure values that carry a message swap its text: "action error=true message=A server
        // error occurred..." becomes "action error=true message=No Internet connection." Lists,
        // plain text, tasks and jobs have no message and look the same in both cases. The QString
        // copy is needed because replace works in place and the row is const.
        if (c.failure.contains(kServerError))
            QCOMPARE(offline, QString(c.failure).replace(kServerError, QStringLiteral("No Internet connection.")));
        else
            QCOMPARE(offline, c.failure);
    }

    // The bytes are no complete picture, yet the message expected is the one about the connection,
    // so the flag has to be looked at before anything is uploaded.
    void postImageOfflineSendsNothing()
    {
        online->setConnected(false);
        const ApiPostImageModel m = QCoro::waitFor(AppService().postImage("\x89PNG", QStringLiteral("a.png")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("No Internet connection."));
        QCOMPARE(m.keyImage, QString());
        QCOMPARE(server().requestCount(), 0);
    }

    // The first refusal is checked word for word in English. After the switch to French it is
    // enough that some text came back and that the raw key [MSG053] is no longer in it.
    void uploadRefusalIsTranslated()
    {
        const ApiPostImageModel m = QCoro::waitFor(AppService().postImage("not a picture", QStringLiteral("a.txt")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("Unsupported file type. Accepted formats: JPEG, PNG, GIF and WebP."));
        store().setLanguage(QStringLiteral("fr"));
        const ApiPostPDFModel p = QCoro::waitFor(AppService().postPdf("not a pdf", QStringLiteral("a.pdf")));
        QCOMPARE(p.error, true);
        QVERIFY(!p.message.isEmpty() && !p.message.contains(QLatin1String("[MSG053]")));
    }

    // A result that cannot be fetched is an error, never an empty result
    // that reads as "nothing found"; the items of a refused reply are dropped.
    void getTaskJobFailureIsAnError_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection is closed
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The body contradicts the status: no error, a message key and one item. The status must
        // win, so neither that message nor the item may reach the result.
        QTest::newRow("500 with items") << 500 << QByteArray(R"({"error":false,"message":"[MSG013]","items":[{}]})") << kServerError;
        QTest::newRow("unreadable body") << 200 << QByteArray(R"({"items": [)") << kServerError;
        QTest::newRow("items of the wrong type") << 200 << QByteArray(R"({"error":false,"items":"none"})") << kServerError;
        // The connection flag is still on here. The offline text has to come from the broken
        // request itself.
        QTest::newRow("connection closed") << 0 << QByteArray() << QStringLiteral("No Internet connection.");
    }
    void getTaskJobFailureIsAnError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The star stands for the job key, and status 0 from the data row selects the closed
        // connection instead of a reply.
        server().setBehaviour("/api/app/getTaskJob/*", status ? Behaviour::answer(status, body) : Behaviour::close());
        const TaskEventModel e = QCoro::waitFor(AppService().getTaskJob(eventsJob));
        QCOMPARE(e.error, true);
        QCOMPARE(e.message, message);
        QVERIFY(e.items.isEmpty());
    }

    // Only a JSON string counts as a stamp, and its quotes are removed. Other shapes give an empty
    // string and are not turned into text: the number 1772600767000 must not come back as its
    // digits.
    void lastDocUpdatedOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("string") << QByteArray("\"2026-03-04T05:06:07.000Z\"") << QStringLiteral("2026-03-04T05:06:07.000Z");
        QTest::newRow("number") << QByteArray("1772600767000") << QString();
        QTest::newRow("object") << QByteArray("{\"stamp\":\"x\"}") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    void lastDocUpdatedOfAnotherShape()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, stamp);
        server().setBehaviour("/api/app/getLastDocUpdated", Behaviour::answer(200, body));
        QCOMPARE(QCoro::waitFor(AppService().getLastDocUpdated()), stamp);
    }

    // A known key is replaced by its English text, while a label without a key and the unknown
    // [MSG999] pass through unchanged. With "de" the known keys come back as they were sent.
    void jobLabelsComeBackTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringList{QStringLiteral("The system is scanning your documents."),
                                           QStringLiteral("Your analysis is complete. Your document is ready."),
                                           QStringLiteral("Step without key"), QStringLiteral("[MSG999] stays")};
        QTest::newRow("other language") << QStringLiteral("de")
                                        << QStringList{QStringLiteral("[MSG114]"), QStringLiteral("[MSG116]"),
                                                       QStringLiteral("Step without key"), QStringLiteral("[MSG999] stays")};
    }
    void jobLabelsComeBackTranslated()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        // Each step also carries known keys in message and description, so a translation applied
        // to more than the label would show. The four labels are in the order the data rows
        // expect.
        Json steps = Json::array();
        for (const char *label : {"[MSG114]", "[MSG116]", "Step without key", "[MSG999] stays"})
            steps.push_back(Json{{"error", false}, {"message", "[MSG114]"}, {"label", label}, {"description", "[MSG116]"}});
        server().setBehaviour("/api/app/getJob/j-1",
                              Behaviour::answer(Reply::json(Json{{"keyJob", "j-1"}, {"status", "D"}, {"nbrsteps", 4}, {"progress", steps}})));
        store().setLanguage(language);
        const JobModel job = QCoro::waitFor(AppService().getJob(QStringLiteral("j-1")));
        QStringList got;
        for (const JobProgress &p : job.progress) {
            got.append(p.label);
            // Only the labels are translated.
            QCOMPARE(p.message, QStringLiteral("[MSG114]"));
            QCOMPARE(p.description, QStringLiteral("[MSG116]"));
        }
        QCOMPARE(got, labels);
    }

    // The steps share state: the first three calls run with the unusable token, and the real one
    // is put back before the replies set by hand. Keep that order when adding a case.
    void errorRepliesKeepTheirMessage()
    {
        // An invalid session reaches the member inside a 200 reply.
        store().setToken(QStringLiteral("expired"));
        // The status is no help in this case; the error flag and the message in the body have to
        // be passed on, with the message as readable text.
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteTask(QStringLiteral("task-demo-1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("Your session is invalid. Please sign in again."));
        QVERIFY(QCoro::waitFor(AppService().getTasks()).isEmpty());
        // A list call answered with an object reads nothing; a record call
        // gives its empty form.
        QCOMPARE(QCoro::waitFor(AppService().postTask(newTaskModel())).keyTask, QString());
        // A reply without a key is a saved entry without a key: the vault
        // takes the empty key as a failed save.
        store().setToken(anaToken);
        server().setBehaviour("/api/app/postPwd/", Behaviour::answer(Reply::json(Json{{"error", false}})));
        const ApiKeyMessageModel k = QCoro::waitFor(AppService().postPwd(newPwdModel()));
        QCOMPARE(k.error, false);
        QCOMPARE(k.key, QString());
        // A key-message reply without "error" counts as failed.
        server().setBehaviour("/api/app/findAllEvents2/*", Behaviour::answer(Reply::json(Json{{"key", "job-x"}})));
        // The two defaults differ: an absent key reads as empty with error left false, but an
        // absent error flag reads as true even though the key job-x is there.
        QCOMPARE(QCoro::waitFor(AppService().findAllEvents2(QStringLiteral("doc-001"))).error, true);
    }

    void askDocWithoutFilterOrConnection()
    {
        const AIResponseModel a =
            QCoro::waitFor(AppService().askDoc({}, QStringLiteral("chat-z"), QStringLiteral("electricity invoice")));
        QCOMPARE(a.error, false);
        // The keys returned are those of the "-ai" kind, not plain document keys, and the answer
        // text cites the same key in its [ID:...] mark.
        QCOMPARE(a.keyDocs.first(), QStringLiteral("doc-003-ai"));
        QVERIFY(a.response.contains(QLatin1String("[ID:doc-003-ai]")));
        // Compared as bytes: no spaces, keys in this order, and an empty filter sent as [] instead
        // of being left out.
        QCOMPARE(server().requests().constLast().body,
                 QByteArray("{\"keyDocAskChat\":\"chat-z\",\"question\":\"electricity invoice\",\"categoriesKey\":[]}"));
        // The answer is ignored; this call is made for its body, in which the two categories must
        // keep the order given.
        QCoro::waitFor(AppService().askDoc({QStringLiteral("flt-cat-home"), QStringLiteral("flt-cat-bank")}, QStringLiteral("chat-z"),
                                           QStringLiteral("x")));
        QVERIFY(server().requests().constLast().body.endsWith("\"categoriesKey\":[\"flt-cat-home\",\"flt-cat-bank\"]}"));
        online->setConnected(false);
        const AIResponseModel off = QCoro::waitFor(AppService().askDoc({}, QStringLiteral("chat-z"), QStringLiteral("x")));
        QCOMPARE(off.error, true);
        QCOMPARE(off.message, QStringLiteral("No Internet connection."));
    }

    // Unescaped, the slash would add a segment, "#" would cut off the rest as a fragment and "?"
    // would start a query. So "a/b#c d" must arrive as a%2Fb%23c%20d. Three calls are made but two
    // targets expected, because the one with ".." is not sent.
    void pathParametersAreOneSegment()
    {
        QCoro::waitFor(AppService().getImageOrPdf(QStringLiteral("a/b#c d")));
        QCoro::waitFor(AppService().deletePwd(QStringLiteral("..")));
        QCoro::waitFor(AppService().getJob(QStringLiteral("j?1")));
        QList<QByteArray> targets;
        for (const auto &r : server().requests())
            targets.append(r.target);
        // ".." is never sent as a segment of its own.
        QCOMPARE(targets, (QList<QByteArray>{"/api/app/getImagePdf/a%2Fb%23c%20d", "/api/app/getJob/j%3F1"}));
    }

    // A picture document from its upload to the analysed record, and its
    // signed link.
    void newDocumentIsAnalysed()
    {
        // The lines feed the checks further down: the type comes from "Water invoice", the place
        // from the "Location:" line and the date from "Pay before 2026-04-30". That date stands on
        // the second page, so it is found only if both pages are read.
        const QByteArray pdf =
            standin::media::makePdf({{"Water invoice 2026-077", "Location: 3 Mill Road, Lyon"}, {"Pay before 2026-04-30"}});
        const ApiPostPDFModel up = QCoro::waitFor(AppService().postPdf(pdf, QStringLiteral("water.pdf")));
        QCOMPARE(up.error, false);
        QCOMPARE(up.pages.size(), 2);
        DocModel doc = newDocModel();
        DocPdfModel file;
        file.keyPdf = up.keyPdf;
        file.pdfName = up.pdfName;
        // The upload returns one picture per page; their key pairs are copied in page order into
        // the document, since the upload alone does not tie them to a record.
        for (const ApiPostImageModel &p : up.pages)
            file.pages.append(DocImageModel{p.keyImage, p.keyImageThumbnail});
        doc.pdfs = {file};
        const ApiKeyMessageModel sent = QCoro::waitFor(AppService().postDocNew2(doc));
        QCOMPARE(sent.error, false);
        // sent.key is the key of the job, not of the document. The document's key is taken from
        // the job further down.
        const JobModel job = QCoro::waitFor(AppService().getJob(sent.key));
        QCOMPARE(job.status, QStringLiteral("D"));
        QCOMPARE(job.type, QStringLiteral("ANALYZEDOC"));
        QCOMPARE(job.progress.last().label, QStringLiteral("Your analysis is complete. Your document is ready."));

        QCoro::waitFor(AppService().refreshDocs());
        // Held in a local list because the iterator found below points into it and is used up to
        // the end of the slot.
        const QList<DocModel> docs = store().docs();
        const auto it = std::find_if(docs.begin(), docs.end(), [&](const DocModel &d) { return d.keyDoc == job.keyDoc; });
        QVERIFY(it != docs.end());
        QCOMPARE(it->grokTypeDocument, QStringLiteral("invoice"));
        QCOMPARE(it->grokDocDate, QStringLiteral("2026-04-30"));
        QCOMPARE(it->grokLocation, QStringLiteral("3 Mill Road, Lyon"));
        QCOMPARE(it->keyAuthor, QStringLiteral("usr-ana"));
        QVERIFY(!store().lastDocUpdated().isEmpty());

        // On success the key field holds the signed address itself, which is why it is used as a
        // URL below.
        const ApiKeyMessageModel link = QCoro::waitFor(AppService().getImageOrPdf(it->pdfs.first().keyPdf));
        QCOMPARE(link.error, false);
        // A plain manager without the bearer token, so the signed link has to be enough by itself.
        // It is declared before the reply, which is then destroyed first.
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(link.key))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The spy waits for a further signal, so a reply that has already finished must be checked
        // for first; otherwise the wait would run its full five seconds and fail.
        QVERIFY(reply->isFinished() || finished.wait(5000));
        QCOMPARE(reply->readAll(), pdf);
    }
};

// Gives an event loop without a GUI, which waitFor and the network classes need. The moc include
// below is there because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAppServiceDocs)
#include "test_app_service_docs.moc"
