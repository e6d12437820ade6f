// HB_TEST_IN_TWO_ZONES: due dates and item dates are checked under UTC and Europe/Paris.
#include <QTest>

#include "models/task_models.h"

namespace {

// Checks how the task and task event records are read from JSON, written back, created empty and
// copied. Most tests push a JSON text through parse() and fromJson(), then compare the toJson()
// result as text through dumped(). Task dates are parsed on reading, so a bad one fails with
// ReadError, while dates of an event item stay as text and are parsed on request. Tests with a
// matching _data() function run once per row of its table. The two sample texts are constants, and
// each test builds its own records from them.
Json parse(const QString &text) { return Json::parse(text.toStdString()); }
// Comparing dumps makes member order and number format count too: the expected texts list members
// in the order toJson() must write them.
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }

// The \n in the description is a JSON escape, since raw strings leave it untouched. The dates mix
// local times (no Z), UTC times and one with microseconds, so a round trip has to keep all three
// forms.
const char *kTask = R"({"keyTask":"t1","keyFamily":"f1","keyDoc":"d1","title":"Pay the bill","description":"before\nFriday",)"
                    R"("picture":{"keyImage":"i","keyImageThumbnail":"it"},"listKeyPerson":["u1","u2"],)"
                    R"("dateNeedToBeDone":"2024-06-01T17:00:00.000Z","isImportant":true,"status":"INPROGRESS",)"
                    R"("workflow":[{"keyPerson":"u1","dateCreated":"2024-05-01T08:00:00.000","newStatus":"TODO","comment":""},)"
                    R"({"keyPerson":"u2","dateCreated":"2024-05-02T09:30:00.000500Z","newStatus":"INPROGRESS","comment":"on it"}],)"
                    R"("keyAuthor":"u1","dateCreated":"2024-05-01T08:00:00.000","dateLatUpdated":"2024-05-02T09:30:00.000Z"})";

// Explicit nulls for start and end must come back as null, and publishedDate has a blank instead
// of a T to show that it isn't reformatted.
const char *kEvents = R"({"keyTaskDocumentEvents":"e1","keyFamily":"f1","keyUser":"u1","keyDoc":"d1",)"
                      R"("publishedDate":"2024-05-02 10:00","error":false,"message":"ok","document_reference_date":"2024-04-30",)"
                      R"("items":[{"type":"task","title":"Pay","start":null,"end":null,"due":"2024-06-01",)"
                      R"("is_all_day":true,"needs_user_confirmation":false,)"
                      R"("date_candidates":[{"date":"2024-06-01","time":"17:00","role":"due","resolution":"explicit",)"
                      R"("confidence":0.9,"reason":"printed","source_snippet":"due 1 June"}],)"
                      R"("timezone":"Europe/Paris","persons":["Anne"],"confidence":0.75,"source_snippet":"Pay by",)"
                      R"("source_page":2}],"totalTokenCount":1234})";

