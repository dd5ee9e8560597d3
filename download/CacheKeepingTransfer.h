#pragma once
// A title transfer that keeps the cache folder to its cap: not started while
// the cache's disk is nearly full, and followed, once the title is stored, by
// the removal of the least recently played titles over the cap. Both run on
// the worker's thread, so a large folder never holds up the window.
#include "download/TitleFetcher.h"

#include <memory>

class CacheKeeper;

// TransferTitle with the keeper's checks around it. A refused fetch reports
// FetchFailure::DiskFull without a request and without a file.
TitleFetcher::Transfer TransferKeepingCache(std::shared_ptr<CacheKeeper> keeper);
