#pragma once

#include <QAbstractAnimation>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "guest/guest_ui/guest_painters.h"
#include "guest/guest_ui/guest_palette.h"

class QVariantAnimation;

// A screen's ambient animation: a value that runs from 0 to 1 over one cycle,
// again and again, never back. The guest screens use 28 seconds, the home
// screen's greeting 40. The screen creates it with itself and calls start();
// it then runs unless the platform asks to disable animations, stops (keeping
// its value) when that happens and resumes from there when it ends.
class GuestAmbientAnimation : public QObject
{
    Q_OBJECT
public:
    static constexpr int guestCycleMs = 28000;
    static constexpr int homeCycleMs = 40000;

    explicit GuestAmbientAnimation(int cycleMs, QObject *parent = nullptr);

    double value() const { return m_value; }
    // Moves the animation to t (taken modulo 1), running or not.
    void setValue(double t);
    int cycleMs() const { return m_cycleMs; }

    // The screen wants the animation running (when motion is allowed).
    void start();
    // The screen no longer wants it running; the value stays.
    void stop();
    bool isRunning() const;

signals:
    void valueChanged(double t);

private:
    class Driver;
    void follow();
    void drive(int elapsedMs);

    int m_cycleMs;
    double m_value = 0;
    bool m_wanted = false;
    Driver *m_driver;
};

// The animated coloured background: aurora below, grain and vignette above.
// It fills the space its parent gives it; the aurora repaints on every tick,
// the grain layer is drawn once per size.
class GuestBackdrop : public QWidget
{
    Q_OBJECT
public:
    GuestBackdrop(GuestAmbientAnimation *animation, const GuestPalette &palette, QWidget *parent = nullptr);

    // Takes a new palette; repaints only when the aurora's colours differ.
    void setGuestPalette(const GuestPalette &palette);
    // Clips the painting to a rounded rectangle (0: square corners).
    void setCornerRadius(qreal radius);

    // Paints one frame of a backdrop of `size` at animation value t, as the
    // widget does (used by the widget, by tests and by the benchmark).
    void paintFrame(QPainter &p, const QSizeF &size, double t);

    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const QImage &grainLayer(const QSize &size, qreal dpr);

    QPointer<GuestAmbientAnimation> m_animation;
    GuestAuroraPainter m_aurora;
    GuestGrainPainter m_grain;
    QImage m_grainImage;
    QImage m_auroraImage;
    QImage m_frameImage;
    qreal m_cornerRadius = 0;
    int m_paintCount = 0;
};

// The animated illustration behind a hero picture: a `size` square painted by
// GuestHaloPainter with the screen's ambient animation, `child` centred on top.
class GuestHalo : public QWidget
{
    Q_OBJECT
public:
    GuestHalo(GuestAmbientAnimation *animation, const QColor &color, int size, QWidget *child,
              QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setHaloSize(int size);
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void placeChild();

    QPointer<GuestAmbientAnimation> m_animation;
    GuestHaloPainter m_painter;
    int m_size;
    QPointer<QWidget> m_child;
    int m_paintCount = 0;
};

// The loading indicator: a `size` square with its own 1,400 ms cycle, which
// runs while the loader is shown.
class GuestOrbitLoader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cycleMs = 1400;

    GuestOrbitLoader(const QColor &color, int size, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_painter.color; }
    double value() const;
    // Places the cycle at t (tests and screenshots).
    void setValue(double t);
    bool isRunning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    GuestOrbitPainter m_painter;
    int m_size;
    QVariantAnimation *m_cycle;
};
