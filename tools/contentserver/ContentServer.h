#pragma once
// The demo's content server: the maker's web site (the link list), the
// maker's web server (the program's pages, the feedback form, the cartoon
// pages) and the download server (titles), all on one loopback address.
//
// Titles are served from a folder of files named "<title's GBK bytes>.swf":
// the program asks for /zarave/fla/<those bytes percent-encoded>.swf, and the
// decoded path names the file, exactly as a plain static web server serving a
// document root with zarave/fla/ in it would. Where no such file is, the name
// converted to UTF-8 is tried, for folders that come from packages (whose
// tools take every file name for UTF-8). A missing title gets a short 404.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace contentserver {

struct Options {
    std::filesystem::path titles;        // folder of "<GBK or UTF-8 name>.swf"; empty = none
    std::filesystem::path feedbackFile;  // submissions are appended here
    std::size_t bytesPerSecond = 0;      // title transfer rate; 0 = as fast as possible
    bool logRequests = false;            // one line per request on stderr
};

// The longest feedback text kept (each field is cut to it) and the largest
// request body read at all.
inline constexpr std::size_t kMaxFeedbackField = 4000;
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

class ContentServer {
public:
    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds `host` at `port` (0 = any free port); the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Answers requests until Stop; false when not bound.
    bool Run();
    // Ends Run (from any thread, also before Run has begun); transfers in
    // progress are cut short.
    void Stop();

private:
    void Routes();
    void LinkList(const httplib::Request& req, httplib::Response& res) const;
    void Page(const std::string& file, const httplib::Request& req, httplib::Response& res) const;
    void AdPage(const httplib::Request& req, httplib::Response& res) const;
    void Feedback(const httplib::Request& req, httplib::Response& res);
    void Title(const httplib::Request& req, httplib::Response& res) const;
    void NotFound(const httplib::Request& req, httplib::Response& res) const;
    // "http://<host>" the client reached us by, for absolute addresses.
    std::string BaseAddress(const httplib::Request& req) const;

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::string m_boundAddress;  // "host:port" when the client names none
    std::mutex m_feedbackMutex;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_inRun{false};
};

}  // namespace contentserver
