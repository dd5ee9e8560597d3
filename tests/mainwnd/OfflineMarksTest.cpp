// The main window while the download server cannot be reached: a fetch that
// finds no server marks the uncached titles (dimmed, a small cloud) and shows
// the sleeping-cloud picture; a marked title is not fetched, a cached one
// plays; the marks go at the next category switch once the server is back.
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "external/skin/SkinItemDelegate.h"
#include "mainwnd/OfflineMarks.h"
#include "platform/Config.h"
#include "platform/Gbk.h"
#include "res/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QImage>
#include <QProgressBar>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

using namespace res;

namespace mainwndtest {
namespace {

namespace fs = std::filesystem;

class OfflineMarksTest : public MainWndTest {
protected:
    void TearDown() override {
        platform::Config::ReplaceForTesting(m_config);
        MainWndTest::TearDown();
    }

    // The download server at `base` from now on (the other servers stay).
    void UseDownloadServer(const std::string& base) {
        const fs::path ini = m_ini.Path() / "Lalora.ini";
        testsupport::WriteFile(
            ini, "[Lalora]\nWebSite=" + server->Base() + "\nWebServer=" + server->Base() +
                     "\nDownloadServer=" + base + "\nMakerAddress=www.maker.test\nDataFolder=" +
                     catalogue->Folder().ProgramPath() + "\n");
        platform::Config::ReplaceForTesting(platform::Config(platform::GbkPath(ini)));
    }
    void Click(int id) { dialog->GetDlgItemAs<QAbstractButton>(id)->click(); }
    const OfflineMarks& Marks() const { return dialog->Offline(); }
    QWidget* Picture() const { return dialog->findChild<QWidget*>("offlinePicture"); }
    // The window's picture into LALORA_SHOTS, when that names a folder.
    void Shoot(const char* name) {
        if (const char* folder = std::getenv("LALORA_SHOTS"))
            dialog->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    platform::Config m_config = platform::Config::Instance();
    testsupport::ScratchDir m_ini;
};

TEST_F(OfflineMarksTest, UncachedTitlesAreMarkedWhileTheServerIsAwayAndTheMarksGoWhenItIsBack) {
    CacheTitle("两只老虎");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    // Reachable: nothing marked, and the trees keep the skin's drawing.
    EXPECT_FALSE(Marks().Offline());
    EXPECT_FALSE(Marks().Marked("小星星"));
    EXPECT_NE(qobject_cast<SkinItemDelegate*>(CatalogueTree()->itemDelegate()), nullptr);
    ASSERT_TRUE(Picture());
    EXPECT_TRUE(Picture()->isHidden());

    UseDownloadServer("http://127.0.0.1:1");
    Select(CatalogueTree(), "小星星");
    ASSERT_TRUE(testsupport::WaitFor([] { return g_bDownloading == 0; }, 20s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Marks().Offline(); }));
    EXPECT_TRUE(Marks().Marked("小星星"));
    EXPECT_TRUE(Marks().Marked("ABC Song"));
    EXPECT_FALSE(Marks().Marked("两只老虎"));  // cached: plays as ever
    EXPECT_TRUE(Picture()->isVisible());
    EXPECT_FALSE(Picture()->accessibleName().isEmpty());
    Shoot("mainwnd-offline");

    // A cached title plays; the picture gives way.
    Select(CatalogueTree(), "两只老虎");
    ASSERT_TRUE(testsupport::WaitFor([&] { return PlayerShown(); }));
    EXPECT_TRUE(Picture()->isHidden());

    // A marked title is not fetched: the picture instead of the busy wait.
    const std::size_t asked = server->TitlePaths().size();
    Select(CatalogueTree(), "ABC Song");
    EXPECT_TRUE(Picture()->isVisible());
    EXPECT_EQ(g_bDownloading, 0);
    EXPECT_TRUE(ProgressBar()->isHidden());

    // The server is back: the next category switch probes it and the marks go.
    UseDownloadServer(server->Base());
    Click(IDC_RADIO_STORIES);
    EXPECT_TRUE(Picture()->isHidden());
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Marks().Offline(); }, 10s));
    Click(IDC_RADIO_SONGS);
    EXPECT_FALSE(Marks().Marked("小星星"));
    Shoot("mainwnd-online-again");
    EXPECT_EQ(server->TitlePaths().size(), asked);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OfflineMarksTest, ASwitchWhileTheServerIsStillAwayKeepsTheMarks) {
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    UseDownloadServer("http://127.0.0.1:1");
    Select(CatalogueTree(), "小星星");
    ASSERT_TRUE(testsupport::WaitFor([&] { return Marks().Offline(); }, 20s));
    int changes = 0;
    QObject::connect(&dialog->Offline(), &OfflineMarks::MarksChanged, [&] { ++changes; });
    Click(IDC_RADIO_STORIES);
    // The probe answers nothing new: still marked.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Marks().Probing(); }, 10s));
    EXPECT_TRUE(Marks().Offline());
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace mainwndtest
