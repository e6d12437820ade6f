// HB_TEST_IN_TWO_ZONES: activity-log dates move between local time and UTC.
#include <QTest>

#include "models/family_models.h"

namespace {

// Checks how user, family, filter and activity-log records travel between JSON text and model
// objects. A sample is parsed, read with a model's fromJson, written again with toJson and
// compared as text. Missing parts take defaults and values of the wrong type throw ReadError,
// while the log's own date falls back to a fixed instant. Defaults set to the current moment are
// checked by taking the time before the call and comparing against it.
Json parse(const QString &text) { return Json::parse(text.toStdString()); }
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }

// The two dates differ in form: one is UTC without milliseconds, the other has milliseconds and no
// zone. The round trip below relies on both.
const char *kFamily = R"({"keyFamily":"fam-1","defaultLanguage":"fr",)"
                      R"("members":[{"keyUser":"u1","admin":true,"isActive":true},{"keyUser":"u2","admin":true,"isActive":false}],)"
                      R"("inheritanceKey":"hash","inheritanceKeyUser":"u1",)"
                      R"("dateCreated":"2023-11-05T10:00:00Z","dateLastUpdate":"2024-01-02T03:04:05.678"})";

// Both dates already have the form toJson writes, so this record must come back letter for letter.
const char *kUser = R"({"keyUser":"u1","name":"Anne","email":"anne@example.org",)"
                    R"("avatar":{"keyImage":"a","keyImageThumbnail":"at"},"personalinfo":"likes cats",)"
                    R"("dateCreated":"2023-11-05T10:00:00.000Z","dateLastUpdate":"2024-01-02T03:04:05.678"})";

} // namespace

