// The writers of the backend records: every key, in each record's fixed
// order, whatever order the keys were read in and whether they were present.
#include <QTest>

#include "models/api_models.h"
#include "models/doc_model.h"
#include "models/family_models.h"
#include "models/task_models.h"
#include "models/chat_models.h"
#include "models/contact_model.h"
#include "models/export_models.h"
#include "models/job_models.h"
#include "models/otp_model.h"
#include "models/pwd_model.h"

#include <functional>
#include <map>

namespace {

// Record name -> read the JSON and write it back.
using RoundTrip = std::function<Json(const Json &)>;

// Builds the read-then-write function for one record type. T needs a static fromJson and a toJson
// member; a type that lacks either fails to compile at its entry in the table. Whatever fromJson
// throws passes through to the caller.
template <typename T>
RoundTrip through()
{
    return [](const Json &j) { return T::fromJson(j).toJson(); };
}

// Maps the names used in the test rows to their round trips, because a data row can carry a string
// but not a type. The table is built on the first call and shared afterwards. A new record needs
// an entry here and at least one row in writerKeyOrder_data; an entry without a row is never run.
const std::map<QString, RoundTrip> &records()
{
    static const std::map<QString, RoundTrip> table = {
        {"ApiMessageModel", through<ApiMessageModel>()},
        {"ApiKeyMessageModel", through<ApiKeyMessageModel>()},
        {"ApiAuthModel", through<ApiAuthModel>()},
        {"ApiVersionModel", through<ApiVersionModel>()},
        {"ApiPostImageModel", through<ApiPostImageModel>()},
        {"ApiPostPDFModel", through<ApiPostPDFModel>()},
        {"DocModel", through<DocModel>()},
        {"DocImageModel", through<DocImageModel>()},
        {"DocPdfModel", through<DocPdfModel>()},
        {"DocMessageModel", through<DocMessageModel>()},
        {"DocUserFavoriteModel", through<DocUserFavoriteModel>()},
        {"UserModel", through<UserModel>()},
        {"FamilyModel", through<FamilyModel>()},
        {"FamilyMemberModel", through<FamilyMemberModel>()},
        {"FilterItemModel", through<FilterItemModel>()},
        {"UserKeyPersonModel", through<UserKeyPersonModel>()},
        {"FamilyLogModel", through<FamilyLogModel>()},
        {"TaskModel", through<TaskModel>()},
        {"TaskWorkflowModel", through<TaskWorkflowModel>()},
        {"TaskEventModel", through<TaskEventModel>()},
        {"TaskEventItemModel", through<TaskEventItemModel>()},
        {"TaskEventDateCandidateModel", through<TaskEventDateCandidateModel>()},
        {"PwdModel", through<PwdModel>()},
        {"JobModel", through<JobModel>()},
        {"JobProgress", through<JobProgress>()},
        {"ChatModel", through<ChatModel>()},
        {"ChatItemModel", through<ChatItemModel>()},
        {"AIResponse", through<AIResponse>()},
        {"AIResponseModel", through<AIResponseModel>()},
        // Only ever written: the empty form stands for what was read.
        {"ContactUsModel", [](const Json &) { return newContactUsModel().toJson(); }},
        {"RequestFamilyZipFiles", through<RequestFamilyZipFiles>()},
        {"RequestFamilyZipFile", through<RequestFamilyZipFile>()},
        {"OTPGoogleModel", through<OTPGoogleModel>()},
    };
    return table;
}

// The 22 keys of a document in the order they must be written. Two rows share this list, one for
// an empty input and one for a partial, shuffled input, which is how they show that the input has
// no influence on the result.
const QStringList kDocKeys{"keyDoc", "keyDocAI", "keyFamily", "keyAuthor", "description", "isPrivate",
                           "categoriesKey", "personsKey", "locationsKey", "messages", "grokTypeDocument",
                           "grokLocation", "grokPeople", "grokDocDate", "grokSummary", "publishedDate", "archive",
                           "pictures", "pdfs", "fulltext", "isDescriptionEncrypted", "userTypeDocument"};
// Keys are compared letter by letter, so the spelling dateLatUpdated is part of what is checked,
// and correcting it on one side alone would fail both task rows.
const QStringList kTaskKeys{"keyTask", "keyFamily", "keyDoc", "title", "description", "picture", "listKeyPerson",
                            "dateNeedToBeDone", "isImportant", "status", "workflow", "keyAuthor", "dateCreated",
                            "dateLatUpdated"};
// This record uses underscores in its longer keys, unlike the camel-case keys of documents and
// tasks. The names go over as they stand, so they must not be brought into one style.
const QStringList kEventItemKeys{"type", "title", "start", "end", "due", "is_all_day", "needs_user_confirmation",
                                 "date_candidates", "timezone", "persons", "confidence", "source_snippet",
                                 "source_page"};

// Lists the top-level keys in iteration order, without sorting and without entering nested
// objects. The test depends on Json iterating in the order of insertion: with keys sorted by name,
// "key", "error", "message" would come out as "error", "key", "message". The argument must be an
// object, since array items have no keys.
QStringList keysOf(const Json &j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

// A single data-driven test: the _data slot lists the records and writerKeyOrder runs once for
// each row.
class TestRecordKeyOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a record in records(), gives the JSON to read and lists the exact keys
    // expected back. Most inputs leave out keys or put them in another order, so a writer that
    // merely echoed its input would fail. The values must still be of a kind the record can read,
    // because a ReadError is not caught in the test.
    void writerKeyOrder_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("keys");

        // The input has message first and the output must have error first, the smallest case of
        // the order being set by the writer.
        QTest::newRow("ApiMessageModel") << "ApiMessageModel" << R"({"message":"m","error":false})"
                                         << QStringList{"error", "message"};
        // The position of error and message depends on the record. Here they follow the record's
        // own key, while in ApiPostPDFModel they come before its own keys, so there is no common
        // rule to apply to a new record.
        QTest::newRow("ApiKeyMessageModel") << "ApiKeyMessageModel" << R"({"error":false,"message":"m","key":"k"})"
                                            << QStringList{"key", "error", "message"};
        // With nothing to read, all three keys must still be written; a writer that skipped unset
        // members would return an empty list.
        QTest::newRow("ApiKeyMessageModel empty") << "ApiKeyMessageModel" << "{}"
                                                  << QStringList{"key", "error", "message"};
        QTest::newRow("ApiAuthModel") << "ApiAuthModel"
                                      << R"({"error":false,"message":"","sessionSecret":"s","token":"t"})"
                                      << QStringList{"token", "sessionSecret", "error", "message"};
        // needToUpgrade is read before url but written after it, and messages stays last.
        QTest::newRow("ApiVersionModel") << "ApiVersionModel"
                                         << R"({"version":"1","needToUpgrade":true,"url":"u","messages":["a"]})"
                                         << QStringList{"version", "url", "needToUpgrade", "messages"};
        // The input is the exact reverse of the expected output, so each key has to move.
        QTest::newRow("ApiPostImageModel") << "ApiPostImageModel"
                                           << R"({"message":"","error":false,"keyImageThumbnail":"t","keyImage":"k"})"
                                           << QStringList{"keyImage", "keyImageThumbnail", "error", "message"};
        QTest::newRow("ApiPostPDFModel") << "ApiPostPDFModel"
                                         << R"({"pages":[],"pdfName":"p","keyPdf":"k","message":"","error":false})"
                                         << QStringList{"error", "message", "keyPdf", "pdfName", "pages"};

        // Documents
        QTest::newRow("DocModel empty") << "DocModel" << "{}" << kDocKeys;
        // Only six of the 22 keys are present and userTypeDocument comes first, although it is
        // written last. The result must equal that of the empty row.
        QTest::newRow("DocModel, keys read in member order")
            << "DocModel"
            << R"({"userTypeDocument":"u","publishedDate":"2024-01-02T03:04:05Z","grokSummary":"s",)"
               R"("keyDoc":"d","fulltext":"f","isPrivate":true})"
            << kDocKeys;
        QTest::newRow("DocImageModel") << "DocImageModel" << R"({"keyImageThumbnail":"t","keyImage":"i"})"
                                       << QStringList{"keyImage", "keyImageThumbnail"};
        QTest::newRow("DocPdfModel") << "DocPdfModel" << R"({"pages":[],"pdfName":"a.pdf","keyPdf":"p"})"
                                     << QStringList{"keyPdf", "pdfName", "pages"};
        // keyUser is absent from the input and must still appear, in first place.
        QTest::newRow("DocMessageModel") << "DocMessageModel"
                                         << R"({"publishedDate":"2024-01-02T03:04:05","message":"m"})"
                                         << QStringList{"keyUser", "message", "publishedDate"};
        // One key is given, and it is the last one written; the four before it have to be supplied
        // by the writer.
        QTest::newRow("DocUserFavoriteModel")
            << "DocUserFavoriteModel" << R"({"isFavorite":true})"
            << QStringList{"keyDocFavorite", "keyFamily", "keyUser", "keyDoc", "isFavorite"};

        // Family, users, lists and activity log
        QTest::newRow("UserModel") << "UserModel"
                                   << R"({"dateLastUpdate":"2024-01-02T03:04:05Z","avatar":{},"keyUser":"u"})"
                                   << QStringList{"keyUser", "name", "email", "avatar", "personalinfo", "dateCreated",
                                                  "dateLastUpdate"};
        // The member inside the list is read and written too, but keysOf sees only the outer keys.
        // The order within a member is covered by the FamilyMemberModel row.
        QTest::newRow("FamilyModel") << "FamilyModel" << R"({"members":[{"isActive":true}],"keyFamily":"f"})"
                                     << QStringList{"keyFamily", "defaultLanguage", "members", "inheritanceKey",
                                                    "inheritanceKeyUser", "dateCreated", "dateLastUpdate"};
        QTest::newRow("FamilyMemberModel") << "FamilyMemberModel" << R"({"isActive":true,"admin":true})"
                                           << QStringList{"keyUser", "admin", "isActive"};
        QTest::newRow("FilterItemModel") << "FilterItemModel" << R"({"value":"v","type":"persons"})"
                                         << QStringList{"keyFilter", "keyFamily", "type", "value"};
        QTest::newRow("UserKeyPersonModel") << "UserKeyPersonModel" << R"({"keyPerson":"p","keyUser":"u"})"
                                            << QStringList{"keyUserKeyPerson", "keyFamily", "keyUser", "keyPerson"};
        // logDate is read first and written last, after the six keys that the input leaves out and
        // the device it contains.
        QTest::newRow("FamilyLogModel") << "FamilyLogModel" << R"({"logDate":"2024-01-02T03:04:05Z","device":"d"})"
                                        << QStringList{"keyFamilyLog", "keyFamily", "keyUser", "keyDoc", "category",
                                                       "actionName", "device", "logDate"};

        // Tasks and event analysis
        QTest::newRow("TaskModel empty") << "TaskModel" << "{}" << kTaskKeys;
        // The five keys given run from the end of the task order back to its start, so keyTask is
        // read last and must be written first. The two dates have different forms, one with a time
        // and one without, and both must be readable.
        QTest::newRow("TaskModel, keys reversed")
            << "TaskModel"
            << R"({"dateLatUpdated":"2024-01-02T03:04:05","workflow":[],"dateNeedToBeDone":"2024-02-01",)"
               R"("picture":{},"keyTask":"t"})"
            << kTaskKeys;
        // The input starts with comment, which must end up last, behind newStatus, a key that the
        // input does not contain.
        QTest::newRow("TaskWorkflowModel") << "TaskWorkflowModel"
                                           << R"({"comment":"c","dateCreated":"2024-01-02T03:04:05Z"})"
                                           << QStringList{"keyPerson", "dateCreated", "newStatus", "comment"};
        // items is empty here, and the key must be written all the same. Among camel-case keys,
        // document_reference_date keeps its underscores.
        QTest::newRow("TaskEventModel") << "TaskEventModel" << R"({"totalTokenCount":3,"items":[],"keyDoc":"d"})"
                                        << QStringList{"keyTaskDocumentEvents", "keyFamily", "keyUser", "keyDoc",
                                                       "publishedDate", "error", "message", "document_reference_date",
                                                       "items", "totalTokenCount"};
        QTest::newRow("TaskEventItemModel empty") << "TaskEventItemModel" << "{}" << kEventItemKeys;
        // The empty object in date_candidates has to be accepted as a candidate with nothing set.
        // Its own seven keys are not looked at here but in the next record's row.
        QTest::newRow("TaskEventItemModel, keys reversed")
            << "TaskEventItemModel"
            << R"({"source_page":2,"persons":["a"],"date_candidates":[{}],"type":"task"})" << kEventItemKeys;
        // date and source_snippet are the first and last keys, given in reverse, so the five keys
        // between them must be filled in by the writer.
        QTest::newRow("TaskEventDateCandidateModel")
            << "TaskEventDateCandidateModel" << R"({"source_snippet":"s","date":"d"})"
            << QStringList{"date", "time", "role", "resolution", "confidence", "reason", "source_snippet"};

        // Both timestamps come at the end with createdAt first, although only updatedAt is in the
        // input.
        QTest::newRow("PwdModel") << "PwdModel"
                                  << R"({"updatedAt":"2024-01-01","isFavorite":true,"lstValues":[],"keyPwd":"k"})"
                                  << QStringList{"keyPwd", "keyFamily", "keyUser", "keyPwdType", "lstValues",
                                                 "sharedKeyUsers", "neverShare", "isFavorite", "createdAt",
                                                 "updatedAt"};
        // The progress list holds one empty step, which must be readable without any of its keys.
        // The keys of a step are checked by the JobProgress row.
        QTest::newRow("JobModel") << "JobModel" << R"({"status":"S","progress":[{}],"keyJob":"j"})"
                                  << QStringList{"keyJob", "jobId", "keyFamily", "keyUser", "keyDoc", "type",
                                                 "nbrsteps", "progress", "status", "startDate", "endDate"};
        QTest::newRow("JobProgress") << "JobProgress" << R"({"startDate":"2024-01-01","label":"l"})"
                                     << QStringList{"error", "message", "label", "description", "startDate"};
        // An empty chat item must be accepted in the list, and the date that was read first must
        // be written last.
        QTest::newRow("ChatModel") << "ChatModel" << R"({"publishedDate":"2024-01-01","chatItems":[{}]})"
                                   << QStringList{"keyDocAskChat", "keyFamily", "keyUser", "chatItems",
                                                  "publishedDate"};
        QTest::newRow("ChatItemModel") << "ChatItemModel" << R"({"questionDate":"2024-01-01","userquestion":"q"})"
                                       << QStringList{"userquestion", "airesponse", "questionDate"};
        QTest::newRow("AIResponse") << "AIResponse" << R"({"keyDocs":["d"],"response":"r"})"
                                    << QStringList{"error", "message", "response", "keyDocs"};
        // Has the four keys of AIResponse in the same order with totalTokenCount after them, so a
        // change to the shared four affects both rows.
        QTest::newRow("AIResponseModel") << "AIResponseModel" << R"({"totalTokenCount":3,"keyDocs":[]})"
                                         << QStringList{"error", "message", "response", "keyDocs",
                                                        "totalTokenCount"};
        // The input is parsed but then ignored by this record's table entry, which writes a newly
        // made record. The "{}" is there because the test parses the column for every row and
        // needs valid JSON.
        QTest::newRow("ContactUsModel") << "ContactUsModel" << "{}"
                                        << QStringList{"keyContactUsWeb", "name", "email", "topic", "message",
                                                       "turnstile_token", "source", "page_url", "submitted_at"};
        QTest::newRow("RequestFamilyZipFiles") << "RequestFamilyZipFiles" << R"({"lstZipFiles":[{}],"error":false})"
                                               << QStringList{"error", "message", "lstZipFiles"};
        QTest::newRow("RequestFamilyZipFile") << "RequestFamilyZipFile" << R"({"url":"u","zipName":"z"})"
                                              << QStringList{"zipName", "url"};
        // The record's own two keys come first and error and message last, as in ApiAuthModel.
        QTest::newRow("OTPGoogleModel") << "OTPGoogleModel"
                                        << R"({"error":false,"message":"m","totpSecret":"s","totpCodes":["c"]})"
                                        << QStringList{"totpSecret", "totpCodes", "error", "message"};
    }
    // Looks up the record, sends the JSON through fromJson and toJson, and compares the resulting
    // keys. Values are not compared, so a value lost or changed on the way goes unnoticed here.
    void writerKeyOrder()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QStringList, keys);
        const auto it = records().find(record);
        // Must come before the iterator is used, since dereferencing end() is undefined. A
        // misspelt record name fails here with that name in the message.
        QVERIFY2(it != records().end(), qPrintable(record));
        const Json written = it->second(Json::parse(json.toStdString()));
        // Guards the call to keysOf, which asks each entry for its key and so needs an object.
        QVERIFY(written.is_object());
        // Compares the lists as a whole, so a missing key, an extra key and two swapped keys each
        // fail the row.
        QCOMPARE(keysOf(written), keys);
    }
};

// No GUI is needed for reading and writing JSON, so the slots run under a QCoreApplication. The
// moc include must stay below the class, whose declaration the generated code relies on.
QTEST_GUILESS_MAIN(TestRecordKeyOrder)
#include "test_record_key_order.moc"
