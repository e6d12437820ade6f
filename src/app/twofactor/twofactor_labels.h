#pragma once

#include <QList>
#include <QString>

#include "models/label_model.h"

// The labels of the two authenticator screens in English, French and
// Spanish: each screen's three tables hold the same keys in the same order.
//
// The set-up views read the lines of "step1_text", "step2_text" and
// "backup_text" (app lines hold "Authenticator" and a colon, option lines
// begin with "Option" or "Opción", the warning line begins with U+26A0), so
// every language keeps that line structure.

// The second-factor screen (code check, set-up, recovery).
const QList<LabelModel> &otpLabelsEN();
const QList<LabelModel> &otpLabelsFR();
const QList<LabelModel> &otpLabelsES();
// The label of `key` in the session's language; any other language, or a key
// the table lacks, is answered by the design kit's common labels.
QString otpT(const QString &key);

// The screen that turns the second factor off.
const QList<LabelModel> &disableOtpLabelsEN();
const QList<LabelModel> &disableOtpLabelsFR();
const QList<LabelModel> &disableOtpLabelsES();
QString disableOtpT(const QString &key);
