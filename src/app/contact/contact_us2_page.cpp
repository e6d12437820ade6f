/*
 * Shows guests a contact form in three languages, checks what they typed and sends it, then swaps
 * the form for a thank-you view. The typed texts and their errors live in the page's Field
 * members, not in the widgets, so buildView can throw a view away and build it again without
 * losing input. m_sent picks the view to build. Edits flow from a widget into its Field, and
 * runSubmit validates the Fields, copies them into m_record and awaits sendContact. The page may
 * be destroyed during that wait, so a QPointer is checked before its members are used again.
 */
#include "app/contact/contact_us2_page.h"

#include "app/contact/contact_send.h"

#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/validators.h"
#include "models/label_model.h"
#include "providers/memory_data_provider.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The table is built at the first call and kept for the rest of the run, so the pointer t() works
// with stays valid. A key added here belongs in the French and Spanish tables too: t() searches a
// single table and then goes to guestT, not to the English rows.
const QList<LabelModel> &contactLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Contact us"},
        {"help_intro", "Need help, have a question or a suggestion? We would love to hear from you, even if you do not "
                       "have an account yet."},
        {"label_your_name", "Your Name"},
        {"label_your_email", "Your Email"},
        {"label_your_message", "Your Message"},
        {"hint_your_message", "Describe your question or problem as precisely as possible..."},
        {"help_email_reply", "We will reply to this address."},
        {"help_response_time", "We usually reply within 1 to 2 business days."},
        {"button_submit", "Submit"},
        {"error_field_required", "* is required!"},
        {"error_email_invalid", "Your email is invalid!"},
        {"error_no_internet", "No internet connection."},
        {"error_send_failed", "Your message could not be sent. Please try again."},
        {"message_sent", "Thank you! Your message has been sent."},
        {"hero_contact_title", "We're here to help."},
        {"point_signin", "Sign-in or registration issues"},
        {"point_feedback", "Feedback or a bug to report"},
        {"send_another", "Send another message"},
    });
    return rows;
}

const QList<LabelModel> &contactLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Nous contacter"},
        {"help_intro", "Besoin d'aide, une question ou une suggestion\u00A0? Écrivez-nous, même si vous n'avez pas encore de "
                       "compte."},
        {"label_your_name", "Votre nom"},
        {"label_your_email", "Votre e-mail"},
        {"label_your_message", "Votre message"},
        {"hint_your_message", "Décrivez votre question ou votre problème aussi précisément que possible..."},
        {"help_email_reply", "Nous vous répondrons à cette adresse."},
        {"help_response_time", "Nous répondons généralement sous 1 à 2 jours ouvrés."},
        {"button_submit", "Envoyer"},
        {"error_field_required", "* est obligatoire\u00A0!"},
        {"error_email_invalid", "Votre e-mail n'est pas valide\u00A0!"},
        {"error_no_internet", "Pas de connexion Internet."},
        {"error_send_failed", "Votre message n'a pas pu être envoyé. Veuillez réessayer."},
        {"message_sent", "Merci\u00A0! Votre message a bien été envoyé."},
        {"hero_contact_title", "Nous sommes là pour vous aider."},
        {"point_signin", "Problèmes de connexion ou d'inscription"},
        {"point_feedback", "Un avis ou un bug à signaler"},
        {"send_another", "Envoyer un autre message"},
    });
    return rows;
}

const QList<LabelModel> &contactLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_contact_us", "Contáctanos"},
        {"help_intro", "¿Necesitas ayuda, tienes una pregunta o una sugerencia? Nos encantará saber de ti, aunque todavía "
                       "no tengas cuenta."},
        {"label_your_name", "Tu nombre"},
        {"label_your_email", "Tu correo electrónico"},
        {"label_your_message", "Tu mensaje"},
        {"hint_your_message", "Describe tu pregunta o problema con la mayor precisión posible..."},
        {"help_email_reply", "Te responderemos a esta dirección."},
        {"help_response_time", "Solemos responder en 1 o 2 días laborables."},
        {"button_submit", "Enviar"},
        {"error_field_required", "* es obligatorio"},
        {"error_email_invalid", "¡Tu correo electrónico no es válido!"},
        {"error_no_internet", "Sin conexión a Internet."},
        {"error_send_failed", "No se pudo enviar tu mensaje. Inténtalo de nuevo."},
        {"message_sent", "¡Gracias! Tu mensaje ha sido enviado."},
        {"hero_contact_title", "Estamos aquí para ayudarte."},
        {"point_signin", "Problemas para iniciar sesión o registrarse"},
        {"point_feedback", "Una opinión o un error que comunicar"},
        {"send_another", "Enviar otro mensaje"},
    });
    return rows;
}

