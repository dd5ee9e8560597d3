// The parents' view of the real program end to end, on a private X display
// with the demo content server and a private copy of the program folder whose
// "Parents.dat" holds two weeks of history, a code and a cache cap: the corner
// opened from the tray menu with the code typed on the keyboard shows the 记录
// page's charts; a fetch past the cap removes exactly the least recently
// played title; the 缓存 page's clean-up removes a leftover ".tmp"; with the
// content server stopped the uncached titles are marked, and the marks go at
// the next category switch once it is back. Observed from outside only.
// Screenshots go to a folder the test prints.
#include "EndToEndSupport.h"

#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The window names are UTF-8 on the X server; the program's literals are GBK.
const char* const kCornerTitle = reinterpret_cast<const char*>(u8"家长中心");
constexpr const char* kCode = "2468";
// Tree 1021 after 听儿歌 (as the end-to-end test knows it): 小星星 is row 1.
constexpr int kSongRows = 15;
constexpr int kTwinkleRow = 1;
// Names as the program and its catalogue hold them (GBK).
const std::string kTwinkle = "小星星";
// Cached before the start, least recently played first.
const std::string kOldest = "两只老虎";
const std::vector<std::string> kCached = {kOldest, "拔萝卜", "小燕子"};
const std::string kLeftover = "小毛驴";
// The 缓存 page's "清理未完成的下载" button, from the corner window's top left
// (the corner is 620 x 560 and lays its pages out the same every time).
const QPoint kCleanUpButton(160, 506);
// Rows of the song tree: 拔萝卜 (cached) and 丢手绢 (never cached).
constexpr int kCachedRow = 3;
constexpr int kUncachedRow = 8;

// The share of pixels of two images of one size that differ clearly.
double Changed(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    long changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                60)
                ++changed;
        }
    return static_cast<double>(changed) / (x.width() * x.height());
}

class ParentsViewEndToEndTest : public ProgramTest {
protected:
    void SetUp() override {
        Begin({.tools = {"Xvfb", "trayer", "xdotool"}, .folder = "lalora-parents-view"});
    }

    void TearDown() override {
        ProgramTest::TearDown();
        restarted.kill();
        restarted.waitForFinished(5000);
    }

    // The content server again on the port `base` names (the program's
    // addresses point there); it ends with the test.
    bool RestartServerAt(const std::string& base) {
        const std::string port = base.substr(base.rfind(':') + 1);
        restarted.setStandardOutputFile(
            QString::fromStdString(Log("contentserver-again.log").string()));
        restarted.setStandardErrorFile(
            QString::fromStdString(Log("contentserver-again.log").string()));
        restarted.start(
            QStringLiteral(LALORA_CONTENTSERVER),
            {"--port", QString::fromStdString(port), "--titles",
             QString::fromStdString(DemoTitles().string()), "--feedback",
             QString::fromStdString((scratch.Path() / "feedback.txt").string()), "--rate", "0"});
        return restarted.waitForStarted(5000) &&
               testsupport::WaitFor(
                   [&] {
                       return testsupport::ReadFile(Log("contentserver-again.log"))
                                  .find("listening on") != std::string::npos;
                   },
                   10s);
    }

    unsigned long Corner() const { return screen->FindWindow(program.Pid(), kCornerTitle); }

