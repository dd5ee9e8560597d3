// The download worker against a real loopback server, real movies, a real
// cache folder and a stand-in main window that records every text written
// into edit 1028.
#include "StandInTemplate.h"
#include "TitleServer.h"

#include "download/DownloadAnswer.h"
#include "download/DownloadWorker.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Config.h"
#include "platform/Dialog.h"
#include "platform/Gbk.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/TestSupport.h"

#include "swf/Swf.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using downloadtest::Answer;
using downloadtest::TitleServer;
using testsupport::WaitFor;

// What the main window saw at one write into edit 1028.
struct Signal {
    std::string text;
    std::string titlePath;  // g_strTitlePath then
    bool titleFileThere = false;
    int downloading = 0;  // g_bDownloading then
    bool onGuiThread = false;
};

// The main window as the worker sees it: bar 1027, edit 1028 and a handler of
// EN_CHANGE. The record outlives the window.
class MainWindowStandIn : public platform::CDialog {
public:
    explicit MainWindowStandIn(std::vector<Signal>* record)
        : CDialog(downloadtest::kStandInTemplate), m_record(record) {
        Create();
    }
    QProgressBar* Bar() const { return GetDlgItemAs<QProgressBar>(res::IDC_PROGRESS); }

protected:
    bool OnCommand(int id, int code) override {
        if (id == res::IDC_EDIT_PROGRESS && code == platform::EN_CHANGE) {
            const std::string path = g_strTitlePath.Get();
            m_record->push_back(
                {GetDlgItemText(id), path, fs::exists(platform::FsPath(path)), g_bDownloading,
                 QThread::currentThread() == QCoreApplication::instance()->thread()});
        }
        return CDialog::OnCommand(id, code);
    }

private:
    std::vector<Signal>* m_record;
};

std::vector<std::string> Texts(const std::vector<Signal>& record) {
    std::vector<std::string> texts;
    for (const auto& signal : record)
        texts.push_back(signal.text);
    return texts;
}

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

class DownloadWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bExiting = 0;
        g_bDownloading = 0;
        SetDownloadTimeouts(DownloadTimeouts{});
        testsupport::WriteFile(data.Path() / "Lalora.ini",
                               "[Lalora]\nDataFolder=" + data.ProgramPath() + "\n");
        platform::Config::ReplaceForTesting(platform::Config(data.ProgramPath() + "Lalora.ini"));
        placeholder = Movie(6000, 0xFF0000);
        testsupport::WriteFile(data.Path() / "Rerad.dll", placeholder);
        fs::create_directory(scratch.Path() / "cache");
        cacheFolder = scratch.ProgramPath() + "cache";
        window = std::make_unique<MainWindowStandIn>(&record);
    }

    void TearDown() override {
        server.Release();
        window.reset();
        EXPECT_TRUE(WaitForDownloadWorkers(std::chrono::seconds(10)));
        g_bExiting = 0;
        g_bDownloading = 0;
    }

    fs::path CacheDir() const { return scratch.Path() / "cache"; }
    std::string Url(const std::string& name) const {
        return CQocodeApp().EncodeAddress(server.Base() + "/zarave/fla/" + name + ".swf");
    }

    // Starts a fetch of `name` as item activation does; false when none started.
    bool Start(const std::string& name, const std::string& base = {}) {
        if (!TryBeginDownload())
            return false;
        g_strDownloadUrl.Set(
            base.empty() ? Url(name)
                         : CQocodeApp().EncodeAddress(base + "/zarave/fla/" + name + ".swf"));
        g_strTitlePath.Set(CacheFilePath(cacheFolder, name));
        return StartDownloadThread(window.get());
    }
    bool WaitForEnd() {
        return WaitFor([] { return g_bDownloading == 0; }, std::chrono::seconds(20));
    }
    void Fetch(const std::string& name, const std::string& base = {}) {
        ASSERT_TRUE(Start(name, base));
        ASSERT_TRUE(WaitForEnd());
    }

    TitleServer server;
    testsupport::ScratchDir scratch;  // holds the cache folder and nothing else
    testsupport::ScratchDir data;     // the catalogue folder with the placeholder
    std::string cacheFolder;
    std::string placeholder;
    std::vector<Signal> record;
    std::unique_ptr<MainWindowStandIn> window;
};

