// The category buttons and home tabs: what each leaves on screen, the trees
// they fill from the catalogue, and a catalogue that cannot be opened.
#include "MainWndFixture.h"

#include "external/skin/SkinItemDelegate.h"
#include "mainwnd/TreeItems.h"
#include "platform/Gbk.h"
#include "player/DlgPlayer.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "store/CatalogueSql.h"
#include "tests/support/LogRecorder.h"
#include "web/DlgMovie.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTreeWidget>

#include <ostream>
#include <set>

using namespace res;

namespace mainwndtest {
namespace {

// What the left column and the right-hand side show after a handler.
struct EndState {
    int viewMode = 0;
    bool catalogueShown = false;
    std::vector<std::string> catalogue;  // top-level own texts of tree 1021
    std::vector<int> expanded;           // its expanded top-level items
    bool homeShown = false;
    std::string homeRoot;  // the caption of tree 1022's root
    bool tabsShown = false;
    bool captionShown = false;
    std::string caption;
    bool browserShown = false;
    bool playerShown = false;
    bool adShown = false;
    bool movieShown = false;

    bool operator==(const EndState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::vector<std::string>& texts) {
    out << "[";
    for (const auto& text : texts)
        out << platform::GbkToUtf8(text) << ";";
    return out << "]";
}

void PrintTo(const EndState& s, std::ostream* out) {
    *out << "view " << s.viewMode << ", 1021 " << (s.catalogueShown ? "shown " : "hidden ")
         << s.catalogue << " expanded";
    for (int i : s.expanded)
        *out << " " << i;
    *out << ", 1022 " << (s.homeShown ? "shown " : "hidden ") << platform::GbkToUtf8(s.homeRoot)
         << ", tabs " << s.tabsShown << ", 1018 " << s.captionShown << " "
         << platform::GbkToUtf8(s.caption) << ", browser " << s.browserShown << ", player "
         << s.playerShown << ", ad " << s.adShown << ", movie " << s.movieShown;
}

class MainWndCategoryTest : public MainWndTest {
protected:
    void Click(int id) {
        auto* button = dialog->GetDlgItemAs<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    EndState State() const {
        EndState s;
        s.viewMode = dialog->CurrentView();
        s.catalogueShown = CatalogueTree()->isVisible();
        s.catalogue = TopLevelTexts(CatalogueTree());
        for (int i = 0; i < CatalogueTree()->topLevelItemCount(); ++i)
            if (CatalogueTree()->topLevelItem(i)->isExpanded())
                s.expanded.push_back(i);
        s.homeShown = HomeTree()->isVisible();
        const auto home = TopLevelTexts(HomeTree());
        s.homeRoot = home.empty() ? "" : home.front();
        s.tabsShown = dialog->GetDlgItem(IDC_TAB_LATEST)->isVisible() &&
                      dialog->GetDlgItem(IDC_TAB_FAVOURITES)->isVisible() &&
                      dialog->GetDlgItem(IDC_TAB_HISTORY)->isVisible();
        s.captionShown = dialog->GetDlgItem(IDC_BTN_NAVTEXT)->isVisible();
        s.caption = dialog->GetDlgItemText(IDC_BTN_NAVTEXT);
        s.browserShown = Browser().isVisible();
        s.playerShown = PlayerShown();
        s.adShown = AdShown();
        s.movieShown = MovieShown();
        return s;
    }

    // Panels show themselves when their page has loaded: the state may take a moment.
    void ExpectState(const EndState& expected, const std::string& name) {
        testsupport::WaitFor([&] { return State() == expected; }, 15s);
        EXPECT_EQ(State(), expected) << name;
    }
};

const std::vector<std::string> kSongClasses = {"经典儿歌", "空的类", "特别的名字"};
const std::vector<std::string> kCartoonClasses = {"经典动画", "空的动画类"};

// One window through a run of handlers; each row's state follows from the
// rows before it, as a user's presses do.
TEST_F(MainWndCategoryTest, EachHandlerLeavesItsEndState) {
    StartMainWindow();
    EndState home;  // after the start-up tick: tree 1021 filled with songs, hidden
    home.catalogue = kSongClasses;
    home.expanded = {0};
    home.homeShown = true;
    home.homeRoot = kTabLatest;
    home.tabsShown = true;
    home.caption = "Vantri";
    home.adShown = true;

    const auto titles = [](const char* caption, std::vector<std::string> classes) {
        EndState s;
        s.viewMode = VIEW_TITLES;
        s.catalogueShown = true;
        s.expanded = classes.empty() ? std::vector<int>{} : std::vector<int>{0};
        s.catalogue = std::move(classes);
        s.homeRoot = kTabLatest;
        s.captionShown = true;
        s.caption = caption;
        s.adShown = true;
        return s;
    };
    EndState cartoons;
    cartoons.viewMode = VIEW_CARTOONS;
    cartoons.catalogueShown = true;
    cartoons.catalogue = kCartoonClasses;
    cartoons.expanded = {0};
    cartoons.homeRoot = kTabLatest;
    cartoons.captionShown = true;
    cartoons.caption = kCategoryCartoons;
    cartoons.movieShown = true;

    EndState club = cartoons;  // tree 1021 keeps its items, hidden
    club.viewMode = VIEW_CLUB;
    club.catalogueShown = false;
    club.captionShown = false;
    club.movieShown = false;
    club.browserShown = true;

    EndState homeAfter = home;  // tree 1021 emptied
    homeAfter.catalogue = {};
    homeAfter.expanded = {};
    homeAfter.caption = kCategoryCartoons;
    EndState favourites = homeAfter;
    favourites.homeRoot = kTabFavourites;
    EndState songsAgain = titles(kCategorySongs, kSongClasses);
    songsAgain.homeRoot = kTabFavourites;
    EndState homeKept = favourites;  // not refreshed: still the favourites
    homeKept.caption = kCategorySongs;
    EndState watchedInSongs = songsAgain;  // a tab changes its tree only
    watchedInSongs.homeRoot = kTabWatched;

    const struct {
        const char* name;
        std::vector<int> presses;
        EndState expected;
    } cases[] = {
        {"after start-up", {}, home},
        {"songs", {IDC_RADIO_SONGS}, titles(kCategorySongs, kSongClasses)},
        {"stories", {IDC_RADIO_STORIES}, titles(kCategoryStories, {"童话故事"})},
        {"knowledge: no class", {IDC_RADIO_KNOWLEDGE}, titles(kCategoryKnowledge, {})},
        {"games", {IDC_RADIO_GAMES}, titles(kCategoryGames, {"益智游戏"})},
        {"cartoons", {IDC_RADIO_CARTOONS}, cartoons},
        {"club", {IDC_RADIO_CLUB}, club},
        {"home after the club: 1021 empty and hidden", {IDC_RADIO_HOME}, homeAfter},
        {"favourites tab", {IDC_TAB_FAVOURITES}, favourites},
        {"cartoons then songs: classes replace the pages",
         {IDC_RADIO_CARTOONS, IDC_RADIO_SONGS},
         songsAgain},
        {"home shows its tree as it was left", {IDC_RADIO_HOME}, homeKept},
        {"a tab in a category view", {IDC_RADIO_SONGS, IDC_TAB_HISTORY}, watchedInSongs},
    };
    for (const auto& c : cases) {
        for (int id : c.presses)
            Click(id);
        ExpectState(c.expected, c.name);
    }
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_TAB_HISTORY));
    EXPECT_EQ(BoxesWithText(Code1002Text()), 0);
    EXPECT_TRUE(server->WaitForHits("/bbad.asp?from=shop"));  // the club's page
    EXPECT_EQ(server->Hits("/bbad.asp?from=shop"), 1);
    EXPECT_TRUE(server->WaitForHits("/bbad.asp?from=movie"));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return Browser().GetLocationURL() == server->Base() + "/bbad.asp?from=shop"; }));
}

