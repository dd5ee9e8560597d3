// Favourites and play history written by the player panel, on a real
// encrypted catalogue.
#include "player/Favourites.h"

#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "tests/support/CatalogueFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fixture on a small catalogue that already has two favourites, file 4 stamped 2020 and file 2
// stamped 2021. Every message box the code shows goes to a hook instead of the screen.
class FavouritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook records each call and answers IDOK at once, so no test waits on a real box. It
        // also reads file 4's favourite count at the moment the box is shown.
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
            boxes.push_back(call);
            // The re-stamp waits for the box: nothing is written while it is open.
            countWhileBoxOpen = Count("SELECT f_Clicks FROM T_Rezodi_Favorites WHERE f_FileID=4");
            return platform::IDOK;
        });
    }
    // The hook's lambda captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { platform::SetMessageBoxHook({}); }

    // An integer read with a plain query (the first column of the last row), -1 for none.
    int Count(const std::string& sql) { return catalogue.IntOf(sql); }
    // The title is matched exactly against f_ProgramName in the file list, giving that title's
    // play count, or -1 when no row matches.
    int Clicks(const std::string& title) {
        return Count("SELECT f_Clicks FROM T_Rezodi_FileList WHERE f_ProgramName='" + title + "'");
    }

    // Each favourite line is file id, stamp and count. The count starts at 0 here, which the
    // re-stamp test relies on.
    testsupport::CatalogueFixture catalogue{testsupport::SmallCatalogueSource() +
                                            "favourite: 4 | 2020-01-01 00:00:00 | 0 | \n"
                                            "favourite: 2 | 2021-01-01 00:00:00 | 0 | \n"};
    QWidget panel;
    std::vector<platform::MessageBoxCall> boxes;
    // -2 means the hook never ran, which Count's -1 for "no row" cannot be mistaken for.
    int countWhileBoxOpen = -2;
};

// A new title gets a favourite row with count 0 and a plain "collected" box with no owner. A title
// already favourited gets an information box, and only then its count and stamp change.
TEST_F(FavouritesTest, FirstTimeAddsWithCountZeroAndAgainRestampsAfterTheBox) {
    favourites::Add(catalogue.Catalogue(), &panel, "小星星");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "哇哇，成功为宝宝收藏“小星星”咯！");
    EXPECT_EQ(boxes[0].title, "Lalora");
    EXPECT_EQ(boxes[0].flags, unsigned(platform::MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(Count("SELECT f_Clicks FROM T_Rezodi_Favorites WHERE f_FileID=1"), 0);

    // 小红帽 was favourited long ago: favouriting it again moves it to the top.
    favourites::Add(catalogue.Catalogue(), &panel, "小红帽");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "您已经为宝宝收藏过“小红帽”咯！");
    EXPECT_EQ(boxes[1].flags, unsigned(platform::MB_ICONINFORMATION));
    // Still 0 while the box was open, so the write comes after the box closes.
    EXPECT_EQ(countWhileBoxOpen, 0);
    EXPECT_EQ(Count("SELECT f_Clicks FROM T_Rezodi_Favorites WHERE f_FileID=4"), 1);
    // Count returns the last row, so in ascending stamp order this is the newest. File 4 was
    // re-stamped now, so it sorts after file 2's 2021 stamp.
    EXPECT_EQ(Count("SELECT f_FileID FROM V_Rezodi_Favorites WHERE f_FileID IN (2, 4) "
                    "ORDER BY f_FavTime ASC"),
              4);
}

