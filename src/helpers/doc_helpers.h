#pragma once

// The display text of a document's type.

#include "models/doc_model.h"

#include <QString>

// The type text trimmed, its first character in upper case and the rest as
// it is ("invoice" gives "Invoice"); "unknown" in any case gives the
// unclassified label of the current UI language; blank gives "".
QString docTypeText(const QString &type);

// docTypeText of the document's type (its own, else the analysed one).
QString docTypeLabel(const DocModel &doc);
