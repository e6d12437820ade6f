/*
 * Reads and writes the authenticator reply; totpCodes is read strictly, so one element that is not
 * a text fails the whole read with ReadError.
 */
#include "models/otp_model.h"

OTPGoogleModel OTPGoogleModel::fromJson(const Json &json)
{
    JsonReader r(json, "OTPGoogleModel");
    OTPGoogleModel m;
    m.error = r.flag("error", true);
    m.message = r.text("message");
    m.totpSecret = r.text("totpSecret");
    m.totpCodes = r.textList("totpCodes");
    return m;
}

Json OTPGoogleModel::toJson() const
{
    // Json keeps insertion order, so these assignments fix the key order.
    Json j = Json::object();
    j["totpSecret"] = jw::text(totpSecret);
    j["totpCodes"] = jw::textList(totpCodes);
    j["error"] = error;
    j["message"] = jw::text(message);
    return j;
}

OTPGoogleModel newOTPGoogleModel() { return OTPGoogleModel{}; }
