// HB_TEST_IN_TWO_ZONES: date display depends on the local zone.
#include <QSet>
#include <QTest>

#include "helpers/helpers.h"
#include "helpers/secure_random.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"

namespace {

// Checks the free helper functions: date display and reading, document type keys, text lists,
// random keys and numbers, colours, and the validators for email, name and password. Slots carry
// the names of the functions they test, so calls start with "::" to reach the function and not the
// slot. Most run over a table filled by the slot ending in _data. Date expectations depend on the
// zone of the run, told apart by inParis. The data store is shared by the whole process, so the
// test that changes its date format resets it before and after.
DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // The result is dereferenced without a check, so the fields must make a real date and time.
    return *DateTime::fromFields(y, mo, d, h, mi, s, 0, false);
}

// The tables know two zones: a TZ of Europe/Paris, and anything else, for which the expected
// values are those of UTC.
bool inParis() { return qgetenv("TZ") == "Europe/Paris"; }

// "Now" as parseDate gives it: local, and within the test's own span.
void verifyIsNow(const DateTime &d, const DateTime &before)
{
    // A failed QVERIFY returns from this helper only; the failure is recorded and the calling test
    // goes on.
    QVERIFY(!d.isUtc());
    QVERIFY(d >= before);
    // The upper bound is read after the call, so the value lies between two readings of the clock.
    QVERIFY(d <= DateTime::nowLocal());
}

} // namespace

