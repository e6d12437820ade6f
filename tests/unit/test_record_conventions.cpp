// HB_TEST_IN_TWO_ZONES: runs under UTC and under Europe/Paris.
#include <QTest>

#include "models/json_record.h"
#include "models/label_model.h"

namespace {

// Gives each basic reader call one member of its own, so a row of JSON can exercise a single
// conversion by itself. A member that is left out does not throw, while one of the wrong kind ends
// the read with a ReadError and no Probe is returned. The exception is lenient, which accepts even
// a plain string in place of an array.
struct Probe {
    QString t;
    bool f = false;
    qint64 w = 0;
    double r = 0;
    QStringList asIs, converted, lenient;

    static Probe fromJson(const Json &j)
    {
        // The name passed here is what ReadError::record() reports, and readingKinds compares it
        // with "Probe", so both texts have to change together.
        JsonReader rd(j, "Probe");
        Probe p;
        p.t = rd.text("t");
        p.f = rd.flag("f");
        p.w = rd.whole("w");
        p.r = rd.real("r");
        p.asIs = rd.textList("asIs");
        p.converted = rd.textListConverted("converted");
        p.lenient = rd.textListLenient("lenient");
        return p;
    }
};

// Covers records inside records: a list of LabelModel and a single one. An error in an inner
// record is expected to escape from fromJson, so a Holder is either read whole or not at all.
struct Holder {
    QList<LabelModel> items;
    LabelModel one;
    static Holder fromJson(const Json &j)
    {
        JsonReader rd(j, "Holder");
        Holder h;
        h.items = rd.list<LabelModel>("items");
        h.one = rd.nested<LabelModel>("one");
        return h;
    }
};

// One value for each date reader call that readDate can make. The rules differ in two respects:
// what a missing or null date becomes, and whether an unreadable one throws or is replaced by a
// fallback.
enum class Rule { Strict, StrictEpoch, Optional, LenientLocal, Lenient };

// Keeps three results apart: the read threw (failed), the date was allowed to be absent and was
// (none), or a date came back (value). When failed is set, value stays empty, so tests check
// failed before they dereference value.
struct DateOutcome {
    bool failed = false;
    bool none = false;
    std::optional<DateTime> value;
};

// Reads the member d under one rule and turns a ReadError into a flag, which lets a test compare
// several rules on the same JSON without a try block for each. Other exception types are not
// caught here and reach the caller.
DateOutcome readDate(const Json &j, Rule rule)
{
    DateOutcome out;
    try {
        JsonReader rd(j, "D");
        switch (rule) {
        case Rule::Strict: out.value = rd.strictDate("d"); break;
        case Rule::StrictEpoch: out.value = rd.strictDateEpochWhenMissing("d"); break;
        case Rule::Optional:
            out.value = rd.optionalStrictDate("d");
            // Only the Optional rule sets none, because an empty result is a valid answer there
            // and not an error.
            out.none = !out.value;
            break;
        case Rule::LenientLocal: out.value = rd.lenientLocalDate("d"); break;
        case Rule::Lenient: out.value = rd.lenientDate("d"); break;
        }
    } catch (const ReadError &) {
        out.failed = true;
    }
    return out;
}

} // namespace

