// The values shared by the GUI thread and the download worker.
#include "DownloadShared.h"

#include "FetchWake.h"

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

namespace download_detail {
namespace {

std::mutex& WakeMutex() {
    static std::mutex mutex;
    return mutex;
}
CURLM* g_wakeTarget = nullptr;  // guarded by WakeMutex()

}  // namespace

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
