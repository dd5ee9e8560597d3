#pragma once
// The web layer's trace: what it refuses or drops on purpose (a page's boxes
// beyond the limit, addresses that are not web pages), silent unless enabled
// with QT_LOGGING_RULES="lalora.web=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWeb)
