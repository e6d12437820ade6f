/*
 * Sends a contact form's message and turns whatever happens into one ContactResult. A form takes
 * its record from contactRecord, fills in its fields and awaits sendContact, which runs the call
 * inside a change and maps the settled fate to an outcome. The result then goes to
 * showContactFailure while the form is there, or to showContactOutcome once it has gone; both stay
 * silent when `told` is set.
 */
#include "app/contact/contact_send.h"

#include "constants.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"

ContactUsModel contactRecord(const QString &topic)
{
    ContactUsModel record = newContactUsModel();
    record.keyContactUsWeb.clear();
    record.topic = topic;
    record.turnstileToken.clear();
    record.pageUrl.clear();
    // The language is read here, once: version 2.1 and language fr give "windows - 2.1 - fr", even
    // if the language changes later.
    record.source = QStringLiteral("windows - ") + constants::appVersion + QStringLiteral(" - ")
        + MemoryDataProvider::instance().language();
    return record;
}

QCoro::Task<ContactResult> sendContact(ContactUsModel &record, QObject *screen)
{
    // A form may keep one record for several sendings, so each one takes its date from a fresh
    // model.
    record.submittedAt = newContactUsModel().submittedAt;
    // One change: in the session of the press, the form's until it went out.
    change::Change change(QStringLiteral("contact"), change::t(QStringLiteral("contact_message")),
                          QPointer<QObject>(screen));
    ContactResult out;
    try {
        if (!co_await change.turn()) {
            const change::Settled end = co_await change::settle(change, change::Fate::NotSent, {}, std::nullopt);
            co_return ContactResult{ContactOutcome::notSent, {}, end.told};
        }
        const api::Checked<QString> sent = co_await change.app().contactUsWebChecked(record);
        // Nothing reads whether a message arrived: a lost answer stays not known.
        const change::Settled end = co_await change::settle(change, change.note(sent, sent.ok()), sent.message, std::nullopt);
        out.told = end.told;
        const QString &text = sent.value;
        // The fate decides first, and the text is compared only when no fate above matched. The
        // last branch replaces the whole result, so it has to hand `told` over again.
        if (end.fate == change::Fate::Done)
            out.outcome = ContactOutcome::sent;
        else if (end.fate == change::Fate::NotSent)
            out.outcome = ContactOutcome::notSent;
        else if (end.fate == change::Fate::Unknown || end.fate == change::Fate::Ended)
            out.outcome = ContactOutcome::unknown;
        else if (text == QLatin1String("error_no_internet"))
            out.outcome = ContactOutcome::noInternet;
        else
            out = ContactResult{ContactOutcome::failed, text, end.told};
    } catch (const std::exception &e) {
        // `told` is false here, so the notice functions still show the error.
        out = ContactResult{ContactOutcome::failed, QString::fromUtf8(e.what()), false};
    }
    co_return out;
}

void showContactFailure(const ContactResult &result, const std::function<QString(const QString &)> &t)
{
    if (result.told)
        return;
    // The one outage text of every screen, in the session's language.
    if (result.outcome == ContactOutcome::noInternet)
        displayErrorMessage(AppService().translate(QStringLiteral("[NO_INTERNET]")));
    else if (result.outcome == ContactOutcome::unknown)
        displayErrorMessage(AppService().translate(QStringLiteral("[RESULT_UNKNOWN]")));
    else if (result.outcome == ContactOutcome::notSent)
        displayErrorMessage(AppService().translate(QStringLiteral("[NOT_SENT]")));
    else
        displayErrorMessage(t(QStringLiteral("error_send_failed")) + QStringLiteral(" (") + result.detail
                            + QStringLiteral(")"));
}

void showContactOutcome(const ContactResult &result, const std::function<QString(const QString &)> &t)
{
    if (result.told)
        return;
    if (result.outcome == ContactOutcome::sent)
        displaySuccessMessage(t(QStringLiteral("message_sent")));
    else
        showContactFailure(result, t);
}
