// The download server's reachability probe: libcurl's connect-only mode on a
// thread of its own, its answer posted back to the probe's thread.
#include "ServerProbe.h"

#include "DownloadLog.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>

// What the probe's thread reaches the probe through; the probe's end cuts it.
struct ServerProbe::Link {
    std::mutex mutex;
    ServerProbe* probe = nullptr;  // guarded by mutex
};

namespace {

bool CanConnect(const std::string& url) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        return false;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, ServerProbe::kConnectSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(easy.get());
    if (result != CURLE_OK)
        qCInfo(lcDownload) << "the download server" << url.c_str()
                           << "cannot be reached:" << curl_easy_strerror(result);
    return result == CURLE_OK;
}

}  // namespace

ServerProbe::ServerProbe(QObject* parent) : QObject(parent), m_link(std::make_shared<Link>()) {
    m_link->probe = this;
}

ServerProbe::~ServerProbe() {
    {
        std::lock_guard lock(m_link->mutex);
        m_link->probe = nullptr;
    }
    if (m_thread.joinable())
        m_thread.join();
}

void ServerProbe::Probe(const std::string& url) {
    if (m_probing) {
        m_again = url;
        return;
    }
    m_probing = true;
    Start(url);
}

void ServerProbe::Start(const std::string& url) {
    // The last probe has answered, so its thread has ended or is ending.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([link = m_link, url] {
        const bool reachable = CanConnect(url);
        std::lock_guard lock(link->mutex);
        if (!link->probe)
            return;
        // Posted while the link holds: the probe cannot go before the post,
        // and Qt drops a post to an object deleted since.
        QMetaObject::invokeMethod(
            link->probe, [probe = link->probe, reachable] { probe->Answer(reachable); },
            Qt::QueuedConnection);
    });
}

void ServerProbe::Answer(bool reachable) {
    if (!m_again.empty()) {
        // Asked again meanwhile (the address or the network may have changed).
        Start(std::exchange(m_again, std::string()));
        return;
    }
    m_probing = false;
    emit Answered(reachable);
}
