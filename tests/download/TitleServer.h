#pragma once
// A download server on 127.0.0.1 for the worker's tests and benchmark: each
// path answers as the test says (whole, chunked, cut off, lying about its
// length, stalled, trickled, redirected, gzip-encoded).
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace downloadtest {

struct Answer {
    enum Kind {
        Whole,        // status and body at once
        Chunked,      // no length, chunked transfer
        ResetAfter,   // announces the body, sends `cut` bytes, drops the connection
        LyingLength,  // announces 1000 bytes more than the body, sends the body, drops
        StallAfter,   // sends `cut` bytes, then nothing until Release
        Trickle,      // 512 bytes every 20 ms
        Drip,         // 64 bytes every 100 ms: a line under 1 KB/s that never stops
        Redirect,     // 302 to the path in `body`
    };
    int status = 200;
    std::string body;
    Kind kind = Whole;
    std::size_t cut = 0;
    bool gzip = false;  // Whole only: the body travels gzip-encoded ("Content-Encoding: gzip")
};

// `bytes` in the gzip format.
std::string Gzip(const std::string& bytes);

class TitleServer {
public:
    TitleServer();
    ~TitleServer();
    TitleServer(const TitleServer&) = delete;
    TitleServer& operator=(const TitleServer&) = delete;

    // "http://127.0.0.1:<port>".
    std::string Base() const;
    // How the server answers `path` (as decoded from the request).
    void Set(const std::string& path, Answer answer);
    // The answer for paths nobody set; none = 404.
    void SetDefault(Answer answer);
    // Lets every stalled answer end (by dropping its connection).
    void Release();
    // Requests for `path` so far.
    int Requests(const std::string& path) const;
    // The value of header `name` in the last request for `path`; empty if none.
    std::string LastHeader(const std::string& path, const std::string& name) const;

private:
    void Serve(const httplib::Request& request, httplib::Response& response);
    bool WaitForRelease(std::chrono::milliseconds timeout);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    std::map<std::string, Answer> m_answers;
    std::optional<Answer> m_default;
    std::map<std::string, int> m_requests;
    std::map<std::string, httplib::Headers> m_lastHeaders;
};

}  // namespace downloadtest
