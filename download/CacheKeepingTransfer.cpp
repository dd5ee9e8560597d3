// The title transfer wrapped in the cache keeper's room check and eviction.
#include "CacheKeepingTransfer.h"

#include "TitleTransfer.h"

#include "cache/CacheKeeper.h"

#include <utility>

TitleFetcher::Transfer TransferKeepingCache(std::shared_ptr<CacheKeeper> keeper) {
    // The keeper is shared: a worker left running past its fetcher still has it.
    return [keeper = std::move(keeper)](const TitleFetch& fetch, const DownloadTimeouts& timeouts,
                                        TransferWatch& watch) -> std::optional<FetchFailure> {
        if (!keeper->HasRoomForFetch())
            return FetchFailure::DiskFull;
        const std::optional<FetchFailure> outcome = TransferTitle(fetch, timeouts, watch);
        if (!outcome)
            keeper->EvictToCap(fetch.titlePath);
        return outcome;
    };
}
