#pragma once

// The password export: after the member's secret phrase, every entry that
// the personal key on this device opens is written in clear into two files of
// the Downloads folder (the documents folder when there is none): a CSV file
// for the import of other password managers and a readable HTML page.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

#include "helpers/pwd_helpers.h"
#include "models/label_model.h"

class LocalClock;
class QWidget;

const QList<LabelModel> &pwdExportLabelsEN();
const QList<LabelModel> &pwdExportLabelsFR();
const QList<LabelModel> &pwdExportLabelsES();
// The export's label in the UI language ("fr", "es", else English); the key
// itself when no row has it.
QString pwdExportT(const QString &key);

// One exported entry: the entry, its type, its values in clear and its title.
struct PwdExportEntry {
    PwdModel entry;
    const PwdType *type = nullptr;
    PwdValues values;
    QString title;
};

// By the type's name in the UI language, then by the title in lower case,
// comparing UTF-16 code units.
void pwdExportSort(QList<PwdExportEntry> &entries);
// The CSV text (no byte-order mark); every line ends with CR LF.
QString pwdExportCsv(const QList<PwdExportEntry> &entries);
// The HTML page on one line; `exported` is the export time shown.
QString pwdExportHtml(const QList<PwdExportEntry> &entries, const QDateTime &exported);
// "hearthbox-passwords-" and the local time as "yyyyMMdd-HHmm".
QString pwdExportFileStem(const QDateTime &at);

// The clock of the export's time stamp (tests; null puts the system's back).
void pwdExportSetClock(std::shared_ptr<LocalClock> clock);

// The whole export, started from `screen` with the entries of its list.
// Asks for the phrase; with the right one, decrypts, writes both files, opens
// their folder and says how it went. A failure part way leaves no file of
// this run behind and shows "export_error".
QCoro::Task<void> pwdExportFlow(QWidget *screen, QList<PwdModel> entries);
