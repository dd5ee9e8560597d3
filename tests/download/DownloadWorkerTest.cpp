// The download worker against a real loopback server, real movies and a real
// cache folder, without any window: a fetcher in a QCoreApplication whose
// every report is recorded with what the GUI thread saw at that moment.
#include "TitleServer.h"

#include "cache/CacheFile.h"
#include "download/DownloadAnswer.h"
#include "download/TitleFetcher.h"
#include "download/TitleTransfer.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Config.h"
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include "swf/Swf.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using downloadtest::Answer;
using downloadtest::TitleServer;
using testsupport::WaitFor;

// One report of the fetcher as its handler saw it.
struct Report {
    enum Kind { Started, Completed, Failed } kind;
    FetchFailure why = FetchFailure::NotKept;  // Failed
    std::string titlePath;                     // Completed
    bool titleFileThere = false;
    int downloading = 0;  // g_bDownloading then
    bool onGuiThread = false;
};

// "started", "completed" or "failed:<kind>" per report, for messages and lists.
std::string Name(const Report& report) {
    static const char* const kWhy[] = {"network",   "server",    "not-kept",   "cache-folder",
                                       "disk-full", "cancelled", "unreachable"};
    switch (report.kind) {
    case Report::Started: return "started";
    case Report::Completed: return "completed";
    case Report::Failed: return std::string("failed:") + kWhy[static_cast<int>(report.why)];
    }
    return {};
}

std::vector<std::string> Names(const std::vector<Report>& reports) {
    std::vector<std::string> names;
    for (const auto& report : reports)
        names.push_back(Name(report));
    return names;
}

const std::vector<std::string> kTitle = {"started", "completed"};
std::vector<std::string> FailedWith(const char* why) {
    return {"started", std::string("failed:") + why};
}

bool OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A fetcher whose reports are written down, with the progress last shown.
class RecordedFetcher {
public:
    explicit RecordedFetcher(TitleFetcher::Transfer transfer = TransferTitle)
        : fetcher(std::make_unique<TitleFetcher>(std::move(transfer))) {
        QObject::connect(fetcher.get(), &TitleFetcher::Started, [this] {
            reports.push_back({Report::Started, {}, {}, false, g_bDownloading, OnGuiThread()});
        });
        QObject::connect(fetcher.get(), &TitleFetcher::Progress,
                         [this](quint64 received, quint64 total) {
                             this->received = received;
                             this->total = total;
                             ++progressReports;
                         });
        QObject::connect(fetcher.get(), &TitleFetcher::Completed, [this](const std::string& path) {
            reports.push_back({Report::Completed,
                               {},
                               path,
                               fs::exists(platform::FsPath(path)),
                               g_bDownloading,
                               OnGuiThread()});
        });
        QObject::connect(fetcher.get(), &TitleFetcher::Failed, [this](FetchFailure why) {
            reports.push_back({Report::Failed, why, {}, false, g_bDownloading, OnGuiThread()});
        });
    }
    bool Ended() const { return !reports.empty() && reports.back().kind != Report::Started; }
    void Clear() {
        reports.clear();
        received = total = 0;
        progressReports = 0;
    }

    std::unique_ptr<TitleFetcher> fetcher;
    std::vector<Report> reports;
    quint64 received = 0, total = 0;
    int progressReports = 0;
};

std::string Bytes(const swf::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A real movie of at least `atLeast` bytes.
std::string Movie(std::size_t atLeast = 8000, std::uint32_t background = 0x336699) {
    swf::MovieOptions options;
    options.backgroundRgb = background;
    std::string movie;
    for (options.frameCount = 60; options.frameCount <= 65535; options.frameCount *= 2) {
        movie = Bytes(swf::WriteMovie(options));
        if (movie.size() >= atLeast)
            break;
    }
    return movie;
}

// A real compressed movie (CWS) of a few hundred bytes.
std::string SmallCompressedMovie() {
    swf::MovieOptions options;
    options.compressed = true;
    options.frameCount = 12;
    return Bytes(swf::WriteMovie(options));
}

// A movie signature padded to exactly `size` bytes.
std::string PaddedMovie(std::size_t size) {
    std::string movie = Movie(0);
    movie.resize(size, '\0');
    return movie;
}

std::string Page(std::size_t size) {
    std::string page = "<html><body>Please log in</body></html>";
    page.resize(size, ' ');
    return page;
}

std::set<std::string> FolderEntries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Threads of this process carrying the worker's name.
int FetchThreads() {
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "lalora-fetch";
    }
    return count;
}