namespace {
// The length asked for, in milliseconds. Motion::animationDuration has the last word on the length
// used.
constexpr int kCheckGrowMs = 520;

// The sent view's check mark: a green circle that grows from 0.6 to its full
// size with an elastic bounce.
class SentCheck : public QWidget
{
public:
    explicit SentCheck(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(92, 92);
        const int ms = Motion::animationDuration(kCheckGrowMs);
        // Without a duration the block is skipped and m_scale keeps its 1.0, so the mark is
        // painted at full size at once. Otherwise 0.6 is set before the animation starts, so that
        // no early paint shows the full circle.
        if (ms > 0) {
            m_scale = 0.6;
            auto *grow = new QVariantAnimation(this);
            grow->setStartValue(0.6);
            grow->setEndValue(1.0);
            grow->setDuration(ms);
            grow->setEasingCurve(QEasingCurve::OutElastic);
            connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_scale = v.toReal();
                update();
            });
            // The animation deletes itself when it ends. If the widget goes first, it is deleted
            // as its child, so the captured `this` is not used afterwards.
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre before the scaling, so the mark grows around its middle
        // and the coordinates below count from there. The radius of 44 is painted as 26.4 at scale
        // 0.6; at 1.0 it leaves 2 pixels on each side of the 92 pixel square.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(m_scale, m_scale);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x22, 0xa0, 0x5b));
        p.drawEllipse(QPointF(0, 0), 44, 44);
        QPen tick(Qt::white, 6);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(-17, 1);
        path.lineTo(-5, 13);
        path.lineTo(18, -12);
        p.drawPath(path);
    }

private:
    qreal m_scale = 1.0;
};
} // namespace

ContactUs2Page::ContactUs2Page(QWidget *parent) : GuestFormPage(QStringLiteral("ContactUs2Page"), QStringLiteral("contactForm"), parent)
{
    // The language of the opening, whatever the form is switched to later.
    m_record = contactRecord(QStringLiteral("appguestpage"));
    // Called from this constructor's body, where virtual calls already reach this class's
    // buildView and hero methods. From the base constructor they would not.
    rebuild();
}

ContactUs2Page::~ContactUs2Page() = default;

// Null while the sent view shows: buildView clears the three field pointers and only buildFormView
// sets them. The same holds for emailField and messageField.
GuestField *ContactUs2Page::nameField() const
{
    return m_nameField;
}

GuestField *ContactUs2Page::emailField() const
{
    return m_emailField;
}

GuestField *ContactUs2Page::messageField() const
{
    return m_messageField;
}

// Looks the key up in the table of the current language, read anew at each call, then among the
// shared guest labels. It is static because runSubmit hands it to showContactOutcome after the
// page has been destroyed.
QString ContactUs2Page::t(const QString &key)
{
    const QList<LabelModel> *rows = labelTableFor(MemoryDataProvider::instance().language(), contactLabelsEN(),
                                                  contactLabelsFR(), contactLabelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return guestT(key);
}

// Returns the error text, or nullopt when the text is valid. Spaces and line breaks alone count as
// empty.
std::optional<QString> ContactUs2Page::validateRequired(const QString &text)
{
    if (text.trimmed().isEmpty())
        return t(QStringLiteral("error_field_required"));
    return std::nullopt;
}

// An empty address gets the "required" text rather than the "invalid" one. The check runs on the
// trimmed text, which is also what runSubmit sends, so a space pasted around an address is no
// error.
std::optional<QString> ContactUs2Page::validateEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return t(QStringLiteral("error_field_required"));
    if (!isValidEmail(trimmed))
        return t(QStringLiteral("error_email_invalid"));
    return std::nullopt;
}

void ContactUs2Page::shellOptions(GuestShellOptions &options)
{
    options.onBack = [this] { close(); };
    // This page is itself the contact form, so its shell offers no contact button that would lead
    // here again.
    options.showContact = false;
}

QWidget *ContactUs2Page::buildHero(const QSize &size)
{
    using twofactor::icon;
    // The emblem is passed as a function, so the widget is only made when that function is called.
    return heroColumn(size, {.objectName = QStringLiteral("contactHero"),
                             .emblem = [] { return new HeroEmblem(guestIcon(QStringLiteral("mail")), 56); },
                             .emblemName = QStringLiteral("heroBadge"),
                             .haloSide = 230,
                             .title = t(QStringLiteral("hero_contact_title")),
                             .subtitle = t(QStringLiteral("help_intro")),
                             .points = {{icon(QStringLiteral("key")), t(QStringLiteral("point_signin"))},
                                        {icon(QStringLiteral("warning")), t(QStringLiteral("point_feedback"))},
                                        {icon(QStringLiteral("clock")), t(QStringLiteral("help_response_time"))}}});
}

