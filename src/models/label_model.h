#pragma once

#include "models/json_record.h"

#include <initializer_list>
#include <optional>
#include <utility>

// A code and a text: the row of every label table and option list.
struct LabelModel {
    QString code;
    QString value;

    static LabelModel fromJson(const Json &json);
    Json toJson() const;
    LabelModel deepCopy() const { return *this; }
};

// A built-in label table from UTF-8 code and text pairs, in their order.
QList<LabelModel> labelRows(std::initializer_list<std::pair<const char *, const char *>> rows);
// The table of `language` among English, French and Spanish; none for any
// other language.
const QList<LabelModel> *labelTableFor(const QString &language, const QList<LabelModel> &en,
                                       const QList<LabelModel> &fr, const QList<LabelModel> &es);
// The text of `code` in `rows` (the first row with it); none when no table or
// no row has it.
std::optional<QString> labelValue(const QList<LabelModel> *rows, QStringView code);
// The text of `code` in the table of `language`; "Error: " + code when the
// language has no table or its table no such row.
QString labelOrError(const QString &language, const QList<LabelModel> &en, const QList<LabelModel> &fr,
                     const QList<LabelModel> &es, const QString &code);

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
