// The main window's parts, each on a bare window made from the main window's
// template without the main window: the category view's column per view and
// its fills, and the link rotation from its list to the link opened; and a
// widget laid over the main window's content area.
#include "MainWndFixture.h"

#include "mainwnd/CategoryView.h"
#include "mainwnd/LinkRotation.h"
#include "mainwnd/TreeItems.h"
#include "platform/Dialog.h"
#include "platform/WindowTimers.h"
#include "player/DlgPlayer.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/Controls.h"
#include "web/DlgShowAd.h"

#include <QTreeWidget>

using namespace res;

namespace mainwndtest {
namespace {

// Fixture giving each test a bare window built from the main window's template and shown at
// 1000×700; TearDown destroys it before the base fixture's TearDown runs.
class MainWndPartsTest : public MainWndTest {
protected:
    void SetUp() override {
        MainWndTest::SetUp();
        window = std::make_unique<platform::CDialog>(Dialog103());
        ASSERT_TRUE(window->Create());
        // The same size the category view test later passes to Layout, so the expected rectangles
        // hold for this window.
        window->resize(1000, 700);
        window->show();
    }
    void TearDown() override {
        window.reset();
        MainWndTest::TearDown();
    }

    QWidget* Item(int id) const { return window->GetDlgItem(id); }

