/*
 * Follows one job by asking the service for it at intervals and draws its status, its steps and
 * the button that fits them. An answer travels from poll() through setPollFailure() and take()
 * into m_job, and rebuild() then draws the content anew from that state. m_loading,
 * m_firstPollSlow and m_busy steer the same drawing, so code that changes one of them calls
 * rebuild() afterwards if the page is to show it. The presses go through run(), which lets one
 * action through at a time. The page can be destroyed during a co_await, so the coroutines hold a
 * QPointer and test it, and isOpen(), before they touch the page again.
 */
#include "app/doc/job_detail_page.h"

#include "app/doc/doc_new_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/accessibility.h"
#include "ui_base/delay.h"
#include "ui_base/repeated_read.h"
#include "widgets/app_assets.h"
#include "widgets/app_spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Zero stands for "not set": firstPollMs() and pollIntervalMs() then fall back to the defaults.
// The values belong to the process, not to a page, so they stay in force for pages made later.
int g_firstPollMs = 0;
int g_pollIntervalMs = 0;

constexpr int kMaxBodyWidth = 720;
constexpr int kButtonWidth = 320;

QColor tint(const QColor &c, double opacity)
{
    return guestcolor::withOpacity(c, opacity);
}

// A disc tinted with a colour (12 % fill, 30 % border) that holds either a
// spinning ring or an icon in that colour.
class JobDisc : public QWidget {
public:
    // The spinner takes half the side and is centred by hand, as the disc has no layout: with side
    // 48 it is 24 wide and sits at 12, 12. Callers that want a spinner pass a null icon, or
    // paintEvent() would draw the icon as well.
    JobDisc(const QColor &color, int side, const QIcon &icon, bool spinning, QWidget *parent = nullptr)
        : QWidget(parent), m_color(color), m_icon(icon)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (spinning) {
            auto *spinner = new AppSpinner(color, side / 2, this);
            spinner->setObjectName(QStringLiteral("statusSpinner"));
            spinner->move((side - side / 2) / 2, (side - side / 2) / 2);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tint(m_color, 0.30), 1));
        p.setBrush(tint(m_color, 0.12));
        // The half-pixel inset keeps the 1 px outline, which is centred on its path, inside the
        // widget instead of being cut at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (!m_icon.isNull()) {
            const qreal px = width() * 0.5;
            guestDrawIcon(p, m_icon, QPointF((width() - px) / 2, (height() - px) / 2), px, m_color);
        }
    }

private:
    QColor m_color;
    QIcon m_icon;
};

// An 8 px rounded bar: the track in the surface colour, the fill in the
// status colour; without a value a segment runs along it while shown.
class JobProgressBar : public QWidget {
public:
    // A value is fixed for the life of the bar; new progress comes with a new bar from rebuild().
    // Without a value the bar gets an endless animation, which showEvent() starts, so nothing runs
    // before the bar is visible.
    JobProgressBar(const QColor &track, const QColor &fill, std::optional<double> value, QWidget *parent = nullptr)
        : QWidget(parent), m_track(track), m_fill(fill), m_value(value)
    {
        setObjectName(QStringLiteral("jobProgressBar"));
        setFixedHeight(8);
        setMinimumWidth(40);
        if (!value) {
            m_anim = new QVariantAnimation(this);
            m_anim->setStartValue(0.0);
            m_anim->setEndValue(1.0);
            m_anim->setDuration(1400);
            m_anim->setLoopCount(-1);
            connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        // A value of 0.75 is read out as "75 %"; without a value there is no figure to name, so
        // the name stays empty.
        setAccessibleName(value ? QStringLiteral("%1 %").arg(qRound(*value * 100)) : QString());
    }
    std::optional<double> value() const { return m_value; }

protected:
    void showEvent(QShowEvent *) override
    {
        if (m_anim)
            m_anim->start();
    }
    // Stopping here keeps a hidden bar from asking for repaints; m_anim is null when the bar has a
    // value.
    void hideEvent(QHideEvent *) override
    {
        if (m_anim)
            m_anim->stop();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r(rect());
        p.setBrush(m_track);
        p.drawRoundedRect(r, 4, 4);
        p.setBrush(m_fill);
        if (m_value) {
            // At zero the fill is left out and the bare track shows.
            if (*m_value > 0)
                p.drawRoundedRect(QRectF(0, 0, r.width() * *m_value, r.height()), 4, 4);
        } else {
            // The segment starts wholly left of the bar and ends wholly right of it, so the loop
            // has no visible jump. With a width of 200 the segment is 60 and x runs from -60 to
            // 200; at t = 0.5 it is 70, the middle. The clip cuts off what lies outside.
            const double t = m_anim ? m_anim->currentValue().toDouble() : 0.0;
            const qreal seg = r.width() * 0.3;
            const qreal x = -seg + (r.width() + seg) * t;
            p.setClipRect(r);
            p.drawRoundedRect(QRectF(x, 0, seg, r.height()), 4, 4);
        }
    }

private:
    QColor m_track;
    QColor m_fill;
    std::optional<double> m_value;
    QVariantAnimation *m_anim = nullptr;
};

// A rounded card in the palette's card colour with a thin border.
class JobCard : public QWidget {
public:
    explicit JobCard(const GuestPalette &palette, QWidget *parent = nullptr) : QWidget(parent), m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tint(m_palette.line, 0.8), 1));
        p.setBrush(m_palette.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    GuestPalette m_palette;
};

