/*
 * Downloads one page body into memory over HTTP or HTTPS with libcurl. Redirects to other schemes
 * are refused, the body is capped at kMaxBodyBytes, and an optional shared abort flag can end the
 * transfer. Collect fills a Body as data arrives, AbortWhenFlagged polls the flag while the
 * transfer runs, and FetchPage turns any failure or non-2xx status into an empty string.
 */
#include "QospiderApp.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct Body {
    std::string text;
    bool tooLarge = false;
};

// Returning a count other than the bytes offered makes libcurl stop with a write error. For
// example, 1,048,000 bytes held plus 1,000 new ones would pass the 1,048,576-byte cap, so the
// fetch ends with tooLarge set.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t bytes = size * count;
    if (body->text.size() + bytes > CQospiderApp::kMaxBodyBytes) {
        body->tooLarge = true;
        return 0;  // aborts the transfer
    }
    body->text.append(data, bytes);
    return bytes;
}

int AbortWhenFlagged(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

std::string CQospiderApp::FetchPage(const std::string& url) {
    // A function-local static runs curl_global_init once, thread-safely, before the first handle
    // is made.
    static CurlGlobal init;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl || url.empty())
        return {};
    Body body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, m_timeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    if (m_abort) {
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, AbortWhenFlagged);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_abort));
    }
    if (curl_easy_perform(curl.get()) != CURLE_OK || body.tooLarge)
        return {};
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return {};
    return body.text;
}
