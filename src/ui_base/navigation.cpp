#include "ui_base/navigation.h"

#include "ui_base/accessibility.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDialogFadeMs = 150;
constexpr int kSheetInMs = 250;
constexpr int kSheetOutMs = 200;
constexpr int kNoticeSlideMs = 300;
constexpr int kHandleArea = 28;
// A sheet flung down faster than this (pixels per millisecond) closes.
constexpr double kFlingSpeed = 0.7;
const QColor kBarrier(0, 0, 0, 0x8A);

QList<QPointer<Navigator>> &navigators()
{
    static QList<QPointer<Navigator>> list;
    return list;
}

// The length an animation really gets: none while animations are instant
// (tests) or disabled by the platform.
int effectiveMs(int ms)
{
    if (ms <= 0 || Motion::reducedMotion())
        return 0;
    return Motion::duration(ms);
}

int preferredHeight(QWidget *w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}
} // namespace

// ---------------------------------------------------------------- results

void nav_detail::RouteState::complete(std::optional<QVariant> value)
{
    if (done)
        return;
    done = true;
    result = std::move(value);
    if (std::coroutine_handle<> h = std::exchange(waiter, {})) {
        // Resume from the event loop, once the navigator has finished its
        // change and the closed route's widgets are gone.
        QMetaObject::invokeMethod(qApp, [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

void nav_detail::warnResultType(const QVariant &value, const char *expected)
{
    qWarning("Navigator: a route closed with a %s where a %s was awaited", value.typeName(), expected);
}

// ---------------------------------------------------------------- page

Page::Page(QWidget *parent) : QWidget(parent) {}

Navigator *Page::navigator() const
{
    return Navigator::of(this);
}

// ---------------------------------------------------------------- routes

struct Navigator::Route {
    Kind kind = Kind::Page;
    QWidget *rawFrame = nullptr; // identifies the route once its widgets are gone
    QPointer<QWidget> widget;    // the page, or the content of a dialog or sheet
    QPointer<QWidget> frame;     // what the navigator holds: the page, or the overlay
    std::shared_ptr<nav_detail::RouteState> state = std::make_shared<nav_detail::RouteState>();
    QPointer<QWidget> lastFocus;
    bool lock = false; // the lock screen's route
    int transitionMs = 0;
    QList<QMetaObject::Connection> connections;
};

// The fading picture of what was shown before a change. It lies over
// everything but the notice and takes the clicks meant for what is beneath,
// so that a double click cannot act twice during a transition.
class Navigator::Cover : public QWidget {
public:
    explicit Cover(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        hide();
        m_anim.setStartValue(1.0);
        m_anim.setEndValue(0.0);
        m_anim.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toDouble();
            update();
        });
        QObject::connect(&m_anim, &QVariantAnimation::finished, this, [this] { done(); });
    }

    void start(const QPixmap &picture, int ms)
    {
        m_anim.stop();
        m_picture = picture;
        m_opacity = 1.0;
        setGeometry(parentWidget()->rect());
        show();
        m_anim.setDuration(ms);
        m_anim.start();
    }
    bool running() const { return isVisible(); }
    void finish()
    {
        m_anim.stop();
        done();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(0, 0, m_picture);
    }

private:
    void done()
    {
        hide();
        m_picture = QPixmap();
    }

    QVariantAnimation m_anim;
    QPixmap m_picture;
    double m_opacity = 1.0;
};

// ---------------------------------------------------------------- overlays

namespace {
// The card of a dialog or sheet: its surface, the grip, and the drag of a sheet.
class OverlayCard : public QWidget {
public:
    OverlayCard(QWidget *content, bool sheet, bool handle, QColor background, QColor handleColor, int radius)
        : m_sheet(sheet), m_handle(handle), m_background(background), m_handleColor(handleColor), m_radius(radius)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, handle ? kHandleArea : 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(content);
        setFocusPolicy(Qt::NoFocus);
    }

    std::function<void(double dy)> onDrag;
    std::function<void(double speed)> onDragEnd;
    // The content asked for another size (a message line came or went).
    std::function<void()> onContentResized;

protected:
    bool event(QEvent *e) override
    {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::LayoutRequest && onContentResized)
            onContentResized();
        return done;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_background.isValid()) {
            QPainterPath path;
            const QRectF r = rect();
            if (m_sheet) {
                // Rounded top corners only.
                path.addRoundedRect(r.adjusted(0, 0, 0, m_radius), m_radius, m_radius);
                QPainterPath clip;
                clip.addRect(r);
                path = path.intersected(clip);
            } else {
                path.addRoundedRect(r, m_radius, m_radius);
            }
            p.fillPath(path, m_background);
        }
        if (m_handle) {
            const QRectF grip(width() / 2.0 - 16, 12, 32, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(m_handleColor);
            p.drawRoundedRect(grip, 2, 2);
        }
    }

    // Presses that no control took arrive here: on a sheet they start a drag.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!m_sheet || e->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(e);
        m_dragging = true;
        m_startY = e->globalPosition().y();
        m_lastY = m_startY;
        m_clock.start();
        m_lastMs = 0;
        m_speed = 0;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(e);
        const double y = e->globalPosition().y();
        const qint64 ms = m_clock.elapsed();
        if (ms > m_lastMs)
            m_speed = (y - m_lastY) / double(ms - m_lastMs);
        m_lastY = y;
        m_lastMs = ms;
        if (onDrag)
            onDrag(std::max(0.0, y - m_startY));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!m_dragging)
            return QWidget::mouseReleaseEvent(e);
        m_dragging = false;
        // A pause before the release is no fling.
        if (m_clock.elapsed() - m_lastMs > 100)
            m_speed = 0;
        if (onDragEnd)
            onDragEnd(m_speed);
        e->accept();
    }

