#pragma once

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "guest/guest_ui/guest_painters.h"
#include "guest/guest_ui/guest_palette.h"

class QVariantAnimation;

// A screen's ambient animation: a value that runs from 0 to 1 over one cycle,
// again and again, never back. The guest screens use 28 seconds, the home
// screen's greeting 40. The screen creates it with itself and calls start();
// it then runs unless the platform asks to disable animations, stops (keeping
// its value) when that happens and resumes from there when it ends.
//
// The views that paint it join it with the frame interval their motion needs
// (a slow drift does not need 60 frames a second): it ticks at the shortest
// interval among its shown views, and stops, keeping its value, while none of
// them is shown (its page under another page, the window hidden or
// minimised). An animation that no view has joined runs whenever the screen
// wants it, at defaultFrameMs.
class GuestAmbientAnimation : public QObject
{
    Q_OBJECT
public:
    static constexpr int guestCycleMs = 28000;
    static constexpr int homeCycleMs = 40000;
    static constexpr int defaultFrameMs = 40;

    explicit GuestAmbientAnimation(int cycleMs, QObject *parent = nullptr);

    double value() const { return m_value; }
    // Moves the animation to t (taken modulo 1), running or not.
    void setValue(double t);
    int cycleMs() const { return m_cycleMs; }

    // The screen wants the animation running (when motion is allowed).
    void start();
    // The screen no longer wants it running; the value stays.
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    // The time between two ticks while running.
    int frameMs() const;

    // `view` paints this animation and needs a frame every `frameMs` while
    // it is shown; it follows the view's show and hide events from now on
    // (and forgets it when it is destroyed). Called again, it changes the
    // interval.
    void join(QWidget *view, int frameMs);

signals:
    void valueChanged(double t);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct View {
        QObject *object;
        int frameMs;
        bool shown;
    };
    void follow();
    void setViewShown(QObject *view, bool shown);

    int m_cycleMs;
    double m_value = 0;
    bool m_wanted = false;
    QBasicTimer m_timer;
    int m_timerMs = 0;
    // The value and clock time of the last start or jump, from which ticks
    // derive the value (so a late tick does not slow the cycle down).
    double m_origin = 0;
    QElapsedTimer m_clock;
    QList<View> m_views;
};

// The animated coloured background: aurora below, grain and vignette above.
// It fills the space its parent gives it. A frame (the aurora at the current
// value darkened by the vignette, with the grain dots over it) is composed
// once and kept: a repaint of part of the backdrop (a child moving over it) copies
// that part of it, and a new frame is composed only when the aurora has moved
// by a frame interval, which follows the blobs' speed: about 4 pixels a frame.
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
    // How many frames were composed (each paint of a new value, size or
    // palette); the other paints copy the kept frame.
    int composeCount() const { return m_composeCount; }
    // The interval between frames for the current size and cycle.
    int frameMs() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void compose(const QSizeF &size, qreal dpr, double t);
    void placeGrain(const QSizeF &size, qreal dpr);
    void blendGrain();
    void onValue(double t);

    QPointer<GuestAmbientAnimation> m_animation;
    GuestAuroraPainter m_aurora;
    // The grain dots for m_grainSize at m_grainDpr: each the picture of one
    // dot (one picture for each way a dot can fall on the device pixels;
    // a single one at whole and half pixel ratios) put at a device pixel,
    // its colour darkened by the vignette there (shade / 255).
    struct GrainDot {
        QPoint at;
        int stamp;
        quint32 shade;
    };
    QList<QImage> m_grainStamps;
    QList<GrainDot> m_grainDots;
    QSizeF m_grainSize;
    qreal m_grainDpr = 0;
    QImage m_auroraImage;
    QImage m_frameImage;
    // The value shown, and the value, size and palette m_frameImage holds.
    double m_shownT = 0;
    double m_frameT = -1;
    QSizeF m_frameSize;
    qreal m_cornerRadius = 0;
    int m_paintCount = 0;
    int m_composeCount = 0;
};

// The animated illustration behind a hero picture: a `size` square painted by
// GuestHaloPainter with the screen's ambient animation, `child` centred on top.
// Its still parts are kept in an image; its frame interval follows the speed
// of the tick ring (about 1.5 pixels a frame). A new frame repaints only the
// ring where the parts move, in bands of rows: the still centre, most of the
// child and what lies under them are left as they are.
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
    // The interval between frames for the current size and cycle.
    int frameMs() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void placeChild();
    void onValue();

    QPointer<GuestAmbientAnimation> m_animation;
    GuestHaloPainter m_painter;
    int m_size;
    QPointer<QWidget> m_child;
    QImage m_still;
    // Where the moving parts paint, for the current size.
    QRegion m_moving;
    QSize m_movingSize;
    QImage m_ringLayer;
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
