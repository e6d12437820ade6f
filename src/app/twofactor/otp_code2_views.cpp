// The views of the second-factor screen, one per step.
#include "app/twofactor/otp_code2_page.h"

#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_form_page.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "ui_base/motion.h"
#include "widgets/qr_view.h"
#include "widgets/slow_read_note.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace twofactor;

namespace {
// Opacity of the check button's holder until the member confirms that the backup codes are saved;
// after that the target is 1.0.
constexpr qreal kDisabledOpacity = 0.45;
constexpr int kCheckFadeMs = 200;

// The label is made without a parent; the layout it is added to gives it one. The text doubles as
// the accessible name, so that a screen reader reads the whole paragraph.
GuestText *bodyText(const GuestPalette &pal, const QString &text, const QString &name)
{
    auto *label = new GuestText(text, guestFont(15, 400), pal.textMuted, 1.5);
    label->setObjectName(name);
    label->setAccessibleName(text);
    return label;
}
} // namespace

// Stands while init() asks for the factor's status; m_step starts at loading, so this is the first
// view built. It has no way forward of its own: init() ends it with go(), to the offer or to the
// code check.
QWidget *OtpCode2Page::buildLoadingView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    col->setContentsMargins(0, 40, 0, 40);
    col->addStretch(1);
    auto *loader = new GuestOrbitLoader(pal.accent, 72);
    loader->setObjectName(QStringLiteral("loader"));
    col->addWidget(loader, 0, Qt::AlignHCenter);
    // A check that waits says so, with a way to make it afresh.
    auto *slowNote = new SlowReadNote(SlowReadNote::Way::tryAgain, [this] { checkAfresh(); }, true);
    col->addWidget(slowNote);
    // checkAfresh() drops the read under way and calls init() again without a go(), so this same
    // loader and note stay on screen through a retry. A press that comes after the step has
    // changed does nothing.
    slowNote->watch(loader);
    col->addStretch(1);
    return view;
}

// Reached when the status read says the factor is not set up, or by Back from the install step.
QWidget *OtpCode2Page::buildAskView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    guestFormHead(col, pal, icon(QStringLiteral("shield")), t(QStringLiteral("ask_title")));
    col->addSpacing(12);
    col->addWidget(bodyText(pal, t(QStringLiteral("ask_text")), QStringLiteral("askText")));
    col->addSpacing(26);
    // This only changes the step; the secret is not asked for until Next on the install step. The
    // guard matters because go() clears the busy flag, which would hide a device-flag write still
    // under way.
    auto *enable = new GuestPrimaryButton(pal, t(QStringLiteral("enable_2fa")), [this] {
        if (!isBusy() && !m_leaving)
            go(Step::install);
    });
    enable->setObjectName(QStringLiteral("enable"));
    enable->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    col->addWidget(enable);
    col->addSpacing(12);
    // Leaves without writing the device flag, unlike the link below. m_leaving needs no test here,
    // since runLeave() returns at once when a leave has already begun.
    auto *skip = new GuestSecondaryButton(pal, icon(QStringLiteral("clock")), t(QStringLiteral("skip")), [this] {
        if (!isBusy())
            leave();
    });
    skip->setObjectName(QStringLiteral("skip"));
    col->addWidget(skip);
    col->addSpacing(14);
    // Stores the member's flag first and leaves only when that worked; a failed write shows its
    // message and keeps the page. The busy and leaving tests are in runDontAskAgain().
    auto *dontAsk = new GuestLinkButton(pal, t(QStringLiteral("dont_ask")), [this] { dontAskAgain(); }, {}, true, true);
    dontAsk->setObjectName(QStringLiteral("dontAsk"));
    col->addWidget(dontAsk, 0, Qt::AlignHCenter);
    return view;
}

