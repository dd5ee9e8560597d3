// The cache keeper around real fetches: titles fetched from a loopback server
// into a real folder, the fetch that passes the cap removing exactly the
// least recently played title, and a fetch on a nearly full disk refused
// before any request and any file, and removals racing a fetch.
#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "download/CacheKeepingTransfer.h"
#include "download/TitleFetcher.h"
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WaitFor;

constexpr std::size_t kTitleBytes = 1000;

// Every "/t/<name>" answered with a movie of kTitleBytes bytes.
class MovieServer {
public:
    MovieServer() {
        m_server.Get(R"(/t/(\w+))",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         ++m_requests;
                         // A "slow…" title keeps its fetch running while the test races it.
                         if (request.matches[1].str().starts_with("slow"))
                             std::this_thread::sleep_for(std::chrono::milliseconds(300));
                         std::string movie = "FWS";
                         movie.resize(kTitleBytes, '\x01');
                         response.set_content(movie, "application/x-shockwave-flash");
                     });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on: a request made before the
        // thread runs waits in its queue.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~MovieServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/t/" + name;
    }
    int Requests() const { return m_requests; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
};

class CacheFetchTest : public ::testing::Test {
protected:
    CacheFetchTest()
        : m_keeper(std::make_shared<CacheKeeper>(
              m_cache.ProgramPath(),
              [this](const std::string& folder) -> std::optional<std::uint64_t> {
                  return m_free ? m_free : CacheKeeper::DiskFreeSpace(folder);
              })),
          m_fetcher(TransferKeepingCache(m_keeper)) {
        WriteFile(m_placeholder.Path() / "Rerad.dll", "placeholder");
        QObject::connect(&m_fetcher, &TitleFetcher::Completed,
                         [this](const std::string&) { m_outcome = "completed"; });
        QObject::connect(&m_fetcher, &TitleFetcher::Failed, [this](FetchFailure why) {
            m_outcome = why == FetchFailure::DiskFull ? "disk full" : "failed";
        });
    }

    // Fetches `name` into the cache; what the fetcher reported.
    std::string Fetch(const std::string& name) {
        m_outcome.clear();
        EXPECT_TRUE(m_fetcher.Start(
            {m_server.Url(name), TitlePath(name), m_placeholder.ProgramPath() + "Rerad.dll"}));
        EXPECT_TRUE(WaitFor([this] { return !m_outcome.empty() && !m_fetcher.Running(); }));
        return m_outcome;
    }
    std::string TitlePath(const std::string& name) const {
        return CacheFilePath(m_cache.ProgramPath(), name);
    }
    void SetAge(const std::string& name, std::chrono::hours age) {
        fs::last_write_time(platform::FsPath(TitlePath(name)),
                            fs::file_time_type::clock::now() - age);
    }
    std::set<std::string> Cached() const {
        std::set<std::string> titles;
        for (const auto& entry : m_keeper->Entries())
            titles.insert(entry.title);
        return titles;
    }
    static void WriteFile(const fs::path& path, const std::string& bytes) {
        testsupport::WriteFile(path, bytes);
    }

    ScratchDir m_cache;
    ScratchDir m_placeholder;
    MovieServer m_server;
    std::uint64_t m_free = 0;  // 0: the disk's own answer
    std::shared_ptr<CacheKeeper> m_keeper;
    TitleFetcher m_fetcher;
    std::string m_outcome;
};

TEST_F(CacheFetchTest, AFetchPastTheCapRemovesExactlyTheLeastRecentlyPlayedTitle) {
    for (const char* name : {"a", "b", "c"})
        ASSERT_EQ(Fetch(name), "completed") << name;
    SetAge("a", std::chrono::hours(3));
    SetAge("b", std::chrono::hours(2));
    SetAge("c", std::chrono::hours(1));
    m_keeper->Played(TitlePath("a"));  // a plays again: b is now the least recently played
    m_keeper->SetCap(3 * kTitleBytes);
    EXPECT_EQ(m_keeper->Size(), 3 * kTitleBytes);

    ASSERT_EQ(Fetch("d"), "completed");
    EXPECT_EQ(Cached(), (std::set<std::string>{"a", "c", "d"}));
    EXPECT_EQ(m_keeper->Size(), 3 * kTitleBytes);

    // A cap smaller than one title: the title just fetched and the one playing stay.
    m_keeper->SetCap(1);
    ASSERT_EQ(Fetch("e"), "completed");
    EXPECT_EQ(Cached(), (std::set<std::string>{"a", "e"}));
    EXPECT_EQ(m_server.Requests(), 5);
}

TEST_F(CacheFetchTest, AFetchOnANearlyFullDiskIsRefusedBeforeAnyRequestOrFile) {
    m_free = CacheKeeper::kFreeSpaceMargin - 1;
    EXPECT_EQ(Fetch("a"), "disk full");
    EXPECT_EQ(m_server.Requests(), 0);
    EXPECT_TRUE(fs::is_empty(m_cache.Path()));

    m_free = CacheKeeper::kFreeSpaceMargin;
    EXPECT_EQ(Fetch("a"), "completed");
    EXPECT_EQ(Cached(), (std::set<std::string>{"a"}));
}

TEST_F(CacheFetchTest, TwoRemovalsRacingAFetchRemoveEachOldTitleOnceAndSpareTheFetch) {
    constexpr int kOld = 200;
    for (int i = 0; i < kOld; ++i) {
        WriteFile(m_cache.Path() / ("old" + std::to_string(i) + ".swf"), "FWS old");
        SetAge("old" + std::to_string(i), std::chrono::hours(2));
    }
    WriteFile(m_cache.Path() / "notes.txt", "not a title");
    m_keeper->SetCap(1);
    CacheKeeper other(m_cache.ProgramPath());  // the corner's keeper, or another instance's
    other.SetCap(1);

    m_outcome.clear();
    ASSERT_TRUE(m_fetcher.Start({m_server.Url("slowtitle"), TitlePath("slowtitle"),
                                 m_placeholder.ProgramPath() + "Rerad.dll"}));
    std::atomic<int> removed{0};
    std::thread clearing([&] { removed += m_keeper->Clear(); });
    std::thread evicting([&] { removed += other.EvictToCap(); });
    clearing.join();
    evicting.join();
    ASSERT_TRUE(WaitFor([this] { return !m_outcome.empty() && !m_fetcher.Running(); }));

    // The fetch was running while both passed: its file was spared, and it stored its title.
    EXPECT_EQ(m_outcome, "completed");
    EXPECT_EQ(removed, kOld);
    EXPECT_EQ(Cached(), (std::set<std::string>{"slowtitle"}));
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(m_cache.Path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"slowtitle.swf", "notes.txt"}));
}

}  // namespace
