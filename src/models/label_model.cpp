/*
 * Maps label rows and display settings to and from JSON, and turns a code into its text in one of
 * three language tables. labelOrError chains the two lookups: labelTableFor gives a table or null,
 * labelValue takes that null as "no row", and the error text is built only when no value came
 * back.
 */
#include "models/label_model.h"

LabelModel LabelModel::fromJson(const Json &json)
{
    JsonReader r(json, "LabelModel");
    LabelModel m;
    m.code = r.text("code");
    m.value = r.text("value");
    return m;
}

QList<LabelModel> labelRows(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QList<LabelModel> out;
    out.reserve(qsizetype(rows.size()));
    for (const auto &[code, value] : rows)
        out.append(LabelModel{QString::fromUtf8(code), QString::fromUtf8(value)});
    return out;
}

// Returns the address of one of the caller's own lists, so that list must outlive the pointer. The
// match is exact: "fr" finds a table, "FR" and "fr_CA" give nullptr.
const QList<LabelModel> *labelTableFor(const QString &language, const QList<LabelModel> &en,
                                       const QList<LabelModel> &fr, const QList<LabelModel> &es)
{
    if (language == QLatin1String("en"))
        return &en;
    if (language == QLatin1String("fr"))
        return &fr;
    if (language == QLatin1String("es"))
        return &es;
    return nullptr;
}

std::optional<QString> labelValue(const QList<LabelModel> *rows, QStringView code)
{
    if (rows)
        for (const LabelModel &row : *rows)
            if (row.code == code)
                return row.value;
    return std::nullopt;
}

QString labelOrError(const QString &language, const QList<LabelModel> &en, const QList<LabelModel> &fr,
                     const QList<LabelModel> &es, const QString &code)
{
    // With language "de" and code "A1" the table is null, so the result is "Error: A1"; an unknown
    // code in a known language ends the same way.
    if (std::optional<QString> value = labelValue(labelTableFor(language, en, fr, es), code))
        return *value;
    return QStringLiteral("Error: ") + code;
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