// An empty title and a title missing from the catalogue each give exactly one failure box naming
// the title, and nothing is added.
TEST_F(FavouritesTest, FailuresSayWhatWasNotSaved) {
    const struct {
        const char* title;
        const char* text;
    } cases[] = {
        {"", "555~~~，为宝宝收藏“”没有成功哦！"},  // no movie played yet
        {"不在目录里", "555~~~，为宝宝收藏“不在目录里”没有成功哦！"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        favourites::Add(catalogue.Catalogue(), &panel, c.title);
        ASSERT_EQ(boxes.size(), 1u) << c.title;
        EXPECT_EQ(boxes[0].text, c.text);
    }
    // The fixture's two rows and no more.
    EXPECT_EQ(Count("SELECT count(*) FROM T_Rezodi_Favorites"), 2);
}

// Each play adds one to the file list's count. The history keeps a single row for file 1, whose
// count ends at 2 after three plays.
TEST_F(FavouritesTest, ThreeStartsCountThreeTimesAndLeaveHistoryCountTwo) {
    const int before = Clicks("小星星");
    for (int i = 0; i < 3; ++i)
        favourites::RecordPlay(catalogue.Catalogue(), &panel, "小星星");
    EXPECT_EQ(Clicks("小星星"), before + 3);
    EXPECT_EQ(Count("SELECT f_Clicks FROM T_Rezodi_Played WHERE f_FileID=1"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM T_Rezodi_Played"), 1);
    // A successful play shows no box.
    EXPECT_TRUE(boxes.empty());
}

// Quotes, LIKE wildcards and look-alike names find exactly their own row.
TEST_F(FavouritesTest, NamesWithQuotesAndWildcardsFindTheirOwnTitle) {
    // Each case holds a title, the file id it must match, and a look-alike title that a LIKE
    // pattern built from the title's % or _ would also match.
    const struct {
        const char* title;
        int fileId;
        const char* lookAlike;
    } cases[] = {
        {"Tom's Day", 5, nullptr},
        {"100% 快乐", 6, "1000 快乐"},
        {"a_b", 8, "axb"},
    };
    for (const auto& c : cases) {
        // Read before the play, so it can be shown the look-alike's count is left alone.
        const int lookAlikeBefore = c.lookAlike ? Clicks(c.lookAlike) : 0;
        favourites::RecordPlay(catalogue.Catalogue(), &panel, c.title);
        // The history row for exactly this file id appears, with count 0 after its first play.
        EXPECT_EQ(Count("SELECT f_Clicks FROM T_Rezodi_Played WHERE f_FileID=" +
                        std::to_string(c.fileId)),
                  0)
            << c.title;
        if (c.lookAlike) {
            EXPECT_EQ(Clicks(c.lookAlike), lookAlikeBefore) << c.title;
        }
        boxes.clear();
        favourites::Add(catalogue.Catalogue(), &panel, c.title);
        ASSERT_EQ(boxes.size(), 1u);
        // The first-time "collected" icon shows the title found its own catalogue row and did not
        // fail.
        EXPECT_EQ(boxes[0].flags, unsigned(platform::MB_ICONEXCLAMATION)) << c.title;
    }
}

TEST_F(FavouritesTest, AMissingCatalogueShowsCode1002AndChangesNothing) {
    // With the file moved away, both calls find no catalogue. It is moved back before the final
    // check.
    std::filesystem::rename(catalogue.File(), catalogue.File().string() + ".away");
    favourites::RecordPlay(catalogue.Catalogue(), &panel, "小星星");
    favourites::Add(catalogue.Catalogue(), &panel, "小星星");
    // Each call shows one error box. It differs from the success boxes in three ways: the
    // "Vantri.Lalora" title, the panel as owner, and the hand icon.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, res::Code1002Text());
        EXPECT_EQ(box.title, "Vantri.Lalora");
        EXPECT_EQ(box.owner, &panel);
        EXPECT_EQ(box.flags, unsigned(platform::MB_ICONHAND));
    }
    std::filesystem::rename(catalogue.File().string() + ".away", catalogue.File());
    // Read after the file is restored, this shows the failed play wrote no history.
    EXPECT_EQ(Count("SELECT count(*) FROM T_Rezodi_Played"), 0);
}

}  // namespace
