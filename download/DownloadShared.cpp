// The values shared by the GUI thread and the download worker.
#include "DownloadShared.h"

#include "DownloadDetail.h"

#include <utility>

std::atomic<int> g_bDownloading{0};
CExitFlag g_bExiting;
CSharedString g_strTitlePath;
CSharedString g_strDownloadUrl;

CExitFlag& CExitFlag::operator=(int value) {
    m_value.store(value);
    if (value)
        download_detail::WakeFetch();
    return *this;
}

void CSharedString::Set(std::string value) {
    std::lock_guard lock(m_mutex);
    m_value = std::move(value);
}

std::string CSharedString::Get() const {
    std::lock_guard lock(m_mutex);
    return m_value;
}

namespace {
// A slot claimed by TryBeginDownload that no fetch has taken yet. GUI thread.
bool g_claimPending = false;
}  // namespace

bool TryBeginDownload() {
    int idle = 0;
    if (!g_bDownloading.compare_exchange_strong(idle, 1))
        return false;
    g_claimPending = true;
    return true;
}

void AbandonDownloadClaim() {
    if (!g_claimPending)
        return;
    g_claimPending = false;
    g_bDownloading = 0;
}

namespace download_detail {
namespace {

std::mutex& WakeMutex() {
    static std::mutex mutex;
    return mutex;
}
CURLM* g_wakeTarget = nullptr;  // guarded by WakeMutex()

}  // namespace

bool TakeDownloadSlot() {
    if (!g_claimPending && !TryBeginDownload())
        return false;
    g_claimPending = false;
    return true;
}

void SetWakeTarget(CURLM* multi) {
    std::lock_guard lock(WakeMutex());
    g_wakeTarget = multi;
}

void WakeFetch() {
    std::lock_guard lock(WakeMutex());
    if (g_wakeTarget)
        curl_multi_wakeup(g_wakeTarget);
}

}  // namespace download_detail
