/*
 * Checks the guest label tables and the lookups built on them. The tables are first compared with
 * each other, then read through guestLabel, which is given its language, and through guestT and
 * guestScreenT, which are not: for those two the tests set the language on the shared
 * MemoryDataProvider first. That provider outlives a single test, so the tests that change it end
 * by resetting it.
 */
#include <QTest>

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

class TestGuestLabels : public QObject
{
    Q_OBJECT
private slots:
    void tablesShareKeysInOrder();
    // Qt Test pairs this with lookup() by the _data suffix and runs lookup() once per row, so the
    // two names must change together.
    void lookup_data();
    void lookup();
    void followsTheSessionLanguage();
    void screenTableFirst_data();
    void screenTableFirst();
};

void TestGuestLabels::tablesShareKeysInOrder()
{
    auto codes = [](const QList<LabelModel> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.code;
        return out;
    };
    QStringList en = codes(guestLabelsEN());
    QCOMPARE(en.size(), 25);
    // removeDuplicates() returns how many entries it removed, so 0 proves the keys unique and
    // leaves the list intact for the comparisons below.
    QCOMPARE(en.removeDuplicates(), 0);
    // List equality depends on order: the same keys in another order fail here too.
    QCOMPARE(codes(guestLabelsFR()), en);
    QCOMPARE(codes(guestLabelsES()), en);
    for (const auto *table : {&guestLabelsEN(), &guestLabelsFR(), &guestLabelsES()})
        for (const auto &row : *table)
            QVERIFY2(!row.value.isEmpty(), qPrintable(row.code));
    // The copyright line is the same in every language.
    QCOMPARE(guestLabel("fr", "footer_copyright_prefix"), guestLabel("en", "footer_copyright_prefix"));
    QCOMPARE(guestLabel("es", "footer_copyright_prefix"), guestLabel("en", "footer_copyright_prefix"));
}

void TestGuestLabels::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en back") << "en" << "back" << "Back";
    QTest::newRow("fr back") << "fr" << "back" << "Retour";
    QTest::newRow("es back") << "es" << "back" << "Atrás";
    QTest::newRow("unknown language") << "de" << "back" << "Back";
    QTest::newRow("empty language") << "" << "or" << "or";
    QTest::newRow("case matters") << "FR" << "back" << "Back";
    QTest::newRow("fr or") << "fr" << "or" << "ou";
    QTest::newRow("es theme_green") << "es" << "theme_green" << "Verde";
    QTest::newRow("unknown key en") << "en" << "nope" << "Error: nope";
    QTest::newRow("unknown key fr") << "fr" << "nope" << "Error: nope";
    // Keys are case-sensitive as well: "back" exists, "Back" does not, and the error text repeats
    // the key as given.
    QTest::newRow("unknown key es") << "es" << "Back" << "Error: Back";
}

void TestGuestLabels::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(guestLabel(language, key), expected);
}

void TestGuestLabels::followsTheSessionLanguage()
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    QCOMPARE(guestT("back"), QStringLiteral("Back")); // "en" at creation
    store.setLanguage("fr");
    QCOMPARE(guestT("back"), QStringLiteral("Retour"));
    store.setLanguage("es");
    QCOMPARE(guestT("tooltip_contact"), QStringLiteral("Contáctanos"));
    // A language without a table reads as English, for found and missing keys alike.
    store.setLanguage("it");
    QCOMPARE(guestT("back"), QStringLiteral("Back"));
    QCOMPARE(guestT("missing_key"), QStringLiteral("Error: missing_key"));
    MemoryDataProvider::resetForTests();
}

void TestGuestLabels::screenTableFirst_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en own") << "en" << "title" << "Title";
    QTest::newRow("fr own") << "fr" << "title" << "Titre";
    QTest::newRow("es own") << "es" << "title" << "Título";
    QTest::newRow("own before common") << "fr" << "back" << "Précédent";
    QTest::newRow("missing: common") << "es" << "or" << "o";
    QTest::newRow("missing everywhere") << "en" << "nope" << "Error: nope";
    QTest::newRow("other language: common") << "de" << "back" << "Back";
    // "title" exists in all three screen tables, yet an unsupported language reads none of them,
    // not even the English one, and the common table lacks the key.
    QTest::newRow("other language: own skipped") << "de" << "title" << "Error: title";
}

void TestGuestLabels::screenTableFirst()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // "Go back" differs from the common "Back" on purpose: the "de" row expects "Back", which
    // shows that the text came from the common table.
    const QList<LabelModel> en = labelRows({{"title", "Title"}, {"back", "Go back"}});
    const QList<LabelModel> fr = labelRows({{"title", "Titre"}, {"back", "Précédent"}});
    const QList<LabelModel> es = labelRows({{"title", "Título"}, {"back", "Volver"}});
    MemoryDataProvider::instance().setLanguage(language);
    QCOMPARE(guestScreenT(key, en, fr, es), expected);
    MemoryDataProvider::resetForTests();
}

QTEST_MAIN(TestGuestLabels)
#include "test_guest_labels.moc"
