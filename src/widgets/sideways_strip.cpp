/*
 * Moves a row sideways through its horizontal scroll bar, which is hidden but still holds the
 * position and range. Mouse events go to the controls first, so the strip filters them on its
 * viewport and on the watched widgets, and tells a drag from a click by how far the pointer moves
 * between press and release. One set of drag state serves all of these widgets.
 */
#include "widgets/sideways_strip.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

SidewaysStrip::SidewaysStrip(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    // Its controls take the focus, and the row follows them there; the row
    // itself is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
}

void SidewaysStrip::watch(QWidget *w)
{
    // Qt keeps a filter once per object, so watching a widget again does not handle its events
    // twice.
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void SidewaysStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint d = event->angleDelta();
    // A sideways turn wins over an upright one when an event carries both.
    const int delta = d.x() != 0 ? d.x() : d.y();
    if (horizontalScrollBar()->maximum() > 0 && delta != 0) {
        // A notch of 120 moves the row by 60, towards its start when the turn is positive.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 2);
        event->accept();
        return;
    }
    event->ignore();
}

bool SidewaysStrip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Controls added to a watched widget later take part too.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()); child && watched != viewport())
            watch(child);
        break;
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() != Qt::LeftButton)
            break;
        // Global, because the control under the pointer moves along with the row and its local
        // positions would shift with it.
        m_pressX = m->globalPosition().x();
        m_startValue = horizontalScrollBar()->value();
        m_pressed = true;
        m_dragging = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(m->buttons() & Qt::LeftButton))
            break;
        const qreal dx = m->globalPosition().x() - m_pressX;
        // Up to 6 pixels still counts as a click. Once begun, a drag goes on even if the pointer
        // returns to where it started.
        if (!m_dragging && qAbs(dx) > 6 && horizontalScrollBar()->maximum() > 0)
            m_dragging = true;
        if (m_dragging) {
            // Counted from the press, not from the last move: a start value of 100 and a pointer
            // 30 further left give 130.
            horizontalScrollBar()->setValue(m_startValue - int(dx));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        if (m_dragging) {
            m_dragging = false;
            // The button saw the press but will not see this release, so it is lifted by hand;
            // setDown does not emit clicked.
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->setDown(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
