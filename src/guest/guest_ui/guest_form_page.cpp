/*
 * Builds a guest page as a frame (GuestShell) holding a hero and a form, and replaces that frame
 * whole when the page's size crosses a threshold or the shell reports a change. rebuild() makes
 * the frame; with a view column name the form is an empty column that showView() fills, otherwise
 * buildForm() supplies it. m_compactLarge and m_tight record the size class the frame was built
 * for, and resizeEvent() compares the current size with them. The ambient animation belongs to the
 * page, so it runs on across frames. The free functions below lay out columns and link fields.
 */
#include "guest/guest_ui/guest_form_page.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/motion.h"

namespace {
constexpr int kViewFadeMs = 340;
// A new view rises from this part of its height.
constexpr qreal kViewRise = 0.035;
} // namespace

// No frame is made here: m_shell stays null until rebuild() runs, and the code that reaches into
// the frame tests for that.
GuestFormPage::GuestFormPage(const QString &objectName, const QString &viewColumnName, QWidget *parent)
    : Page(parent), m_viewColumnName(viewColumnName)
{
    setObjectName(objectName);
    // A page built in its place (a parent that has its size) takes that size
    // at once: its frame is then built once, for that size, not for a guess
    // and again when the parent's layout places it.
    if (parent && parent->testAttribute(Qt::WA_Resized))
        resize(parent->size());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ambient = new GuestAmbientAnimation(GuestAmbientAnimation::guestCycleMs, this);
    m_ambient->start();
}

GuestFormPage::~GuestFormPage() = default;

GuestShell *GuestFormPage::shell() const
{
    return m_shell;
}

