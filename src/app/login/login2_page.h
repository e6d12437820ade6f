#pragma once

#include "guest/guest_ui/guest_form_page.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class GuestField;
class GuestOtpInput;
class GuestPasswordField;
struct InheritanceKey;

// The sign-in screen: one frame that holds the password sign-in, the sign-in
// by a code sent by e-mail, the registration, the forgotten-password form,
// the sign-in with inheritance keys and a loading view. Opened on its
// sign-in view (signIn true) or on its registration view (false). Every
// successful sign-in ends in openSession(), which loads the family's data
// and leaves for home or the second-factor screen.
class Login2Page : public GuestFormPage {
    Q_OBJECT
public:
    // The views, in this order.
    enum class View { registration, signIn, otp, forgot, inheritance, loading };
    Q_ENUM(View)

    // The text of one form field and its validation error.
    struct Field {
        QString text;
        std::optional<QString> error;
    };

    explicit Login2Page(bool signIn, QWidget *parent = nullptr);
    ~Login2Page() override;

    bool signIn() const { return m_signIn; }
    View view() const { return m_view; }
    std::optional<QString> loadingMessage() const { return m_loadingMessage; }
    // The code typed on the code view and the challenge of the last code sent.
    QString otpText() const { return m_otpText; }
    QString otpChallenge() const { return m_otpKey; }
    const Field &signInEmail() const { return m_signInEmail; }
    const Field &signInPassword() const { return m_signInPassword; }
    const Field &regName() const { return m_regName; }
    const Field &regEmail() const { return m_regEmail; }
    const Field &regPassword() const { return m_regPassword; }
    const Field &forgotEmail() const { return m_forgotEmail; }
    const Field &key1() const { return m_key1; }
    const Field &key2() const { return m_key2; }

    // The label lookup of this screen.
    static QString t(const QString &key);
    // "* is required!" for an empty text, "Your email is invalid!" for an
    // address the validator refuses, else none.
    static std::optional<QString> emailError(const QString &text);
    // "* is required!" for an empty text, the password rule for a password
    // the validator refuses, else none.
    static std::optional<QString> passwordError(const QString &text);
    // An inheritance key typed or pasted in either form: the QR text
    // ("SF1:" and Base64url of 16 bytes) or 32 hexadecimal digits, whatever
    // the groups, dashes and case. None for an empty or malformed text.
    static std::optional<InheritanceKey> parseInheritanceKey(const QString &text);

    using QWidget::show;
    // Makes `view` current (clearing the busy flag) while the screen exists.
    void show(View view);
    // The loading view with an optional message; sets the busy flag. Each
    // loading starts an attempt that owns the requests made for it; one that
    // is still under way after loadingWayOutMs() offers a way back.
    void loading(const std::optional<QString> &message);
    // The way back of a loading that takes long: the attempt's requests end
    // (a sign-in that went through is not opened) and the view it started
    // from shows again, with what was typed. Nothing while it is not offered.
    void leaveLoading();
    bool loadingWayOutShown() const { return m_loadingWayOut; }
    static int loadingWayOutMs();

    // The actions of the sign-in and code views.
    void submitSignIn();
    void sendOtp(bool validateEmail = false);
    void verifyOtp();
    void pasteOtp();
    // The actions of the registration, forgotten-password and inheritance
    // views.
    void submitRegister();
    void goForgot();
    void submitForgot();
    // Clears the session, the stored session and the display settings of
    // this machine, then starts the introduction again.
    void clearAllSettings();
    void submitInheritance();
    // Pastes the clipboard's text, trimmed, into key field 1 or 2.
    void pasteKey(int which);

    // Opens the session of a successful sign-in: the token and secret into
    // the session store, the family's data loaded, then the second-factor
    // screen or (the session kept in the secure store, the activity record
    // written) home. A load failure shows `view` again with its text.
    QCoro::Task<void> openSession(View view, QString action, QString sessionSecret, QString token,
                                  bool checkTwoAuth = true, std::optional<QString> welcome = std::nullopt);
    // Loads the signed-in member's data into the session store; "" on
    // success, else the error text in the UI language.
    static QCoro::Task<QString> loadDataForThisSession(QObject *owner = nullptr);

    // Back: closes the screen only on the sign-in and registration views.
    bool canPop() const override;
    void backRefused() override;

    GuestOtpInput *otpInput() const;

protected:
    QWidget *buildHero(const QSize &size) override;
    QWidget *buildCompactHero() override;
    QWidget *buildView() override;

private:
    QWidget *buildSignInView();
    QWidget *buildRegisterView();
    QWidget *buildOtpView();
    QWidget *buildForgotView();
    QWidget *buildInheritanceView();
    QWidget *buildLoadingView();
    QWidget *segmentSwitch(bool signInCurrent);
    void onOtpChanged(const QString &text);

    QCoro::Task<void> runSubmitSignIn();
    QCoro::Task<void> runSendOtp(bool validateEmail);
    QCoro::Task<void> runVerifyOtp();
    QCoro::Task<void> runSubmitRegister();
    QCoro::Task<void> runSubmitForgot();
    QCoro::Task<void> runClearAllSettings();
    QCoro::Task<void> runSubmitInheritance();
    QWidget *keyField(int which);
    // The connection check of a submit: false (the no-connection notice
    // shown) when offline or when the screen closed meanwhile.
    QCoro::Task<bool> connected();

    bool m_signIn;
    View m_view;
    bool m_checking = false; // a connection check of a submit is under way
    std::optional<QString> m_loadingMessage;
    // The attempt of the loading view (the owner of its requests), the view
    // it was started from, and whether its way back is offered.
    QPointer<QObject> m_attempt;
    View m_viewBeforeLoading = View::signIn;
    bool m_loadingWayOut = false;
    // The notice of the attempt's change, said when its way back is taken
    // after the change was handed over ("left_account_may_exist"...); empty
    // for an attempt that changes nothing.
    QString m_attemptMayBeDone;
    // That change was done (a registration whose session is being opened).
    bool m_attemptChangeDone = false;

    Field m_regName;
    Field m_regEmail;
    Field m_regPassword;
    Field m_signInEmail;
    QString m_signInEmailTyped; // as typed, for the field when it is built again
    Field m_signInPassword;
    QString m_regEmailTyped;
    Field m_forgotEmail;
    QString m_forgotEmailTyped;
    Field m_key1;
    Field m_key2;

    QString m_otpText;
    QString m_otpKey;

    QPointer<GuestField> m_emailField;
    QPointer<GuestPasswordField> m_passwordField;
    QPointer<GuestOtpInput> m_otpInput;
    QPointer<GuestField> m_regNameField;
    QPointer<GuestField> m_regEmailField;
    QPointer<GuestPasswordField> m_regPasswordField;
    QPointer<GuestField> m_forgotField;
    QPointer<GuestField> m_key1Field;
    QPointer<GuestField> m_key2Field;
};
