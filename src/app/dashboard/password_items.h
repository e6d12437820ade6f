#pragma once

// The entries of the home screen's passwords tab as the tab lists them, and
// the rules that pick and order the ones shown.

#include "helpers/pwd_helpers.h"
#include "models/pwd_model.h"
#include "models/pwd_types.h"

#include <QList>
#include <QString>

// One listed vault entry. Only the fields that the type shows were
// decrypted; hidden fields (passwords, PINs, codes) never reach the title,
// the subtitle or the search text.
struct PwdListItem {
    PwdModel entry;                 // as the service sent it, values still encrypted
    const PwdType *type = nullptr;  // null for a type the table does not list
    PwdValues values;               // the visible fields, decrypted
    QString title;                  // first title line, "" when none
    QString subtitle;               // second title line, "" when none
    QString searchText;             // lower-case values and their translations
    bool readable = false;          // the visible fields opened on this device
};

// Sets the item's title, subtitle and search text from its values, choice
// values in the UI language (again after a change of language).
void pwdItemRetitle(PwdListItem &item);

// The type's name in the UI language; "" for an unlisted type.
QString pwdItemTypeName(const PwdListItem &item);

// The items that pass favourites-only, the type filter (a type code, "" for
// all) and the query (trimmed, lower-case; "" for all; else found in the
// search text or in the lower-cased type name), ordered readable first, then
// favourites, then by lower-cased title in UTF-16 code-unit order; ties keep
// their order.
QList<PwdListItem> pwdVisibleItems(const QList<PwdListItem> &items, bool favoritesOnly, const QString &typeFilter,
                                   const QString &query);
