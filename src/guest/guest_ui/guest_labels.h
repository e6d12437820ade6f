#pragma once

#include <QList>
#include <QString>

#include "models/label_model.h"

// The design kit's common labels in English, French and Spanish: the same
// keys in the same order, each table built at its first use.
const QList<LabelModel> &guestLabelsEN();
const QList<LabelModel> &guestLabelsFR();
const QList<LabelModel> &guestLabelsES();

// The common label of `key` in `language` ("fr" and "es" exactly; any other
// code reads English), or "Error: " followed by the key.
QString guestLabel(const QString &language, const QString &key);

// The common label of `key` in the session's language.
QString guestT(const QString &key);

// The label of `key` in a screen's own table for the session's language
// ("en", "fr" or "es"); any other language, or a key the table lacks, is
// answered by guestT.
QString guestScreenT(const QString &key, const QList<LabelModel> &en, const QList<LabelModel> &fr,
                     const QList<LabelModel> &es);
