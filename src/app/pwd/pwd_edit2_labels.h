#pragma once

#include <QList>
#include <QString>

#include "models/label_model.h"

// The vault entry editor's labels in English, French and Spanish: the same
// keys in the same order.
const QList<LabelModel> &pwdEditLabelsEN();
const QList<LabelModel> &pwdEditLabelsFR();
const QList<LabelModel> &pwdEditLabelsES();

// The label of `key` in the session's language ("en", "fr" or "es"); any
// other language, or a key the table lacks, is answered by the design kit's
// common labels ("Error: " followed by the key when they lack it too).
QString pwdEditT(const QString &key);
// A label with "{n}" replaced by the number.
QString pwdEditT(const QString &key, int n);