private:
    bool m_sheet;
    bool m_handle;
    QColor m_background;
    QColor m_handleColor;
    int m_radius;
    bool m_dragging = false;
    double m_startY = 0;
    double m_lastY = 0;
    qint64 m_lastMs = 0;
    double m_speed = 0;
    QElapsedTimer m_clock;
};
} // namespace

// A modal dialog or bottom sheet: the barrier over the whole window and the
// card placed on it. Tab stays within the card.
class Navigator::Overlay : public QWidget {
public:
    Overlay(Navigator *nav, Kind kind, QWidget *content, const void *options)
        : QWidget(nav), m_nav(nav), m_kind(kind)
    {
        setFocusPolicy(Qt::NoFocus);
        if (kind == Kind::Dialog) {
            m_dialog = options ? *static_cast<const DialogOptions *>(options) : DialogOptions{};
            m_card = new OverlayCard(content, false, false, m_dialog.background, QColor(), m_dialog.radius);
            m_progress = 1.0;
        } else {
            m_sheet = options ? *static_cast<const SheetOptions *>(options) : SheetOptions{};
            m_card = new OverlayCard(content, true, m_sheet.dragHandle, m_sheet.background, m_sheet.handleColor, 28);
            m_card->onDrag = [this](double dy) {
                if (m_closing || m_card->height() <= 0)
                    return;
                m_anim.stop();
                setProgress(std::clamp(1.0 - dy / m_card->height(), 0.0, 1.0));
            };
            m_card->onDragEnd = [this](double speed) {
                if (m_closing)
                    return;
                if (speed > kFlingSpeed || m_progress < 0.5) {
                    if (m_nav->closeOverlay(this))
                        return;
                }
                slideTo(1.0, kSheetInMs);
            };
        }
        m_card->setParent(this);
        // A card sized to its content follows it: a message line that
        // appears makes the dialog taller instead of clipping its last text.
        m_card->onContentResized = [this] {
            if (!m_closing)
                placeCard();
        };
        m_anim.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_anim, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant &v) { setProgress(v.toDouble()); });
        QObject::connect(&m_anim, &QVariantAnimation::finished, this, [this] {
            if (m_afterSlide)
                std::exchange(m_afterSlide, {})();
        });
    }

    bool isSheet() const { return m_kind == Kind::Sheet; }
    bool animating() const { return m_anim.state() == QAbstractAnimation::Running; }
    QWidget *card() const { return m_card; }

    void slideIn()
    {
        setProgress(0.0);
        slideTo(1.0, kSheetInMs);
    }
    // Slides a sheet out, then deletes the overlay.
    void leave()
    {
        m_closing = true;
        setAttribute(Qt::WA_TransparentForMouseEvents);
        slideTo(0.0, kSheetOutMs, [this] {
            hide();
            deleteLater();
        });
    }
    void finish()
    {
        if (!animating())
            return;
        const double end = m_anim.endValue().toDouble();
        m_anim.stop();
        setProgress(end);
        if (m_afterSlide)
            std::exchange(m_afterSlide, {})();
    }

    void placeCard()
    {
        const int W = width();
        const int H = height();
        if (m_kind == Kind::Dialog) {
            const int maxW = std::max(0, std::min(m_dialog.maxWidth, W - 80));
            const int minW = std::min(280, maxW);
            int w = std::clamp(std::max(m_card->sizeHint().width(), m_card->minimumWidth()), minW, maxW);
            // Wrapped texts take the width they need up to the maximum: the
            // narrowest width at which the card is as short as at its widest.
            if (w < maxW && m_card->hasHeightForWidth()) {
                const int shortest = m_card->heightForWidth(maxW);
                if (m_card->heightForWidth(w) > shortest) {
                    int narrow = w; // taller than the shortest
                    int wide = maxW; // as short as it gets
                    while (wide - narrow > 4) {
                        const int mid = (narrow + wide) / 2;
                        (m_card->heightForWidth(mid) > shortest ? narrow : wide) = mid;
                    }
                    w = wide;
                }
            }
            const int h = std::min(std::max(preferredHeight(m_card, w), m_card->minimumHeight()), std::max(0, H - 48));
            m_card->setGeometry((W - w) / 2, (H - h) / 2, w, h);
        } else {
            const int w = std::min(m_sheet.maxWidth, W);
            int h;
            if (m_sheet.heightFraction > 0)
                h = int(std::lround(H * m_sheet.heightFraction));
            else
                h = std::min(preferredHeight(m_card, w), int(std::lround(H * m_sheet.maxHeightFraction)));
            h = std::min(h, H);
            const int y = H - int(std::lround(h * m_progress));
            m_card->setGeometry((W - w) / 2, y, w, h);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = kBarrier;
        c.setAlphaF(float(c.alphaF() * m_progress));
        p.fillRect(rect(), c);
    }
    void resizeEvent(QResizeEvent *) override { placeCard(); }

    // A click on the barrier (press and release outside the card) dismisses.
    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressOutside = !m_card->geometry().contains(e->position().toPoint());
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool outside = m_pressOutside && !m_card->geometry().contains(e->position().toPoint());
        m_pressOutside = false;
        e->accept();
        const bool dismissible = m_kind == Kind::Sheet || m_dialog.dismissible;
        if (outside && dismissible && !m_closing && e->button() == Qt::LeftButton)
            m_nav->closeOverlay(this);
    }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

    bool focusNextPrevChild(bool next) override
    {
        QWidget *start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start))
            start = m_card;
        QWidget *w = start;
        for (int guard = 0; guard < 10000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == start)
                break;
            if (m_card->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true; // focus stays in the dialog
    }

