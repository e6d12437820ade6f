#pragma once

#include "models/json_record.h"

// A code and a text: the row of every label table and option list.
struct LabelModel {
    QString code;
    QString value;

    static LabelModel fromJson(const Json &json);
    Json toJson() const;
    LabelModel deepCopy() const { return *this; }
};

// The display settings of the machine's user, kept under "setttings".
struct ShareSettingModel {
    QString formatDate;
    QString language;
    qint64 indexDesign = 0;
    qint64 indexColor = 0;

    static ShareSettingModel fromJson(const Json &json);
    // Key order: language, formatDate, indexDesign, indexColor.
    Json toJson() const;
};
