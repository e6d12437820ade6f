// The server-message catalogues and their translation rule.
#include <QRegularExpression>
#include <QTest>

#include "services/message_catalogue.h"

namespace {

// Keeps the order and the duplicates, so comparing two results checks that the tables list the
// same keys in the same order.
QStringList codes(const QList<LabelModel> &rows)
{
    QStringList out;
    for (const LabelModel &r : rows)
        out.append(r.code);
    return out;
}

// The first row with the key wins. A missing key gives an empty text, which the tests must not
// mistake for a match.
QString textOf(const QList<LabelModel> &rows, const QString &code)
{
    for (const LabelModel &r : rows)
        if (r.code == code)
            return r.value;
    return {};
}

// The translation rule as written: every key of the text, taken before any
// replacement, replaced key after key wherever it occurs. The catalogue's
// one-pass translation must give the same result.
QString keyByKey(const MessageCatalogue &c, const QString &text, const QString &language)
{
    // A key is an opening bracket, at least one character other than a closing bracket, and the
    // next closing bracket. Opening brackets may be inside, so "[[MSG013]]" yields "[[MSG013]",
    // which is not a key of the tables. "[]" yields nothing.
    static const QRegularExpression keyPattern(QStringLiteral("\\[[^\\]]+\\]"));
    QStringList keys;
    for (auto it = keyPattern.globalMatch(text); it.hasNext();)
        keys.append(it.next().captured(0));
    // An unknown language has no table. The pointer is then null and each key is replaced by
    // itself, which leaves the text unchanged.
    const QList<LabelModel> *rows = c.table(language);
    QString out = text;
    for (const QString &key : std::as_const(keys)) {
        QString replacement = key;
        if (rows)
            for (const LabelModel &row : *rows)
                if (row.code == key) {
                    replacement = row.value;
                    break;
                }
        // Replaces every occurrence, not just the one that was matched. In "[[MSG068]] [MSG068]"
        // the first match is unknown and stays, but the second also replaces the key inside the
        // double brackets. A repeated key finds nothing left on its second turn.
        out.replace(key, replacement);
    }
    return out;
}

} // namespace

class TestMessageCatalogue : public QObject {
    Q_OBJECT

private slots:
    void tablesHoldTheSameKeys_data()
    {
        // The count fixes the size of each catalogue, so adding or removing a message means
        // changing the number here too.
        QTest::addColumn<bool>("app");
        QTest::addColumn<int>("count");
        QTest::newRow("AppService") << true << 122;
        QTest::newRow("AuthService") << false << 47;
    }
    void tablesHoldTheSameKeys()
    {
        QFETCH(bool, app);
        QFETCH(int, count);
        const MessageCatalogue &c = app ? MessageCatalogue::app() : MessageCatalogue::auth();
        const QStringList en = codes(c.english());
        QCOMPARE(en.size(), count);
        QCOMPARE(codes(c.french()), en);
        QCOMPARE(codes(c.spanish()), en);
        // A set drops duplicates, so equal sizes prove that no key is listed twice. The other two
        // tables are covered as well, since their keys equal the English ones.
        QCOMPARE(QSet<QString>(en.begin(), en.end()).size(), en.size());

        // A key is either MSG with exactly three digits or a word of capitals and underscores, in
        // brackets. The pattern is anchored, so nothing may stand before or after it.
        static const QRegularExpression shape(
            QRegularExpression::anchoredPattern(QStringLiteral("\\[(MSG[0-9]{3}|[A-Z_]+)\\]")));
        // Rows whose text is the same word in two languages.
        static const QSet<QString> sameWord{QStringLiteral("es:[ASKCHAT]")};
        for (const QString &key : en) {
            QVERIFY2(shape.match(key).hasMatch(), qPrintable(key));
            const QString e = textOf(c.english(), key), f = textOf(c.french(), key), s = textOf(c.spanish(), key);
            for (const QString &t : {e, f, s}) {
                // This also catches a key that textOf() did not find, and it guarantees a first
                // character for the at(0) calls below.
                QVERIFY2(!t.trimmed().isEmpty(), qPrintable(key));
                // Brackets in a message could form a new key during replacement, and then
                // replacing key after key could give another result than a single pass.
                QVERIFY2(!t.contains(u'[') && !t.contains(u']'), qPrintable(key));
            }
            // A text equal to the English one suggests a missing translation. French allows no
            // exception, Spanish only the keys listed in sameWord with the prefix "es:".
            QVERIFY2(f != e, qPrintable("fr " + key));
            QVERIFY2(s != e || sameWord.contains("es:" + key), qPrintable("es " + key));
            // Fragments keep their shape: a text that ends with a colon or
            // begins in lower case does so in every language.
            QCOMPARE(f.endsWith(u':'), e.endsWith(u':'));
            QCOMPARE(s.endsWith(u':'), e.endsWith(u':'));
            // ("[MSG039]" is the one sentence that starts in lower case only in English.)
            if (key != QLatin1String("[MSG039]")) {
                QCOMPARE(f.at(0).isLower(), e.at(0).isLower());
                QCOMPARE(s.at(0).isLower(), e.at(0).isLower());
            }
        }
    }