// The system call the worker's thread waits in; -1 when it runs or there is none.
long FetchThreadSyscall() {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "lalora-fetch")
            continue;
        std::ifstream syscall(task.path() / "syscall");
        long number = -1;
        return syscall >> number ? number : -1;
    }
    return -1;
}

class DownloadWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bExiting = 0;
        g_bDownloading = 0;
        UseStallSeconds(std::nullopt);
        placeholder = Movie(6000, 0xFF0000);
        testsupport::WriteFile(PlaceholderFile(), placeholder);
        fs::create_directory(scratch.Path() / "cache");
        cacheFolder = scratch.ProgramPath() + "cache";
        recorded = std::make_unique<RecordedFetcher>();
    }

    void TearDown() override {
        server.Release();
        recorded.reset();
        EXPECT_EQ(g_bDownloading, 0);
        EXPECT_EQ(FetchThreads(), 0);
        g_bExiting = 0;
        g_bDownloading = 0;
    }

    // The configuration's stall time; none: the built-in one.
    void UseStallSeconds(std::optional<long> seconds) {
        const fs::path ini = data.Path() / "Lalora.ini";
        testsupport::WriteFile(
            ini, "[Lalora]\n" + (seconds ? "FetchStallSeconds=" + std::to_string(*seconds) + "\n"
                                         : std::string()));
        platform::Config::ReplaceForTesting(platform::Config(platform::GbkPath(ini)));
    }
    fs::path CacheDir() const { return scratch.Path() / "cache"; }
    fs::path PlaceholderFile() const { return data.Path() / "Rerad.dll"; }
    std::string Url(const std::string& name, const std::string& base = {}) const {
        return CQocodeApp().EncodeAddress((base.empty() ? server.Base() : base) + "/zarave/fla/" +
                                          name + ".swf");
    }
    TitleFetch FetchOf(const std::string& name, const std::string& base = {}) const {
        return {Url(name, base), CacheFilePath(cacheFolder, name),
                platform::GbkPath(PlaceholderFile())};
    }

    bool Start(const std::string& name, const std::string& base = {}) {
        return recorded->fetcher->Start(FetchOf(name, base));
    }
    bool WaitForEnd() {
        return WaitFor([&] { return recorded->Ended() && g_bDownloading == 0; },
                       std::chrono::seconds(20));
    }
    void Fetch(const std::string& name, const std::string& base = {}) {
        ASSERT_TRUE(Start(name, base));
        ASSERT_TRUE(WaitForEnd()) << ::testing::PrintToString(Names(recorded->reports));
    }

    TitleServer server;
    testsupport::ScratchDir scratch;  // holds the cache folder and nothing else
    testsupport::ScratchDir data;     // the catalogue folder with the placeholder
    std::string cacheFolder;
    std::string placeholder;
    std::unique_ptr<RecordedFetcher> recorded;
};

