/*
 * Zooms and pans a child widget by changing its geometry, not by painting it through a transform.
 * The scale and the offset describe the whole view; wheel, pinch and drag change them through
 * zoomBy and panBy, which leave it to place() to bound the offset and lay the content out. A
 * resize runs place() as well, so the bounds hold for the new size.
 */
#include "widgets/pan_zoom_view.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

PanZoomView::PanZoomView(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    // The viewer becomes the parent and so the owner of the content.
    content->setParent(this);
    // Presses on the content pan the view.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::OpenHandCursor);
    grabGesture(Qt::PinchGesture);
    place();
}

void PanZoomView::place()
{
    // The pointer is guarded and turns null when the content is deleted elsewhere.
    if (!m_content)
        return;
    const QSizeF view(size());
    const QSizeF shown = view * m_scale;
    // Larger than the view: no gap may open at an edge; smaller: centred.
    auto bound = [](qreal offset, qreal shown, qreal view) {
        // At scale 0.8 a view 800 wide shows the content 640 wide, at offset 80.
        if (shown <= view)
            return (view - shown) / 2;
        // At scale 1.5 the same content is 1200 wide and its offset stays between -400 and 0. The
        // lower limit is below zero here, as clamp needs.
        return std::clamp(offset, view - shown, 0.0);
    };
    m_offset = QPointF(bound(m_offset.x(), shown.width(), view.width()), bound(m_offset.y(), shown.height(), view.height()));
    // The rectangle is rounded outwards to whole pixels, while m_offset keeps its fraction, so
    // small pans add up.
    m_content->setGeometry(QRectF(m_offset, shown).toAlignedRect());
}

void PanZoomView::zoomBy(qreal factor, const QPointF &anchor)
{
    // Once a limit is reached the clamped scale equals the present one, and the return below
    // leaves the offset alone.
    const qreal next = std::clamp(m_scale * factor, minScale, maxScale);
    if (qFuzzyCompare(next, m_scale))
        return;
    // The content point under the anchor stays under it.
    const QPointF contentPoint = (anchor - m_offset) / m_scale;
    // The content point above had to be taken with the old scale. Zooming from 1 to 1.5 around x =
    // 400 at offset 0 gives 400 - 600 = -200; place() may still shift that to keep the bounds.
    m_scale = next;
    m_offset = anchor - contentPoint * m_scale;
    place();
}

void PanZoomView::panBy(const QPointF &delta)
{
    m_offset += delta;
    place();
}

void PanZoomView::resizeEvent(QResizeEvent *)
{
    place();
}

void PanZoomView::wheelEvent(QWheelEvent *e)
{
    const QPoint steps = e->angleDelta();
    if (steps.y() == 0) {
        e->ignore();
        return;
    }
    // A power makes equal turns up and down cancel out between the limits; one notch of 120 zooms
    // by about 1.2.
    zoomBy(std::pow(1.0015, steps.y()), e->position());
    e->accept();
}

void PanZoomView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_dragging = true;
    m_lastPos = e->position();
    setCursor(Qt::ClosedHandCursor);
}

void PanZoomView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging)
        return;
    panBy(e->position() - m_lastPos);
    // Updated even when place() held the content at an edge, so it moves again as soon as the
    // pointer turns back.
    m_lastPos = e->position();
}

void PanZoomView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

bool PanZoomView::event(QEvent *e)
{
    if (e->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change relative to the present scale: 0.1 means a factor of
            // 1.1.
            zoomBy(1 + g->value(), mapFromGlobal(g->globalPosition()));
            return true;
        }
    }
    if (e->type() == QEvent::Gesture) {
        auto *ge = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(ge->gesture(Qt::PinchGesture))) {
            // scaleFactor() is the step since the last update, not the total, so it can be
            // multiplied onto the present scale.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint().toPoint()));
            return true;
        }
    }
    return QWidget::event(e);
}
