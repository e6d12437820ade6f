/*
 * Declares a fixed-size busy indicator whose timer state doubles as its spinning state.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator: a turning arc.
class AppSpinner : public QWidget {
    Q_OBJECT
public:
    AppSpinner(const QColor &color, int size, QWidget *parent = nullptr);
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QColor m_color;
    int m_size;
    QTimer m_timer;
    // In degrees, 0 to 354; hiding keeps it, so the arc resumes where it stopped.
    int m_angle = 0;
};
