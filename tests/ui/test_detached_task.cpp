/*
 * Runs a detached coroutine through three endings: a normal return, a std::exception and a thrown
 * int. Each data row pairs an ending with the warning expected from the starter, built from its
 * "Screen" name, the "reload" label and the exception's text if it has one.
 */
#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

#include "services/signal_wait.h"
#include "ui_base/detached_task.h"

namespace {

class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

enum class Ending { done, stdError, otherError };

// Waits for the gate, counts the step, then ends as asked.
QCoro::Task<void> gated(Gate *gate, int *steps, Ending ending)
{
    co_await nextEmission(gate, &Gate::opened);
    // Counted before any throw, so steps reaches 1 in all three rows.
    ++*steps;
    if (ending == Ending::stdError)
        throw std::runtime_error("the service is down");
    // An int has no what(), so the expected line stops at "reload failed".
    if (ending == Ending::otherError)
        throw 42;
}

} // namespace

// Lets QTest carry Ending through QVariant in addColumn and QFETCH.
Q_DECLARE_METATYPE(Ending)

class TestDetachedTask : public QObject
{
    Q_OBJECT
private slots:
    void runsToItsEndAndLogsWhatItRaises_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("logLine"); // "" when nothing is logged
        QTest::newRow("ends well") << Ending::done << QString();
        QTest::newRow("standard exception") << Ending::stdError
                                            << QStringLiteral("Screen: reload failed: the service is down");
        QTest::newRow("anything else thrown") << Ending::otherError << QStringLiteral("Screen: reload failed");
    }

    void runsToItsEndAndLogsWhatItRaises()
    {
        QFETCH(Ending, ending);
        QFETCH(QString, logLine);
        constexpr DetachedStarter startDetached{"Screen"};
        Gate gate;
        int steps = 0;
        // The task holds pointers to the locals gate and steps, so it must finish with them before
        // this function returns.
        startDetached(gated(&gate, &steps, ending), "reload");
        // The starter does not wait: the task is parked at the gate.
        QCOMPARE(steps, 0);

        // Set before the gate opens, because the warning can only come after that; an
        // ignoreMessage that is never matched fails the test.
        if (logLine.isEmpty())
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        else
            QTest::ignoreMessage(QtWarningMsg, logLine.toUtf8().constData());
        emit gate.opened();
        QTRY_COMPARE(steps, 1);
    }
};

QTEST_MAIN(TestDetachedTask)
#include "test_detached_task.moc"
