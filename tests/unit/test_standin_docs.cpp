// The stand-in backend's documents, uploads, jobs, assistant, tasks and
// vault behave as the service does, so that the client can be driven
// against it.
#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <argon2.h>

#include "helpers/secret_key.h"
#include "standin/standin_backend.h"
#include "standin/standin_media.h"

// Compares two JSON values by their text.
#define JCOMPARE(actual, expected) \
    QCOMPARE(QByteArray::fromStdString(Json(actual).dump()), QByteArray::fromStdString(Json(expected).dump()))

using standin::Backend;
using standin::Json;

namespace {

// Runs a backend in the test process and checks, mostly over HTTP, what its members may read and
// change. Http turns a member's short name into a bearer token, sends the request, waits and
// returns an Answer, while free helpers build pictures and document bodies. initTestCase opens the
// sessions once, and init puts the demo data back before each test or data row, so tests can count
// on fixed keys and totals. Background jobs advance with clockMs, which tests move by hand instead
// of waiting. Where HTTP cannot show the result, withData looks into the store directly.
struct Answer {
    int status = 0;
    Json json;
    QByteArray body;
};

// Absent, of another type or not in an object: each gives a null QString, which compares as equal
// to an empty one.
QString s(const Json &j, const char *key)
{
    return j.contains(key) && j[key].is_string() ? QString::fromStdString(j[key].get<std::string>()) : QString();
}

// A reply without the array counts as not holding the value, so a check that something is missing
// also passes on an error reply.
bool holds(const Json &array, const char *value)
{
    return array.is_array() && std::find(array.begin(), array.end(), Json(value)) != array.end();
}

// For replies that are a bare JSON string, such as the stamp from getLastDocUpdated; anything else
// reads as empty.
QString str(const Json &j)
{
    return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString();
}

// A blocking client over QNetworkAccessManager; the stand-in answers on its
// own thread.
class Http {
public:
    // `tokens` gives the bearer token of each test member by name; any other
    // name is sent as the token itself.
    Http(Backend &b, const QHash<QByteArray, QByteArray> &tokens) : m_base(b.baseUrl()), m_tokens(tokens) {}

    // Requests go out as ana, the demo family's administrator, unless a test names another member.
    Answer get(const QString &path, const QByteArray &token = "tok-ana") { return run("GET", path, token, {}, nullptr); }
    Answer post(const QString &path, const Json &body, const QByteArray &token = "tok-ana")
    {
        return run("POST", path, token, QByteArray::fromStdString(body.dump()), nullptr);
    }
    // The field name is a parameter so that a test can send the file under a name the server does
    // not look for.
    Answer upload(const QString &path, const QByteArray &bytes, const QString &fileName, const QByteArray &field = "file",
                  const QByteArray &token = "tok-ana")
    {
        // On the heap because the network manager reads it while the request is under way; run
        // hands it to the reply, which then deletes it.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"" + field + "\"; filename=\"" + fileName.toUtf8() + "\""));
        // The type is generic for pictures, PDFs and plain text alike, so the server has to judge
        // an upload by its bytes.
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        part.setBody(bytes);
        multi->append(part);
        return run("POST", path, token, {}, multi);
    }
    // A plain GET of an absolute address (a signed media link).
    Answer fetch(const QString &url)
    {
        // No Authorization header is sent: the link itself has to be enough to get the file.
        QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(url)));
        return finish(reply);
    }

private:
    Answer run(const QByteArray &method, const QString &path, const QByteArray &token, const QByteArray &body,
               QHttpMultiPart *multi)
    {
        QNetworkRequest request(QUrl(m_base + path));
        // A name that is not in the table is its own token, so "tok-unknown" goes out literally.
        // An empty one stays empty and leaves the header out.
        const QByteArray bearer = m_tokens.value(token, token);
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer);
        QNetworkReply *reply = nullptr;
        // A multipart body gets its content type, boundary included, from Qt, so the JSON header
        // is set in the other branch alone.
        if (multi) {
            reply = m_net.post(request, multi);
            // The multipart object must live until the upload is done, which tying it to the reply
            // ensures.
            multi->setParent(reply);
        } else if (method == "POST") {
            request.setRawHeader("Content-Type", "application/json; charset=UTF-8");
            reply = m_net.post(request, body);
        } else {
            reply = m_net.get(request);
        }
        return finish(reply);
    }
    Answer finish(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the reply were already finished, its signal would be over and the loop would have
        // nothing to end it.
        if (!reply->isFinished())
            loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        // Media bytes are not JSON; they give a discarded value here instead of an exception, and
        // the test reads body.
        a.json = Json::parse(a.body.toStdString(), nullptr, false);
        // The manager outlives the single request, so the reply is released here, and an attached
        // multipart body goes with it.
        reply->deleteLater();
        return a;
    }

    QString m_base;
    // A copy made on construction: a token added to the test's table afterwards is not known to
    // this client.
    QHash<QByteArray, QByteArray> m_tokens;
    QNetworkAccessManager m_net;
};

// A real picture made in memory, so that it passes the server's decoding without a fixture file.
QByteArray png(int w = 64, int h = 80)
{
    return standin::media::paperPng(w, h, QColor(200, 40, 40), 1);
}

// Encoded by Qt's own JPEG writer. Were that format not available, save would fail and the upload
// would be empty.
QByteArray jpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return out;
}

// Gives a whole document with blank values, so that a test sets just the fields it is about. The
// empty keyDoc is that of a document not stored yet.
Json docBody(const Json &pictures, const Json &pdfs)
{
    Json d = Json::object();
    for (const char *k : {"keyDoc", "keyDocAI", "keyFamily", "keyAuthor", "description"})
        d[k] = "";
    d["isPrivate"] = false;
    d["categoriesKey"] = Json::array();
    d["personsKey"] = Json::array();
    d["locationsKey"] = Json::array();
    d["messages"] = Json::array();
    for (const char *k : {"grokTypeDocument", "grokLocation", "grokPeople", "grokDocDate", "grokSummary"})
        d[k] = "";
    d["publishedDate"] = "2026-03-01T10:00:00.000Z";
    d["archive"] = "";
    d["pictures"] = pictures;
    d["pdfs"] = pdfs;
    d["fulltext"] = "";
    d["isDescriptionEncrypted"] = false;
    d["userTypeDocument"] = "";
    return d;
}