class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    // The time is shown unless hour and minute, in local time, are both zero. Only "usa" puts the
    // month first.
    void formatDate_data()
    {
        QTest::addColumn<DateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        const DateTime afternoon = local(2025, 4, 3, 14, 5);
        QTest::newRow("usa with time") << afternoon << "usa" << "04/03/2025 14:05";
        QTest::newRow("eu with time") << afternoon << "eu" << "03/04/2025 14:05";
        // An empty format is not an error and reads like "eu".
        QTest::newRow("any other format is day first") << afternoon << "" << "03/04/2025 14:05";
        QTest::newRow("midnight usa") << local(2025, 4, 3) << "usa" << "04/03/2025";
        QTest::newRow("midnight eu") << local(2025, 4, 3) << "eu" << "03/04/2025";
        // 00:00:59 still counts as midnight, so only the date is shown.
        QTest::newRow("seconds are not looked at") << local(2025, 4, 3, 0, 0, 59) << "usa" << "04/03/2025";
        QTest::newRow("one minute past") << local(2025, 12, 31, 0, 1) << "eu" << "31/12/2025 00:01";
        QTest::newRow("noon") << local(2025, 1, 9, 12, 0) << "usa" << "01/09/2025 12:00";
        // The year is filled up to four digits: 987 becomes 0987.
        QTest::newRow("small year padded") << local(987, 6, 7, 8, 9) << "eu" << "07/06/0987 08:09";

        // A UTC value is shown in local time: 22:00 UTC on 3 April is
        // midnight of 4 April in Paris (summer time), so no time is shown there.
        const DateTime utc = *DateTime::parse(u"2025-04-03T22:00:00Z");
        QTest::newRow("utc usa") << utc << "usa" << (inParis() ? "04/04/2025" : "04/03/2025 22:00");
        QTest::newRow("utc eu") << utc << "eu" << (inParis() ? "04/04/2025" : "03/04/2025 22:00");
        const DateTime utcMidnight = *DateTime::parse(u"2025-01-15T00:00:00Z");
        // The reverse of the rows above: midnight in UTC is 01:00 in Paris in winter, so there the
        // time appears.
        QTest::newRow("utc midnight") << utcMidnight << "eu" << (inParis() ? "15/01/2025 01:00" : "15/01/2025");
    }

    void formatDate()
    {
        QFETCH(DateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(::formatDate(value, format), expected);
    }

    void formatDateOnly()
    {
        const DateTime v = local(2025, 4, 3, 14, 5);
        QCOMPARE(::formatDateOnly(v, QStringLiteral("usa")), QStringLiteral("04/03/2025"));
        QCOMPARE(::formatDateOnly(v, QStringLiteral("eu")), QStringLiteral("03/04/2025"));
        // 23:30 UTC is 01:30 on 4 April in Paris, so the day changes although no time is shown.
        const DateTime utc = *DateTime::parse(u"2025-04-03T23:30:00Z");
        QCOMPARE(::formatDateOnly(utc, QStringLiteral("usa")),
                 inParis() ? QStringLiteral("04/04/2025") : QStringLiteral("04/03/2025"));
    }

    // With no format argument both functions ask the store, and must follow a change at the next
    // call.
    void formatReadsTheStoresDateFormat()
    {
        // After a reset the store gives the month-first format, which the first two comparisons
        // need whatever ran before.
        MemoryDataProvider::resetForTests();
        const DateTime v = local(2025, 4, 3, 14, 5);
        QCOMPARE(::formatDate(v), QStringLiteral("04/03/2025 14:05"));
        QCOMPARE(::formatDateOnly(v), QStringLiteral("04/03/2025"));
        MemoryDataProvider::instance().setDateFormat(QStringLiteral("eu"));
        QCOMPARE(::formatDate(v), QStringLiteral("03/04/2025 14:05"));
        QCOMPARE(::formatDateOnly(v), QStringLiteral("03/04/2025"));
        // Keeps "eu" from reaching later tests.
        MemoryDataProvider::resetForTests();
    }

    // The user's own type wins over the found one; the result is trimmed and in lower case.
    void docTypeKey_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("key");
        QTest::newRow("user type wins") << " Receipt " << "Invoice" << "receipt";
        // A type of blanks counts as none, so the found type is used. Only outer blanks go: " Tax
        // Form " becomes "tax form".
        QTest::newRow("blank user type") << "   " << " Tax Form " << "tax form";
        QTest::newRow("neither") << "" << "" << "";
        QTest::newRow("unknown stays") << "" << "UNKNOWN" << "unknown";
    }

    void docTypeKey()
    {
        QFETCH(QString, user);
        QFETCH(QString, found);
        QFETCH(QString, key);
        DocModel d = newDocModel();
        d.userTypeDocument = user;
        d.grokTypeDocument = found;
        QCOMPARE(::docTypeKey(d), key);
    }

    // Input that is no readable date text gives the current local time and never an exception.
    // Readable text keeps its kind: UTC with a Z, local without.
    void parseDate()
    {
        const DateTime before = DateTime::nowLocal();
        verifyIsNow(::parseDate(), before);
        verifyIsNow(::parseDate(Json(nullptr)), before);
        verifyIsNow(::parseDate(Json("")), before);
        // A number is not taken as a timestamp.
        verifyIsNow(::parseDate(Json(42)), before);
        verifyIsNow(::parseDate(Json("not a date")), before);
        verifyIsNow(::parseDate(Json::object({{"a", 1}})), before);

        const DateTime z = ::parseDate(Json("2025-01-31T10:00:00Z"));
        QVERIFY(z.isUtc());
        // UTC text gains its three decimals, while the local value below keeps all six digits and
        // gets no zone mark.
        QCOMPARE(z.toIso(), QStringLiteral("2025-01-31T10:00:00.000Z"));

        const DateTime l = ::parseDate(Json("2025-01-31T10:00:00.123456"));
        QVERIFY(!l.isUtc());
        QCOMPARE(l.toIso(), QStringLiteral("2025-01-31T10:00:00.123456"));
    }

    // Array items turn into text: strings lose their quotes, and null becomes the word "null".
    // Anything but an array gives an empty list.
    void stringList()
    {
        QCOMPARE(::stringList(Json::parse(R"([7, "a", null, true, 1.5])")),
                 QStringList({"7", "a", "null", "true", "1.5"}));
        QCOMPARE(::stringList(Json::array()), QStringList());
        QCOMPARE(::stringList(Json::parse(R"({"a": [1]})")), QStringList());
        // A single text is not split at its commas.
        QCOMPARE(::stringList(Json("a,b")), QStringList());
        QCOMPARE(::stringList(), QStringList());
    }

    void generateKey()
    {
        // A version 4 UUID has 4 as its 13th hex digit and 8, 9, a or b as its 17th. The pattern
        // is static, so it is built once and not per call.
        static const QRegularExpression uuid4(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString k = ::generateKey();
            QVERIFY2(uuid4.match(k).hasMatch(), qPrintable(k));
            seen.insert(k);
        }
        // A set drops duplicates, so 200 entries mean that no key came twice.
        QCOMPARE(seen.size(), 200);
    }

    void secureRandomBelow()
    {
        // A range of one leaves 0 as the only possible answer.
        QCOMPARE(secure_random::below(1), 0u);
        QCOMPARE(secure_random::bytes(0).size(), 0);
        QCOMPARE(secure_random::bytes(13).size(), 13);
        // Every value of a small, non-power-of-two range turns up, and none
        // outside it.
        QList<int> counts(7, 0);
        for (int i = 0; i < 7000; ++i) {
            const quint32 v = secure_random::below(7);
            // Checked before the value is used as an index; a failure leaves the test before the
            // list is read out of range.
            QVERIFY(v < 7);
            ++counts[int(v)];
        }
        // 7000 draws over 7 values average 1000 each with a standard deviation near 29, so limits
        // 300 away practically never fail by chance.
        for (int c : counts)
            QVERIFY2(c > 700 && c < 1300, qPrintable(QString::number(c)));
    }

    void colorWithOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        // Alpha is opacity times 255: 0.8 gives 204.
        QTest::newRow("0.8") << 0.8 << 204;
        QTest::newRow("0.6") << 0.6 << 153;
        QTest::newRow("0.4") << 0.4 << 102;
        QTest::newRow("1") << 1.0 << 255;
        QTest::newRow("0") << 0.0 << 0;
    }

    void colorWithOpacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        // The colour's own alpha, 0x80, is replaced and not multiplied, or opacity 1 could not
        // give 255. The other bytes 0x11, 0x22 and 0x33 are 17, 34 and 51.
        const QColor c = ::colorWithOpacity(0x80112233u, opacity);
        QCOMPARE(c.alpha(), alpha);
        QCOMPARE(c.red(), 17);
        QCOMPARE(c.green(), 34);
        QCOMPARE(c.blue(), 51);
    }

    void isValidEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "jo.doe+home@mail-box.org" << true;
        // Four characters after the at sign are enough even without a dot; the rows below show
        // that three are not.
        QTest::newRow("domain without a dot") << "ab@cdef" << true;
        QTest::newRow("space before final letters") << "a@bb com" << true;
        QTest::newRow("second at sign before final letters") << "a@bb@com" << true;
        QTest::newRow("domain too short") << "a@b.c" << false;
        QTest::newRow("three-character domain") << "a@bcd" << false;
        QTest::newRow("final run of one letter") << "a@bcd.e" << false;
        QTest::newRow("final run not letters") << "a@bcd.e1" << false;
        QTest::newRow("no at sign") << "ab.cdef.com" << false;
        QTest::newRow("bad local character") << "a!b@cdef.com" << false;
        QTest::newRow("space in local part") << "a b@cdef.com" << false;
        QTest::newRow("empty") << "" << false;
        // In a regular expression "$" also matches before a final line break, so this row needs a
        // stricter end.
        QTest::newRow("final line break") << "a@b.com\n" << false;
        QTest::newRow("leading line break") << "\na@b.com" << false;
        // The reserved domain is refused in any letter case, but only as the whole domain: a
        // subdomain and a longer name ending in it both pass.
        QTest::newRow("reserved domain, mixed case") << "Jo@EXAMPLE.com" << false;
        QTest::newRow("reserved domain") << "jo@example.com" << false;
        QTest::newRow("subdomain of the reserved domain") << "jo@mail.example.com" << true;
        QTest::newRow("reserved domain as a longer name") << "jo@myexample.com" << true;
    }

    void isValidEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(::isValidEmail(text), valid);
    }

    // Characters are code points: a letter outside the Basic Multilingual
    // Plane (two UTF-16 units) counts once.
    void isNameTooLong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tooLong");
        const QString gothic = QString::fromUcs4(U"\U00010330"); // one letter, two UTF-16 units
        QTest::newRow("empty") << QString() << false;
        // The limit itself is allowed: 100 passes and 101 is too long.
        QTest::newRow("100 letters") << QString(100, u'a') << false;
        QTest::newRow("101 letters") << QString(101, u'a') << true;
        QTest::newRow("10000 letters") << QString(10000, u'a') << true;
        QTest::newRow("100 accented letters") << QString(100, QChar(0xE9)) << false;
        // 200 UTF-16 units but 100 letters, so a check on the plain string size would get this row
        // wrong.
        QTest::newRow("100 letters of two units") << gothic.repeated(100) << false;
        QTest::newRow("101 letters of two units") << gothic.repeated(101) << true;
        QTest::newRow("99 letters and one of two units") << QString(99, u'a') + gothic << false;
    }

    void isNameTooLong()
    {
        QFETCH(QString, text);
        QFETCH(bool, tooLong);
        QCOMPARE(::isNameTooLong(text), tooLong);
    }

    // A password needs eight characters and at least one ASCII upper-case letter, lower-case
    // letter, digit and listed special character.
    void isValidPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all four classes") << "Abcdef1!" << true;
        QTest::newRow("seven characters") << "Abcde1!" << false;
        QTest::newRow("no special") << "Abcdefg1" << false;
        // A character outside the list does no harm, it just doesn't count: with a "!" added, the
        // next row passes.
        QTest::newRow("tilde is not special") << "Abcdefg1~" << false;
        QTest::newRow("tilde and exclamation") << "Abcdefg1~!" << true;
        QTest::newRow("hyphen") << "Abcdefg1-" << true;
        QTest::newRow("backslash") << "Abcdefg1\\" << false;
        QTest::newRow("space") << "Abcdefg1 " << false;
        QTest::newRow("no upper") << "abcdef1!" << false;
        QTest::newRow("no lower") << "ABCDEF1!" << false;
        QTest::newRow("no digit") << "Abcdefg!" << false;
        // Long enough, and with lower case, a digit and a special character; the sole capital is
        // accented, so the upper-case class is missing.
        QTest::newRow("accented letters do not count") << QString::fromUtf8("Ébcdéf1!") << false;
        QTest::newRow("non-ASCII digit does not count") << QString::fromUtf8("Abcdefg١!") << false;
    }

    void isValidPassword()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(::isValidPassword(text), valid);
    }

    void everySpecialCharacterCounts()
    {
        // "Abcdefg1" already meets the length and the three other classes, so the result hangs on
        // the added character alone.
        for (const QChar c : QStringLiteral("!@#$%^&*()_+={}[]|;:,.<>?-"))
            QVERIFY2(::isValidPassword(QStringLiteral("Abcdefg1") + c), qPrintable(QString(c)));
        for (const QChar c : QStringLiteral("~'\"/\\` "))
            QVERIFY2(!::isValidPassword(QStringLiteral("Abcdefg1") + c), qPrintable(QString(c)));
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "test_helpers.moc"
