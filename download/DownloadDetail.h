#pragma once
// Inside the download library: the running fetch's network wait can be cut
// short from another thread (the exit flag, the fetcher going away), and a
// starting fetch takes the one fetch slot.
#include <curl/curl.h>

namespace download_detail {

// The multi handle the running fetch waits in; null when none waits.
void SetWakeTarget(CURLM* multi);
// Wakes the running fetch, if any, so it looks at its flags at once.
void WakeFetch();

// Takes the slot for a fetch about to start: the one TryBeginDownload claimed,
// or a fresh claim; false when another fetch holds it. GUI thread.
bool TakeDownloadSlot();

}  // namespace download_detail