private:
    void setProgress(double v)
    {
        m_progress = v;
        placeCard();
        update();
    }
    void slideTo(double target, int ms, std::function<void()> then = {})
    {
        m_anim.stop();
        m_afterSlide = std::move(then);
        const int d = effectiveMs(ms);
        if (d <= 0 || !isVisible()) {
            setProgress(target);
            if (m_afterSlide)
                std::exchange(m_afterSlide, {})();
            return;
        }
        m_anim.setStartValue(m_progress);
        m_anim.setEndValue(target);
        m_anim.setDuration(d);
        m_anim.start();
    }

    Navigator *m_nav;
    Kind m_kind;
    DialogOptions m_dialog;
    SheetOptions m_sheet;
    OverlayCard *m_card = nullptr;
    QVariantAnimation m_anim;
    std::function<void()> m_afterSlide;
    double m_progress = 0.0;
    bool m_pressOutside = false;
    bool m_closing = false;
};

// ---------------------------------------------------------------- notice

class Navigator::NoticeBar : public QWidget {
public:
    explicit NoticeBar(QWidget *parent) : QWidget(parent)
    {
        // An alert: the title is its name, the message its description and
        // its text, announced each time a notice is presented.
        setAccessibleRole(this, QAccessible::AlertMessage);
        setFocusPolicy(Qt::NoFocus);
        hide();
        m_anim.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toDouble();
            place();
        });
        QObject::connect(&m_anim, &QVariantAnimation::finished, this, [this] { settle(); });
    }

    bool showing() const { return m_showing; }
    const Notice &notice() const { return m_notice; }
    // Runs when a notice's time is up.
    std::function<void()> onTimeUp;

    void present(const Notice &notice)
    {
        m_notice = notice;
        m_showing = true;
        setAccessibleName(notice.title);
        setAccessibleDescription(notice.message);
        const quint64 generation = ++m_generation;
        // Shown, the accessibility rules announce it; already showing, the
        // new notice is announced here.
        const bool wasShown = isVisible();
        show();
        raise();
        place();
        if (wasShown)
            announceAlert(this);
        slideTo(1.0);
        Delay::after(notice.durationMs, this, [this, generation] {
            if (generation != m_generation)
                return;
            dismiss();
            if (onTimeUp)
                onTimeUp();
        });
    }
    // Goes at once, and its texts with it.
    void clear()
    {
        m_showing = false;
        ++m_generation;
        m_anim.stop();
        m_progress = 0.0;
        hide();
        forget();
    }
    void dismiss()
    {
        if (!m_showing)
            return;
        m_showing = false;
        ++m_generation;
        slideTo(0.0);
    }
    void finish()
    {
        if (m_anim.state() != QAbstractAnimation::Running)
            return;
        m_anim.stop();
        m_progress = m_anim.endValue().toDouble();
        place();
        settle();
    }

    void place()
    {
        const int W = parentWidget()->width();
        const int w = std::max(0, std::min(W - 24, 720));
        const int h = barHeight(w);
        const int y = int(std::lround(-h + (12 + h) * m_progress));
        setGeometry((W - w) / 2, y, w, h);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(std::clamp(m_progress * 1.5, 0.0, 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(m_notice.background);
        p.drawRoundedRect(QRectF(rect()), 10, 10);

        int x = kPad;
        if (m_notice.alertIcon) {
            paintBell(p, QRectF(kPad, (height() - kIcon) / 2.0, kIcon, kIcon));
            x += kIcon + kIconGap;
        }
        const int tw = width() - x - kPad;
        p.setPen(Qt::white);
        int y = kPad;
        if (!m_notice.title.isEmpty()) {
            p.setFont(titleFont());
            const QRect r = p.fontMetrics().boundingRect(QRect(x, y, tw, 10000), Qt::TextWordWrap, m_notice.title);
            p.drawText(QRect(x, y, tw, r.height()), Qt::TextWordWrap, m_notice.title);
            y += r.height() + kLineGap;
        }
        if (!m_notice.message.isEmpty()) {
            p.setFont(messageFont());
            const QRect r = p.fontMetrics().boundingRect(QRect(x, y, tw, 10000), Qt::TextWordWrap, m_notice.message);
            p.drawText(QRect(x, y, tw, r.height()), Qt::TextWordWrap, m_notice.message);
        }
    }

private:
    static constexpr int kPad = 16;
    static constexpr int kIcon = 28;
    static constexpr int kIconGap = 14;
    static constexpr int kLineGap = 4;

    static QFont titleFont()
    {
        QFont f = QApplication::font();
        f.setPixelSize(16);
        f.setWeight(QFont::ExtraBold);
        return f;
    }
    static QFont messageFont()
    {
        QFont f = QApplication::font();
        f.setPixelSize(14);
        f.setWeight(QFont::Light);
        return f;
    }

    int barHeight(int width) const
    {
        const int tw = std::max(1, width - 2 * kPad - (m_notice.alertIcon ? kIcon + kIconGap : 0));
        int h = 0;
        if (!m_notice.title.isEmpty())
            h += QFontMetrics(titleFont()).boundingRect(QRect(0, 0, tw, 10000), Qt::TextWordWrap, m_notice.title).height();
        if (!m_notice.message.isEmpty()) {
            if (h > 0)
                h += kLineGap;
            h += QFontMetrics(messageFont()).boundingRect(QRect(0, 0, tw, 10000), Qt::TextWordWrap, m_notice.message).height();
        }
        return std::max(h, m_notice.alertIcon ? kIcon : 0) + 2 * kPad;
    }

    // A bell with an exclamation mark, drawn in white on the bar.
    void paintBell(QPainter &p, const QRectF &box) const
    {
        p.save();
        p.translate(box.topLeft());
        p.scale(box.width() / 24.0, box.height() / 24.0);
        QPainterPath bell;
        bell.moveTo(4.5, 18);
        bell.lineTo(19.5, 18);
        bell.lineTo(17.6, 15.6);
        bell.lineTo(17.6, 10.8);
        bell.cubicTo(17.6, 7.4, 15.2, 4.9, 12, 4.9);
        bell.cubicTo(8.8, 4.9, 6.4, 7.4, 6.4, 10.8);
        bell.lineTo(6.4, 15.6);
        bell.closeSubpath();
        bell.addEllipse(QPointF(12, 3.6), 1.5, 1.5);
        bell.addEllipse(QPointF(12, 20.2), 2.0, 2.0);
        p.fillPath(bell, Qt::white);
        p.setBrush(m_notice.background);
        p.drawRoundedRect(QRectF(11.1, 7.6, 1.8, 5.4), 0.9, 0.9);
        p.drawEllipse(QPointF(12, 14.8), 1.0, 1.0);
        p.restore();
    }

    void slideTo(double target)
    {
        m_anim.stop();
        const int d = effectiveMs(kNoticeSlideMs);
        if (d <= 0 || !parentWidget()->isVisible()) {
            m_progress = target;
            place();
            settle();
            return;
        }
        m_anim.setStartValue(m_progress);
        m_anim.setEndValue(target);
        m_anim.setDuration(d);
        m_anim.start();
    }
    void settle()
    {
        if (!m_showing && m_progress <= 0.0) {
            hide();
            forget();
        }
    }
    // A hidden notice keeps no text: the bar stays in the window's
    // accessibility tree.
    void forget()
    {
        m_notice = Notice{};
        setAccessibleName(QString());
        setAccessibleDescription(QString());
    }

    Notice m_notice;
    bool m_showing = false;
    quint64 m_generation = 0;
    double m_progress = 0.0;
    QVariantAnimation m_anim;
};

// ---------------------------------------------------------------- lock

namespace {
// Closes a window of the application: a dialog as its Cancel does, anything
// else as its close button does, and hidden if it refused.
void closeWindow(QWidget *w)
{
    if (!w || !w->isVisible())
        return;
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
    if (w && w->isVisible())
        w->hide();
}
} // namespace

// While locked: any other window of the application that opens (a file
// dialog or a menu asked for beneath the lock, a tool tip) closes at once.
class Navigator::LockGuard : public QObject {
public:
    explicit LockGuard(Navigator *nav) : QObject(nav), m_nav(nav) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w != m_nav->window() && w != m_nav->m_held) {
                setAccessibleAway(w, true);
                QPointer<QWidget> window(w);
                QPointer<Navigator> nav(m_nav);
                QMetaObject::invokeMethod(
                    this,
                    [nav, window] {
                        if (nav)
                            nav->hideAway(window);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    Navigator *m_nav;
};

// ---------------------------------------------------------------- navigator

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    installAccessibleRules();
    navigators().append(QPointer<Navigator>(this));
    m_cover = new Cover(this);
    m_notice = new NoticeBar(this);
    m_notice->onTimeUp = [this] {
        if (m_showingWaited)
            showNextWaitingNotice();
    };
    watchWindow();
}

Navigator::~Navigator()
{
    if (m_lockGuard)
        setAccessibleEventsOnlyFrom(nullptr);
    navigators().removeAll(QPointer<Navigator>(this));
    navigators().removeAll(QPointer<Navigator>());
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->removeEventFilter(this);
    // The widgets go with this one; whoever awaits a route hears that it closed.
    auto routes = std::move(m_routes);
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        for (const auto &c : (*it)->connections)
            disconnect(c);
        (*it)->state->complete(std::nullopt);
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<const Navigator *>(w))
            return const_cast<Navigator *>(nav);
    }
    return current();
}

