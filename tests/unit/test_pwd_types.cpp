/*
 * Checks the table of vault entry types and the rules its fields carry: lookup by code, display
 * order, the hidden and encrypted flags, validation of a typed value and the length of a generated
 * password. The tests read the one shared table, mostly through findPwdType() and the fieldOf()
 * helper. The sorting test changes a copy of a type, so no test depends on another. Much of the
 * expected data is written out in full, so a change to the table has to be made here too.
 */
#include <QTest>

#include "models/pwd_types.h"

// Lets PwdCheck be a column of a test table, whose cells go through Qt's meta-type system. The
// macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(PwdCheck)

namespace {

// Finds a field that the test takes for granted. A wrong code or key stops the run with a message
// naming it, instead of dereferencing null. The reference points into the shared table, so it
// stays valid after the return.
const PwdField &fieldOf(const QString &type, const QString &key)
{
    const PwdType *t = findPwdType(type);
    if (!t)
        qFatal("no type %s", qPrintable(type));
    const PwdField *f = t->field(key);
    if (!f)
        qFatal("no field %s in %s", qPrintable(key), qPrintable(type));
    return *f;
}

// Reduces fields to their keys, so an order can be compared as one list and a failure shows the
// differing key.
QStringList keysOf(const QList<PwdField> &fields)
{
    QStringList out;
    for (const PwdField &f : fields)
        out << f.key;
    return out;
}

} // namespace

// Table tests pair a _data slot with the slot that reads its columns; the others walk the type
// table directly.
class TestPwdTypes : public QObject {
    Q_OBJECT

private slots:
    void typesInDisplayOrder()
    {
        QStringList codes;
        for (const PwdType &t : pwdTypes())
            codes << t.code;
        QCOMPARE(codes, QStringList({"website", "bank_card", "bank_account", "device", "wifi", "email",
                                     "physical_code", "secure_note"}));
        QCOMPARE(findPwdType("wifi")->name, QStringLiteral("Wi-Fi"));
        QCOMPARE(findPwdType("wifi")->color, 0xFFF59E0Bu);
        // Lookup is case-sensitive, and an unknown or empty code gives null, which callers have to
        // check.
        QVERIFY(!findPwdType("WIFI"));
        QVERIFY(!findPwdType(""));
        // Built once: the same table every time.
        QCOMPARE(&pwdTypes(), &pwdTypes());
    }

