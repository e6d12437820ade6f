#pragma once

// A document's favourite flag put on the service as the application puts it
// (saveDocFavorite through a service of no screen, in the session of now),
// awaited; true when the service stored it. Tests use it to set the
// service's flags up before what they drive, and back after it.

#include "services/api_calls.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"
#include "support/await_task.h"

#include <QString>

namespace hbtest {

inline bool setFavoriteOnService(const QString &keyDoc, bool isFavorite)
{
    return awaitTask(saveDocFavorite(keyDoc, isFavorite, AppService(), api::SessionMark())).save
        == FavoriteSave::Saved;
}

} // namespace hbtest
