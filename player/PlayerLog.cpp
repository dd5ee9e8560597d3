// The player's logging category.
#include "PlayerLog.h"

Q_LOGGING_CATEGORY(lcPlayer, "lalora.player", QtInfoMsg)
