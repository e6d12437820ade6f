#include <QTest>

#include "guest/guest_ui/guest_labels.h"

class TestGuestLabels : public QObject
{
    Q_OBJECT
private slots:
    void tablesShareKeysInOrder();
    void lookup_data();
    void lookup();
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
    QCOMPARE(en.removeDuplicates(), 0);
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
    QTest::newRow("unknown key es") << "es" << "Back" << "Error: Back";
}

void TestGuestLabels::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(guestLabel(language, key), expected);
}

QTEST_MAIN(TestGuestLabels)
#include "test_guest_labels.moc"
