// The catalogue's typed queries on a real encrypted catalogue: what each one
// reads, the counting rules of favourites and history, the skin row, and the
// texts each action sends on its one connection.
#include "store/CatalogueSession.h"
#include "store/CatalogueSql.h"

#include "tests/support/CatalogueFixture.h"
#include "tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using store::CatalogueSession;
using testsupport::CatalogueFixture;

namespace {

using Table = std::vector<std::vector<std::string>>;

// Wraps each title's name into a one-column row in list order, so a list of titles compares
// directly with a Table literal.
Table Names(const std::vector<store::TitleEntry>& titles) {
    Table table;
    for (const auto& title : titles)
        table.push_back({title.name});
    return table;
}

// Adds history rows to the small catalogue, plus a second row with the name 小红帽. Of the three
// favourites, titles 4 and 2 belong to the empty user, and title 1 belongs to "someone". Ordered
// by date, latest first, the empty user's favourites are title 2 (2021) and then title 4 (2020).
// Title 3 (played 2020-06) comes before title 7 (played 2020-05).
std::string Source() {
    return testsupport::SmallCatalogueSource() +
           "favourite: 4 | 2020-01-01 00:00:00 | 0 | \n"
           "favourite: 2 | 2021-01-01 00:00:00 | 3 | \n"
           "favourite: 1 | 2022-01-01 00:00:00 | 0 | someone\n"
           "played: 7 | 2020-05-05 00:00:00 | 1 | \n"
           "played: 3 | 2020-06-06 00:00:00 | 0 | \n"
           "title: 10 | 21 | 小红帽 | 2\n";  // a second row of the same name
}

// The fixture is built once per test from Source(), and every session in that test opens the same
// file, so writes by one action are seen by the later ones.
class CatalogueSessionTest : public ::testing::Test {
protected:
    // Opens a new session on the fixture's catalogue and records a failure if opening gives no
    // session.
    CatalogueSession Open() {
        std::optional<CatalogueSession> session = CatalogueSession::Open(catalogue.Catalogue());
        EXPECT_TRUE(session.has_value());
        return std::move(*session);
    }

