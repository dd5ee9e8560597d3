#include "ContentServer.h"

#include "swf/Swf.h"
#include "tests/support/TestSupport.h"

#include <stdexcept>

namespace mainwndtest {
namespace {

constexpr const char* kTitlePrefix = "/zarave/fla/";
// A gate nobody opens never keeps the server from stopping for long.
constexpr auto kLongestGate = std::chrono::seconds(60);

}  // namespace

ContentServer::ContentServer() {
    // Every GET path goes to Serve, which runs on the server thread.
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    });
    // One request a connection: the browser engine keeps idle connections
    // open, and the server's end would wait for them.
    m_server.set_keep_alive_max_count(1);
    // A port of zero or below means binding failed; listening starts only after a successful bind,
    // so Base() is usable as soon as construction ends.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind the test server");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

ContentServer::~ContentServer() {
    // Opening the gate first wakes any request waiting in Serve or in a content provider; without
    // it, stop and join could wait up to kLongestGate.
    OpenGate();
    m_server.stop();
    m_thread.join();
}

std::string ContentServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void ContentServer::SetLinkList(std::string xml) {
    std::lock_guard lock(m_mutex);
    m_linkList = std::move(xml);
}

void ContentServer::SetPage(const std::string& target, std::string html) {
    std::lock_guard lock(m_mutex);
    m_pages[target] = std::move(html);
}

void ContentServer::SetTitle(const std::string& gbkName, std::string bytes, bool gated,
                             int status) {
    std::lock_guard lock(m_mutex);
    // Keyed by the full request path, so a name "a" becomes /zarave/fla/a.swf, which Serve looks
    // up through request.path.
    m_titles[kTitlePrefix + gbkName + ".swf"] = Title{std::move(bytes), gated, status};
}

void ContentServer::SetTitleHeldHalfway(const std::string& gbkName, std::string bytes) {
    std::lock_guard lock(m_mutex);
    m_titles[kTitlePrefix + gbkName + ".swf"] = Title{std::move(bytes), false, 200, true};
}

void ContentServer::OpenGate() {
    std::lock_guard lock(m_mutex);
    m_gateOpen = true;
    m_gateChanged.notify_all();
}

void ContentServer::CloseGate() {
    std::lock_guard lock(m_mutex);
    // No notify here: waiters only ever wait for the gate to open.
    m_gateOpen = false;
}

std::vector<std::string> ContentServer::Targets() const {
    std::lock_guard lock(m_mutex);
    return m_targets;
}

int ContentServer::Hits(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    int hits = 0;
    // Matches the whole target, query included, so "/bbad.asp?from=shop" and
    // "/bbad.asp?from=movie" are counted apart.
    for (const std::string& t : m_targets)
        hits += t == target;
    return hits;
}

std::vector<std::string> ContentServer::TitlePaths() const {
    std::lock_guard lock(m_mutex);
    return m_titlePaths;
}

bool ContentServer::WaitForHits(const std::string& target, int count,
                                std::chrono::milliseconds timeout) const {
    return testsupport::WaitFor([&] { return Hits(target) >= count; }, timeout);
}

void ContentServer::Serve(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(m_mutex);
    // Recorded before any lookup, so 404s and fallback pages count as hits too.
    m_targets.push_back(request.target);
    if (request.path == "/ada.html") {
        response.set_content(m_linkList, "text/xml");
        return;
    }
    if (request.path.rfind(kTitlePrefix, 0) == 0) {
        m_titlePaths.push_back(request.path);
        const auto it = m_titles.find(request.path);
        if (it == m_titles.end()) {
            response.status = 404;
            response.set_content("no such title", "text/plain");
            return;
        }
        // Copied because the gate waits below release the mutex, and a SetTitle in the meantime
        // could replace the map entry.
        const Title title = it->second;
        if (title.heldHalfway) {
            response.set_content_provider(
                title.bytes.size(), "application/x-shockwave-flash",
                [this, bytes = title.bytes](size_t offset, size_t, httplib::DataSink& sink) {
                    // For 10 bytes, half is 5: calls at offsets 0 to 4 write up to offset 5; the
                    // call at offset 5 waits for the gate, then writes the remaining 5. The
                    // provider runs after Serve has returned, so it takes the mutex itself.
                    const size_t half = bytes.size() / 2;
                    if (offset < half)
                        return sink.write(bytes.data() + offset, half - offset);
                    std::unique_lock gate(m_mutex);
                    m_gateChanged.wait_for(gate, kLongestGate, [this] { return m_gateOpen; });
                    return sink.write(bytes.data() + offset, bytes.size() - offset);
                });
            return;
        }
        if (title.gated)
            m_gateChanged.wait_for(lock, kLongestGate, [this] { return m_gateOpen; });
        response.status = title.status;
        response.set_content(title.bytes, "application/x-shockwave-flash");
        return;
    }
    // Pages match the full target, query included; anything unset gets a plain page showing its
    // path.
    const auto page = m_pages.find(request.target);
    response.set_content(page != m_pages.end() ? page->second
                                               : "<html><body style='background:#eef'><p>" +
                                                     request.path + "</p></body></html>",
                         "text/html");
}

std::string SmallMovie(int frames) {
    swf::MovieOptions options;
    options.frameCount = frames;
    const swf::Bytes bytes = swf::WriteMovie(options);
    return std::string(bytes.begin(), bytes.end());
}

std::string TitleMovie(int frames) {
    std::string movie = SmallMovie(frames);
    // Doubles the frame count until the movie reaches 6000 bytes, e.g. 3 frames, then 6, 12 and so
    // on.
    while (movie.size() < 6000) {
        frames *= 2;
        movie = SmallMovie(frames);
    }
    return movie;
}

}  // namespace mainwndtest