TEST_F(DownloadWorkerTest, EachAnswerEndsAsTheTitleThePlaceholderOrNothing) {
    const std::string movie = Movie();
    const std::string tiny = SmallCompressedMovie();
    ASSERT_GE(movie.size(), kPlaceholderBelowBytes);
    ASSERT_LT(tiny.size(), 1000u);
    ASSERT_EQ(tiny.substr(0, 3), "CWS");
    enum Stored { Body, Placeholder, Nothing };
    struct Case {
        const char* name;
        Answer answer;
        Stored stored;
        const char* why = "";  // Nothing: the failure reported
    };
    const Case cases[] = {
        {"movie", {200, movie}, Body},
        {"chunked", {200, movie, Answer::Chunked}, Body},
        {"trickled", {200, movie, Answer::Trickle}, Body},
        {"redirected", {200, "/zarave/fla/movie.swf", Answer::Redirect}, Body},
        {"exactly5120", {200, PaddedMovie(5120)}, Body},
        // A real movie is the title whatever its length.
        {"short-movie", {200, PaddedMovie(5119)}, Body},
        {"tiny-compressed-movie", {200, tiny}, Body},
        {"gzip-movie", {200, movie, Answer::Whole, 0, true}, Body},
        {"gzip-tiny-movie", {200, tiny, Answer::Whole, 0, true}, Body},
        {"missing", {404, "Not Found"}, Placeholder},
        {"missing-long-page", {404, Page(20000)}, Placeholder},
        {"gone", {410, "Gone"}, Placeholder},
        {"short-ok", {200, "tiny"}, Placeholder},
        {"empty", {200, ""}, Placeholder},
        {"forbidden-short", {403, "Forbidden"}, Placeholder},
        {"gzip-missing", {404, "Not Found", Answer::Whole, 0, true}, Placeholder},
        {"login-page", {200, Page(8000)}, Nothing, "not-kept"},
        {"gzip-login-page", {200, Page(8000), Answer::Whole, 0, true}, Nothing, "not-kept"},
        {"forbidden-long", {403, Page(8000)}, Nothing, "not-kept"},
        {"server-error", {500, "oops"}, Nothing, "server"},
        {"unavailable-long", {503, Page(9000)}, Nothing, "server"},
        {"too-many", {429, "slow down"}, Nothing, "server"},
        {"reset-mid-body", {200, movie, Answer::ResetAfter, movie.size() / 2}, Nothing, "network"},
        {"lying-length", {200, movie, Answer::LyingLength}, Nothing, "network"},
        {"reset-short",
         {200, Movie(0).substr(0, 3000), Answer::ResetAfter, 1000},
         Nothing,
         "network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorded->Clear();
        const std::string path = std::string("/zarave/fla/") + c.name + ".swf";
        server.Set(path, c.answer);
        Fetch(c.name);
        const std::string titlePath = CacheFilePath(cacheFolder, c.name);
        const fs::path file = platform::FsPath(titlePath);
        // Every encoding libcurl can undo is offered.
        EXPECT_NE(server.LastHeader(path, "Accept-Encoding").find("gzip"), std::string::npos);
        const auto& reports = recorded->reports;
        // Each report came on the GUI thread while the fetch still held the slot.
        for (const auto& report : reports) {
            EXPECT_TRUE(report.onGuiThread) << Name(report);
            EXPECT_EQ(report.downloading, 1) << Name(report);
        }
        if (c.stored == Nothing) {
            EXPECT_EQ(Names(reports), FailedWith(c.why));
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        // Started, then Completed with the file in place, and nothing between.
        ASSERT_EQ(Names(reports), kTitle);
        EXPECT_EQ(reports[1].titlePath, titlePath);
        EXPECT_TRUE(reports[1].titleFileThere);
        const std::string expected =
            c.stored == Body ? (c.answer.kind == Answer::Redirect ? movie : c.answer.body)
                             : placeholder;
        EXPECT_EQ(testsupport::ReadFile(file), expected);
        // The progress counts the body as it travelled, against its announced length.
        if (c.answer.kind == Answer::Whole && c.answer.status == 200) {
            const std::size_t travelled =
                c.answer.gzip ? downloadtest::Gzip(c.answer.body).size() : c.answer.body.size();
            EXPECT_EQ(recorded->total, travelled);
            EXPECT_EQ(recorded->received, travelled);
        }
        fs::remove(file);
    }
    // Whatever the outcome, the folder holds no temporary file.
    EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
}

TEST_F(DownloadWorkerTest, NetworkAndCacheFolderFailuresEndInOrderWithoutFiles) {
    const std::string movie = Movie();
    server.SetDefault({200, movie});
    UseStallSeconds(1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* why;
        bool asked;             // whether the server was asked at all
        std::string base = {};  // empty: the test server
    };
    const fs::path cache = CacheDir();
    const Case cases[] = {
        // Not one byte of an answer: the window marks the titles it cannot fetch.
        {"no-server", [] {}, "unreachable", false, "http://127.0.0.1:1"},
        {"stalled",
         [&] {
             server.Set("/zarave/fla/stalled.swf", {200, movie, Answer::StallAfter, 3000});
         },
         "network", true},
        // A line that never stops but stays under 1 KB/s.
        {"too-slow",
         [&] {
             server.Set("/zarave/fla/too-slow.swf", {200, movie, Answer::Drip});
         },
         "network", true},
        {"cache-folder-missing", [&] { fs::remove_all(cache); }, "cache-folder", false},
        {"disk-full",
         [&] {
             // The temporary file lands on a device that is always full.
             fs::create_symlink("/dev/full", cache / "disk-full.tmp");
         },
         "cache-folder", true},
        {"placeholder-missing",
         [&] {
             server.Set("/zarave/fla/placeholder-missing.swf", {404, "Not Found"});
             fs::remove(PlaceholderFile());
         },
         "not-kept", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorded->Clear();
        fs::create_directories(cache);
        c.arrange();
        Fetch(c.name, c.base);
        EXPECT_EQ(Names(recorded->reports), FailedWith(c.why));
        EXPECT_EQ(server.Requests(std::string("/zarave/fla/") + c.name + ".swf") > 0, c.asked);
        if (fs::exists(cache)) {
            EXPECT_EQ(FolderEntries(cache), std::set<std::string>{});
        }
    }
    // The failures cached nothing: the next selection fetches the title.
    testsupport::WriteFile(PlaceholderFile(), placeholder);
    server.Set("/zarave/fla/stalled.swf", {200, movie});
    recorded->Clear();
    Fetch("stalled");
    EXPECT_EQ(Names(recorded->reports), kTitle);
    EXPECT_EQ(testsupport::ReadFile(cache / "stalled.swf"), movie);
}

// Where root ignores the folder's permission bits, the folder is made immutable
// too; false when neither keeps a new file out.
bool SetReadOnly(const fs::path& folder, bool readOnly) {
    const auto setImmutable = [&](bool on) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    };
    if (!readOnly) {
        setImmutable(false);
        fs::permissions(folder, fs::perms::owner_all);
        return true;
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) == 0)
        setImmutable(true);
    const fs::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return true;
    ::close(fd);
    fs::remove(probe);
    return false;
}

TEST_F(DownloadWorkerTest, ReadOnlyCacheFolderEndsInOrder) {
    server.SetDefault({200, Movie()});
    if (!SetReadOnly(CacheDir(), true)) {
        SetReadOnly(CacheDir(), false);
        GTEST_SKIP() << "no way to make a folder read-only here";
    }
    Fetch("read-only");
    SetReadOnly(CacheDir(), false);
    EXPECT_EQ(Names(recorded->reports), FailedWith("cache-folder"));
    EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
}

TEST_F(DownloadWorkerTest, ExitDuringAFetchLeavesNeitherTitleNorTemporaryFile) {
    const std::string movie = Movie(200000);
    const std::size_t sent = 65536;
    server.SetDefault({200, movie, Answer::StallAfter, sent});
    enum Way { ExitFlag, ExitFlagThenFetcherGone, FetcherGone };
    for (Way way : {ExitFlag, ExitFlagThenFetcherGone, FetcherGone}) {
        SCOPED_TRACE(way);
        if (!recorded)
            recorded = std::make_unique<RecordedFetcher>();
        recorded->Clear();
        ASSERT_TRUE(Start("stalling"));
        // The progress shows the true position while the server holds the rest back.
        ASSERT_TRUE(WaitFor([&] { return recorded->received == sent; })) << recorded->received;
        EXPECT_EQ(recorded->total, movie.size());
        EXPECT_TRUE(fs::exists(CacheDir() / "stalling.tmp"));
        if (way != FetcherGone)
            g_bExiting = 1;
        if (way == ExitFlag) {
            ASSERT_TRUE(WaitForEnd());
            EXPECT_EQ(Names(recorded->reports), FailedWith("cancelled"));
        } else {
            // As the program ends: the fetcher goes at once; its end waits for
            // the worker's clean-up, never for the network, and reports nothing.
            const std::vector<Report> reports = recorded->reports;
            recorded.reset();
            EXPECT_EQ(Names(reports), std::vector<std::string>{"started"});
            EXPECT_EQ(g_bDownloading, 0);
            EXPECT_EQ(FetchThreads(), 0);
        }
        EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
        g_bExiting = 0;
    }
}

// The end of the program joins a worker that is still busy with its file:
// here its temporary file is a pipe that nobody reads until the end has begun,
// so its writes hang as on a disk that does not answer. Nothing of the worker
// outlives the fetcher.
TEST_F(DownloadWorkerTest, TheEndJoinsAWorkerStillWritingItsFile) {
    server.SetDefault({200, Movie(1 << 20)});
    const fs::path temp = CacheDir() / "hanging.tmp";
    ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0);
    std::promise<void> endBegun;
    std::thread reader([&, begun = endBegun.get_future()] {
        // Opening waits for the worker to open its end.
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        begun.wait_for(std::chrono::seconds(20));
        char buffer[65536];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    });
    ASSERT_TRUE(Start("hanging"));
    // The worker waits in a write to the full pipe.
    ASSERT_TRUE(WaitFor([] { return FetchThreadSyscall() == SYS_write; }));
    g_bExiting = 1;
    endBegun.set_value();
    recorded.reset();
    // When the fetcher is gone its worker is gone too, and its file with it.
    EXPECT_EQ(FetchThreads(), 0);
    EXPECT_EQ(g_bDownloading, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    reader.join();
    EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
}

// A worker that does not end even when asked (a disk that never answers) is
// waited for a few seconds only; then it is marked as left running, so the
// program ends without static destructors under it, until it ends after all.
TEST_F(DownloadWorkerTest, AWorkerThatDoesNotEndIsMarkedAsLeftRunning) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inside{false};
    recorded = std::make_unique<RecordedFetcher>(
        [&, released](const TitleFetch&, const DownloadTimeouts&,
                      TransferWatch&) -> std::optional<FetchFailure> {
            inside = true;
            released.wait_for(std::chrono::seconds(30));
            return FetchFailure::Cancelled;
        });
    ASSERT_TRUE(Start("stuck"));
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    EXPECT_FALSE(TitleFetcher::WorkersLeftRunning());
    recorded.reset();
    EXPECT_TRUE(TitleFetcher::WorkersLeftRunning());
    EXPECT_EQ(g_bDownloading, 0);
    release.set_value();
    EXPECT_TRUE(WaitFor([] { return !TitleFetcher::WorkersLeftRunning() && FetchThreads() == 0; }));
}

