#pragma once
// The player's trace: warnings of what the movie sandbox refuses (requests,
// navigation, windows) and of the movie failures the panel goes on after; at
// debug level, off unless QT_LOGGING_RULES="lalora.player.debug=true", every
// request and console message of the movie pages.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