// The status chip: the translated status in the status colour on its tint.
class JobChip : public QWidget {
public:
    JobChip(const QString &text, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_color(color)
    {
        setObjectName(QStringLiteral("statusChip"));
        setAccessibleName(text);
        // The size is measured with the font paintEvent() draws with; change both together or the
        // text no longer fits. The 20 px added leave 10 on either side.
        const QFontMetrics fm(guestFont(12.5, 700));
        setFixedSize(fm.horizontalAdvance(text) + 20, 24);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tint(m_color, 0.30), 1));
        p.setBrush(tint(m_color, 0.12));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(guestFont(12.5, 700));
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

// A thin vertical line that joins a step's disc to the next one.
class JobStepLine : public QWidget {
public:
    JobStepLine(const QColor &color, QWidget *parent = nullptr) : QWidget(parent), m_color(color)
    {
        // The width equals the side of the discs in stepsCard(), so the 2 px line, drawn from x =
        // 13 to 15, runs through the centre of the discs above and below it.
        setFixedWidth(28);
        setMinimumHeight(10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(width() / 2.0 - 1, 0, 2, height()), m_color);
    }

private:
    QColor m_color;
};

// Makes a text whose accessible name is the text itself. The name is set once here, so a caller
// that changes the text later has to change the accessible name too.
GuestText *textLine(const QString &text, qreal px, int weight, const QColor &color, const QString &name = {})
{
    auto *t = new GuestText(text, guestFont(px, weight), color, 1.3);
    if (!name.isEmpty())
        t->setObjectName(name);
    t->setAccessibleName(text);
    return t;
}
} // namespace

// ------------------------------------------------------------------ set-up

JobDetailPage::JobDetailPage(QString keyJob, bool fullPage, QString doneLabel, std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent) : Page(parent), m_keyJob(std::move(keyJob)), m_fullPage(std::move(fullPage)), m_doneLabel(std::move(doneLabel)), m_onDone(std::move(onDone)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("JobDetailPage"));
    m_job = newJobModel();
    const GuestPalette palette = guestPalette();
    // A full page paints its own background; an embedded one stays translucent and lets its host
    // show through.
    if (m_fullPage) {
        setAutoFillBackground(true);
        QPalette pal = this->palette();
        pal.setColor(QPalette::Window, palette.background);
        setPalette(pal);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Holds m_content and, below it, the failure line while there is one. The two are replaced
    // independently of each other.
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    rebuild();

    // The periodic poll first, then the one-off first poll.
    m_polls = new RepeatedRead(this, &JobDetailPage::pollIntervalMs, [this] { return poll(); });
    m_polls->start();
    // The returned task is not awaited: the coroutine runs to its first wait, hands control back
    // to the constructor and goes on later by itself.
    firstPoll();
}