    // One row per type, with its keys in the order shown to the member, not necessarily the order
    // in which the table lists them.
    void fieldOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("website") << "website"
                                 << QStringList{"URL", "LOGIN", "USERNAME", "PASSWORD", "TOTP_KEY", "BACKUP_CODES",
                                                "NOTES"};
        QTest::newRow("bank_card") << "bank_card"
                                   << QStringList{"BANK", "CARD_BRAND", "HOLDER", "LAST4", "CARD_NUMBER", "EXPIRY",
                                                  "CVV", "PIN", "LOST_PHONE", "NOTES"};
        QTest::newRow("bank_account") << "bank_account"
                                      << QStringList{"BANK", "ACCOUNT_TYPE", "URL", "LOGIN", "PASSWORD",
                                                     "SECURITY_CODE", "ROUTING_NUMBER", "ACCOUNT_NUMBER", "IBAN",
                                                     "ADVISOR_NAME", "ADVISOR_PHONE", "NOTES"};
        QTest::newRow("device") << "device"
                                << QStringList{"DEVICE_TYPE", "MODEL", "OWNER", "UNLOCK_CODE", "SIM_PIN", "SIM_PUK",
                                               "LINKED_ACCOUNT", "SERIAL", "NOTES"};
        QTest::newRow("wifi") << "wifi"
                              << QStringList{"SSID", "PASSWORD", "SECURITY", "LOCATION", "ROUTER_ADMIN", "NOTES"};
        QTest::newRow("email") << "email"
                               << QStringList{"PROVIDER", "EMAIL", "PASSWORD", "RECOVERY_EMAIL", "RECOVERY_PHONE",
                                              "TOTP_KEY", "BACKUP_CODES", "NOTES"};
        QTest::newRow("physical_code") << "physical_code"
                                       << QStringList{"KIND", "LOCATION", "CODE", "DURESS_CODE", "INSTRUCTIONS",
                                                      "COMPANY", "COMPANY_PHONE", "NOTES"};
        QTest::newRow("secure_note") << "secure_note" << QStringList{"TITLE", "CONTENT"};
    }

    void fieldOrder()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        const PwdType *t = findPwdType(type);
        QVERIFY(t);
        // QCOMPARE on the whole list also fails when a field is added or removed, not just when
        // two change places.
        QCOMPARE(keysOf(t->sortedFields()), keys);
        // Keys are unique within a type.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }

    void sortIsStableOnEqualOrders()
    {
        // A copy, because the reversal below must not reach the shared table.
        PwdType t = *findPwdType("website");
        // Reversing the table puts USERNAME before LOGIN; both have order 2
        // and must keep the (new) table order.
        std::reverse(t.fields.begin(), t.fields.end());
        // The remaining fields return to their usual places through their order numbers. Just the
        // tied pair changes: USERNAME now precedes LOGIN.
        QCOMPARE(keysOf(t.sortedFields()),
                 QStringList({"URL", "USERNAME", "LOGIN", "PASSWORD", "TOTP_KEY", "BACKUP_CODES", "NOTES"}));
    }

    // A key means something only together with its type: LOGIN is a plain email address for a
    // website but an encrypted user name for a bank account. Code that looks at the key alone
    // would treat one of them wrongly.
    void sameKeyDifferentLabels()
    {
        QCOMPARE(fieldOf("website", "LOGIN").label, QStringLiteral("Email"));
        QCOMPARE(fieldOf("bank_account", "LOGIN").label, QStringLiteral("Username"));
        QVERIFY(!fieldOf("website", "LOGIN").encrypted);
        QVERIFY(fieldOf("bank_account", "LOGIN").encrypted);
    }

    void flagsAcrossTheTable()
    {
        // Counts the NOTES fields met, so that the checks inside the condition cannot be skipped
        // silently if the key were renamed.
        int notes = 0;
        for (const PwdType &t : pwdTypes()) {
            for (const PwdField &f : t.fields) {
                // Every hidden value is also encrypted.
                if (f.hidden)
                    QVERIFY2(f.encrypted, qPrintable(t.code + "/" + f.key));
                // Options belong to choice fields only, which have neither
                // lengths nor a pattern.
                QCOMPARE(f.kind == pwdkind::select, !f.options.isEmpty());
                // A choice is never measured or matched, so limits on such a field would have no
                // effect.
                if (f.kind == pwdkind::select)
                    QVERIFY(!f.minLength && !f.maxLength && f.pattern.isEmpty());
                if (f.key == "NOTES") {
                    ++notes;
                    // Notes are encrypted in each type that has them, except for websites.
                    QCOMPARE(f.encrypted, t.code != "website");
                    QVERIFY(!f.copyable);
                }
            }
        }
        // Eight types, of which secure_note has no NOTES field.
        QCOMPARE(notes, 7);
        // Encrypted but shown.
        for (const auto &[type, key] : {std::pair{"bank_card", "HOLDER"}, {"bank_account", "ROUTING_NUMBER"},
                                        {"secure_note", "CONTENT"}}) {
            // Encryption concerns storage and hiding concerns display. These fields are sealed
            // when stored yet readable on screen, so the rule that hidden implies encrypted does
            // not hold the other way round.
            QVERIFY(fieldOf(type, key).encrypted);
            QVERIFY(!fieldOf(type, key).hidden);
        }
        QCOMPARE(fieldOf("bank_card", "CARD_BRAND").options,
                 QStringList({"Visa", "Mastercard", "American Express", "Discover", "Other"}));
        QCOMPARE(fieldOf("physical_code", "KIND").options.size(), 8);
    }

    // The rows also fix the order of the checks: an empty value is settled first, then the length,
    // then the pattern. A value that breaks two rules reports the earlier one.
    void check_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<PwdCheck>("expected");

        // Takes plain literals and converts them to the column types; the order of the values must
        // match the addColumn calls above.
        auto row = [](const char *name, const char *type, const char *key, const QString &value, PwdCheck e) {
            QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(key) << value << e;
        };
        // text with a pattern: expiry
        row("expiry valid", "bank_card", "EXPIRY", "12/25", PwdCheck::ok);
        // "13/25" has the right length, so it gets as far as the pattern, which limits the month
        // to 01 to 12.
        row("expiry month 13", "bank_card", "EXPIRY", "13/25", PwdCheck::pattern);
        row("expiry month 00", "bank_card", "EXPIRY", "00/25", PwdCheck::pattern);
        // Four characters are too few, and this is reported before the pattern gets a look at the
        // missing digit.
        row("expiry one-digit month", "bank_card", "EXPIRY", "1/25", PwdCheck::tooShort);
        // Text is trimmed before it is measured: eight characters typed, five checked.
        row("expiry surrounded by blanks", "bank_card", "EXPIRY", "  12/25 ", PwdCheck::ok);
        // An empty optional value is accepted at once; the minimum length does not apply to it.
        row("expiry empty, optional", "bank_card", "EXPIRY", "", PwdCheck::ok);
        // required text
        row("bank blank", "bank_card", "BANK", "   ", PwdCheck::required);
        row("bank", "bank_card", "BANK", "First Bank", PwdCheck::ok);
        row("last4 three digits", "bank_card", "LAST4", "123", PwdCheck::tooShort);
        row("last4 letters", "bank_card", "LAST4", "12a4", PwdCheck::pattern);
        row("ssid 33 characters", "wifi", "SSID", QString(33, 'x'), PwdCheck::tooLong);
        row("ssid 32 characters", "wifi", "SSID", QString(32, 'x'), PwdCheck::ok);
        // secret: taken as typed
        row("card number in groups", "bank_card", "CARD_NUMBER", "4111 1111 1111 1111", PwdCheck::ok);
        // Twenty digits and four spaces make 24. The spaces count towards the length, while the 19
        // characters of the row above still fit.
        row("card number 24 characters", "bank_card", "CARD_NUMBER", "4111 1111 1111 1111 1111", PwdCheck::tooLong);
        row("card number 11 digits", "bank_card", "CARD_NUMBER", "41111111111", PwdCheck::tooShort);
        // Spaces may separate the groups, hyphens may not. With 14 characters the length is fine,
        // so the pattern refuses it.
        row("card number with a hyphen", "bank_card", "CARD_NUMBER", "4111-1111-1111", PwdCheck::pattern);
        row("cvv", "bank_card", "CVV", "123", PwdCheck::ok);
        // Four characters pass the length check. The pattern has to match to the true end of the
        // text; one that tolerates a final line break would accept this value.
        row("cvv with final line break", "bank_card", "CVV", "123\n", PwdCheck::pattern);
        // Trimming would turn this into a valid "123". Secrets are checked as typed, so the blank
        // remains and fails the pattern.
        row("cvv with a blank is not trimmed", "bank_card", "CVV", " 123", PwdCheck::pattern);
        row("cvv two digits", "bank_card", "CVV", "12", PwdCheck::tooShort);
        // Limits belong to the field, not to PINs in general: seven digits are too many for a
        // card, while eight are fine for a SIM.
        row("card pin 7 digits", "bank_card", "PIN", "1234567", PwdCheck::tooLong);
        row("sim pin 8 digits", "device", "SIM_PIN", "12345678", PwdCheck::ok);
        row("sim pin 3 digits", "device", "SIM_PIN", "123", PwdCheck::tooShort);
        row("sim puk 7 digits", "device", "SIM_PUK", "1234567", PwdCheck::tooShort);
        row("sim puk 8 digits", "device", "SIM_PUK", "12345678", PwdCheck::ok);
        // Eight Arabic-Indic digits have the right length but fail, so the pattern must mean 0 to
        // 9 and not whatever Unicode calls a digit.
        row("non-ASCII digits are not digits", "device", "SIM_PUK", QString::fromUtf8("١٢٣٤٥٦٧٨"), PwdCheck::pattern);
        row("required secret blank", "website", "PASSWORD", "", PwdCheck::required);
        // Three blanks satisfy "required" here because a secret is not trimmed, while the same
        // blanks in BANK above count as empty.
        row("secret blanks count as typed", "website", "PASSWORD", "   ", PwdCheck::ok);
        row("2fa key lower case with spaces", "website", "TOTP_KEY", "jbsw y3dp ehpk 3pxp", PwdCheck::ok);
        // Base32 uses the letters A to Z and the digits 2 to 7, so 0 here and 8 in the next row
        // are refused. Lower case and spaces are allowed, as the row above shows.
        row("2fa key with a zero", "email", "TOTP_KEY", "JBSW0Y3DP", PwdCheck::pattern);
        row("2fa key with an eight", "website", "TOTP_KEY", "JBSW8", PwdCheck::pattern);
        // select: only required counts
        row("select empty and required", "device", "DEVICE_TYPE", " ", PwdCheck::required);
        row("select", "device", "DEVICE_TYPE", "Phone", PwdCheck::ok);
        // url
        row("url too long", "website", "URL", QString(501, 'a'), PwdCheck::tooLong);
        // email kind
        row("email required", "email", "EMAIL", "", PwdCheck::required);
        // Two characters fail on length before the missing domain is noticed.
        row("email too short", "email", "EMAIL", "a@", PwdCheck::tooShort);
        row("email", "email", "EMAIL", "jo@home.net", PwdCheck::ok);
        row("email without a dot after @", "email", "EMAIL", "jo@home", PwdCheck::pattern);
        row("email trimmed", "email", "EMAIL", " jo@home.net\n", PwdCheck::ok);
        row("recovery email empty", "email", "RECOVERY_EMAIL", "", PwdCheck::ok);
        row("recovery email bad", "email", "RECOVERY_EMAIL", "jo@@home.net", PwdCheck::pattern);
        // phone
        row("phone", "bank_card", "LOST_PHONE", "+1 (800) 555-0100", PwdCheck::ok);
        row("phone with a letter", "bank_card", "LOST_PHONE", "+1 800 CALL", PwdCheck::pattern);
        row("account number", "bank_account", "ACCOUNT_NUMBER", "12-3456 78", PwdCheck::ok);
        // lengths count UTF-16 code units: one emoji is two
        row("length in code units", "secure_note", "TITLE", QString::fromUtf8("😀").repeated(75), PwdCheck::ok);
        // 75 emoji take 150 code units, which is the limit; the added x makes 151. Counted as
        // visible characters, 76 would wrongly seem to fit.
        row("length in code units, one over", "secure_note", "TITLE",
            QString::fromUtf8("😀").repeated(75) + u'x', PwdCheck::tooLong);
        row("note content", "secure_note", "CONTENT", "line\nline", PwdCheck::ok);
    }

    void check()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(PwdCheck, expected);
        // Goes through fieldOf(), so a misspelt type or key in a row stops the run instead of
        // giving a misleading result.
        QCOMPARE(fieldOf(type, key).check(value), expected);
    }

    // The usual length is 20, but a field with a tighter limit gets less: for the CVV it is 4, so
    // that a generated value still fits the field.
    void generatedPasswordLength()
    {
        QCOMPARE(fieldOf("wifi", "PASSWORD").generatedPasswordLength(), 20);
        QCOMPARE(fieldOf("wifi", "ROUTER_ADMIN").generatedPasswordLength(), 20);
        QCOMPARE(fieldOf("website", "PASSWORD").generatedPasswordLength(), 20);
        QCOMPARE(fieldOf("bank_card", "CVV").generatedPasswordLength(), 4);
    }
};

// No window or event loop is needed here; QCoreApplication is all the table tests run under.
QTEST_GUILESS_MAIN(TestPwdTypes)
#include "test_pwd_types.moc"
