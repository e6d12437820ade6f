#pragma once

// What a screen's loader says when its read waits: once the loader has shown
// for WayOut::afterMs (the read queued in the client's queue or silent on the
// wire), a line that the service is slow to answer, an alert for screen
// readers, and the screen's way out under it:
// - Back, for a screen that can be left: leaving it ends its reads (the
//   transport drops a screen's reads when the screen goes);
// - Try again, for a tab that cannot be left: the screen ends the read under
//   way and starts it afresh.
// The screen places the note where the line belongs (under its loader) and
// names the loader it watches. The wait runs only while that loader shows
// and its window is not minimised; it starts again when the loader shows
// again. A loader made again in its place within the same turn of the event
// loop (a screen that redraws while it reads) carries the wait on. The note
// closes when the loader hides for good (the read ended).

#include "ui_base/way_out.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
struct LabelModel;

class SlowReadNote : public QWidget {
    Q_OBJECT
public:
    enum class Way { back, tryAgain };

    // Hidden until the wait has lasted; `onWayOut` runs at the way out's
    // press. `centred`: the line and the button centred under a loader that
    // stands alone, else aligned to the start.
    SlowReadNote(Way way, std::function<void()> onWayOut, bool centred, QWidget *parent = nullptr);

    // A loader that stands alone in the middle of its area, with a note
    // watching it under it: a widget named `name` that holds both. Without
    // `onWayOut` (a wait that is not the service's), the loader alone.
    static QWidget *centredLoader(QWidget *loader, const QString &name, Way way, std::function<void()> onWayOut);

    // The loader whose showing the wait follows (null: none).
    void watch(QWidget *loader);
    bool isOpen() const { return m_wayOut.isOpen(); }
    // Whether the wait counts now (the loader shown, its window not minimised).
    bool isWaiting() const { return m_waiting; }
    QLabel *line() const { return m_line; }
    QWidget *wayOutButton() const { return m_button; }

    // The note's labels (the same keys, in the same order, in each table);
    // the lookup falls back to "Error: " + key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loaderShown() const;
    void settle();
    void settleLater();
    void open();

    std::function<void()> m_onWayOut;
    QLabel *m_line;
    QWidget *m_button;
    QPointer<QWidget> m_loader;
    // The loader's window, watched for its minimising.
    QPointer<QWidget> m_window;
    WayOut m_wayOut;
    bool m_waiting = false;
    bool m_settlePending = false;
};
