// The download tests' loopback server.
#include "TitleServer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace downloadtest {
namespace {

// Every kind of answer sends its body with this content type.
constexpr const char* kMovieType = "application/x-shockwave-flash";
// Trickle sends at most 512 bytes after each 20 ms pause, so at most about 25 KB/s. Drip sends 64
// bytes per 100 ms, so at most 640 B/s.
constexpr std::size_t kTrickleBytes = 512;
constexpr auto kTrickleGap = std::chrono::milliseconds(20);
constexpr std::size_t kDripBytes = 64;
constexpr auto kDripGap = std::chrono::milliseconds(100);
// A stalled answer never outlives a forgotten Release by much.
constexpr auto kLongestStall = std::chrono::seconds(60);

}  // namespace

// The input is compressed in one deflate call with Z_FINISH into a buffer sized by deflateBound.
// If setup fails, or the stream does not reach Z_STREAM_END, the function throws.
std::string Gzip(const std::string& bytes) {
    z_stream stream{};
    // 16 over the window bits: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // The buffer is trimmed to the bytes actually produced, before deflateEnd releases the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// The handler matches every GET path. The socket is bound to a free loopback port before the
// listen thread starts, so Base is usable as soon as the constructor returns.
TitleServer::TitleServer() {
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    });
    // A port of zero or below means binding failed.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind the test server");
    // Bound already: connections wait in the backlog until the loop runs.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

// Release comes first, so content providers waiting in WaitForRelease return at once instead of
// holding their connections for up to kLongestStall.
TitleServer::~TitleServer() {
    Release();
    m_server.stop();
    m_thread.join();
}

std::string TitleServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

// A later Set for the same path replaces the earlier answer from the next request on.
void TitleServer::Set(const std::string& path, Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void TitleServer::SetDefault(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_default = std::move(answer);
}

// m_release is never reset. After a Release, every later stall ends at once, and Trickle and Drip
// send without pauses.
void TitleServer::Release() {
    std::lock_guard lock(m_mutex);
    m_release = true;
    m_released.notify_all();
}

int TitleServer::Requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

// The result is empty both when the path was never requested and when that request lacked the
// header.
std::string TitleServer::LastHeader(const std::string& path, const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_lastHeaders.find(path);
    if (it == m_lastHeaders.end())
        return {};
    auto header = it->second.find(name);
    return header == it->second.end() ? std::string() : header->second;
}

// The result is true once Release has been called and false on timeout. The predicate also covers
// spurious wakeups.
bool TitleServer::WaitForRelease(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_released.wait_for(lock, timeout, [this] { return m_release; });
}

// The answer is copied under the lock and the response is built outside it, so a slow provider
// never blocks Set or Requests.
void TitleServer::Serve(const httplib::Request& request, httplib::Response& response) {
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        // The request is counted and its headers kept before the lookup, so paths answered 404
        // show up too.
        ++m_requests[request.path];
        m_lastHeaders[request.path] = request.headers;
        auto it = m_answers.find(request.path);
        if (it != m_answers.end())
            answer = it->second;
        else if (m_default)
            answer = *m_default;
        else
            answer = Answer{404, "no such title"};
    }
    response.status = answer.status;
    // The body is shared so the provider lambdas, which run after Serve returns, keep it alive.
    const auto body = std::make_shared<std::string>(std::move(answer.body));
    // The cut is clamped to the body size: with a 100-byte body and a cut of 500, all 100 bytes go
    // out.
    const std::size_t cut = std::min(answer.cut, body->size());
    switch (answer.kind) {
    case Answer::Whole:
        if (answer.gzip) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(Gzip(*body), kMovieType);
        } else {
            response.set_content(*body, kMovieType);
        }
        break;
    case Answer::Chunked:
        response.set_chunked_content_provider(
            kMovieType, [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                // A 10000-byte body goes out as pieces of 4096, 4096 and 1808 bytes, then done.
                const std::size_t n = std::min<std::size_t>(4096, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
        break;
    case Answer::ResetAfter:
        response.set_content_provider(
            body->size(), kMovieType,
            [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Returning false ends the response short of the length it announced.
                if (offset >= cut)
                    return false;
                return sink.write(body->data() + offset, std::min(length, cut - offset));
            });
        break;
    case Answer::LyingLength:
        // A 5000-byte body is announced as 6000 bytes, and sending stops after byte 5000.
        response.set_content_provider(
            body->size() + 1000, kMovieType,
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= body->size())
                    return false;
                return sink.write(body->data() + offset, std::min(length, body->size() - offset));
            });
        break;
    case Answer::StallAfter:
        response.set_content_provider(
            body->size(), kMovieType,
            [this, body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset < cut)
                    return sink.write(body->data() + offset, std::min(length, cut - offset));
                // Past the cut, the provider waits for Release or 60 s, then ends the response.
                WaitForRelease(kLongestStall);
                return false;
            });
        break;
    case Answer::Trickle:
    case Answer::Drip: {
        const bool drip = answer.kind == Answer::Drip;
        const std::size_t step = drip ? kDripBytes : kTrickleBytes;
        const auto gap = drip ? kDripGap : kTrickleGap;
        response.set_content_provider(
            body->size(), kMovieType,
            [this, body, step, gap](std::size_t offset, std::size_t length,
                                    httplib::DataSink& sink) {
                // The pause is the line's speed; a Release cuts it short.
                WaitForRelease(gap);
                // With a 2048-byte body, Trickle needs four calls of 512 bytes, each after a 20 ms
                // pause.
                const std::size_t n = std::min({length, step, body->size() - offset});
                return sink.write(body->data() + offset, n);
            });
        break;
    }
    // set_redirect sets its own status, which replaces answer.status.
    case Answer::Redirect: response.set_redirect(*body); break;
    }
}

}  // namespace downloadtest
