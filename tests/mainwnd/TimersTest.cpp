// The start-up tick, the link rotation, the updater's two command lines and
// its acknowledgement through the copy-data channel.
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "platform/CopyDataChannel.h"
#include "platform/FileSystem.h"
#include "player/DlgPlayer.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "web/DlgMovie.h"
#include "web/DlgShowAd.h"

#include <QTreeWidget>

using namespace res;

namespace mainwndtest {
namespace {

using MainWndTimersTest = MainWndTest;

// One second after the window appears: the updater, the three panels (player
// hidden, ad page shown, movie panel at its start page and hidden), both
// trees, and the shop page in the window's browser; then never again.
TEST_F(MainWndTimersTest, TheStartupTickCompletesTheSetUpOnce) {
    StartMainWindow();
    ASSERT_TRUE(AdPanel() && PlayerPanel() && MoviePanel());
    EXPECT_TRUE(testsupport::WaitFor([&] { return AdShown(); }));
    EXPECT_FALSE(PlayerShown());
    EXPECT_FALSE(MovieShown());
    EXPECT_EQ(AdPanel()->Url(), server->Base() + "/bbad.asp?from=showad");
    EXPECT_EQ(MoviePanel()->Url(), server->Base() + "/bbad.asp?from=movie");
    EXPECT_EQ(TopLevelTexts(CatalogueTree()),
              (std::vector<std::string>{"经典儿歌", "空的类", "特别的名字"}));
    EXPECT_FALSE(CatalogueTree()->isVisible());
    EXPECT_EQ(TopLevelTexts(HomeTree()), std::vector<std::string>{kTabLatest});
    EXPECT_EQ(HomeTree()->topLevelItem(0)->childCount(), 11);
    ASSERT_TRUE(server->WaitForHits("/bbt.asp?from=shop"));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return Browser().GetLocationURL() == server->Base() + "/bbt.asp?from=shop"; }));
    EXPECT_TRUE(Browser().GetSilent());
    EXPECT_FALSE(Browser().isVisible());
    EXPECT_FALSE(dialog->Timers().IsRunning(IDT_STARTUP));
    EXPECT_TRUE(boxes.empty());

    // The updater: the tick's start carries no "-n", the tray's online upgrade does.
    const std::string self = "[" + platform::ExecutableBaseName() + "]";
    ASSERT_TRUE(testsupport::WaitFor([&] { return UpdaterCalls().size() == 1; }));
    dialog->SendCommand(ID_TRAY_UPGRADE);
    ASSERT_TRUE(testsupport::WaitFor([&] { return UpdaterCalls().size() == 2; }));
    EXPECT_EQ(UpdaterCalls(), (std::vector<std::string>{self, self + "[-n]"}));
    EXPECT_EQ(server->Hits("/bbt.asp?from=shop"), 1);
}

// Steps that outlast a second (a box the user leaves open for a while) do not
// bring a second tick: one updater start, one page, one box per failed fill.
TEST_F(MainWndTimersTest, TheStartupTickRunsOnceWhenItsStepsOutlastASecond) {
    testsupport::WriteFile(catalogue->File(), "not a catalogue");
    bool held = false;
    platform::SetMessageBoxHook([&](const platform::MessageBoxCall& box) {
        boxes.push_back(box);
        if (!held) {
            held = true;
            // The user reads the box; the window's timers go on meanwhile.
            testsupport::WaitFor([] { return false; }, 1500ms);
        }
        return platform::IDOK;
    });
    dialog = std::make_unique<CBBDlg>(catalogue->Catalogue());
    ASSERT_TRUE(dialog->Create());
    dialog->show();
    ASSERT_TRUE(server->WaitForHits("/bbt.asp?from=shop"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return UpdaterCalls().size() == 1; }));
    EXPECT_TRUE(held);
    EXPECT_EQ(BoxesWithText(Code1002Text()), 2) << "one for each tree";
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(dialog->Timers().IsRunning(IDT_STARTUP));
    // Whatever else is on its way has arrived with the next page request.
    dialog->SendCommand(IDC_RADIO_CLUB);
    ASSERT_TRUE(server->WaitForHits("/bbad.asp?from=shop"));
    EXPECT_EQ(server->Hits("/bbt.asp?from=shop"), 1);
    EXPECT_EQ(UpdaterCalls().size(), 1u);
    EXPECT_EQ(boxes.size(), 2u);
}

