#pragma once

#include "services/api_calls.h"

// How backend calls read the session store: the bearer token when they build
// their headers, the UI language when they translate.
api::Session storeSession();

// Ties the requests to the store's session: each change of the store's token
// ends every request made before it (api::endSession). Called by
// storeSession() and at the start; once is enough.
void endRequestsWithTheSession();
