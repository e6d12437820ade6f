#pragma once

// The names of the ten task status codes (DRAFT to ARCHIVED) in English,
// French and Spanish, in that order: the rows that every task screen's label
// table holds, where its table places them.

#include "models/label_model.h"

const QList<LabelModel> &taskStatusLabelsEN();
const QList<LabelModel> &taskStatusLabelsFR();
const QList<LabelModel> &taskStatusLabelsES();
