// The cache page over a real cache folder: what it measures, a cap chosen,
// saved to "Parents.dat" and kept by the keeper at once, and clearing behind
// its question.
#include "ViewTestSupport.h"

#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "settings/parents/CachePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>

namespace fs = std::filesystem;
using parents::CachePage;

namespace {

// Sizes below are whole multiples of 1024 × 1024 bytes. For example, 300 * kMiB is 314,572,800
// bytes, and the page shows it as "300 MB", so the page counts in 1024-based units.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Literals here are GBK, as everywhere in the program.
QString U(const char* gbk) {
    // Turns the GBK literal into a QString, so that each expectation compares with the text the
    // page shows.
    return platform::GbkToQString(gbk);
}

// A title file of `size` bytes (sparse: no disk is used) played `hoursAgo`.
void PutTitle(const fs::path& folder, const char* title, std::uint64_t size, int hoursAgo) {
    // Builds the name with CacheFilePath, the same function used to find a title's file. It goes
    // through the GBK form of the folder and converts back to std::filesystem, so the keeper's own
    // lookup would reach this file.
    const fs::path path = platform::FsPath(CacheFilePath(platform::GbkPath(folder), title));
    // resize_file needs an existing file, so one byte is written first. The temporary stream
    // closes at the end of this statement, before the resize.
    std::ofstream(path).put('F');
    fs::resize_file(path, size);
    // Backdates the last write time by hoursAgo. The test titles get 30, 20 and 10 hours, and the
    // "least recently played" order and the eviction order both follow these times.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
}

// The fixture is a cache folder holding three 300 MiB titles and one file that is not a title. Its
// keeper's free-space function always answers 3 GiB.
class CachePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_folder);
        // The three titles total 900 MiB. That fits under the default 2 GB cap, so nothing is
        // evicted at the start, but it exceeds 512 MiB.
        PutTitle(m_folder, "两只老虎", 300 * kMiB, 30);
        PutTitle(m_folder, "小星星", 300 * kMiB, 20);
        PutTitle(m_folder, "龟兔赛跑", 300 * kMiB, 10);
        // This file is not a title file. The cap and clearing tests check that it survives.
        testsupport::WriteFile(m_folder / "notes.txt", "not a title");
        // The folder is given to the keeper only after the files exist.
        m_cache.SetFolder(platform::GbkPath(m_folder));
    }
    // Clears the message-box hook. A hook that captures a test's locals must not outlive that
    // test.
    void TearDown() override { platform::SetMessageBoxHook({}); }

    // Lists the titles as the keeper's Entries report them, which is not the same as a raw
    // directory listing.
    std::vector<std::string> TitlesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : m_cache.Entries())
            names.push_back(entry.title);
        return names;
    }

    // Members are initialised in declaration order. m_home must come before m_folder, because
    // m_folder is built from m_home.Path().
    viewtest::DataHome m_home;
    fs::path m_folder = m_home.Path() / "cache";
    // The keeper starts with an empty folder; SetUp sets the folder. The function returns 3 × 1024
    // MiB, which the page shows as "3 GB".
    CacheKeeper m_cache{
        {}, [](const std::string&) { return std::optional<std::uint64_t>(3ULL * 1024 * kMiB); }};
};

// The page's looks at the folder run off the GUI thread: until they are back.
bool Settled(const CachePage& page) {
    // WaitFor polls until the page's off-thread look has returned. A false result, which the
    // callers ASSERT against, means the look never finished.
    return testsupport::WaitFor([&] { return !page.Looking(); });
}

}  // namespace

