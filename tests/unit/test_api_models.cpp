// The small replies of the backend: the value a missing key takes (the "error"
// flag differs between replies), whole-read failures and the empty forms.
#include <QTest>

#include "models/api_models.h"
#include "models/form_models.h"

#include <functional>
#include <map>

namespace {

// The text runs through UTF-8. wrongTypeFailsWholeRead() calls this inside its throw check, so its
// rows must be well-formed JSON: a syntax error would come from the parser, not from the record
// being read.
Json parse(const QString &s) { return Json::parse(s.toStdString()); }

// Record name -> whether a read of the JSON throws ReadError.
using Reader = std::function<void(const Json &)>;
// Built once on the first call and returned by reference, so find() and end() taken from two
// separate calls belong to the same map.
const std::map<QString, Reader> &readers()
{
    // Each reader drops the record it builds, since only the throw matters. A record named in a
    // failure row needs an entry here under the same spelling.
    static const std::map<QString, Reader> table = {
        {"ApiMessageModel", [](const Json &j) { ApiMessageModel::fromJson(j); }},
        {"ApiKeyMessageModel", [](const Json &j) { ApiKeyMessageModel::fromJson(j); }},
        {"ApiAuthModel", [](const Json &j) { ApiAuthModel::fromJson(j); }},
        {"ApiVersionModel", [](const Json &j) { ApiVersionModel::fromJson(j); }},
        {"ApiPostImageModel", [](const Json &j) { ApiPostImageModel::fromJson(j); }},
        {"ApiPostPDFModel", [](const Json &j) { ApiPostPDFModel::fromJson(j); }},
    };
    return table;
}

} // namespace