Navigator *Navigator::current()
{
    const QWidget *active = QApplication::activeWindow();
    Navigator *last = nullptr;
    for (const QPointer<Navigator> &nav : navigators()) {
        if (!nav)
            continue;
        if (active && nav->window() == active)
            return nav;
        last = nav;
    }
    return last;
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> list;
    for (const auto &r : m_routes) {
        if (r->widget)
            list.append(r->widget);
    }
    return list;
}

QWidget *Navigator::top() const
{
    return m_routes.empty() ? nullptr : m_routes.back()->widget.data();
}

bool Navigator::isOnTop(const QWidget *widget) const
{
    if (m_routes.empty() || !widget)
        return false;
    const QWidget *frame = m_routes.back()->frame;
    return frame && (frame == widget || frame->isAncestorOf(widget));
}

int Navigator::indexOf(const QWidget *widget) const
{
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        const QWidget *frame = m_routes[i]->frame;
        if (frame && (frame == widget || frame->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

std::shared_ptr<nav_detail::RouteState> Navigator::addRoute(QWidget *widget, Kind kind, Transition transition,
                                                            const void *options, bool lock)
{
    auto route = std::make_unique<Route>();
    std::shared_ptr<nav_detail::RouteState> state = route->state;
    if (!widget) {
        state->complete(std::nullopt);
        return state;
    }
    // While locked, what is opened goes beneath the lock, unseen, but the
    // session's end's own wait.
    const int lockAt = lockIndex();
    const bool overLock = kind == Kind::Dialog && options && static_cast<const DialogOptions *>(options)->overLock;
    const bool beneath = lockAt >= 0 && !overLock;
    const int requested = kind == Kind::Page ? transition.ms : kind == Kind::Dialog ? kDialogFadeMs : kSheetInMs;
    if (!beneath) {
        rememberFocus();
        m_lastTransitionMs = requested;
        if (kind != Kind::Sheet)
            beginFade(requested);
        if (kind == Kind::Page)
            dropLeaving();
    }

    route->kind = kind;
    route->lock = lock;
    route->widget = widget;
    route->transitionMs = requested;
    if (kind == Kind::Page) {
        // Beneath the lock, straight into the window that is never shown.
        if (beneath)
            holdAway(widget);
        else
            widget->setParent(this);
        route->frame = widget;
    } else {
        route->frame = new Overlay(this, kind, widget, options);
        if (beneath)
            holdAway(route->frame);
    }
    route->rawFrame = route->frame;
    QWidget *raw = route->rawFrame;
    route->connections.append(connect(route->frame, &QObject::destroyed, this, [this, raw] { routeDestroyed(raw, true); }));
    if (route->widget != route->frame)
        route->connections.append(
            connect(route->widget, &QObject::destroyed, this, [this, raw] { routeDestroyed(raw, false); }));
    if (beneath)
        m_routes.insert(m_routes.begin() + lockAt, std::move(route));
    else
        m_routes.push_back(std::move(route));

    arrange();
    if (!beneath)
        restoreFocus();
    if (kind == Kind::Sheet)
        static_cast<Overlay *>(raw)->slideIn();
    emit routesChanged();
    return state;
}

int Navigator::lockIndex() const
{
    for (int i = 0; i < int(m_routes.size()); ++i) {
        if (m_routes[i]->lock)
            return i;
    }
    return -1;
}

QWidget *Navigator::lockPage() const
{
    const int i = lockIndex();
    return i < 0 ? nullptr : m_routes[i]->widget.data();
}

void Navigator::lock(QWidget *page)
{
    if (!page)
        return;
    if (isLocked()) {
        page->deleteLater();
        return;
    }
    // The notice showing goes at once, to show again after the lock.
    if (m_notice->showing())
        m_waitingNotices.prepend(m_notice->notice());
    m_showingWaited = false;
    m_notice->clear();
    closeOtherWindows();
    if (!m_lockGuard)
        m_lockGuard = new LockGuard(this);
    // From now on clients hear only of the lock's window: not of the routes
    // going beneath, nor of what a late reply builds for them.
    setAccessibleEventsOnlyFrom(window());
    // No fade: its picture of the page beneath would show over the lock.
    // The routes leave the window here, before the next frame is painted,
    // and a fade still running (with its picture) ends.
    addRoute(page, Kind::Page, Transition::none(), nullptr, true);
}

void Navigator::unlock()
{
    const int lockAt = lockIndex();
    if (lockAt < 0)
        return;
    endLockGuards();
    removeRoute(lockAt, std::nullopt);
    showNextWaitingNotice();
}

void Navigator::holdAway(QWidget *frame)
{
    if (frame->parentWidget() == m_held && m_held)
        return;
    if (!m_held) {
        // A window that is never shown: it has no window of the platform,
        // so no accessibility client finds it, and nothing in it is painted
        // or takes a key or a click.
        m_held = new QWidget(this, Qt::Window);
        m_held->setObjectName(QStringLiteral("heldBeneathLock"));
        setAccessibleAway(m_held, true);
    }
    setAccessibleAway(frame, true);
    frame->setParent(m_held);
}

void Navigator::bringBack(QWidget *frame)
{
    if (frame->parentWidget() == this)
        return;
    frame->setParent(this);
    setAccessibleAway(frame, false);
}

void Navigator::closeOtherWindows()
{
    QToolTip::hideText();
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window() && w != m_held && w->isVisible())
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(windows))
        hideAway(w);
}

// A window closed for the lock may be kept hidden by its owner, texts and
// all: it stays out of reach of accessibility clients until the unlock.
void Navigator::hideAway(QWidget *w)
{
    if (!w)
        return;
    setAccessibleAway(w, true);
    m_awayWindows.append(w);
    closeWindow(w);
    // The keys come back to the lock screen, not to nowhere (the window
    // system tells of the closed window's end later).
    auto activate = [nav = QPointer<Navigator>(this)] {
        if (nav && nav->isLocked() && nav->window()->isVisible() && !nav->window()->isMinimized()
            && (!QApplication::activeWindow() || !QApplication::activeWindow()->isVisible()))
            nav->window()->activateWindow();
    };
    activate();
    QMetaObject::invokeMethod(this, activate, Qt::QueuedConnection);
}

void Navigator::endLockGuards()
{
    if (LockGuard *guard = std::exchange(m_lockGuard, nullptr)) {
        delete guard;
        setAccessibleEventsOnlyFrom(nullptr);
    }
    for (const QPointer<QWidget> &w : std::exchange(m_awayWindows, {})) {
        if (w)
            setAccessibleAway(w, false);
    }
}

void Navigator::showNextWaitingNotice()
{
    if (isLocked() || m_waitingNotices.isEmpty()) {
        m_showingWaited = false;
        return;
    }
    m_showingWaited = true;
    m_notice->present(m_waitingNotices.takeFirst());
    m_notice->raise();
}

void Navigator::replaceAll(QWidget *page, Transition transition, Lock lock)
{
    if (!page)
        return;
    const int lockAt = lockIndex();
    // Beneath the lock the routes there are replaced, unseen; the lock and
    // what lies over it stay.
    const bool beneath = lockAt >= 0 && lock == Lock::keep;
    const int replaced = beneath ? lockAt : int(m_routes.size());
    if (!beneath) {
        if (lockAt >= 0 || lock == Lock::end) {
            // The session's end: what waited for the lock's end belongs to it.
            endLockGuards();
            m_waitingNotices.clear();
            m_showingWaited = false;
        }
        m_lastTransitionMs = transition.ms;
        beginFade(transition.ms);
        dropLeaving();
    }
    std::vector<std::unique_ptr<Route>> old;
    for (int i = 0; i < replaced; ++i)
        old.push_back(std::move(m_routes[i]));
    m_routes.erase(m_routes.begin(), m_routes.begin() + replaced);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        retire(**it, false);

    auto route = std::make_unique<Route>();
    route->kind = Kind::Page;
    route->widget = page;
    route->frame = page;
    route->rawFrame = page;
    route->transitionMs = transition.ms;
    if (beneath)
        holdAway(page);
    else
        page->setParent(this);
    route->connections.append(connect(page, &QObject::destroyed, this, [this, page] { routeDestroyed(page, true); }));
    m_routes.insert(m_routes.begin(), std::move(route));

    arrange();
    if (!beneath)
        restoreFocus();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        (*it)->state->complete(std::nullopt);
    emit routesChanged();
}

void Navigator::popWith(std::optional<QVariant> result)
{
    if (m_routes.empty())
        return;
    if (const int lockAt = lockIndex(); lockAt >= 0) {
        // Asked beneath the lock (a reply that ends a page): the top route
        // beneath it goes; the lock stays.
        if (lockAt == 0 || (lockAt == 1 && m_routes.front()->kind == Kind::Page)) {
            qWarning("Navigator: the first page cannot be popped");
            return;
        }
        removeRoute(lockAt - 1, std::move(result));
        return;
    }
    if (m_routes.size() == 1 && m_routes.back()->kind == Kind::Page) {
        qWarning("Navigator: the first page cannot be popped");
        return;
    }
    removeRoute(int(m_routes.size()) - 1, std::move(result));
}

bool Navigator::back()
{
    if (isNoticeShown()) {
        hideNotice();
        return true;
    }
    if (m_routes.empty())
        return false;
    const Route &r = *m_routes.back();
    if (r.lock || (r.kind == Kind::Page && m_routes.size() == 1))
        return false;
    if (auto *page = qobject_cast<Page *>(r.widget.data()); page && !page->canPop()) {
        page->backRefused();
        return true;
    }
    removeRoute(int(m_routes.size()) - 1, std::nullopt);
    return true;
}

bool Navigator::closeRoute(const QWidget *widget)
{
    const int index = widget ? indexOf(widget) : -1;
    if (index < 0 || (index == 0 && m_routes.front()->kind == Kind::Page) || m_routes[index]->lock)
        return false;
    removeRoute(index, std::nullopt);
    return true;
}

bool Navigator::closeOverlay(QWidget *overlay)
{
    const int index = indexOf(overlay);
    if (index < 0 || m_routes[index]->frame != overlay)
        return false;
    if (auto *page = qobject_cast<Page *>(m_routes[index]->widget.data()); page && !page->canPop()) {
        page->backRefused();
        return false;
    }
    removeRoute(index, std::nullopt);
    return true;
}

void Navigator::removeRoute(int index, std::optional<QVariant> result)
{
    const bool wasTop = index == int(m_routes.size()) - 1;
    Route &r = *m_routes[index];
    if (wasTop) {
        m_lastTransitionMs = r.kind == Kind::Sheet ? kSheetOutMs : r.transitionMs;
        if (r.kind != Kind::Sheet)
            beginFade(r.transitionMs);
    }
    std::unique_ptr<Route> route = std::move(m_routes[index]);
    m_routes.erase(m_routes.begin() + index);
    retire(*route, true);
    arrange();
    if (wasTop)
        restoreFocus();
    route->state->complete(std::move(result));
    emit routesChanged();
}

// Takes a route's widgets out of the navigator: a sheet slides out, anything
// else goes at once. They are deleted from the event loop, since the call
// may come from one of their own slots.
void Navigator::retire(Route &route, bool slide)
{
    for (const auto &c : route.connections)
        disconnect(c);
    route.connections.clear();
    QWidget *frame = route.frame;
    if (!frame)
        return;
    auto *overlay = route.kind == Kind::Sheet ? static_cast<Overlay *>(frame) : nullptr;
    if (slide && overlay && overlay->isVisible() && effectiveMs(kSheetOutMs) > 0) {
        m_leaving.append(overlay);
        overlay->leave();
        return;
    }
    frame->hide();
    frame->deleteLater();
}

void Navigator::dropLeaving()
{
    for (const QPointer<QWidget> &w : std::exchange(m_leaving, {})) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
}

void Navigator::routeDestroyed(QWidget *raw, bool frameGoing)
{
    for (int i = 0; i < int(m_routes.size()); ++i) {
        if (m_routes[i]->rawFrame == raw) {
            const bool wasTop = i == int(m_routes.size()) - 1;
            std::shared_ptr<Route> route = std::move(m_routes[i]);
            m_routes.erase(m_routes.begin() + i);
            // Nothing is hidden while a widget of the route is in its
            // destructor: hiding would tell a screen reader of a widget whose
            // accessible interface is already dropped (and make another that
            // is never dropped). A frame that outlives the widget it held
            // goes from the event loop, once that widget is gone.
            if (route->lock)
                endLockGuards();
            if (frameGoing) {
                route->frame = nullptr;
                retire(*route, true); // its connections only
            } else {
                QMetaObject::invokeMethod(this, [this, route] { retire(*route, true); }, Qt::QueuedConnection);
            }
            arrange();
            if (wasTop)
                restoreFocus();
            if (route->lock)
                showNextWaitingNotice();
            route->state->complete(std::nullopt);
            emit routesChanged();
            return;
        }
    }
}

QPixmap Navigator::snapshot() const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(palette().color(backgroundRole()));
    QPainter p(&picture);
    // Children in stacking order; the notice stays live above the fade.
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == m_notice || !w->isVisible())
            continue;
        w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return picture;
}

