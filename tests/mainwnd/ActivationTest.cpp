// Item activation: cached titles play at once, others are fetched one at a
// time and play when the fetch ends; cartoon pages are pages; a missing title
// plays the placeholder; names that are hard on addresses, files and SQL go
// the whole way; favourites and the play history from the player's plays.
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "download/DownloadWorker.h"
#include "mainwnd/TreeItems.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

using namespace res;

namespace mainwndtest {
namespace {

class MainWndActivationTest : public MainWndTest {
protected:
    void Click(int id) { dialog->GetDlgItemAs<QAbstractButton>(id)->click(); }

    // Every text edit 1028 takes from now on.
    void RecordProgressTexts() {
        QObject::connect(
            dialog->GetDlgItemAs<QLineEdit>(IDC_EDIT_PROGRESS), &QLineEdit::textChanged,
            [this](const QString& text) { progressTexts.push_back(text.toStdString()); });
    }

    bool WaitUntilPlaying(const std::string& title) {
        return testsupport::WaitFor([&] { return PlayerTitle() == title && PlayerShown(); }, 20s);
    }
    bool WaitUntilFetchEnds() {
        return testsupport::WaitFor([] { return g_bDownloading == 0; }, 20s);
    }
    int BusyBoxes() const { return BoxesWithText(kBusyDownloading); }

    std::vector<std::string> progressTexts;
};

TEST_F(MainWndActivationTest, ClassNodesChangeNothingAndACachedTitlePlaysAtOnce) {
    CacheTitle("小星星", 48);
    StartMainWindow();
    // A tab root, then a class node: nothing happens.
    dialog->m_treeHome->setCurrentItem(dialog->m_treeHome->topLevelItem(0));
    Click(IDC_RADIO_SONGS);
    dialog->m_treeCatalogue->setCurrentItem(dialog->m_treeCatalogue->topLevelItem(0));
    EXPECT_FALSE(PlayerShown());
    EXPECT_TRUE(AdShown());
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EDIT_PROGRESS), "");
    EXPECT_TRUE(boxes.empty());

    Select(dialog->m_treeCatalogue, "小星星");
    EXPECT_EQ(PlayerTitle(), "小星星") << "at once, without a fetch";
    EXPECT_TRUE(PlayerShown());
    EXPECT_FALSE(AdShown());
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EDIT_PROGRESS), "100%");
    EXPECT_EQ(g_strTitlePath.Get(), CacheFilePath(CacheFolder(), "小星星"));
    EXPECT_FALSE(dialog->m_progress->isVisible());
    EXPECT_TRUE(server->TitlePaths().empty());
    // The status line names the title once the movie has told its length.
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return PlayerStatus().rfind("您在看：小星星(", 0) == 0; }, 30s))
        << platform::GbkToUtf8(PlayerStatus());
    EXPECT_EQ(PlayerStatus().substr(PlayerStatus().size() - 4), "/48)");
    // A picture of the window playing, for a person to look at.
    if (const char* folder = std::getenv("MAINWND_TEST_PICTURES"))
        dialog->grab().save(QString::fromLocal8Bit(folder) + "/playing.png");
    EXPECT_EQ(HistoryCount(1), 0);
    EXPECT_EQ(PlayCount(1), 6);
}

// An uncached title: "0%", then "100%" and nothing between; the ad page while
// nothing plays, the progress bar during the fetch; a second request meanwhile
// is refused with a box, and fetched later as usual.
TEST_F(MainWndActivationTest, AnUncachedTitleIsFetchedOneAtATime) {
    const std::string movie = TitleMovie();
    server->SetTitle("小星星", movie, true);
    server->SetTitle("两只老虎", TitleMovie());
    StartMainWindow();
    RecordProgressTexts();
    Click(IDC_RADIO_SONGS);
    Select(dialog->m_treeCatalogue, "小星星");
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->TitlePaths().size() == 1; }));
    EXPECT_TRUE(dialog->m_progress->isVisible());
    EXPECT_TRUE(AdShown());
    EXPECT_FALSE(PlayerShown());

    Select(dialog->m_treeCatalogue, "两只老虎");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kBusyDownloading);
    EXPECT_EQ(boxes[0].title, "Vantri.Lalora");
    EXPECT_EQ(boxes[0].flags, unsigned(platform::MB_ICONINFORMATION));
    EXPECT_EQ(boxes[0].owner, dialog.get());
    // The same item again is no new selection: no second box.
    Select(dialog->m_treeCatalogue, "两只老虎");
    EXPECT_EQ(boxes.size(), 1u);

    server->OpenGate();
    ASSERT_TRUE(WaitUntilPlaying("小星星"));
    ASSERT_TRUE(WaitUntilFetchEnds());
    EXPECT_EQ(progressTexts, (std::vector<std::string>{"0%", "100%"}));
    EXPECT_FALSE(dialog->m_progress->isVisible());
    EXPECT_EQ(dialog->m_progress->value(), 0);
    EXPECT_FALSE(AdShown());
    EXPECT_EQ(testsupport::ReadFile(CacheFile("小星星")), movie);
    EXPECT_EQ(server->TitlePaths(), std::vector<std::string>{"/zarave/fla/小星星.swf"});
    EXPECT_EQ(HistoryCount(1), 0);

    // The refused title was not remembered; asked for again, it is fetched.
    Select(dialog->m_treeCatalogue, "小星星");
    Select(dialog->m_treeCatalogue, "两只老虎");
    ASSERT_TRUE(WaitUntilPlaying("两只老虎"));
    EXPECT_EQ(server->TitlePaths().size(), 2u);
    EXPECT_EQ(boxes.size(), 1u);
}

