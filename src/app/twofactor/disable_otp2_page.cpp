/*
 * Builds the screen on which a member removes the one-time-code factor from their own account, and
 * runs that removal. The hero and form builders supply the widgets, and the form's red button
 * leads through disable() into runDisable(), which has the typed code checked by the removal call
 * itself. After a successful removal it clears the flag kept for this device, then leaves by the
 * same cancel() that the cancel button and the back actions use. The busy state ties the two
 * halves together: a form built during a run takes it over, and backRefused() heeds it.
 */
#include "app/twofactor/disable_otp2_page.h"

#include "app/admin/admin_page.h"
#include "app/twofactor/twofactor_labels.h"
#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/auth_service.h"
#include "services/storage_service.h"
#include "ui_base/ui_helpers.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {
constexpr int kLeaveFadeMs = 1000;
} // namespace

DisableOTP2Page::DisableOTP2Page(QWidget *parent) : CodeCheckPage(QStringLiteral("DisableOTP2Page"), QString(), parent)
{
    // The base part is complete by now, so virtual calls made from here reach this class's
    // versions; from the base constructor they would not.
    rebuild();
}

DisableOTP2Page::~DisableOTP2Page() = default;

QString DisableOTP2Page::t(const QString &key)
{
    return disableOtpT(key);
}

void DisableOTP2Page::shellOptions(GuestShellOptions &options)
{
    options.onBack = [this] { cancel(); };
    options.showFooter = false;
    options.compactHeroHeight = 180;
}

QWidget *DisableOTP2Page::buildHero(const QSize &size)
{
    // The emblem is passed as a function, so no HeroEmblem exists until one is asked for.
    return heroColumn(size, {.objectName = QStringLiteral("disableHero"),
                             .emblem = [] { return new HeroEmblem(twofactor::icon(QStringLiteral("shield_alert")), 64); },
                             .emblemAbove = 600,
                             .title = t(QStringLiteral("disable_title")),
                             .titleSize = {0.07, 28, 38},
                             .subtitle = t(QStringLiteral("only_if_sure")),
                             .subtitleAbove = 0});
}

QWidget *DisableOTP2Page::buildCompactHero()
{
    return compactHero(QStringLiteral("disableCompactHero"), t(QStringLiteral("disable_title")), 2);
}

QWidget *DisableOTP2Page::buildForm()
{
    const GuestPalette pal = guestPalette();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("disableForm"));
    // Each call makes a new form, so the pointer must move to the newest one.
    m_form = form;
    QVBoxLayout *col = guestFormColumn(form);
    guestFormHead(col, pal, twofactor::icon(QStringLiteral("shield_alert")), t(QStringLiteral("disabling_title")));
    col->addSpacing(18);
    auto *warning = new WarningBox(pal, guestIcon(QStringLiteral("warning")), t(QStringLiteral("warning")),
                                   t(QStringLiteral("disable_text")) + QLatin1Char('\n') + t(QStringLiteral("only_if_sure")));
    warning->setObjectName(QStringLiteral("warningBox"));
    col->addWidget(warning);
    col->addSpacing(18);
    auto *confirm = new GuestText(t(QStringLiteral("confirm_disable")), guestFont(15, 400), pal.textMuted, 1.5);
    confirm->setObjectName(QStringLiteral("confirmText"));
    col->addWidget(confirm);
    col->addSpacing(18);
    // Completing the six digits starts nothing: only the button removes.
    col->addWidget(m_code.makeInput(pal));
    col->addSpacing(16);
    // The label is made afresh from its template for each n: with n = 12, "{n}" becomes "12".
    auto *timer = new twofactor::TotpTimer(pal, [](int n) {
        return t(QStringLiteral("new_code_in")).replace(QStringLiteral("{n}"), QString::number(n));
    });
    timer->setObjectName(QStringLiteral("countdown"));
    col->addWidget(timer, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *disableButton = new GuestPrimaryButton(pal, t(QStringLiteral("disable_button")), [this] { disable(); });
    disableButton->setObjectName(QStringLiteral("disable"));
    disableButton->setButtonIcon(twofactor::icon(QStringLiteral("lock_open")));
    disableButton->setColor(pal.error);
    disableButton->setTextColor(QColor(Qt::white));
    // A form built while a removal runs gets a new button, which must take over the busy state.
    disableButton->setBusy(isBusy());
    setPrimaryButton(disableButton);
    col->addWidget(disableButton);
    col->addSpacing(12);
    auto *cancelButton = new GuestSecondaryButton(pal, twofactor::icon(QStringLiteral("close")), t(QStringLiteral("cancel")),
                                                  [this] { cancel(); });
    cancelButton->setObjectName(QStringLiteral("cancel"));
    col->addWidget(cancelButton);
    return form;
}

