// The application's start-up, in-process (no X display: no instance search).
#include "tests/support/ShellTestSupport.h"

#include "app/Globals.h"
#include "app/PlayerApp.h"
#include "external/skin/SkinState.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the application's start-up in process through CPlayerApp::InitInstance and checks the
// message boxes, the main window global and the skin state it leaves. SetUp clears the data folder
// and writes an INI whose video path names a scratch folder, so each test builds only the
// catalogue it needs. A BoxRecorder captures the boxes instead of showing them. When a start is
// expected to reach the main window, a 10 ms QTimer polls until g_pMainDlg is visible, reads the
// applied skin, then sends Cancel so InitInstance can return.
const std::filesystem::path kDataFolder = SHELL_TEST_DATA;
const std::filesystem::path kCatalogue = kDataFolder / "VantriBB.dat";

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        // Each test starts with no catalogue file; TearDown clears it again so nothing carries
        // into the next test.
        std::filesystem::remove_all(kDataFolder);
        iniPath = platform::FsPath(platform::ExecutableFolder() + "Vantri.ini");
        testsupport::WriteFile(iniPath, "[VIEDO]\r\nViedoPath=" + cache.ProgramPath() + "\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(kDataFolder); }

    // Declared first, so it is constructed before the server takes the shared port and destroyed
    // after it.
    shelltest::SharedFilesLock lock;
    std::filesystem::path iniPath;
    testsupport::ScratchDir cache;
    shelltest::LinkListServer server{SHELL_TEST_PORT};
};

}  // namespace

TEST_F(StartupTest, Code1001ComesBeforeCode1002AndTheProcessEnds) {
    // With the INI gone as well as the catalogue, the test expects two boxes, 1001 before 1002,
    // and no main window.
    std::filesystem::remove(iniPath);
    shelltest::BoxRecorder boxes;
    // Reset so the check below sees only a main window this start made.
    g_pMainDlg = nullptr;
    CPlayerApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, res::Code1001Text());
    EXPECT_EQ(boxes.boxes[1].text, res::Code1002Text());
    EXPECT_EQ(boxes.boxes[1].title, res::kTitleVantri);
    EXPECT_EQ(boxes.boxes[1].flags, 0x10u);
    EXPECT_EQ(boxes.boxes[1].owner, nullptr);
    EXPECT_EQ(g_pMainDlg, nullptr);  // no main window was made
    EXPECT_EQ(app.ExitInstance(), kExitCatalogueFault);
}

// The box's fixed text around the configured maker's address, owned by no
// window, with the error icon.
TEST_F(StartupTest, AMissingCatalogueShowsCode1002WithItsFixedText) {
    // The folder exists but holds no catalogue file, so exactly one box is expected.
    std::filesystem::create_directories(kDataFolder);
    shelltest::BoxRecorder boxes;
    CPlayerApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string& text = boxes.boxes[0].text;
    // rfind with position 0 matches only at the start, making it a prefix test.
    EXPECT_EQ(text.rfind("CODE:1002，程序数据被损坏，请联系", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 6), "解决！");
    EXPECT_EQ(boxes.boxes[0].title, "Vantri.Lalora");
    EXPECT_EQ(boxes.boxes[0].flags, unsigned(platform::MB_ICONERROR));
    EXPECT_EQ(boxes.boxes[0].owner, nullptr);
}

TEST_F(StartupTest, SkinEngineStartsWithTheThreePackages) {
    shelltest::BoxRecorder boxes;
    CPlayerApp app;
    app.InitInstance();
    const auto& folders = SkinState::Instance().LoadedFolders();
    // Earlier starts may have loaded folders too, so only the last three are compared, in load
    // order.
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(folders.end() - 3, folders.end()),
              (std::vector<std::string>{"Themes/Vantri", "Themes/VantriBB", "Themes/changeskin"}));
    EXPECT_TRUE(SkinState::Instance().MenusSkinned());
    EXPECT_TRUE(SkinState::Instance().HookEnabled());
}