TEST_F(DownloadWorkerTest, EachAnswerEndsAsTheTitleThePlaceholderOrNothing) {
    const std::string movie = Movie();
    ASSERT_GE(movie.size(), kPlaceholderBelowBytes);
    enum Stored { Body, Placeholder, Nothing };
    struct Case {
        const char* name;
        Answer answer;
        Stored stored;
    };
    const Case cases[] = {
        {"movie", {200, movie}, Body},
        {"chunked", {200, movie, Answer::Chunked}, Body},
        {"trickled", {200, movie, Answer::Trickle}, Body},
        {"redirected", {200, "/zarave/fla/movie.swf", Answer::Redirect}, Body},
        {"exactly5120", {200, PaddedMovie(5120)}, Body},
        {"just-short", {200, PaddedMovie(5119)}, Placeholder},
        {"missing", {404, "Not Found"}, Placeholder},
        {"missing-long-page", {404, Page(20000)}, Placeholder},
        {"gone", {410, "Gone"}, Placeholder},
        {"short-ok", {200, "tiny"}, Placeholder},
        {"empty", {200, ""}, Placeholder},
        {"forbidden-short", {403, "Forbidden"}, Placeholder},
        {"login-page", {200, Page(8000)}, Nothing},
        {"forbidden-long", {403, Page(8000)}, Nothing},
        {"server-error", {500, "oops"}, Nothing},
        {"unavailable-long", {503, Page(9000)}, Nothing},
        {"too-many", {429, "slow down"}, Nothing},
        {"reset-mid-body", {200, movie, Answer::ResetAfter, movie.size() / 2}, Nothing},
        {"lying-length", {200, movie, Answer::LyingLength}, Nothing},
        {"reset-short", {200, Movie(0).substr(0, 3000), Answer::ResetAfter, 1000}, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.clear();
        server.Set(std::string("/zarave/fla/") + c.name + ".swf", c.answer);
        Fetch(c.name);
        const std::string path = CacheFilePath(cacheFolder, c.name);
        const fs::path file = platform::FsPath(path);
        if (c.stored == Nothing) {
            EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        // "0%" at the start, "100%" at the end, nothing between; the "100%"
        // handler ran on the GUI thread while the worker waited, with the file
        // in place and the title path set.
        ASSERT_EQ(Texts(record), (std::vector<std::string>{"0%", "100%"}));
        EXPECT_EQ(record[1].titlePath, path);
        EXPECT_TRUE(record[1].titleFileThere);
        EXPECT_EQ(record[1].downloading, 1);
        EXPECT_TRUE(record[0].onGuiThread && record[1].onGuiThread);
        const std::string expected =
            c.stored == Body ? (c.answer.kind == Answer::Redirect ? movie : c.answer.body)
                             : placeholder;
        EXPECT_EQ(testsupport::ReadFile(file), expected);
        fs::remove(file);
        // Whatever the outcome, the bar is hidden at 0 and the folder holds no
        // temporary file.
    }
    EXPECT_TRUE(window->Bar()->isHidden());
    EXPECT_EQ(window->Bar()->value(), window->Bar()->minimum());
    EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
}

TEST_F(DownloadWorkerTest, NetworkAndCacheFolderFailuresEndInOrderWithoutFiles) {
    const std::string movie = Movie();
    server.SetDefault({200, movie});
    SetDownloadTimeouts({5, 1});
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string base = {};  // empty: the test server
    };
    const fs::path cache = CacheDir();
    const Case cases[] = {
        {"no-server", [] {}, "http://127.0.0.1:1"},
        {"stalled",
         [&] {
             server.Set("/zarave/fla/stalled.swf", {200, movie, Answer::StallAfter, 3000});
         }},
        {"cache-folder-missing", [&] { fs::remove_all(cache); }},
        {"disk-full",
         [&] {
             // The temporary file lands on a device that is always full.
             fs::create_symlink("/dev/full", cache / "disk-full.tmp");
         }},
        {"placeholder-missing",
         [&] {
             server.Set("/zarave/fla/placeholder-missing.swf", {404, "Not Found"});
             fs::remove(data.Path() / "Rerad.dll");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.clear();
        fs::create_directories(cache);
        c.arrange();
        Fetch(c.name, c.base);
        EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
        EXPECT_TRUE(window->Bar()->isHidden());
        EXPECT_EQ(window->Bar()->value(), window->Bar()->minimum());
        if (fs::exists(cache)) {
            EXPECT_EQ(FolderEntries(cache), std::set<std::string>{});
        }
    }
    // The failures cached nothing: the next selection fetches the title.
    testsupport::WriteFile(data.Path() / "Rerad.dll", placeholder);
    server.Set("/zarave/fla/stalled.swf", {200, movie});
    record.clear();
    Fetch("stalled");
    EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "100%"}));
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
    EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
    EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
}

TEST_F(DownloadWorkerTest, ExitDuringAFetchLeavesNeitherTitleNorTemporaryFile) {
    const std::string movie = Movie(200000);
    const std::size_t sent = 65536;
    server.SetDefault({200, movie, Answer::StallAfter, sent});
    enum Way { ExitFlag, ExitFlagThenWindowGone, WindowGone };
    for (Way way : {ExitFlag, ExitFlagThenWindowGone, WindowGone}) {
        SCOPED_TRACE(way);
        record.clear();
        if (!window)
            window = std::make_unique<MainWindowStandIn>(&record);
        ASSERT_TRUE(Start("stalling"));
        // The bar shows the true position while the server holds the rest back.
        QProgressBar* bar = window->Bar();
        ASSERT_TRUE(WaitFor([&] { return bar->value() == static_cast<int>(sent); }))
            << bar->value();
        EXPECT_EQ(bar->maximum(), static_cast<int>(movie.size()));
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(fs::exists(CacheDir() / "stalling.tmp"));
        if (way != WindowGone)
            g_bExiting = 1;
        if (way == ExitFlag) {
            ASSERT_TRUE(WaitForEnd());
            EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
        } else {
            // As the program ends: the window goes at once; its destruction
            // waits for the worker's clean-up, never for the network.
            window.reset();
            EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%"}));
        }
        EXPECT_EQ(FolderEntries(CacheDir()), std::set<std::string>{});
        ASSERT_TRUE(WaitForEnd());
        EXPECT_TRUE(WaitForDownloadWorkers(std::chrono::seconds(10)));
        g_bExiting = 0;
    }
}

