#pragma once
// One title's transfer on the worker's thread: the download server's answer
// goes into a ".tmp" file beside the final one in 512-byte blocks, is judged,
// flushed to the disk and renamed into place — or leaves nothing behind.
#include "download/TitleFetch.h"

#include <cstdint>
#include <optional>

// What the transfer asks of the thread that runs it.
class TransferWatch {
public:
    // True when the fetch must end now (besides the exit flag, which the
    // transfer watches itself).
    virtual bool Cancelled() const = 0;
    // Bytes of the body received so far, as they came over the network, and
    // the length the server announced (0: none).
    virtual void Progress(std::uint64_t received, std::uint64_t total) = 0;

protected:
    ~TransferWatch() = default;
};

// Nothing when the title, or the placeholder in its place, now stands at
// `fetch.titlePath`; otherwise why not. Never throws for a network or file
// failure.
std::optional<FetchFailure> TransferTitle(const TitleFetch& fetch, const DownloadTimeouts& timeouts,
                                          TransferWatch& watch);
