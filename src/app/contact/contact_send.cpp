#include "app/contact/contact_send.h"

#include "constants.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/ui_helpers.h"

ContactUsModel contactRecord(const QString &topic)
{
    ContactUsModel record = newContactUsModel();
    record.keyContactUsWeb.clear();
    record.topic = topic;
    record.turnstileToken.clear();
    record.pageUrl.clear();
    record.source = QStringLiteral("windows - ") + constants::appVersion + QStringLiteral(" - ")
        + MemoryDataProvider::instance().language();
    return record;
}

QCoro::Task<ContactResult> sendContact(ContactUsModel &record, QObject *screen)
{
    record.submittedAt = newContactUsModel().submittedAt;
    QString text;
    try {
        text = co_await AppService(screen).contactUsWeb(record);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    }
    if (text == QLatin1String("message_sent"))
        co_return ContactResult{ContactOutcome::sent, {}};
    if (text == QLatin1String("error_no_internet"))
        co_return ContactResult{ContactOutcome::noInternet, {}};
    if (text == QLatin1String("result_unknown"))
        co_return ContactResult{ContactOutcome::unknown, {}};
    if (text == QLatin1String("not_sent"))
        co_return ContactResult{ContactOutcome::notSent, {}};
    co_return ContactResult{ContactOutcome::failed, text};
}

void showContactFailure(const ContactResult &result, const std::function<QString(const QString &)> &t)
{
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
    if (result.outcome == ContactOutcome::sent)
        displaySuccessMessage(t(QStringLiteral("message_sent")));
    else
        showContactFailure(result, t);
}
