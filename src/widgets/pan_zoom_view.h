#pragma once

// A pan-and-zoom viewer around one content widget: the content fills the
// viewer at scale 1; the wheel (or a pinch) zooms around the pointer between
// minScale and maxScale, a drag pans, and the content never leaves the view
// when it is larger than it (it is centred when smaller).

#include <QPointer>
#include <QWidget>

class PanZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal minScale = 0.8;
    static constexpr qreal maxScale = 2.5;

    explicit PanZoomView(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Multiplies the scale by `factor` (kept within the limits), keeping the
    // content point under `anchor` (viewer coordinates) in place.
    void zoomBy(qreal factor, const QPointF &anchor);
    // Moves the content by `delta`, within the bounds.
    void panBy(const QPointF &delta);

protected:
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    bool event(QEvent *) override;

private:
    void place();

    QPointer<QWidget> m_content;
    qreal m_scale = 1;
    QPointF m_offset; // the content's top-left in viewer coordinates
    bool m_dragging = false;
    QPointF m_lastPos;
};
