/*
 * Checks how a stored document type becomes display text, first through the text function alone,
 * then through the label that chooses between a document's two type members. Both depend on the
 * language held by the shared MemoryDataProvider instance. The table-driven test sets that
 * language for each row, and cleanup() puts English back after each run, so the label test can
 * expect English without setting it.
 */
#include <QTest>

#include "services/doc_helpers.h"
#include "providers/memory_data_provider.h"

class TestDocHelpers : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { MemoryDataProvider::instance().setLanguage(QStringLiteral("en")); }

    void docTypeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "en" << "invoice" << "Invoice";
        QTest::newRow("rest unchanged") << "en" << "iNVOICE" << "INVOICE";
        QTest::newRow("trimmed") << "en" << "  receipt \n" << "Receipt";
        QTest::newRow("accented first letter") << "fr" << "état des lieux" << "État des lieux";
        QTest::newRow("empty") << "en" << "" << "";
        QTest::newRow("blank") << "en" << "   " << "";
        QTest::newRow("unknown, en") << "en" << " Unknown " << "Unclassified";
        QTest::newRow("unknown, fr") << "fr" << "UNKNOWN" << "A classer";
        QTest::newRow("unknown, es") << "es" << "unknown" << "Sin clasificar";
        // A language with no table yields the bracketed key, not the English text.
        QTest::newRow("unknown, no table") << "de" << "unknown" << "[UNCLASSIFIED]";
        QTest::newRow("not quite unknown") << "en" << "unknowns" << "Unknowns";
    }
    void docTypeText()
    {
        QFETCH(QString, language);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        MemoryDataProvider::instance().setLanguage(language);
        // The :: is needed because the slot of the same name hides the free function here.
        QCOMPARE(::docTypeText(type), expected);
    }

    void docTypeLabelPrefersTheMembersOwnType()
    {
        DocModel doc = newDocModel();
        doc.grokTypeDocument = QStringLiteral("invoice");
        QCOMPARE(docTypeLabel(doc), QStringLiteral("Invoice"));
        doc.userTypeDocument = QStringLiteral("  contract ");
        QCOMPARE(docTypeLabel(doc), QStringLiteral("Contract"));
        // Blanks count as no type, so the label falls back to the other member.
        doc.userTypeDocument = QStringLiteral("  ");
        doc.grokTypeDocument = QStringLiteral("unknown");
        QCOMPARE(docTypeLabel(doc), QStringLiteral("Unclassified"));
    }
};

QTEST_GUILESS_MAIN(TestDocHelpers)
#include "test_doc_helpers.moc"
