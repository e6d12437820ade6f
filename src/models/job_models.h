#pragma once

#include "models/json_record.h"

// Dates of jobs and their steps are read into local time: a missing, empty,
// unreadable or non-text date is the epoch instant held as local time. They
// are written in UTC.

// One reported step of a job.
struct JobProgress {
    bool error = false;
    QString message;
    QString label; // bracketed message keys replaced by the job call
    QString description;
    DateTime startDate = DateTime::epochLocal();

    static JobProgress fromJson(const Json &json);
    Json toJson() const;
};

// A job the backend runs on a document.
struct JobModel {
    QString keyJob;
    QString jobId;
    QString keyFamily;
    QString keyUser;
    QString keyDoc;
    QString type; // "ANALYZEDOC" or "FINDEVENTS"
    qint64 nbrsteps = 0;
    QList<JobProgress> progress;
    QString status; // "S" started, "D" done, "E" failed
    DateTime startDate = DateTime::epochLocal();
    DateTime endDate = DateTime::epochLocal();

    static JobModel fromJson(const Json &json);
    Json toJson() const;
};

// The empty job: both dates the current local time.
JobModel newJobModel();
