#pragma once

#include <QObject>

#include <memory>

// The platform's "disable animations" setting. The real one asks the system
// (on Windows the client-area animation setting); tests install a fixed one.
class MotionPreference
{
public:
    virtual ~MotionPreference() = default;
    virtual bool animationsDisabled() const = 0;
};

// Asks the operating system. Systems without such a setting never disable.
class SystemMotionPreference : public MotionPreference
{
public:
    bool animationsDisabled() const override;
};

// A preference that says what it is told: the test implementation.
class FixedMotionPreference : public MotionPreference
{
public:
    explicit FixedMotionPreference(bool disabled = false) : m_disabled(disabled) {}
    bool animationsDisabled() const override { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }

private:
    bool m_disabled;
};

// The application's motion switch.
//
// - reducedMotion(): the platform asks to disable animations; ambient
//   (decorative, repeating) animations stop while it holds.
// - instantForTests(): tests make every timed transition finish at once;
//   animations take their durations through duration(), which gives 0 then.
//
// changed() is emitted when either value changes. The system setting is read
// again when the application becomes active and, on Windows, when the system
// reports a settings change; refresh() re-reads it on demand.
class Motion : public QObject
{
    Q_OBJECT
public:
    static Motion *instance();

    static bool reducedMotion();
    static bool instantForTests();
    static void setInstantForTests(bool instant);

    // The duration to give an animation of `ms` milliseconds: 0 when
    // animations are instant, else `ms`.
    static int duration(int ms);
    // The duration of a decorative animation of `ms` milliseconds: 0 also
    // when the member asked for reduced motion.
    static int animationDuration(int ms);

    // Replaces the platform preference (tests); null restores the system one.
    static void setPreference(std::unique_ptr<MotionPreference> preference);
    // Reads the preference again and emits changed() when it differs.
    static void refresh();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Motion();
    void update(bool reduced, bool instant);

    std::unique_ptr<MotionPreference> m_preference;
    bool m_reduced = false;
    bool m_instant = false;
};