    // Two weeks of play, this week's titles (one no longer in the catalogue),
    // a code, and a cap that the cached titles and 小星星 pass by exactly the
    // least recently played one.
    void SeedParents(std::uint64_t cap) {
        const fs::path folder = copy->Folder().parent_path() / "home/.local/share/Lalora";
        fs::create_directories(folder);
        store::ParentsStore parents(folder);
        const QDate today = QDate::currentDate();
        std::vector<store::UsedDelta> days;
        for (int back = 0; back < 14; ++back)
            days.push_back({today.addDays(-back), 600 + (back * 397) % 2400});
        std::vector<store::TitlePlayDelta> titles;
        const char* names[] = {
            "小星星", "两只老虎", "拔萝卜", "小燕子", "找朋友",
            "数鸭子", "小毛驴",   "粉刷匠", "丢手绢", "已经下架的一首很长名字的老歌"};
        for (int i = 0; i < 10; ++i)
            titles.push_back({today, names[i], "儿歌", 1500 - i * 130, 1 + i % 3,
                              QDateTime::currentDateTimeUtc().addSecs(-3600 * i)});
        ASSERT_TRUE(parents.SaveUsage(days, titles, today));
        store::WeekRules rules;
        for (store::DayRules& day : rules.days) {
            day.budgetOn = true;
            day.budgetMinutes = 60;
        }
        ASSERT_TRUE(parents.SaveRules(rules));
        store::ViewSettings settings = parents.Settings();
        settings.cacheCapBytes = static_cast<std::int64_t>(cap);
        ASSERT_TRUE(parents.SaveSettings(settings));
        store::ParentCode code(parents);
        ASSERT_EQ(code.Set(kCode, kCode), store::CodeEntryProblem::None);
    }

    // The titles in the cache, oldest first an hour apart, and a leftover of
    // a fetch that died two hours ago.
    std::uint64_t SeedCache() {
        std::uint64_t bytes = 0;
        int age = static_cast<int>(kCached.size()) + 1;
        for (const std::string& name : kCached) {
            fs::copy_file(DemoTitle(name), copy->CacheFile(name));
            fs::last_write_time(copy->CacheFile(name),
                                fs::file_time_type::clock::now() - std::chrono::hours(age--));
            bytes += fs::file_size(copy->CacheFile(name));
        }
        testsupport::WriteFile(copy->CacheFile(kLeftover, ".tmp"), "FWS half");
        fs::last_write_time(copy->CacheFile(kLeftover, ".tmp"),
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
        return bytes;
    }

    // The titles' files in the cache.
    std::set<std::string> CachedTitles() const {
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(copy->Cache()))
            if (entry.path().extension() == ".swf")
                files.insert(entry.path().filename().string());
        return files;
    }
    // Row `row` of the tree across its whole width (the mark stands at its right end).
    QImage Row(const MainLayout& layout, int row) const {
        const QRect tree = layout.Tree();
        return screen->Grab(QRect(tree.x(),
                                  layout.TreeRow(row).y() - MainLayout::kTreeRowHeight / 2,
                                  tree.width(), MainLayout::kTreeRowHeight));
    }

    QProcess restarted;
};

}  // namespace

