#include "models/label_model.h"

LabelModel LabelModel::fromJson(const Json &json)
{
    JsonReader r(json, "LabelModel");
    LabelModel m;
    m.code = r.text("code");
    m.value = r.text("value");
    return m;
}

Json LabelModel::toJson() const
{
    Json j = Json::object();
    j["code"] = jw::text(code);
    j["value"] = jw::text(value);
    return j;
}

ShareSettingModel ShareSettingModel::fromJson(const Json &json)
{
    JsonReader r(json, "ShareSettingModel");
    ShareSettingModel m;
    m.formatDate = r.text("formatDate");
    m.language = r.text("language");
    m.indexDesign = r.whole("indexDesign");
    m.indexColor = r.whole("indexColor");
    return m;
}

Json ShareSettingModel::toJson() const
{
    Json j = Json::object();
    j["language"] = jw::text(language);
    j["formatDate"] = jw::text(formatDate);
    j["indexDesign"] = indexDesign;
    j["indexColor"] = indexColor;
    return j;
}
