/*
 * Runs the sign-in screen as a set of views of which m_view names the current one; buildView makes
 * its widget from texts, errors and flags kept in members, so a rebuilt view shows what was there
 * before. A request runs as a coroutine: it refuses to start while another is running, validates,
 * awaits connected(), calls loading() and then awaits the service. loading() creates m_attempt,
 * the object that stands for that one try, and leaveLoading() deletes it. After each wait on the
 * service the coroutine therefore checks that both the page and its attempt still exist before it
 * touches a member or calls show() with the next view.
 */
#include "app/login/login2_page.h"

#include "app/login/login2_labels.h"
#include "app/login/login2_parts.h"
#include "app/login/signin_assets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"
#include "services/auth_service.h"
#include "services/clipboard.h"
#include "services/internet_service.h"
#include "ui_base/accessibility.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

using guestcolor::withOpacity;

namespace {
// Passed through Motion::animationDuration before use; when that gives 0 the thumb is placed at
// once, without an animation.
constexpr int kThumbMs = 280;
// Rules three places that must agree: where a pasted code is cut, when a typed code is checked by
// itself, and what verifyOtp accepts.
constexpr int kOtpLength = 6;

// The label is made without a parent; adding it to a view's column is what gives it an owner.
GuestText *smallCentredText(const GuestPalette &pal, const QString &text, const QString &name)
{
    auto *label = new GuestText(text, guestFont(13, 400), pal.textMuted, 1.45);
    label->setAlignment(Qt::AlignHCenter);
    label->setObjectName(name);
    return label;
}

// One segment of the switch: an invisible button over half the track.
class SegmentHit : public QAbstractButton
{
public:
    SegmentHit(const GuestPalette &palette, const QString &label, bool current, QWidget *parent)
        : QAbstractButton(parent), m_palette(palette)
    {
        setText(label);
        setAccessibleName(label);
        // Set once, here. The state need not follow later clicks, because choosing the other
        // segment builds a new switch.
        setAccessibleChecked(this, current);
        // Reached with the Tab key but not by clicking, so a mouse click does not leave a focus
        // ring on the segment.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Draws the focus ring and nothing else. The label set in the constructor is painted by the
    // switch underneath, which stays visible because this child leaves its own area unpainted.
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }

private:
    GuestPalette m_palette;
};

// The "Log In | Register" switch: a track with a raised thumb under the
// current segment, which slides over when the other one becomes current.
class SegmentSwitch : public QWidget
{
public:
    // `from` is the segment the thumb starts at and `current` the one it ends at. m_pos is
    // measured in segments, 0 for the left and 1 for the right, with fractions while the thumb
    // slides.
    SegmentSwitch(const GuestPalette &palette, const QString &left, const QString &right, int current, int from,
                  std::function<void(int)> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_labels{left, right}, m_current(current), m_pos(from)
    {
        setFixedHeight(50);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        for (int i = 0; i < 2; ++i) {
            auto *hit = new SegmentHit(palette, m_labels[i], i == current, this);
            hit->setObjectName(i == 0 ? QStringLiteral("segmentSignIn") : QStringLiteral("segmentRegister"));
            // A click on the segment that is already current does nothing. onTap is captured by
            // value, since the constructor's argument is gone by the time a click arrives.
            QObject::connect(hit, &QAbstractButton::clicked, this, [this, i, onTap] {
                if (i != m_current)
                    guestInvoke([&] { onTap(i); });
            });
            m_hits[i] = hit;
        }
        const int ms = Motion::animationDuration(kThumbMs);
        if (from != current && ms > 0) {
            auto *slide = new QVariantAnimation(this);
            // Both ends must be qreal: QVariantAnimation interpolates in the type it is given, and
            // with ints the thumb would jump from 0 to 1 instead of passing through the fractions
            // between.
            slide->setStartValue(qreal(from));
            slide->setEndValue(qreal(current));
            slide->setDuration(ms);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_pos = v.toReal();
                update();
            });
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            // m_pos was initialised with `from`, so without an animation it has to be moved to the
            // end position here.
            m_pos = current;
        }
    }
    int current() const { return m_current; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The right half takes what the division drops, so no column of pixels is left dead: a
        // width of 301 gives 150 and 151.
        const int half = width() / 2;
        m_hits[0]->setGeometry(0, 0, half, height());
        m_hits[1]->setGeometry(half, 0, width() - half, height());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(m_palette.surface);
        guestDrawRoundedRect(p, track, 14);
        const qreal inset = 4;
        // At a width of 308 the track is 307 wide and a segment (307 - 8) / 2 = 149.5. The thumb's
        // left edge is then 4.5 at m_pos 0 and 154 at m_pos 1, where its right edge, 303.5, keeps
        // the same inset of 4 from the track's end.
        const qreal segW = (track.width() - 2 * inset) / 2;
        const QRectF thumb(track.left() + inset + m_pos * segW, track.top() + inset, segW, track.height() - 2 * inset);
        guestPaintBoxShadow(p, thumb, 11, QColor(0, 0, 0, m_palette.isDark ? 70 : 28), 8, 0, QPointF(0, 2));
        p.setPen(QPen(withOpacity(m_palette.line, 0.8), 1));
        p.setBrush(m_palette.card);
        guestDrawRoundedRect(p, thumb, 11);
        for (int i = 0; i < 2; ++i) {
            const bool on = i == m_current;
            p.setFont(guestFont(15, on ? 700 : 500));
            p.setPen(on ? m_palette.text : m_palette.textMuted);
            const QRectF r(track.left() + inset + i * segW, track.top(), segW, track.height());
            // The 12 pixels taken off leave about 6 on each side of a label that has to be cut.
            p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(m_labels[i], Qt::ElideRight, int(segW) - 12));
        }
    }

