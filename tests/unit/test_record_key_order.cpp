// Every record writer puts all of its keys in the record's fixed order,
// whatever order the keys were read in. One row per record (and per
// interesting input): the record, the JSON text it reads, the keys its
// writer must produce in that order.
#include <QTest>

#include "models/doc_model.h"
#include "models/family_models.h"
#include "models/task_models.h"

namespace {

// Reads a JSON object into a record and writes the record back.
struct WriteBack {
    Json (*fn)(const Json &) = nullptr;
};

template <typename T>
Json readAndWrite(const Json &json)
{
    return T::fromJson(json).toJson();
}

template <typename T>
void row(const char *name, const char *json, const QStringList &keys)
{
    QTest::newRow(name) << WriteBack{&readAndWrite<T>} << QString::fromUtf8(json) << keys;
}

QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &entry : object.items())
        keys << QString::fromStdString(entry.key());
    return keys;
}

const QStringList kDocKeys{"keyDoc",        "keyDocAI",   "keyFamily",        "keyAuthor",   "description",
                           "isPrivate",     "categoriesKey", "personsKey",    "locationsKey", "messages",
                           "grokTypeDocument", "grokLocation", "grokPeople",  "grokDocDate", "grokSummary",
                           "publishedDate", "archive",    "pictures",         "pdfs",        "fulltext",
                           "isDescriptionEncrypted", "userTypeDocument"};
const QStringList kTaskKeys{"keyTask",     "keyFamily", "keyDoc",   "title",     "description",
                            "picture",     "listKeyPerson", "dateNeedToBeDone", "isImportant", "status",
                            "workflow",    "keyAuthor", "dateCreated", "dateLatUpdated"};
const QStringList kEventItemKeys{"type",     "title",   "start",      "end",
                                 "due",      "is_all_day", "needs_user_confirmation", "date_candidates",
                                 "timezone", "persons", "confidence", "source_snippet",
                                 "source_page"};

} // namespace

Q_DECLARE_METATYPE(WriteBack)

class TestRecordKeyOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerKeyOrder_data()
    {
        QTest::addColumn<WriteBack>("writeBack");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("keys");

        // Documents
        row<DocModel>("DocModel from {}", "{}", kDocKeys);
        row<DocModel>("DocModel, keys read in member order",
                      R"({"userTypeDocument":"u","publishedDate":"2024-01-02T03:04:05Z","grokSummary":"s",)"
                      R"("keyDoc":"d","fulltext":"f","isPrivate":true})",
                      kDocKeys);
        row<DocImageModel>("DocImageModel", R"({"keyImageThumbnail":"t","keyImage":"i"})",
                           {"keyImage", "keyImageThumbnail"});
        row<DocPdfModel>("DocPdfModel", R"({"pages":[],"pdfName":"a.pdf","keyPdf":"p"})",
                         {"keyPdf", "pdfName", "pages"});
        row<DocMessageModel>("DocMessageModel", R"({"publishedDate":"2024-01-02T03:04:05","message":"m"})",
                             {"keyUser", "message", "publishedDate"});
        row<DocUserFavoriteModel>("DocUserFavoriteModel", R"({"isFavorite":true})",
                                  {"keyDocFavorite", "keyFamily", "keyUser", "keyDoc", "isFavorite"});

        // Family, users, lists and activity log
        row<UserModel>("UserModel", R"({"dateLastUpdate":"2024-01-02T03:04:05Z","avatar":{},"keyUser":"u"})",
                       {"keyUser", "name", "email", "avatar", "personalinfo", "dateCreated", "dateLastUpdate"});
        row<FamilyModel>("FamilyModel", R"({"members":[{"isActive":true}],"keyFamily":"f"})",
                         {"keyFamily", "defaultLanguage", "members", "inheritanceKey", "inheritanceKeyUser",
                          "dateCreated", "dateLastUpdate"});
        row<FamilyMemberModel>("FamilyMemberModel", R"({"isActive":true,"admin":true})",
                               {"keyUser", "admin", "isActive"});
        row<FilterItemModel>("FilterItemModel", R"({"value":"v","type":"persons"})",
                             {"keyFilter", "keyFamily", "type", "value"});
        row<UserKeyPersonModel>("UserKeyPersonModel", R"({"keyPerson":"p","keyUser":"u"})",
                                {"keyUserKeyPerson", "keyFamily", "keyUser", "keyPerson"});
        row<FamilyLogModel>("FamilyLogModel", R"({"logDate":"2024-01-02T03:04:05Z","device":"d"})",
                            {"keyFamilyLog", "keyFamily", "keyUser", "keyDoc", "category", "actionName", "device",
                             "logDate"});

        // Tasks and event analysis
        row<TaskModel>("TaskModel from {}", "{}", kTaskKeys);
        row<TaskModel>("TaskModel, keys reversed",
                       R"({"dateLatUpdated":"2024-01-02T03:04:05","workflow":[],"dateNeedToBeDone":"2024-02-01",)"
                       R"("picture":{},"keyTask":"t"})",
                       kTaskKeys);
        row<TaskWorkflowModel>("TaskWorkflowModel", R"({"comment":"c","dateCreated":"2024-01-02T03:04:05Z"})",
                               {"keyPerson", "dateCreated", "newStatus", "comment"});
        row<TaskEventModel>("TaskEventModel", R"({"totalTokenCount":3,"items":[],"keyDoc":"d"})",
                            {"keyTaskDocumentEvents", "keyFamily", "keyUser", "keyDoc", "publishedDate", "error",
                             "message", "document_reference_date", "items", "totalTokenCount"});
        row<TaskEventItemModel>("TaskEventItemModel from {}", "{}", kEventItemKeys);
        row<TaskEventItemModel>("TaskEventItemModel, keys reversed",
                                R"({"source_page":2,"persons":["a"],"date_candidates":[{}],"type":"task"})",
                                kEventItemKeys);
        row<TaskEventDateCandidateModel>("TaskEventDateCandidateModel", R"({"source_snippet":"s","date":"d"})",
                                         {"date", "time", "role", "resolution", "confidence", "reason",
                                          "source_snippet"});
    }

    void writerKeyOrder()
    {
        QFETCH(WriteBack, writeBack);
        QFETCH(QString, json);
        QFETCH(QStringList, keys);
        const Json written = writeBack.fn(Json::parse(json.toStdString()));
        QCOMPARE(keysOf(written), keys);
    }
};

QTEST_GUILESS_MAIN(TestRecordKeyOrder)
#include "test_record_key_order.moc"
