// The skin chooser on a real X display, used with real clicks: a colour or a
// texture chosen recolours every element of the main window on the screen
// itself, the parts other windows came and went over included. Skipped
// without a display or xdotool; one at a time with the other desktop tests
// (the display's one pointer).
#include "tests/support/DesktopSupport.h"
#include "tests/support/ProcessSupport.h"
#include "tests/support/ShellTestSupport.h"

#include "app/Globals.h"
#include "app/PlayerApp.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "external/skin/SkinEngine.h"
#include "external/skin/SkinState.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "skin/DlgSkin.h"
#include "tests/support/Controls.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace shelltest;
using namespace res;

namespace {

constexpr const char* kCatalogue =
    "class: 11 | 1 | 经典儿歌\n"
    "title: 1001 | 11 | 小星星 | 7\n"
    "title: 1002 | 11 | 两只老虎 | 14\n"
    "title: 1003 | 11 | 世上只有妈妈好 | 21\n";

// The skin's own warm colours: orange and brown (hue 15° … 65°, saturated, not
// dark) and cream (the same hues, faint, nearly white). The greyish blends at
// the edges of other colours are neither.
bool Warm(QRgb pixel) {
    const QColor c = QColor(pixel).toHsv();
    const float hue = c.hsvHueF() * 360, s = c.hsvSaturationF(), v = c.valueF();
    return c.hsvHue() >= 0 && hue >= 15 && hue <= 65 &&
           ((s >= 0.25f && v >= 0.3f) || (s >= 0.05f && v >= 0.9f));
}

struct WarmPixels {
    int count = 0;
    QPoint first;
};

WarmPixels WarmIn(const QImage& shot) {
    WarmPixels warm;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (Warm(shot.pixel(x, y)) && warm.count++ == 0)
                warm.first = {x, y};
    return warm;
}

class SkinDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QApplication::setQuitOnLastWindowClosed(false);
        if (!g_pPfcSystem)
            g_pPfcSystem = new CQoPfcSystem;
    }

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x.Open())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        ASSERT_TRUE(LoadInstalledPackages());
        SkinDLL_SetHSB(0, 0, 0);
        testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                               "[VIEDO]\r\nViedoPath=" + cache.ProgramPath() + "\r\n");
        BuildCatalogue(platform::GbkToQString(kCatalogue).toStdString(),
                       std::filesystem::path(SHELL_TEST_DATA) / "VantriBB.dat");
        g_bExiting = 0;
    }
    void TearDown() override { SkinDLL_SetHSB(0, 0, 0); }

    // Shown as the program runs it, with its trees filled.
    std::unique_ptr<CBBDlg> CreateMainWindow() {
        auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
        EXPECT_TRUE(dialog->Create());
        dialog->Timers().KillTimer(IDT_STARTUP);  // no pages needed
        dialog->FillHomeTree("1");
        dialog->show();
        EXPECT_TRUE(testsupport::WaitFor([&] { return x.Viewable(dialog->winId()); }));
        return dialog;
    }

    static void ClickAt(QPoint screen) {
        Xdotool(
            {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
    }

    XView x;
    SharedFilesLock lock;  // the INI file beside the test program is shared
    LinkListServer server{SHELL_TEST_PORT};
    testsupport::ScratchDir cache;
    BoxRecorder boxes;
};

}  // namespace

// The skin button pressed for real, a swatch clicked for real, the chooser
// gone again: of the warm colours the window showed, not one pixel is left on
// the screen (blue, a blue texture), or none at all (grey).
TEST_F(SkinDesktopTest, AChosenColourLeavesNoWarmPixelOnTheScreen) {
    const struct {
        const char* item;
    } cases[] = {{"item.color.66"}, {"item.color.88"}, {"item.texture.66"}};
    const SkinElement* chooserLook = SkinEngine::Instance().Library().Find("changeskin");
    ASSERT_NE(chooserLook, nullptr);
    const auto itemRect = [&](const std::string& name) {
        for (const auto& item : chooserLook->items)
            if (item.name == name)
                return item.rect;
        ADD_FAILURE() << name;
        return QRect();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SkinDLL_SetHSB(0, 0, 0);
        auto dialog = CreateMainWindow();
        const unsigned long window = dialog->winId();
        QImage before;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            before = x.Capture(window);
            return WarmIn(before).count > before.width() * before.height() / 4;
        })) << "the default skin shows its warm colours";

        QWidget* skinButton = dialog->GetDlgItem(IDC_BTN_SKIN);
        ClickAt(skinButton->mapToGlobal(skinButton->rect().center()));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const auto* shown = testsupport::OnlyChild<CDlgSkin>(dialog.get());
            return shown && shown->isVisible();
        }));
        CDlgSkin* chooser = testsupport::OnlyChild<CDlgSkin>(dialog.get());
        const std::string item = c.item;
        if (item.rfind("item.texture.", 0) == 0) {
            ClickAt(chooser->mapToGlobal(itemRect("radiobtn.texture").center()));
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return chooser->GetDlgItem(IDC_SLIDER_HUE)->isHidden(); }));
        }
        ClickAt(chooser->mapToGlobal(itemRect(item).center()));
        ASSERT_TRUE(testsupport::WaitFor([&] { return SkinState::Instance().Hsb().hue != 0; }));
        // A click on the frame's empty garland takes the activation away: the
        // chooser hides, as it does for a user.
        ClickAt(dialog->mapToGlobal(QPoint(400, 60)));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !chooser->isVisible(); }));

        QImage after;
        testsupport::WaitFor(
            [&] {
                after = x.Capture(window);
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x)
                        if (Warm(after.pixel(x, y)) && Warm(before.pixel(x, y)))
                            return false;
                return true;
            },
            std::chrono::seconds(5));
        WarmPixels left;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (Warm(after.pixel(x, y)) && Warm(before.pixel(x, y)) && left.count++ == 0)
                    left.first = {x, y};
        EXPECT_EQ(left.count, 0) << "warm pixels left, the first at " << left.first.x() << ","
                                 << left.first.y();
        const WarmPixels warm = WarmIn(after);
        EXPECT_EQ(warm.count, 0) << "warm pixels, the first at " << warm.first.x() << ","
                                 << warm.first.y();
        if (HasFailure()) {
            const std::string shot =
                platform::ExecutableFolder() + "skin-desktop-" + c.item + ".png";
            after.save(QString::fromStdString(shot));
            ADD_FAILURE() << "the screen after the choice: " << shot;
        }
        dialog->DestroyWindow();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    // A real display when there is one; the tests skip themselves otherwise.
    qputenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen");
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
