#pragma once
// The download library's trace: failures a user does not see, silent unless
// enabled (QT_LOGGING_RULES="lalora.download=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDownload)
