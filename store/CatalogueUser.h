#pragma once
// The catalogue's user identifier: set to empty at start-up and never changed,
// yet spliced into every per-user text (favourites, history, skin).
#include <string>

extern std::string g_strUserId;
