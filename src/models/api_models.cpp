/*
 * Turns the backend's small replies from JSON into plain structs and back. Each fromJson starts
 * from a default-constructed model and fills it key by key through a JsonReader labelled with the
 * struct's name; each toJson builds an object by adding its keys in a fixed order. A PDF upload
 * reply contains picture replies as its pages, so a change to the picture type also changes the
 * PDF reply. No state is kept between calls.
 */
#include "models/api_models.h"

ApiMessageModel ApiMessageModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiMessageModel");
    ApiMessageModel m;
    // The second argument is what a missing key gives, so `{}` reads as a failure even though the
    // struct's own default is false.
    m.error = r.flag("error", true);
    m.message = r.text("message");
    return m;
}

Json ApiMessageModel::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    return j;
}

ApiMessageModel newMessageModel() { return ApiMessageModel{}; }

ApiKeyMessageModel ApiKeyMessageModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiKeyMessageModel");
    ApiKeyMessageModel m;
    m.key = r.text("key");
    m.error = r.flag("error", true);
    m.message = r.text("message");
    return m;
}

Json ApiKeyMessageModel::toJson() const
{
    Json j = Json::object();
    j["key"] = jw::text(key);
    j["error"] = error;
    j["message"] = jw::text(message);
    return j;
}

ApiKeyMessageModel newKeyMessageModel() { return ApiKeyMessageModel{}; }

ApiAuthModel ApiAuthModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiAuthModel");
    ApiAuthModel m;
    m.token = r.text("token");
    m.sessionSecret = r.text("sessionSecret");
    // Without the true, a reply lacking this key would pass for an opened session.
    m.error = r.flag("error", true);
    m.message = r.text("message");
    return m;
}

Json ApiAuthModel::toJson() const
{
    Json j = Json::object();
    j["token"] = jw::text(token);
    j["sessionSecret"] = jw::text(sessionSecret);
    j["error"] = error;
    j["message"] = jw::text(message);
    return j;
}

ApiAuthModel newApiAuthModel() { return ApiAuthModel{}; }

ApiVersionModel ApiVersionModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiVersionModel");
    ApiVersionModel m;
    m.version = r.text("version");
    // No fallback is given, so a record without this key reads as false and asks for no upgrade.
    m.needToUpgrade = r.flag("needToUpgrade");
    m.url = r.text("url");
    m.messages = r.textList("messages");
    return m;
}

Json ApiVersionModel::toJson() const
{
    Json j = Json::object();
    j["version"] = jw::text(version);
    j["url"] = jw::text(url);
    j["needToUpgrade"] = needToUpgrade;
    j["messages"] = jw::textList(messages);
    return j;
}

ApiVersionModel getVersionModelEmpty() { return ApiVersionModel{}; }

ApiPostImageModel ApiPostImageModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiPostImageModel");
    ApiPostImageModel m;
    m.keyImage = r.text("keyImage");
    m.keyImageThumbnail = r.text("keyImageThumbnail");
    m.error = r.flag("error");
    m.message = r.text("message");
    return m;
}

Json ApiPostImageModel::toJson() const
{
    Json j = Json::object();
    j["keyImage"] = jw::text(keyImage);
    j["keyImageThumbnail"] = jw::text(keyImageThumbnail);
    j["error"] = error;
    j["message"] = jw::text(message);
    return j;
}

ApiPostPDFModel ApiPostPDFModel::fromJson(const Json &json)
{
    JsonReader r(json, "ApiPostPDFModel");
    ApiPostPDFModel m;
    m.error = r.flag("error");
    m.message = r.text("message");
    m.keyPdf = r.text("keyPdf");
    m.pdfName = r.text("pdfName");
    // Each page carries its own error and message. They are not folded into the PDF's flag: a page
    // with error true leaves m.error as read above.
    m.pages = r.list<ApiPostImageModel>("pages");
    return m;
}

Json ApiPostPDFModel::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    j["keyPdf"] = jw::text(keyPdf);
    j["pdfName"] = jw::text(pdfName);
    j["pages"] = jw::list(pages);
    return j;
}
