#pragma once
// Shared by the program's tests (tests/app) and the end-to-end tests: a
// link-list server, boxes seen through the hook, catalogues built by the
// catalogue tool.
#include "tests/support/BoxRecorder.h"

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

// Serves "/ada.html" on 127.0.0.1:port with whatever body the test sets.
class LinkListServer {
public:
    explicit LinkListServer(int port);
    ~LinkListServer();
    void SetBody(std::string body, int status = 200);
    int Hits() const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_body;
    int m_status = 200;
    int m_hits = 0;
};

// Held by each in-process test: they share the INI files beside the test
// program and the test port, so copies run side by side take turns.
class SharedFilesLock {
public:
    SharedFilesLock();
    ~SharedFilesLock();
    SharedFilesLock(const SharedFilesLock&) = delete;
    SharedFilesLock& operator=(const SharedFilesLock&) = delete;

private:
    int m_fd;
};

using testsupport::BoxRecorder;

// Builds an encrypted catalogue at `out` from source lines (UTF-8), with the
// program's key unless another is given.
void BuildCatalogue(const std::string& sourceLines, const std::filesystem::path& out,
                    const std::string& key = {});

// Source lines of a catalogue with one class and `count` titles: a file of
// many pages.
std::string ManyTitles(int count);

// A link list document with `count` entries "T<i>" → "http://example.test/<i>".
std::string LinkList(int count);

}  // namespace shelltest
