#pragma once

// The display text of a document's type.

#include "models/doc_model.h"

#include <QCoroTask>
#include <QString>

// The type text trimmed, its first character in upper case and the rest as
// it is ("invoice" gives "Invoice"); "unknown" in any case gives the
// unclassified label of the current UI language; blank gives "".
QString docTypeText(const QString &type);

// docTypeText of the document's type (its own, else the analysed one).
QString docTypeLabel(const DocModel &doc);

// Sets the current member's favourite flag on a document: the session
// store's favourites change at once, then the service is told. True once the
// service has stored the flag (its key is then kept in the entry); on any
// failure the entry is put back as it was (or removed when it was new) and
// false is given, nothing shown.
QCoro::Task<bool> setDocFavorite(QString keyDoc, bool isFavorite);