// Back does nothing while a removal runs, so the member stays to see how it ends.
void DisableOTP2Page::backRefused()
{
    if (!isBusy())
        cancel();
}

void DisableOTP2Page::cancel()
{
    if (m_leaving)
        return;
    // Set before navigating, so that a second press during the one-second fade cannot put up
    // another AdminPage.
    m_leaving = true;
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new AdminPage(), Transition::fade(kLeaveFadeMs));
}

void DisableOTP2Page::disable()
{
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // failures of the service calls have to be caught inside runDisable().
    runDisable();
}

QCoro::Task<void> DisableOTP2Page::runDisable()
{
    // The page may be destroyed during either wait; this pointer then turns null, and it is tested
    // before the page is touched again.
    QPointer<DisableOTP2Page> self(this);
    const QString lengthNotice = t(QStringLiteral("need_6_digits"));
    // A change of the member's own record, in the session of the press,
    // after any earlier change of it has ended; the screen's until it went
    // out.
    change::Change change(QStringLiteral("member:") + MemoryDataProvider::instance().currentUser().keyUser,
                          change::t(QStringLiteral("otp_remove")), QPointer<QObject>(this));
    const api::SessionMark session = change.session();
    // Holds change by reference, which stays valid across the waits because change lives in this
    // coroutine's frame until it ends.
    const CodeSender removal = [&change](QString code) { return change.auth().deleteCodeOTPGoogleChecked(code); };
    // A lost answer: the factor's status, read again with no owner, tells
    // whether it was removed.
    LostAnswer lost;
    // Captures only a copy of the session mark, so this read depends on neither the page nor
    // change.
    lost.readHeld = [session] {
        return twofactor::factorIs(change::readBackAuth(session), OtpFactorStatus::NotSetUp);
    };
    try {
        const bool taken = co_await checkCode(lengthNotice, removal, std::move(lost), &change);
        if (!taken)
            co_return;
    } catch (const std::exception &e) {
        // With the page gone there is nobody to tell and no button to free.
        if (!self)
            co_return;
        displayErrorMessage(QString::fromUtf8(e.what()));
        setBusy(false);
        co_return;
    }
    // The service has removed the factor: the screen leaves whatever the
    // device flag's write gives, since a retry could only be refused. The
    // next sign-in on this machine offers the set-up again.
    std::optional<QString> flagFailure;
    // Nothing in this block uses the page's members (t() is static), so the flag is cleared even
    // if the page has gone meanwhile. A failure is only noted here and told further down, once the
    // page is known to exist.
    try {
        co_await StorageService().postNeedTwoAuth(MemoryDataProvider::instance().currentUser().keyUser, QString());
    } catch (const std::exception &e) {
        qWarning("DisableOTP2Page: the device flag could not be cleared: %s", e.what());
        flagFailure = t(QStringLiteral("flag_not_cleared"));
    }
    if (!self)
        co_return;
    setBusy(false);
    cancel();
    if (flagFailure)
        displayErrorMessage(*flagFailure);
}