// Serves both check and recoveryCheck, which differ here only in the recovery link. What a correct
// code means is decided later, in runVerifyCode(), from m_step and m_settingUp.
QWidget *OtpCode2Page::buildCodeView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    guestFormHead(col, pal, icon(QStringLiteral("shield")), t(QStringLiteral("enter_code_title")),
                  t(QStringLiteral("open_app_enter_code")));
    col->addSpacing(18);
    const QString email = MemoryDataProvider::instance().currentUser().email;
    // The chip and the space below it come together, so an account without an address leaves no
    // double gap.
    if (!email.isEmpty()) {
        auto *chip = new TwoFactorChip(pal, icon(QStringLiteral("mail")), email);
        chip->setObjectName(QStringLiteral("emailChip"));
        col->addWidget(chip, 0, Qt::AlignLeft);
        col->addSpacing(18);
    }
    // m_code outlives the views: buildView() has let go of the previous input before this one is
    // made, and viewShown() then gives the new one the focus.
    col->addWidget(m_code.makeInput(pal, [this](const QString &) {
        // Six digits typed or pasted: the check starts by itself.
        verifyCode();
    }));
    col->addSpacing(16);
    auto *timer = new TotpTimer(pal, [](int n) { return t(QStringLiteral("new_code_in")).replace(QStringLiteral("{n}"), QString::number(n)); });
    timer->setObjectName(QStringLiteral("countdown"));
    col->addWidget(timer, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *verify = new GuestPrimaryButton(pal, t(QStringLiteral("verify_code")), [this] { verifyCode(); });
    verify->setObjectName(QStringLiteral("verify"));
    verify->setButtonIcon(guestIcon(QStringLiteral("check")));
    // go() clears the busy flag before it shows a view, so this is normally false; a view built
    // while a check is still out starts with its button busy.
    verify->setBusy(isBusy());
    setPrimaryButton(verify);
    col->addWidget(verify);
    col->addSpacing(14);
    // In recoveryCheck a recovery code has already been accepted and a new secret given, so the
    // way to enter another one is left out.
    if (m_step == Step::check) {
        auto *recovery = new GuestLinkButton(pal, t(QStringLiteral("use_recovery_link")), [this] {
            if (isBusy() || m_leaving)
                return;
            // Only the error is dropped; text typed earlier stays in m_recovery and is filled in
            // again.
            m_recoveryError.reset();
            go(Step::recovery);
        }, guestIcon(QStringLiteral("key")), true);
        recovery->setObjectName(QStringLiteral("useRecovery"));
        col->addWidget(recovery, 0, Qt::AlignHCenter);
        col->addSpacing(8);
    }
    // Offered in both code steps. logout() tests m_leaving but not the busy flag, so the member
    // can sign out even while a code is being checked.
    auto *logoutLink = new GuestLinkButton(pal, t(QStringLiteral("logout")), [this] { logout(); }, {}, true, true);
    logoutLink->setObjectName(QStringLiteral("logout"));
    col->addWidget(logoutLink, 0, Qt::AlignHCenter);
    return view;
}

// The typed text and its error are kept in m_recovery and m_recoveryError, not in the field. That
// is why a refused code is still there when runVerifyRecovery() shows this step anew; after an
// unknown outcome it clears the text first.
QWidget *OtpCode2Page::buildRecoveryView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    guestFormBackLink(col, pal, t(QStringLiteral("authenticator_app_back")), [this] {
        if (isBusy())
            return;
        m_recoveryError.reset();
        go(Step::check);
    });
    guestFormHead(col, pal, guestIcon(QStringLiteral("key")), t(QStringLiteral("recovery_title")),
                  t(QStringLiteral("recovery_text")));
    col->addSpacing(22);

    GuestFieldOptions options;
    // Four characters, the dash and four more make nine, the length runVerifyRecovery() requires
    // of the trimmed text before it sends anything.
    options.hint = QStringLiteral("R3TQ-8HWN");
    options.supportText = t(QStringLiteral("recovery_once"));
    options.errorText = m_recoveryError;
    options.monospace = true;
    options.textCapitalization = GuestCapitalization::characters;
    options.textInputAction = GuestInputAction::done;
    // m_recovery must follow each edit, because the check reads it and not the field. The first
    // edit after an error also takes the error away.
    options.onChanged = [this](const QString &text) {
        m_recovery = text;
        if (m_recoveryError) {
            m_recoveryError.reset();
            if (m_recoveryField)
                m_recoveryField->setErrorText(std::nullopt);
        }
    };
    options.onSubmitted = [this](const QString &) { verifyRecovery(); };
    auto *paste = new GuestIconButton(pal, guestIcon(QStringLiteral("paste")), 20, pal.link, 40,
                                      guestT(QStringLiteral("paste_code")), [this] { pasteRecovery(); });
    paste->setObjectName(QStringLiteral("pasteRecovery"));
    options.trailing = paste;
    auto *field = new GuestField(pal, t(QStringLiteral("recovery_code")), options);
    field->setObjectName(QStringLiteral("recoveryCode"));
    field->lineEdit()->setValidator(new RecoveryCodeValidator(field->lineEdit()));
    field->setText(m_recovery);
    // buildView() had set this to null. From here on pasteRecovery() and runVerifyRecovery() can
    // reach the field, and the pointer turns null by itself when the view is deleted.
    m_recoveryField = field;
    col->addWidget(field);
    col->addSpacing(22);
    auto *verify = new GuestPrimaryButton(pal, t(QStringLiteral("verify_recovery")), [this] { verifyRecovery(); });
    verify->setObjectName(QStringLiteral("verifyRecovery"));
    verify->setButtonIcon(guestIcon(QStringLiteral("check")));
    verify->setBusy(isBusy());
    setPrimaryButton(verify);
    col->addWidget(verify);
    return view;
}