// A cached title chosen during a fetch plays at once; the fetched title then
// replaces it in the home and title views, not in the cartoon and club views,
// where it only waits in the cache.
TEST_F(MainWndActivationTest, AFetchThatEndsReplacesACachedTitleOnlyInTheHomeAndTitleViews) {
    const std::string cached = "ABC Song";
    CacheTitle(cached);
    const struct {
        const char* name;
        std::string fetched;
        int view;  // the category button pressed during the fetch
        bool replaced;
    } cases[] = {
        {"home", "小星星", IDC_RADIO_HOME, true},
        {"titles", "两只老虎", IDC_RADIO_SONGS, true},
        {"cartoons", "Tom's Day", IDC_RADIO_CARTOONS, false},
        {"club", "a_b", IDC_RADIO_CLUB, false},
    };
    for (const auto& c : cases)
        server->SetTitle(c.fetched, TitleMovie(), true);
    StartMainWindow();
    for (const auto& c : cases) {
        server->CloseGate();
        Click(IDC_RADIO_SONGS);
        Select(dialog->m_treeCatalogue, c.fetched);
        ASSERT_TRUE(testsupport::WaitFor([&] { return g_bDownloading == 1; })) << c.name;
        if (c.view == IDC_RADIO_HOME) {
            Click(IDC_RADIO_HOME);
            Select(dialog->m_treeHome, cached);
        } else {
            Select(dialog->m_treeCatalogue, cached);
            if (c.view != IDC_RADIO_SONGS)
                Click(c.view);
        }
        EXPECT_EQ(PlayerTitle(), cached) << c.name;
        server->OpenGate();
        ASSERT_TRUE(WaitUntilFetchEnds()) << c.name;
        ASSERT_TRUE(std::filesystem::exists(CacheFile(c.fetched))) << c.name;
        if (c.replaced)
            EXPECT_TRUE(WaitUntilPlaying(c.fetched)) << c.name;
        else
            EXPECT_EQ(PlayerTitle(), cached) << c.name;
        EXPECT_EQ(PlayerShown(), c.replaced) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
    }
    // A title fetched while it could not play plays from the cache later.
    Click(IDC_RADIO_SONGS);
    Select(dialog->m_treeCatalogue, "a_b");
    EXPECT_EQ(PlayerTitle(), "a_b");
    EXPECT_EQ(server->TitlePaths().size(), 4u);
}