    void sharedKeysHaveTheSameTexts()
    {
        const MessageCatalogue &a = MessageCatalogue::app();
        const MessageCatalogue &b = MessageCatalogue::auth();
        const QStringList shared{"[MSG013]", "[MSG014]", "[MSG015]", "[MSG016]",
                                 "[MSG031]", "[MSG032]", "[NO_INTERNET]", "[SERVER_ERROR]",
                                 "[RESULT_UNKNOWN]", "[RESULT_UNREADABLE]", "[NOT_SENT]"};
        // Both catalogues must give the same words for a shared key in each language. Two missing
        // keys would compare as equal empty texts, and the comparison of the sets below rules that
        // out.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")})
            for (const QString &k : shared)
                QCOMPARE(textOf(*a.table(lang), k), textOf(*b.table(lang), k));
        const QStringList appKeys = codes(a.english()), authKeys = codes(b.english());
        QSet<QString> both = QSet<QString>(appKeys.begin(), appKeys.end());
        both.intersect(QSet<QString>(authKeys.begin(), authKeys.end()));
        // The list must be complete in both directions: a key that is in both catalogues but not
        // listed fails here, as does a listed key that one of them lacks.
        QCOMPARE(both, QSet<QString>(shared.begin(), shared.end()));
    }

    // Besides plain keys, the rows cover text around a key, repeated keys and malformed brackets.
    // Whatever is not a known key must come through unchanged, to the character.
    void translate_data()
    {
        QTest::addColumn<bool>("app");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en key") << true << "en" << "[MSG013]" << "Your session is invalid. Please sign in again.";
        QTest::newRow("fr key") << true << "fr" << "[MSG013]" << "Votre session est invalide. Veuillez vous reconnecter.";
        QTest::newRow("es key") << false << "es" << "[NO_INTERNET]" << "Sin conexión a Internet.";
        QTest::newRow("fr no internet") << true << "fr" << "[NO_INTERNET]" << "Pas de connexion Internet.";
        QTest::newRow("details after key") << true << "en" << "[MSG143] timeout" << "AI server error: timeout";
        QTest::newRow("name before key")
            << true << "en" << "Ana Lopez [MSG092]" << "Ana Lopez has been added to your family.";
        QTest::newRow("twice") << true << "en" << "[MSG068] [MSG068]"
                               << "Your document has been deleted. Your document has been deleted.";
        QTest::newRow("two keys")
            << true << "es" << "[MSG046] x.png [SERVER_ERROR]"
            << "Error al subir el archivo: x.png Se produjo un error en el servidor. Inténtalo de nuevo más tarde.";
        QTest::newRow("unknown language") << true << "de" << "[MSG013] [NO_INTERNET]" << "[MSG013] [NO_INTERNET]";
        QTest::newRow("empty language") << true << "" << "[MSG013]" << "[MSG013]";
        QTest::newRow("unknown key") << true << "en" << "[MSG999]" << "[MSG999]";
        QTest::newRow("lower case key") << true << "en" << "[msg013]" << "[msg013]";
        QTest::newRow("empty brackets") << true << "en" << "[]" << "[]";
        QTest::newRow("double brackets") << true << "en" << "[[MSG013]]" << "[[MSG013]]";
        QTest::newRow("no brackets") << true << "en" << "Hello" << "Hello";
        QTest::newRow("empty") << true << "en" << "" << "";
        // Each catalogue knows only its own keys. This one belongs to the other catalogue, so it
        // stays as it is.
        QTest::newRow("auth key in app") << true << "en" << "[MSG001]" << "[MSG001]";
        QTest::newRow("auth key in auth") << false << "en" << "[MSG001]" << "Invalid access code.";
        QTest::newRow("app key in auth") << false << "en" << "[MSG154]" << "[MSG154]";
        // The text holds what a regular expression could read as a group reference or a pattern.
        // Only the key may change.
        QTest::newRow("regex characters stay plain")
            << true << "en" << "$1 \\1 [MSG145] .*" << "$1 \\1 Unexpected error: .*";
        QTest::newRow("unclosed") << true << "en" << "[MSG013" << "[MSG013";
        // A key found elsewhere in the text is replaced wherever it occurs,
        // also inside a longer bracketed text; alone there it stays.
        QTest::newRow("key inside double brackets and alone")
            << true << "en" << "[[MSG068]] [MSG068]"
            << "[Your document has been deleted.] Your document has been deleted.";
        // The match runs from the first opening bracket to the first closing one and gives "[a
        // [MSG068]", which is unknown. The key inside is not matched on its own, so it stays.
        QTest::newRow("nested opening brackets") << true << "en" << "[a [MSG068] b]" << "[a [MSG068] b]";
        QTest::newRow("empty brackets before a key") << true << "en" << "[][MSG068]" << "[]Your document has been deleted.";
        // The stray closing bracket in front cannot begin a key, and the match ends at the first
        // closing bracket after the key. Both outer brackets remain.
        QTest::newRow("closing bracket first") << true << "en" << "][MSG068]]" << "]Your document has been deleted.]";
    }
    void translate()
    {
        QFETCH(bool, app);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const MessageCatalogue &c = app ? MessageCatalogue::app() : MessageCatalogue::auth();
        QCOMPARE(c.translate(text, language), expected);
        // The reference function is held to the same expected text, so a row that misstates the
        // rule fails even if the catalogue agrees with it.
        QCOMPARE(keyByKey(c, text, language), expected);
    }

    // Long texts (their time is a figure of tests/bench/bench_translate.cpp).
    void longTexts()
    {
        // Half a megabyte of keys, known and unknown.
        QString text;
        // Each piece has 19 characters, so the loop stops after 27595 pieces, at 524305
        // characters. Pieces join without a space, which puts a key directly after the "x".
        while (text.size() < 512 * 1024)
            text += QStringLiteral("[MSG068] [MSG999] x");
        const QString out = MessageCatalogue::app().translate(text, QStringLiteral("en"));
        QVERIFY(out.startsWith(QStringLiteral("Your document has been deleted. [MSG999] x")));
        QVERIFY(!out.contains(QStringLiteral("[MSG068]")));
        // Many opening brackets without a closing one.
        const QString open(512 * 1024, u'[');
        QCOMPARE(MessageCatalogue::app().translate(open, QStringLiteral("en")), open);
    }
};

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "test_message_catalogue.moc"
