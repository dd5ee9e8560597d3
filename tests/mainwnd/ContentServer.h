#pragma once
// The maker's site, web server and download server in one loopback server for
// the main window's tests: the link list, the program's pages, cartoon pages
// and titles by their GBK names; a missing title gets a short 404, and a gated
// title answers only when the test opens the gate, so a fetch can be caught in
// progress. Every request target is recorded as the client sent it.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mainwndtest {

class ContentServer {
public:
    ContentServer();
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string Base() const;

    void SetLinkList(std::string xml);
    // A page at `target` (path and query as sent); other targets outside the
    // titles get a small page of their own.
    void SetPage(const std::string& target, std::string html);
    // The title `gbkName` at "/zarave/fla/<name>.swf"; `gated`: the answer
    // waits until OpenGate; `status`: the answer's status.
    void SetTitle(const std::string& gbkName, std::string bytes, bool gated = false,
                  int status = 200);
    // The title `gbkName` whose answer stops after its first half until OpenGate.
    void SetTitleHeldHalfway(const std::string& gbkName, std::string bytes);
    void OpenGate();
    // Gated titles asked for from now on wait again.
    void CloseGate();

    // Raw targets of every request so far, in order.
    std::vector<std::string> Targets() const;
    int Hits(const std::string& target) const;
    // The decoded paths of the title requests, in order.
    std::vector<std::string> TitlePaths() const;
    // Waits (processing Qt events) until `target` was asked for `count` times.
    bool WaitForHits(const std::string& target, int count = 1,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void Serve(const httplib::Request& request, httplib::Response& response);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = false;
    std::string m_linkList;
    std::map<std::string, std::string> m_pages;
    struct Title {
        std::string bytes;
        bool gated = false;
        int status = 200;
        bool heldHalfway = false;
    };
    std::map<std::string, Title> m_titles;  // by decoded path
    std::vector<std::string> m_targets;
    std::vector<std::string> m_titlePaths;
};

// A real movie of at least 5120 bytes (smaller answers stand for a missing
// title): `frames` frames, padded with more frames when needed.
std::string TitleMovie(int frames = 60);
// A real movie of exactly `frames` frames, whatever its size.
std::string SmallMovie(int frames);

}  // namespace mainwndtest