private:
    GuestPalette m_palette;
    QString m_labels[2];
    int m_current;
    qreal m_pos;
    SegmentHit *m_hits[2] = {nullptr, nullptr};
};

// The address a code went to: a stadium with a mail icon, cut when too long.
class EmailChip : public QWidget
{
public:
    EmailChip(const GuestPalette &palette, const QString &text, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_text(text)
    {
        setAccessibleName(text);
        setFixedHeight(34);
        // Maximum lets the layout make the chip narrower than its size hint, down to 80, but not
        // wider. When it is narrower, paintEvent cuts the text.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(guestFont(13.5, 600));
        // Left margin 14, icon 16 and gap 8 add up to the 38 at which paintEvent starts the text.
        // The right side counts 16 here but only 14 there, so rounding does not cut a text that
        // fits: an advance of 120.3 gives a width of 175, which leaves 123 for the text.
        return QSize(int(std::ceil(14 + 16 + 8 + fm.horizontalAdvance(m_text) + 16)), 34);
    }
    QSize minimumSizeHint() const override { return QSize(80, 34); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(withOpacity(m_palette.accent, 0.08));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        guestDrawIcon(p, guestIcon(QStringLiteral("mail")), QPointF(14, (height() - 16) / 2.0), 16, m_palette.accent);
        p.setFont(guestFont(13.5, 600));
        p.setPen(m_palette.text);
        const QRectF textRect(38, 0, width() - 38 - 14, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textRect.width())));
    }

private:
    GuestPalette m_palette;
    QString m_text;
};

// The design's logo, drawn at the widget's size.
class HeroLogo : public QWidget
{
public:
    HeroLogo(int side, QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(side, side); }
    // The halo centres its child by this.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The pixmap is asked for at the screen's pixel ratio to stay sharp, so it can hold more
        // pixels than the widget's size. That is why it is drawn from its own full rectangle into
        // the widget's.
        const QPixmap pm = guestLogo(guestDesign()).pixmap(size(), devicePixelRatioF());
        p.drawPixmap(QRectF(rect()), pm, QRectF(pm.rect()));
    }
};

