#pragma once

// Pieces shared by the authenticator screens: the text rules that build the
// set-up views from their label texts, the authenticator URI, the recovery
// code formatter, the countdown row and the screens' icons.

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "guest/guest_ui/guest_form_page.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/api_models.h"
#include "services/api_calls.h"
#include "services/auth_service.h"
#include "ui_base/change.h"

#include <QCoroTask>

class LocalClock;
class QTimer;

namespace twofactor {

// Split at every line break, each line trimmed, empty lines dropped.
QStringList lines(const QString &text);
// The text after the first colon, trimmed; the whole text without a colon.
QString afterColon(const QString &text);
// afterColon(title) with its first character upper-cased; the whole title
// when nothing follows the colon.
QString stepTitle(const QString &title);
// A numbered line without its leading digits, dot and the white space after.
QString withoutNumber(const QString &text);

// The install step's text: the lines before the first app line, the app
// lines ("Authenticator" and a colon) and the other lines after the first.
struct InstallText {
    QStringList intro;
    QStringList apps;
    QStringList outro;
};
InstallText installText(const QString &text);
// The name (before the first colon) and description (after it) of an app line.
QString appName(const QString &line);
QString appDescription(const QString &line);

// The connect step's text: the option lines (beginning with "Option" or
// "Opción") and the other lines.
struct ConnectText {
    QStringList paragraphs;
    QStringList options;
};
ConnectText connectText(const QString &text);

// The backup step's text: the body lines and the warning lines (the lines
// that begin with U+26A0 without the sign, an optional U+FE0F and the white
// space after them, plus the line after the first of them).
struct BackupText {
    QStringList body;
    QStringList warning;
};
BackupText backupText(const QString &text);

// "otpauth://totp/Hearthbox:" + email + "?secret=" + secret +
// "&issuer=Hearthbox", the address exactly as stored.
QString otpauthUri(const QString &email, const QString &secret);
// The secret in groups of four characters joined by single spaces.
QString groupedSecret(const QString &secret);

// The recovery field's formatter: upper case, only A-Z and 0-9, at most 8 of
// them, a dash after the fourth when more follow. The old text is not used.
QString formatRecoveryCode(const QString &oldText, const QString &newText);

// The recovery field's input rule: every edit (typed, pasted) goes through
// formatRecoveryCode and leaves the caret at the end, nothing selected.
class RecoveryCodeValidator : public QValidator
{
public:
    explicit RecoveryCodeValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &input, int &pos) const override;
};

// The countdown row: a ring filled to the remaining part of the current
// 30-second window and the label of the remaining seconds, in the error
// colour from 5 seconds down. It redraws every second while it is shown and
// its window is not minimised.
class TotpTimer : public QWidget
{
    Q_OBJECT
public:
    TotpTimer(const GuestPalette &palette, std::function<QString(int)> label, QWidget *parent = nullptr);
    ~TotpTimer() override;

    // The clock every countdown reads (the system clock unless set; null
    // puts it back).
    static void setClock(std::shared_ptr<LocalClock> clock);
    // Seconds left in the 30-second window of `msSinceEpoch`: 1 to 30.
    static int remainingAt(qint64 msSinceEpoch);

    int remaining() const;
    QString text() const;
    bool isWarning() const { return remaining() <= 5; }
    QColor textColor() const;
    QColor ringColor() const;
    bool isTicking() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    GuestPalette m_palette;
    std::function<QString(int)> m_label;
    QTimer *m_timer;
    QPointer<QWidget> m_window;
};

// The six-digit code of a screen: the text typed, whether the last code sent
// was refused, and the boxes that show both.
class CodeEntry
{
public:
    static constexpr int length = 6;

    QString text() const { return m_text; }
    bool hasError() const { return m_error; }
    GuestOtpInput *input() const { return m_input; }

    // The boxes ("otp") with the text and the error kept; an edit takes the
    // error away. `onCompleted`: six digits were typed or pasted.
    GuestOtpInput *makeInput(const GuestPalette &palette, std::function<void(const QString &)> onCompleted = {});
    // The boxes of a view that is gone.
    void dropInput() { m_input = nullptr; }
    void setError(bool error);
    // Whether all six digits are typed; else `notice` shows.
    bool complete(const QString &notice) const;
    // Empty and without error, for a new code.
    void reset();
    // Empty and without error, the boxes too, the focus in them.
    void clear();
    // A refused code: its `message` shown, the boxes emptied and in error,
    // the focus in them.
    void refuse(const QString &message);

private:
    QString m_text;
    bool m_error = false;
    QPointer<GuestOtpInput> m_input;
};

// The frame of a screen that checks a six-digit code.
class CodeCheckPage : public GuestFormPage
{
public:
    bool hasCodeError() const { return m_code.hasError(); }
    QString codeText() const { return m_code.text(); }
    GuestOtpInput *otpInput() const { return m_code.input(); }

protected:
    using GuestFormPage::GuestFormPage;

    using CodeSender = std::function<QCoro::Task<api::Checked<ApiMessageModel>>(QString)>;
    // What the page does when the answer to a code it sent is lost (a result
    // not known: the service may have taken the code, which it then does not
    // take twice).
    struct LostAnswer {
        // Reads from the service whether it holds what the check does: true
        // (it took the code), false (it did not), nullopt (could not be
        // read). Empty when nothing tells.
        std::function<QCoro::Task<std::optional<bool>>()> readHeld;
        // Without `readHeld`: what the member does next (another code),
        // shown with the boxes emptied.
        QString nextStep;
    };
    // Checks the typed code by `send`, the screen busy meanwhile. True when
    // the service took it (still busy); false when nothing was sent (busy,
    // leaving, or fewer than six digits: `lengthNotice` shown), when the
    // screen closed meanwhile, when the code was refused (the boxes then
    // emptied and in error, no longer busy), or when the call failed (no
    // connection, a server error: its text shown, the code kept as typed and
    // not in error, no longer busy). When the answer was lost, `lost` says
    // what happened: read as held, true (still busy); read as not held, told
    // as a lost connection with the code kept for another try; not read,
    // the result not known told; nothing to read, `lost.nextStep` told with
    // the boxes emptied. A call that throws leaves it busy. `lengthNotice`
    // and `send` are read before the first wait only.
    //
    // With a `change` (a code that changes something on the service, made at
    // the press): it waits its turn first (nothing sent, false, when it
    // cannot have it), and its end goes through change::settle, which reads
    // `lost.readHeld` for a lost answer and tells the end by name when the
    // screen has gone; true then whenever the service holds the change, the
    // screen gone or not.
    QCoro::Task<bool> checkCode(const QString &lengthNotice, const CodeSender &send, LostAnswer lost,
                                change::Change *change = nullptr);

    CodeEntry m_code;
    bool m_leaving = false; // on the way out: nothing more starts
};

// Whether the member's second factor reads as `status` on the service;
// nullopt when it cannot be read.
QCoro::Task<std::optional<bool>> factorIs(AuthService auth, OtpFactorStatus status);

// The screens' icons: the kit's own, and phone, qr_scanner, password,
// restart, shield_alert, lock_open, close, verified, clock.
QIcon icon(const QString &name);

} // namespace twofactor
