#pragma once
// Inside the download library: the running fetch's network wait can be cut
// short from another thread (the exit flag, the window going away).
#include <curl/curl.h>

namespace download_detail {

// The multi handle the running fetch waits in; null when none waits.
void SetWakeTarget(CURLM* multi);
// Wakes the running fetch, if any, so it looks at its flags at once.
void WakeFetch();

}  // namespace download_detail