JobDetailPage::~JobDetailPage() = default;

// An async action set here takes precedence over the plain callback given to the constructor;
// run() uses the plain one when the async one is empty.
void JobDetailPage::setAsyncActions(AsyncAction onDone, AsyncAction onCancel)
{
    m_asyncDone = std::move(onDone);
    m_asyncCancel = std::move(onCancel);
}

// Zero or a negative number brings the default for that value back.
void JobDetailPage::setPollTimingForTests(int firstMs, int intervalMs)
{
    g_firstPollMs = firstMs;
    g_pollIntervalMs = intervalMs;
}

int JobDetailPage::firstPollMs()
{
    return g_firstPollMs > 0 ? g_firstPollMs : defaultFirstPollMs;
}

int JobDetailPage::pollIntervalMs()
{
    return g_pollIntervalMs > 0 ? g_pollIntervalMs : defaultPollIntervalMs;
}

// ------------------------------------------------------------------ polling

bool JobDetailPage::isOpen() const
{
    // Open while some route of its navigator is this page or holds it (an
    // embedded screen); a replaced stack leaves the page alive for a moment.
    // A screen outside any navigator is open while it exists.
    const Navigator *nav = nullptr;
    // The walk ends at the nearest navigator above the page, so with nested navigators the inner
    // one decides.
    for (QWidget *w = parentWidget(); w && !nav; w = w->parentWidget())
        nav = qobject_cast<Navigator *>(w);
    if (!nav)
        return true;
    for (const QWidget *route : nav->routes())
        if (route == this || route->isAncestorOf(this))
            return true;
    return false;
}

// Waits, asks for one poll and then ends the loading state. The page may be gone or closed after
// either wait, hence the same test after both.
QCoro::Task<void> JobDetailPage::firstPoll()
{
    // Becomes null when the page is destroyed; after a co_await, the members are reached through
    // it and not through this.
    QPointer<JobDetailPage> self(this);
    const int wait = firstPollMs();
    // A one-off wait that is not stopped when the screen closes.
    struct Wait {
        int ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            // The timer hangs on the application and not on the page, so the coroutine is resumed
            // even when the page has gone; it then sees the null pointer and ends, which frees its
            // frame.
            Delay::after(ms, qApp, [h] { h.resume(); });
        }
        void await_resume() const noexcept {}
    };
    co_await Wait{wait};
    if (!self || !self->isOpen())
        co_return;
    // A first poll that has not answered one interval after it was asked
    // (a reply that trickles, a service that holds it) leaves the full page
    // a way out under its loader.
    Delay::after(pollIntervalMs(), self, [self] {
        // m_loading still being true means the first poll has not come back. The flag makes
        // offersWayHome() true on a full page, and the rebuild puts the button under the loader.
        if (self && self->m_loading && !self->m_firstPollSlow) {
            self->m_firstPollSlow = true;
            self->rebuild();
        }
    });
    // One poll at a time: a poll under way now stands for this one.
    co_await self->m_polls->readNow();
    if (!self || !self->isOpen())
        co_return;
    // Loading ends whatever the poll brought. If no job has been read by then, statusCard() shows
    // the unread card while the polls go on.
    self->m_loading = false;
    self->rebuild();
}

// Makes one read and hands the outcome to setPollFailure() and take(). It ends without a word to
// its caller on failure, as the next poll tries again.
QCoro::Task<void> JobDetailPage::poll()
{
    // A closed screen asks nothing more.
    if (!isOpen())
        co_return;
    QPointer<JobDetailPage> self(this);
    // A copy in the coroutine's frame, which does not depend on the page while the read is under
    // way.
    const QString key = m_keyJob;
    api::Checked<JobModel> answer;
    try {
        answer = co_await AppService::repeatedReadOf(this).getJobChecked(key);
    } catch (const std::exception &e) {
        // An exception ends this poll alone: the job and the failure line stay as they were.
        qWarning("JobDetail: job poll failed: %s", e.what());
        co_return;
    }
    if (!self || !self->isOpen())
        co_return;
    // The reason of a failed poll: no connection, or the service failing
    // (an answer that is no job included).
    QString failure = answer.message;
    // A reply that succeeded but carries no job key is reported as a server error, so the member
    // is not left in front of an unread card without a reason.
    if (answer.ok() && answer.value.keyJob.isEmpty())
        failure = AppService().failureText(api::Failure::ServerError);
    // A good answer arrives here with an empty reason, which removes the line. The value is passed
    // on even after a failure, since take() itself turns away an empty answer once a job is known.
    self->setPollFailure(failure);
    self->take(answer.value);
}