// The class has no fields and its tests share only the constant texts above, so each can run
// alone.
class TestFamilyModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usersAndFamiliesRoundTrip()
    {
        // Equal text also proves that toJson drops none of the sample's keys and adds none.
        QCOMPARE(dumped(UserModel::fromJson(parse(kUser)).toJson()), dumped(parse(kUser)));
        const FamilyModel f = FamilyModel::fromJson(parse(kFamily));
        QCOMPARE(f.members.size(), 2);
        // An inactive administrator reads exactly as sent.
        QVERIFY(f.members[1].admin);
        QVERIFY(!f.members[1].isActive);
        Json expected = parse(kFamily);
        // UTC dates are written with three decimals, so "10:00:00Z" returns as "10:00:00.000Z". It
        // is the one difference allowed; the date without a zone must stay without one.
        expected["dateCreated"] = "2023-11-05T10:00:00.000Z";
        QCOMPARE(dumped(f.toJson()), dumped(expected));
    }

    void missingPartsReadEmpty()
    {
        // Taken before the read, this is the lower bound for a default date. It is UTC while the
        // default is local, so the comparison has to go by instant and not by clock fields.
        const DateTime before = DateTime::nowUtc();
        const UserModel u = UserModel::fromJson(parse(R"({"keyUser":"u1"})"));
        QCOMPARE(u.avatar.keyImage, QString());
        QCOMPARE(u.avatar.keyImageThumbnail, QString());
        QVERIFY(!u.dateCreated.isUtc() && u.dateCreated >= before && u.dateCreated <= DateTime::nowUtc());
        // A null list reads as an empty one, whereas an object in its place is an error in the
        // table below.
        const FamilyModel f = FamilyModel::fromJson(parse(R"({"keyFamily":"f","members":null})"));
        QVERIFY(f.members.isEmpty());
        QCOMPARE(f.defaultLanguage, QString());
        const FilterItemModel item = FilterItemModel::fromJson(parse(R"({"type":"Pets","value":"Rex"})"));
        QCOMPARE(item.type, QStringLiteral("Pets"));
    }

    // The first column picks the model that reads the text in the second.
    void badValuesFail_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        // An empty date is an error here, although a missing one reads as the current moment.
        QTest::newRow("user empty date") << "user" << R"({"dateCreated":""})";
        QTest::newRow("user junk date") << "user" << R"({"dateLastUpdate":"soon"})";
        QTest::newRow("user avatar not object") << "user" << R"({"avatar":"a.png"})";
        QTest::newRow("user avatar key number") << "user" << R"({"avatar":{"keyImage":1}})";
        QTest::newRow("family members not array") << "family" << R"({"members":{"keyUser":"u"}})";
        QTest::newRow("family member not object") << "family" << R"({"members":["u1"]})";
        // The first membership is well formed. One bad entry has to fail the whole family instead
        // of being skipped.
        QTest::newRow("one bad membership") << "family" << R"({"members":[{"admin":true},{"admin":"true"}]})";
        QTest::newRow("family numeric date") << "family" << R"({"dateCreated":20240101})";
        QTest::newRow("member flag as string") << "member" << R"({"isActive":"false"})";
        QTest::newRow("filter value number") << "filter" << R"({"value":3})";
        QTest::newRow("key person number") << "keyPerson" << R"({"keyPerson":3})";
        QTest::newRow("log text as number") << "log" << R"({"device":7})";
        QTest::newRow("log text as object") << "log" << R"({"keyUser":{}})";
    }
    // The branches are needed because each model is a type of its own, named at compile time. The
    // last branch takes every name not matched before it, so a new kind of record needs its own
    // branch above it.
    void badValuesFail()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        // Parsed outside the macros, so the expected ReadError can come only from fromJson.
        const Json j = parse(json);
        if (record == "user")
            QVERIFY_THROWS_EXCEPTION(ReadError, UserModel::fromJson(j));
        else if (record == "family")
            QVERIFY_THROWS_EXCEPTION(ReadError, FamilyModel::fromJson(j));
        else if (record == "member")
            QVERIFY_THROWS_EXCEPTION(ReadError, FamilyMemberModel::fromJson(j));
        else if (record == "filter")
            QVERIFY_THROWS_EXCEPTION(ReadError, FilterItemModel::fromJson(j));
        else if (record == "keyPerson")
            QVERIFY_THROWS_EXCEPTION(ReadError, UserKeyPersonModel::fromJson(j));
        else
            QVERIFY_THROWS_EXCEPTION(ReadError, FamilyLogModel::fromJson(j));
    }

    // For this one date, anything that is not readable date text gives instant 0,
    // 1970-01-01T00:00:00Z, and nothing is thrown.
    void logDateReadsLeniently_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("instantMs");
        QTest::newRow("missing") << "{}" << Q_INT64_C(0);
        QTest::newRow("null") << R"({"logDate":null})" << Q_INT64_C(0);
        QTest::newRow("empty") << R"({"logDate":""})" << Q_INT64_C(0);
        QTest::newRow("junk") << R"({"logDate":"junk"})" << Q_INT64_C(0);
        // The number equals the instant of the "zulu" row in milliseconds, yet gives 0: numbers
        // are not taken as dates.
        QTest::newRow("number") << R"({"logDate":1714989600000})" << Q_INT64_C(0);
        QTest::newRow("object") << R"({"logDate":{}})" << Q_INT64_C(0);
        QTest::newRow("zulu") << R"({"logDate":"2024-05-06T10:00:00Z"})" << Q_INT64_C(1714989600000);
        // 12:00 at two hours ahead of UTC is 10:00 UTC, hence the same instant as the row above.
        QTest::newRow("offset") << R"({"logDate":"2024-05-06T12:00:00+02:00"})" << Q_INT64_C(1714989600000);
    }
    void logDateReadsLeniently()
    {
        QFETCH(QString, json);
        QFETCH(qint64, instantMs);
        const FamilyLogModel log = FamilyLogModel::fromJson(parse(json));
        // Even text in UTC is held as local time; the instant must not move with the change.
        QVERIFY(!log.logDate.isUtc());
        QCOMPARE(log.logDate.toMSecsSinceEpoch(), instantMs);
        // Written back in UTC whatever the local zone.
        const QString written = QString::fromStdString(log.toJson()["logDate"].get<std::string>());
        // The factor turns milliseconds into microseconds: 1714989600000 becomes 1714989600000000.
        QCOMPARE(written, DateTime::fromMicrosSinceEpochUtc(instantMs * 1000).toIso());
    }

    void logFromEmptyFormIsSentInUtc()
    {
        const DateTime before = DateTime::nowUtc();
        FamilyLogModel log = newFamilyLogModel();
        QVERIFY(!log.logDate.isUtc());
        QVERIFY(log.logDate >= before && log.logDate <= DateTime::nowUtc());
        log.keyFamily = "fam-1";
        log.category = "[DOC]";
        log.actionName = "[DOC_MSG01]";
        const Json j = log.toJson();
        // A new entry still sends its key, as an empty JSON string, so the dumped text is two
        // quotes.
        QCOMPARE(dumped(j["keyFamilyLog"]), QStringLiteral(R"("")"));
        const QString date = QString::fromStdString(j["logDate"].get<std::string>());
        QVERIFY2(date.endsWith('Z'), qPrintable(date));
        const auto back = DateTime::parse(date);
        QVERIFY(back);
        // Compared in microseconds, so digits lost in the written text would show up as a
        // difference.
        QCOMPARE(back->toMicrosSinceEpoch(), log.logDate.toMicrosSinceEpoch());
    }

    void emptyForms()
    {
        const DateTime before = DateTime::nowUtc();
        const UserModel u = newUserModel();
        QVERIFY(u.keyUser.isEmpty() && u.avatar.keyImage.isEmpty());
        QVERIFY(!u.dateLastUpdate.isUtc() && u.dateLastUpdate >= before);
        const FamilyModel f = newFamilyModel();
        // A new family starts with "en", while one read from JSON without a language keeps it
        // empty.
        QCOMPARE(f.defaultLanguage, QStringLiteral("en"));
        QVERIFY(f.keyFamily.isEmpty() && f.members.isEmpty() && f.inheritanceKeyUser.isEmpty());
        QVERIFY(!f.dateCreated.isUtc() && f.dateCreated >= before);
        // The exact text fixes the order of the keys as well as the defaults.
        QCOMPARE(dumped(newFamilyMemberModel().toJson()), QStringLiteral(R"({"keyUser":"","admin":false,"isActive":false})"));
        QCOMPARE(dumped(newFilterItemModel().toJson()),
                 QStringLiteral(R"({"keyFilter":"","keyFamily":"","type":"","value":""})"));
    }

    void deepCopiesAreIndependent()
    {
        const FamilyModel family = FamilyModel::fromJson(parse(kFamily));
        // Taken before the copy is touched, as the measure for the original afterwards.
        const QString before = dumped(family.toJson());
        FamilyModel copy = family.deepCopy();
        QCOMPARE(dumped(copy.toJson()), before);
        QVERIFY(copy.dateLastUpdate.identical(family.dateLastUpdate));
        // The changes reach a flag inside the list, the length of the list and a plain text; none
        // may show in the original.
        copy.members[0].admin = false;
        copy.members.append(newFamilyMemberModel());
        copy.inheritanceKey.clear();
        QCOMPARE(dumped(family.toJson()), before);

        const UserModel user = UserModel::fromJson(parse(kUser));
        UserModel userCopy = user.deepCopy();
        QCOMPARE(dumped(userCopy.toJson()), dumped(user.toJson()));
        userCopy.avatar.keyImage = "other";
        userCopy.name = "Other";
        // Comparing with the source text works because this record survives a round trip
        // unchanged.
        QCOMPARE(dumped(user.toJson()), dumped(parse(kUser)));

        const FilterItemModel item = FilterItemModel::fromJson(parse(R"({"keyFilter":"k","value":"Rex"})"));
        FilterItemModel itemCopy = item.deepCopy();
        itemCopy.value = "Max";
        QCOMPARE(item.value, QStringLiteral("Rex"));
    }
};

QTEST_GUILESS_MAIN(TestFamilyModels)
#include "test_family_models.moc"