    CatalogueFixture catalogue{Source()};
};

// Each case opens a fresh session on the same catalogue and turns its result into rows of text, so
// one comparison checks both which rows come back and their order.
TEST_F(CatalogueSessionTest, EachQueryReadsItsColumns) {
    // A case whose expected table is empty builds its result as Table(n), which has n empty rows,
    // so the comparison only checks that the count is zero; this is how a type with no classes and
    // a type that is not a number are checked.
    const struct {
        const char* name;
        std::function<Table(CatalogueSession&)> query;
        Table expected;
    } cases[] = {
        {"classes of type 1",
         [](auto& s) {
             Table t;
             // ClassesOfType takes the type as text; the numeric class number is turned back into
             // text so it sits in the same row as the name.
             for (const auto& c : s.ClassesOfType("1"))
                 t.push_back({std::to_string(c.number), c.name});
             return t;
         },
         {{"11", "经典儿歌"}, {"12", "空的类"}}},
        {"classes of type 2",
         [](auto& s) {
             Table t;
             for (const auto& c : s.ClassesOfType("2"))
                 t.push_back({std::to_string(c.number), c.name});
             return t;
         },
         {{"21", "童话故事"}}},
        {"classes of a type without any",
         [](auto& s) { return Table(s.ClassesOfType("4").size()); },
         {}},
        {"classes of a type that is no number",
         [](auto& s) { return Table(s.ClassesOfType("1 OR 1=1").size()); },
         {}},
        {"titles of class 11",
         [](auto& s) { return Names(s.TitlesOfClass(11)); },
         {{"小星星"}, {"两只老虎"}, {"ABC Song"}}},
        {"titles of an empty class", [](auto& s) { return Names(s.TitlesOfClass(12)); }, {}},
        {"cartoon classes",
         [](auto& s) {
             Table t;
             for (const auto& c : s.CartoonClasses())
                 t.push_back({std::to_string(c.number), c.name});
             return t;
         },
         {{"1", "经典动画"}, {"2", "空的动画类"}}},
        {"pages of cartoon class 1",
         [](auto& s) {
             Table t;
             // Each cartoon page is read as its name and its address, in table order.
             for (const auto& p : s.PagesOfCartoonClass(1))
                 t.push_back({p.name, p.address});
             return t;
         },
         {{"小蝌蚪找妈妈", "http://127.0.0.1/cartoon/1.htm"},
          {"大闹天宫", "http://127.0.0.1/cartoon/2.htm"}}},
        {"pages of an empty cartoon class",
         [](auto& s) { return Table(s.PagesOfCartoonClass(2).size()); },
         {}},
        {"favourites of the user, latest first",
         [](auto& s) { return Names(s.HomeList(store::HomeTab::Favourites)); },
         {{"两只老虎"}, {"小红帽"}}},
        {"history of the user, latest first",
         [](auto& s) { return Names(s.HomeList(store::HomeTab::History)); },
         {{"ABC Song"}, {"1000 快乐"}}},
        {"no skin row", [](auto& s) { return Table(s.SavedSkin() ? 1 : 0); }, {}},
    };
    // The case name is streamed with the comparison so a failure shows which query differed.
    for (const auto& c : cases) {
        CatalogueSession session = Open();
        EXPECT_EQ(c.query(session), c.expected) << c.name;
    }
}

TEST_F(CatalogueSessionTest, FindTitleTakesTheLastRowOfItsOwnName) {
    // found holds the expected title number as text and its click count, or nothing when no row
    // should match.
    const struct {
        const char* name;
        std::optional<std::pair<std::string, int>> found;  // number, clicks
    } cases[] = {
        {"小星星", {{"1", 5}}},    {"abc song", {{"3", 0}}},  // LIKE ignores ASCII case
        {"小红帽", {{"10", 2}}},                              // two rows: the last one wins
        {"Tom's Day", {{"5", 0}}}, {"a_b", {{"8", 0}}},        {"100% 快乐", {{"6", 0}}},
        {"a%", std::nullopt},      {"没有这个", std::nullopt}, {"", std::nullopt},
    };
    // All lookups share one session, so each case sees the same rows.
    CatalogueSession session = Open();
    for (const auto& c : cases) {
        const std::optional<store::CatalogueTitle> title = session.FindTitle(c.name);
        // ASSERT stops the case before the dereference below when a title was expected and none
        // came back.
        ASSERT_EQ(title.has_value(), c.found.has_value()) << c.name;
        if (title) {
            EXPECT_EQ(title->number, c.found->first) << c.name;
            EXPECT_EQ(title->clicks, c.found->second) << c.name;
        }
    }
}

// Latest is checked over 20 draws. The small catalogue has 10 title rows, so every draw returns
// all 10. They carry 9 distinct names, because 小红帽 appears twice, and at least two draws must
// differ in order.
TEST_F(CatalogueSessionTest, LatestIsANewDrawOfAtMost22EachTime) {
    std::set<std::string> seen;
    std::set<Table> orders;
    for (int draw = 0; draw < 20; ++draw) {
        const Table titles = Names(Open().HomeList(store::HomeTab::Latest));
        EXPECT_EQ(titles.size(), 10u);
        for (const auto& row : titles)
            seen.insert(row[0]);
        orders.insert(titles);
    }
    EXPECT_EQ(seen.size(), 9u);  // 小红帽 twice
    EXPECT_GT(orders.size(), 1u);

    // Builds 40 titles, each played once at second 1 to 40 of the same minute. Seconds below 10
    // get a leading zero, so the times sort correctly as text.
    std::string source = "class: 1 | 1 | 很多\n";
    for (int i = 1; i <= 40; ++i)
        source += "title: " + std::to_string(i) + " | 1 | 标题" + std::to_string(i) + "\n" +
                  "played: " + std::to_string(i) + " | 2011-01-01 00:00:" + (i < 10 ? "0" : "") +
                  std::to_string(i) + " | 0 | \n";
    CatalogueFixture many(source);
    std::optional<CatalogueSession> session = CatalogueSession::Open(many.Catalogue());
    ASSERT_TRUE(session);
    // Latest stops at 22 rows. History stops at 22 as well, so newest first it runs from 标题40 down
    // to 标题19 (40 − 22 + 1).
    EXPECT_EQ(session->HomeList(store::HomeTab::Latest).size(), 22u);
    const Table history = Names(session->HomeList(store::HomeTab::History));
    ASSERT_EQ(history.size(), 22u);
    EXPECT_EQ(history.front()[0], "标题40");
    EXPECT_EQ(history.back()[0], "标题19");
}

// Each start raises the title's clicks by one, from 5 to 8. The first start inserts the history
// row with count 0, and the next two raise it to 2.
TEST_F(CatalogueSessionTest, ThreeStartsRaiseClicksByThreeAndLeaveHistoryAtTwo) {
    for (int start = 0; start < 3; ++start)
        Open().RecordPlay("小星星");
    EXPECT_EQ(catalogue.IntOf("SELECT f_Clicks FROM T_Rezodi_FileList WHERE f_FileID=1"), 8);
    EXPECT_EQ(catalogue.IntOf("SELECT f_Clicks FROM T_Rezodi_Played WHERE f_FileID=1"), 2);
    EXPECT_EQ(Names(Open().HomeList(store::HomeTab::History)).front(),
              std::vector<std::string>{"小星星"});

    // A title the catalogue does not know (or cannot be spliced) records nothing.
    for (const char* unknown : {"没有这个", "", "a%"})
        Open().RecordPlay(unknown);
    // The three history rows are titles 7, 3 and 1. An unknown name gives an empty title number,
    // the history insert with it fails, and no row is added.
    EXPECT_EQ(catalogue.IntOf("SELECT count(*) FROM T_Rezodi_Played"), 3);
    // 16 is the total of the catalogue's clicks before the starts, and only the three starts of
    // 小星星 add to it.
    EXPECT_EQ(catalogue.IntOf("SELECT sum(f_Clicks) FROM T_Rezodi_FileList"), 16 + 3);
}

TEST_F(CatalogueSessionTest, AFavouriteCountsFromZeroAndIsToldBeforeItsRestamp) {
    // Reads the empty user's favourite count for title 3 (ABC Song) straight from the table.
    const auto favouriteCount = [&] {
        return catalogue.IntOf(
            "SELECT f_Clicks FROM T_Rezodi_Favorites WHERE f_FileID=3 AND f_UserID=''");
    };
    int told = 0;
    // −2 is a sentinel; after tell runs, it holds the count read inside the callback, which proves
    // when the callback ran.
    int countWhenTold = -2;
    const auto tell = [&] {
        ++told;
        countWhenTold = favouriteCount();
    };
    // The first add inserts the row with count 0 and does not call tell.
    EXPECT_EQ(Open().AddFavourite("ABC Song", tell), store::FavouriteResult::Added);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(favouriteCount(), 0);

    // The second add finds the row and calls tell while the stored count is still 0, before the
    // update raises it to 1.
    EXPECT_EQ(Open().AddFavourite("ABC Song", tell), store::FavouriteResult::AlreadyFavourite);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(countWhenTold, 0);
    EXPECT_EQ(favouriteCount(), 1);
    // The update also restamps the favourite time to now, so ABC Song moves to the front of the
    // newest-first list.
    EXPECT_EQ(Names(Open().HomeList(store::HomeTab::Favourites)).front(),
              std::vector<std::string>{"ABC Song"});

    for (const char* unknown : {"没有这个", ""})
        EXPECT_EQ(Open().AddFavourite(unknown, tell), store::FavouriteResult::NotAdded) << unknown;
    EXPECT_EQ(told, 1);
    // Four rows remain: the three from Source and the one for ABC Song. Unknown names add none and
    // never call tell.
    EXPECT_EQ(catalogue.IntOf("SELECT count(*) FROM T_Rezodi_Favorites"), 4);
}

// Rows 1 and 3 belong to the empty user and row 2 to "someone". SavedSkin takes the user's last
// row, and its NULL texture reads back as the text "(null)".
TEST(CatalogueSkinRow, LastRowOfTheUserWinsAndASaveReachesEveryRowOfIt) {
    CatalogueFixture catalogue(
        "skin: 10 | 20 | 30 | skin.texture11 |  | \n"
        "skin: 99 | 99 | 99 | 别人的 |  | someone\n"
        "skin: -40 | 5 | -6 | \\N |  | \n");
    // Opens a session for the given user on the same file, assuming the open succeeds.
    const auto open = [&](const std::string& user) {
        return *CatalogueSession::Open(store::CatalogueFile(catalogue.Catalogue().Path(), user));
    };
    const std::optional<store::SkinRow> mine = open("").SavedSkin();
    ASSERT_TRUE(mine);
    EXPECT_EQ(std::make_tuple(mine->hue, mine->saturation, mine->brightness, mine->texture),
              std::make_tuple(-40, 5, -6, std::string("(null)")));
    const std::optional<store::SkinRow> theirs = open("someone").SavedSkin();
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->texture, "别人的");

