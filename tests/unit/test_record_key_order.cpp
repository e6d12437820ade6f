// The writers of the backend records: every key, in each record's fixed
// order, whatever order the keys were read in and whether they were present.
#include <QTest>

#include "models/api_models.h"

#include <functional>
#include <map>

namespace {

// Record name -> read the JSON and write it back.
using RoundTrip = std::function<Json(const Json &)>;

template <typename T>
RoundTrip through()
{
    return [](const Json &j) { return T::fromJson(j).toJson(); };
}

const std::map<QString, RoundTrip> &records()
{
    static const std::map<QString, RoundTrip> table = {
        {"ApiMessageModel", through<ApiMessageModel>()},
        {"ApiKeyMessageModel", through<ApiKeyMessageModel>()},
        {"ApiAuthModel", through<ApiAuthModel>()},
        {"ApiVersionModel", through<ApiVersionModel>()},
        {"ApiPostImageModel", through<ApiPostImageModel>()},
        {"ApiPostPDFModel", through<ApiPostPDFModel>()},
    };
    return table;
}

QStringList keysOf(const Json &j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

class TestRecordKeyOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerKeyOrder_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("ApiMessageModel") << "ApiMessageModel" << R"({"message":"m","error":false})"
                                         << QStringList{"error", "message"};
        QTest::newRow("ApiKeyMessageModel") << "ApiKeyMessageModel" << R"({"error":false,"message":"m","key":"k"})"
                                            << QStringList{"key", "error", "message"};
        QTest::newRow("ApiKeyMessageModel empty") << "ApiKeyMessageModel" << "{}"
                                                  << QStringList{"key", "error", "message"};
        QTest::newRow("ApiAuthModel") << "ApiAuthModel"
                                      << R"({"error":false,"message":"","sessionSecret":"s","token":"t"})"
                                      << QStringList{"token", "sessionSecret", "error", "message"};
        QTest::newRow("ApiVersionModel") << "ApiVersionModel"
                                         << R"({"version":"1","needToUpgrade":true,"url":"u","messages":["a"]})"
                                         << QStringList{"version", "url", "needToUpgrade", "messages"};
        QTest::newRow("ApiPostImageModel") << "ApiPostImageModel"
                                           << R"({"message":"","error":false,"keyImageThumbnail":"t","keyImage":"k"})"
                                           << QStringList{"keyImage", "keyImageThumbnail", "error", "message"};
        QTest::newRow("ApiPostPDFModel") << "ApiPostPDFModel"
                                         << R"({"pages":[],"pdfName":"p","keyPdf":"k","message":"","error":false})"
                                         << QStringList{"error", "message", "keyPdf", "pdfName", "pages"};
    }
    void writerKeyOrder()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QStringList, keys);
        const auto it = records().find(record);
        QVERIFY2(it != records().end(), qPrintable(record));
        const Json written = it->second(Json::parse(json.toStdString()));
        QVERIFY(written.is_object());
        QCOMPARE(keysOf(written), keys);
    }
};

QTEST_GUILESS_MAIN(TestRecordKeyOrder)
#include "test_record_key_order.moc"
