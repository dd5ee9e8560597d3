#pragma once
// A title fetch as a value: where the title comes from, where it goes and what
// stands in for a missing one; why a fetch can end without a title; and how
// long the network may keep a fetch waiting.
#include <string>

struct TitleFetch {
    std::string url;              // the complete address, encoded for the server
    std::string titlePath;        // the final cache file (GBK program path, "….swf")
    std::string placeholderPath;  // the placeholder movie "Rerad.dll" (GBK program path)
};

// Why a fetch ended without a title in the cache.
enum class FetchFailure {
    Network,      // a reset, a time-out or a stall once the server had answered
    ServerError,  // the server failed for now (5xx, 408, 429)
    NotKept,      // the answer was neither a movie nor a missing title's short answer
    CacheFolder,  // the cache folder is missing or cannot take the file
    DiskFull,     // the cache's disk is nearly full: not started, nothing written
    Cancelled,    // the program is ending
    Unreachable,  // no connection to the server, or not one byte of an answer
};

// 20 s to connect; a fetch that receives nothing, or less than
// `slowBytesPerSecond` on average, over `stallSeconds` (the configuration's
// "FetchStallSeconds") fails like a network failure: such a line never brings
// a title and would hold the one fetch slot for hours. There is no limit on
// the total time, so a large title on a line that keeps up still arrives.
struct DownloadTimeouts {
    long connectSeconds = 20;
    long stallSeconds = 30;
    long slowBytesPerSecond = 1024;
};
