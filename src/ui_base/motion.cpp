/*
 * Holds the two motion flags in one object, created on first use, and announces their changes.
 * Activation of the application, a Windows settings broadcast and a new preference all lead to
 * refresh(), which asks the preference again; update() is the one place that emits changed(), and
 * only on a real difference.
 */
#include "ui_base/motion.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool SystemMotionPreference::animationsDisabled() const
{
#ifdef Q_OS_WIN
    BOOL enabled = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return !enabled;
    // When the query fails, animations stay on.
    return false;
#else
    return false;
#endif
}

namespace {
#ifdef Q_OS_WIN
// Re-reads the setting when Windows broadcasts a change of system parameters.
class SettingChangeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // The type is checked before the cast, since only then is `message` known to point to an
        // MSG.
        if (eventType == "windows_generic_MSG") {
            const MSG *msg = static_cast<const MSG *>(message);
            if (msg->message == WM_SETTINGCHANGE)
                QMetaObject::invokeMethod(Motion::instance(), [] { Motion::refresh(); }, Qt::QueuedConnection);
        }
        // False lets Qt go on handling the message.
        return false;
    }
};
#endif
} // namespace

Motion::Motion() : m_preference(std::make_unique<SystemMotionPreference>())
{
    // Set directly, not through refresh(): that calls instance(), whose static is still being
    // initialized here.
    m_reduced = m_preference->animationsDisabled();
}

Motion *Motion::instance()
{
    static Motion *motion = new Motion;
    // Watch the application once it exists (the switch may be read earlier).
    static bool watching = false;
    // A call made before the application exists leaves this false, so a later call installs the
    // filters.
    if (!watching) {
        if (auto *app = QCoreApplication::instance()) {
            watching = true;
            app->installEventFilter(motion);
#ifdef Q_OS_WIN
            static SettingChangeFilter filter;
            app->installNativeEventFilter(&filter);
#endif
        }
    }
    return motion;
}

bool Motion::reducedMotion()
{
    return instance()->m_reduced;
}

bool Motion::instantForTests()
{
    return instance()->m_instant;
}

void Motion::setInstantForTests(bool instant)
{
    Motion *m = instance();
    m->update(m->m_reduced, instant);
}

int Motion::duration(int ms)
{
    return instantForTests() ? 0 : ms;
}

int Motion::animationDuration(int ms)
{
    // With reduced motion alone, animationDuration(300) gives 0 while duration(300) still gives
    // 300.
    return reducedMotion() ? 0 : duration(ms);
}

void Motion::setPreference(std::unique_ptr<MotionPreference> preference)
{
    Motion *m = instance();
    // Never left null, because refresh() dereferences it.
    m->m_preference = preference ? std::move(preference) : std::make_unique<SystemMotionPreference>();
    refresh();
}

void Motion::refresh()
{
    Motion *m = instance();
    m->update(m->m_preference->animationsDisabled(), m->m_instant);
}

bool Motion::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of other objects too, hence the test of
    // `watched`.
    if (event->type() == QEvent::ApplicationStateChange && watched == QCoreApplication::instance())
        refresh();
    return QObject::eventFilter(watched, event);
}

void Motion::update(bool reduced, bool instant)
{
    if (reduced == m_reduced && instant == m_instant)
        return;
    // Both flags are stored before the signal, so that its receivers read the new values.
    m_reduced = reduced;
    m_instant = instant;
    emit changed();
}
