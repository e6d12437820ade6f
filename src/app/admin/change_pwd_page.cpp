/*
 * Builds the page where a signed-in member changes their password, and sends the change. Typing
 * updates the page's copies of both passwords and removes a field's error; Enter in the second
 * field or the button runs submit(). That checks for a session secret, then the input, and starts
 * the coroutine runChange(), which takes its turn among changes to the same member, sends the
 * request and reports the result. The page may be closed while the request runs, so the coroutine
 * checks that it still exists before touching it. m_busy blocks a second submit until the first
 * has ended.
 */
#include "app/admin/change_pwd_page.h"

#include "app/admin/admin_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// The three tables hold the same keys, so a new message needs a row in each. The limits 8 and 128
// are written into the texts, while submit() tests minimumLength and maximumLength, so a change of
// either limit must reach the texts too.
const QList<LabelModel> &ChangePwdPage::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"change_password", "Change your Password"},
        {"new_password_title", "Your New Password"},
        {"old_password_label", "Old Password"},
        {"submit", "Submit"},
        {"relogin_required", "To change your password, you must first log back in using your current password or "
                             "a code sent to your email."},
        {"old_password_required_error", "Old Password is required!"},
        {"new_password_required_error", "New Password is required!"},
        {"new_password_length_error", "Password must be at least 8 characters long."},
        {"new_password_max_length_error", "Password must be at most 128 characters long."},
        {"same_password_error", "The new password must be different from the old one."},
        {"password_changed_success", "Your Password has been changed."},
    });
    return rows;
}

const QList<LabelModel> &ChangePwdPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"change_password", "Changer votre mot de passe"},
        {"new_password_title", "Votre nouveau mot de passe"},
        {"old_password_label", "Ancien mot de passe"},
        {"submit", "Valider"},
        {"relogin_required", "Pour changer votre mot de passe, vous devez d'abord vous reconnecter avec votre mot de "
                             "passe actuel ou un code envoyé par e-mail."},
        {"old_password_required_error", "L'ancien mot de passe est obligatoire\u00A0!"},
        {"new_password_required_error", "Le nouveau mot de passe est obligatoire\u00A0!"},
        {"new_password_length_error", "Le mot de passe doit contenir au moins 8 caractères."},
        {"new_password_max_length_error", "Le mot de passe doit contenir au plus 128 caractères."},
        {"same_password_error", "Le nouveau mot de passe doit être différent de l'ancien."},
        {"password_changed_success", "Votre mot de passe a été changé."},
    });
    return rows;
}

const QList<LabelModel> &ChangePwdPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"change_password", "Cambiar tu contraseña"},
        {"new_password_title", "Tu nueva contraseña"},
        {"old_password_label", "Contraseña anterior"},
        {"submit", "Enviar"},
        {"relogin_required", "Para cambiar tu contraseña, primero debes volver a iniciar sesión con tu contraseña "
                             "actual o con un código enviado a tu correo."},
        {"old_password_required_error", "¡La contraseña anterior es obligatoria!"},
        {"new_password_required_error", "¡La nueva contraseña es obligatoria!"},
        {"new_password_length_error", "La contraseña debe tener al menos 8 caracteres."},
        {"new_password_max_length_error", "La contraseña debe tener como máximo 128 caracteres."},
        {"same_password_error", "La nueva contraseña debe ser distinta de la anterior."},
        {"password_changed_success", "Tu contraseña ha sido cambiada."},
    });
    return rows;
}

