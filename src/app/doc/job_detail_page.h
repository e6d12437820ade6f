#pragma once

// The progress of one job that the service runs on a document (the analysis
// of a new document, or the search for its events), polled until it is done
// or failed. Full page, with its own header line and no back control, or
// embedded in a caller's frame. The screen never leaves by itself: its done
// and CANCEL buttons run the caller's actions.
//
// Polls go out once 3 s after opening and every 5 s from the opening until
// a taken answer is "D" or "E", one at a time: a tick that finds the last
// poll still under way lets it be. Each poll ends with the screen, and
// within the request time-out however its reply comes (RepeatedRead); a
// closed screen sends none. The periodic ticks pause while the screen is
// hidden or its window minimised. Timing runs on Delay::after (tests move
// its manual clock, or scale the intervals with setPollTimingForTests).
// Until a poll has read the job, the screen says its status is not known
// and shows no step count, share or date.

#include "models/job_models.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class RepeatedRead;
struct GuestPalette;

class JobDetailPage : public Page {
    Q_OBJECT
public:
    static constexpr int defaultFirstPollMs = 3000;
    static constexpr int defaultPollIntervalMs = 5000;

    // An action that completes later; the screen shows it as running until then.
    using AsyncAction = std::function<QCoro::Task<void>()>;

    explicit JobDetailPage(QString keyJob, bool fullPage, QString doneLabel, std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent = nullptr);
    ~JobDetailPage() override;

    // Replaces the two actions with actions that complete later: the done
    // button keeps its spinner, and presses are ignored, until they have.
    void setAsyncActions(AsyncAction onDone, AsyncAction onCancel);

    // The delay of the first poll and the interval of the periodic one for
    // screens opened from now on (tests); 0 or less puts the default back.
    static void setPollTimingForTests(int firstMs, int intervalMs);
    static int firstPollMs();
    static int pollIntervalMs();

    const QString &keyJob() const { return m_keyJob; }
    bool fullPage() const { return m_fullPage; }
    const QString &doneLabel() const { return m_doneLabel; }
    const std::function<void()> &onDone() const { return m_onDone; }
    const std::function<void()> &onCancel() const { return m_onCancel; }

    // ---- labels ----
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language; "Error: " + key when the
    // table has no such row or the language is another one.
    static QString translate(const QString &key);

    // ---- state ----
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const JobModel &job() const { return m_job; }
    // Whether the periodic poll still wants to run (not finished).
    bool isPolling() const;
    // The reason the last poll failed, "" once one answered.
    QString pollFailure() const;

    static bool isRunning(const QString &status);
    static bool isFinished(const QString &status);
    // Whether the job is one the service answered (a failed poll leaves the
    // empty job).
    static bool isRead(const JobModel &job);
    // The share of steps done, clamped to 0..1; none (an indeterminate bar)
    // for a running job that states no step count, and for a job not read;
    // 1 otherwise.
    static std::optional<double> progressValue(const JobModel &job);
    static QColor statusColor(const QString &status, const GuestPalette &palette);
    static QColor doneGreen(const GuestPalette &palette);

    // The two buttons' presses.
    void pressDone();
    void pressCancel();
    // Whether the full page offers the way home of its done state while the
    // job has no button of its own ("started", an unknown or empty status):
    // from the first answered poll on, and under the loader once the first
    // poll has gone one interval unanswered, so the only screen is never a
    // trap.
    bool offersWayHome() const;
    void pressHome();

private:
    QCoro::Task<void> firstPoll();
    QCoro::Task<void> poll();
    void take(const JobModel &answer);
    QCoro::Task<void> run(bool done);
    bool isOpen() const;
    void rebuild();
    void setPollFailure(const QString &reason);
    QWidget *statusCard(const GuestPalette &palette);
    QWidget *unreadCard(const GuestPalette &palette);
    QWidget *stepsCard(const GuestPalette &palette);
    QWidget *actions(const GuestPalette &palette);

    QString m_keyJob;
    bool m_fullPage;
    QString m_doneLabel;
    std::function<void()> m_onDone;
    std::function<void()> m_onCancel;
    AsyncAction m_asyncDone;
    AsyncAction m_asyncCancel;

    bool m_loading = true;
    bool m_busy = false;
    bool m_firstPollSlow = false;
    RepeatedRead *m_polls = nullptr;
    JobModel m_job;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    // Under the content while polls fail (an alert with the reason); gone
    // at the first poll that answers.
    QWidget *m_pollFailure = nullptr;
};