TEST_F(ParentsViewEndToEndTest, RecordChartsEvictionCleanUpAndOfflineMarks) {
    const std::uint64_t cached = SeedCache();
    const std::uint64_t cap =
        cached - fs::file_size(copy->CacheFile(kOldest)) + fs::file_size(DemoTitle(kTwinkle));
    SeedParents(cap);

    ASSERT_TRUE(copy->Start(program, Log("program.log")));
    const qint64 pid = program.Pid();
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindow() != 0; }, 30s))
        << "no main window" << ProgramLog();
    const MainLayout layout(screen->Geometry(MainWindow()));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ShownTreeRows(*screen, layout, 10) >= 5; }, 20s))
        << "the home tree stays empty" << ProgramLog();
    // The leftover is younger than a day: the start leaves it.
    EXPECT_TRUE(fs::exists(copy->CacheFile(kLeftover, ".tmp")));

    // 家长中心 from the tray menu, the code typed on the keyboard.
    unsigned long icon = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (icon = x->DockedIconOf(pid)) != 0; }, 20s));
    Click(screen->Geometry(icon).center(), 3);
    ASSERT_TRUE(testsupport::WaitFor([&] { return screen->WindowsOf(pid).size() > 1; }, 20s))
        << "no tray menu" << ProgramLog();
    Key(QStringLiteral("Down Down Return"));  // 设置, 家长中心
    ASSERT_TRUE(testsupport::WaitFor([&] { return Corner() != 0; }, 20s))
        << "no corner" << ProgramLog();
    Focus(Corner());
    Shot("corner-keypad");
    Key(QStringLiteral("2 4 6 8 Return"));
    // The pages: 时间 first; Ctrl+Tab goes on to 记录.
    const QRect corner = screen->Geometry(Corner());
    const QImage keypad = screen->Grab(corner);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return shelltest::Likeness(screen->Grab(corner), keypad) < 0.9; }, 10s))
        << "the code did not open the corner";
    Key(QStringLiteral("ctrl+Tab"));
    testsupport::WaitFor([] { return false; }, 1500ms);  // the charts lay out
    Shot("corner-record");
    Key(QStringLiteral("ctrl+Tab"));
    testsupport::WaitFor([] { return false; }, 1000ms);
    Shot("corner-cache");

    // 清理未完成的下载: the leftover goes, the titles stay.
    Click(corner.topLeft() + kCleanUpButton);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return !fs::exists(copy->CacheFile(kLeftover, ".tmp")); }, 10s))
        << "the leftover stays" << ProgramLog();
    for (const std::string& name : kCached)
        EXPECT_TRUE(fs::exists(copy->CacheFile(name))) << name;
    Shot("corner-cleaned");
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Corner() == 0; }, 10s)) << "the corner stays";

    // 听儿歌, 小星星 fetched past the cap: exactly the least recently played title goes.
    ASSERT_EQ(ShowCategory(*screen, layout, layout.CategorySongs(),
                           std::min(kSongRows, layout.WholeTreeRows()), 10s),
              std::min(kSongRows, layout.WholeTreeRows()));
    ParkPointer();
    const QImage cachedRow = Row(layout, kCachedRow);
    const QImage uncachedRow = Row(layout, kUncachedRow);
    Click(layout.TreeRow(kTwinkleRow));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(copy->CacheFile(kTwinkle)); }, 30s))
        << "the title never arrived" << ProgramLog();
    std::set<std::string> expected;
    for (const std::string& name : {kTwinkle, kCached[1], kCached[2]})
        expected.insert(copy->CacheFile(name).filename().string());
    EXPECT_TRUE(testsupport::WaitFor([&] { return CachedTitles() == expected; }, 10s))
        << CachedTitles().size() << " titles in the cache";
    Shot("evicted");

    // The content server stops: an uncached title finds nobody, and every
    // uncached title is marked; the cached ones are not.
    const std::string base = server->Base();
    server.reset();
    Click(layout.TreeRow(kTwinkleRow + 4));  // 找朋友: not cached
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return Changed(Row(layout, kUncachedRow), uncachedRow) > 0.03; }, 30s))
        << "no marks" << ProgramLog();
    EXPECT_LT(Changed(Row(layout, kCachedRow), cachedRow), 0.005) << "a cached title is marked";
    Shot("offline-marks");
    // A category switch while it is still away keeps them.
    const QPoint stories = layout.TemplateControl(82, 17, 40, 41);
    const int songRows = std::min(kSongRows, layout.WholeTreeRows());
    ShowCategory(*screen, layout, stories, 1, 3s);
    ShowCategory(*screen, layout, layout.CategorySongs(), songRows, 10s);
    testsupport::WaitFor([] { return false; }, 4s);  // the probe answers within its 3 s
    EXPECT_GT(Changed(Row(layout, kUncachedRow), uncachedRow), 0.03)
        << "the marks went while the server was away";
    Shot("offline-after-switch");

    // It is back on the same address: the next category switch takes the marks away.
    ASSERT_TRUE(RestartServerAt(base));
    ShowCategory(*screen, layout, stories, 1, 3s);
    ShowCategory(*screen, layout, layout.CategorySongs(), songRows, 10s);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return Changed(Row(layout, kUncachedRow), uncachedRow) < 0.005; }, 10s))
        << "the marks stay";
    Shot("online-again");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