// Each private slot is run as a test by Qt Test. A slot whose name ends in _data fills a table
// first, and the slot without that ending then runs once per row, fetching columns by the names
// given to addColumn.
class TestRecordConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingKinds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        // Compared only when the read throws, so in rows that are expected to succeed this column
        // has no effect.
        QTest::addColumn<QString>("failingMember");
        QTest::newRow("all missing") << "{}" << false << "";
        QTest::newRow("all null") << R"({"t":null,"f":null,"w":null,"r":null,"asIs":null,"converted":null})" << false << "";
        QTest::newRow("text as number") << R"({"t":5})" << true << "t";
        QTest::newRow("flag as string") << R"({"f":"true"})" << true << "f";
        QTest::newRow("flag as number") << R"({"f":1})" << true << "f";
        // A number written with a decimal point or an exponent is refused as a whole number even
        // when its value is whole: 2.0 and 1e3 both fail, while -42 passes.
        QTest::newRow("whole 2.0") << R"({"w":2.0})" << true << "w";
        QTest::newRow("whole 1e3") << R"({"w":1e3})" << true << "w";
        // This is 2^64 - 1, above the qint64 maximum of 9223372036854775807, so it must be refused
        // and not wrapped to a negative number.
        QTest::newRow("whole too large") << R"({"w":18446744073709551615})" << true << "w";
        QTest::newRow("whole negative") << R"({"w":-42})" << false << "";
        QTest::newRow("real from string") << R"({"r":"1.5"})" << true << "r";
        QTest::newRow("as-is list with number") << R"({"asIs":["a",7]})" << true << "asIs";
        QTest::newRow("as-is list not array") << R"({"asIs":"a"})" << true << "asIs";
        QTest::newRow("converted list not array") << R"({"converted":{}})" << true << "converted";
        // A string where an array belongs is accepted by the lenient list, whereas the same
        // mistake in asIs throws.
        QTest::newRow("lenient list never fails") << R"({"lenient":"x"})" << false << "";
        // Fails for the record as a whole, since an array has no members that could be read.
        QTest::newRow("not an object") << R"([1,2])" << true << "";
    }
    void readingKinds()
    {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        QFETCH(QString, failingMember);
        try {
            Probe::fromJson(Json::parse(json.toStdString()));
            // Reached only if nothing was thrown, so a row that expects a failure is caught here.
            // The catch block checks the opposite case and also that the error names the right
            // record and member.
            QVERIFY(!fails);
        } catch (const ReadError &e) {
            QVERIFY2(fails, e.what());
            QCOMPARE(QString::fromLatin1(e.record()), QStringLiteral("Probe"));
            QCOMPARE(QString::fromLatin1(e.member()), failingMember);
        }
    }

    void readingValues()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would
        // give ...992 and fail the check on w. The text with blanks around it shows that strings
        // are not trimmed, and r shows that an integer is accepted for a real.
        const auto p = Probe::fromJson(Json::parse(
            R"({"lenient":[1,true,"x",2.5],"converted":[7,"a",null],"r":2,"w":9007199254740993,"f":true,"t":" Ab "})"));
        QCOMPARE(p.t, QStringLiteral(" Ab "));
        QCOMPARE(p.f, true);
        QCOMPARE(p.w, Q_INT64_C(9007199254740993));
        QCOMPARE(p.r, 2.0);
        // The converting list turns each item into text, including null, which becomes the four
        // letters "null" and is not dropped.
        QCOMPARE(p.converted, (QStringList{"7", "a", "null"}));
        QCOMPARE(p.lenient, (QStringList{"1", "true", "x", "2.5"}));
        const auto empty = Probe::fromJson(Json::object());
        QCOMPARE(empty.t, QString());
        QVERIFY(empty.asIs.isEmpty());
    }

    // A missing member leaves a default, both for one and for the value of the first item. Any bad
    // part makes the whole read throw: an item that is no object, a wrong kind inside an item, an
    // array in place of a record, or an object in place of a list.
    void nestedAndListsFailWhole()
    {
        const auto h = Holder::fromJson(Json::parse(R"({"items":[{"code":"a"},{"code":"b","value":"B"}]})"));
        QCOMPARE(h.items.size(), 2);
        QCOMPARE(h.items[0].value, QString());
        QCOMPARE(h.one.code, QString());
        QVERIFY_THROWS_EXCEPTION(ReadError, Holder::fromJson(Json::parse(R"({"items":[{"code":"a"},5]})")));
        QVERIFY_THROWS_EXCEPTION(ReadError, Holder::fromJson(Json::parse(R"({"items":[{"code":1}]})")));
        QVERIFY_THROWS_EXCEPTION(ReadError, Holder::fromJson(Json::parse(R"({"one":[]})")));
        QVERIFY_THROWS_EXCEPTION(ReadError, Holder::fromJson(Json::parse(R"({"items":{}})")));
    }

    // Each row gives a text, the form toIso must write for it, and whether the result counts as
    // UTC. A text with Z or an offset becomes UTC, and a text without a zone stays local. The
    // fraction is written with three digits, or with six when there are microseconds below the
    // millisecond.
    void dateRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("utc");
        QTest::newRow("zulu") << "2024-05-06T10:00:00Z" << "2024-05-06T10:00:00.000Z" << true;
        QTest::newRow("local") << "2024-05-06T10:00:00" << "2024-05-06T10:00:00.000" << false;
        QTest::newRow("micro") << "2024-05-06T10:00:00.000250" << "2024-05-06T10:00:00.000250" << false;
        QTest::newRow("offset") << "2024-05-06T12:30:00+02:00" << "2024-05-06T10:30:00.000Z" << true;
        // The offset is subtracted to reach UTC: 08:00 at -01:30 is 09:30Z. In the next row, 10:00
        // at +01 is 09:00Z, with a blank allowed before the sign.
        QTest::newRow("offset hhmm") << "2024-05-06T08:00:00-0130" << "2024-05-06T09:30:00.000Z" << true;
        QTest::newRow("offset hh blank") << "2024-05-06 10:00 +01" << "2024-05-06T09:00:00.000Z" << true;
        QTest::newRow("no hyphens") << "20240506T1000" << "2024-05-06T10:00:00.000" << false;
        QTest::newRow("date only") << "2024-05-06" << "2024-05-06T00:00:00.000" << false;
        // Digits past the sixth are cut off, not rounded: ,1234567 becomes .123456. A comma and a
        // lower-case z are accepted on reading, but a point and Z are written.
        QTest::newRow("comma fraction truncated") << "2024-05-06T10:00:00,1234567z"
                                                  << "2024-05-06T10:00:00.123456Z" << true;
        QTest::newRow("six-digit year") << "+012024-01-02T03:04:05Z" << "+012024-01-02T03:04:05.000Z" << true;
        QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z" << "2024-02-29T23:59:59.999Z" << true;
        // In Paris the clocks jump from 02:00 to 03:00 that night, so 02:30 does not exist there.
        // The fields must still come back as written and must not be moved to 03:30.
        QTest::newRow("dst gap kept as written") << "2024-03-31T02:30:00" << "2024-03-31T02:30:00.000" << false;
        QTest::newRow("year 0") << "0000-06-15T12:00:00" << "0000-06-15T12:00:00.000" << false;
        QTest::newRow("year -1") << "-000001-12-31T23:00:00" << "-000001-12-31T23:00:00.000" << false;
        QTest::newRow("year -2024 zulu") << "-002024-03-01T00:00:00Z" << "-002024-03-01T00:00:00.000Z" << true;
        // A signed 64-bit count of microseconds reaches about 292,000 years either side of 1970,
        // so years of 290000 fit in both directions.
        QTest::newRow("largest years") << "+290000-12-31T00:00:00Z" << "+290000-12-31T00:00:00.000Z" << true;
        QTest::newRow("smallest years") << "-290000-01-01T00:00:00" << "-290000-01-01T00:00:00.000" << false;
    }
    void dateRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(bool, utc);
        Json j = Json::object();
        j["d"] = text.toStdString();
        // LenientLocal is left out because it converts its result to local time, so rows marked as
        // UTC would not keep their zone or their written form.
        for (Rule rule : {Rule::Strict, Rule::StrictEpoch, Rule::Optional, Rule::Lenient}) {
            const auto out = readDate(j, rule);
            QVERIFY(!out.failed);
            QVERIFY(out.value);
            QCOMPARE(out.value->toIso(), written);
            QCOMPARE(out.value->isUtc(), utc);
        }
    }

    // Every row carries d, with a value that is present but unusable. That separates these cases
    // from missingDates, where the same rules give different answers.
    void badDates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty text") << R"({"d":""})";
        QTest::newRow("junk") << R"({"d":"junk"})";
        QTest::newRow("month 13") << R"({"d":"2024-13-01"})";
        // 2023 is not a leap year, so 29 February does not exist and must not roll over to 1
        // March.
        QTest::newRow("feb 30") << R"({"d":"2023-02-29"})";
        QTest::newRow("hour 25") << R"({"d":"2024-01-01T25:00"})";
        QTest::newRow("trailing newline") << "{\"d\":\"2024-01-01\\n\"}";
        QTest::newRow("three-digit year") << R"({"d":"999-01-01"})";
        QTest::newRow("zone without time") << R"({"d":"2024-01-01Z"})";
        QTest::newRow("arabic digits") << R"({"d":"٢٠٢٤-01-01"})";
        QTest::newRow("number") << R"({"d":20240101})";
        QTest::newRow("year beyond the range") << R"({"d":"+300000-01-01T00:00:00Z"})";
        QTest::newRow("year 999999") << R"({"d":"+999999-12-31T23:59:59Z"})";
        QTest::newRow("year -999999") << R"({"d":"-999999-01-01"})";
        QTest::newRow("deep array") << R"({"d":[[[[[[[[["2024-01-01"]]]]]]]]]})";
    }
    void badDates()
    {
        QFETCH(QString, json);
        const Json j = Json::parse(json.toStdString());
        const bool isText = j["d"].is_string();
        QVERIFY(readDate(j, Rule::Strict).failed);
        // The epoch fallback of this rule applies to a missing date only; a date that is present
        // but unreadable still throws.
        QVERIFY(readDate(j, Rule::StrictEpoch).failed);
        QVERIFY(readDate(j, Rule::Optional).failed);
        const auto local = readDate(j, Rule::LenientLocal);
        QVERIFY(!local.failed);
        // Compares with identical and not by instant alone, since under UTC the local epoch and
        // the UTC epoch are the same moment.
        QVERIFY(local.value->identical(DateTime::epochLocal()));
        const auto lenient = readDate(j, Rule::Lenient);
        QVERIFY(!lenient.failed);
        QVERIFY(!lenient.value->isUtc());
        // Unreadable text is replaced by the current time, checked with a tolerance of five
        // seconds. For the rows where d is a number or an array, the time itself is not checked,
        // only that the read succeeds and gives a local value.
        QVERIFY(qAbs(lenient.value->toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 5000 || !isText);
    }

    // Missing and null must behave alike. Strict and Lenient give the current time, StrictEpoch
    // gives 1970 in UTC, LenientLocal gives 1970 in local time, and Optional gives no date at all.
    void missingDates()
    {
        for (const char *json : {"{}", R"({"d":null})"}) {
            const Json j = Json::parse(json);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const auto strict = readDate(j, Rule::Strict);
            QVERIFY(!strict.value->isUtc());
            QVERIFY(qAbs(strict.value->toMSecsSinceEpoch() - now) < 5000);
            QCOMPARE(readDate(j, Rule::StrictEpoch).value->toIso(), QStringLiteral("1970-01-01T00:00:00.000Z"));
            QVERIFY(readDate(j, Rule::Optional).none);
            QVERIFY(readDate(j, Rule::LenientLocal).value->identical(DateTime::epochLocal()));
            QVERIFY(qAbs(readDate(j, Rule::Lenient).value->toMSecsSinceEpoch() - now) < 5000);
        }
    }

    // The instant must survive while the wall clock follows the zone: 12:00Z reads as 14:00 in
    // Paris and stays 12:00 under UTC. Qt's own conversion supplies the expected text, so the test
    // holds in either zone.
    void lenientLocalConvertsToLocal()
    {
        const auto d = readDate(Json::parse(R"({"d":"2024-07-01T12:00:00Z"})"), Rule::LenientLocal);
        QVERIFY(!d.value->isUtc());
        QCOMPARE(d.value->toUtc().toIso(), QStringLiteral("2024-07-01T12:00:00.000Z"));
        QCOMPARE(d.value->toIso(), QDateTime::fromString("2024-07-01T12:00:00Z", Qt::ISODate).toLocalTime()
                                       .toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    }

    void yearsUpToZeroConvertLikeOthers()
    {
        // The local wall clock of a year <= 0 converts to the instant and back
        // unchanged, and its instant lies a whole number of days from the
        // same wall clock held as UTC (the zone offset of that date only).
        for (const char16_t *text : {u"0000-06-15T12:00:00", u"-000001-03-01T00:00:00", u"-002024-07-04T08:30:00"}) {
            const DateTime local = *DateTime::parse(text);
            QCOMPARE(local.toUtc().toLocal().toIso(), local.toIso());
            // Appending Z reads the same wall clock as UTC, so the difference from the local
            // instant is the zone offset on that date.
            const qint64 wallAsUtc = DateTime::parse(QString::fromUtf16(text) + u'Z')->toMicrosSinceEpoch();
            const qint64 shift = wallAsUtc - local.toMicrosSinceEpoch();
            // The bound is 15 hours, or 54,000,000,000 microseconds, which overflows a 32-bit int;
            // hence the qint64 factor. A calendar slip of one day would be 86,400,000,000 and
            // fail.
            QVERIFY2(qAbs(shift) <= qint64(15) * 3600 * 1000000, qPrintable(QString::fromUtf16(text)));
        }
        QVERIFY(!DateTime::fromFields(300000, 1, 1));
        QVERIFY(DateTime::fromFields(-290000, 1, 1));
    }

    void utcConversionFollowsZone()
    {
        // 2024-07-01 local summer time: UTC+2 in Paris, UTC+0 under UTC.
        const auto local = *DateTime::parse(u"2024-07-01T12:00:00");
        // Qt reports the offset in seconds, 7200 for Paris in July. The expected instant is the
        // wall clock read as UTC minus that offset, so 12:00 local becomes 10:00Z.
        const int offset = QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc();
        QCOMPARE(local.toUtc().toMicrosSinceEpoch(),
                 DateTime::parse(u"2024-07-01T12:00:00Z")->toMicrosSinceEpoch() - qint64(offset) * 1000000);
        QCOMPARE(local.toUtc().toLocal().toIso(), local.toIso());
    }

    void labelAndSettings()
    {
        const auto l = LabelModel::fromJson(Json::parse(R"({"code":"back"})"));
        QCOMPARE(l.code, QStringLiteral("back"));
        QCOMPARE(l.value, QString());
        ShareSettingModel s;
        s.language = "en";
        s.formatDate = "usa";
        // Fields that were never set are written too, here as 0, and comparing the dumped text
        // fixes the key order as well as the values.
        QCOMPARE(QString::fromStdString(s.toJson().dump()),
                 QStringLiteral(R"({"language":"en","formatDate":"usa","indexDesign":0,"indexColor":0})"));
        const auto back = ShareSettingModel::fromJson(s.toJson());
        QCOMPARE(back.language, QStringLiteral("en"));
        QCOMPARE(enumText("Status", "loading"), QStringLiteral("Status.loading"));
    }

    // A whole record's save body: the record as held, with only what is set
    // written over it; declared keys in the record's order, unknown keys
    // after them as held; a declared key the service did not send as the
    // typed writer writes it.
    void aBodyKeepsTheRecordAsHeld()
    {
        // In these raw strings \r\n is a JSON escape: parsing turns it into real line-break
        // characters and dump escapes them again, so the comparison shows that they are held
        // unchanged.
        const Json wire = Json::parse(R"({"reminder":{"at":"2026-01-02"},"status":"inprogress",)"
                                      R"("title":"Held\r\ntitle","people":["a","b","c"]})");
        // The typed values differ from the held ones on purpose of the check: title, status and
        // people must come from wire, and isImportant, absent from wire, must come from here. The
        // key order also comes from here, with reminder following as an unknown key.
        Json declared = Json::object();
        declared["title"] = "typed title";
        declared["status"] = "INPROGRESS";
        declared["people"] = Json::array({"a", "b"});
        declared["isImportant"] = false;
        RecordBody body(wire, declared);
        QCOMPARE(QString::fromStdString(body.json().dump()),
                 QStringLiteral(R"({"title":"Held\r\ntitle","status":"inprogress","people":["a","b","c"],)"
                                R"("isImportant":false,"reminder":{"at":"2026-01-02"}})"));
        // An explicit set replaces the held value of that key alone; status keeps its held
        // spelling.
        body.set("title", "Mine");
        QVERIFY(body.at("title") == Json("Mine"));
        QVERIFY(body.at("status") == Json("inprogress"));
        // A record made here is its typed writing.
        QVERIFY(RecordBody(Json(), declared).json() == declared);
    }

    // Each row applies additions and removals to the list as held, not to a list the caller once
    // saw. Items named in neither keep their place, a name already held is not added twice, and
    // removing an absent name changes nothing.
    void aPickedListTakesOnlyTheMembersPicks_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("removal keeps another's addition") << R"(["ana","ben","lea"])" << QStringList{}
                                                          << QStringList{"ben"} << R"(["ana","lea"])";
        QTest::newRow("addition appended") << R"(["ana"])" << QStringList{"ben"} << QStringList{} << R"(["ana","ben"])";
        QTest::newRow("addition already held") << R"(["ben","ana"])" << QStringList{"ben"} << QStringList{}
                                               << R"(["ben","ana"])";
        QTest::newRow("removal no longer held") << R"(["ana"])" << QStringList{} << QStringList{"ben"} << R"(["ana"])";
        QTest::newRow("null list") << "null" << QStringList{"ben"} << QStringList{} << R"(["ben"])";
        // Items that are not strings cannot match a name, so 1 and the object pass through
        // untouched while "ana" goes and "lea" is added at the end.
        QTest::newRow("odd items kept") << R"([1,"ana",{"k":"v"}])" << QStringList{"lea"} << QStringList{"ana"}
                                        << R"([1,{"k":"v"},"lea"])";
    }
    void aPickedListTakesOnlyTheMembersPicks()
    {
        QFETCH(QString, held);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QFETCH(QString, sent);
        Json wire = Json::object();
        wire["people"] = Json::parse(held.toStdString());
        Json declared = Json::object();
        // The declared list is empty, so any held name in the result must have come from wire.
        declared["people"] = Json::array();
        RecordBody body(wire, declared);
        body.pick("people", added, removed);
        QCOMPARE(QString::fromStdString(body.at("people").dump()), sent);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordConventions)
#include "test_record_conventions.moc"
