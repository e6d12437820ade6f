/*
 * Shows a contact form whose name and e-mail rows are filled from the account, and sends the typed
 * message. The constructor copies the account data into m_form before build() lays out the page;
 * the family and user keys are read only when a message is sent. The button and the keyboard
 * shortcut both end in runSubmit(), a coroutine that validates, marks the page as sending, waits
 * for the result and then reports it. m_message mirrors the text and error of the field, and the
 * page may be gone by the time the wait ends.
 */
#include "app/admin/admin_contact_us.h"

#include "app/admin/admin_widgets.h"
#include "app/contact/contact_send.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "ui_base/ui_helpers.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. A key added here is needed in the French and Spanish tables too, or the lookup misses in
// those languages.
const QList<LabelModel> &AdminContactUs::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Contact us"},
        {"help_intro", "Need help, have a question or a suggestion? Write to us, we are happy to help."},
        {"help_reasons", "Feedback or a bug to report? Your name, email and family details are sent automatically "
                         "with your message."},
        {"label_your_name", "Your Name"},
        {"label_your_email", "Your Email"},
        {"label_your_message", "Your Message"},
        {"hint_your_message", "Describe your question or problem as precisely as possible..."},
        {"help_response_time", "We usually reply within 1 to 2 business days."},
        {"button_submit", "Submit"},
        {"error_field_required", "* is required!"},
        {"error_no_internet", "No internet connection."},
        {"error_send_failed", "Your message could not be sent. Please try again."},
        {"message_sent", "Thank you! Your message has been sent."},
    });
    return rows;
}

const QList<LabelModel> &AdminContactUs::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Nous contacter"},
        {"help_intro", "Besoin d'aide, une question ou une suggestion\u00A0? Écrivez-nous, nous serons ravis de vous aider."},
        {"help_reasons", "Un avis ou un bug à signaler\u00A0? Votre nom, votre e-mail et les informations de votre famille "
                         "sont joints automatiquement à votre message."},
        {"label_your_name", "Votre nom"},
        {"label_your_email", "Votre e-mail"},
        {"label_your_message", "Votre message"},
        {"hint_your_message", "Décrivez votre question ou votre problème aussi précisément que possible..."},
        {"help_response_time", "Nous répondons généralement sous 1 à 2 jours ouvrés."},
        {"button_submit", "Envoyer"},
        {"error_field_required", "* est obligatoire\u00A0!"},
        {"error_no_internet", "Pas de connexion Internet."},
        {"error_send_failed", "Votre message n'a pas pu être envoyé. Veuillez réessayer."},
        {"message_sent", "Merci\u00A0! Votre message a bien été envoyé."},
    });
    return rows;
}

const QList<LabelModel> &AdminContactUs::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Contáctanos"},
        {"help_intro", "¿Necesitas ayuda, tienes una pregunta o una sugerencia? Escríbenos, estaremos encantados de "
                       "ayudarte."},
        {"help_reasons", "¿Una opinión o un error que comunicar? Tu nombre, tu correo electrónico y los datos de tu "
                         "familia se envían automáticamente con tu mensaje."},
        {"label_your_name", "Tu nombre"},
        {"label_your_email", "Tu correo electrónico"},
        {"label_your_message", "Tu mensaje"},
        {"hint_your_message", "Describe tu pregunta o problema con la mayor precisión posible..."},
        {"help_response_time", "Solemos responder en 1 o 2 días laborables."},
        {"button_submit", "Enviar"},
        {"error_field_required", "¡* es obligatorio!"},
        {"error_no_internet", "Sin conexión a Internet."},
        {"error_send_failed", "No se pudo enviar tu mensaje. Inténtalo de nuevo."},
        {"message_sent", "¡Gracias! Tu mensaje ha sido enviado."},
    });
    return rows;
}