void Navigator::beginFade(int ms)
{
    const int d = effectiveMs(ms);
    if (d <= 0 || !isVisible() || width() <= 0 || height() <= 0) {
        m_cover->finish();
        return;
    }
    m_cover->start(snapshot(), d);
}

void Navigator::arrange()
{
    // Everything from the topmost page up is shown; what lies beneath it is hidden.
    int firstShown = 0;
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (m_routes[i]->kind == Kind::Page) {
            firstShown = i;
            break;
        }
    }
    // The routes beneath the lock are out of the window.
    const int lockAt = lockIndex();
    for (int i = 0; i < int(m_routes.size()); ++i) {
        QWidget *frame = m_routes[i]->frame;
        if (!frame)
            continue;
        if (i < lockAt) {
            holdAway(frame);
            frame->setGeometry(rect());
            continue;
        }
        bringBack(frame);
        frame->setGeometry(rect());
        frame->setVisible(i >= firstShown);
        frame->raise();
    }
    for (const QPointer<QWidget> &w : m_leaving) {
        if (w)
            w->raise();
    }
    m_cover->raise();
    m_notice->raise();
}

void Navigator::rememberFocus()
{
    if (m_routes.empty())
        return;
    Route &r = *m_routes.back();
    QWidget *focus = QApplication::focusWidget();
    if (focus && r.frame && r.frame->isAncestorOf(focus))
        r.lastFocus = focus;
}