bool JobDetailPage::isPolling() const
{
    return m_polls->isRunning();
}

// The reason is kept nowhere but in the widget's text, which is read back here; setPollFailure()
// relies on this to tell whether anything changed.
QString JobDetailPage::pollFailure() const
{
    auto *text = m_pollFailure ? m_pollFailure->findChild<GuestText *>() : nullptr;
    return text ? text->text() : QString();
}

void JobDetailPage::setPollFailure(const QString &reason)
{
    // The polls go on; the member is told why nothing moves, and the line
    // goes as soon as one answers. Only this line changes.
    if (reason == pollFailure())
        return;
    // The old line is hidden at once, because deleteLater() lets it live until control is back in
    // the event loop and it would otherwise show beside the new one. Clearing the pointer makes
    // pollFailure() read as empty.
    if (m_pollFailure) {
        m_body->removeWidget(m_pollFailure);
        m_pollFailure->hide();
        m_pollFailure->deleteLater();
        m_pollFailure = nullptr;
    }
    // This test has to follow the removal above: an empty reason means that the line goes and no
    // new one comes.
    if (reason.isEmpty())
        return;
    const GuestPalette palette = guestPalette();
    // A child of the page and not of m_content, so a rebuild does not delete it.
    m_pollFailure = new QWidget(this);
    m_pollFailure->setObjectName(QStringLiteral("pollFailure"));
    auto *row = new QHBoxLayout(m_pollFailure);
    row->setContentsMargins(24, 10, 24, 14);
    row->setSpacing(8);
    row->addStretch(1);
    auto *icon = new GuestTintedIcon(guestIcon(QStringLiteral("error")), 18, palette.error);
    row->addWidget(icon, 0, Qt::AlignTop);
    GuestText *text = textLine(reason, 14, 600, palette.error, QStringLiteral("pollFailureText"));
    // An alert that reads the reason, announced as it shows.
    setAccessibleRole(text, QAccessible::AlertMessage);
    row->addWidget(text, 0);
    row->addStretch(1);
    m_body->addWidget(m_pollFailure);
    m_pollFailure->show();
}

// Decides whether an answer replaces the known job. With "D" known, a late "S" is dropped, but an
// "E" would still be taken, since both are finished states. An empty answer is taken while no job
// is known, and the page then stays unread.
void JobDetailPage::take(const JobModel &answer)
{
    // An empty answer (a failed poll) once a job is known changes nothing.
    if (answer.keyJob.isEmpty() && !m_job.keyJob.isEmpty())
        return;
    // Overlapping polls: a running status that arrives after a finished one
    // is older news.
    if (isFinished(m_job.status) && !isFinished(answer.status))
        return;
    m_job = answer;
    // Both "D" and "E" are final, so the polls stop here. An answer that take() turned away above
    // does not get this far.
    if (isFinished(m_job.status))
        m_polls->stop();
    rebuild();
}

// ------------------------------------------------------------------ actions

void JobDetailPage::pressDone()
{
    if (m_job.status != QLatin1String("D"))
        return;
    run(true);
}

// Tells whether the page needs a button to leave by because neither Done nor Cancel is there. That
// is so on a full page whose first poll is slow, or whose status, once loaded, is none of "D", "S"
// and "E", an unread job's empty status for example. An embedded page never offers it.
bool JobDetailPage::offersWayHome() const
{
    const QString &status = m_job.status;
    if (m_loading)
        return m_fullPage && m_firstPollSlow;
    return m_fullPage && status != QLatin1String("D") && status != QLatin1String("S")
        && status != QLatin1String("E");
}