// For 1 this gives "img-1" and "img-1-t". No test uploads files under these keys, so the tests
// using them show that a document is accepted on its references alone.
Json pictureRef(int i)
{
    return Json{{"keyImage", "img-" + std::to_string(i)}, {"keyImageThumbnail", "img-" + std::to_string(i) + "-t"}};
}

} // namespace

// The server, the added members and their sessions last for the whole run, while init renews the
// demo data. A new test can therefore change documents freely, but has to put back what init does
// not reset.
class TestStandinDocs : public QObject {
    Q_OBJECT

private:
    Backend backend;
    // Milliseconds, read by the jobs. init does not set it back, so tests add to it and measure
    // from the moment they start a job.
    qint64 clockMs = 1'800'000'000'000;
    QHash<QByteArray, QByteArray> tokens;

    // Returns the first match, or a null value that s reads as empty, so a missing entry fails the
    // next text comparison. The value searched for must not be empty, because an entry without the
    // key reads as empty too.
    Json findByKey(const Json &list, const char *key, const QString &value)
    {
        for (const Json &j : list)
            if (s(j, key) == value)
                return j;
        return Json();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        // The lambda reads the member on each call, so a later change to clockMs reaches jobs that
        // are already running.
        backend.setJobClock([this] { return clockMs; });
        backend.seedDemo();
        // Ana administers the demo family; Ben is limited to the documents
        // of Ben and Léa; Mia and Noa are members without limits; Zed
        // administers another family.
        const QString pwd = QStringLiteral("Member-2026!");
        // The user key is given rather than generated, so tests can name usr-mia as author, owner
        // or recipient.
        backend.addMember(QStringLiteral("fam-demo"), QStringLiteral("Mia"), QStringLiteral("mia@x.test"), pwd, false, true,
                          QStringLiteral("usr-mia"));
        backend.addMember(QStringLiteral("fam-demo"), QStringLiteral("Noa"), QStringLiteral("noa@x.test"), pwd, false, true,
                          QStringLiteral("usr-noa"));
        // Zed belongs to a family made just for him; with his token the tests check that another
        // family's data stays out of reach.
        backend.addMember(backend.addFamily(), QStringLiteral("Zed"), QStringLiteral("zed@x.test"), pwd, true, true,
                          QStringLiteral("usr-zed"));
        // Sessions are opened directly by e-mail, without a password sign-in, and have to stay
        // valid when init seeds the demo data again.
        for (const auto &[name, email] : {std::pair{"tok-ana", Backend::demoAdminEmail}, std::pair{"tok-ben", "ben@demo-family.test"},
                                          std::pair{"tok-mia", "mia@x.test"}, std::pair{"tok-noa", "noa@x.test"},
                                          std::pair{"tok-other", "zed@x.test"}}) {
            const auto session = backend.openSessionFor(QString::fromLatin1(email));
            QVERIFY(session);
            tokens.insert(name, session->token);
        }
    }
    void init()
    {
        backend.server().clearBehaviours();
        // Brings back what an earlier test deleted or edited, doc-001 for example, and drops what
        // it added to the counted lists.
        backend.seedDemo();
        // One step per second is what the clock arithmetic in the job tests is based on;
        // zeroStepTimeFinishesAtOnce changes it.
        backend.setJobStepMs(1000);
    }