// The focus of the route on top: where it was when the route was left, else
// where its content put it or names with a focus proxy, else the frame.
void Navigator::restoreFocus()
{
    if (m_routes.empty())
        return;
    Route &r = *m_routes.back();
    if (!r.frame)
        return;
    auto usable = [&](QWidget *w) {
        return w && (w == r.frame || r.frame->isAncestorOf(w)) && w->isVisible() && w->isEnabled();
    };
    QWidget *target = nullptr;
    if (usable(r.lastFocus))
        target = r.lastFocus;
    else if (usable(QApplication::focusWidget()))
        return;
    else if (r.widget && usable(r.widget->focusWidget()))
        target = r.widget->focusWidget();
    else if (r.widget && r.widget->focusProxy() && usable(r.widget))
        target = r.widget; // a content that names where its keys go
    else
        target = r.kind == Kind::Page ? r.frame.data() : static_cast<Overlay *>(r.frame.data())->card();
    target->setFocus(Qt::OtherFocusReason);
}

void Navigator::showNotice(const Notice &notice)
{
    // Under the lock nothing of the family's is shown; after it, the
    // notices that waited come first, each for its time.
    if (isLocked() || m_showingWaited) {
        m_waitingNotices.append(notice);
        return;
    }
    m_notice->present(notice);
    m_notice->raise();
}

