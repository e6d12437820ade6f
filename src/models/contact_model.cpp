/*
 * Builds the JSON body of a contact message, with each field written as text.
 */
#include "models/contact_model.h"

Json ContactUsModel::toJson() const
{
    Json j = Json::object();
    j["keyContactUsWeb"] = jw::text(keyContactUsWeb);
    j["name"] = jw::text(name);
    j["email"] = jw::text(email);
    j["topic"] = jw::text(topic);
    j["message"] = jw::text(message);
    j["turnstile_token"] = jw::text(turnstileToken);
    j["source"] = jw::text(source);
    j["page_url"] = jw::text(pageUrl);
    j["submitted_at"] = jw::text(submittedAt);
    return j;
}

ContactUsModel newContactUsModel()
{
    ContactUsModel m;
    // Taken when the model is created, not when toJson runs.
    m.submittedAt = DateTime::nowLocal().toIso();
    return m;
}
