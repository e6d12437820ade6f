/*
 * Ties a note with a link to the visibility of a loader widget. watch() filters the loader's
 * events, settle() compares what is on screen with m_waiting and begins or ends m_wayOut on a
 * change, and open() is the callback handed to it that shows the note. Hides are judged one turn
 * of the event loop later through settleLater(), so a loader that is only moved does not lose its
 * wait. The link ends the wait itself before it runs the caller's action.
 */
#include "widgets/slow_read_note.h"

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "models/label_model.h"
#include "providers/memory_data_provider.h"
#include "ui_base/accessibility.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// Built at the first call and kept. A key has to be present in the English, French and Spanish
// lists alike, since t() hands over all three with one key.
const QList<LabelModel> &SlowReadNote::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"still_waiting", "Still waiting for the service…"},
        {"back", "Back"},
        {"back_name", "Stop waiting and go back"},
        {"try_again", "Try again"},
        {"try_again_name", "Stop waiting and try again"},
    });
    return rows;
}

const QList<LabelModel> &SlowReadNote::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"still_waiting", "Le service tarde à répondre…"},
        {"back", "Retour"},
        {"back_name", "Ne plus attendre et revenir"},
        {"try_again", "Réessayer"},
        {"try_again_name", "Ne plus attendre et réessayer"},
    });
    return rows;
}

const QList<LabelModel> &SlowReadNote::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"still_waiting", "El servicio tarda en responder…"},
        {"back", "Atrás"},
        {"back_name", "Dejar de esperar y volver"},
        {"try_again", "Reintentar"},
        {"try_again_name", "Dejar de esperar y reintentar"},
    });
    return rows;
}

QString SlowReadNote::t(const QString &key)
{
    // The language is read at each call, but the constructor sets the texts just once, so a note
    // that already exists keeps the language it was made in.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

SlowReadNote::SlowReadNote(Way way, std::function<void()> onWayOut, bool centred, QWidget *parent)
    : QWidget(parent), m_onWayOut(std::move(onWayOut))
{
    setObjectName(QStringLiteral("slowReadNote"));
    const GuestPalette palette = guestPalette();
    const Qt::Alignment align = centred ? Qt::AlignHCenter : Qt::AlignLeft;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(2);
    m_line = guestTextLabel(t(QStringLiteral("still_waiting")), guestFont(13.5, 600), palette.textMuted, align);
    m_line->setObjectName(QStringLiteral("slowReadLine"));
    // An alert, announced as the note shows.
    setAccessibleRole(m_line, QAccessible::AlertMessage);
    col->addWidget(m_line);
    const bool back = way == Way::back;
    // The caller's action may destroy the note, for instance by building the screen again, so the
    // link holds a guarded pointer and tests it once more after that action.
    QPointer<SlowReadNote> self(this);
    auto *button = new GuestLinkButton(palette, t(back ? QStringLiteral("back") : QStringLiteral("try_again")), [self] {
        if (!self)
            return;
        // The wait is over; a read started afresh under a loader still shown
        // waits anew.
        self->m_wayOut.end();
        // Has to be false before settle() runs below: a loader still on screen then counts as a
        // change and begins a new wait, where a true value would make settle() return early.
        self->m_waiting = false;
        self->hide();
        if (self->m_onWayOut)
            self->m_onWayOut();
        if (self)
            self->settle();
    }, {}, true);
    button->setObjectName(back ? QStringLiteral("slowReadBack") : QStringLiteral("slowReadTryAgain"));
    // Another "Back" or "Try again" of the screen may show beside it.
    button->setAccessibleName(t(back ? QStringLiteral("back_name") : QStringLiteral("try_again_name")));
    m_button = button;
    col->addWidget(button, 0, align);
    // Hidden explicitly, so that showing the parent does not bring the note up before open() does.
    hide();
}

// The returned box has no parent and belongs to the caller; it takes over the loader. With an
// empty `onWayOut` there is nothing for a link to do, so the loader is centred without a note.
QWidget *SlowReadNote::centredLoader(QWidget *loader, const QString &name, Way way, std::function<void()> onWayOut)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *col = new QVBoxLayout(box);
    col->addStretch(1);
    col->addWidget(loader, 0, Qt::AlignHCenter);
    if (onWayOut) {
        auto *note = new SlowReadNote(way, std::move(onWayOut), true);
        col->addWidget(note);
        note->watch(loader);
    }
    col->addStretch(1);
    return box;
}

// A null loader ends the watch: loaderShown() is then false, and the settle that follows ends a
// running wait. Passing the same loader again changes nothing.
void SlowReadNote::watch(QWidget *loader)
{
    if (m_loader == loader)
        return;
    if (m_loader)
        m_loader->removeEventFilter(this);
    m_loader = loader;
    if (m_loader) {
        // Both are needed: the filter sees the loader shown and hidden, the signal reports that it
        // is gone.
        m_loader->installEventFilter(this);
        connect(m_loader, &QObject::destroyed, this, &SlowReadNote::settleLater);
    }
    // The loader that went may have been made again in its place this turn.
    if (loaderShown())
        settle();
    else
        settleLater();
}

bool SlowReadNote::loaderShown() const
{
    if (!m_loader || !m_loader->isVisible())
        return false;
    // A widget in a minimised window still counts as visible to Qt, so the window is asked
    // separately.
    const QWidget *window = m_loader->window();
    return !(window && window->isMinimized());
}

void SlowReadNote::settleLater()
{
    // Several hides in one turn lead to a single check.
    if (m_settlePending)
        return;
    m_settlePending = true;
    // With the note as context, the timer's call is dropped if the note is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_settlePending = false;
        settle();
    });
}

void SlowReadNote::settle()
{
    if (m_loader) {
        QWidget *window = m_loader->window();
        // Minimising is reported to the window, not to the loader, so the window is filtered too.
        // It is looked up at each settle because the loader may have moved to another one; a
        // loader without a parent is its own window and is filtered already.
        if (window != m_loader && window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            m_window->installEventFilter(this);
        }
    }
    const bool shown = loaderShown();
    // Without a change a running wait goes on and is not started again. A loader hidden and shown
    // within one turn ends up here.
    if (shown == m_waiting)
        return;
    m_waiting = shown;
    if (shown) {
        m_wayOut.begin(this, [this] { open(); });
    } else {
        // Hidden, minimised or done: the wait starts again when it shows.
        m_wayOut.end();
        hide();
    }
}

void SlowReadNote::open()
{
    // The loader may have gone while its deferred check is still due, so the state is tested again
    // before the note appears.
    if (!loaderShown()) {
        settle();
        return;
    }
    show();
}

bool SlowReadNote::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A show is acted on at once, while a hide waits a turn, since a move to a new parent hides
    // the loader before it is shown again.
    if (watched == m_loader && type == QEvent::Show)
        settle();
    else if (watched == m_loader && type == QEvent::Hide)
        // Hidden for good, or only moved into a new parent.
        settleLater();
    else if (watched == m_window && type == QEvent::WindowStateChange)
        settle();
    return QWidget::eventFilter(watched, event);
}
