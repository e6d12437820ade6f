// HB_TEST_IN_TWO_ZONES: vault and job dates are converted between zones.
// Vault entries, jobs, conversations, contact bodies, export and
// authenticator answers: their dates, defaults and whole-read failures.
#include <QTest>

#include "models/chat_models.h"
#include "models/contact_model.h"
#include "models/export_models.h"
#include "models/job_models.h"
#include "models/otp_model.h"
#include "models/pwd_model.h"

#include <functional>
#include <map>

namespace {

// Malformed text throws here, before a reader sees it, so a row's JSON has to be well formed even
// where the record in it is wrong.
Json parse(const QString &s) { return Json::parse(s.toStdString()); }
// Throws when the member is not a JSON text, so each use also checks that the field was written as
// text and not as a number or null.
QString str(const Json &j) { return QString::fromStdString(j.get<std::string>()); }

// True for a local time less than five seconds from the clock. A UTC value fails even at the right
// instant, so this also checks the zone a default is given in. The margin leaves room for a slow
// run.
bool isNow(const DateTime &d)
{
    return !d.isUtc() && qAbs(d.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 5000;
}

// A local wall-clock time of the running zone written in UTC, as the system
// time zone rules give it.
QString localAsUtc(const char *localIso)
{
    // Without an offset in the text Qt reads it as local time, and toUTC then applies the offset
    // the zone has on that date. At two hours ahead of UTC, 12:00 gives 10:00:00.000Z; in another
    // zone the same row expects another text.
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(localIso), Qt::ISODate);
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

using Reader = std::function<void(const Json &)>;
// Maps the "record" column of the failure rows to the reader under test. The results are dropped,
// because those rows only ask whether reading throws.
const std::map<QString, Reader> &readers()
{
    // Built on the first call and handed out by reference, so the iterators from find and end in
    // separate calls belong to the same map and can be compared.
    static const std::map<QString, Reader> table = {
        {"PwdModel", [](const Json &j) { PwdModel::fromJson(j); }},
        {"JobModel", [](const Json &j) { JobModel::fromJson(j); }},
        {"ChatModel", [](const Json &j) { ChatModel::fromJson(j); }},
        {"AIResponseModel", [](const Json &j) { AIResponseModel::fromJson(j); }},
        {"RequestFamilyZipFiles", [](const Json &j) { RequestFamilyZipFiles::fromJson(j); }},
        {"OTPGoogleModel", [](const Json &j) { OTPGoogleModel::fromJson(j); }},
    };
    return table;
}

} // namespace

// Feeds small JSON texts to the records' readers and checks the fields, what toJson writes back
// and what the blank-record functions give. The rules differ between records on purpose: a date
// that cannot be read becomes the current time in a vault entry, the epoch in a job, and a failed
// read in a conversation. Expected local dates are computed from the running zone, so the tests
// hold in whichever zone they run.
class TestAppRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Where readsNow is true the expected text cannot be known beforehand, so "written" stays
    // empty and the test compares with the date the entry holds.
    void vaultDates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readsNow");
        QTest::addColumn<QString>("written");
        QTest::newRow("missing") << "{}" << true << "";
        QTest::newRow("null") << R"({"createdAt":null})" << true << "";
        QTest::newRow("unreadable") << R"({"createdAt":"yesterday"})" << true << "";
        QTest::newRow("empty text") << R"({"createdAt":""})" << true << "";
        // The fraction keeps its six digits: 250 microseconds would be lost if the date were cut
        // to milliseconds.
        QTest::newRow("zulu stays") << R"({"createdAt":"2024-05-06T10:00:00.000250Z"})" << false
                                    << "2024-05-06T10:00:00.000250Z";
        // 12:00 at two hours ahead of UTC is 10:00 in UTC, and a date without a fraction is
        // written with three digits.
        QTest::newRow("offset") << R"({"createdAt":"2024-05-06T12:00:00+02:00"})" << false
                                << "2024-05-06T10:00:00.000Z";
        // A summer and a winter date, because a zone with daylight saving has a different offset
        // for each. Using today's offset for both would fail one of the rows.
        QTest::newRow("local summer") << R"({"createdAt":"2024-07-01T12:00:00"})" << false
                                      << localAsUtc("2024-07-01T12:00:00");
        QTest::newRow("local winter") << R"({"createdAt":"2024-01-15T23:30:00"})" << false
                                      << localAsUtc("2024-01-15T23:30:00");
        // A number is read by its text form.
        QTest::newRow("number") << R"({"createdAt":20240715})" << false << localAsUtc("2024-07-15T00:00:00");
    }
    // Vault dates read leniently and are always written in UTC.
    void vaultDates()
    {
        QFETCH(QString, json);
        QFETCH(bool, readsNow);
        QFETCH(QString, written);
        const PwdModel entry = PwdModel::fromJson(parse(json));
        const Json out = entry.toJson();
        QVERIFY(str(out["createdAt"]).endsWith(u'Z'));
        QVERIFY(str(out["updatedAt"]).endsWith(u'Z'));
        // No row gives "updatedAt", so it takes the current time in each of them, whatever
        // "createdAt" holds.
        QVERIFY(isNow(entry.updatedAt));
        if (readsNow) {
            QVERIFY(isNow(entry.createdAt));
            // The entry holds the fallback in local time while the text is in UTC, so the held
            // date is converted before the two are compared.
            QCOMPARE(str(out["createdAt"]), entry.createdAt.toUtc().toIso());
        } else {
            QCOMPARE(str(out["createdAt"]), written);
        }
    }

    void vaultEntry()
    {
        // The number 5 among the users is there to be turned into text, and the "enc1:" value has
        // to come through the read unchanged. "neverShare" and "keyUser" are left out to show
        // their defaults.
        const PwdModel p = PwdModel::fromJson(parse(
            R"({"keyPwd":"p1","keyPwdType":"WIFI","lstValues":[{"code":"SSID","value":"home"},)"
            R"({"code":"PASSWORD","value":"enc1:QUJD"}],"sharedKeyUsers":["u1",5],"isFavorite":true})"));
        QCOMPARE(p.keyPwdType, QStringLiteral("WIFI"));
        QCOMPARE(p.lstValues.size(), 2);
        QCOMPARE(p.lstValues[1].value, QStringLiteral("enc1:QUJD"));
        QCOMPARE(p.sharedKeyUsers, (QStringList{"u1", "5"}));
        QCOMPARE(p.isFavorite, true);
        QCOMPARE(p.neverShare, false);
        QCOMPARE(p.keyUser, QString());

        // The shared members never fail a read.
        for (const char *shared : {R"({"sharedKeyUsers":"u1"})", R"({"sharedKeyUsers":{"a":1}})",
                                   R"({"sharedKeyUsers":7})"})
            QVERIFY(PwdModel::fromJson(Json::parse(shared)).sharedKeyUsers.isEmpty());

        // A deep copy shares nothing that an edit could reach.
        PwdModel copy = p.deepCopy();
        // The edits cover both ways into a list, changing an element in place and appending, as
        // well as a plain flag. The original is checked afterwards, since a shared list would show
        // the change there.
        copy.lstValues[0].value = "other";
        copy.lstValues.append(LabelModel{"NOTES", "n"});
        copy.sharedKeyUsers[0] = "u9";
        copy.isFavorite = false;
        QCOMPARE(p.lstValues.size(), 2);
        QCOMPARE(p.lstValues[0].value, QStringLiteral("home"));
        QCOMPARE(p.sharedKeyUsers[0], QStringLiteral("u1"));
        QCOMPARE(p.isFavorite, true);
        QVERIFY(copy.createdAt.identical(p.createdAt));
        QVERIFY(copy.updatedAt.identical(p.updatedAt));

        // A blank entry is dated with the current time, as is an entry read from an empty object.
        const PwdModel fresh = newPwdModel();
        QVERIFY(isNow(fresh.createdAt));
        QVERIFY(isNow(fresh.updatedAt));
        QVERIFY(fresh.lstValues.isEmpty());
        QCOMPARE(fresh.keyPwd, QString());
    }

    // Only "startDate" varies. Whatever is missing, of the wrong type or unreadable gives the
    // epoch, where a vault entry would take the current time.
    void jobDates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("utcWritten");
        const QString epoch = QStringLiteral("1970-01-01T00:00:00.000Z");
        QTest::newRow("missing") << "{}" << epoch;
        QTest::newRow("null") << R"({"startDate":null})" << epoch;
        QTest::newRow("empty text") << R"({"startDate":""})" << epoch;
        // A number is not read through its text here, unlike a vault date, and is not taken as
        // seconds since the epoch either: 1717000000 gives the epoch itself.
        QTest::newRow("number") << R"({"startDate":1717000000})" << epoch;
        QTest::newRow("object") << R"({"startDate":{}})" << epoch;
        QTest::newRow("unreadable") << R"({"startDate":"soon"})" << epoch;
        QTest::newRow("zulu") << R"({"startDate":"2024-07-01T12:00:00Z"})" << "2024-07-01T12:00:00.000Z";
        // 08:00 at five hours behind UTC is 13:00 in UTC.
        QTest::newRow("offset") << R"({"startDate":"2024-01-10T08:00:00-05:00"})" << "2024-01-10T13:00:00.000Z";
        QTest::newRow("local") << R"({"startDate":"2024-07-01T12:00:00"})" << localAsUtc("2024-07-01T12:00:00");
    }
    // Job and step dates read into local time, never fail, and are written in UTC.
    void jobDates()
    {
        QFETCH(QString, json);
        QFETCH(QString, utcWritten);
        // The same object is read once as a job and once as a step, since both have a "startDate"
        // that follows the same rule.
        const Json j = parse(json);
        const JobModel job = JobModel::fromJson(j);
        // Holds for the row ending in Z too: the instant is kept but the date is moved to local
        // time.
        QVERIFY(!job.startDate.isUtc());
        QCOMPARE(job.startDate.toUtc().toIso(), utcWritten);
        QCOMPARE(str(job.toJson()["startDate"]), utcWritten);
        // No row gives "endDate", so it must be the epoch held as local time, and still be written
        // in UTC.
        QVERIFY(job.endDate.identical(DateTime::epochLocal()));
        QCOMPARE(str(job.toJson()["endDate"]), QStringLiteral("1970-01-01T00:00:00.000Z"));

        const JobProgress step = JobProgress::fromJson(j);
        QVERIFY(!step.startDate.isUtc());
        QCOMPARE(str(step.toJson()["startDate"]), utcWritten);
    }

    void job()
    {
        // The first step has no "error" and the second no "startDate", so one read shows both
        // defaults inside a list.
        const JobModel job = JobModel::fromJson(parse(
            R"({"keyJob":"j1","type":"ANALYZEDOC","nbrsteps":4,"status":"S","progress":[)"
            R"({"label":"[JOB_01]","startDate":"2024-07-01T12:00:00Z"},{"error":true,"message":"m"}]})"));
        QCOMPARE(job.nbrsteps, 4);
        QCOMPARE(job.progress.size(), 2);
        QCOMPARE(job.progress[0].label, QStringLiteral("[JOB_01]"));
        QCOMPARE(job.progress[0].error, false);
        QCOMPARE(job.progress[1].error, true);
        QVERIFY(job.progress[1].startDate.identical(DateTime::epochLocal()));
        const Json written = job.toJson();
        QCOMPARE(str(written["progress"][0]["startDate"]), QStringLiteral("2024-07-01T12:00:00.000Z"));
        QCOMPARE(written["nbrsteps"].get<qint64>(), 4);

        // A new job starts with the current time in both dates, whereas a job read without dates
        // gets the epoch.
        const JobModel empty = newJobModel();
        QCOMPARE(empty.keyJob, QString());
        QCOMPARE(empty.status, QString());
        QCOMPARE(empty.nbrsteps, 0);
        QVERIFY(empty.progress.isEmpty());
        QVERIFY(isNow(empty.startDate));
        QVERIFY(isNow(empty.endDate));
    }

    void conversations()
    {
        // The second item has neither a date nor an answer: it must still be read, with an empty
        // answer and the current time.
        const ChatModel chat = ChatModel::fromJson(parse(
            R"({"keyDocAskChat":"c1","chatItems":[{"userquestion":"q","questionDate":"2024-05-06T10:00:00",)"
            R"("airesponse":{"response":"r","keyDocs":["d1",7]}},{"userquestion":"q2"}]})"));
        QCOMPARE(chat.chatItems.size(), 2);
        const ChatItemModel &first = chat.chatItems[0];
        // An answer stored in a conversation without "error" did not fail.
        QCOMPARE(first.airesponse.error, false);
        QCOMPARE(first.airesponse.keyDocs, (QStringList{"d1", "7"}));
        QCOMPARE(first.questionDate.toIso(), QStringLiteral("2024-05-06T10:00:00.000"));
        QCOMPARE(chat.chatItems[1].airesponse.response, QString());
        QVERIFY(isNow(chat.chatItems[1].questionDate));
        // Written as held: local stays local, a missing publish date is the epoch in UTC.
        const Json out = chat.toJson();
        QCOMPARE(str(out["publishedDate"]), QStringLiteral("1970-01-01T00:00:00.000Z"));
        QCOMPARE(str(out["chatItems"][0]["questionDate"]), QStringLiteral("2024-05-06T10:00:00.000"));
        // Comparing the whole text fixes the order of the keys and shows that the token count is
        // not written into a stored answer. The source 7 is written back as the text "7".
        QCOMPARE(QString::fromStdString(out["chatItems"][0]["airesponse"].dump()),
                 QStringLiteral(R"({"error":false,"message":"","response":"r","keyDocs":["d1","7"]})"));

        // A publish date in UTC stays in UTC, unlike a job date, which is moved to local time on
        // reading.
        const ChatModel zulu = ChatModel::fromJson(parse(R"({"publishedDate":"2024-05-06T10:00:00Z"})"));
        QCOMPARE(str(zulu.toJson()["publishedDate"]), QStringLiteral("2024-05-06T10:00:00.000Z"));
    }

    void askAnswer()
    {
        // The reply to a question without "error" failed.
        const AIResponseModel missing = AIResponseModel::fromJson(parse(R"({"response":"r"})"));
        QCOMPARE(missing.error, true);
        QCOMPARE(missing.response, QStringLiteral("r"));
        // Failure is the default for a reply, so "error" has to be given as false for the answer
        // to count as a success.
        const AIResponseModel ok = AIResponseModel::fromJson(
            parse(R"({"error":false,"keyDocs":["a","b"],"totalTokenCount":1234})"));
        QCOMPARE(ok.error, false);
        QCOMPARE(ok.keyDocs, (QStringList{"a", "b"}));
        QCOMPARE(ok.totalTokenCount, 1234);
        // The blank answer also counts as failed until a reply says otherwise.
        const AIResponseModel empty = newAIResponseModel();
        QCOMPARE(empty.error, true);
        QCOMPARE(empty.message, QString());
        QVERIFY(empty.keyDocs.isEmpty());
        QCOMPARE(empty.totalTokenCount, 0);
    }

    void authenticatorAnswer()
    {
        // The message is kept as the code it came as; reading does not translate it.
        const OTPGoogleModel refused = OTPGoogleModel::fromJson(parse(R"({"error":false,"message":"[MSG080]"})"));
        QCOMPARE(refused.error, false);
        QCOMPARE(refused.message, QStringLiteral("[MSG080]"));
        QCOMPARE(refused.totpSecret, QString());
        QVERIFY(refused.totpCodes.isEmpty());
        // Without "error" the answer counts as failed, yet the secret is still read.
        const OTPGoogleModel secretOnly = OTPGoogleModel::fromJson(parse(R"({"totpSecret":"JBSWY3DP"})"));
        QCOMPARE(secretOnly.error, true);
        QCOMPARE(secretOnly.totpSecret, QStringLiteral("JBSWY3DP"));
        const OTPGoogleModel codes = OTPGoogleModel::fromJson(parse(R"({"totpCodes":["AAAA-BBBB","CCCC-DDDD"]})"));
        QCOMPARE(codes.totpCodes, (QStringList{"AAAA-BBBB", "CCCC-DDDD"}));
        // The blank record starts without an error, the opposite of what a reply lacking "error"
        // gives.
        const OTPGoogleModel empty = newOTPGoogleModel();
        QCOMPARE(empty.error, false);
        QCOMPARE(empty.totpSecret, QString());
        QVERIFY(empty.totpCodes.isEmpty());
    }

    void exportAnswer()
    {
        // A reply lacking "error" counts as failed, and a missing list of archives is an empty
        // list, not a failed read.
        const RequestFamilyZipFiles none = RequestFamilyZipFiles::fromJson(parse(R"({"message":"[MSG155]"})"));
        QCOMPARE(none.error, true);
        QVERIFY(none.lstZipFiles.isEmpty());
        const RequestFamilyZipFiles ready = RequestFamilyZipFiles::fromJson(
            parse(R"({"error":false,"lstZipFiles":[{"zipName":"a.zip","url":"u1"},{"zipName":"b.zip"}]})"));
        QCOMPARE(ready.error, false);
        QCOMPARE(ready.lstZipFiles.size(), 2);
        QCOMPARE(ready.lstZipFiles[1].zipName, QStringLiteral("b.zip"));
        QCOMPARE(ready.lstZipFiles[1].url, QString());
        QCOMPARE(newRequestFamilyZipFiles().error, true);
        QVERIFY(newRequestFamilyZipFiles().lstZipFiles.isEmpty());

        // Takes the bare list, without the object that surrounds it in the answer above. Members
        // left out of an archive are empty texts.
        const auto list = RequestFamilyZipFile::listFromJson(parse(R"([{"zipName":"a"},{"url":"u"}])"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].zipName, QStringLiteral("a"));
        QCOMPARE(list[1].url, QStringLiteral("u"));
        QVERIFY(RequestFamilyZipFile::listFromJson(Json::array()).isEmpty());
        // One bad element fails the whole list: the good archive before it is not returned.
        QVERIFY_THROWS_EXCEPTION(ReadError, RequestFamilyZipFile::listFromJson(parse(R"([{"zipName":"a"},"b"])")));
        QVERIFY_THROWS_EXCEPTION(ReadError, RequestFamilyZipFile::listFromJson(parse(R"([{"url":3}])")));
        // A single archive is not taken as a list of one.
        QVERIFY_THROWS_EXCEPTION(ReadError, RequestFamilyZipFile::listFromJson(parse(R"({"zipName":"a"})")));
    }

    void contactBody()
    {
        // Taken before the form is made, so that the creation time can be held between this and a
        // later reading of the clock.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        ContactUsModel form = newContactUsModel();
        form.name = "Ann";
        form.topic = "appguestpage";
        const Json out = form.toJson();
        QCOMPARE(str(out["turnstile_token"]), QString());
        QCOMPARE(str(out["page_url"]), QString());
        QCOMPARE(str(out["keyContactUsWeb"]), QString());
        QCOMPARE(str(out["name"]), QStringLiteral("Ann"));
        // Its creation time as local text without a zone.
        const QString at = str(out["submitted_at"]);
        const auto parsed = DateTime::parse(at);
        QVERIFY(parsed);
        QVERIFY(!parsed->isUtc());
        // Parsing the text and writing it again must give the same text, so the format loses
        // nothing the parser reads.
        QCOMPARE(parsed->toIso(), at);
        // One millisecond of slack at the lower end; the upper end is the clock after the form was
        // written.
        QVERIFY(parsed->toMSecsSinceEpoch() >= before - 1);
        QVERIFY(parsed->toMSecsSinceEpoch() <= QDateTime::currentMSecsSinceEpoch());
        // No member may be a number, a flag or null, including those the form left unset. The key
        // is given as the message so that a failure names it.
        for (auto it = out.begin(); it != out.end(); ++it)
            QVERIFY2(it->is_string(), it.key().c_str());
    }

    // Each row puts a value of the wrong type or form in one place, at the top or deep in a nested
    // list, and expects the read to give no record at all.
    void wrongTypeFailsWholeRead_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::newRow("vault: values not a list") << "PwdModel" << R"({"lstValues":{"code":"A"}})";
        QTest::newRow("vault: value not an object") << "PwdModel" << R"({"lstValues":[{"code":"A"},"B"]})";
        QTest::newRow("vault: value code a number") << "PwdModel" << R"({"lstValues":[{"code":1}]})";
        QTest::newRow("vault: favourite as text") << "PwdModel" << R"({"isFavorite":"true"})";
        // A whole value is not enough: JSON text with a decimal point is a floating-point number,
        // so 2.0 is refused where 2 would be read.
        QTest::newRow("job: steps 2.0") << "JobModel" << R"({"nbrsteps":2.0})";
        QTest::newRow("job: steps as text") << "JobModel" << R"({"nbrsteps":"3"})";
        QTest::newRow("job: progress not a list") << "JobModel" << R"({"progress":{}})";
        // The empty step is valid and takes its defaults; the second one fails the job.
        QTest::newRow("job: bad step") << "JobModel" << R"({"progress":[{},{"error":"no"}]})";
        QTest::newRow("chat: bad publish date") << "ChatModel" << R"({"publishedDate":"06/05/2024"})";
        // An empty text is an unreadable date and fails, while a missing publish date gives the
        // epoch.
        QTest::newRow("chat: empty publish date") << "ChatModel" << R"({"publishedDate":""})";
        QTest::newRow("chat: publish date number") << "ChatModel" << R"({"publishedDate":0})";
        QTest::newRow("chat: bad question date") << "ChatModel" << R"({"chatItems":[{"questionDate":"x"}]})";
        QTest::newRow("chat: items not a list") << "ChatModel" << R"({"chatItems":"q"})";
        QTest::newRow("chat: answer not an object") << "ChatModel" << R"({"chatItems":[{"airesponse":"r"}]})";
        QTest::newRow("chat: answer sources not a list") << "ChatModel"
                                                         << R"({"chatItems":[{"airesponse":{"keyDocs":"d"}}]})";
        QTest::newRow("ask: tokens 1.5") << "AIResponseModel" << R"({"totalTokenCount":1.5})";
        // A direct reply is strict about its sources. In a stored conversation the same list turns
        // a number into text.
        QTest::newRow("ask: source not text") << "AIResponseModel" << R"({"keyDocs":["a",1]})";
        QTest::newRow("export: archives not a list") << "RequestFamilyZipFiles" << R"({"lstZipFiles":"a.zip"})";
        QTest::newRow("export: archive not an object") << "RequestFamilyZipFiles" << R"({"lstZipFiles":["a.zip"]})";
        QTest::newRow("export: error as text") << "RequestFamilyZipFiles" << R"({"error":"true"})";
        QTest::newRow("otp: codes not a list") << "OTPGoogleModel" << R"({"totpCodes":"a"})";
        QTest::newRow("otp: secret a number") << "OTPGoogleModel" << R"({"totpSecret":123456})";
    }
    void wrongTypeFailsWholeRead()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        const auto it = readers().find(record);
        // Catches a record name with no entry in the table before the iterator is used.
        QVERIFY(it != readers().end());
        // Only a ReadError passes. Another type of exception, such as one from malformed JSON in
        // the row, fails the test.
        QVERIFY_THROWS_EXCEPTION(ReadError, it->second(parse(json)));
    }
};

QTEST_GUILESS_MAIN(TestAppRecords)
#include "test_app_records.moc"