TEST_F(StartupTest, LastSkinRowOfTheEmptyUserWinsAndNullTextureReadsNull) {
    // Rows one and two have an empty last field and row three names a user; the second empty-user
    // row, hue 136, saturation -5, brightness 7, is expected to win, and its \N texture to read as
    // "(null)".
    shelltest::BuildCatalogue(
        "skin: 10 | 20 | 30 | wood | theme | \n"
        "skin: 136 | -5 | 7 | \\N | theme | \n"
        "skin: 99 | 99 | 99 | other | theme | someone\n",
        kCatalogue);
    shelltest::BoxRecorder boxes;
    g_pMainDlg = nullptr;
    std::string appliedTexture;
    SkinHsb appliedHsb;
    QTimer poll;
    // InitInstance blocks while the main window runs, so this slot fires inside that loop; once
    // the window is visible it records what was applied and sends Cancel, which closes the window
    // and lets InitInstance return false.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!g_pMainDlg || !g_pMainDlg->isVisible())
            return;
        appliedTexture =
            SkinState::Instance().SubItemValue(g_pMainDlg, "item.texture").value_or("");
        appliedHsb = SkinState::Instance().Hsb();
        g_pMainDlg->SendCommand(platform::IDC_CANCEL);  // Esc
    });
    poll.start(10);
    CPlayerApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(g_strSkinTexture, "(null)");
    EXPECT_EQ(appliedTexture, "(null)");
    EXPECT_EQ(appliedHsb.hue, 136);
    EXPECT_EQ(appliedHsb.saturation, -5);
    EXPECT_EQ(appliedHsb.brightness, 7);
}

// Files the key does not open end the start like a missing one: the box, no
// main window, a failing exit code. Had one passed, the main window would run
// (and this test would wait for it).
TEST_F(StartupTest, ACatalogueTheKeyDoesNotOpenIsCode1002AndTheProcessFails) {
    // Local cases share one shape with the support library's bad catalogues once each is wrapped
    // to write kCatalogue.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"missing", [] {}},
        {"zero bytes", [] { testsupport::WriteFile(kCatalogue, ""); }},
        {"bytes of nothing", [] { testsupport::WriteFile(kCatalogue, std::string(4096, 'z')); }},
        {"another key",
         [] { shelltest::BuildCatalogue("class: 11 | 1 | songs\n", kCatalogue, "R908@771X"); }},
        {"cut short",
         [] {
             // A 400-title catalogue cut to half its bytes.
             shelltest::BuildCatalogue(shelltest::ManyTitles(400), kCatalogue);
             const std::string whole = testsupport::ReadFile(kCatalogue);
             testsupport::WriteFile(kCatalogue, whole.substr(0, whole.size() / 2));
         }},
    };
    std::vector<std::pair<std::string, std::function<void()>>> files;
    for (const auto& c : cases)
        files.emplace_back(c.name, c.make);
    for (const testsupport::BadCatalogue& bad : testsupport::BadCatalogues())
        files.emplace_back(bad.name, [make = bad.make] { make(kCatalogue); });
    for (const auto& [name, make] : files) {
        SCOPED_TRACE(name);
        // A fresh folder per case, so one case's file cannot make the next pass or fail.
        std::filesystem::remove_all(kDataFolder);
        std::filesystem::create_directories(kDataFolder);
        make();
        shelltest::BoxRecorder boxes;
        g_pMainDlg = nullptr;
        CPlayerApp app;
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, res::Code1002Text());
        EXPECT_EQ(boxes.boxes[0].title, res::kTitleVantri);
        EXPECT_EQ(boxes.boxes[0].flags, 0x10u);
        EXPECT_EQ(g_pMainDlg, nullptr);
        // The exact code is checked in the first test; here any nonzero exit code counts as
        // failure.
        EXPECT_NE(app.ExitInstance(), 0);
    }
}

// Saved colours outside the chooser's ranges are brought into them.
TEST_F(StartupTest, SavedColoursAreKeptWithinTheirRanges) {
    // Hue is expected clamped to -180..180 and the other two to -100..100: 100000 becomes 180,
    // 5000 becomes 100, -5000 becomes -100; values already at a bound or inside are kept.
    const struct {
        const char* row;
        SkinHsb applied;
    } cases[] = {
        {"skin: 100000 | 5000 | -5000 | wood | theme | \n", {180, 100, -100}},
        {"skin: -100000 | -101 | 101 | wood | theme | \n", {-180, -100, 100}},
        {"skin: -180 | -100 | 100 | wood | theme | \n", {-180, -100, 100}},
        {"skin: 136 | 0 | 0 | wood | theme | \n", {136, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        shelltest::BuildCatalogue(c.row, kCatalogue);
        shelltest::BoxRecorder boxes;
        g_pMainDlg = nullptr;
        // {-1, -1, -1} matches no expected row, so a start whose window never showed fails the
        // checks.
        SkinHsb applied{-1, -1, -1};
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!g_pMainDlg || !g_pMainDlg->isVisible())
                return;
            applied = SkinState::Instance().Hsb();
            g_pMainDlg->SendCommand(platform::IDC_CANCEL);  // Esc
        });
        poll.start(10);
        CPlayerApp app;
        app.InitInstance();
        EXPECT_EQ(applied.hue, c.applied.hue);
        EXPECT_EQ(applied.saturation, c.applied.saturation);
        EXPECT_EQ(applied.brightness, c.applied.brightness);
        // Closing the main window with Cancel is a normal end, so the exit code is 0.
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}
