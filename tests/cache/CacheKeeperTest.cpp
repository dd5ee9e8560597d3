// The cache keeper on real folders with real files: what it counts, which
// titles an eviction removes, what it never touches (links, other files,
// anything outside the folder), the leftovers of dead fetches, and the
// refusal of a fetch on a full disk through a free-space source of the test's.
#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

// A file of `size` bytes whose modification time is `age` ago.
void WriteAged(const fs::path& path, std::size_t size, std::chrono::seconds age) {
    // The keeper reads the modification time as the time last played, so setting it back ages the
    // title.
    WriteFile(path, std::string(size, 'x'));
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Lists the names directly in the folder, links and subfolders included, without going into
// subfolders.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A cache folder "cache" inside a scratch folder, with room beside it for
// files that are not the cache's.
class CacheKeeperTest : public ::testing::Test {
protected:
    // The cache is a subfolder of the scratch folder; Outside is the scratch folder itself, the
    // cache's parent.
    CacheKeeperTest() { fs::create_directory(Cache()); }
    fs::path Cache() const { return m_scratch.Path() / "cache"; }
    fs::path Outside() const { return m_scratch.Path(); }
    // String form without a trailing separator, so the tests add "/" before file names themselves.
    std::string CacheFolder() const { return m_scratch.ProgramPath() + "cache"; }

private:
    ScratchDir m_scratch;
};

// Only the three regular .swf files count: 3000 + 2000 + 1000 = 6000 bytes. The .tmp, the .txt,
// the folder named .swf and the link to a 7000-byte file outside are all left out.
TEST_F(CacheKeeperTest, CountsTheTitlesOnlyAndListsThemLeastRecentlyPlayedFirst) {
    WriteAged(platform::FsPath(CacheFilePath(CacheFolder(), "小星星")), 3000,
              std::chrono::hours(1));
    WriteAged(Cache() / "ABC Song.swf", 2000, std::chrono::hours(3));
    // Stored under its escaped name, and listed back under the title "../up".
    WriteAged(Cache() / (CacheFileName("../up") + ".swf"), 1000, std::chrono::hours(2));
    WriteAged(Cache() / "half.tmp", 500, std::chrono::hours(2));
    WriteFile(Cache() / "notes.txt", "the tester's own");
    fs::create_directory(Cache() / "folder.swf");
    WriteFile(Outside() / "outside.swf", std::string(7000, 'o'));
    fs::create_symlink(Outside() / "outside.swf", Cache() / "link.swf");

    const CacheKeeper keeper(CacheFolder());
    EXPECT_EQ(keeper.Size(), 6000u);
    EXPECT_EQ(keeper.Count(), 3);
    // Oldest first by modification time: ABC Song at 3 h, ../up at 2 h, 小星星 at 1 h.
    const auto entries = keeper.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "ABC Song");
    EXPECT_EQ(entries[0].size, 2000u);
    EXPECT_EQ(entries[1].title, "../up");
    EXPECT_EQ(entries[2].title, "小星星");
    const auto twoHoursAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
    // lastPlayed comes from the modification time and must be within 5 s of two hours ago.
    EXPECT_LE(std::abs(entries[1].lastPlayed.secsTo(twoHoursAgo)), 5);
}

