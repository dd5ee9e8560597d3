// The download library's logging category.
#include "DownloadLog.h"

Q_LOGGING_CATEGORY(lcDownload, "lalora.download")