    void refusesAnInvalidSession_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // The paths mostly name demo entries that exist, so a route that acted before checking the
        // session would change or reveal something.
        const QList<std::pair<const char *, const char *>> routes = {
            {"GET", "/api/app/getDocs/"},           {"GET", "/api/app/getDocsArchived/"},
            {"GET", "/api/app/getDocFavoriteByUser/"}, {"GET", "/api/app/getChats/"},
            {"GET", "/api/app/getTasks/"},          {"GET", "/api/app/getPwds/"},
            {"GET", "/api/app/getLastDocUpdated"},  {"POST", "/api/app/postDocFavorite/"},
            {"POST", "/api/app/postDocNew2/"},      {"POST", "/api/app/postDocEdit2/false"},
            {"GET", "/api/app/deleteDoc/doc-001"},  {"GET", "/api/app/setDocArchive/doc-001"},
            {"POST", "/api/app/postNewMessage/"},   {"POST", "/api/app/postImage/"},
            {"POST", "/api/app/postPdf/"},          {"GET", "/api/app/getImagePdf/img-001"},
            {"POST", "/api/app/askDoc/"},           {"GET", "/api/app/deleteChat/chat-demo-1"},
            {"POST", "/api/app/postTask/"},         {"GET", "/api/app/deleteTask/task-demo-1"},
            {"GET", "/api/app/findAllEvents2/doc-001"}, {"GET", "/api/app/getTaskJob/x"},
            {"GET", "/api/app/getJob/x"},           {"POST", "/api/app/postPwd/"},
            {"GET", "/api/app/deletePwd/pwd-demo-1"},
        };
        for (const auto &[m, p] : routes)
            QTest::newRow(p) << QByteArray(m) << QString::fromLatin1(p);
    }
    void refusesAnInvalidSession()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        Http http(backend, tokens);
        // A request without a header and one with an unknown token must get the same answer.
        for (const QByteArray &token : {QByteArray(), QByteArray("tok-unknown")}) {
            // The POST body is an empty object, which shows that the session is checked before the
            // fields of the body.
            const Answer a = method == "GET" ? http.get(path, token) : http.post(path, Json::object(), token);
            QCOMPARE(a.status, 200);
            JCOMPARE(a.json, (Json{{"error", true}, {"message", "[MSG013]"}}));
        }
        // Nothing changed.
        QCOMPARE(backend.withData([](standin::FamilyData &d) { return d.docs.size(); }), 12);
    }

    void uploadsPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("message"); // "" when accepted
        QTest::newRow("png") << png() << QByteArray("file") << QString();
        QTest::newRow("jpeg") << jpeg() << QByteArray("file") << QString();
        QTest::newRow("gif") << QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")
                             << QByteArray("file") << QString();
        QTest::newRow("text") << QByteArray("hello, not a picture") << QByteArray("file") << QStringLiteral("[MSG049]");
        QTest::newRow("pdf as picture") << standin::media::makePdf({{"x"}}) << QByteArray("file") << QStringLiteral("[MSG049]");
        // It starts with the PNG signature, so it passes as a picture type and fails on decoding,
        // hence a message other than that for plain text.
        QTest::newRow("broken png") << QByteArray("\x89PNG\r\n\x1A\n garbage garbage") << QByteArray("file")
                                    << QStringLiteral("[MSG050]");
        QByteArray big = png();
        // The added zeros bring the size to maxUploadBytes + 1, one byte over the limit. The data
        // still starts as a valid picture, so size is the reason for the refusal.
        big.append(QByteArray(Backend::maxUploadBytes - big.size() + 1, '\0'));
        QTest::newRow("over 12 MB") << big << QByteArray("file") << QStringLiteral("[MSG048]");
        // A file under another field name is treated as if no file had been sent.
        QTest::newRow("other field") << png() << QByteArray("picture") << QStringLiteral("[MSG047]");
    }
    void uploadsPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, field);
        QFETCH(QString, message);
        Http http(backend, tokens);
        // The name is scan.png in each row, so the JPEG, the GIF and the text are told apart
        // without help from the extension.
        const Answer a = http.upload(QStringLiteral("/api/app/postImage/"), bytes, QStringLiteral("scan.png"), field);
        QCOMPARE(a.status, 200);
        if (!message.isEmpty()) {
            // A refusal keeps the shape of a success, with both keys present but empty.
            JCOMPARE(a.json, (Json{{"keyImage", ""}, {"keyImageThumbnail", ""}, {"error", true}, {"message", message.toStdString()}}));
            return;
        }
        JCOMPARE(a.json["error"], false);
        const QString key = s(a.json, "keyImage");
        const QString thumb = s(a.json, "keyImageThumbnail");
        QVERIFY(!key.isEmpty() && !thumb.isEmpty() && key != thumb);
        // The stored bytes come back through a signed link; the thumbnail is
        // a small picture of its own.
        const Answer link = http.get(QStringLiteral("/api/app/getImagePdf/") + key);
        JCOMPARE(link.json["error"], false);
        // The upload is stored byte for byte, not encoded again.
        QCOMPARE(http.fetch(s(link.json, "key")).body, bytes);
        QImage t;
        // Reading a file takes two requests: getImagePdf turns the key into a signed link, and the
        // link gives the bytes.
        QVERIFY(t.loadFromData(http.fetch(s(http.get(QStringLiteral("/api/app/getImagePdf/") + thumb).json, "key")).body));
        QVERIFY(t.width() <= 160 && t.height() <= 160);
    }

    void uploadsPdfs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pages");
        // The outer list holds pages and the inner lists their lines, so this makes two pages of
        // one line.
        QTest::newRow("two pages") << standin::media::makePdf({{"Page one"}, {"Page two"}}) << QByteArray("file") << QString() << 2;
        QTest::newRow("picture") << png() << QByteArray("file") << QStringLiteral("[MSG053]") << 0;
        QByteArray big = standin::media::makePdf({{"x"}});
        // Spaces worth the full limit come on top of the document, so the total is over by the
        // length of the PDF itself.
        big.append(QByteArray(Backend::maxUploadBytes, ' '));
        QTest::newRow("over 12 MB") << big << QByteArray("file") << QStringLiteral("[MSG052]") << 0;
        QTest::newRow("no file part") << standin::media::makePdf({{"x"}}) << QByteArray("pdf") << QStringLiteral("[MSG051]") << 0;
    }
    void uploadsPdfs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, field);
        QFETCH(QString, message);
        QFETCH(int, pages);
        Http http(backend, tokens);
        // The space and the brackets in the name have to come back unchanged as pdfName.
        const Answer a = http.upload(QStringLiteral("/api/app/postPdf/"), bytes, QStringLiteral("Lease (2026).pdf"), field);
        QCOMPARE(a.status, 200);
        if (!message.isEmpty()) {
            JCOMPARE(a.json, (Json{{"error", true}, {"message", message.toStdString()}, {"keyPdf", ""}, {"pdfName", ""}, {"pages", Json::array()}}));
            return;
        }
        JCOMPARE(a.json["error"], false);
        QCOMPARE(s(a.json, "pdfName"), QStringLiteral("Lease (2026).pdf"));
        QCOMPARE(int(a.json["pages"].size()), pages);
        QCOMPARE(http.fetch(s(http.get(QStringLiteral("/api/app/getImagePdf/") + s(a.json, "keyPdf")).json, "key")).body, bytes);
        // Each page comes with a picture of its own, which must decode after the same two
        // requests.
        for (const Json &p : a.json["pages"]) {
            QImage page;
            QVERIFY(page.loadFromData(http.fetch(s(http.get(QStringLiteral("/api/app/getImagePdf/") + s(p, "keyImage")).json, "key")).body));
        }
    }

    void newDocumentIsAnalysedStepByStep()
    {
        Http http(backend, tokens);
        // The lines are chosen for the analysis: the first becomes the summary, "Location:" gives
        // the place, and the date on page two shows that later pages are read as well.
        const QByteArray pdf = standin::media::makePdf(
            {{"Water invoice 2026-077", "Location: 3 Mill Road, Lyon", "Amount: 31.50 EUR"}, {"Pay before 2026-04-30"}});
        const Answer up = http.upload(QStringLiteral("/api/app/postPdf/"), pdf, QStringLiteral("water.pdf"));
        // The document refers to the upload by the keys the server gave, and of each page it takes
        // just the picture and the thumbnail.
        Json pdfRef = Json{{"keyPdf", up.json["keyPdf"]}, {"pdfName", "water.pdf"}, {"pages", Json::array()}};
        for (const Json &p : up.json["pages"])
            pdfRef["pages"].push_back(Json{{"keyImage", p["keyImage"]}, {"keyImageThumbnail", p["keyImageThumbnail"]}});
        const QString stampBefore = str(http.get(QStringLiteral("/api/app/getLastDocUpdated")).json);
        Json body = docBody(Json::array(), Json::array({pdfRef}));
        body["description"] = "our water bill";
        // A false author, to show that the server takes the author from the session instead.
        body["keyAuthor"] = "usr-someone-else";
        const Answer created = http.post(QStringLiteral("/api/app/postDocNew2/"), body, "tok-mia");
        JCOMPARE(created.json["error"], false);
        QCOMPARE(s(created.json, "message"), QStringLiteral("[MSG110]"));
        const QString jobKey = s(created.json, "key");
        QVERIFY(!jobKey.isEmpty());

        // Asks again on each call, so j is a snapshot that has to be fetched anew after the clock
        // moves. Ana can follow the job that Mia started, as they share a family.
        auto job = [&] { return http.get(QStringLiteral("/api/app/getJob/") + jobKey).json; };
        Json j = job();
        QCOMPARE(s(j, "keyJob"), jobKey);
        QCOMPARE(s(j, "type"), QStringLiteral("ANALYZEDOC"));
        JCOMPARE(j["nbrsteps"], 5);
        QCOMPARE(s(j, "status"), QStringLiteral("S"));
        // The first step is listed at once, before any time has passed.
        QCOMPARE(j["progress"].size(), size_t(1));
        QCOMPARE(s(j["progress"][0], "label"), QStringLiteral("[MSG123]"));
        const QString keyDoc = s(j, "keyDoc");
        // The document is already in the list while its analysis runs; its full text stays empty
        // until later.
        Json doc = findByKey(http.get(QStringLiteral("/api/app/getDocs/")).json, "keyDoc", keyDoc);
        QCOMPARE(s(doc, "keyAuthor"), QStringLiteral("usr-mia"));
        QCOMPARE(s(doc, "keyFamily"), QStringLiteral("fam-demo"));
        QCOMPARE(s(doc, "fulltext"), QString());

        // With steps of 1000 ms, 2500 ms have begun the steps at 0, 1000 and 2000, hence three
        // entries and a job still running. The next 1500 ms make 4000, where the fifth entry
        // appears and the status turns to D.
        clockMs += 2500;
        j = job();
        QCOMPARE(j["progress"].size(), size_t(3));
        QCOMPARE(s(j, "status"), QStringLiteral("S"));
        clockMs += 1500;
        j = job();
        QCOMPARE(s(j, "status"), QStringLiteral("D"));
        QCOMPARE(j["progress"].size(), size_t(5));
        QCOMPARE(s(j["progress"][4], "label"), QStringLiteral("[MSG116]"));

        doc = findByKey(http.get(QStringLiteral("/api/app/getDocs/")).json, "keyDoc", keyDoc);
        QCOMPARE(s(doc, "grokTypeDocument"), QStringLiteral("invoice"));
        QCOMPARE(s(doc, "grokSummary"), QStringLiteral("Water invoice 2026-077"));
        QCOMPARE(s(doc, "grokLocation"), QStringLiteral("3 Mill Road, Lyon"));
        QCOMPARE(s(doc, "grokDocDate"), QStringLiteral("2026-04-30"));
        QVERIFY(s(doc, "fulltext").contains(QStringLiteral("Pay before 2026-04-30")));
        // The analysis fills its own fields and leaves the member's description alone.
        QCOMPARE(s(doc, "description"), QStringLiteral("our water bill"));
        // The stamp tells a client that the documents have changed, so it has to differ after the
        // analysis.
        QVERIFY(str(http.get(QStringLiteral("/api/app/getLastDocUpdated")).json) != stampBefore);

        // Another family does not see the job.
        QCOMPARE(http.get(QStringLiteral("/api/app/getJob/") + jobKey, "tok-other").status, 404);
    }

    void zeroStepTimeFinishesAtOnce()
    {
        backend.setJobStepMs(0);
        Http http(backend, tokens);
        const Answer created = http.post(QStringLiteral("/api/app/postDocNew2/"), docBody(Json::array({pictureRef(1)}), Json::array()));
        // The job is done at the first look, although clockMs has not moved.
        const Json j = http.get(QStringLiteral("/api/app/getJob/") + s(created.json, "key")).json;
        QCOMPARE(s(j, "status"), QStringLiteral("D"));
        QCOMPARE(j["progress"].size(), size_t(5));
    }

    void refusesMixedOrTooManyFiles_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("pdfs");
        QTest::addColumn<QString>("message");
        // One picture and one PDF are each within their own limit, so this row is refused for the
        // mixture alone.
        QTest::newRow("both") << 1 << 1 << QStringLiteral("[MSG077]");
        QTest::newRow("seven pictures") << 7 << 0 << QStringLiteral("[MSG078]");
        QTest::newRow("two pdfs") << 0 << 2 << QStringLiteral("[MSG079]");
        // Six is the largest accepted number of pictures; the seven above are the first to fail.
        QTest::newRow("six pictures") << 6 << 0 << QString();
    }
    void refusesMixedOrTooManyFiles()
    {
        QFETCH(int, pictures);
        QFETCH(int, pdfs);
        QFETCH(QString, message);
        Json pics = Json::array(), pdfList = Json::array();
        for (int i = 0; i < pictures; ++i)
            pics.push_back(pictureRef(i));
        for (int i = 0; i < pdfs; ++i)
            pdfList.push_back(Json{{"keyPdf", "p"}, {"pdfName", "p.pdf"}, {"pages", Json::array()}});
        Http http(backend, tokens);
        // New and edited documents have to obey the same limits. The edit needs a document that
        // exists, hence doc-001; the new-document route accepts the body with that key too.
        for (const QString &path : {QStringLiteral("/api/app/postDocNew2/"), QStringLiteral("/api/app/postDocEdit2/false")}) {
            Json body = docBody(pics, pdfList);
            body["keyDoc"] = "doc-001";
            const Answer a = http.post(path, body);
            JCOMPARE(a.json["error"], !message.isEmpty());
            QCOMPARE(s(a.json, "message"), message.isEmpty() ? QStringLiteral("[MSG110]") : message);
        }
    }

    void editKeepsWhatTheServiceOwns()
    {
        Http http(backend, tokens);
        // The edit starts from the document as served, since the client sends the whole of it
        // back.
        Json doc = findByKey(http.get(QStringLiteral("/api/app/getDocs/")).json, "keyDoc", QStringLiteral("doc-003"));
        // The copy is taken before the changes, so the fields owned by the server can be compared
        // afterwards.
        const Json before = doc;
        doc["description"] = "paid by card";
        doc["keyAuthor"] = "usr-noa";
        doc["publishedDate"] = "2000-01-01T00:00:00.000Z";
        doc["userTypeDocument"] = "bill";
        const Answer a = http.post(QStringLiteral("/api/app/postDocEdit2/false"), doc, "tok-mia");
        JCOMPARE(a.json["error"], false);
        // Ten seconds cover the three steps of an edit with ease.
        clockMs += 10'000;
        const Json job = http.get(QStringLiteral("/api/app/getJob/") + s(a.json, "key")).json;
        QCOMPARE(s(job, "status"), QStringLiteral("D"));
        // With false at the end of the path the edit has three steps instead of five, and the full
        // text is left as it was.
        JCOMPARE(job["nbrsteps"], 3);
        const Json after = findByKey(http.get(QStringLiteral("/api/app/getDocs/")).json, "keyDoc", QStringLiteral("doc-003"));
        QCOMPARE(s(after, "description"), QStringLiteral("paid by card"));
        QCOMPARE(s(after, "userTypeDocument"), QStringLiteral("bill"));
        JCOMPARE(after["keyAuthor"], before["keyAuthor"]);
        JCOMPARE(after["publishedDate"], before["publishedDate"]);
        JCOMPARE(after["fulltext"], before["fulltext"]); // no new analysis

        Json unknown = doc;
        unknown["keyDoc"] = "doc-nope";
        QCOMPARE(s(http.post(QStringLiteral("/api/app/postDocEdit2/false"), unknown).json, "message"), QStringLiteral("[MSG067]"));
        // A document of another family gives a message different from that for a key that does not
        // exist.
        QCOMPARE(s(http.post(QStringLiteral("/api/app/postDocEdit2/false"), doc, "tok-other").json, "message"),
                 QStringLiteral("[MSG074]"));
    }

    void archiveNotesFavouritesAndDeletion()
    {
        Http http(backend, tokens);
        // Returns the document keys in the order served. On an error reply the entries are empty
        // strings, so a search for a key finds nothing.
        auto docs = [&](const char *path, const QByteArray &token = "tok-ana") {
            QStringList keys;
            for (const Json &d : http.get(QString::fromLatin1(path), token).json)
                keys.append(s(d, "keyDoc"));
            return keys;
        };
        // Eleven in use and one archived make up the twelve demo documents.
        QCOMPARE(docs("/api/app/getDocs/").size(), 11);
        QCOMPARE(docs("/api/app/getDocsArchived/"), QStringList{QStringLiteral("doc-012")});
        // The private passport is its author's only.
        QVERIFY(docs("/api/app/getDocs/").contains(QStringLiteral("doc-007")));
        QVERIFY(!docs("/api/app/getDocs/", "tok-mia").contains(QStringLiteral("doc-007")));
        QVERIFY(docs("/api/app/getDocs/", "tok-other").isEmpty());

        QCOMPARE(s(http.get(QStringLiteral("/api/app/setDocArchive/doc-001")).json, "message"), QStringLiteral("[MSG108]"));
        QVERIFY(docs("/api/app/getDocsArchived/").contains(QStringLiteral("doc-001")));
        // The same address switches back and forth: the first call archives doc-001 and the second
        // restores it, each with its own message.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/setDocArchive/doc-001")).json, "message"), QStringLiteral("[MSG109]"));
        QVERIFY(docs("/api/app/getDocs/").contains(QStringLiteral("doc-001")));

        Json note = {{"keyDoc", "doc-001"}, {"keyDocAI", "doc-001-ai"}, {"newMessage", "Kept for the tax return."}};
        JCOMPARE(http.post(QStringLiteral("/api/app/postNewMessage/"), note, "tok-mia").json,
                 (Json{{"error", false}, {"message", "[MSG107]"}}));
        const Json doc = findByKey(http.get(QStringLiteral("/api/app/getDocs/")).json, "keyDoc", QStringLiteral("doc-001"));
        // A new note goes to the end of the list, and its writer comes from Mia's session, as the
        // request does not name one.
        QCOMPARE(s(doc["messages"].back(), "message"), QStringLiteral("Kept for the tax return."));
        QCOMPARE(s(doc["messages"].back(), "keyUser"), QStringLiteral("usr-mia"));
        note["keyDocAI"] = "wrong";
        // Both keys of the document have to match; a right keyDoc with a wrong keyDocAI is
        // refused.
        QCOMPARE(s(http.post(QStringLiteral("/api/app/postNewMessage/"), note).json, "message"), QStringLiteral("[MSG073]"));

        // One flag record per member and document.
        Json fav = {{"keyDocFavorite", ""}, {"keyFamily", "fam-demo"}, {"keyUser", "usr-mia"}, {"keyDoc", "doc-001"}, {"isFavorite", true}};
        const QString favKey = s(http.post(QStringLiteral("/api/app/postDocFavorite/"), fav, "tok-mia").json, "key");
        QVERIFY(!favKey.isEmpty());
        fav["isFavorite"] = false;
        // The request again has an empty keyDocFavorite, yet the key returned is the first one:
        // member and document identify the record.
        QCOMPARE(s(http.post(QStringLiteral("/api/app/postDocFavorite/"), fav, "tok-mia").json, "key"), favKey);
        const Json miaFavs = http.get(QStringLiteral("/api/app/getDocFavoriteByUser/"), "tok-mia").json;
        // Taking the flag away keeps the record, with isFavorite false, so the count stays at one.
        QCOMPARE(miaFavs.size(), size_t(1));
        JCOMPARE(miaFavs[0]["isFavorite"], false);
        // Ana still has her two demo flags, so Mia's record does not show up in her list.
        QCOMPARE(http.get(QStringLiteral("/api/app/getDocFavoriteByUser/")).json.size(), size_t(2));

        // Deletion: the author or an administrator; the files go too.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/deleteDoc/doc-001"), "tok-noa").json, "message"), QStringLiteral("[MSG066]"));
        JCOMPARE(http.get(QStringLiteral("/api/app/deleteDoc/doc-001")).json, (Json{{"error", false}, {"message", "[MSG068]"}}));
        // The second deletion finds nothing and gets the message of an unknown document.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/deleteDoc/doc-001")).json, "message"), QStringLiteral("[MSG067]"));
        QCOMPARE(s(http.get(QStringLiteral("/api/app/getImagePdf/img-001")).json, "message"), QStringLiteral("[MSG055]"));
        // An empty key has a message of its own, apart from that for a file that is gone.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/getImagePdf/")).json, "message"), QStringLiteral("[MSG054]"));
    }

    void limitsMembersToTheirPersons()
    {
        Http http(backend, tokens);
        QStringList seen;
        for (const Json &d : http.get(QStringLiteral("/api/app/getDocs/"), "tok-ben").json)
            seen.append(s(d, "keyDoc"));
        // Ben's own documents, and those of the persons Ben and Léa.
        QCOMPARE(seen, (QStringList{QStringLiteral("doc-002"), QStringLiteral("doc-004"), QStringLiteral("doc-005"),
                                    QStringLiteral("doc-006"), QStringLiteral("doc-008"), QStringLiteral("doc-009"),
                                    QStringLiteral("doc-011")}));
        // A document outside Ben's limits is answered like one that does not exist.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/setDocArchive/doc-001"), "tok-ben").json, "message"), QStringLiteral("[MSG067]"));
        const Json q = {{"keyDocAskChat", "c-ben"}, {"question", "bakery receipt"}, {"categoriesKey", Json::array()}};
        // The assistant has to keep to the same limits as the list, or its sources would reveal
        // the document.
        QVERIFY(!holds(http.post(QStringLiteral("/api/app/askDoc/"), q, "tok-ben").json["keyDocs"], "doc-001-ai"));
    }

    void findsEventsInADocument()
    {
        Http http(backend, tokens);
        const Answer started = http.get(QStringLiteral("/api/app/findAllEvents2/doc-002"));
        QCOMPARE(s(started.json, "message"), QStringLiteral("[MSG126]"));
        const QString jobKey = s(started.json, "key");
        // While the job runs the reply is not an error: it has a message of its own and an empty
        // list, so a client can keep asking.
        const Json pending = http.get(QStringLiteral("/api/app/getTaskJob/") + jobKey).json;
        JCOMPARE(pending["error"], false);
        QCOMPARE(s(pending, "message"), QStringLiteral("[MSG080]"));
        QCOMPARE(pending["items"].size(), size_t(0));

        clockMs += 5000;
        // The same key works with the general job route, which reports the kind of job.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/getJob/") + jobKey).json, "type"), QStringLiteral("FINDEVENTS"));
        const Json result = http.get(QStringLiteral("/api/app/getTaskJob/") + jobKey).json;
        JCOMPARE(result["error"], false);
        QCOMPARE(s(result, "keyDoc"), QStringLiteral("doc-002"));
        QStringList found;
        // Condenses each item to kind, date and page, "task 2027-02-28 1" for instance. A task has
        // its date in due and an event in start, so the field depends on the type.
        for (const Json &item : result["items"])
            found.append(s(item, "type") + QLatin1Char(' ') + (s(item, "type") == QLatin1String("task") ? s(item, "due") : s(item, "start"))
                         + QLatin1Char(' ') + QString::number(item["source_page"].get<int>()));
        // The order counts as well: the items of page 1 come before the one of page 2, though that
        // one has the earliest date.
        QCOMPARE(found, (QStringList{QStringLiteral("event 2024-03-01 1"), QStringLiteral("task 2027-02-28 1"),
                                     QStringLiteral("event 2024-02-15 2")}));
        const Json renew = result["items"][1];
        QCOMPARE(s(renew, "title"), QStringLiteral("Renew the lease before"));
        // A task has no start; the key is there with null.
        JCOMPARE(renew["start"], nullptr);
        QCOMPARE(s(renew["date_candidates"][0], "role"), QStringLiteral("due"));

        // Mia cannot use the search to reach the private passport; for her it does not exist.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/findAllEvents2/doc-007"), "tok-mia").json, "message"), QStringLiteral("[MSG067]"));
        JCOMPARE(http.get(QStringLiteral("/api/app/getTaskJob/nope")).json["error"], true);
    }

    void answersQuestionsWithTheirSources()
    {
        Http http(backend, tokens);
        // The client picks the chat key itself, and the first question under it creates the chat.
        Json q = {{"keyDocAskChat", "chat-new"}, {"question", "When must the electricity invoice be paid?"}, {"categoriesKey", Json::array()}};
        Json a = http.post(QStringLiteral("/api/app/askDoc/"), q).json;
        JCOMPARE(a["error"], false);
        // The best match has to come first, not just be somewhere in the list.
        JCOMPARE(a["keyDocs"][0], "doc-003-ai");
        // A source is written as a line with title and ID, a form the client can find again in the
        // text. On a failure the whole response is printed.
        QVERIFY2(s(a, "response").contains(QStringLiteral("- Electricity invoice 2026-0113 [ID:doc-003-ai]")),
                 qPrintable(s(a, "response")));
        QVERIFY(a["totalTokenCount"].get<qint64>() > 0);

        // A filter that the invoice does not carry leaves it out.
        q["categoriesKey"] = Json::array({"cat-school"});
        a = http.post(QStringLiteral("/api/app/askDoc/"), q).json;
        QVERIFY(!holds(a["keyDocs"], "doc-003-ai"));
        // The private passport is not a source for another member.
        const Json passport = {{"keyDocAskChat", "c2"}, {"question", "passport holder"}, {"categoriesKey", Json::array()}};
        // Ana's question shows that the words do find the passport, so its absence for Mia in the
        // next line is due to access.
        QVERIFY(holds(http.post(QStringLiteral("/api/app/askDoc/"), passport).json["keyDocs"], "doc-007-ai"));
        QVERIFY(!holds(http.post(QStringLiteral("/api/app/askDoc/"), passport, "tok-mia").json["keyDocs"], "doc-007-ai"));

        const Json chats = http.get(QStringLiteral("/api/app/getChats/")).json;
        const Json chat = findByKey(chats, "keyDocAskChat", QStringLiteral("chat-new"));
        // Both questions went out under chat-new, so they form one chat, in the order asked.
        QCOMPARE(chat["chatItems"].size(), size_t(2));
        QCOMPARE(s(chat["chatItems"][0], "userquestion"), QStringLiteral("When must the electricity invoice be paid?"));
        JCOMPARE(chat["chatItems"][0]["airesponse"]["keyDocs"][0], "doc-003-ai");
        // Ana and Mia both used the key c2, yet Mia sees a single chat, her own.
        QCOMPARE(http.get(QStringLiteral("/api/app/getChats/"), "tok-mia").json.size(), size_t(1));

        QCOMPARE(s(http.get(QStringLiteral("/api/app/deleteChat/chat-new"), "tok-mia").json, "message"), QStringLiteral("[MSG076]"));
        JCOMPARE(http.get(QStringLiteral("/api/app/deleteChat/chat-new")).json, (Json{{"error", false}, {"message", "[MSG071]"}}));
        // findByKey gives null when no entry matches, which here proves the deletion.
        QVERIFY(findByKey(http.get(QStringLiteral("/api/app/getChats/")).json, "keyDocAskChat", QStringLiteral("chat-new")).is_null());
        // "categoriesKey" must be an array.
        QCOMPARE(http.post(QStringLiteral("/api/app/askDoc/"), Json{{"keyDocAskChat", "x"}, {"question", "x"}}).status, 400);
    }

    void storesTasks()
    {
        Http http(backend, tokens);
        // The empty keyTask asks for a new task. Family and author are empty too and have to be
        // filled in from the session.
        Json t = {{"keyTask", ""}, {"keyFamily", ""}, {"keyDoc", ""}, {"title", "Water the plants"}, {"description", ""},
                  {"picture", {{"keyImage", ""}, {"keyImageThumbnail", ""}}}, {"listKeyPerson", Json::array({"usr-noa"})},
                  {"dateNeedToBeDone", nullptr}, {"isImportant", false}, {"status", "TODO"}, {"workflow", Json::array()},
                  {"keyAuthor", ""}, {"dateCreated", "2026-03-02T08:00:00.000"}, {"dateLatUpdated", "2026-03-02T08:00:00.000"}};
        const Json stored = http.post(QStringLiteral("/api/app/postTask/"), t, "tok-mia").json;
        const QString key = s(stored, "keyTask");
        QVERIFY(!key.isEmpty());
        QCOMPARE(s(stored, "keyFamily"), QStringLiteral("fam-demo"));
        QCOMPARE(s(stored, "keyAuthor"), QStringLiteral("usr-mia"));
        QCOMPARE(s(stored, "dateCreated"), QStringLiteral("2026-03-02T08:00:00.000"));
        JCOMPARE(stored["listKeyPerson"], Json::array({"usr-noa"}));

        // Starts from the stored task, whose key makes the next post an update rather than a
        // second task.
        Json changed = stored;
        changed["status"] = "COMPLETED";
        changed["keyAuthor"] = "usr-noa";
        const Json again = http.post(QStringLiteral("/api/app/postTask/"), changed, "tok-noa").json;
        QCOMPARE(s(again, "keyTask"), key);
        QCOMPARE(s(again, "status"), QStringLiteral("COMPLETED"));
        // Noa may change the status, but the author she sent is ignored and stays Mia.
        QCOMPARE(s(again, "keyAuthor"), QStringLiteral("usr-mia"));
        // Six demo tasks and the new one; the update has not added another.
        QCOMPARE(http.get(QStringLiteral("/api/app/getTasks/")).json.size(), size_t(7));
        QCOMPARE(http.get(QStringLiteral("/api/app/getTasks/"), "tok-other").json.size(), size_t(0));
        // Another family cannot change it: the empty reply stores nothing.
        JCOMPARE(http.post(QStringLiteral("/api/app/postTask/"), changed, "tok-other").json, Json::object());

        // Changing a task is open to Noa, deleting it is not.
        QCOMPARE(s(http.get(QStringLiteral("/api/app/deleteTask/") + key, "tok-noa").json, "message"), QStringLiteral("[MSG076]"));
        JCOMPARE(http.get(QStringLiteral("/api/app/deleteTask/") + key, "tok-mia").json, (Json{{"error", false}, {"message", "[MSG075]"}}));
        QCOMPARE(http.get(QStringLiteral("/api/app/getTasks/")).json.size(), size_t(6));
    }

    void keepsVaultEntriesExactlyAsSent()
    {
        Http http(backend, tokens);
        // The unknown field "extra" and the value starting with enc1: check that the server stores
        // what it does not interpret.
        Json entry = {{"keyPwd", ""}, {"keyFamily", "fam-demo"}, {"keyUser", "usr-mia"}, {"keyPwdType", "wifi"},
                      {"lstValues", Json::array({{{"code", "SSID"}, {"value", "Cabin"}}, {{"code", "PASSWORD"}, {"value", "enc1:AAAA"}}})},
                      {"sharedKeyUsers", Json::array({"usr-noa"})}, {"neverShare", false}, {"isFavorite", true},
                      {"createdAt", "2026-03-02T08:00:00.000Z"}, {"updatedAt", "2026-03-02T08:00:00.000Z"},
                      {"extra", {{"kept", 1.5}}}};
        const Answer saved = http.post(QStringLiteral("/api/app/postPwd/"), entry, "tok-mia");
        JCOMPARE(saved.json["error"], false);
        const QString key = s(saved.json, "key");
        QVERIFY(!key.isEmpty());
        Json expected = entry;
        expected["keyPwd"] = key.toStdString();
        const Json mine = findByKey(http.get(QStringLiteral("/api/app/getPwds/"), "tok-mia").json, "keyPwd", key);
        // The whole text is compared, so a dropped field, a changed number such as 1.5 or a value
        // of another type would fail. The key is the one permitted difference.
        QCOMPARE(QByteArray::fromStdString(mine.dump()), QByteArray::fromStdString(expected.dump()));
        // Shared with Mia, not with Ana; never shared overrides the list.
        QVERIFY(!findByKey(http.get(QStringLiteral("/api/app/getPwds/"), "tok-noa").json, "keyPwd", key).is_null());
        QVERIFY(findByKey(http.get(QStringLiteral("/api/app/getPwds/")).json, "keyPwd", key).is_null());
        expected["neverShare"] = true;
        // With the key filled in, the entry is replaced and keeps its key.
        QCOMPARE(s(http.post(QStringLiteral("/api/app/postPwd/"), expected, "tok-mia").json, "key"), key);
        // usr-noa is still in sharedKeyUsers, so neverShare alone hides the entry.
        QVERIFY(findByKey(http.get(QStringLiteral("/api/app/getPwds/"), "tok-noa").json, "keyPwd", key).is_null());

        // An entry is saved by its owner only.
        JCOMPARE(http.post(QStringLiteral("/api/app/postPwd/"), expected, "tok-noa").json["error"], true);
        Json foreign = expected;
        foreign["keyUser"] = "usr-noa";
        // Noa cannot take the entry over by naming herself as owner, because the key belongs to a
        // stored entry of Mia's.
        JCOMPARE(http.post(QStringLiteral("/api/app/postPwd/"), foreign, "tok-noa").json["error"], true);
        QCOMPARE(s(http.get(QStringLiteral("/api/app/deletePwd/") + key, "tok-noa").json, "message"), QStringLiteral("[MSG081]"));
        JCOMPARE(http.get(QStringLiteral("/api/app/deletePwd/") + key, "tok-mia").json, (Json{{"error", false}, {"message", "[MSG082]"}}));
    }

    void removedMemberTakesTheirEntriesAlong()
    {
        // Eve is added here and not in initTestCase, because the test removes her and no other may
        // depend on her.
        backend.addMember(QStringLiteral("fam-demo"), QStringLiteral("Eve"), QStringLiteral("eve@x.test"),
                          QStringLiteral("Member-2026!"), false, true, QStringLiteral("usr-eve"));
        // This has to come before http is made, since the client copies the table of tokens.
        tokens.insert("tok-eve", backend.openSessionFor(QStringLiteral("eve@x.test"))->token);
        Http http(backend, tokens);
        const Json entry = {{"keyPwd", ""}, {"keyFamily", "fam-demo"}, {"keyUser", "usr-eve"}, {"keyPwdType", "secure_note"},
                            {"lstValues", Json::array()}, {"sharedKeyUsers", Json::array()}, {"neverShare", false},
                            {"isFavorite", false}, {"createdAt", "2026-03-02T08:00:00.000Z"}, {"updatedAt", "2026-03-02T08:00:00.000Z"}};
        JCOMPARE(http.post(QStringLiteral("/api/app/postPwd/"), entry, "tok-eve").json["error"], false);
        http.post(QStringLiteral("/api/app/askDoc/"), Json{{"keyDocAskChat", "c-eve"}, {"question", "x"}, {"categoriesKey", Json::array()}},
                  "tok-eve");
        // Counts in the store itself, as entries left behind by a removed member might not show in
        // another member's lists.
        const auto count = [this] {
            return backend.withData([](standin::FamilyData &d) {
                qsizetype n = 0;
                for (const QList<Json> *list : {&d.pwds, &d.chats})
                    for (const Json &j : *list)
                        n += j["keyUser"] == "usr-eve";
                return n;
            });
        };
        // One vault entry and one chat, which proves that there is something to remove before the
        // count of 0 means anything.
        QCOMPARE(count(), 2);
        JCOMPARE(http.get(QStringLiteral("/api/app/deleteUser/usr-eve/false")).json["error"], false);
        QCOMPARE(count(), 0);
    }

    void demoFilesAndSecretsAreReal()
    {
        // A backend of its own that is not started: the demo data can be seeded and read without a
        // server.
        Backend fresh;
        fresh.seedDemo();
        // The lambda returns the counts and a copy of the vault entries, so the checks below run
        // outside withData.
        const auto [docs, pdfs, pictures, pwds] = fresh.withData([](standin::FamilyData &d) {
            int pdfCount = 0, pictureCount = 0;
            bool pdfOk = true, picturesOk = true;
            // as_const keeps the loop from detaching the container, as it just reads.
            for (const auto &f : std::as_const(d.files)) {
                if (f.contentType == "application/pdf") {
                    ++pdfCount;
                    // A PDF counts as real when it has a page and text can be read from it.
                    pdfOk = pdfOk && standin::media::pdfPageCount(f.bytes) >= 1 && !standin::media::pdfText(f.bytes).isEmpty();
                } else {
                    ++pictureCount;
                    picturesOk = picturesOk && !QImage::fromData(f.bytes).isNull();
                }
            }
            // One bad file turns the count into -1, so the comparisons below check number and
            // content in one go.
            return std::tuple{d.docs.size(), pdfOk ? pdfCount : -1, picturesOk ? pictureCount : -1, d.pwds};
        });
        QCOMPARE(docs, 12);
        QCOMPARE(pdfs, 8);
        QVERIFY(pictures > 20);

        // The demo member's secrets open with the key derived from the demo
        // security key and phrase, as the client derives it.
        QByteArray derived(32, '\0');
        const QByteArray phrase = Backend::demoPhrase().toUtf8();
        // The security key serves as the salt and the phrase as the password, so both are needed
        // to get the key.
        const QByteArray salt = Backend::demoSecurityKey();
        // Three passes over 12288 KiB in one lane, with 32 bytes of output. Another value for any
        // of these gives another key, and the entries would not open.
        QCOMPARE(argon2id_hash_raw(3, 12288, 1, phrase.constData(), size_t(phrase.size()), salt.constData(), size_t(salt.size()),
                                   derived.data(), 32),
                 int(ARGON2_OK));
        const KeyBytes key(derived);
        QStringList plain;
        for (const Json &p : pwds)
            if (s(p, "keyPwd") == QLatin1String("pwd-demo-2"))
                for (const Json &v : p["lstValues"]) {
                    const QString value = s(v, "value");
                    // mid(5) drops the five characters of "enc1:" before decrypting; values
                    // without that mark are compared as they are.
                    plain.append(value.startsWith(QLatin1String("enc1:")) ? secretcrypto::decryptText(key, value.mid(5)) : value);
                }
        // The list mixes decrypted and plain values in stored order, so a wrong key, a lost entry
        // or a changed order would show.
        QCOMPARE(plain, (QStringList{QStringLiteral("Martin-Home"), QStringLiteral("linden-street-2024"), QStringLiteral("WPA2"),
                                     QStringLiteral("Home"), QStringLiteral("Router in the hall cupboard")}));
    }
};

// QImage and the network classes work with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStandinDocs)
#include "test_standin_docs.moc"