// Leaving this way runs the same action as Done, though the job has not reported its end.
void JobDetailPage::pressHome()
{
    if (!offersWayHome())
        return;
    run(true);
}

// Cancel serves a started job and a failed one alike; the press is checked against the status of
// the moment, not the one the button was drawn for.
void JobDetailPage::pressCancel()
{
    if (m_job.status != QLatin1String("S") && m_job.status != QLatin1String("E"))
        return;
    run(false);
}

// Runs the done action or the cancel action, one at a time: m_busy turns away a second press until
// the first has ended.
QCoro::Task<void> JobDetailPage::run(bool done)
{
    if (m_busy)
        co_return;
    m_busy = true;
    rebuild();
    QPointer<JobDetailPage> self(this);
    // Copies in the coroutine's frame: the action may well close and destroy this page, and the
    // functions must outlive the members they came from.
    const AsyncAction async = done ? m_asyncDone : m_asyncCancel;
    const std::function<void()> plain = done ? m_onDone : m_onCancel;
    try {
        if (async)
            co_await async();
        else if (plain)
            plain();
    } catch (const std::exception &e) {
        // A failed action is logged and goes no further; the code below clears m_busy, so the
        // member can press again.
        qWarning("JobDetail: action failed: %s", e.what());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    // A page that was replaced but not yet deleted is left undrawn.
    if (self->isOpen())
        self->rebuild();
}

// ------------------------------------------------------------------ derived values

bool JobDetailPage::isRunning(const QString &status)
{
    return status == QLatin1String("S") || status == QLatin1String("started");
}

bool JobDetailPage::isFinished(const QString &status)
{
    return status == QLatin1String("D") || status == QLatin1String("E");
}

// The key is the mark of a job that was really read; a status or a step count alone does not
// count.
bool JobDetailPage::isRead(const JobModel &job)
{
    return !job.keyJob.isEmpty();
}

// Gives the share of steps done, or no value when the bar should show a running segment. Three
// steps of 4 give 0.75, and 5 of 4 are held at 1.0. Without a step count, a running job has no
// value and another job that was read gives 1.0, a failed one included.
std::optional<double> JobDetailPage::progressValue(const JobModel &job)
{
    // A job never read has no figure: what it would show is made up.
    if (!isRead(job))
        return std::nullopt;
    if (job.nbrsteps > 0)
        return std::clamp(double(job.progress.size()) / double(job.nbrsteps), 0.0, 1.0);
    if (isRunning(job.status))
        return std::nullopt;
    return 1.0;
}

QColor JobDetailPage::doneGreen(const GuestPalette &palette)
{
    return palette.isDark ? QColor::fromRgba(0xFF69DB7C) : QColor::fromRgba(0xFF2B8A3E);
}

QColor JobDetailPage::statusColor(const QString &status, const GuestPalette &palette)
{
    if (status == QLatin1String("E"))
        return palette.error;
    if (status == QLatin1String("D"))
        return doneGreen(palette);
    // The amber for a status that is neither "E" nor "D", the empty one included, which
    // unreadCard() passes on purpose.
    return palette.isDark ? QColor::fromRgba(0xFFFFC94D) : QColor::fromRgba(0xFFE67700);
}

// ------------------------------------------------------------------ drawing

void JobDetailPage::rebuild()
{
    // The old content is deleted later and not at once, because a rebuild can start inside the
    // click handler of one of its own buttons (pressDone(), run(), rebuild()), and that button
    // must survive its handler.
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    const GuestPalette palette = guestPalette();
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("jobContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    if (m_fullPage) {
        auto *header = new QWidget(m_content);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(24, 18, 24, 18);
        // The type is empty until a job is read, and translate() would turn an empty key into
        // "Error: ", so it is not called then. The minimum height below keeps the header from
        // collapsing meanwhile.
        GuestText *title = textLine(m_job.type.isEmpty() ? QString() : translate(m_job.type), 20, 800, palette.text,
                                    QStringLiteral("jobHeaderTitle"));
        title->setMaxLines(1);
        title->setMinimumHeight(26);
        row->addWidget(title, 1);
        col->addWidget(header);
        auto *divider = new QFrame(m_content);
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette dp = divider->palette();
        dp.setColor(QPalette::Window, palette.line);
        divider->setPalette(dp);
        col->addWidget(divider);
    }

    if (m_loading) {
        auto *loader = new GuestOrbitLoader(palette.accent, 64, m_content);
        loader->setObjectName(QStringLiteral("jobLoader"));
        col->addStretch(1);
        col->addWidget(loader, 0, Qt::AlignCenter);
        // While loading there is no button until the first poll proves slow; an answer that take()
        // has stored meanwhile does not bring one by itself.
        if (QWidget *home = offersWayHome() ? actions(palette) : nullptr) {
            col->addSpacing(24);
            col->addWidget(home, 0, Qt::AlignHCenter);
        }
        col->addStretch(1);
    } else {
        auto *scroll = new QScrollArea(m_content);
        scroll->setObjectName(QStringLiteral("jobScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        // Made without a parent, as setWidget() below takes ownership. Its layout is filled first
        // because QScrollArea expects the widget to have its layout by then.
        auto *inner = new QWidget;
            auto *outer = new QHBoxLayout(inner);
        outer->setContentsMargins(m_fullPage ? 20 : 0, 20, m_fullPage ? 20 : 0, 20);
        auto *column = new QWidget(inner);
        column->setMaximumWidth(kMaxBodyWidth);
        auto *c = new QVBoxLayout(column);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(16);
        c->addWidget(statusCard(palette));
        if (!m_job.progress.isEmpty())
            c->addWidget(stepsCard(palette));
        if (QWidget *a = actions(palette))
            c->addWidget(a, 0, Qt::AlignHCenter);
        // Takes up the spare height, so the cards stay at the top of a tall window.
        c->addStretch(1);
        outer->addStretch(0);
        outer->addWidget(column, 1);
        outer->addStretch(0);
        outer->setAlignment(column, Qt::AlignHCenter);
        scroll->setWidget(inner);
        docQuietScrollArea(scroll, palette);
        col->addWidget(scroll, 1);
    }
    m_body->addWidget(m_content);
    m_content->show();
    if (m_pollFailure) {
        // It stays under the content.
        m_body->removeWidget(m_pollFailure);
        m_body->addWidget(m_pollFailure);
    }
}

QWidget *JobDetailPage::unreadCard(const GuestPalette &palette)
{
    // No status has been read yet (the polls fail): the card says so and
    // shows no figure, no date and no mark of an end; the spinner stands
    // for the polls that go on.
    const QColor color = statusColor(QString(), palette);
    auto *card = new JobCard(palette);
    card->setObjectName(QStringLiteral("statusCard"));
    card->setAccessibleName(translate(QStringLiteral("progress")));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    auto *disc = new JobDisc(color, 48, QIcon(), true, card);
    disc->setObjectName(QStringLiteral("statusUnread"));
    row->addWidget(disc, 0, Qt::AlignVCenter);
    row->addWidget(new JobChip(translate(QStringLiteral("not_read")), color, card), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return card;
}

QWidget *JobDetailPage::statusCard(const GuestPalette &palette)
{
    if (!isRead(m_job))
        return unreadCard(palette);
    const QColor color = statusColor(m_job.status, palette);
    const bool running = isRunning(m_job.status);
    const qsizetype done = m_job.progress.size();
    // Steps reported against steps expected, such as "3/4"; both texts below use it, as "Steps:
    // 3/4" and "3/4 steps".
    const QString counts = QString::number(done) + QLatin1Char('/') + QString::number(m_job.nbrsteps);

    auto *card = new JobCard(palette);
    card->setObjectName(QStringLiteral("statusCard"));
    card->setAccessibleName(translate(QStringLiteral("progress")));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    // A running job gets a null icon, which leaves the disc free for its spinner.
    const QIcon icon = running ? QIcon()
                               : (m_job.status == QLatin1String("E") ? guestIcon(QStringLiteral("error"))
                                                                      : guestIcon(QStringLiteral("check")));
    auto *disc = new JobDisc(color, 48, icon, running, card);
    disc->setObjectName(running ? QStringLiteral("statusRunning")
                                : (m_job.status == QLatin1String("E") ? QStringLiteral("statusError")
                                                                       : QStringLiteral("statusCheck")));
    top->addWidget(disc, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    // A full page already names the type in its header, so the card repeats it only when embedded.
    if (!m_fullPage && !m_job.type.isEmpty())
        texts->addWidget(textLine(translate(m_job.type), 17, 800, palette.text, QStringLiteral("jobTypeTitle")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    if (!m_job.status.isEmpty())
        chips->addWidget(new JobChip(translate(m_job.status), color, card));
    chips->addWidget(textLine(translate(QStringLiteral("steps")) + counts, 14, 600, palette.textMuted,
                              QStringLiteral("stepsText")),
                     1);
    texts->addLayout(chips);
    top->addLayout(texts, 1);
    col->addLayout(top);

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(textLine(translate(QStringLiteral("progress")), 14, 700, palette.text));
    progressRow->addStretch(1);
    progressRow->addWidget(textLine(QString(translate(QStringLiteral("n_steps"))).replace(QStringLiteral("{n}"), counts),
                                    14, 600, palette.textMuted, QStringLiteral("nStepsText")));
    col->addLayout(progressRow);
    col->addWidget(new JobProgressBar(palette.surface, color, progressValue(m_job), card));

    col->addWidget(textLine(translate(QStringLiteral("start")) + formatDate(m_job.startDate), 13, 500,
                            palette.textMuted, QStringLiteral("startText")));
    // The end date is shown once the status is final; before that there is no end to tell.
    if (isFinished(m_job.status))
        col->addWidget(textLine(translate(QStringLiteral("end")) + formatDate(m_job.endDate), 13, 500,
                                palette.textMuted, QStringLiteral("endText")));
    return card;
}

QWidget *JobDetailPage::stepsCard(const GuestPalette &palette)
{
    auto *card = new JobCard(palette);
    card->setObjectName(QStringLiteral("stepsCard"));
    // The label ends in a space because statusCard() appends the counts to it; as a name on its
    // own it is trimmed.
    card->setAccessibleName(translate(QStringLiteral("steps")).trimmed());
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 18, 18, 18);
    // No spacing between the rows, so that a step's line reaches the next disc without a gap. The
    // distance between steps comes from the 14 px bottom margin of the texts.
    col->setSpacing(0);
    const QColor green = doneGreen(palette);
    for (qsizetype i = 0; i < m_job.progress.size(); ++i) {
        const JobProgress &step = m_job.progress[i];
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        auto *disc = new JobDisc(step.error ? palette.error : green, 28,
                                 guestIcon(step.error ? QStringLiteral("error") : QStringLiteral("check")), false, card);
        disc->setObjectName(step.error ? QStringLiteral("stepError") : QStringLiteral("stepDone"));
        left->addWidget(disc);
        // The line stretches to the height of its row, however tall the label makes it. The last
        // step has nothing to join, and a plain stretch holds its disc at the top instead.
        if (i + 1 < m_job.progress.size())
            left->addWidget(new JobStepLine(tint(palette.line, 0.9), card), 1);
        else
            left->addStretch(1);
        row->addLayout(left);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->setContentsMargins(0, 3, 0, 14);
        GuestText *label = textLine(step.label, 14.5, 600, step.error ? palette.error : palette.text,
                                    QStringLiteral("stepLabel"));
        label->setMaxLines(2);
        texts->addWidget(label);
        texts->addWidget(textLine(formatDate(step.startDate), 12, 500, palette.textMuted));
        row->addLayout(texts, 1);
        col->addLayout(row);
    }
    return card;
}

// Returns a new button without a parent, which the caller's layout adopts, or null when the state
// calls for none. The order matters little between the first two cases, as they exclude each
// other; the way home comes last, for what they leave over.
QWidget *JobDetailPage::actions(const GuestPalette &palette)
{
    if (m_job.status == QLatin1String("D")) {
        auto *button = new GuestPrimaryButton(palette, m_doneLabel, [this] { pressDone(); });
        button->setObjectName(QStringLiteral("doneButton"));
        button->setAccessibleName(m_doneLabel);
        button->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
        // run() rebuilds the page before and after the action, so a new button has to pick up the
        // busy state here.
        button->setBusy(m_busy);
        button->setFixedWidth(kButtonWidth);
        return button;
    }
    if (m_job.status == QLatin1String("S") || m_job.status == QLatin1String("E")) {
        const QString label = translate(QStringLiteral("cancel"));
        auto *button = new GuestSecondaryButton(palette, appIcon(QStringLiteral("close")), label, [this] { pressCancel(); });
        button->setObjectName(QStringLiteral("cancelButton"));
        button->setAccessibleName(label);
        button->setFixedWidth(kButtonWidth);
        return button;
    }
    if (offersWayHome()) {
        auto *button = new GuestSecondaryButton(palette, appIcon(QStringLiteral("home")), m_doneLabel, [this] { pressHome(); });
        button->setObjectName(QStringLiteral("homeButton"));
        button->setAccessibleName(m_doneLabel);
        button->setEnabled(!m_busy);
        button->setFixedWidth(kButtonWidth);
        return button;
    }
    return nullptr;
}

// ------------------------------------------------------------------ labels

const QList<LabelModel> &JobDetailPage::labelsEN()
{
    // Built at the first call and kept, so the returned reference stays valid. The keys mix job
    // types, status codes and captions, and the type and status of a job are looked up here as
    // they come from the service. "steps", "start" and "end" end in a separator because a value is
    // joined to them.
    static const QList<LabelModel> rows = labelRows({
        {"ANALYZEDOC", "Analysis of your document"},
        {"FINDEVENTS", "Search for all the tasks in your document"},
        {"S", "Started"},
        {"started", "Started"},
        {"E", "Error"},
        {"D", "Done"},
        {"steps", "Steps: "},
        {"status", "Status: "},
        {"start", "Start: "},
        {"end", "End: "},
        {"progress", "Progress"},
        {"n_steps", "{n} steps"},
        {"cancel", "CANCEL"},
        {"not_read", "Status not known yet"},
    });
    return rows;
}

const QList<LabelModel> &JobDetailPage::labelsFR()
{
    // The keys match the English table. "{n}" must stay in the text of "n_steps", as statusCard()
    // puts the counts in its place.
    static const QList<LabelModel> rows = labelRows({
        {"ANALYZEDOC", "Analyse de votre document"},
        {"FINDEVENTS", "Recherche de toutes les tâches de votre document"},
        {"S", "En cours"},
        {"started", "En cours"},
        {"E", "Erreur"},
        {"D", "Terminé"},
        {"steps", "Étapes : "},
        {"status", "Statut : "},
        {"start", "Début : "},
        {"end", "Fin\u00A0: "},
        {"progress", "Progression"},
        {"n_steps", "{n} étapes"},
        {"cancel", "ANNULER"},
        {"not_read", "Statut pas encore connu"},
    });
    return rows;
}

const QList<LabelModel> &JobDetailPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"ANALYZEDOC", "Análisis de tu documento"},
        {"FINDEVENTS", "Búsqueda de todas las tareas de tu documento"},
        {"S", "En curso"},
        {"started", "En curso"},
        {"E", "Error"},
        {"D", "Terminado"},
        {"steps", "Pasos: "},
        {"status", "Estado: "},
        {"start", "Inicio: "},
        {"end", "Fin: "},
        {"progress", "Progreso"},
        {"n_steps", "{n} pasos"},
        {"cancel", "CANCELAR"},
        {"not_read", "Estado aún desconocido"},
    });
    return rows;
}

// Looks the key up in the table for the session's language at the moment of the call, so texts
// already drawn change at the next rebuild. A key without an entry stays visible instead of
// vanishing: a job type "X" would show as "Error: X".
QString JobDetailPage::translate(const QString &key)
{
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return QStringLiteral("Error: ") + key;
}