// Nothing plays hidden. A view change pauses the player before it hides it;
// the worker's "100%" may be waiting in the event queue right then (the fetch
// ended a moment before the click). It plays its title after the change, on
// screen, as if it had come a moment later.
TEST_F(MainWndActivationTest, AFetchThatEndsAsAViewChangePausesThePlayerPlaysOnScreen) {
    const std::string cached = "ABC Song";
    CacheTitle(cached);
    const struct {
        const char* name;
        std::string fetched;  // as the worker leaves it in the cache
        bool stopFirst;       // a title category pauses only a player that is not active
        int view;
    } cases[] = {
        {"home", "小星星", false, IDC_RADIO_HOME},
        {"titles", "两只老虎", true, IDC_RADIO_STORIES},
    };
    for (const auto& c : cases)
        CacheTitle(c.fetched);
    StartMainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(IDC_RADIO_SONGS);
        Select(dialog->m_treeCatalogue, cached);
        ASSERT_TRUE(WaitUntilPlaying(cached));
        // The movie answers, so a pause that waits for it would wait.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return dialog->m_pDlgPlayer->Flash()->GetTotalFrames() == 60; }, 30s));
        if (c.stopFirst)
            dialog->m_pDlgPlayer->GetDlgItemAs<QAbstractButton>(CDlgPlayer::IDC_BTN_STOP)->click();

        const std::string fetchedPath = CacheFilePath(CacheFolder(), c.fetched);
        QMetaObject::invokeMethod(
            dialog.get(),
            [&] {
                g_strTitlePath.Set(fetchedPath);
                dialog->SetDlgItemText(IDC_EDIT_PROGRESS, "100%");
            },
            Qt::QueuedConnection);
        Click(c.view);
        EXPECT_FALSE(PlayerShown()) << "the change itself hides the player";
        EXPECT_NE(PlayerTitle(), c.fetched) << "and starts nothing";

        ASSERT_TRUE(WaitUntilPlaying(c.fetched));
        EXPECT_FALSE(AdShown());
        CShockwaveFlash* flash = dialog->m_pDlgPlayer->Flash();
        ASSERT_TRUE(testsupport::WaitFor([&] { return flash->GetTotalFrames() == 60; }, 30s));
        const int frame = flash->CurrentFrame();
        EXPECT_TRUE(testsupport::WaitFor([&] { return flash->CurrentFrame() != frame; }, 5s));
        EXPECT_TRUE(PlayerShown()) << "the title that plays is on screen";
    }
}

// The arrow keys activate every title they pass: the first uncached one is
// fetched, the next uncached one meets the busy box, a cached one plays.
TEST_F(MainWndActivationTest, ArrowKeysActivateEveryTitleTheyPass) {
    server->SetTitle("小星星", TitleMovie(), true);
    CacheTitle("ABC Song");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    QTreeWidget* tree = dialog->m_treeCatalogue;
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(ItemOwnText(tree->currentItem()), "ABC Song");
    EXPECT_EQ(BusyBoxes(), 1);
    EXPECT_EQ(PlayerTitle(), "ABC Song");
    server->OpenGate();
    EXPECT_TRUE(WaitUntilPlaying("小星星"));
    EXPECT_EQ(server->TitlePaths(), std::vector<std::string>{"/zarave/fla/小星星.swf"});
}

// The server has no such title: its short answer gives the placeholder movie,
// which plays under the title's name.
TEST_F(MainWndActivationTest, AMissingTitlePlaysThePlaceholder) {
    StartMainWindow();
    Click(IDC_RADIO_GAMES);
    Select(dialog->m_treeCatalogue, "拼图");
    ASSERT_TRUE(WaitUntilPlaying("拼图"));
    EXPECT_EQ(testsupport::ReadFile(CacheFile("拼图")),
              testsupport::ReadFile(catalogue->Folder().Path() / "Rerad.dll"));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return dialog->m_pDlgPlayer->Flash() &&
                   dialog->m_pDlgPlayer->Flash()->GetTotalFrames() == kPlaceholderFrames;
        },
        30s));
    EXPECT_TRUE(boxes.empty());
}

// Names with a quote, LIKE wildcards and Chinese characters:
// the server sees the catalogue's own bytes, the cache file is the title's
// alone, the player names the title, and the play is counted on that title
// and no other.
TEST_F(MainWndActivationTest, AwkwardNamesGoTheWholeWay) {
    const struct {
        std::string name;
        int fileId;
        int clicksBefore;
        int neighbour;  // a title the name's wildcards would also match
    } cases[] = {
        {"Tom's Day", 4, 0, 0},
        {"100% 快乐", 5, 0, 6},
        {"a_b", 7, 0, 8},
        {"小星星", 1, 5, 0},
    };
    for (const auto& c : cases)
        server->SetTitle(c.name, TitleMovie());
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    for (const auto& c : cases) {
        const std::string utf8 = platform::GbkToUtf8(c.name);
        Select(dialog->m_treeCatalogue, c.name);
        ASSERT_TRUE(WaitUntilPlaying(c.name)) << utf8 << " plays as " << PlayerTitle();
        ASSERT_TRUE(WaitUntilFetchEnds());
        const std::string target = server->Targets().back();
        EXPECT_EQ(server->TitlePaths().back(), "/zarave/fla/" + c.name + ".swf") << utf8;
        // Every byte outside plain ASCII, and the blank, travels escaped.
        EXPECT_TRUE(std::all_of(target.begin(), target.end(),
                                [](char ch) { return ch > ' ' && ch < 0x7F; }))
            << utf8 << ": " << target;
        EXPECT_EQ(target.find("/../"), std::string::npos) << target;
        const auto file = CacheFile(c.name);
        EXPECT_TRUE(std::filesystem::exists(file)) << utf8;
        EXPECT_EQ(file.parent_path(), platform::FsPath(CacheFolder())) << utf8;
        EXPECT_EQ(HistoryCount(c.fileId), 0) << utf8;
        EXPECT_EQ(PlayCount(c.fileId), c.clicksBefore + 1) << utf8;
        if (c.neighbour) {
            EXPECT_EQ(HistoryCount(c.neighbour), -1) << utf8;
        }
    }
    Click(IDC_TAB_HISTORY);
    std::vector<std::string> watched = ChildTexts(dialog->m_treeHome->topLevelItem(0));
    std::sort(watched.begin(), watched.end());
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(watched, names);
}

