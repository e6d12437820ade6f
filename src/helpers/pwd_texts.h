#pragma once

// The password vault's texts in the member's language. The table of entry
// types (models/pwd_types.h) carries its type names, descriptions, field
// labels, hints and select options in English only; the French and Spanish
// catalogues here are keyed by those English texts exactly.

#include <QList>
#include <QString>

#include "models/label_model.h"

// The two catalogues: the same keys in the same order; a row's code is the
// English text as the type table writes it, its value the translation. Built
// at first use and kept for the run.
const QList<LabelModel> &pwdTextsFR();
const QList<LabelModel> &pwdTextsES();

// The text of `language` ("fr" or "es" exactly) for an English text of the
// type table. The lookup is exact (case counts, no trimming); English, any
// other language, the empty text and a text with no row come back unchanged.
QString pwdTrIn(const QString &language, const QString &text);

// pwdTrIn in the session's UI language, read at every call.
QString pwdTr(const QString &text);
