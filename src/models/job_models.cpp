/*
 * Converts a backend job and its nested list of steps between JSON and value structs. Dates fall
 * back to the epoch on reading, while the other members throw a ReadError on a wrong type.
 */
#include "models/job_models.h"

JobProgress JobProgress::fromJson(const Json &json)
{
    JsonReader r(json, "JobProgress");
    JobProgress m;
    m.error = r.flag("error");
    m.message = r.text("message");
    m.label = r.text("label");
    m.description = r.text("description");
    m.startDate = r.lenientLocalDate("startDate");
    return m;
}

Json JobProgress::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    j["label"] = jw::text(label);
    j["description"] = jw::text(description);
    j["startDate"] = jw::dateUtc(startDate);
    return j;
}

JobModel JobModel::fromJson(const Json &json)
{
    JsonReader r(json, "JobModel");
    JobModel m;
    m.keyJob = r.text("keyJob");
    m.jobId = r.text("jobId");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyDoc = r.text("keyDoc");
    m.type = r.text("type");
    // A missing count is 0. The number must be written as an integer that fits 64 signed bits: 3.0
    // or "3" throws.
    m.nbrsteps = r.whole("nbrsteps");
    m.progress = r.list<JobProgress>("progress");
    m.status = r.text("status");
    m.startDate = r.lenientLocalDate("startDate");
    // A job sent without an end date holds the epoch here, so a set endDate is no proof that the
    // job has ended.
    m.endDate = r.lenientLocalDate("endDate");
    return m;
}

Json JobModel::toJson() const
{
    Json j = Json::object();
    j["keyJob"] = jw::text(keyJob);
    j["jobId"] = jw::text(jobId);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["keyDoc"] = jw::text(keyDoc);
    j["type"] = jw::text(type);
    j["nbrsteps"] = nbrsteps;
    j["progress"] = jw::list(progress);
    j["status"] = jw::text(status);
    j["startDate"] = jw::dateUtc(startDate);
    j["endDate"] = jw::dateUtc(endDate);
    return j;
}

// Replaces the epoch defaults. The clock is read twice, so the two dates can differ slightly.
JobModel newJobModel()
{
    JobModel m;
    m.startDate = DateTime::nowLocal();
    m.endDate = DateTime::nowLocal();
    return m;
}