    // Saving while the user already has rows updates every row of that user. Here that is rows 1
    // and 3, while row 2 of "someone" keeps its values; the quote in Tom's is stored as is.
    open("").SaveSkin({136, 0, -3, "Tom's"}, "");
    EXPECT_EQ(catalogue.Rows("SELECT f_H, f_S, f_B, f_texture, f_Theme, f_UserID FROM T_Sys_Skins "
                             "ORDER BY f_ID"),
              (Table{{"136", "0", "-3", "Tom's", "", ""},
                     {"99", "99", "99", "别人的", "", "someone"},
                     {"136", "0", "-3", "Tom's", "", ""}}));
}

// The catalogue starts with no skin rows: the first save inserts one, and the second updates it in
// place, leaving a single row with the later values.
TEST(CatalogueSkinRow, TheFirstSaveAddsTheRowAndLaterOnesUpdateIt) {
    CatalogueFixture catalogue("class: 1 | 1 | x\n");
    EXPECT_FALSE(CatalogueSession::Open(catalogue.Catalogue())->SavedSkin());
    CatalogueSession::Open(catalogue.Catalogue())->SaveSkin({10, -30, 0, "skin.texture11"}, "");
    CatalogueSession::Open(catalogue.Catalogue())->SaveSkin({108, -35, 0, ""}, "");
    EXPECT_EQ(catalogue.Rows("SELECT f_H, f_S, f_B, f_texture, f_Theme, f_UserID FROM T_Sys_Skins"),
              (Table{{"108", "-35", "0", "", "", ""}}));
    const std::optional<store::SkinRow> saved =
        CatalogueSession::Open(catalogue.Catalogue())->SavedSkin();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->hue, 108);
    // An empty texture is saved and read back as an empty text, not as "(null)".
    EXPECT_EQ(saved->texture, "");
}

