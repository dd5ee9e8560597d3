#pragma once
// The player's trace: what the movie sandbox refuses (requests, navigation,
// windows, messages without the page's secret) and the movie failures the
// panel goes on after, enabled with QT_LOGGING_RULES="lalora.player=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