TEST_F(MainWndCategoryTest, TheLatestTabDrawsANewListEachTime) {
    StartMainWindow();
    std::set<std::vector<std::string>> draws;
    for (int draw = 0; draw < 4; ++draw) {
        QTreeWidgetItem* before = HomeTree()->topLevelItem(0);
        Click(IDC_TAB_LATEST);
        QTreeWidgetItem* root = HomeTree()->topLevelItem(0);
        ASSERT_NE(root, before) << "refilled";
        EXPECT_EQ(ItemOwnText(root), kTabLatest);
        EXPECT_TRUE(root->isExpanded());
        std::vector<std::string> titles = ChildTexts(root);
        EXPECT_EQ(titles.size(), 11u);  // fewer than 22: all of them
        draws.insert(titles);
    }
    EXPECT_GT(draws.size(), 1u) << "a random order each time";
}

// The checked category pressed again refills its tree; a title being played
// stays on screen, a stopped one gives way to the ad page.
TEST_F(MainWndCategoryTest, TheSameCategoryAgainRefillsAndKeepsAnActivePlayer) {
    CacheTitle("两只老虎");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    Select(CatalogueTree(), "两只老虎");
    ASSERT_TRUE(testsupport::WaitFor([&] { return PlayerShown(); }));
    EXPECT_EQ(PlayerTitle(), "两只老虎");
    QTreeWidgetItem* oldClass = CatalogueTree()->topLevelItem(0);

    Click(IDC_RADIO_SONGS);
    EXPECT_NE(CatalogueTree()->topLevelItem(0), oldClass);
    EXPECT_EQ(TopLevelTexts(CatalogueTree()), kSongClasses);
    EXPECT_EQ(CatalogueTree()->currentItem(), nullptr) << "the selection is lost";
    EXPECT_TRUE(PlayerShown());
    EXPECT_FALSE(AdShown());
    EXPECT_EQ(PlayerTitle(), "两只老虎");

    PlayerPanel()->SendCommand(CDlgPlayer::IDC_BTN_STOP);
    ASSERT_FALSE(PlayerPanel()->IsActive());
    Click(IDC_RADIO_SONGS);
    EXPECT_FALSE(PlayerShown());
    EXPECT_TRUE(testsupport::WaitFor([&] { return AdShown(); }));
}

