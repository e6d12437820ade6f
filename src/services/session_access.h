#pragma once

#include "services/api_calls.h"

// How backend calls read the session store: the bearer token when they build
// their headers, the UI language when they translate.
api::Session storeSession();