// Uses the session's language at the time of the call and nothing of the page's own state, so
// runChange() can still word its message after the page has gone.
QString ChangePwdPage::translate(const QString &key)
{
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

ChangePwdPage::ChangePwdPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("ChangePwdPage"));
    const GuestPalette pal = guestPalette();
    // Without this the page would not paint the Window colour set just below.
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, pal.background);
    setPalette(bg);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const QString title = translate(QStringLiteral("change_password"));
    root->addWidget(adminTopBar(pal, title, this));

    QScrollArea *scroll = listScrollArea(QStringLiteral("changePwdScroll"), pal);
    // Kept as a member because resizeEvent() sets its side margins to suit the window.
    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->setSpacing(18);
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(new GuestIconBadge(pal, adminIcon(QStringLiteral("password"))));
    QLabel *heading = guestTextLabel(translate(QStringLiteral("new_password_title")), guestFont(22, 800), pal.text);
    head->addWidget(heading, 1);
    col->addLayout(head);

    auto *card = new AdminCardFrame(pal, false);
    card->setObjectName(QStringLiteral("passwordCard"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(18, 18, 18, 18);
    cardCol->setSpacing(16);

    GuestPasswordFieldOptions oldOptions;
    oldOptions.autofillHints = {QStringLiteral("password")};
    // Enter moves on to the new password (the kit's "next" action would
    // stop at the field's own buttons).
    oldOptions.onSubmitted = [this](const QString &) {
        // The handler is built before the new-password field exists, hence the test. Focus goes to
        // the inner line edit, with the reason a Tab press would give.
        if (m_newField)
            m_newField->field()->lineEdit()->setFocus(Qt::TabFocusReason);
    };
    m_oldField = new GuestPasswordField(pal, translate(QStringLiteral("old_password_label")),
                                        [this](const QString &text) {
                                            m_oldText = text;
                                            // Clears the error at the first edit after a failed
                                            // check, so the field isn't marked wrong while it is
                                            // being corrected; later edits skip the call.
                                            if (m_oldError) {
                                                m_oldError.reset();
                                                m_oldField->setErrorText(std::nullopt);
                                            }
                                        },
                                        oldOptions);
    m_oldField->setObjectName(QStringLiteral("oldPassword"));
    cardCol->addWidget(m_oldField);

    GuestPasswordFieldOptions newOptions;
    newOptions.autofillHints = {QStringLiteral("newPassword")};
    // This is the last field, so Enter finishes the form and submits it instead of moving on.
    newOptions.textInputAction = GuestInputAction::done;
    newOptions.showStrength = true;
    newOptions.showCopy = true;
    newOptions.onSubmitted = [this](const QString &) { submit(); };
    m_newField = new GuestPasswordField(pal, translate(QStringLiteral("new_password_title")),
                                        [this](const QString &text) {
                                            m_newText = text;
                                            if (m_newError) {
                                                m_newError.reset();
                                                m_newField->setErrorText(std::nullopt);
                                            }
                                        },
                                        newOptions);
    m_newField->setObjectName(QStringLiteral("newPassword"));
    cardCol->addWidget(m_newField);

    const QString submitText = translate(QStringLiteral("submit"));
    // The button and Enter in the second field share submit(), so both get the same checks and the
    // same busy guard.
    m_submit = new GuestPrimaryButton(pal, submitText, [this] { submit(); });
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setAccessibleName(submitText);
    m_submit->setButtonIcon(guestIcon(QStringLiteral("check")));
    cardCol->addWidget(m_submit);
    col->addWidget(card);
    // Takes up the spare height, so the heading and card stay at the top of a tall window.
    col->addStretch(1);
    showListContent(scroll, centredColumn(m_column, columnMaxWidth, QStringLiteral("changePwdColumn")), 0);
    root->addWidget(scroll, 1);
}

// Wipes the page's own copies of the passwords, including when it is closed without sending.
// runChange() has copies of its own and wipes those itself.
ChangePwdPage::~ChangePwdPage()
{
    wipeBuffer(m_oldText);
    wipeBuffer(m_newText);
}

void ChangePwdPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const QWidget *w = window();
    // The window's width decides, not the page's, which may be only one column of it: at 599 px
    // the sides get 16, at 600 they get 24.
    const int side = (w ? w->width() : width()) < 600 ? 16 : 24;
    m_column->layout()->setContentsMargins(side, 24, side, 32);
}

// Passes the optionals on as they are: an empty one removes the field's message. Hence submit()
// calls this when the checks pass as well as when they fail.
void ChangePwdPage::showErrors()
{
    m_oldField->setErrorText(m_oldError);
    m_newField->setErrorText(m_newError);
}