void GuestFormPage::rebuild()
{
    // The old frame stays in place until the new one exists, because the focus has to be read from
    // it first.
    QPointer<GuestShell> old = m_shell;
    // The focus comes back to the page, or to the control of the same name
    // in the new frame (a field with its cursor).
    QString focusName;
    int focusCursor = -1;
    // The window's own focus widget is remembered even while the window is inactive, so a rebuild
    // in the background keeps the place too.
    QWidget *focused = window()->focusWidget();
    const bool focusOnPage = focused == this;
    if (old && focused && old->isAncestorOf(focused)) {
        // The focused widget may be an unnamed part of a named control, so the nearest named
        // ancestor below the shell is taken. If there is none, focusName stays empty and the focus
        // is not restored.
        for (QWidget *w = focused; w && w != old; w = w->parentWidget())
            if (!w->objectName().isEmpty()) {
                focusName = w->objectName();
                break;
            }
        if (auto *line = qobject_cast<QLineEdit *>(focused))
            focusCursor = line->cursorPosition();
    }
    // Both flags must be set before anything is built: compactHero() reads m_compactLarge for its
    // title size and showView() reads m_tight for its gaps.
    m_compactLarge = width() >= largeCompactTitleFrom;
    // A page not yet given its size (built before it is placed) counts as
    // roomy: most windows are, and one that is not rebuilds once placed.
    m_tight = testAttribute(Qt::WA_Resized) && height() < roomyFrom;
    // The old view column goes with the old shell. Left null, it makes showView() do nothing on a
    // page without a view column.
    m_viewLayout = nullptr;
    QWidget *form = nullptr;
    if (m_viewColumnName.isEmpty()) {
        form = buildForm();
    } else {
        form = new QWidget;
        form->setObjectName(m_viewColumnName);
        m_viewLayout = guestFormColumn(form);
    }
    GuestShellOptions options;
    options.heroBuilder = [this](const QSize &size) { return buildHero(size); };
    options.compactHero = buildCompactHero();
    // Deferred to the event loop, with the page as context, so the call is dropped if the page is
    // gone by then.
    options.onChanged = [this] {
        // From a control inside the frame that is about to be replaced.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    };
    shellOptions(options);
    options.tight = m_tight;
    // In view mode this column is still empty and showView() tightens the view itself, so no gap
    // is halved twice.
    if (m_tight && form && form->layout())
        guestTightenGaps(form->layout());
    auto *shell = new GuestShell(guestPalette(), m_ambient, form, options, this);
    // Set before showView(), which reaches the footer and the scroll area through m_shell.
    m_shell = shell;
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    layout()->addWidget(shell);
    // Built at once at the page's size, not at the next layout pass.
    shell->setGeometry(rect());
    if (isVisible())
        shell->show();
    if (m_viewLayout) {
        // The previous view is a child of the old shell and is deleted with it. Forgetting it here
        // keeps showView() from removing it from a layout it was never in.
        m_view = nullptr;
        showView(false);
    }
    frameBuilt();
    if (focusOnPage) {
        setFocus(Qt::OtherFocusReason);
    } else if (!focusName.isEmpty()) {
        // A name can occur more than once in a frame ("heroTitle" is in both heroes), so the first
        // one not hidden within the page is taken. isVisibleTo() also works while the page itself
        // is not shown.
        for (QWidget *w : shell->findChildren<QWidget *>(focusName)) {
            if (!w->isVisibleTo(this))
                continue;
            w->setFocus(Qt::OtherFocusReason);
            if (auto *line = qobject_cast<QLineEdit *>(window()->focusWidget()); line && focusCursor >= 0)
                line->setCursorPosition(focusCursor);
            break;
        }
    }
    update();
}

// Tab reads the view before the footer's links, whichever of the two was
// made first (a view comes after its frame's footer when the frame is built
// again).
void GuestFormPage::footerAfterView()
{
    GuestFooter *footer = m_shell ? m_shell->footer() : nullptr;
    if (!footer || !m_view)
        return;
    QWidget *last = nullptr;
    QWidget *top = window();
    // The focus chain is a ring, so the walk ends on coming back to the window. The last match is
    // the view's final Tab stop.
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
        if (m_view->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (!last)
        return;
    // Chained one after the other: last view control, then privacy, then terms.
    for (QWidget *link : {static_cast<QWidget *>(footer->privacyLink()), static_cast<QWidget *>(footer->termsLink())}) {
        QWidget::setTabOrder(last, link);
        last = link;
    }
}

// Replaces the view inside the current frame, keeping hero and footer. With `animate` the new view
// fades in while it rises; `fromTop` also scrolls the page back to its start.
void GuestFormPage::showView(bool animate, bool fromTop)
{
    if (!m_viewLayout)
        return;
    if (m_view) {
        // The old view leaves at once; later, since the call may come from
        // one of its controls.
        m_view->hide();
        m_viewLayout->removeWidget(m_view);
        m_view->deleteLater();
    }
    // Cleared before buildView(), so that a button registered through setPrimaryButton() during
    // the build is kept and setBusy() never reaches one of the old view.
    m_primary = nullptr;
    QWidget *view = buildView();
    if (m_tight && view->layout())
        guestTightenGaps(view->layout());
    m_view = view;
    m_viewLayout->addWidget(view);
    view->show();
    footerAfterView();
    if (fromTop && m_shell && m_shell->scrollArea())
        m_shell->scrollArea()->verticalScrollBar()->setValue(0);
    viewShown();

    // Zero means no animation: the view is already fully shown and needs no effect.
    const int ms = animate && !Motion::reducedMotion() ? Motion::duration(kViewFadeMs) : 0;
    if (ms <= 0)
        return;
    auto *fade = new QGraphicsOpacityEffect(view);
    fade->setOpacity(0);
    view->setGraphicsEffect(fade);
    // A child of the view, so a view replaced in mid-fade takes its animation along.
    auto *anim = new QVariantAnimation(view);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> target(view);
    QPointer<QVBoxLayout> lay(m_viewLayout);
    // The rise is a shrinking top margin of the column, since the layout would undo a direct move.
    // A view 400 high starts 0.035 * 400 = 14 px down, is 7 px down at t = 0.5 and ends at 0. The
    // plain `fade` pointer holds because the view owns the effect and drops it only on finished,
    // after the last value.
    connect(anim, &QVariantAnimation::valueChanged, view, [target, lay, fade](const QVariant &v) {
        const qreal t = v.toReal();
        if (!target || !lay)
            return;
        fade->setOpacity(t);
        lay->setContentsMargins(0, qRound((1 - t) * kViewRise * target->height()), 0, 0);
    });
    connect(anim, &QVariantAnimation::finished, view, [target, lay] {
        if (lay)
            lay->setContentsMargins(0, 0, 0, 0);
        // Removing the effect deletes it, and the view paints directly again.
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void GuestFormPage::setBusy(bool busy)
{
    m_busy = busy;
    if (m_primary)
        m_primary->setBusy(busy);
}

void GuestFormPage::setPrimaryButton(GuestPrimaryButton *button)
{
    m_primary = button;
}

// Takes the focus from whichever widget of the application has it, so that further typing does not
// land in a field while the page is busy.
void GuestFormPage::beginBusy()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    setBusy(true);
}

// The width half of the test; resizeEvent() adds the height. A width equal to the threshold counts
// as large.
bool GuestFormPage::frameOutdated() const
{
    return (width() >= largeCompactTitleFrom) != m_compactLarge;
}

// Builds the hero for a given size, leaving parts out when the height is short. The limits are
// strict: with emblemAbove at 500, a height of 500 has no emblem and 501 has one. Equal stretches
// above and below centre what remains.
QWidget *GuestFormPage::heroColumn(const QSize &size, const GuestHeroContent &content) const
{
    const GuestPalette pal = guestPalette();
    auto *hero = new QWidget;
    hero->setObjectName(content.objectName);
    QVBoxLayout *col = guestFormColumn(hero);
    col->addStretch(1);
    // content.emblem is a factory, called only when there is room, so no unused widget is made.
    if (content.emblem && size.height() > content.emblemAbove) {
        auto *halo = new GuestHalo(m_ambient, pal.accent, content.haloSide, content.emblem());
        halo->setObjectName(content.emblemName);
        col->addWidget(halo, 0, Qt::AlignLeft);
        col->addSpacing(22);
    }
    // The title grows with the width between its limits: 600 wide at a scale of 0.05 gives 30,
    // then clamped. titleSize.min must not exceed titleSize.max.
    auto *title = new GuestHeroTitle(content.title,
                                     std::clamp(size.width() * content.titleSize.scale, content.titleSize.min, content.titleSize.max));
    title->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(title);
    // A limit of 0 or less shows the subtitle at any height.
    if (content.subtitleAbove <= 0 || size.height() > content.subtitleAbove) {
        col->addSpacing(16);
        auto *subtitle = new GuestHeroSubtitle(content.subtitle);
        subtitle->setObjectName(QStringLiteral("heroSubtitle"));
        col->addWidget(subtitle);
    }
    if (!content.points.isEmpty() && size.height() > content.pointsAbove) {
        col->addSpacing(26);
        for (const auto &[icon, text] : content.points) {
            auto *point = new GuestHeroPoint(icon, text);
            point->setObjectName(QStringLiteral("heroPoint"));
            col->addWidget(point);
            col->addSpacing(12);
        }
    }
    col->addStretch(1);
    return hero;
}

QWidget *GuestFormPage::compactHero(const QString &objectName, const QString &title, int maxLines, const QString &line,
                                    const QString &lineName) const
{
    auto *hero = new QWidget;
    hero->setObjectName(objectName);
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(8);
    col->addStretch(1);
    // The size is fixed when built; crossing the width threshold changes it through a rebuild.
    auto *titleText = new GuestHeroTitle(title, m_compactLarge ? 27 : 23, maxLines);
    titleText->setObjectName(QStringLiteral("heroTitle"));
    col->addWidget(titleText);
    if (!line.isEmpty()) {
        auto *lineText = new GuestHeroSubtitle(line, 15);
        lineText->setObjectName(lineName);
        col->addWidget(lineText);
    }
    col->addStretch(1);
    return hero;
}

void GuestFormPage::keyPressEvent(QKeyEvent *e)
{
    // The screen is often the only route, which the navigator's back keys
    // leave alone: a screen that refuses to close takes them here (a
    // showing notice still closes first).
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is masked out above because some platforms set it on arrow keys, which would
    // make the exact match with Alt fail. Escape with a modifier held is not a back key.
    const bool backKey = ((e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) && mods == Qt::NoModifier)
        || (e->key() == Qt::Key_Left && mods == Qt::AltModifier);
    Navigator *nav = Navigator::of(this);
    if (backKey && !canPop() && nav && nav->isOnTop(this) && !nav->isNoticeShown()) {
        backRefused();
        e->accept();
        return;
    }
    Page::keyPressEvent(e);
}

void GuestFormPage::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    auto outdated = [this] { return frameOutdated() || (height() < roomyFrom) != m_tight; };
    // Tested again when the timer fires: a resize that crossed a threshold and came back rebuilds
    // nothing, and of several queued calls the first updates the flags, so the rest find nothing
    // to do.
    if (outdated())
        QTimer::singleShot(0, this, [this, outdated] {
            if (outdated())
                rebuild();
        });
}

void GuestFormPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), guestPalette().background);
}