// Feeds literal JSON to the reply records and compares the fields. Qt Test runs each private slot,
// once per row where a slot of the same name ending in _data supplies rows. The slots share no
// mutable state, so their order does not matter.
class TestApiModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both rows meet the same checks, so an explicit null must read exactly like a key that is not
    // there.
    void missingError_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("absent") << "{}";
        QTest::newRow("null") << R"({"error":null,"message":null,"key":null,"token":null,"sessionSecret":null})";
    }
    // A reply without "error" is a failure for the three action replies and
    // a success for the two upload replies.
    void missingError()
    {
        QFETCH(QString, json);
        const Json j = parse(json);

        // One object goes through six records, so each must also tolerate the keys of the others.
        const auto msg = ApiMessageModel::fromJson(j);
        QCOMPARE(msg.error, true);
        // A null and an empty QString compare equal, so these checks do not tell the two apart.
        QCOMPARE(msg.message, QString());

        const auto key = ApiKeyMessageModel::fromJson(j);
        QCOMPARE(key.error, true);
        QCOMPARE(key.key, QString());

        const auto auth = ApiAuthModel::fromJson(j);
        QCOMPARE(auth.error, true);
        QCOMPARE(auth.token, QString());
        QCOMPARE(auth.sessionSecret, QString());

        const auto img = ApiPostImageModel::fromJson(j);
        QCOMPARE(img.error, false);
        QCOMPARE(img.keyImage, QString());
        QCOMPARE(img.keyImageThumbnail, QString());
        QCOMPARE(img.message, QString());

        const auto pdf = ApiPostPDFModel::fromJson(j);
        QCOMPARE(pdf.error, false);
        QVERIFY(pdf.pages.isEmpty());

        // Without the key no upgrade is demanded, so an empty reply cannot force one.
        const auto version = ApiVersionModel::fromJson(j);
        QCOMPARE(version.version, QString());
        QCOMPARE(version.needToUpgrade, false);
        QCOMPARE(version.url, QString());
        QVERIFY(version.messages.isEmpty());
    }

    void readsValuesAsGiven()
    {
        // Message keys stay as they are: translation is the calling service's step.
        const auto msg = ApiMessageModel::fromJson(parse(R"({"error":false,"message":"[MSG013]"})"));
        // An explicit false wins over the true that a missing flag would give.
        QCOMPARE(msg.error, false);
        QCOMPARE(msg.message, QStringLiteral("[MSG013]"));

        // A refused sign-in carries no token; that is an empty token, not a failed read.
        const auto auth = ApiAuthModel::fromJson(parse(R"({"error":true,"message":"[MSG025]"})"));
        QCOMPARE(auth.error, true);
        QCOMPARE(auth.message, QStringLiteral("[MSG025]"));
        QCOMPARE(auth.token, QString());

        const auto ok = ApiAuthModel::fromJson(parse(R"({"error":false,"token":"t1","sessionSecret":"s1"})"));
        QCOMPARE(ok.token, QStringLiteral("t1"));
        QCOMPARE(ok.sessionSecret, QStringLiteral("s1"));

        // The key is opaque text: "?" and "=" come through without decoding.
        const auto key = ApiKeyMessageModel::fromJson(parse(R"({"error":false,"key":"signed-link?sig=1"})"));
        QCOMPARE(key.key, QStringLiteral("signed-link?sig=1"));
        QCOMPARE(key.message, QString());

        // The "+40" part has to survive, so the version is kept as text rather than split into
        // numbers.
        const auto version = ApiVersionModel::fromJson(
            parse(R"({"version":"1.0.1+40","needToUpgrade":true,"url":"u","messages":["a","b"]})"));
        QCOMPARE(version.version, QStringLiteral("1.0.1+40"));
        QCOMPARE(version.needToUpgrade, true);
        QCOMPARE(version.messages, (QStringList{"a", "b"}));

        // Flags do not travel between levels: the second page has error true, yet the reply
        // itself, which has no flag, still reads false. The first page lacks the flag too and also
        // reads false.
        const auto pdf = ApiPostPDFModel::fromJson(
            parse(R"({"keyPdf":"p","pdfName":"a.pdf","pages":[{"keyImage":"k"},{"keyImage":"k2","error":true}]})"));
        QCOMPARE(pdf.error, false);
        QCOMPARE(pdf.pdfName, QStringLiteral("a.pdf"));
        QCOMPARE(pdf.pages.size(), 2);
        QCOMPARE(pdf.pages[0].keyImage, QStringLiteral("k"));
        QCOMPARE(pdf.pages[0].keyImageThumbnail, QString());
        QCOMPARE(pdf.pages[0].error, false);
        QCOMPARE(pdf.pages[0].message, QString());
        QCOMPARE(pdf.pages[1].keyImage, QStringLiteral("k2"));
        QCOMPARE(pdf.pages[1].error, true);
        QVERIFY(ApiPostPDFModel::fromJson(parse(R"({"pages":null})")).pages.isEmpty());
    }

    void writesValues()
    {
        ApiPostPDFModel pdf;
        pdf.keyPdf = "p";
        ApiPostImageModel page;
        page.keyImage = "k";
        pdf.pages << page;
        // The whole text is compared, so key order counts, and fields left empty are still written
        // as "" or false instead of being dropped.
        QCOMPARE(QString::fromStdString(pdf.toJson().dump()),
                 QStringLiteral(R"({"error":false,"message":"","keyPdf":"p","pdfName":"","pages":)"
                                R"([{"keyImage":"k","keyImageThumbnail":"","error":false,"message":""}]})"));
        ApiVersionModel v;
        v.messages << "line";
        QCOMPARE(QString::fromStdString(v.toJson().dump()),
                 QStringLiteral(R"({"version":"","url":"","needToUpgrade":false,"messages":["line"]})"));
        // What is written reads back the same.
        const auto again = ApiPostPDFModel::fromJson(pdf.toJson());
        QCOMPARE(again.pages.size(), 1);
        QCOMPARE(again.pages[0].keyImage, QStringLiteral("k"));
    }

    // A missing or null value takes its default, but a value of the wrong type must throw. Each
    // row holds one such value.
    void wrongTypeFailsWholeRead_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::newRow("message: error as text") << "ApiMessageModel" << R"({"error":"false"})";
        QTest::newRow("message: message as number") << "ApiMessageModel" << R"({"message":5})";
        // Numbers are not converted to flags: 0 does not pass for false, just as the text "false"
        // does not.
        QTest::newRow("message: error as number") << "ApiMessageModel" << R"({"error":0})";
        QTest::newRow("message: not an object") << "ApiMessageModel" << R"(["error"])";
        QTest::newRow("key: key as number") << "ApiKeyMessageModel" << R"({"error":false,"key":12})";
        QTest::newRow("auth: token as object") << "ApiAuthModel" << R"({"error":false,"token":{}})";
        QTest::newRow("auth: secret as array") << "ApiAuthModel" << R"({"sessionSecret":["s"]})";
        // One bad element fails the list; it is not skipped to leave ["a"].
        QTest::newRow("version: message not text") << "ApiVersionModel" << R"({"messages":["a",1]})";
        QTest::newRow("version: messages not list") << "ApiVersionModel" << R"({"messages":"a"})";
        QTest::newRow("version: upgrade as text") << "ApiVersionModel" << R"({"needToUpgrade":"true"})";
        QTest::newRow("image: error as text") << "ApiPostImageModel" << R"({"error":"true"})";
        QTest::newRow("pdf: page not object") << "ApiPostPDFModel" << R"({"pages":["k"]})";
        // The first page is valid and the second is not: the error leaves the page list and no
        // one-page result is returned.
        QTest::newRow("pdf: bad page") << "ApiPostPDFModel" << R"({"pages":[{"keyImage":"k"},{"keyImage":3}]})";
        // A lone page object is not taken as a list of one.
        QTest::newRow("pdf: pages object") << "ApiPostPDFModel" << R"({"pages":{"keyImage":"k"}})";
    }
    void wrongTypeFailsWholeRead()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        const auto it = readers().find(record);
        // A misspelt record name stops the test here, before the end iterator would be
        // dereferenced.
        QVERIFY(it != readers().end());
        // Only ReadError, or a type derived from it, passes; another exception fails the row.
        QVERIFY_THROWS_EXCEPTION(ReadError, it->second(parse(json)));
    }

    // Empty forms start with error false, unlike a read of {} by the same action records, which
    // gives true. Changing one form must not show in the next.
    void emptyForms()
    {
        auto a = newKeyMessageModel();
        auto b = newKeyMessageModel();
        a.error = true;
        a.key = "k";
        QCOMPARE(b.error, false);
        QCOMPARE(b.key, QString());

        QCOMPARE(newMessageModel().error, false);
        QCOMPARE(newMessageModel().message, QString());
        const auto auth = newApiAuthModel();
        QCOMPARE(auth.error, false);
        QCOMPARE(auth.token, QString());

        // The list is the part most easily shared by accident, so a line is added to one form
        // before the second is made.
        auto v1 = getVersionModelEmpty();
        v1.messages << "x";
        const auto v2 = getVersionModelEmpty();
        QVERIFY(v2.messages.isEmpty());
        QCOMPARE(v2.needToUpgrade, false);
        QCOMPARE(v2.version, QString());
    }

    // No error means no value at all, which differs from an error with empty text. Assigning a
    // fresh model is enough to clear an old error.
    void formFieldState()
    {
        const TxtControlerModel field;
        QVERIFY(!field.error.has_value());
        QCOMPARE(field.text, QString());
        TxtControlerModel invalid{QStringLiteral("required"), QStringLiteral("x")};
        invalid = TxtControlerModel{};
        QVERIFY(!invalid.error);

        const ItemKV page{QStringLiteral("thumb"), QString()};
        QCOMPARE(page.key, QStringLiteral("thumb"));
        QCOMPARE(page.value, QString());
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestApiModels)
#include "test_api_models.moc"