// ---- the set-up steps ----------------------------------------------------------------------

QWidget *OtpCode2Page::stepHeader(int n, Step previous)
{
    // m_shownStep still holds the step shown before, as buildView() updates it only after the
    // builder returns. The header thus gets both the new and the old position: from install to
    // connect 2 and 1, back from backup to connect 2 and 3. This relies on install, connect and
    // backup having the enum values 1, 2 and 3, so keep that order.
    auto *header = new StepHeader(guestPalette(), guestT(QStringLiteral("back")),
                                  t(QStringLiteral("step_of")).replace(QStringLiteral("{n}"), QString::number(n)).replace(QStringLiteral("{total}"), QStringLiteral("3")),
                                  n, int(m_shownStep), [this, previous] { stepBack(previous); });
    header->setObjectName(QStringLiteral("stepHeader"));
    return header;
}

// Step one of three. No secret exists for this set-up yet; Next asks for one, and a request that
// fails comes back to this step.
QWidget *OtpCode2Page::buildInstallView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    col->addWidget(stepHeader(1, Step::ask));
    col->addSpacing(22);
    guestFormHead(col, pal, icon(QStringLiteral("phone")), stepTitle(t(QStringLiteral("step1_title"))));
    col->addSpacing(12);
    const InstallText text = installText(t(QStringLiteral("step1_text")));
    col->addWidget(bodyText(pal, text.intro.join(QLatin1Char('\n')), QStringLiteral("intro")));
    // One tile for each app line found in the label text; with none, the intro is followed
    // directly by the outro or the button.
    for (const QString &line : text.apps) {
        col->addSpacing(10);
        auto *tile = new AppTile(pal, icon(QStringLiteral("verified")), appName(line), appDescription(line));
        tile->setObjectName(QStringLiteral("appTile"));
        col->addWidget(tile);
    }
    if (!text.outro.isEmpty()) {
        col->addSpacing(14);
        col->addWidget(bodyText(pal, text.outro.join(QLatin1Char('\n')), QStringLiteral("outro")));
    }
    col->addSpacing(24);
    auto *next = new GuestPrimaryButton(pal, t(QStringLiteral("next")), [this] { createSecret(); });
    next->setObjectName(QStringLiteral("next"));
    next->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    // A rebuild during the request must show Next busy again, as followKeyWait() below uses this
    // button as the loader to watch.
    next->setBusy(isBusy());
    setPrimaryButton(next);
    col->addWidget(next);
    // The new key's request that waits says so under Next, with a way out
    // that leaves as Back does.
    auto *wait = new SlowReadNote(SlowReadNote::Way::back, [this] { stepBack(Step::ask); }, true);
    col->addSpacing(8);
    col->addWidget(wait);
    m_keyNext = next;
    m_keyWait = wait;
    // Needs both pointers set just above. After go() the request flag is off and nothing is
    // watched; in a view rebuilt during the request the note takes up the new button.
    followKeyWait();
    return view;
}

// Called when the request starts and when the install view is built, so the note is right
// whichever comes last. On the other steps m_keyWait is null and the call does nothing.
void OtpCode2Page::followKeyWait()
{
    // Next spins while the request is out: the note counts that as its loader.
    if (m_keyWait)
        m_keyWait->watch(m_keyAsked ? m_keyNext.data() : nullptr);
}

// The URI is worked out once, from the secret in m_otp at this moment. The reply must therefore be
// stored before go() shows a connect step, as both request methods do.
QWidget *OtpCode2Page::qrCard()
{
    auto *card = new QrCard(otpauthUri(), t(QStringLiteral("scan_qr")));
    card->setObjectName(QStringLiteral("qrCard"));
    return card;
}

QWidget *OtpCode2Page::keyCard()
{
    // The card shows the secret in groups, but the copy button hands over this ungrouped value.
    // The lambda keeps its own copy, so it always matches the key on the card.
    const QString secret = m_otp.totpSecret;
    auto *card = new KeyCard(guestPalette(), t(QStringLiteral("manual_key")), groupedSecret(secret),
                             guestT(QStringLiteral("copy")), [this, secret] { copy(secret); });
    card->setObjectName(QStringLiteral("keyCard"));
    return card;
}