// Every way a fetch can end reports its end: a fetch started while the program
// ends, and a transfer that ends by an exception.
TEST_F(DownloadWorkerTest, AFetchThatCannotRunStillReportsItsEnd) {
    server.SetDefault({200, Movie()});
    g_bExiting = 1;
    Fetch("while-exiting");
    EXPECT_EQ(Names(recorded->reports), FailedWith("cancelled"));
    EXPECT_EQ(server.Requests("/zarave/fla/while-exiting.swf"), 0);
    g_bExiting = 0;

    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"std-exception", [] { throw std::runtime_error("broken"); }},
        {"other-exception", [] { throw 42; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorded =
            std::make_unique<RecordedFetcher>([&c](const TitleFetch&, const DownloadTimeouts&,
                                                   TransferWatch&) -> std::optional<FetchFailure> {
                c.fail();
                return std::nullopt;
            });
        Fetch(c.name);
        EXPECT_EQ(Names(recorded->reports), FailedWith("not-kept"));
    }
}

TEST_F(DownloadWorkerTest, OneFetchAtATimeAndEachTakesItsValuesAtItsStart) {
    const std::string movie = Movie();
    server.Set("/zarave/fla/first.swf", {200, movie, Answer::StallAfter, 4096});
    ASSERT_TRUE(TryBeginDownload());
    EXPECT_FALSE(TryBeginDownload());
    ASSERT_TRUE(Start("first"));
    // A second fetcher (or this one again) is refused while the first runs,
    // without a report.
    RecordedFetcher other;
    EXPECT_FALSE(TryBeginDownload());
    EXPECT_FALSE(other.fetcher->Start(FetchOf("second")));
    EXPECT_FALSE(Start("second"));
    ASSERT_TRUE(WaitFor([&] { return recorded->received == 4096; }));
    server.Set("/zarave/fla/first.swf", {200, movie});
    server.Release();  // the stalled answer is dropped: that fetch fails
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Names(recorded->reports), FailedWith("network"));
    EXPECT_TRUE(other.reports.empty());
    EXPECT_EQ(server.Requests("/zarave/fla/second.swf"), 0);

    // The shared strings are the main window's: a fetch takes its own values.
    recorded->Clear();
    g_strTitlePath.Set("elsewhere");
    g_strDownloadUrl.Set(Url("second"));
    Fetch("first");
    ASSERT_EQ(Names(recorded->reports), kTitle);
    EXPECT_EQ(recorded->reports[1].titlePath, CacheFilePath(cacheFolder, "first"));
    EXPECT_EQ(g_strTitlePath.Get(), "elsewhere");

    // A fetch without a title path writes nothing anywhere.
    recorded->Clear();
    ASSERT_TRUE(recorded->fetcher->Start({Url("first"), "", ""}));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Names(recorded->reports), FailedWith("not-kept"));
    EXPECT_FALSE(fs::exists(".tmp"));

    // A claim that is given back frees the slot.
    ASSERT_TRUE(TryBeginDownload());
    AbandonDownloadClaim();
    EXPECT_EQ(g_bDownloading, 0);
}

