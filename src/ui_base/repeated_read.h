#pragma once

// A read that a screen repeats on a timer (a job's status, the family's
// last-update stamp), the one piece every such read goes through so that
// none of them
// - overlaps itself: a tick that finds the last read still under way lets
//   it be, and the next tick asks again;
// - runs while its screen is hidden or its window minimised: the ticks pause
//   there, and go on one interval after the screen shows again;
// - outlives its screen: the ticks belong to the screen, and the screen
//   makes each read with itself as the owner
//   (AppService::repeatedReadOf(screen)), so that its going ends the read
//   under way and frees its connection.
//
// Timing runs on Delay::after, so tests move it with the manual clock.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class RepeatedRead : public QObject {
    Q_OBJECT
public:
    using Read = std::function<QCoro::Task<void>()>;

    // Belongs to `screen`. `intervalMs` is asked each time a tick is set.
    RepeatedRead(QWidget *screen, std::function<int()> intervalMs, Read read);

    // Ticks every interval from now on (a running chain starts again).
    void start();
    // No more ticks; a read under way goes on to its end.
    void stop();
    bool isRunning() const { return m_running; }
    // Whether the ticks wait for the screen to show again.
    bool isPaused() const { return m_paused; }
    bool isUnderWay() const { return m_underWay; }

    // One read now, unless one is under way: either way it completes when
    // the read has ended (nothing happens after the screen is gone).
    QCoro::Task<void> readNow();

signals:
    void readEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void tick(quint64 generation);
    bool screenShown() const;
    void resumeIfShown();
    QCoro::Task<void> runOnce();

    QWidget *m_screen;
    std::function<int()> m_intervalMs;
    Read m_read;
    bool m_running = false;
    bool m_paused = false;
    bool m_underWay = false;
    quint64 m_generation = 0;
    // The window watched for its return from the taskbar while paused.
    QPointer<QWidget> m_window;
};