// Cartoon pages show their name and keep their address as their own text; a
// page chosen opens in the movie panel, and nothing is fetched or cached.
TEST_F(MainWndCategoryTest, CartoonPagesShowTheirNameAndOpenInTheMoviePanel) {
    StartMainWindow();
    Click(IDC_RADIO_CARTOONS);
    QTreeWidget* tree = CatalogueTree();
    ASSERT_EQ(ChildTexts(tree->topLevelItem(0)),
              (std::vector<std::string>{server->Base() + "/cartoon/1.htm",
                                        server->Base() + "/cartoon/2.htm"}));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
    QTreeWidgetItem* page = tree->topLevelItem(0)->child(1);
    ASSERT_NE(qobject_cast<SkinItemDelegate*>(tree->itemDelegate()), nullptr);
    EXPECT_EQ(SkinItemDelegate::DisplayText(tree->indexFromItem(page)),
              platform::GbkToQString("大闹天宫"));
    EXPECT_EQ(SkinItemDelegate::DisplayText(tree->indexFromItem(tree->topLevelItem(0))),
              platform::GbkToQString("经典动画"));

    Select(tree, server->Base() + "/cartoon/2.htm");
    ASSERT_TRUE(server->WaitForHits("/cartoon/2.htm"));
    EXPECT_EQ(MoviePanel()->Url(), server->Base() + "/cartoon/2.htm");
    EXPECT_TRUE(testsupport::WaitFor([&] { return MovieShown(); }));
    EXPECT_FALSE(PlayerShown());
    EXPECT_FALSE(AdShown());
    EXPECT_TRUE(server->TitlePaths().empty());
    EXPECT_FALSE(ProgressBar()->isVisible());
    EXPECT_TRUE(std::filesystem::is_empty(platform::FsPath(CacheFolder())));

    // A class node changes nothing.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(MoviePanel()->Url(), server->Base() + "/cartoon/2.htm");
    EXPECT_TRUE(MovieShown());
}