// Each action opens the catalogue once and sends the program's texts in the
// program's order, updating or inserting as the rows it read decide.
TEST_F(CatalogueSessionTest, EachActionSendsItsTextsInOrderOnOneConnection) {
    // Every logged open and close names this path, so expected traces are framed with it.
    const std::string path = catalogue.Catalogue().Path();
    // These helpers rebuild the recorder's prefixes for a statement that was read, executed, or
    // executed and then failed.
    const auto query = [](const std::string& sql) { return "query " + sql; };
    const auto execute = [](const std::string& sql) { return "execute " + sql; };
    const auto failed = [](const std::string& sql) { return "failed: " + sql; };
    // The cases run in order on one catalogue, so each can depend on the ones before it. The first
    // start raises 小星星 from 5 to 6 and inserts history. The second raises it to 7 and updates
    // history to 1. The later skin save updates the row the first save inserted. 两只老虎 is title 2,
    // whose favourite count 3 becomes 4.
    const struct {
        const char* name;
        std::function<void(CatalogueSession&)> action;
        std::vector<std::string> texts;  // between open and close
    } cases[] = {
        {"a first start",
         [](auto& s) { s.RecordPlay("小星星"); },
         {query(sql::TitleByName("小星星")), execute(sql::UpdateTitleClicks(6, "1")),
          query(sql::PlayedOfTitle("1")), execute(sql::InsertPlayed("1", ""))}},
        {"a second start",
         [](auto& s) { s.RecordPlay("小星星"); },
         {query(sql::TitleByName("小星星")), execute(sql::UpdateTitleClicks(7, "1")),
          query(sql::PlayedOfTitle("1")), execute(sql::UpdatePlayed(1, "1"))}},
        {"a start of an unknown title",
         [](auto& s) { s.RecordPlay("没有这个"); },
         {query(sql::TitleByName("没有这个")), query(sql::PlayedOfTitle("")),
          execute(sql::InsertPlayed("", "")), failed(sql::InsertPlayed("", ""))}},
        {"a new favourite",
         [](auto& s) { s.AddFavourite("ABC Song", [] {}); },
         {query(sql::TitleByName("ABC Song")), query(sql::FavouriteOfTitle("3")),
          execute(sql::InsertFavourite("3", ""))}},
        {"a favourite again",
         [](auto& s) { s.AddFavourite("两只老虎", [] {}); },
         {query(sql::TitleByName("两只老虎")), query(sql::FavouriteOfTitle("2")),
          execute(sql::UpdateFavourite(4, "2"))}},
        {"the saved skin", [](auto& s) { s.SavedSkin(); }, {query(sql::SkinsOfUser(""))}},
        {"a first skin save",
         [](auto& s) {
             // Source has no skin rows, so this save inserts.
             s.SaveSkin({1, 2, 3, "t"}, "");
         },
         {query(sql::SkinsOfUser("")), execute(sql::InsertSkin(1, 2, 3, "t", "", ""))}},
        {"a later skin save",
         [](auto& s) {
             s.SaveSkin({4, 5, 6, ""}, "");
         },
         {query(sql::SkinsOfUser("")), execute(sql::UpdateSkin(4, 5, 6, "", "", ""))}},
        {"a home list",
         [](auto& s) { s.HomeList(store::HomeTab::Favourites); },
         {query(sql::FavouritesOfUser(""))}},
    };
    // A recorder is made per case, so it captures only that case's messages.
    for (const auto& c : cases) {
        testsupport::LogRecorder trace("lalora.store");
        {
            // The inner block destroys the session before the messages are read, so its close is
            // in the trace.
            CatalogueSession session = Open();
            c.action(session);
        }
        // The expected trace is one open, then the case's texts in order, then one close, which
        // shows that each action used a single connection.
        std::vector<std::string> expected{"open " + path};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        expected.push_back("close " + path);
        EXPECT_EQ(trace.Messages(), expected) << c.name;
    }
}

}  // namespace
