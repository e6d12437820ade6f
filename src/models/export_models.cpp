/*
 * Reads the answer to a family export, with its archives nested as a list, and writes it back in
 * the same key order. A value of the wrong type ends the reading with a ReadError.
 */
#include "models/export_models.h"

RequestFamilyZipFile RequestFamilyZipFile::fromJson(const Json &json)
{
    JsonReader r(json, "RequestFamilyZipFile");
    RequestFamilyZipFile m;
    m.zipName = r.text("zipName");
    m.url = r.text("url");
    return m;
}

QList<RequestFamilyZipFile> RequestFamilyZipFile::listFromJson(const Json &list)
{
    // Null is refused here as well, and the member name stays empty because no key is being read.
    // An empty array gives an empty list.
    if (!list.is_array())
        throw ReadError("RequestFamilyZipFile", "");
    QList<RequestFamilyZipFile> out;
    for (const Json &e : list)
        out.append(fromJson(e)); // a non-object element fails in the reader
    return out;
}

Json RequestFamilyZipFile::toJson() const
{
    Json j = Json::object();
    j["zipName"] = jw::text(zipName);
    j["url"] = jw::text(url);
    return j;
}

RequestFamilyZipFiles RequestFamilyZipFiles::fromJson(const Json &json)
{
    JsonReader r(json, "RequestFamilyZipFiles");
    RequestFamilyZipFiles m;
    // The second argument is used for a null as well as for an absent key; any other non-boolean
    // throws.
    m.error = r.flag("error", true);
    m.message = r.text("message");
    m.lstZipFiles = r.list<RequestFamilyZipFile>("lstZipFiles");
    return m;
}

Json RequestFamilyZipFiles::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    j["lstZipFiles"] = jw::list(lstZipFiles);
    return j;
}

RequestFamilyZipFiles newRequestFamilyZipFiles() { return RequestFamilyZipFiles{}; }
