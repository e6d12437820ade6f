/*
 * Exercises the shared motion settings through their static calls, with a spy on the one instance
 * to count change signals. The first case turns instant mode on and off and watches durations drop
 * to zero and return. The second swaps in a preference object and shows that a changed value is
 * taken up only by a refresh or an application state change.
 */
#include <QSignalSpy>
#include <QTest>

#include "ui_base/motion.h"

class TestMotion : public QObject
{
    Q_OBJECT
private slots:
    void instantDurations();
    void preferenceDrivesReducedMotion();
};

void TestMotion::instantDurations()
{
    QSignalSpy spy(Motion::instance(), &Motion::changed);
    QCOMPARE(Motion::duration(250), 250);
    Motion::setInstantForTests(true);
    QCOMPARE(Motion::duration(250), 0);
    Motion::setInstantForTests(true); // unchanged: no signal
    Motion::setInstantForTests(false);
    QCOMPARE(Motion::duration(1000), 1000);
    // Two changes are counted, off to on and on to off.
    QCOMPARE(spy.count(), 2);
}

void TestMotion::preferenceDrivesReducedMotion()
{
    auto owned = std::make_unique<FixedMotionPreference>(false);
    // The raw pointer lets the test alter the preference after ownership has moved to Motion, so
    // it must not be used once setPreference(nullptr) has run.
    FixedMotionPreference *pref = owned.get();
    Motion::setPreference(std::move(owned));
    QVERIFY(!Motion::reducedMotion());

    QSignalSpy spy(Motion::instance(), &Motion::changed);
    pref->setDisabled(true);
    QVERIFY(!Motion::reducedMotion()); // read only on refresh
    Motion::refresh();
    QVERIFY(Motion::reducedMotion());
    QCOMPARE(spy.count(), 1);
    Motion::refresh();
    QCOMPARE(spy.count(), 1);

    // Reduced motion does not shorten timed transitions; only tests do.
    QCOMPARE(Motion::duration(600), 600);

    // Becoming active again re-reads the setting.
    pref->setDisabled(false);
    QEvent ev(QEvent::ApplicationStateChange);
    QCoreApplication::sendEvent(qApp, &ev);
    QVERIFY(!Motion::reducedMotion());
    QCOMPARE(spy.count(), 2);

    Motion::setPreference(nullptr); // the system's: never disabled off Windows
    QVERIFY(!Motion::reducedMotion());
}

QTEST_MAIN(TestMotion)
#include "test_motion.moc"