// With `resetup` false this is step two of the first set-up; with true it follows an accepted
// recovery code and has no step header, and the back keys do nothing there either. Both show the
// QR code and key held in m_otp.
QWidget *OtpCode2Page::buildConnectView(bool resetup)
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    if (!resetup) {
        // Back leads to install, where Next asks for a secret again and replaces m_otp, backup
        // codes included.
        col->addWidget(stepHeader(2, Step::install));
        col->addSpacing(22);
        guestFormHead(col, pal, icon(QStringLiteral("qr_scanner")), stepTitle(t(QStringLiteral("step2_title"))));
        col->addSpacing(12);
        const ConnectText text = connectText(t(QStringLiteral("step2_text")));
        if (!text.paragraphs.isEmpty())
            col->addWidget(bodyText(pal, text.paragraphs.join(QLatin1Char('\n')), QStringLiteral("paragraphs")));
        for (qsizetype i = 0; i < text.options.size(); ++i) {
            col->addSpacing(10);
            // 65 is the character code of A, so the rows at i = 0, 1 and 2 are marked A, B and C.
            auto *row = new NumberedRow(pal, QString(QChar(char16_t(65 + i))), afterColon(text.options[i]));
            row->setObjectName(QStringLiteral("optionRow"));
            col->addWidget(row);
        }
        col->addSpacing(18);
        col->addWidget(qrCard());
        col->addSpacing(14);
        col->addWidget(keyCard());
        col->addSpacing(14);
        auto *notice = new GuestNotice(pal, guestIcon(QStringLiteral("timer")), t(QStringLiteral("once_added")));
        notice->setObjectName(QStringLiteral("onceAdded"));
        notice->setAccessibleName(notice->text());
        col->addWidget(notice);
        col->addSpacing(22);
        // No request is needed here: the backup codes came in the same reply as the secret.
        auto *next = new GuestPrimaryButton(pal, t(QStringLiteral("next")), [this] {
            if (!isBusy() && !m_leaving)
                go(Step::backup);
        });
        next->setObjectName(QStringLiteral("next"));
        next->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
        setPrimaryButton(next);
        col->addWidget(next);
        return view;
    }
    guestFormHead(col, pal, icon(QStringLiteral("restart")), t(QStringLiteral("setup_again_title")));
    col->addSpacing(12);
    col->addWidget(bodyText(pal, t(QStringLiteral("setup_again_text")), QStringLiteral("setupAgainText")));
    col->addSpacing(18);
    col->addWidget(qrCard());
    col->addSpacing(14);
    col->addWidget(keyCard());
    const char *steps[] = {"setup_again_step1", "setup_again_step2", "setup_again_step3"};
    for (int i = 0; i < 3; ++i) {
        col->addSpacing(10);
        // The row draws its own number, 1 for i = 0, so the one in the label text is taken off.
        // The loop bound must match the length of `steps`.
        auto *row = new NumberedRow(pal, QString::number(i + 1), withoutNumber(t(QString::fromLatin1(steps[i]))));
        row->setObjectName(QStringLiteral("setupRow"));
        col->addWidget(row);
    }
    col->addSpacing(22);
    // Goes to recoveryBackup rather than backup, so that the later code check is recoveryCheck.
    auto *next = new GuestPrimaryButton(pal, t(QStringLiteral("continue")), [this] {
        if (!isBusy() && !m_leaving)
            go(Step::recoveryBackup);
    });
    next->setObjectName(QStringLiteral("continue"));
    next->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    setPrimaryButton(next);
    col->addWidget(next);
    return view;
}

