/*
 * Provides shared pieces for program-level tests. One is an HTTP server on a background thread;
 * the test controls its body, status and hit count, all guarded by one mutex. Another is an
 * exclusive file lock that makes test processes take turns. The rest build catalogue source lines,
 * link list XML, and encrypted catalogues made by running the external catalogue tool through the
 * shell.
 */
#include "ShellTestSupport.h"

#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace shelltest {

LinkListServer::LinkListServer(int port) {
    m_server.Get("/ada.html", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        // Counted under the same mutex as SetBody, so a test reading Hits sees every answered
        // request.
        ++m_hits;
        response.status = m_status;
        response.set_content(m_body, "text/html");
    });
    // Tests running side by side share the port: wait for it, for a while.
    const auto bindDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Retries every 50 ms for up to 120 s. Past that the constructor throws before any thread has
    // been started.
    while (!m_server.bind_to_port("127.0.0.1", port)) {
        if (std::chrono::steady_clock::now() >= bindDeadline)
            throw std::runtime_error("the link-list test port stays taken");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Binding happens on this thread so a taken port shows up here; the thread only serves. The
    // loop below waits up to 5 s for the server to report running, and goes on even if it never
    // does.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

LinkListServer::~LinkListServer() {
    // stop must come before join, or listen_after_bind would never return and join would hang.
    m_server.stop();
    m_thread.join();
}

void LinkListServer::SetBody(std::string body, int status) {
    std::lock_guard lock(m_mutex);
    m_body = std::move(body);
    m_status = status;
}

int LinkListServer::Hits() const {
    std::lock_guard lock(m_mutex);
    return m_hits;
}

SharedFilesLock::SharedFilesLock()
    : m_fd(::open((platform::ExecutableFolder() + "shell-test.lock").c_str(), O_CREAT | O_RDWR,
                  0644)) {
    // flock blocks until any other process holding the lock closes its descriptor. If open failed,
    // no lock is taken.
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

SharedFilesLock::~SharedFilesLock() {
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

void BuildCatalogue(const std::string& sourceLines, const std::filesystem::path& out,
                    const std::string& key) {
    const auto source = out.parent_path() / (out.filename().string() + ".txt");
    std::filesystem::create_directories(out.parent_path());
    testsupport::WriteFile(source, sourceLines);
    // Each path and the key are wrapped in single quotes for the shell. Output is discarded, so
    // only the exit status counts.
    const std::string command = std::string("'") + LALORA_CATALOGUE_TOOL + "' build '" +
                                source.string() + "' '" + out.string() + "'" +
                                (key.empty() ? "" : " --key '" + key + "'") + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the catalogue tool failed");
    // The source file is removed only on success; a failed build throws and leaves it behind.
    std::filesystem::remove(source);
}

std::string ManyTitles(int count) {
    std::string lines = "class: 11 | 1 | songs\n";
    for (int i = 1; i <= count; ++i)
        lines += "title: " + std::to_string(i) + " | 11 | title number " + std::to_string(i) +
                 " with a longer name | 0\n";
    return lines;
}

std::string LinkList(int count) {
    std::string xml = "<?xml version=\"1.0\"?><list>";
    for (int i = 0; i < count; ++i)
        xml += "<File Text=\"T" + std::to_string(i) + "\" Url=\"http://example.test/" +
               std::to_string(i) + "\"/>";
    return xml + "</list>";
}

}  // namespace shelltest