// Halves the vertical gaps of a layout and its nested layouts, rounding down: 22 becomes 11. It is
// not repeatable, as a second run would make that 5, so call it once per layout. Layouts of child
// widgets are not entered.
void guestTightenGaps(QLayout *layout)
{
    auto *box = qobject_cast<QBoxLayout *>(layout);
    const bool vertical = box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
    if (vertical && box->spacing() > 0)
        box->setSpacing(box->spacing() / 2);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QSpacerItem *gap = item->spacerItem()) {
            const QSize hint = gap->sizeHint();
            // addSpacing() makes a spacer of fixed height, while a stretch has an expanding one
            // and is left alone.
            if (vertical && hint.height() > 0 && gap->sizePolicy().verticalPolicy() == QSizePolicy::Fixed)
                gap->changeSize(hint.width(), hint.height() / 2, gap->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        } else if (QLayout *inner = item->layout()) {
            guestTightenGaps(inner);
        }
    }
    // A spacer's changed size takes effect only once its layout is invalidated.
    layout->invalidate();
}

// Spacing is zero so that the gaps are those added explicitly with addSpacing().
QVBoxLayout *guestFormColumn(QWidget *view)
{
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return col;
}

void guestFormHead(QVBoxLayout *column, const GuestPalette &palette, const QIcon &badge, const QString &title,
                   const QString &subtitle)
{
    column->addWidget(new GuestIconBadge(palette, badge), 0, Qt::AlignLeft);
    column->addSpacing(18);
    column->addWidget(new GuestHeading(palette, title, subtitle));
}

GuestBackLink *guestFormBackLink(QVBoxLayout *column, const GuestPalette &palette, const QString &label,
                                 std::function<void()> onBack)
{
    auto *link = new GuestBackLink(palette, label, std::move(onBack));
    link->setObjectName(QStringLiteral("backLink"));
    column->addWidget(link, 0, Qt::AlignLeft);
    column->addSpacing(22);
    return link;
}

// The QPointer is captured by reference, so a field can be given this callback before the next
// field exists; the pointer is read at submit time. It must therefore outlive the callback. `next`
// must be a single-line field, as lineEdit() is null otherwise. The Tab reason makes the line edit
// select its text.
std::function<void(const QString &)> guestFocusOnSubmit(const QPointer<GuestField> &next)
{
    return [&next](const QString &) {
        if (next)
            next->lineEdit()->setFocus(Qt::TabFocusReason);
    };
}

// The same lifetime rule holds here; the line edit is reached through the password field's inner
// GuestField.
std::function<void(const QString &)> guestFocusOnSubmit(const QPointer<GuestPasswordField> &next)
{
    return [&next](const QString &) {
        if (next)
            next->field()->lineEdit()->setFocus(Qt::TabFocusReason);
    };
}