void Navigator::hideNotice()
{
    m_notice->dismiss();
    if (m_showingWaited)
        showNextWaitingNotice();
}

bool Navigator::isNoticeShown() const
{
    return m_notice->showing();
}

QString Navigator::noticeMessage() const
{
    return m_notice->showing() ? m_notice->accessibleDescription() : QString();
}

QWidget *Navigator::noticeWidget() const
{
    return m_notice->isVisible() ? m_notice : nullptr;
}

bool Navigator::isAnimating() const
{
    if (m_cover->running())
        return true;
    for (const QPointer<QWidget> &w : m_leaving) {
        if (w)
            return true;
    }
    for (const auto &r : m_routes) {
        if (r->kind != Kind::Page && r->frame && static_cast<Overlay *>(r->frame.data())->animating())
            return true;
    }
    return false;
}

void Navigator::finishAnimations()
{
    m_cover->finish();
    for (const auto &r : m_routes) {
        if (r->kind != Kind::Page && r->frame)
            static_cast<Overlay *>(r->frame.data())->finish();
    }
    for (const QPointer<QWidget> &w : std::exchange(m_leaving, {})) {
        if (w)
            static_cast<Overlay *>(w.data())->finish();
    }
    m_notice->finish();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const auto &r : m_routes) {
        if (r->frame)
            r->frame->setGeometry(rect());
    }
    for (const QPointer<QWidget> &w : m_leaving) {
        if (w)
            w->setGeometry(rect());
    }
    if (m_cover->running())
        m_cover->finish();
    m_notice->place();
}

void Navigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    m_notice->place();
}

bool Navigator::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

void Navigator::watchWindow()
{
    QWidget *w = window();
    if (w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    w->installEventFilter(this);
}

bool Navigator::isBackKey(const QEvent *event) const
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
        return mods == Qt::NoModifier;
    return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
}

// Key presses that no widget took travel up to the window; the back keys
// are the navigator's.
bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress && isBackKey(event)) {
        if (back())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