TEST_F(DownloadWorkerTest, TitleNamesFromTheCatalogueStayInTheCacheFolder) {
    const std::string movie = Movie();
    server.SetDefault({200, movie});
    const std::vector<std::string> names = {
        "小星星", "ABC Song", "Tom's \"Day\"", "100%", "..",      ".",
        "",       "../逃出",  "a/b",           "/abs", ".hidden", std::string("nul\0byte", 8),
        "\xB0",   "%2E%2E",
    };
    std::set<std::string> files;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        recorded->Clear();
        Fetch(name);
        EXPECT_EQ(Names(recorded->reports), kTitle);
        const fs::path file = platform::FsPath(CacheFilePath(cacheFolder, name));
        EXPECT_EQ(file.parent_path(), CacheDir());
        EXPECT_EQ(testsupport::ReadFile(file), movie);
        files.insert(file.filename().string());
    }
    // One file per title, all of them in the cache folder, nothing beside it.
    EXPECT_EQ(files.size(), names.size());
    EXPECT_EQ(FolderEntries(CacheDir()), files);
    EXPECT_EQ(FolderEntries(scratch.Path()), std::set<std::string>{"cache"});
    // Ordinary names are the files' names as they stand.
    for (const char* name : {"小星星", "ABC Song", "Tom's \"Day\"", "100%"})
        EXPECT_TRUE(files.count(platform::GbkToUtf8(name) + ".swf")) << name;
}