// The reason serves as a label, so the sorting test can tell apart candidates of equal confidence.
TaskEventDateCandidateModel candidate(double confidence, const QString &reason)
{
    TaskEventDateCandidateModel c;
    c.confidence = confidence;
    c.reason = reason;
    return c;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named x_data() before x() to fill its
// table. The names given to QFETCH must match the column names there.
class TestTaskModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taskRoundTrips()
    {
        const TaskModel t = TaskModel::fromJson(parse(kTask));
        QVERIFY(t.dateNeedToBeDone && t.dateNeedToBeDone->isUtc());
        QCOMPARE(t.workflow.size(), 2);
        // The fraction .000500 is 0 milliseconds and 500 microseconds. The dump comparison that
        // follows also needs it written with six digits, while whole milliseconds keep three.
        QCOMPARE(t.workflow[1].dateCreated.microsecond(), 500);
        QCOMPARE(dumped(t.toJson()), dumped(parse(kTask)));
    }

    void dueDate_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written"); // JSON of "dateNeedToBeDone"
        QTest::newRow("missing") << "{}" << "null";
        QTest::newRow("null") << R"({"dateNeedToBeDone":null})" << "null";
        QTest::newRow("zulu") << R"({"dateNeedToBeDone":"2024-06-01T17:00:00Z"})" << R"("2024-06-01T17:00:00.000Z")";
        // Without a zone suffix the time stays local: seconds and milliseconds are filled in, but
        // no Z is added. A bare date likewise becomes local midnight.
        QTest::newRow("local") << R"({"dateNeedToBeDone":"2024-06-01T17:00"})" << R"("2024-06-01T17:00:00.000")";
        QTest::newRow("date only") << R"({"dateNeedToBeDone":"2024-06-01"})" << R"("2024-06-01T00:00:00.000")";
    }
    void dueDate()
    {
        QFETCH(QString, json);
        QFETCH(QString, written);
        const TaskModel t = TaskModel::fromJson(parse(json));
        // The written column holds JSON text, quotes included, so the bare word null can only mean
        // an absent date.
        QCOMPARE(t.dateNeedToBeDone.has_value(), written != "null");
        QCOMPARE(dumped(t.toJson()["dateNeedToBeDone"]), written);
        // The copy keeps the due date, or its absence, as it is.
        QCOMPARE(dumped(t.deepCopy().toJson()["dateNeedToBeDone"]), written);
    }

    void badTasksFail_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("member");
        // An empty text is not the same as an absent date: null and a missing member are accepted,
        // "" is an error.
        QTest::newRow("empty due date") << R"({"dateNeedToBeDone":""})" << "TaskModel" << "dateNeedToBeDone";
        QTest::newRow("junk due date") << R"({"dateNeedToBeDone":"next week"})" << "TaskModel" << "dateNeedToBeDone";
        QTest::newRow("numeric due date") << R"({"dateNeedToBeDone":0})" << "TaskModel" << "dateNeedToBeDone";
        QTest::newRow("empty created") << R"({"dateCreated":""})" << "TaskModel" << "dateCreated";
        QTest::newRow("junk updated") << R"({"dateLatUpdated":"x"})" << "TaskModel" << "dateLatUpdated";
        // Month 13 has the right shape but is no real date. The error names the history record
        // that failed, not the task around it.
        QTest::newRow("history date") << R"({"workflow":[{"dateCreated":"2024-13-01"}]})" << "TaskWorkflowModel"
                                      << "dateCreated";
        QTest::newRow("history not array") << R"({"workflow":{}})" << "TaskModel" << "workflow";
        QTest::newRow("important as string") << R"({"isImportant":"true"})" << "TaskModel" << "isImportant";
        // A bad element is reported under the name of its list, without a position.
        QTest::newRow("assignee not text") << R"({"listKeyPerson":["u1",null]})" << "TaskModel" << "listKeyPerson";
        QTest::newRow("picture not object") << R"({"picture":[]})" << "TaskModel" << "picture";
    }
    void badTasksFail()
    {
        QFETCH(QString, json);
        QFETCH(QString, record);
        QFETCH(QString, member);
        try {
            TaskModel::fromJson(parse(json));
            // Reached only if nothing was thrown. An exception of a type other than ReadError
            // isn't caught here and fails the test as well.
            QFAIL("read succeeded");
        } catch (const ReadError &e) {
            QCOMPARE(QString::fromLatin1(e.record()), record);
            QCOMPARE(QString::fromLatin1(e.member()), member);
        }
    }

    void emptyForms()
    {
        // Taken before any record is created, so it is a lower bound for their creation times.
        const DateTime before = DateTime::nowUtc();
        const TaskModel t = newTaskModel();
        QVERIFY(!t.dateNeedToBeDone);
        QVERIFY(t.keyTask.isEmpty() && t.listKeyPerson.isEmpty() && t.workflow.isEmpty() && !t.isImportant);
        // New dates are local, even when the zone is UTC. They are compared with UTC values as
        // moments in time: comparing clock readings would break the upper bound in Paris, where
        // local time is ahead of UTC.
        QVERIFY(!t.dateCreated.isUtc() && t.dateCreated >= before && t.dateLatUpdated <= DateTime::nowUtc());
        const Json j = t.toJson();
        QCOMPARE(dumped(j["dateNeedToBeDone"]), QStringLiteral("null"));
        QCOMPARE(dumped(j["picture"]), QStringLiteral(R"({"keyImage":"","keyImageThumbnail":""})"));

        const TaskWorkflowModel w = newTaskWorkflowModel();
        QVERIFY(w.keyPerson.isEmpty() && !w.dateCreated.isUtc() && w.dateCreated >= before);

        // Unset keys and dates are written as null, but keyDoc and message stay empty texts.
        QCOMPARE(dumped(newTaskEventModel().toJson()),
                 QStringLiteral(R"({"keyTaskDocumentEvents":null,"keyFamily":null,"keyUser":null,"keyDoc":"",)"
                                R"("publishedDate":null,"error":false,"message":"","document_reference_date":null,)"
                                R"("items":[],"totalTokenCount":0})"));
        const TaskEventItemModel item = newTaskEventItemModel();
        QCOMPARE(item.type, QStringLiteral("event"));
        QVERIFY(!item.isTask());
        QCOMPARE(dumped(item.toJson()),
                 QStringLiteral(R"({"type":"event","title":"","start":null,"end":null,"due":null,)"
                                R"("is_all_day":false,"needs_user_confirmation":false,"date_candidates":[],)"
                                R"("timezone":null,"persons":[],"confidence":0.0,"source_snippet":"","source_page":0})"));
    }

    void taskDeepCopyIsIndependent()
    {
        const TaskModel t = TaskModel::fromJson(parse(kTask));
        TaskModel copy = t.deepCopy();
        QCOMPARE(dumped(copy.toJson()), dumped(parse(kTask)));
        // Compares the date values themselves, beyond their written form.
        QVERIFY(copy.dateCreated.identical(t.dateCreated));
        // The edits below touch a nested record, both lists, an existing history entry and the
        // optional date. Anything still shared with the original would show up in the final dump.
        copy.picture.keyImage = "other";
        copy.listKeyPerson.append("u3");
        copy.workflow[0].comment = "changed";
        TaskWorkflowModel change = newTaskWorkflowModel();
        change.newStatus = "COMPLETED";
        copy.workflow.append(change);
        copy.status = "COMPLETED";
        copy.dateNeedToBeDone.reset();
        QCOMPARE(dumped(t.toJson()), dumped(parse(kTask)));
    }

    void eventResultRoundTrips()
    {
        const TaskEventModel e = TaskEventModel::fromJson(parse(kEvents));
        QCOMPARE(e.items.size(), 1);
        QCOMPARE(e.items[0].sourcePage, 2);
        QCOMPARE(e.items[0].dateCandidates[0].sourceSnippet, QStringLiteral("due 1 June"));
        // Dates of a result are texts: kept exactly as sent.
        QCOMPARE(e.publishedDate, QStringLiteral("2024-05-02 10:00"));
        // Confidence has to be held as a double: 0.9 passed through a float would be written as
        // 0.8999999761581421.
        QCOMPARE(dumped(e.toJson()), dumped(parse(kEvents)));
    }

    void emptyTextsNullOrKept()
    {
        // An empty keyUser is written as null and so doesn't round trip, while keyDoc and message
        // keep "". Candidates differ in the same way between time and date.
        const Json j = TaskEventModel::fromJson(parse(R"({"keyUser":"","keyDoc":"","message":""})")).toJson();
        QCOMPARE(dumped(j["keyUser"]), QStringLiteral("null"));
        QCOMPARE(dumped(j["keyDoc"]), QStringLiteral(R"("")"));
        QCOMPARE(dumped(j["message"]), QStringLiteral(R"("")"));
        const Json c = TaskEventDateCandidateModel::fromJson(parse(R"({"time":"","date":""})")).toJson();
        QCOMPARE(dumped(c["time"]), QStringLiteral("null"));
        QCOMPARE(dumped(c["date"]), QStringLiteral(R"("")"));
    }

    void badResultsFail_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("confidence as text") << R"({"items":[{"confidence":"0.5"}]})";
        // Whole-number members reject a number written as a fraction or with an exponent, even if
        // its value is whole, as with 2.0 here and 1e3 below.
        QTest::newRow("source page 2.0") << R"({"items":[{"source_page":2.0}]})";
        QTest::newRow("token count as text") << R"({"totalTokenCount":"12"})";
        QTest::newRow("token count 1e3") << R"({"totalTokenCount":1e3})";
        QTest::newRow("items not array") << R"({"items":{}})";
        QTest::newRow("item not object") << R"({"items":["pay"]})";
        QTest::newRow("candidates not array") << R"({"items":[{"date_candidates":"2024"}]})";
        QTest::newRow("candidate not object") << R"({"items":[{"date_candidates":[1]}]})";
        QTest::newRow("candidate confidence text") << R"({"items":[{"date_candidates":[{"confidence":"high"}]}]})";
        QTest::newRow("error as string") << R"({"error":"false"})";
        QTest::newRow("start as number") << R"({"items":[{"start":20240601}]})";
    }
    void badResultsFail()
    {
        QFETCH(QString, json);
        // One bad value at any depth shown in the table, down to a single candidate, makes the
        // whole result fail.
        QVERIFY_THROWS_EXCEPTION(ReadError, TaskEventModel::fromJson(parse(json)));
    }

    void numbersOfItems()
    {
        // The reverse of the source page rule: an integer is accepted for confidence and becomes
        // 1.0. A null page reads as 0.
        const auto item = TaskEventItemModel::fromJson(parse(R"({"confidence":1,"source_page":null})"));
        QCOMPARE(item.confidence, 1.0);
        QCOMPARE(item.sourcePage, 0);
    }

    void itemDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("parsed"); // empty: none
        QTest::newRow("empty") << "" << false << "";
        // Having a date only means that the text isn't empty. Callers must still check the parsed
        // value, which is absent here.
        QTest::newRow("not a date") << "next Friday" << true << "";
        QTest::newRow("date") << "2024-06-01" << true << "2024-06-01T00:00:00.000";
        QTest::newRow("local time") << "2024-06-01T17:30" << true << "2024-06-01T17:30:00.000";
        // An offset is converted to UTC: 17:30 at +02:00 becomes 15:30Z.
        QTest::newRow("offset") << "2024-06-01T17:30:00+02:00" << true << "2024-06-01T15:30:00.000Z";
        QTest::newRow("zulu") << "2024-06-01T17:30:00Z" << true << "2024-06-01T17:30:00.000Z";
        // The same text in a task's history throws ReadError; here it just yields no date.
        QTest::newRow("bad month") << "2024-13-01" << true << "";
    }
    void itemDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, has);
        QFETCH(QString, parsed);
        for (int which = 0; which < 3; ++which) {
            // A fresh item for each pass leaves the other two dates empty, so an accessor that
            // reads the wrong member is noticed.
            TaskEventItemModel item = newTaskEventItemModel();
            (which == 0 ? item.start : which == 1 ? item.end : item.due) = text;
            const bool hasIt = which == 0 ? item.hasStart() : which == 1 ? item.hasEnd() : item.hasDue();
            const auto date = which == 0 ? item.startDate() : which == 1 ? item.endDate() : item.dueDate();
            QCOMPARE(hasIt, has);
            // QCOMPARE treats a null QString as equal to an empty one, so "no date" matches the
            // empty column.
            QCOMPARE(date ? date->toIso() : QString(), parsed);
            const char *key = which == 0 ? "start" : which == 1 ? "end" : "due";
            // The text is written as given, not as parsed: "2024-06-01T17:30" doesn't gain
            // seconds.
            QCOMPARE(dumped(item.toJson()[key]), text.isEmpty() ? QStringLiteral("null") : dumped(Json(text.toStdString())));
        }
    }

    void isTask_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("task");
        QTest::newRow("task") << "task" << true;
        // The match is exact: neither case nor a trailing blank is forgiven.
        QTest::newRow("Task") << "Task" << false;
        QTest::newRow("task with blank") << "task " << false;
        QTest::newRow("event") << "event" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isTask()
    {
        QFETCH(QString, type);
        QFETCH(bool, task);
        TaskEventItemModel item = newTaskEventItemModel();
        item.type = type;
        QCOMPARE(item.isTask(), task);
    }

    void sortedCandidatesIsStableAndLeavesItemAlone()
    {
        TaskEventItemModel item = newTaskEventItemModel();
        // Two ties, b and d at 0.9 and c and e at 0.5, show whether equal candidates keep their
        // order.
        item.dateCandidates = {candidate(0.2, "a"), candidate(0.9, "b"), candidate(0.5, "c"), candidate(0.9, "d"),
                               candidate(0.5, "e")};
        QStringList order;
        for (const auto &c : item.sortedCandidates())
            order << c.reason;
        // Highest confidence first, ties in original order. The extra parentheses stop the macro
        // from splitting the braced list at its commas.
        QCOMPARE(order, (QStringList{"b", "d", "c", "e", "a"}));
        QStringList own;
        for (const auto &c : item.dateCandidates)
            own << c.reason;
        QCOMPARE(own, (QStringList{"a", "b", "c", "d", "e"}));
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_GUILESS_MAIN(TestTaskModels)
#include "test_task_models.moc"