// A name that is a path: the address keeps its dot segment escaped, the file
// stays in the cache folder, and the title plays.
TEST_F(MainWndActivationTest, ADotSegmentNameStaysInsideTheCacheFolder) {
    server->SetTitle("../x", TitleMovie());
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    Select(dialog->m_treeCatalogue, "../x");
    ASSERT_TRUE(testsupport::WaitFor([&] { return PlayerShown(); }, 20s));
    ASSERT_TRUE(WaitUntilFetchEnds());
    EXPECT_EQ(server->TitlePaths(), std::vector<std::string>{"/zarave/fla/../x.swf"});
    EXPECT_EQ(server->Targets().back().find("/../"), std::string::npos);
    const auto file = CacheFile("../x");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.parent_path(), platform::FsPath(CacheFolder()));
    EXPECT_FALSE(std::filesystem::exists(platform::FsPath(CacheFolder()).parent_path() / "x.swf"));
    EXPECT_EQ(g_strTitlePath.Get(), CacheFilePath(CacheFolder(), "../x"));
}

// A name that is a path is cached under an escaped file name; the player still
// shows it and counts the play under the name itself.
TEST_F(MainWndActivationTest, ADotSegmentNameIsShownAndCountedAsItself) {
    CacheTitle("../x");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    Select(dialog->m_treeCatalogue, "../x");
    EXPECT_EQ(PlayerTitle(), "../x");
    EXPECT_EQ(HistoryCount(9), 0);
}

// The player's favourite button, the favourites tab listing the result, and
// three starts of one title: history count 2, play count raised by 3.
TEST_F(MainWndActivationTest, FavouritesAndPlaysReachTheHomeTabs) {
    CacheTitle("两只老虎");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    QTreeWidget* tree = dialog->m_treeCatalogue;
    for (int start = 0; start < 3; ++start) {
        tree->setCurrentItem(tree->topLevelItem(0));
        Select(tree, "两只老虎");
        ASSERT_EQ(PlayerTitle(), "两只老虎");
    }
    EXPECT_EQ(HistoryCount(2), 2);
    EXPECT_EQ(PlayCount(2), 3);

    dialog->m_pDlgPlayer->SendCommand(CDlgPlayer::IDC_BTN_OPEN);
    dialog->m_pDlgPlayer->SendCommand(CDlgPlayer::IDC_BTN_OPEN);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, platform::Format(kFavouriteAddedFormat, "两只老虎"));
    EXPECT_EQ(boxes[1].text, platform::Format(kFavouriteAgainFormat, "两只老虎"));
    EXPECT_EQ(boxes[0].owner, nullptr);

    const struct {
        int tab;
        const char* root;
    } tabs[] = {{IDC_TAB_FAVOURITES, kTabFavourites}, {IDC_TAB_HISTORY, kTabWatched}};
    for (const auto& t : tabs) {
        Click(t.tab);
        QTreeWidgetItem* root = dialog->m_treeHome->topLevelItem(0);
        EXPECT_EQ(ItemOwnText(root), t.root);
        EXPECT_EQ(ChildTexts(root), std::vector<std::string>{"两只老虎"}) << t.root;
    }
    // Chosen from the history, it plays again.
    Click(IDC_RADIO_HOME);
    Select(dialog->m_treeHome, "两只老虎");
    EXPECT_EQ(HistoryCount(2), 3);
}

}  // namespace
}  // namespace mainwndtest