TEST_F(CacheKeeperTest, EvictionRemovesTheLeastRecentlyPlayedUntilTheTitlesFit) {
    // Titles a (oldest) … e (newest), 1000 bytes each but c with 3000.
    struct Case {
        const char* what;
        std::uint64_t cap;
        const char* keep;     // the title just stored
        const char* playing;  // "" for none
        std::set<std::string> left;
    };
    // The five titles total 7000 bytes. At cap 4000, a goes (6000), then b (5000), then c (2000),
    // and d and e fit. With a playing, b and c go and 3000 fits. At cap 100 with b playing and e
    // kept, a, c and d go, and the 2000 bytes left stay over the cap.
    const Case cases[] = {
        {"under the cap: nothing goes", 8000, "e", "", {"a", "b", "c", "d", "e"}},
        {"exactly the cap: nothing goes", 7000, "e", "", {"a", "b", "c", "d", "e"}},
        {"one byte over: the oldest goes", 6999, "e", "", {"b", "c", "d", "e"}},
        {"the oldest first, until it fits", 4000, "e", "", {"d", "e"}},
        {"the one playing stays", 4000, "e", "a", {"a", "d", "e"}},
        {"the one just stored stays though oldest", 4000, "a", "", {"a", "d", "e"}},
        {"a cap below one title leaves the kept ones", 100, "e", "b", {"b", "e"}},
        {"no cap: nothing goes", CacheKeeper::kNoCap, "e", "", {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const std::string names = "abcde";
        for (std::size_t i = 0; i < names.size(); ++i)
            WriteAged(scratch.Path() / (names.substr(i, 1) + ".swf"), names[i] == 'c' ? 3000 : 1000,
                      std::chrono::hours(10 - i));
        CacheKeeper keeper(scratch.ProgramPath());
        keeper.SetCap(c.cap);
        // Playing marks the title as played now; its age stays in the table's
        // order for the others.
        if (*c.playing) {
            // The time is put back after Played, so the playing title is spared for being the one
            // playing, not for having become the newest.
            const auto age =
                fs::last_write_time(scratch.Path() / (std::string(c.playing) + ".swf"));
            keeper.Played(scratch.ProgramPath() + c.playing + ".swf");
            fs::last_write_time(scratch.Path() / (std::string(c.playing) + ".swf"), age);
        }
        // The path of the title just stored is spared like the one playing.
        keeper.EvictToCap(scratch.ProgramPath() + c.keep + ".swf");
        std::set<std::string> left;
        for (const auto& entry : keeper.Entries())
            left.insert(entry.title);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST_F(CacheKeeperTest, PlayingATitleMakesItTheLastToGo) {
    WriteAged(Cache() / "old.swf", 1000, std::chrono::hours(5));
    WriteAged(Cache() / "mid.swf", 1000, std::chrono::hours(4));
    WriteAged(Cache() / "new.swf", 1000, std::chrono::hours(3));
    CacheKeeper keeper(CacheFolder());
    // Played marks old as played now, and playing new then releases old from being the one
    // playing. mid is now the oldest, and at cap 2000 one removal from the 3000 bytes takes it.
    keeper.Played(CacheFolder() + "/old.swf");
    keeper.Played(CacheFolder() + "/new.swf");  // "old" is no longer the one playing
    keeper.SetCap(2000);
    EXPECT_EQ(keeper.EvictToCap(), 1);
    EXPECT_EQ(FileNames(Cache()), (std::set<std::string>{"old.swf", "new.swf"}));
}

TEST_F(CacheKeeperTest, ClearRemovesEveryTitleButTheOnePlayingAndNothingElse) {
    WriteAged(Cache() / "a.swf", 1000, std::chrono::hours(1));
    WriteAged(Cache() / "b.swf", 1000, std::chrono::hours(1));
    WriteAged(Cache() / "dead.tmp", 1000, std::chrono::hours(1));
    WriteAged(Cache() / "writing.tmp", 1000, std::chrono::seconds(1));
    WriteFile(Cache() / "notes.txt", "keep");
    CacheKeeper keeper(CacheFolder());
    keeper.Played(CacheFolder() + "/b.swf");
    // Two files go, a.swf and the hour-old dead.tmp. writing.tmp is one second old, as a fetch
    // still writing would be, so it stays along with the playing b and the notes.
    EXPECT_EQ(keeper.Clear(), 2);
    EXPECT_EQ(FileNames(Cache()), (std::set<std::string>{"b.swf", "writing.tmp", "notes.txt"}));
    EXPECT_EQ(keeper.Count(), 1);
}

TEST_F(CacheKeeperTest, LeftoversGoByAgeAndTitlesStay) {
    WriteAged(Cache() / "yesterday.tmp", 100, std::chrono::hours(25));
    WriteAged(Cache() / "an hour ago.tmp", 100, std::chrono::hours(1));
    WriteAged(Cache() / "title.swf", 100, std::chrono::hours(48));
    CacheKeeper keeper(CacheFolder());
    // The start-up age lies between 1 h and 25 h, so only yesterday's leftover goes. The .swf
    // never goes as a leftover, even at 48 h.
    EXPECT_EQ(keeper.RemoveLeftovers(CacheKeeper::kLeftoverAgeAtStart), 1);
    EXPECT_EQ(FileNames(Cache()), (std::set<std::string>{"an hour ago.tmp", "title.swf"}));
    // The writing-idle age is under an hour, so the second leftover now goes too.
    EXPECT_EQ(keeper.RemoveLeftovers(CacheKeeper::kWritingIdle), 1);
    EXPECT_EQ(FileNames(Cache()), (std::set<std::string>{"title.swf"}));
}

TEST_F(CacheKeeperTest, NoLinkLeadsOutOfTheFolder) {
    // The tester's own files, reached from the cache by links of every kind.
    const fs::path own = Outside() / "own";
    fs::create_directory(own);
    WriteAged(own / "precious.swf", 1000, std::chrono::hours(100));
    WriteAged(own / "precious.tmp", 1000, std::chrono::hours(100));
    // Three links into the tester's folder: a folder link and a file link named as titles, and a
    // file link named as a leftover.
    fs::create_directory_symlink(own, Cache() / "folder-link.swf");
    fs::create_symlink(own / "precious.swf", Cache() / "file-link.swf");
    fs::create_symlink(own / "precious.tmp", Cache() / "file-link.tmp");
    WriteAged(Cache() / "title.swf", 1000, std::chrono::hours(1));

    CacheKeeper keeper(CacheFolder());
    keeper.SetCap(1);
    keeper.Played(CacheFolder() + "/file-link.swf");  // a link is not marked through either
    // Only title.swf counts; none of the links does.
    EXPECT_EQ(keeper.Count(), 1);
    EXPECT_EQ(keeper.Size(), 1000u);
    keeper.EvictToCap();
    keeper.Clear();
    // Every removal is run, leftovers at age zero. The links stay, and nothing they point at is
    // removed.
    keeper.RemoveLeftovers(std::chrono::seconds(0));
    EXPECT_EQ(FileNames(Cache()),
              (std::set<std::string>{"folder-link.swf", "file-link.swf", "file-link.tmp"}));
    EXPECT_EQ(FileNames(own), (std::set<std::string>{"precious.swf", "precious.tmp"}));
    // The target's time is still about 100 h back, so Played did not touch it through the link.
    EXPECT_GT(fs::file_time_type::clock::now() - fs::last_write_time(own / "precious.swf"),
              std::chrono::hours(99));
}

TEST_F(CacheKeeperTest, ACacheFolderThatIsALinkIsLeftAlone) {
    const fs::path own = Outside() / "own";
    fs::create_directory(own);
    WriteAged(own / "precious.swf", 1000, std::chrono::hours(100));
    WriteAged(own / "precious.tmp", 1000, std::chrono::hours(100));
    // Both a folder of the tester's and the root are tried as link targets; a keeper on a linked
    // cache folder counts and removes nothing.
    for (const fs::path& target : {own, fs::path("/")}) {
        const fs::path link = Outside() / "cache-link";
        // The link from the previous pass is removed so that the new one can be made.
        fs::remove(link);
        fs::create_directory_symlink(target, link);
        CacheKeeper keeper(Outside().string() + "/cache-link");
        keeper.SetCap(1);
        EXPECT_EQ(keeper.Count(), 0) << target;
        EXPECT_EQ(keeper.EvictToCap(), 0) << target;
        EXPECT_EQ(keeper.Clear(), 0) << target;
        EXPECT_EQ(keeper.RemoveLeftovers(std::chrono::seconds(0)), 0) << target;
    }
    EXPECT_EQ(FileNames(own), (std::set<std::string>{"precious.swf", "precious.tmp"}));
}

TEST_F(CacheKeeperTest, TitlesWithNamesThatEscapeStayInsideAndGoWhenCleared) {
    // Neighbours the escaping names would reach if they were used as they are.
    WriteFile(Outside() / "x.swf", "outside");
    WriteFile(Outside() / "cache.swf", "outside");
    fs::create_directory(Cache() / "a");
    WriteFile(Cache() / "a" / "b.swf", "sub");
    // Used as they are, these names would point outside the cache, into its subfolder, or to a
    // hidden name. Escaped, each one lands as a file directly in the cache.
    const std::vector<std::string> titles = {"../x",          "..",      "/etc/passwd", "a/b",
                                             "Tom's \"Day\"", ".hidden", "../../cache"};
    for (const std::string& title : titles)
        WriteFile(platform::FsPath(CacheFilePath(CacheFolder(), title)), std::string(100, 't'));
    CacheKeeper keeper(CacheFolder());
    std::set<std::string> listed;
    for (const auto& entry : keeper.Entries())
        listed.insert(entry.title);
    // Every title lists back exactly as it was written.
    EXPECT_EQ(listed, std::set<std::string>(titles.begin(), titles.end()));
    EXPECT_EQ(keeper.Clear(), static_cast<int>(titles.size()));
    // Clear removes the seven titles and leaves the subfolder a, whose file it does not reach; the
    // neighbours outside keep their bytes.
    EXPECT_EQ(FileNames(Cache()), (std::set<std::string>{"a"}));
    EXPECT_EQ(ReadFile(Outside() / "x.swf"), "outside");
    EXPECT_EQ(ReadFile(Outside() / "cache.swf"), "outside");
    EXPECT_EQ(ReadFile(Cache() / "a" / "b.swf"), "sub");
}

TEST_F(CacheKeeperTest, AFolderThatCannotBeUsedCountsNothingAndRemovesNothing) {
    WriteFile(Outside() / "plain-file", "not a folder");
    fs::create_directory(Outside() / "locked");
    WriteAged(Outside() / "locked" / "t.swf", 100, std::chrono::hours(1));
    // Read and execute without write: the folder can be listed, but its files cannot be removed
    // except by root, whom permissions do not stop.
    fs::permissions(Outside() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = geteuid() == 0;
    // No folder, a missing folder and a plain file: in each case the keeper counts nothing and
    // removes nothing.
    for (const std::string& folder :
         {std::string(), Outside().string() + "/missing", Outside().string() + "/plain-file"}) {
        CacheKeeper keeper(folder);
        keeper.SetCap(1);
        EXPECT_EQ(keeper.Count(), 0) << folder;
        EXPECT_EQ(keeper.Size(), 0u) << folder;
        EXPECT_EQ(keeper.EvictToCap(), 0) << folder;
        EXPECT_EQ(keeper.Clear(), 0) << folder;
    }
    CacheKeeper locked(Outside().string() + "/locked");
    locked.SetCap(1);
    // Listing still works, so the folder's one title counts.
    EXPECT_EQ(locked.Count(), 1);
    EXPECT_EQ(locked.EvictToCap(), root ? 1 : 0);
    // Write permission comes back so the scratch folder can be deleted.
    fs::permissions(Outside() / "locked", fs::perms::owner_all);
}

TEST_F(CacheKeeperTest, AFetchIsRefusedOnlyWhenTheDiskIsKnownToBeNearlyFull) {
    struct Case {
        std::optional<std::uint64_t> free;
        bool room;
    };
    // Unknown free space lets the fetch go. It is refused only for a known figure below the
    // margin, and the margin itself is enough; 1 << 40 is a tebibyte.
    const Case cases[] = {
        {std::nullopt, true},
        {0, false},
        {CacheKeeper::kFreeSpaceMargin - 1, false},
        {CacheKeeper::kFreeSpaceMargin, true},
        {std::uint64_t(1) << 40, true},
    };
    for (const Case& c : cases) {
        std::string asked;
        // The free-space source is asked with the keeper's folder, which is checked below.
        CacheKeeper keeper(CacheFolder(), [&](const std::string& folder) {
            asked = folder;
            return c.free;
        });
        EXPECT_EQ(keeper.FreeSpace(), c.free);
        EXPECT_EQ(keeper.HasRoomForFetch(), c.room) << c.free.value_or(-1);
        EXPECT_EQ(asked, CacheFolder());
    }
    // The disk's own answer for a real folder, none for a missing one.
    EXPECT_TRUE(CacheKeeper(CacheFolder()).FreeSpace().has_value());
    EXPECT_FALSE(CacheKeeper(CacheFolder() + "/missing").FreeSpace().has_value());
}

TEST_F(CacheKeeperTest, RemovalsRacingEachOtherRemoveEachFileOnce) {
    constexpr int kTitles = 300;
    for (int i = 0; i < kTitles; ++i)
        WriteAged(Cache() / ("t" + std::to_string(i) + ".swf"), 10, std::chrono::hours(1));
    CacheKeeper first(CacheFolder());
    CacheKeeper second(CacheFolder());  // another keeper on the same folder (another instance)
    // A cap of 1 makes the first keeper's eviction remove every title, since none is playing; the
    // second keeper's Clear needs no cap.
    first.SetCap(1);
    int byFirstClear = 0, byFirstEvict = 0, bySecond = 0;
    std::thread a([&] { byFirstClear = first.Clear(); });
    std::thread b([&] { byFirstEvict = first.EvictToCap(); });
    std::thread c([&] { bySecond = second.Clear(); });
    a.join();
    b.join();
    c.join();
    // The three counts add up to exactly 300 and the folder ends empty, so each file is removed
    // and counted by one call only.
    EXPECT_EQ(byFirstClear + byFirstEvict + bySecond, kTitles);
    EXPECT_TRUE(FileNames(Cache()).empty());
}

}  // namespace
