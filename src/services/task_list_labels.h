#pragma once

// The task list's texts in English, French and Spanish: the screen, its cards,
// its filter sheet and the rules that word a due date or match a status by
// its name all read these tables. The three hold the same keys in the same
// order; the ten status codes are keys of their own.

#include "models/label_model.h"

#include <QList>
#include <QString>

#include <optional>

const QList<LabelModel> &taskListLabelsEN();
const QList<LabelModel> &taskListLabelsFR();
const QList<LabelModel> &taskListLabelsES();

// The text of `key` in the table of `language` ("en", "fr" or "es"); none for
// another language or a key without a row.
std::optional<QString> taskListLabel(const QString &language, QStringView key);
