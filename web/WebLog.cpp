// The web layer's logging category.
#include "WebLog.h"

Q_LOGGING_CATEGORY(lcWeb, "lalora.web")
