#pragma once

#include "guest/guest_ui/guest_form_page.h"
#include "models/label_model.h"

#include <QElapsedTimer>
#include <QPointer>

class GuestIconSquareButton;
class GuestLinkButton;
class GuestPrimaryButton;
class QVBoxLayout;

namespace onboarding_detail {
class SlideStage;
class SlideCounter;
class SlideProgress;
} // namespace onboarding_detail

// The introduction slides' labels in English, French and Spanish: the same
// ten keys in the same order.
const QList<LabelModel> &onboardingLabelsEN();
const QList<LabelModel> &onboardingLabelsFR();
const QList<LabelModel> &onboardingLabelsES();

// The introduction shown before a first sign-in: three illustrated slides,
// moved through by buttons, arrow keys, Enter, swipes and the progress
// segments, ending on the sign-in screen (its registration view, or its
// sign-in view for "I already have an account").
class Onboarding2Page : public GuestFormPage {
    Q_OBJECT
public:
    static constexpr int slideCount = 3;

    explicit Onboarding2Page(QWidget *parent = nullptr);
    ~Onboarding2Page() override;

    int current() const { return m_index; }

    void next();
    void previous();
    void goTo(int index);
    // Replaces the stack with the sign-in screen on its sign-in view
    // (signIn true) or its registration view.
    void finish(bool signIn = false);
    // The end of a horizontal drag with its speed in pixels per second
    // (negative: towards the left).
    void horizontalDragEnded(qreal velocity);

    // The label lookup of this screen.
    static QString t(const QString &key);

    // The text side (for tests: find its controls by name).
    QWidget *body() const { return m_body; }

protected:
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *buildForm() override;
    QWidget *buildHero(const QSize &size) override;
    QWidget *buildCompactHero() override;
    void shellOptions(GuestShellOptions &options) override;
    void frameBuilt() override;
    bool frameOutdated() const override;

public:
    // The compact frame's hero band for the current window height.
    int compactBandHeight() const;

private:
    QWidget *buildSlideText();
    void updateSlide(bool animate);

    int m_index = 0;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_textHolder;
    QPointer<QVBoxLayout> m_textLayout;
    QPointer<QWidget> m_slideText;
    QPointer<onboarding_detail::SlideCounter> m_counter;
    QPointer<GuestLinkButton> m_skip;
    QPointer<onboarding_detail::SlideProgress> m_progress;
    QPointer<QWidget> m_backHolder;
    QPointer<GuestIconSquareButton> m_back;
    QPointer<GuestPrimaryButton> m_primary;
    QList<QPointer<onboarding_detail::SlideStage>> m_stages;
    int m_bandHeight = 0;
    bool m_focusedOnce = false;

    // The drag being followed: press position and recent samples.
    struct DragSample {
        qint64 ms;
        QPointF pos;
    };
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QList<DragSample> m_samples;
    const QEvent *m_lastEvent = nullptr;
    qint64 m_lastEventStamp = -1;
    QEvent::Type m_lastEventType = QEvent::None;

    friend class onboarding_detail::SlideStage;
};
