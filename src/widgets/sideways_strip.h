#pragma once

// A row of controls wider than its room that scrolls sideways: by the wheel
// (a sideways turn, or an upright one while the row overflows), or by
// dragging it with the mouse, a pen or a finger anywhere on it; a drag does
// not press the control it started on. Without an overflow the wheel goes on
// to the page around.

#include <QScrollArea>

class SidewaysStrip : public QScrollArea {
public:
    explicit SidewaysStrip(QWidget *parent = nullptr);

    // Takes part in dragging: `w` and its children, now and added later.
    void watch(QWidget *w);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal m_pressX = 0;
    int m_startValue = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