TEST(DownloadAnswer, VerdictsAtTheirBoundaries) {
    using V = AnswerVerdict;
    struct Case {
        long status;
        std::uint64_t bytes;
        bool movie;
        V verdict;
    };
    const Case cases[] = {
        // A 2xx movie is the title, whatever its length.
        {200, 5120, true, V::KeepBody},
        {206, 100000, true, V::KeepBody},
        {200, 5119, true, V::KeepBody},
        {200, 727, true, V::KeepBody},
        {200, 3, true, V::KeepBody},
        // No movie and short, or a missing title: the placeholder.
        {200, 5119, false, V::UsePlaceholder},
        {200, 0, false, V::UsePlaceholder},
        {404, 100000, true, V::UsePlaceholder},
        {404, 100, true, V::UsePlaceholder},
        {410, 10, false, V::UsePlaceholder},
        {403, 100, false, V::UsePlaceholder},
        {403, 100, true, V::UsePlaceholder},
        // A long page that is no movie, and the server's passing failures: nothing.
        {200, 5120, false, V::NotKept},
        {403, 5120, true, V::NotKept},
        {500, 10, false, V::TryLater},
        {503, 100000, true, V::TryLater},
        {408, 10, false, V::TryLater},
        {429, 10, false, V::TryLater},
        {0, 10, false, V::TryLater},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeAnswer(c.status, c.bytes, c.movie), c.verdict)
            << c.status << " " << c.bytes << " " << c.movie;
    const unsigned char fws[] = {'F', 'W', 'S'}, cws[] = {'C', 'W', 'S'}, zws[] = {'Z', 'W', 'S'},
                        html[] = {'<', 'h', 't'};
    EXPECT_TRUE(HasMovieSignature(fws, 3) && HasMovieSignature(cws, 3) &&
                HasMovieSignature(zws, 3));
    EXPECT_FALSE(HasMovieSignature(html, 3) || HasMovieSignature(fws, 2));
}

}  // namespace