QString AdminContactUs::translate(const QString &key)
{
    // The language is read on each call, but build() places its texts once, so labels already on
    // the page keep the language they were built with.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

// Nothing means valid. Trimming serves the test only: blanks and line breaks alone give the error,
// while " a " passes and stays as typed.
std::optional<QString> AdminContactUs::validateRequired(const QString &text)
{
    if (text.trimmed().isEmpty())
        return translate(QStringLiteral("error_field_required"));
    return std::nullopt;
}

// Family "F1", user "U1" and typed " Hi " give "keyFamily: F1 \n keyUser: U1 \n Message: Hi", with
// a space on each side of the line breaks. Only the ends of the typed text are trimmed; line
// breaks inside it stay.
QString AdminContactUs::composeMessage(const QString &keyFamily, const QString &keyUser, const QString &typed)
{
    return QStringLiteral("keyFamily: ") + keyFamily + QStringLiteral(" \n keyUser: ") + keyUser
        + QStringLiteral(" \n Message: ") + typed.trimmed();
}

AdminContactUs::AdminContactUs(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AdminContactUs"));
    // Name, e-mail address and language as they are when the section opens.
    m_form = contactRecord(QStringLiteral("appContactUs"));
    const UserModel &user = MemoryDataProvider::instance().currentUser();
    m_form.name = user.name;
    m_form.email = user.email;
    // Must come after m_form is filled, since the locked rows copy their text from it.
    build();
}

// Builds a card with an icon, a small label above the value, and a lock at the right edge. The
// value is a plain label, so the member can't edit it; the object name tells the rows apart.
QWidget *AdminContactUs::readOnlyRow(const QString &icon, const QString &label, const QString &value,
                                     const QString &name)
{
    const GuestPalette pal = guestPalette();
    // An empty value shows a dash, so that the row doesn't look broken; the accessible name below
    // uses the same text.
    const QString shown = value.isEmpty() ? QStringLiteral("—") : value;
    auto *row = new GuestCard(pal.surface, pal.line, 12);
    row->setObjectName(name);
    row->setAccessibleName(label + QStringLiteral(": ") + shown);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(12);
    h->addWidget(new GuestTintedIcon(adminIcon(icon), 20, pal.textMuted));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(guestTextLabel(label, guestFont(12, 600), pal.textMuted));
    QLabel *valueLabel = guestTextLabel(shown, guestFont(15, 500), pal.text);
    valueLabel->setObjectName(QStringLiteral("value"));
    // Account data is shown literally: with QLabel's automatic format, a name such as "<b>Ann</b>"
    // would be rendered as markup.
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setWordWrap(false);
    texts->addWidget(valueLabel);
    // The stretch gives the texts all spare width, which pushes the lock to the right.
    h->addLayout(texts, 1);
    h->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("guest_lock")), 18, pal.textSoft));
    return row;
}

void AdminContactUs::build()
{
    const GuestPalette pal = guestPalette();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = listScrollArea(QStringLiteral("contactScroll"), pal);
    root->addWidget(scroll);

    auto *inner = new QWidget;
    // Kept as a member because its margins follow the window width; arrange() sets them at the end
    // of build() and after each resize.
    m_column = new QVBoxLayout(inner);
    m_column->setSpacing(16);

    // The header card, tinted with the accent colour.
    auto *header = new GuestCard(guestcolor::withOpacity(pal.accent, 0.10), guestcolor::withOpacity(pal.accent, 0.30), 18);
    header->setObjectName(QStringLiteral("contactHeader"));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(18, 18, 18, 18);
    hh->setSpacing(14);
    // Aligned to the top, so that the icon stays beside the title when the texts wrap over several
    // lines.
    hh->addWidget(new AdminIconSquare(adminIcon(QStringLiteral("guest_mail")),
                                      guestcolor::withOpacity(pal.accent, 0.18), pal.accent, 48, 24, 12),
                  0, Qt::AlignTop);
    auto *headTexts = new QVBoxLayout;
    headTexts->setSpacing(6);
    QLabel *title = guestTextLabel(translate(QStringLiteral("title_contact_us")), guestFont(20, 800), pal.text);
    title->setObjectName(QStringLiteral("title"));
    title->setAccessibleName(title->text());
    headTexts->addWidget(title);
    QLabel *intro = guestTextLabel(translate(QStringLiteral("help_intro")), guestFont(14, 400), pal.text);
    intro->setWordWrap(true);
    headTexts->addWidget(intro);
    QLabel *reasons = guestTextLabel(translate(QStringLiteral("help_reasons")), guestFont(13, 400), pal.textMuted);
    reasons->setWordWrap(true);
    headTexts->addWidget(reasons);
    hh->addLayout(headTexts, 1);
    m_column->addWidget(header);

    // The form card.
    auto *card = new GuestCard(pal, 18);
    card->setObjectName(QStringLiteral("contactForm"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(18, 18, 18, 18);
    form->setSpacing(12);
    form->addWidget(readOnlyRow(QStringLiteral("doc_person"), translate(QStringLiteral("label_your_name")), m_form.name,
                                QStringLiteral("nameRow")));
    form->addWidget(readOnlyRow(QStringLiteral("at_sign"), translate(QStringLiteral("label_your_email")), m_form.email,
                                QStringLiteral("emailRow")));

    GuestFieldOptions options;
    options.icon = adminIcon(QStringLiteral("forum"));
    options.hint = translate(QStringLiteral("hint_your_message"));
    options.errorText = m_message.error;
    options.minLines = 5;
    options.maxLines = 10;
    options.textCapitalization = GuestCapitalization::sentences;
    options.keyboardType = GuestKeyboard::multiline;
    // Enter alone is left to the text as a new line, which is why eventFilter() asks for a
    // modifier before it sends.
    options.textInputAction = GuestInputAction::newline;
    // The star marks the field as required and is what the error text "* is required!" refers to.
    auto *message = new GuestField(pal, translate(QStringLiteral("label_your_message")) + QStringLiteral(" *"), options);
    message->setObjectName(QStringLiteral("message"));
    // Filled before the change handler is set, so this first text doesn't run it.
    message->setText(m_message.text);
    message->setOnChanged([this](const QString &text) {
        m_message.text = text;
        // Typing is checked only while an error is showing. After an empty submit, typing "H"
        // clears the error; deleting it again shows none until the next submit.
        if (m_message.error) {
            m_message.error = validateRequired(text);
            if (m_messageField)
                m_messageField->setErrorText(m_message.error);
        }
    });
    // Key presses go to the inner text edit, not to the field around it, so the filter has to sit
    // there.
    message->textEdit()->installEventFilter(this);
    m_messageField = message;
    form->addWidget(message);

    auto *submitButton = new GuestPrimaryButton(pal, translate(QStringLiteral("button_submit")), [this] { submit(); });
    submitButton->setObjectName(QStringLiteral("submit"));
    submitButton->setButtonIcon(adminIcon(QStringLiteral("doc_send")));
    m_submit = submitButton;
    form->addWidget(submitButton);
    m_column->addWidget(card);

    // The reply time, centred and small.
    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addStretch(1);
    timeRow->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("clock")), 16, pal.textMuted));
    QLabel *time = guestTextLabel(translate(QStringLiteral("help_response_time")), guestFont(12.5, 500), pal.textMuted);
    time->setObjectName(QStringLiteral("responseTime"));
    time->setWordWrap(false);
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    m_column->addLayout(timeRow);
    m_column->addStretch(1);

    QWidget *outer = centredColumn(inner, columnMaxWidth, QStringLiteral("contactColumn"));
    showListContent(scroll, outer, 0);
    // Sets the first margins. The width may not be final yet; resizeEvent() corrects them later.
    arrange();
}

