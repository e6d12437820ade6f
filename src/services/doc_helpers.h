#pragma once

// The display text of a document's type.

#include "models/api_models.h"
#include "models/doc_model.h"
#include "services/api_calls.h"
#include "services/app_service.h"
#include "services/list_lookup.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The type text trimmed, its first character in upper case and the rest as
// it is ("invoice" gives "Invoice"); "unknown" in any case gives the
// unclassified label of the current UI language; blank gives "".
QString docTypeText(const QString &type);

// docTypeText of the document's type (its own, else the analysed one).
QString docTypeLabel(const DocModel &doc);

// How the saving of a favourite flag ended.
enum class FavoriteSave {
    Saved,    // the service stored the flag
    NotSaved, // refused, or the call failed before it could be done
    Unknown,  // the reply was lost after the flag went out: it may have been
              // stored (the store holds what the service holds, when it
              // could be read again)
};

// How a favourite flag's change ended, for the change that sent it: the
// flag's call, and after a lost reply whether the service holds the flag
// sent (none when its flags could not be read again).
struct FavoriteEnd {
    FavoriteSave save = FavoriteSave::NotSaved;
    api::Checked<ApiKeyMessageModel> sent;
    std::optional<bool> held;
};

// Sets the current member's favourite flag on a document: the session
// store's favourites change at once, then the service is told through
// `service` (a change's, bound to its session and its screen: when the
// screen goes, a flag not sent yet is never sent, NotSaved, and one sent is
// awaited no longer than the silence time-out). Saved once the service has
// stored the flag (its key is then kept in the entry). When the reply was
// lost, the service's flags are read again and the document's entry becomes
// the one the service holds (none when it holds none), so that the star
// shows the truth before it can be pressed again: Unknown. On any other
// failure, and when that reading fails too, the entry is put back as it was
// (or removed when it was new). Nothing is shown. The flags read again are
// no screen's but of `session`, and end within the silence time-out by
// themselves; once that session has ended, nothing is sent, read or written.
QCoro::Task<FavoriteEnd> saveDocFavorite(QString keyDoc, bool isFavorite, AppService service,
                                         api::SessionMark session);