TEST_F(CachePageTest, ShowsSizeCountFreeSpaceAndTheTitlesLeastRecentlyPlayedFirst) {
    CachePage page(m_home.Store(), m_cache);
    // Settled is checked before any label is read, because the labels fill in only after the look
    // returns.
    ASSERT_TRUE(Settled(page));
    viewtest::ShowAndShoot(page, "cache");
    EXPECT_EQ(page.findChild<QLabel*>("cacheSummary")->text(), U("已缓存 3 个节目，共 900 MB"));
    EXPECT_EQ(page.findChild<QLabel*>("cacheFree")->text(), U("磁盘还剩 3 GB"));
    auto* titles = page.findChild<QTableWidget*>("cacheTitles");
    ASSERT_EQ(titles->rowCount(), 3);
    EXPECT_EQ(titles->item(0, 0)->text(), U("两只老虎"));
    EXPECT_EQ(titles->item(0, 1)->text(), U("300 MB"));
    EXPECT_EQ(titles->item(2, 0)->text(), U("龟兔赛跑"));
    auto* cap = page.findChild<QComboBox*>("cacheCap");
    EXPECT_EQ(cap->currentText(), U("2 GB"));  // the default
    EXPECT_EQ(cap->itemText(0), U("不限"));
    // Every enabled button or combo box must carry an accessible name. A failure names the object
    // and its class.
    for (QWidget* control : page.findChildren<QWidget*>()) {
        const bool pressable =
            (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control)) &&
            control->isEnabled();
        EXPECT_FALSE(pressable && control->accessibleName().isEmpty())
            << control->objectName().toStdString() << " " << control->metaObject()->className();
    }
}

TEST_F(CachePageTest, ChosenCapIsSavedAppliedAndKeptAtOnce) {
    CachePage page(m_home.Store(), m_cache);
    auto* cap = page.findChild<QComboBox*>("cacheCap");
    // "512 MB" is plain ASCII, so it reads the same whether taken as GBK or as UTF-8.
    const int index = cap->findText("512 MB");
    ASSERT_GE(index, 0);
    // Lets the opening look finish, so that it cannot race with the choice that follows.
    ASSERT_TRUE(Settled(page));
    cap->setCurrentIndex(index);
    // In Qt, setCurrentIndex does not emit activated. The test emits it by hand so the page reacts
    // as if a parent had chosen the entry.
    emit cap->activated(index);
    ASSERT_TRUE(Settled(page));

    EXPECT_EQ(m_home.Store().Settings().cacheCapBytes, static_cast<std::int64_t>(512 * kMiB));
    EXPECT_TRUE(m_home.Store().OnDisk());
    EXPECT_EQ(m_cache.Cap(), 512 * kMiB);
    // The two least recently played went; the rest fits.
    EXPECT_EQ(TitlesLeft(), std::vector<std::string>{"龟兔赛跑"});
    EXPECT_TRUE(fs::exists(m_folder / "notes.txt"));
    EXPECT_EQ(page.findChild<QLabel*>("cacheSummary")->text(), U("已缓存 1 个节目，共 300 MB"));

    // No limit again; a page opened later shows the choice.
    cap->setCurrentIndex(0);
    // Index 0 is the no-limit entry. The store and keeper checks that follow run without waiting,
    // so the save and the new cap happen synchronously.
    emit cap->activated(0);
    EXPECT_EQ(m_home.Store().Settings().cacheCapBytes, store::ViewSettings::kNoCacheCap);
    EXPECT_EQ(m_cache.Cap(), CacheKeeper::kNoCap);
    // A fresh page reads the cap back from the store, not from the first page.
    CachePage again(m_home.Store(), m_cache);
    EXPECT_EQ(again.findChild<QComboBox*>("cacheCap")->currentText(), U("不限"));
}