// Compact below 600 px of window width: narrower margins.
void AdminContactUs::arrange()
{
    // The width of the whole window counts, not that of the page, which may fill only a part of
    // it.
    const int w = window() ? window()->width() : width();
    m_compact = w < compactBelow;
    // A width of 599 gives side margins of 12, and 600 gives 20; the bottom margin stays 24.
    const int side = m_compact ? 12 : 20;
    if (m_column)
        m_column->setContentsMargins(side, m_compact ? 12 : 20, side, 24);
}

void AdminContactUs::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    arrange();
}

bool AdminContactUs::eventFilter(QObject *watched, QEvent *event)
{
    if (m_messageField && watched == m_messageField->textEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl on Windows and Linux; Cmd (reported as Ctrl by Qt on macOS) or Meta elsewhere.
        if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            submit();
            // Consumes the key press, so that the text edit doesn't add a line break as well.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void AdminContactUs::submit()
{
    // Returns as soon as runSubmit() first waits. The dropped task doesn't stop the coroutine,
    // which goes on when the send has ended.
    runSubmit();
}

// Runs in one go up to the co_await, and the event loop keeps running during the wait. Input can
// therefore arrive and the page can be deleted before the second half starts.
QCoro::Task<void> AdminContactUs::runSubmit()
{
    // The shortcut reaches this point without passing through the button, so the busy button alone
    // would not stop a second send.
    if (m_sending)
        co_return;
    // The field has the last word on the text, whatever the change handler has stored.
    if (m_messageField)
        m_message.text = m_messageField->text();
    m_message.error = validateRequired(m_message.text);
    if (m_messageField)
        m_messageField->setErrorText(m_message.error);
    // Leaves before m_sending is set, so a refused message needs nothing undone.
    if (m_message.error)
        co_return;
    // Lives in the coroutine's own frame, so it can still be asked after the page has been
    // destroyed. No member may be touched after the wait until it has been checked.
    QPointer<AdminContactUs> self(this);
    m_sending = true;
    if (m_submit)
        m_submit->setBusy(true);
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    // Composed anew for each attempt from the raw text, so a retry doesn't wrap the key lines
    // twice.
    m_form.message = composeMessage(store.currentFamily().keyFamily, store.currentUser().keyUser, m_message.text);
    const ContactResult result = co_await sendContact(m_form, this);
    // With the page gone, only the local result and the static translate() may be used.
    if (!self) {
        // The member left while the message was on its way: its end is told
        // where the member is now.
        showContactOutcome(result, &AdminContactUs::translate);
        co_return;
    }
    // Cleared for success and failure alike, before the outcome is told, so that the form can send
    // again.
    m_sending = false;
    if (m_submit)
        m_submit->setBusy(false);
    if (result.outcome == ContactOutcome::sent) {
        // Emptied before the field: should setText() run the change handler, it finds no error and
        // doesn't check the empty text.
        m_message = {};
        if (m_messageField) {
            m_messageField->setText({});
            m_messageField->setErrorText(std::nullopt);
        }
        displaySuccessMessage(translate(QStringLiteral("message_sent")));
    } else {
        // The typed text stays in the field, so the member can try again without retyping it.
        showContactFailure(result, &AdminContactUs::translate);
    }
}
