#pragma once

#include <QList>
#include <QString>

#include "models/label_model.h"

// The sign-in screen's labels in English, French and Spanish: the same keys
// in the same order.
const QList<LabelModel> &loginLabelsEN();
const QList<LabelModel> &loginLabelsFR();
const QList<LabelModel> &loginLabelsES();

// The label of `key` in the session's language ("en", "fr" or "es"); any
// other language, or a key the table lacks, is answered by the design kit's
// common labels (and so "Error: " followed by the key when they lack it too).
QString loginT(const QString &key);