// With entries A, B, C the minute ticks show A, B, C, A in the link text, and
// a click opens the address of the entry last shown.
TEST_F(MainWndTimersTest, TheLinkTextRotatesAndOpensTheEntryLastShown) {
    StartMainWindow();
    ASSERT_EQ(dialog->Links().Links().size(), 3u);
    EXPECT_TRUE(dialog->Timers().IsRunning(IDT_ADLINK));
    EXPECT_EQ(dialog->Links().CurrentUrl(), "http://a.test/");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_LINK_TEXT), "");

    const std::pair<const char*, const char*> shown[] = {{"A", "http://a.test/"},
                                                         {"B", "http://b.test/"},
                                                         {"C", "http://c.test/"},
                                                         {"A", "http://a.test/"}};
    std::vector<std::string> expectedOpened;
    for (const auto& [text, url] : shown) {
        // One tick, a good while after this point: each step sees exactly one.
        dialog->Timers().SetTimer(IDT_ADLINK, 300);
        const bool ticked =
            testsupport::WaitFor([&] { return dialog->GetDlgItemText(IDC_LINK_TEXT) != ""; }, 5s) &&
            testsupport::WaitFor([&] {
                return dialog->Links().CurrentUrl() == url &&
                       dialog->GetDlgItemText(IDC_LINK_TEXT) == text;
            });
        dialog->Timers().KillTimer(IDT_ADLINK);
        ASSERT_TRUE(ticked) << text << " shows " << dialog->GetDlgItemText(IDC_LINK_TEXT);
        dialog->SendCommand(IDC_LINK_TEXT, platform::STN_CLICKED);
        expectedOpened.push_back(url);
        EXPECT_EQ(opened, expectedOpened);
    }
}

// The acknowledgement ends the program for "Pondel is ok!" with or without
// its NUL counted; any other text, or a frame that lies about its length,
// changes nothing.
TEST_F(MainWndTimersTest, TheUpdaterAcknowledgementEndsTheProgramOnlyWhenExact) {
    using namespace std::string_literals;
    const std::string self = platform::ExecutableBaseName();
    const auto start = [&] {
        dialog.reset();
        g_bExiting = 0;
        dialog = std::make_unique<CBBDlg>(catalogue->Catalogue());
        ASSERT_TRUE(dialog->Create());
        dialog->show();
    };
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t cbData;
    } ends[] = {
        {"13 bytes", "Pondel is ok!", 13},
        {"14 bytes with the NUL", "Pondel is ok!\0"s, 14},
    };
    for (const auto& c : ends) {
        start();
        std::string error;
        ASSERT_TRUE(platform::SendCopyData(self, 7, c.bytes, c.cbData, &error)) << error;
        EXPECT_TRUE(testsupport::WaitFor([&] { return !dialog->IsWindowCreated(); })) << c.name;
        EXPECT_EQ(g_bExiting, 1) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
    }

    start();
    auto* channel = dialog->findChild<platform::CopyDataChannel*>();
    ASSERT_NE(channel, nullptr);
    int delivered = 0;
    QObject::connect(channel, &platform::CopyDataChannel::CopyData, [&] { ++delivered; });
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t cbData;
        int delivered;  // frames the channel hands on so far
    } others[] = {
        {"lower case", "pondel is ok!", 13, 1},
        {"no exclamation mark", "Pondel is ok", 12, 2},
        {"a longer text", "Pondel is ok! Bye", 17, 3},
        {"a lying length", "Pondel is ok!", 40, 3},
        {"after the lie", "Pondel is OK!", 13, 4},
    };
    for (const auto& c : others) {
        std::string error;
        ASSERT_TRUE(platform::SendCopyData(self, 0, c.bytes, c.cbData, &error)) << error;
        EXPECT_TRUE(testsupport::WaitFor([&] { return delivered == c.delivered; })) << c.name;
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_TRUE(dialog->IsWindowCreated()) << c.name;
        EXPECT_EQ(g_bExiting, 0) << c.name;
    }
}

}  // namespace
}  // namespace mainwndtest