// Every fill opens the catalogue once, sends its texts in order (the titles of
// each class as its class comes) and closes it; the handlers that fill nothing
// leave the catalogue alone.
TEST_F(MainWndCategoryTest, EachFillOpensTheCatalogueOnceAndSendsItsTextsInOrder) {
    StartMainWindow();
    const std::string path = catalogue->Catalogue().Path();
    const struct {
        const char* name;
        int id;
        std::vector<std::string> texts;  // none: the catalogue is not opened
    } cases[] = {
        {"latest tab", IDC_TAB_LATEST, {sql::LatestTitles()}},
        {"favourites tab", IDC_TAB_FAVOURITES, {sql::FavouritesOfUser("")}},
        {"history tab", IDC_TAB_HISTORY, {sql::HistoryOfUser("")}},
        {"songs",
         IDC_RADIO_SONGS,
         {sql::ClassesOfType("1"), sql::TitlesOfClass(11), sql::TitlesOfClass(12),
          sql::TitlesOfClass(13)}},
        {"games", IDC_RADIO_GAMES, {sql::ClassesOfType("4"), sql::TitlesOfClass(41)}},
        {"cartoons",
         IDC_RADIO_CARTOONS,
         {sql::CartoonClasses(), sql::PagesOfCartoonClass(1), sql::PagesOfCartoonClass(2)}},
        {"club", IDC_RADIO_CLUB, {}},
        {"home", IDC_RADIO_HOME, {}},
    };
    for (const auto& c : cases) {
        testsupport::LogRecorder trace("lalora.store");
        Click(c.id);
        std::vector<std::string> expected;
        if (!c.texts.empty()) {
            expected.push_back("open " + path);
            for (const std::string& text : c.texts)
                expected.push_back("query " + text);
            expected.push_back("close " + path);
        }
        EXPECT_EQ(trace.Messages(), expected) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

// A catalogue that cannot be opened: one CODE:1002 box per fill, and the tree
// the handler cleared stays empty; a tab keeps its previous list.
TEST_F(MainWndCategoryTest, ACatalogueThatWillNotOpenShowsCode1002OncePerFill) {
    StartMainWindow();
    testsupport::WriteFile(catalogue->File(), std::string(4096, 'x'));
    const struct {
        const char* name;
        int id;
        std::vector<std::string> catalogue;
        std::string homeRoot;
    } cases[] = {
        {"songs", IDC_RADIO_SONGS, {}, kTabLatest},
        {"favourites tab", IDC_TAB_FAVOURITES, {}, kTabLatest},
        {"cartoons", IDC_RADIO_CARTOONS, {}, kTabLatest},
    };
    for (const auto& c : cases) {
        boxes.clear();
        Click(c.id);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, Code1002Text()) << c.name;
        EXPECT_EQ(boxes[0].title, kTitleVantri) << c.name;
        EXPECT_EQ(boxes[0].flags, 0u) << c.name;
        EXPECT_EQ(boxes[0].owner, dialog.get()) << c.name;
        EXPECT_EQ(TopLevelTexts(CatalogueTree()), c.catalogue) << c.name;
        EXPECT_EQ(TopLevelTexts(HomeTree()).front(), c.homeRoot) << c.name;
        EXPECT_EQ(HomeTree()->topLevelItem(0)->childCount(), 11) << c.name;
    }
}

}  // namespace
}  // namespace mainwndtest