// The sign-in view's tile: the kit's action tile with a label that wraps
// onto more lines, the tile growing, instead of being cut when the label is
// too long for one line (the French and Spanish ones often are).
class WrappingActionTile : public GuestActionTile
{
public:
    WrappingActionTile(const GuestPalette &palette, const QIcon &icon, const QString &label, std::function<void()> onTap)
        : GuestActionTile(palette, icon, label, std::move(onTap)), m_label(label, guestFont(15, 600), 1.3, Qt::AlignLeft)
    {
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // With a Fixed vertical policy and height for width, the layout gives the tile the height
        // computed for its actual width, neither stretched nor squeezed.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The square with its padding sets a floor of 2 * 14 + 40 = 68. A label laid out taller
        // than 40 raises it: a text height of 60 gives 88.
        return qCeil(qMax(2 * kPad + kSquare, m_label.layout(labelWidth(width)) + 2 * kPad));
    }
    QSize sizeHint() const override
    {
        const int w = GuestActionTile::sizeHint().width();
        return QSize(w, heightForWidth(w));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const GuestPalette &pal = guestPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(pal.accent, 0.24), 1));
        p.setBrush(withOpacity(pal.accent, 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        const QRectF square(kPad, (height() - kSquare) / 2, kSquare, kSquare);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(pal.accent, 0.16));
        p.drawRoundedRect(square, 12, 12);
        guestDrawIcon(p, icon(), square.center() - QPointF(10, 10), 20, pal.accent);
        // Laid out again before drawing, because the last call may have come from heightForWidth
        // with another width, and draw() would then use those line breaks.
        const qreal textHeight = m_label.layout(labelWidth(width()));
        m_label.draw(p, QPointF(square.right() + kGap, (height() - textHeight) / 2), pal.text);
        guestDrawIcon(p, guestIcon(QStringLiteral("chevron_right")),
                      QPointF(width() - kPad - kChevron, (height() - kChevron) / 2), kChevron, pal.textSoft);
        paintInk(p, pal.text);
        paintFocus(p);
    }

private:
    static constexpr qreal kPad = 14, kSquare = 40, kGap = 12, kChevron = 20;
    // What remains beside the padding, the square, the gap, 8 more pixels and the chevron: a width
    // of 320 leaves 212. The floor of 40 keeps the layout width positive in a very narrow tile.
    static qreal labelWidth(int width) { return qMax<qreal>(40, width - 2 * kPad - kSquare - kGap - 8 - kChevron); }

    // Mutable because heightForWidth and sizeHint are const, yet measuring the label lays it out
    // anew.
    mutable GuestTextBlock m_label;
};

// A hyphen between two letters ("e-mail") shown as a non-breaking hyphen,
// so that a wrapped label never splits the word there.
QString unbrokenHyphens(QString text)
{
    // Starts at 1 and stops one short of the end so that both neighbours exist; texts of fewer
    // than three characters pass through unchanged. A hyphen next to a space or a digit stays
    // breakable.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('-') && text[i - 1].isLetter() && text[i + 1].isLetter())
            text[i] = QChar(0x2011);
    return text;
}

// Taken from the service's translations, not from this screen's labels. It is the same key that
// runSubmitSignIn compares replies with to recognise a failed request.
QString noConnectionText()
{
    return AuthService().translate(QStringLiteral("[NO_INTERNET]"));
}
} // namespace

// ---- construction and frame ----------------------------------------------------

Login2Page::Login2Page(bool signIn, QWidget *parent)
    : GuestFormPage(QStringLiteral("Login2Page"), QStringLiteral("loginForm"), parent), m_signIn(signIn),
      m_view(signIn ? View::signIn : View::registration)
{
    // Has to wait until here: m_view holds the first view by now, and virtual calls reach this
    // class's overrides only once the base constructor has finished.
    rebuild();
}

// m_attempt is a child of the page and goes with it. A coroutine still waiting finds its QPointers
// null and returns without touching the page.
Login2Page::~Login2Page() = default;

// Null while another view is shown, because buildView clears the pointer and only buildOtpView
// sets it.
GuestOtpInput *Login2Page::otpInput() const
{
    return m_otpInput;
}

QString Login2Page::t(const QString &key)
{
    return loginT(key);
}

// No value means the address is accepted. Emptiness is tested first so that an untouched field is
// called required, not invalid. Callers pass the trimmed text.
std::optional<QString> Login2Page::emailError(const QString &text)
{
    if (text.isEmpty())
        return t(QStringLiteral("error_field_required"));
    if (!isValidEmail(text))
        return t(QStringLiteral("error_email_invalid"));
    return std::nullopt;
}

QWidget *Login2Page::buildHero(const QSize &size)
{
    return heroColumn(size, {.objectName = QStringLiteral("loginHero"),
                             .emblem = [] { return new HeroLogo(72); },
                             .emblemName = QStringLiteral("heroLogo"),
                             .emblemAbove = 720,
                             .title = t(QStringLiteral("hero_title")),
                             .subtitle = t(QStringLiteral("hero_subtitle")),
                             .points = {{guestIcon(QStringLiteral("lock")), t(QStringLiteral("hero_point_1"))},
                                        {guestIcon(QStringLiteral("sparkle")), t(QStringLiteral("hero_point_2"))},
                                        {guestIcon(QStringLiteral("key")), t(QStringLiteral("hero_point_3"))}},
                             .pointsAbove = 480});
}