QWidget *ContactUs2Page::buildCompactHero()
{
    return compactHero(QString(), t(QStringLiteral("hero_contact_title")), 2, t(QStringLiteral("help_response_time")));
}

// The pointers are cleared first because the sent view has no fields: one left over from the
// former form view could still point at a widget on its way out.
QWidget *ContactUs2Page::buildView()
{
    m_nameField = nullptr;
    m_emailField = nullptr;
    m_messageField = nullptr;
    return m_sent ? buildSentView() : buildFormView();
}

// Builds the form from the Field members, so a rebuild, for instance after a language change,
// brings back the typed texts and puts the error marks on the same fields. The error texts
// themselves are the stored ones, in the language they were validated in.
QWidget *ContactUs2Page::buildFormView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_form"));
    QVBoxLayout *col = guestFormColumn(view);
    guestFormHead(col, pal, guestIcon(QStringLiteral("mail")), t(QStringLiteral("title_contact_us")));
    col->addSpacing(22);

    // A field with an error is validated again at every edit.
    auto edited = [this](Field &field, GuestField *widget, bool email) {
        // `field` refers to a member of the page, not to a local, so the callback may keep the
        // reference after this method returns. Resetting a Field with {} keeps it valid too, as
        // the object stays in place.
        return [this, &field, widget, email](const QString &text) {
            field.text = text;
            // A field without an error is left alone while the member types: the first letters of
            // an e-mail address raise no complaint before the first submit. Once an error shows,
            // each edit replaces it or, with nullopt, clears it.
            if (field.error) {
                field.error = email ? validateEmail(text) : validateRequired(text);
                widget->setErrorText(field.error);
            }
        };
    };

    GuestFieldOptions nameOptions;
    nameOptions.icon = twofactor::icon(QStringLiteral("verified"));
    nameOptions.errorText = m_name.error;
    nameOptions.keyboardType = GuestKeyboard::name;
    nameOptions.textCapitalization = GuestCapitalization::words;
    nameOptions.autofillHints = {QStringLiteral("name")};
    nameOptions.textInputAction = GuestInputAction::next;
    auto *name = new GuestField(pal, t(QStringLiteral("label_your_name")) + QStringLiteral(" *"), nameOptions);
    name->setObjectName(QStringLiteral("name"));
    name->setText(m_name.text);
    // Connected after setText, so putting the stored text back does not run the callback.
    name->setOnChanged(edited(m_name, name, false));
    m_nameField = name;
    col->addWidget(name);
    col->addSpacing(14);

    GuestFieldOptions emailOptions;
    emailOptions.icon = guestIcon(QStringLiteral("mail"));
    emailOptions.errorText = m_email.error;
    emailOptions.supportText = t(QStringLiteral("help_email_reply"));
    emailOptions.keyboardType = GuestKeyboard::emailAddress;
    emailOptions.autofillHints = {QStringLiteral("email")};
    emailOptions.textInputAction = GuestInputAction::next;
    auto *email = new GuestField(pal, t(QStringLiteral("label_your_email")) + QStringLiteral(" *"), emailOptions);
    email->setObjectName(QStringLiteral("email"));
    email->setText(m_email.text);
    email->setOnChanged(edited(m_email, email, true));
    m_emailField = email;
    col->addWidget(email);
    col->addSpacing(14);

    GuestFieldOptions messageOptions;
    messageOptions.icon = guestIcon(QStringLiteral("info"));
    messageOptions.hint = t(QStringLiteral("hint_your_message"));
    messageOptions.errorText = m_message.error;
    messageOptions.minLines = 5;
    messageOptions.maxLines = 7;
    messageOptions.textCapitalization = GuestCapitalization::sentences;
    auto *message = new GuestField(pal, t(QStringLiteral("label_your_message")) + QStringLiteral(" *"), messageOptions);
    message->setObjectName(QStringLiteral("message"));
    message->setText(m_message.text);
    message->setOnChanged(edited(m_message, message, false));
    m_messageField = message;
    col->addWidget(message);
    col->addSpacing(22);

    auto *submitButton = new GuestPrimaryButton(pal, t(QStringLiteral("button_submit")), [this] { submit(); });
    submitButton->setObjectName(QStringLiteral("submit"));
    submitButton->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    // A view built while a message is on its way must show the busy state as well, since its
    // button is a new one.
    submitButton->setBusy(isBusy());
    // Each build makes a new button, so the base page has to be given the current one in place of
    // the last.
    setPrimaryButton(submitButton);
    col->addWidget(submitButton);
    col->addSpacing(16);
    auto *notice = new GuestNotice(pal, guestIcon(QStringLiteral("timer")), t(QStringLiteral("help_response_time")));
    notice->setObjectName(QStringLiteral("responseTime"));
    col->addWidget(notice);
    return view;
}