// m_backupSaved is cleared when a new secret arrives, not when the step changes: a member who goes
// back to the key and returns finds the confirmation as it was left.
QWidget *OtpCode2Page::buildBackupView(bool resetup)
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    auto *col = guestFormColumn(view);
    if (!resetup) {
        col->addWidget(stepHeader(3, Step::connect));
        col->addSpacing(22);
    }
    guestFormHead(col, pal, icon(QStringLiteral("password")),
                  resetup ? t(QStringLiteral("save_backup_title")) : stepTitle(t(QStringLiteral("step3_title"))));
    col->addSpacing(12);
    const BackupText text = backupText(t(QStringLiteral("backup_text")));
    col->addWidget(bodyText(pal, text.body.join(QLatin1Char('\n')), QStringLiteral("backupBody")));
    col->addSpacing(16);
    // Copied into the lambda below, which joins the codes into one line: A, B and C would be
    // copied as "A / B / C".
    const QStringList codes = m_otp.totpCodes;
    auto *card = new CodesCard(pal, t(QStringLiteral("backup_codes")), t(QStringLiteral("copy_all")), codes,
                               [this, codes] { copy(codes.join(QStringLiteral(" / "))); });
    card->setObjectName(QStringLiteral("codesCard"));
    col->addWidget(card);
    if (!text.warning.isEmpty()) {
        col->addSpacing(14);
        auto *warning = new WarningBox(pal, guestIcon(QStringLiteral("warning")), QString(),
                                       text.warning.join(QLatin1Char('\n')));
        warning->setObjectName(QStringLiteral("warningBox"));
        col->addWidget(warning);
    }
    col->addSpacing(14);
    // Starts from the kept state. A change goes through setBackupSaved(), which ignores a repeated
    // value and otherwise fades the button in or out.
    auto *confirm = new ConfirmRow(pal, t(QStringLiteral("saved_confirm")), m_backupSaved,
                                   [this](bool checked) { setBackupSaved(checked); });
    confirm->setObjectName(QStringLiteral("savedConfirm"));
    col->addWidget(confirm);
    col->addSpacing(18);

    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Made without an action; updateCheckButton() gives it one once the codes are confirmed as
    // saved.
    auto *check = new GuestPrimaryButton(pal, t(QStringLiteral("check_code")), {});
    check->setObjectName(QStringLiteral("checkCode"));
    check->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    holderLayout->addWidget(check);
    setPrimaryButton(check);
    m_checkButton = check;
    m_checkHolder = holder;
    col->addWidget(holder);
    // Must come after both pointers are set, or it would return without effect. No fade here: the
    // view opens in its final state.
    updateCheckButton(false);
    return view;
}

// Brings the button's action, enabled state and opacity into line with m_backupSaved. Does nothing
// when the backup view is not the current one, since buildView() clears both pointers.
void OtpCode2Page::updateCheckButton(bool animate)
{
    if (!m_checkButton || !m_checkHolder)
        return;
    if (m_backupSaved) {
        m_checkButton->setOnPressed([this] {
            if (isBusy() || m_leaving || !m_backupSaved)
                return;
            // Digits left from an earlier check are dropped before the code view is built, so the
            // member starts with an empty input.
            m_code.reset();
            go(m_step == Step::recoveryBackup ? Step::recoveryCheck : Step::check);
        });
    } else {
        m_checkButton->setOnPressed({});
    }
    // Dimmed is unavailable: no Tab stop, and screen readers say so.
    m_checkButton->setEnabled(m_backupSaved);
    // The holder is dimmed, not the button: the button's shadow is an effect
    // of its own. At full opacity the holder carries no effect at all.
    QPointer<QWidget> holder(m_checkHolder);
    // Captured by value with a guarded pointer, so a late animation tick after the view is gone
    // does nothing.
    auto setOpacity = [holder](qreal opacity) {
        if (!holder)
            return;
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(holder->graphicsEffect());
        if (opacity >= 1.0) {
            if (effect)
                holder->setGraphicsEffect(nullptr);
            return;
        }
        // The effect is made on first need and then reused; the holder owns it, and setting a null
        // effect above deletes it.
        if (!effect) {
            effect = new QGraphicsOpacityEffect(holder);
            holder->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    };
    // The fade starts from the opacity on screen, not from the opposite end: unticked when it has
    // reached 0.7, it runs from 0.7 down to 0.45 without a jump. No effect means full opacity.
    auto *current = qobject_cast<QGraphicsOpacityEffect *>(m_checkHolder->graphicsEffect());
    const qreal from = current ? current->opacity() : 1.0;
    // A fade still running would go on writing its own values against the new one. Stopping also
    // deletes it, as it was started with DeleteWhenStopped.
    if (m_checkFade)
        m_checkFade->stop();
    const qreal target = m_backupSaved ? 1.0 : kDisabledOpacity;
    const int ms = animate ? (Motion::reducedMotion() ? 0 : Motion::duration(kCheckFadeMs)) : 0;
    // Zero when no animation was asked for or motion is reduced; the target is then set at once
    // and no animation object is made.
    if (ms <= 0) {
        setOpacity(target);
        return;
    }
    // The holder is both parent and connection context, so the fade ends with the view. A fade in
    // finishes on 1.0, at which setOpacity removes the effect.
    auto *fade = new QVariantAnimation(m_checkHolder);
    fade->setStartValue(from);
    fade->setEndValue(target);
    fade->setDuration(ms);
    connect(fade, &QVariantAnimation::valueChanged, m_checkHolder, [setOpacity](const QVariant &v) { setOpacity(v.toReal()); });
    m_checkFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
