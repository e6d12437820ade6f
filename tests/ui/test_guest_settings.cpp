/*
 * Checks that guestSaveSettings() writes the session values held by MemoryDataProvider to the
 * stored settings record. Each test sets values on the shared provider, runs the save task and
 * reads the record back through ShareService; one also compares the raw QSettings text. The record
 * and the provider outlive a single test, so both are cleared after each one.
 */
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "guest/guest_ui/guest_settings.h"
#include "providers/memory_data_provider.h"
#include "services/share_service.h"
#include "support/await_task.h"

class TestGuestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        hbtest::awaitTask(ShareService().delCurrentSetting());
        MemoryDataProvider::resetForTests();
    }
    void savesTheSessionValues();
    void eachCallWritesItsOwnMoment();
};

void TestGuestSettings::savesTheSessionValues()
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setLanguage("fr");
    store.setDateFormat("eu");
    store.setColorIndex(2);
    hbtest::awaitTask(guestSaveSettings());

    // The design menu changes the design to Pink: the record holds
    // "indexDesign" 1 and the other three values as they were.
    store.setDesignIndex(1);
    // The second save must replace the whole record, carrying along the three values that did not
    // change.
    hbtest::awaitTask(guestSaveSettings());
    const auto record = hbtest::awaitTask(ShareService().getCurrentSetting());
    QVERIFY(record.has_value());
    QCOMPARE(record->indexDesign, 1);
    QCOMPARE(record->language, QStringLiteral("fr"));
    QCOMPARE(record->formatDate, QStringLiteral("eu"));
    QCOMPARE(record->indexColor, 2);

    // The stored text is the record's JSON in its key order.
    QSettings settings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox"));
    // Comparing text rather than parsed JSON also fixes the key order and the absence of spaces.
    QCOMPARE(settings.value(ShareService::settingKey).toString(),
             QStringLiteral(R"({"language":"fr","formatDate":"eu","indexDesign":1,"indexColor":2})"));
}

void TestGuestSettings::eachCallWritesItsOwnMoment()
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setDesignIndex(2);
    auto first = guestSaveSettings(); // started, not waited for
    // The session changes while the first task may still be unfinished. Reading 3 at the end shows
    // that the save started with 2 did not land last.
    store.setDesignIndex(3);
    auto second = guestSaveSettings();
    hbtest::awaitTask(std::move(first));
    hbtest::awaitTask(std::move(second));
    const auto record = hbtest::awaitTask(ShareService().getCurrentSetting());
    QVERIFY(record.has_value());
    QCOMPARE(record->indexDesign, 3);
}

QTEST_MAIN(TestGuestSettings)
#include "test_guest_settings.moc"