// The view shown after a successful sending. It sets no field pointers and no primary button; its
// two ways out are close(), which leaves the page, and sendAnother(), which returns to an empty
// form.
QWidget *ContactUs2Page::buildSentView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_sent"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 20, 0, 0);
    col->setSpacing(0);
    auto *check = new SentCheck;
    check->setObjectName(QStringLiteral("sentCheck"));
    col->addWidget(check, 0, Qt::AlignHCenter);
    col->addSpacing(22);
    auto *title = new GuestText(t(QStringLiteral("message_sent")), guestFont(24, 800), pal.text, 1.25);
    title->setAlignment(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("sentTitle"));
    col->addWidget(title);
    col->addSpacing(10);
    auto *text = new GuestText(t(QStringLiteral("help_response_time")), guestFont(15, 400), pal.textMuted, 1.45);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    col->addSpacing(26);
    auto *back = new GuestPrimaryButton(pal, guestT(QStringLiteral("back")), [this] { close(); });
    back->setObjectName(QStringLiteral("sentBack"));
    back->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    col->addWidget(back);
    col->addSpacing(14);
    auto *another = new GuestLinkButton(pal, t(QStringLiteral("send_another")), [this] { sendAnother(); });
    another->setObjectName(QStringLiteral("sendAnother"));
    col->addWidget(another, 0, Qt::AlignHCenter);
    return view;
}

void ContactUs2Page::close()
{
    // Only the top page is popped. With another screen above this one, pop() would take that
    // screen away instead, so the call then does nothing.
    if (Navigator *nav = Navigator::of(this))
        if (nav->isOnTop(this))
            nav->pop();
}

void ContactUs2Page::sendAnother()
{
    // The errors are reset along with the texts: a submit() called during the sent view fails
    // validation on the empty texts and leaves errors that would otherwise mark the new form.
    // m_record needs no reset, as the next sending overwrites the name, e-mail, message and date.
    m_name = {};
    m_email = {};
    m_message = {};
    // Must come before showView, since buildView reads the flag to choose the view.
    m_sent = false;
    showView(true, false);
}

void ContactUs2Page::submit()
{
    runSubmit();
}

// Runs one submit from validation to notice. It returns early when a sending is under way or a
// field is invalid, and in both cases nothing is sent and m_record stays as it was.
QCoro::Task<void> ContactUs2Page::runSubmit()
{
    // A second press during the wait would otherwise overwrite m_record and send the message
    // twice.
    if (isBusy())
        co_return;
    // All three fields are checked before the method gives up, so the member sees each error at
    // once instead of one per press.
    m_name.error = validateRequired(m_name.text);
    m_email.error = validateEmail(m_email.text);
    m_message.error = validateRequired(m_message.text);
    // The pointers may be null, as in the sent view; the errors are kept in the Fields either way.
    if (m_nameField)
        m_nameField->setErrorText(m_name.error);
    if (m_emailField)
        m_emailField->setErrorText(m_email.error);
    if (m_messageField)
        m_messageField->setErrorText(m_message.error);
    if (m_name.error || m_email.error || m_message.error)
        co_return;
    // Taken before the wait, because `this` may be gone after it. The QPointer lives in the
    // coroutine's own frame and turns null when the page is destroyed.
    QPointer<ContactUs2Page> self(this);
    beginBusy();
    // Only the record gets the trimmed texts. The Fields keep what was typed, so a failed sending
    // leaves the form unchanged for another try.
    m_record.name = m_name.text.trimmed();
    m_record.email = m_email.text.trimmed();
    m_record.message = m_message.text.trimmed();
    const ContactResult result = co_await sendContact(m_record, this);
    if (!self) {
        // The member left while the message was on its way: its end is told
        // where the member is now.
        showContactOutcome(result, &ContactUs2Page::t);
        co_return;
    }
    // From here on the page is known to exist, and the button is released whatever the outcome.
    setBusy(false);
    if (result.outcome == ContactOutcome::sent) {
        // The texts are dropped only on success, and m_sent is set before showView so that
        // buildView picks the sent view.
        m_name = {};
        m_email = {};
        m_message = {};
        m_sent = true;
        showView(true, false);
        displaySuccessMessage(t(QStringLiteral("message_sent")));
    } else {
        // The form stays open with its texts. Nothing shows if sendContact reported the end as
        // told already.
        showContactFailure(result, &ContactUs2Page::t);
    }
}