TEST_F(CachePageTest, ClearingAsksFirstAndRemovesOnlyTitlesOnYes) {
    CachePage page(m_home.Store(), m_cache);
    ASSERT_TRUE(Settled(page));
    std::vector<platform::MessageBoxCall> asked;
    // The hook captures answer by reference, so changing answer later changes the hook's reply.
    int answer = platform::IDNO;
    platform::SetMessageBoxHook([&](const platform::MessageBoxCall& call) {
        asked.push_back(call);
        return answer;
    });
    auto* clear = page.findChild<QPushButton*>("cacheClear");
    ASSERT_TRUE(clear);
    clear->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(platform::GbkToQString(asked[0].title), U("清空缓存"));
    // The low four bits of flags hold the button set, and that set must be Yes/No.
    EXPECT_EQ(asked[0].flags & 0xF, platform::MB_YESNO);
    // Answering No starts no clearing and leaves all three titles in place.
    EXPECT_FALSE(page.Clearing());
    EXPECT_EQ(TitlesLeft().size(), 3u);

    answer = platform::IDYES;
    clear->click();
    ASSERT_EQ(asked.size(), 2u);
    // Clearing runs in the background. The test waits first for it to end and then for the look
    // that follows it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !page.Clearing(); }));
    ASSERT_TRUE(Settled(page));
    EXPECT_TRUE(TitlesLeft().empty());
    EXPECT_TRUE(fs::exists(m_folder / "notes.txt"));
    EXPECT_EQ(page.findChild<QLabel*>("cacheStatus")->text(), U("已删除 3 个文件"));
    EXPECT_EQ(page.findChild<QLabel*>("cacheSummary")->text(), U("已缓存 0 个节目，共 0 B"));
    // With nothing cached, the Clear button is disabled.
    EXPECT_FALSE(clear->isEnabled());
}

TEST(CachePageSizes, SizesReadAsAParentWould) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Units are 1024-based. Whole values drop the decimal, and halves keep one place: 1536 KiB
    // gives "1.5 MB" and 2560 MiB gives "2.5 GB". Anything under 1 KiB stays in bytes.
    for (const Case& c : std::vector<Case>{{0, "0 B"},
                                           {800, "800 B"},
                                           {12 * 1024, "12 KB"},
                                           {1536 * 1024, "1.5 MB"},
                                           {512 * kMiB, "512 MB"},
                                           {2048 * kMiB, "2 GB"},
                                           {2560 * kMiB, "2.5 GB"},
                                           {10240 * kMiB, "10 GB"}})
        EXPECT_EQ(parents::SizeText(c.bytes), U(c.text)) << c.bytes;
}

// The page never measures the folder on the GUI thread: a fetch's eviction may
// hold the keeper, and thousands of titles take a while.
TEST_F(CachePageTest, LooksAndRemovalsRunOffTheGuiThread) {
    // These counters are atomic because the free-space function is called from worker threads.
    std::atomic<int> onGui{0}, looks{0};
    const QThread* gui = QThread::currentThread();
    // A second keeper over the same folder counts every call to its free-space function, and how
    // many of those calls came from the GUI thread.
    CacheKeeper keeper(m_cache.Folder(), [&](const std::string&) -> std::optional<std::uint64_t> {
        ++looks;
        onGui += QThread::currentThread() == gui ? 1 : 0;
        return 3ULL * 1024 * kMiB;
    });
    // A leftover partial download, backdated by an hour. The leftovers button is expected to
    // remove it while leaving the titles alone.
    testsupport::WriteFile(m_folder / "half.tmp", "FWS");
    fs::last_write_time(m_folder / "half.tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    CachePage page(m_home.Store(), keeper);
    ASSERT_TRUE(Settled(page));
    auto* leftovers = page.findChild<QPushButton*>("cacheLeftovers");
    ASSERT_TRUE(leftovers);
    leftovers->click();
    ASSERT_TRUE(Settled(page));
    EXPECT_FALSE(fs::exists(m_folder / "half.tmp"));
    EXPECT_EQ(page.findChild<QLabel*>("cacheStatus")->text(), U("已清理 1 个未完成的下载"));
    EXPECT_EQ(TitlesLeft().size(), 3u);
    // There are at least two looks: one when the page opens and one after the leftovers are
    // removed.
    EXPECT_GE(looks, 2);
    EXPECT_EQ(onGui, 0);
}