void ChangePwdPage::submit()
{
    // Enter still reaches this function while a request runs, so the flag, and not just the
    // button's busy look, prevents a second request.
    if (m_busy)
        return;
    const QString secret = MemoryDataProvider::instance().sessionSecret();
    // Checked before the input, because without the secret no password could be sent; the member
    // is told to log in again and the fields keep their text.
    if (secret.isEmpty()) {
        displayErrorMessage(translate(QStringLiteral("relogin_required")));
        return;
    }
    // The passwords as typed: no trimming, no change of case.
    m_oldText = m_oldField->text();
    m_newText = m_newField->text();
    // Drops the results of the previous attempt, so a field that is now valid loses its old
    // message.
    m_oldError.reset();
    m_newError.reset();
    if (m_oldText.isEmpty())
        m_oldError = translate(QStringLiteral("old_password_required_error"));
    // Each field shows one error, the first rule it fails. Two empty fields get two "required"
    // messages, not "same password". The lengths count UTF-16 units, so a character such as an
    // emoji outside the basic plane counts as two.
    if (m_newText.isEmpty())
        m_newError = translate(QStringLiteral("new_password_required_error"));
    else if (m_newText.size() < minimumLength)
        m_newError = translate(QStringLiteral("new_password_length_error"));
    else if (m_newText.size() > maximumLength)
        m_newError = translate(QStringLiteral("new_password_max_length_error"));
    else if (m_newText == m_oldText)
        m_newError = translate(QStringLiteral("same_password_error"));
    showErrors();
    if (m_oldError || m_newError)
        return;
    // The task isn't awaited: a QCoro task starts at once and carries on by itself, so m_busy is
    // already set when this call returns to the event loop.
    runChange(m_oldText, m_newText, secret);
}

// The strings are taken by value so that they live in the coroutine's frame. References to the
// page's members would dangle if it were closed while the request is under way.
QCoro::Task<void> ChangePwdPage::runChange(QString oldPassword, QString newPassword, QString sessionSecret)
{
    // Turns null when the page is destroyed. After any co_await, test it before using a member.
    QPointer<ChangePwdPage> self(this);
    m_busy = true;
    m_submit->setBusy(true);
    try {
        // A change of the member's own record, in the session of the press,
        // after any earlier change of it has ended. Nothing can read whether
        // a password was changed: a lost reply stays not known.
        change::Change change(QStringLiteral("member:") + MemoryDataProvider::instance().currentUser().keyUser,
                              change::t(QStringLiteral("pwd_change")), QPointer<QObject>(this));
        // When the turn isn't granted, nothing is sent and control goes straight to the clean-up
        // below.
        if (co_await change.turn()) {
            // The new password comes before the old one here, the reverse of this function's own
            // parameters. All the arguments are QStrings, so take care with the order.
            const api::Checked<ApiMessageModel> sent =
                co_await change.app().changePasswordChecked(newPassword, oldPassword, sessionSecret);
            // The outcome is judged by `fate`, while `told` says whether the member has already
            // had a message; both branches check it so as not to show a second one.
            const change::Settled end = co_await change::settle(change, change.note(sent), sent.message, std::nullopt);
            // Signed out meanwhile: settled as told, nothing shows.
            if (end.fate != change::Fate::Done) {
                if (!end.told)
                    displayErrorMessage(sent.value.message);
            } else {
                // The fields are emptied only after a completed change, so a refused one leaves
                // the input there to correct. The success message below needs no page and is shown
                // even if it has closed.
                if (self) {
                    m_oldText.clear();
                    m_newText.clear();
                    m_oldField->setText(QString());
                    m_newField->setText(QString());
                }
                if (!end.told)
                    displaySuccessMessage(translate(QStringLiteral("password_changed_success")));
            }
        }
    } catch (const std::exception &e) {
        // The log line leaves out the exception's text, which goes to the member instead. Control
        // then continues with the clean-up, so a failure doesn't leave the page busy.
        qWarning("ChangePwdPage: the password could not be changed");
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
    // Placed after the try block and before the page test, so the wipe happens on success, on
    // refusal, after a caught exception and when the page has gone.
    wipeBuffer(oldPassword);
    wipeBuffer(newPassword);
    if (!self)
        co_return;
    m_busy = false;
    m_submit->setBusy(false);
    // Emitted after the busy state is cleared, whatever the result, so a listener can submit again
    // at once. It signals the end of the attempt, not its success, and isn't sent if the page has
    // been destroyed.
    emit requestFinished();
}