QWidget *Login2Page::buildCompactHero()
{
    return compactHero(QStringLiteral("loginCompactHero"), t(QStringLiteral("hero_title")), 3,
                       t(QStringLiteral("hero_tagline")), QStringLiteral("heroTagline"));
}

// ---- views -------------------------------------------------------------------------

void Login2Page::show(View view)
{
    // The state is reset before showView, so the new view is built with the loading already over.
    // The attempt is left in place; its timer may still fire, but finds m_view changed and does
    // nothing.
    m_view = view;
    m_loadingWayOut = false;
    setBusy(false);
    showView(true);
}

// Can be called again while loading is shown: the message changes, but the attempt, its timer and
// the view to return to stay those of the first call.
void Login2Page::loading(const std::optional<QString> &message)
{
    m_loadingMessage = message;
    if (m_view != View::loading) {
        // Must be read before m_view becomes loading below, or the way back would lead to the
        // loading view itself.
        m_viewBeforeLoading = m_view;
        // A new attempt: what an earlier one left is not waited for.
        delete m_attempt;
        m_attempt = new QObject(this);
        m_attemptMayBeDone.clear();
        m_attemptChangeDone = false;
        m_loadingWayOut = false;
        // Dropped with the attempt, so it only ever offers this one's way back.
        Delay::after(loadingWayOutMs(), m_attempt, [this] {
            // The view is tested because show() does not delete the attempt, so this can run after
            // the request has already ended.
            if (m_view == View::loading && !m_loadingWayOut) {
                m_loadingWayOut = true;
                showView(false);
                // The only control of the view takes the keyboard.
                if (QWidget *back = viewWidget() ? viewWidget()->findChild<QWidget *>(QStringLiteral("leaveLoading")) : nullptr)
                    back->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    m_view = View::loading;
    beginBusy();
    showView(true);
}

int Login2Page::loadingWayOutMs()
{
    // Milliseconds of loading before the back link is offered, counted from the first loading()
    // call of an attempt.
    return 5000;
}

// Does nothing until the back link has been offered, which also holds when the call comes from
// backRefused. The text for a change that may have been done is chosen before the attempt is
// deleted, since changeHandedOverFor needs the attempt to look it up.
void Login2Page::leaveLoading()
{
    if (m_view != View::loading || !m_loadingWayOut)
        return;
    // Its requests end with it: reads at once, a change still in the
    // client's queue is never sent. One already handed over may have been
    // done: the member hears it now, whatever its reply says later.
    const QString mayBeDone =
        !m_attemptMayBeDone.isEmpty() && (m_attemptChangeDone || api::changeHandedOverFor(m_attempt))
        ? m_attemptMayBeDone
        : QString();
    // This is what stops the waiting coroutine: its QPointer to the attempt becomes null, and it
    // returns at its next check without showing a view or a message.
    delete m_attempt;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    if (!store.token().isEmpty()) {
        // A session that was being opened is dropped whole; the display
        // settings of this machine stay.
        const QString language = store.language();
        const QString dateFormat = store.dateFormat();
        const int design = store.designIndex();
        const int color = store.colorIndex();
        // The display settings are copied out above and written back below because clearing the
        // session would take them along. A setting added to those that must survive needs both
        // steps.
        store.clearSession();
        store.setLanguage(language);
        store.setDateFormat(dateFormat);
        store.setDesignIndex(design);
        store.setColorIndex(color);
    }
    show(m_viewBeforeLoading);
    if (!mayBeDone.isEmpty())
        displayErrorMessage(t(mayBeDone));
}

QWidget *Login2Page::buildView()
{
    // The pointers would otherwise still name widgets of the view being replaced. Each builder
    // sets those of its own fields, and code that runs later tests for null before it uses one.
    m_emailField = nullptr;
    m_passwordField = nullptr;
    m_otpInput = nullptr;
    m_regNameField = nullptr;
    m_regEmailField = nullptr;
    m_regPasswordField = nullptr;
    m_forgotField = nullptr;
    m_key1Field = nullptr;
    m_key2Field = nullptr;

    switch (m_view) {
    case View::registration:
        return buildRegisterView();
    case View::signIn:
        return buildSignInView();
    case View::otp:
        return buildOtpView();
    case View::forgot:
        return buildForgotView();
    case View::inheritance:
        return buildInheritanceView();
    case View::loading:
        // Loading shares the final return, so the function gives back a widget in every case.
        // Without a default label, the compiler can point out a View value that was not handled.
        break;
    }
    return buildLoadingView();
}

QWidget *Login2Page::segmentSwitch(bool signInCurrent)
{
    const GuestPalette pal = guestPalette();
    const int current = signInCurrent ? 0 : 1;
    // The previous view tells where the thumb comes from.
    int from = current;
    // While the new view is being built, viewWidget() is still the old one. If that one carries
    // segment 1 and sign-in is being built, `from` is 1 and `current` 0, and the thumb slides
    // left. After a view without the property both are equal and it stays still.
    if (viewWidget() && viewWidget()->property("segment").isValid())
        from = viewWidget()->property("segment").toInt();
    auto *sw = new SegmentSwitch(pal, t(QStringLiteral("button_sign_in_nav")), t(QStringLiteral("button_register_nav")),
                                 current, from, [this](int i) { show(i == 0 ? View::signIn : View::registration); });
    sw->setObjectName(QStringLiteral("segmentSwitch"));
    return sw;
}

QWidget *Login2Page::buildSignInView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_signIn"));
    QVBoxLayout *col = guestFormColumn(view);

    QWidget *sw = segmentSwitch(true);
    // Left for the next segmentSwitch() call, which reads it from this view to know where the
    // thumb was. 0 is the index of the sign-in segment.
    view->setProperty("segment", 0);
    col->addWidget(sw);
    col->addSpacing(26);
    col->addWidget(new GuestHeading(pal, t(QStringLiteral("title_welcome_back")), t(QStringLiteral("subtitle_sign_in"))));
    col->addSpacing(24);

    GuestFieldOptions emailOptions;
    emailOptions.icon = guestIcon(QStringLiteral("mail"));
    emailOptions.errorText = m_signInEmail.error;
    emailOptions.keyboardType = GuestKeyboard::emailAddress;
    emailOptions.textInputAction = GuestInputAction::next;
    emailOptions.autofillHints = {QStringLiteral("email"), QStringLiteral("username")};
    // Two copies are kept: the text as typed, which goes back into the field on a rebuild so that
    // spaces do not vanish, and the trimmed one, which is validated and sent.
    emailOptions.onChanged = [this](const QString &text) {
        m_signInEmailTyped = text;
        m_signInEmail.text = text.trimmed();
    };
    emailOptions.onSubmitted = guestFocusOnSubmit(m_passwordField);
    auto *email = new GuestField(pal, t(QStringLiteral("label_your_email")), emailOptions);
    email->setObjectName(QStringLiteral("email"));
    email->setText(m_signInEmailTyped);
    m_emailField = email;
    col->addWidget(email);
    col->addSpacing(16);

    auto *forgot = new GuestLinkButton(pal, t(QStringLiteral("link_forgot_password_query")),
                                       [this] { goForgot(); }, {}, true);
    forgot->setObjectName(QStringLiteral("forgotLink"));
    GuestPasswordFieldOptions pwdOptions;
    pwdOptions.labelTrailing = forgot;
    pwdOptions.errorText = m_signInPassword.error;
    pwdOptions.autofillHints = {QStringLiteral("password")};
    pwdOptions.textInputAction = GuestInputAction::done;
    pwdOptions.onSubmitted = [this](const QString &) { submitSignIn(); };
    // Unlike the address, the password is kept exactly as typed, because leading and trailing
    // spaces may belong to it.
    auto *password = new GuestPasswordField(pal, t(QStringLiteral("your_password")),
                                            [this](const QString &text) { m_signInPassword.text = text; }, pwdOptions);
    password->setObjectName(QStringLiteral("password"));
    password->setText(m_signInPassword.text);
    m_passwordField = password;
    col->addWidget(password);
    col->addSpacing(22);

    auto *logIn = new GuestPrimaryButton(pal, t(QStringLiteral("button_sign_in_nav")), [this] { submitSignIn(); });
    logIn->setObjectName(QStringLiteral("logIn"));
    logIn->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    col->addWidget(logIn);
    col->addSpacing(18);
    col->addWidget(new GuestOrDivider(pal));
    col->addSpacing(18);

    const QString receiveLabel = t(QStringLiteral("button_receive_otp_email"));
    auto *receive = new GuestSecondaryButton(pal, guestIcon(QStringLiteral("mail")), unbrokenHyphens(receiveLabel),
                                             [this] { sendOtp(true); });
    receive->setObjectName(QStringLiteral("receiveCode"));
    // Screen readers get the label with its ordinary hyphen; the non-breaking one serves only the
    // drawn text.
    receive->setAccessibleName(receiveLabel);
    col->addWidget(receive);
    col->addSpacing(12);
    col->addWidget(smallCentredText(pal, t(QStringLiteral("info_otp_alternative_instruction")),
                                    QStringLiteral("otpAlternative")));
    col->addSpacing(20);
    auto *tile = new WrappingActionTile(pal, guestIcon(QStringLiteral("key")), t(QStringLiteral("link_inheritance_keys")),
                                        [this] { show(View::inheritance); });
    tile->setObjectName(QStringLiteral("inheritanceTile"));
    col->addWidget(tile);
    return view;
}

QWidget *Login2Page::buildOtpView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_otp"));
    QVBoxLayout *col = loginSubViewHead(view, pal, signinIcon(QStringLiteral("mark_email_unread")),
                                        t(QStringLiteral("title_verify_email")),
                                        t(QStringLiteral("info_otp_sent_instruction")), [this] { show(View::signIn); });
    col->addSpacing(18);
    if (!m_signInEmail.text.isEmpty()) {
        // Lower case is for display only; the request uses the address with its letters as typed.
        auto *chip = new EmailChip(pal, m_signInEmail.text.toLower());
        chip->setObjectName(QStringLiteral("emailChip"));
        col->addWidget(chip, 0, Qt::AlignLeft);
        col->addSpacing(18);
    }

    auto *otp = new GuestOtpInput(pal);
    otp->setObjectName(QStringLiteral("otp"));
    // The view's own "Paste Code" chip stands in for the input's.
    otp->pasteChip()->hide();
    // The boxes are read out under the view's title.
    otp->input()->setAccessibleName(t(QStringLiteral("title_verify_email")));
    // Filled before textChanged is connected, so putting a kept code back is not taken for typing
    // and does not start a check.
    otp->setText(m_otpText);
    connect(otp->input(), &QLineEdit::textChanged, this, [this](const QString &text) { onOtpChanged(text); });
    m_otpInput = otp;
    col->addWidget(otp);
    col->addSpacing(14);
    auto *paste = new GuestChipButton(pal, guestIcon(QStringLiteral("paste")), t(QStringLiteral("button_paste_code")),
                                      [this] { pasteOtp(); });
    paste->setObjectName(QStringLiteral("pasteCode"));
    col->addWidget(paste, 0, Qt::AlignHCenter);
    col->addSpacing(22);
    auto *verify = new GuestPrimaryButton(pal, t(QStringLiteral("button_verify_account")), [this] { verifyOtp(); });
    verify->setObjectName(QStringLiteral("verify"));
    verify->setButtonIcon(guestIcon(QStringLiteral("check")));
    col->addWidget(verify);
    col->addSpacing(14);
    // Passes false because the address was validated before the first code went out, and this view
    // has no address field in which to show an error.
    auto *resend = new GuestLinkButton(pal, t(QStringLiteral("link_didnt_receive_code")), [this] { sendOtp(false); });
    resend->setObjectName(QStringLiteral("resend"));
    col->addWidget(resend, 0, Qt::AlignHCenter);
    col->addSpacing(10);
    col->addWidget(smallCentredText(pal, t(QStringLiteral("info_otp_delay_instruction")), QStringLiteral("otpDelay")));
    return view;
}

QWidget *Login2Page::buildLoadingView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_loading"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 40, 0, 40);
    col->setSpacing(0);
    col->addStretch(1);
    auto *loader = new GuestOrbitLoader(pal.accent, 72);
    loader->setObjectName(QStringLiteral("loader"));
    col->addWidget(loader, 0, Qt::AlignHCenter);
    if (m_loadingMessage && !m_loadingMessage->isEmpty()) {
        col->addSpacing(22);
        auto *message = new GuestText(*m_loadingMessage, guestFont(15, 600), pal.textMuted, 1.4);
        message->setAlignment(Qt::AlignHCenter);
        message->setObjectName(QStringLiteral("loadingMessage"));
        col->addWidget(message);
    }
    // Missing when an attempt starts: the timer in loading() sets the flag and has the view shown
    // again. A new message within the same attempt keeps the link, as loading() resets the flag
    // only for a new attempt.
    if (m_loadingWayOut) {
        col->addSpacing(22);
        auto *back = new GuestLinkButton(pal, t(QStringLiteral("back")), [this] { leaveLoading(); },
                                         guestIcon(QStringLiteral("arrow_back")));
        back->setObjectName(QStringLiteral("leaveLoading"));
        col->addWidget(back, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    return view;
}

// ---- back ------------------------------------------------------------------------------

bool Login2Page::canPop() const
{
    // Only the two views of the segment switch may be left by closing the page. From the others
    // that buildView knows, back is handled by backRefused.
    return m_view == View::signIn || m_view == View::registration;
}

void Login2Page::backRefused()
{
    if (m_view == View::otp || m_view == View::forgot || m_view == View::inheritance)
        show(View::signIn);
    else if (m_view == View::loading)
        leaveLoading();
}

// ---- actions -----------------------------------------------------------------------

void Login2Page::submitSignIn()
{
    // The returned task is dropped, which does not cancel it: a QCoro task starts at once and runs
    // on by itself. This is why the coroutine guards itself with QPointers; sendOtp and verifyOtp
    // work the same way.
    runSubmitSignIn();
}

void Login2Page::sendOtp(bool validateEmail)
{
    runSendOtp(validateEmail);
}

void Login2Page::verifyOtp()
{
    runVerifyOtp();
}

void Login2Page::pasteOtp()
{
    const QString clip = Clipboard::instance().text();
    if (clip.isEmpty())
        return;
    // Keeps ASCII digits only, so a code copied with words, spaces or dashes still works: "Code 12
    // 34-56" gives "123456". More than six digits are cut to the first six, and a text without
    // digits empties the boxes.
    QString digits;
    for (QChar c : clip)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    digits.truncate(kOtpLength);
    if (m_otpInput) {
        // Through the field, so that a completed code starts the check.
        m_otpInput->setText(digits);
        m_otpInput->input()->setFocus(Qt::OtherFocusReason);
    } else {
        onOtpChanged(digits);
    }
}

void Login2Page::onOtpChanged(const QString &text)
{
    // The old length is needed to tell when the code becomes complete: going from five digits to
    // six starts the check, while a change from one six-digit code to another does not.
    const QString before = m_otpText;
    m_otpText = text;
    if (before.size() < kOtpLength && text.size() == kOtpLength && m_view == View::otp && !isBusy()) {
        // After the frame that shows the sixth digit.
        QTimer::singleShot(0, this, [this] { verifyOtp(); });
    }
}

QCoro::Task<bool> Login2Page::connected()
{
    QPointer<Login2Page> self(this);
    // Covers the time before loading() marks the page busy. The three request coroutines test this
    // flag too, so a second press during the check is ignored.
    m_checking = true;
    bool online = false;
    try {
        online = co_await InternetService().checkUserConnection();
    } catch (const std::exception &e) {
        // A check that throws counts as being offline, so callers have a single failure to handle.
        qWarning("Login2Page: connection check failed: %s", e.what());
        online = false;
    }
    // The page may have been closed during the wait. This test must come before m_checking is
    // written, since that is a member of the page.
    if (!self)
        co_return false;
    m_checking = false;
    if (!online)
        displayErrorMessage(noConnectionText());
    co_return online;
}

QCoro::Task<void> Login2Page::runSubmitSignIn()
{
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    // Both fields are checked before returning, so two mistakes show together. Each error goes
    // into a member, for a later rebuild, and into the field on screen.
    m_signInEmail.error = emailError(m_signInEmail.text);
    m_signInPassword.error = m_signInPassword.text.isEmpty()
        ? std::optional<QString>(t(QStringLiteral("error_field_required")))
        : std::nullopt;
    if (m_emailField)
        m_emailField->setErrorText(m_signInEmail.error);
    if (m_passwordField)
        m_passwordField->setErrorText(m_signInPassword.error);
    if (m_signInEmail.error || m_signInPassword.error)
        co_return;

    // connected() has already told the member when it returns false. The page is tested again
    // because no member may be used once it is gone.
    if (!co_await connected() || !self)
        co_return;
    const QString email = m_signInEmail.text;
    const QString password = m_signInPassword.text;
    loading(t(QStringLiteral("loading_msg2")));
    // Left by the loading's way back: nothing more is done or told.
    const QPointer<QObject> attempt = m_attempt;
    try {
        // The service object is given the attempt, which ties its requests to it: deleting the
        // attempt in leaveLoading() ends them.
        const AuthService auth(attempt);
        const ApiMessageModel account = co_await auth.checkemail(email);
        if (!self || !attempt)
            co_return;
        if (account.error) {
            show(View::signIn);
            // A request that failed says so; only the service's answer that
            // no account exists reads as wrong credentials.
            const bool requestFailed = account.message == auth.translate(QStringLiteral("[NO_INTERNET]"))
                || account.message == auth.translate(QStringLiteral("[SERVER_ERROR]"));
            displayErrorMessage(requestFailed ? account.message : t(QStringLiteral("error_account_email")));
            co_return;
        }
        const ApiAuthModel reply = co_await auth.signInEmailPwd(email, password);
        if (!self || !attempt)
            co_return;
        if (reply.error) {
            show(View::signIn);
            displayErrorMessage(reply.message);
            co_return;
        }
        co_await openSession(View::signIn, QStringLiteral("[LOGIN_MSG03]"), reply.sessionSecret, reply.token);
    } catch (const std::exception &e) {
        // A failure can also arrive after the page was closed or the loading left; it is then
        // dropped silently, like a late reply.
        if (!self || !attempt)
            co_return;
        show(View::signIn);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> Login2Page::runSendOtp(bool validateEmail)
{
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    if (validateEmail) {
        m_signInEmail.error = emailError(m_signInEmail.text);
        if (m_emailField)
            m_emailField->setErrorText(m_signInEmail.error);
        if (m_signInEmail.error)
            co_return;
    }
    if (!co_await connected() || !self)
        co_return;
    const QString email = m_signInEmail.text;
    loading(std::nullopt);
    const QPointer<QObject> attempt = m_attempt;
    // The previous key is dropped before the request, so a send that fails leaves no older key
    // behind.
    m_otpKey.clear();
    try {
        // Set after loading(), which clears it for a new attempt, and before the request starts,
        // so leaveLoading() already has the text if the member goes back while the code may be on
        // its way.
        m_attemptMayBeDone = QStringLiteral("left_code_may_be_sent");
        const api::Checked<ApiKeyMessageModel> sent = co_await AuthService(attempt).sendOTPCodeChecked(email);
        // Left by its way back: told then, if it had gone out.
        if (!self || !attempt)
            co_return;
        const ApiKeyMessageModel &reply = sent.value;
        if (reply.error) {
            displayErrorMessage(reply.message);
            show(View::signIn);
            co_return;
        }
        displaySuccessMessage(t(QStringLiteral("message_otp_email_sent_prefix")) + email);
        m_otpKey = reply.key;
        // Cleared before show(), because buildOtpView fills the boxes from it; a resent code would
        // otherwise open with the old digits.
        m_otpText.clear();
        show(View::otp);
    } catch (const std::exception &e) {
        if (!self || !attempt)
            co_return;
        show(View::signIn);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> Login2Page::runVerifyOtp()
{
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    // Needed although a complete code starts the check by itself: the button can be pressed at any
    // length.
    if (m_otpText.size() != kOtpLength) {
        displayErrorMessage(t(QStringLiteral("error_otp_length")));
        co_return;
    }
    if (!co_await connected() || !self)
        co_return;
    // The key from the last successful send goes with the typed digits. Both are copied so that
    // the request does not depend on members that may change while it waits.
    const QString key = m_otpKey;
    const QString code = m_otpText;
    loading(t(QStringLiteral("loading_msg2")));
    const QPointer<QObject> attempt = m_attempt;
    try {
        const api::Checked<ApiAuthModel> checked = co_await AuthService(attempt).signInOTPCodeChecked(key, code);
        if (!self || !attempt)
            co_return;
        const ApiAuthModel &reply = checked.value;
        // Tested before reply.error, since the two end differently: here the digits are cleared
        // because the code may be used up, while after a plain refusal they stay.
        if (checked.failure == api::Failure::Unknown) {
            // The service may have spent the code, and nothing tells: the
            // member asks for a new one.
            m_otpText.clear();
            show(View::otp);
            displayErrorMessage(t(QStringLiteral("error_otp_lost")));
            co_return;
        }
        if (reply.error) {
            // m_otpText is kept, so the refused digits return to the boxes for correction.
            // Deleting one and typing another takes the length from 6 to 5 and back to 6, which
            // starts a new check.
            show(View::otp);
            displayErrorMessage(reply.message);
            co_return;
        }
        co_await openSession(View::otp, QStringLiteral("[LOGIN_MSG04]"), reply.sessionSecret, reply.token);
    } catch (const std::exception &e) {
        if (!self || !attempt)
            co_return;
        show(View::otp);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}