TEST_F(DownloadWorkerTest, OneFetchAtATimeAndEachTakesItsValuesAtItsStart) {
    const std::string movie = Movie();
    server.Set("/zarave/fla/first.swf", {200, movie, Answer::StallAfter, 4096});
    ASSERT_TRUE(TryBeginDownload());
    EXPECT_FALSE(TryBeginDownload());
    g_strDownloadUrl.Set(Url("first"));
    const std::string firstPath = CacheFilePath(cacheFolder, "first");
    g_strTitlePath.Set(firstPath);
    ASSERT_TRUE(StartDownloadThread(window.get()));
    // A cached title chosen meanwhile changes the shared values; the running
    // fetch is not disturbed, and no second fetch starts.
    const std::string cachedPath = CacheFilePath(cacheFolder, "cached");
    g_strTitlePath.Set(cachedPath);
    g_strDownloadUrl.Set(Url("second"));
    EXPECT_FALSE(TryBeginDownload());
    EXPECT_FALSE(StartDownloadThread(window.get()));
    ASSERT_TRUE(WaitFor([&] { return window->Bar()->value() == 4096; }));
    server.Set("/zarave/fla/first.swf", {200, movie});
    server.Release();  // the stalled answer is dropped: that fetch fails
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
    EXPECT_EQ(server.Requests("/zarave/fla/second.swf"), 0);

    // Now a complete fetch while another title is selected from the cache: its
    // "100%" plays the fetched title.
    record.clear();
    g_strTitlePath.Set(firstPath);
    ASSERT_TRUE(TryBeginDownload());
    g_strDownloadUrl.Set(Url("first"));
    ASSERT_TRUE(StartDownloadThread(window.get()));
    g_strTitlePath.Set(cachedPath);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(Texts(record), (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(record[1].titlePath, firstPath);
    EXPECT_EQ(g_strTitlePath.Get(), firstPath);

    // A fetch without a title path writes nothing anywhere.
    record.clear();
    ASSERT_TRUE(TryBeginDownload());
    g_strTitlePath.Set("");
    g_strDownloadUrl.Set(Url("first"));
    ASSERT_TRUE(StartDownloadThread(window.get()));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "0%"}));
    EXPECT_FALSE(fs::exists(".tmp"));

    // A claim that is given back frees the slot.
    ASSERT_TRUE(TryBeginDownload());
    AbandonDownloadClaim();
    EXPECT_EQ(g_bDownloading, 0);
    // No window, no fetch, no claim left behind.
    EXPECT_FALSE(StartDownloadThread(nullptr));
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
        record.clear();
        Fetch(name);
        EXPECT_EQ(Texts(record), (std::vector<std::string>{"0%", "100%"}));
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

TEST(CacheFile, OrdinaryNamesStayAndDangerousOnesGetReversibleNamesOfTheirOwn) {
    struct Case {
        std::string name, file;
    };
    const Case cases[] = {
        {"小星星", "小星星"},
        {"ABC Song", "ABC Song"},
        {"Tom's \"Day\"", "Tom's \"Day\""},
        {"a\\b", "a\\b"},
        {"100%", "100%"},
        {"%2E%2E", "%2E%2E"},
        {"a.b", "a.b"},
        {"..", ".%2E%2E"},
        {".", ".%2E"},
        {"", "."},
        {"../x", ".%2E%2E%2Fx"},
        {".hidden", ".%2Ehidden"},
        {"a/b", ".a%2Fb"},
        {"/abs", ".%2Fabs"},
        {std::string("a\0b", 3), ".a%00b"},
        {"小/星", ".小%2F星"},
        {"\xB0", ".%B0"},
        {"ab\xB0/%", ".ab%B0%2F%25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CacheFileName(c.name), c.file) << c.name;
        EXPECT_EQ(CacheFilePath("/cache", c.name), "/cache/" + c.file + ".swf") << c.name;
        EXPECT_EQ(TitleOfCacheFileName(c.file), c.name) << c.name;
    }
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
        {200, 5120, true, V::KeepBody},
        {206, 100000, true, V::KeepBody},
        {200, 5119, true, V::UsePlaceholder},
        {200, 0, false, V::UsePlaceholder},
        {404, 100000, true, V::UsePlaceholder},
        {410, 10, false, V::UsePlaceholder},
        {403, 100, false, V::UsePlaceholder},
        {200, 5120, false, V::Fail},
        {403, 5120, true, V::Fail},
        {500, 10, false, V::Fail},
        {503, 100000, true, V::Fail},
        {408, 10, false, V::Fail},
        {429, 10, false, V::Fail},
        {0, 10, false, V::Fail},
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