    std::unique_ptr<platform::CDialog> window;
};

TEST_F(MainWndPartsTest, TheCategoryViewShowsEachViewsColumnAndFillsItsTrees) {
    CategoryView view(*window, catalogue->Catalogue());
    std::vector<std::string> chosen;
    // The first callback serves the catalogue tree and the second the home tree; the "1021 " and
    // "1022 " prefixes show which one fired, and a null item records nothing.
    view.Attach(
        [&](QTreeWidgetItem* item) {
            if (item)
                chosen.push_back("1021 " + ItemOwnText(item));
        },
        [&](QTreeWidgetItem* item) {
            if (item)
                chosen.push_back("1022 " + ItemOwnText(item));
        });
    view.Layout(1000, 700);
    auto* catalogueTree = testsupport::Control<QTreeWidget>(window.get(), IDC_TREE_CATALOGUE);
    auto* homeTree = testsupport::Control<QTreeWidget>(window.get(), IDC_TREE_HOME);
    // The tree's height follows the window: at 700 high it is 700 − 166 = 534, from y 135.
    EXPECT_EQ(catalogueTree->geometry(), QRect(2, 135, 205, 700 - 166));
    EXPECT_EQ(Item(IDC_TAB_HISTORY)->geometry(), QRect(138, 106, 69, 30));

    // Filling the home tree with "2" leaves a single top-level item, the favourites.
    view.FillHomeTree("2");
    EXPECT_EQ(TopLevelTexts(homeTree), std::vector<std::string>{kTabFavourites});
    // Each row gives a view mode, its caption or none, whether the cartoon tree is filled, the
    // expected visibility of the home tree, the catalogue tree and the caption button, and the
    // catalogue tree's top-level texts.
    const struct {
        ViewMode mode;
        const char* caption;
        bool fillsCartoons;
        bool home, catalogue, captionShown;
        std::vector<std::string> catalogueItems;
    } cases[] = {
        {VIEW_TITLES, kCategoryStories, false, false, true, true, {"童话故事"}},
        {VIEW_CARTOONS, kCategoryCartoons, true, false, true, true, {"经典动画", "空的动画类"}},
        {VIEW_CLUB, nullptr, false, false, false, false, {"经典动画", "空的动画类"}},
        {VIEW_HOME, nullptr, false, true, false, false, {}},
    };
    // Rows run in order and share the view: the club row expects the cartoon fill's items from the
    // row before, and the home row expects none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view.Show(c.mode, c.caption);
        if (c.mode == VIEW_TITLES)
            view.FillCatalogueTree("2");
        if (c.fillsCartoons)
            view.FillCartoonTree();
        EXPECT_EQ(view.Mode(), c.mode);
        EXPECT_EQ(homeTree->isVisible(), c.home);
        EXPECT_EQ(Item(IDC_TAB_LATEST)->isVisible(), c.home);
        EXPECT_EQ(catalogueTree->isVisible(), c.catalogue);
        EXPECT_EQ(Item(IDC_BTN_NAVTEXT)->isVisible(), c.captionShown);
        // Club and home have no caption, so only the text of the other two is checked.
        if (c.caption) {
            EXPECT_EQ(window->GetDlgItemText(IDC_BTN_NAVTEXT), c.caption);
        }
        EXPECT_EQ(TopLevelTexts(catalogueTree), c.catalogueItems);
    }
    // Refilled with "1" so that "小星星" is there to select.
    view.FillCatalogueTree("1");
    Select(catalogueTree, "小星星");
    Select(homeTree, kTabFavourites);
    EXPECT_EQ(chosen,
              (std::vector<std::string>{"1021 小星星", std::string("1022 ") + kTabFavourites}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWndPartsTest, TheLinkRotationShowsEachEntryInTurnAndOpensTheOneShown) {
    // The timer callback does nothing; ticks come only from the direct OnAdLinkTick calls below.
    platform::WindowTimers timers([](unsigned) {});
    LinkRotation links(*window, timers);
    links.Load(server->Base() + "/ada.html");
    ASSERT_TRUE(testsupport::WaitFor([&] { return !links.IsPending(); }));
    // Load alone starts no timer; Start must follow it.
    EXPECT_FALSE(timers.IsRunning(IDT_ADLINK)) << "not before the window is set up";
    links.Start();
    EXPECT_TRUE(timers.IsRunning(IDT_ADLINK));
    ASSERT_EQ(links.Links().size(), 3u);
    EXPECT_TRUE(links.IsRotating());
    EXPECT_EQ(links.CurrentUrl(), "http://a.test/");

    // After the last entry the position stands at the end; the next tick starts from the top.
    const struct {
        std::size_t before;
        const char* text;
        const char* url;
        std::size_t after;
    } ticks[] = {{0, "A", "http://a.test/", 1},
                 {1, "B", "http://b.test/", 2},
                 {2, "C", "http://c.test/", 3},
                 {3, "A", "http://a.test/", 1}};
    // Position 0 shows A and moves to 1; B to 2; C to 3; the tick at 3 starts again from the top,
    // shows A and leaves 1.
    for (const auto& tick : ticks) {
        EXPECT_EQ(links.NextPosition(), tick.before) << tick.text;
        links.OnAdLinkTick();
        EXPECT_EQ(links.NextPosition(), tick.after) << tick.text;
        EXPECT_EQ(window->GetDlgItemText(IDC_LINK_TEXT), tick.text);
        // Each open appends to the fixture's opened list, so its last entry is the link just
        // shown.
        links.OpenCurrentLink();
        EXPECT_EQ(opened.back(), tick.url);
    }

    // A list without a single entry rotates nothing.
    server->SetLinkList("<html><body>error");
    // A second timer set, so nothing left running from the first rotation counts here.
    platform::WindowTimers otherTimers([](unsigned) {});
    LinkRotation none(*window, otherTimers);
    // Start comes before Load here; the list of no entries still starts no timer.
    none.Start();
    none.Load(server->Base() + "/ada.html");
    ASSERT_TRUE(testsupport::WaitFor([&] { return !none.IsPending(); }));
    EXPECT_FALSE(none.IsRotating());
    EXPECT_FALSE(otherTimers.IsRunning(IDT_ADLINK));
    EXPECT_EQ(none.CurrentUrl(), "");
}

using MainWndOverlayTest = MainWndTest;

// A widget laid over the content area covers the panels' place at every size
// and stays above them, also when a title starts playing; taken away, it hides.
TEST_F(MainWndOverlayTest, AnOverlayCoversTheContentAreaAboveThePanels) {
    CacheTitle("小星星");
    StartMainWindow();
    // The overlay is a child of the main window, so it sits among the panels in the window's child
    // list.
    auto* overlay = new QWidget(dialog.get());
    dialog->SetContentOverlay(overlay);
    EXPECT_TRUE(overlay->isVisible());
    for (const QSize size : {QSize(1000, 700), QSize(1100, 760)}) {
        dialog->resize(size);
        dialog->LayoutControls();
        // At 1000×700 that is 791×563 from (207, 106); at 1100×760 it is 891×623.
        EXPECT_EQ(overlay->geometry(), QRect(207, 106, size.width() - 209, size.height() - 137));
        EXPECT_EQ(overlay->geometry(), PlayerPanel()->geometry());
    }
    // Songs shown, then a title selected, starts the player panel under the overlay.
    dialog->SendCommand(IDC_RADIO_SONGS);
    Select(CatalogueTree(), "小星星");
    ASSERT_TRUE(PlayerShown());
    const QObjectList& stack = dialog->children();  // bottom to top
    // A greater index in the child list means the overlay is stacked above that panel.
    EXPECT_GT(stack.indexOf(overlay), stack.indexOf(static_cast<QObject*>(PlayerPanel())));
    EXPECT_GT(stack.indexOf(overlay), stack.indexOf(static_cast<QObject*>(AdPanel())));
    EXPECT_TRUE(overlay->isVisible());

    // Passing null takes the overlay away and hides it, and the player stays shown.
    dialog->SetContentOverlay(nullptr);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(PlayerShown());
}

}  // namespace
}  // namespace mainwndtest
