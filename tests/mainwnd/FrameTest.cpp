// Frame commands that open the other parts: the settings procedure, the
// feedback dialog, the skin chooser under its button, and the browser's
// new-window requests handed to the system's opener.
#include "MainWndFixture.h"

#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "settings/CacheFolder.h"
#include "settings/DlgSettings.h"
#include "skin/DlgSkin.h"
#include "tests/support/WebTestSupport.h"
#include "web/DlgFeedback.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace res;

namespace mainwndtest {
namespace {

using MainWndFrameTest = MainWndTest;

// Runs `step` on the visible modal window of type T, again and again while it
// answers false, from inside its modal loop; gives up after a while.
template <class T>
void WhenShown(std::function<bool(T*)> step) {
    auto* timer = new QTimer;
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, attempts, step] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
                if (step(found)) {
                    timer->deleteLater();
                    return;
                }
        if (++*attempts > 1000)
            timer->deleteLater();
    });
    timer->start(20);
}

// OK re-reads the INI value at once (an empty one shows CODE:1001 and empties
// the cache folder); Cancel leaves the folder the window holds.
TEST_F(MainWndFrameTest, TheSettingsProcedureRereadsTheCacheFolderOnOk) {
    StartMainWindow();
    const std::string chosen = CacheFolder() + "/其他";
    const struct {
        const char* name;
        int command;
        std::string typed;
        int button;
        std::string iniAfterwards;  // written behind the dialog's back first, when set
        std::string cachePath;
        int code1001;
    } cases[] = {
        {"OK from the menu", ID_MENU_SETTINGS, chosen, platform::IDC_OK, "", chosen, 0},
        {"Cancel from the tray", ID_TRAY_SETTINGS, "/ignored", platform::IDC_CANCEL, "/elsewhere",
         chosen, 0},
        {"OK with nothing", ID_TRAY_SETTINGS, "", platform::IDC_OK, "", "", 1},
    };
    for (const auto& c : cases) {
        boxes.clear();
        if (!c.iniAfterwards.empty()) {
            ASSERT_TRUE(settings::WriteViedoPath(c.iniAfterwards));
        }
        bool shown = false;
        WhenShown<CDlgSettings>([&](CDlgSettings* settingsDialog) {
            shown = true;
            settingsDialog->SetDlgItemText(IDC_EDIT_CACHE_PATH, c.typed);
            settingsDialog->SendCommand(c.button);
            return true;
        });
        dialog->SendCommand(c.command);
        EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(dialog->CachePath(), c.cachePath) << c.name;
        EXPECT_EQ(BoxesWithText(Code1001Text()), c.code1001) << c.name;
        for (const auto& box : boxes) {
            EXPECT_EQ(box.owner, dialog.get()) << c.name;
            EXPECT_EQ(box.title, kTitleVantri) << c.name;
            EXPECT_EQ(box.flags, 0u) << c.name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(platform::FsPath(chosen))) << "not created here";

    // Without a cache folder a title has nowhere to go: CODE:1001 again, no fetch.
    boxes.clear();
    dialog->SendCommand(IDC_RADIO_SONGS);
    Select(CatalogueTree(), "小星星");
    EXPECT_EQ(BoxesWithText(Code1001Text()), 1);
    EXPECT_TRUE(server->TitlePaths().empty());
    EXPECT_FALSE(PlayerShown());
}

// Button 1017 and tray command 32787 run the feedback page as a modal dialog.
TEST_F(MainWndFrameTest, FeedbackOpensFromTheButtonAndTheTray) {
    StartMainWindow();
    int run = 0;
    for (const int command : {int(IDC_BTN_FEEDBACK), int(ID_TRAY_FEEDBACK)}) {
        std::string title, page;
        WhenShown<CDlgFeedback>([&](CDlgFeedback* feedback) {
            page = feedback->Browser().GetLocationURL();
            if (page.empty())
                return false;  // on its way
            title = feedback->GetWindowText();
            feedback->EndDialog(platform::IDC_CANCEL);
            return true;
        });
        dialog->SendCommand(command);
        ++run;
        EXPECT_EQ(title, kFeedbackTitle) << command;
        EXPECT_EQ(page, server->Base() + "/feedback.htm") << command;
        EXPECT_EQ(server->Hits("/feedback.htm"), run) << command;
    }
}

// The chooser appears with its top-right corner under the button's
// bottom-right corner; created once, it follows the window that moved.
TEST_F(MainWndFrameTest, TheSkinChooserOpensUnderItsButtonWhereverTheWindowIs) {
    StartMainWindow();
    QWidget* button = dialog->GetDlgItem(IDC_BTN_SKIN);
    CDlgSkin* first = nullptr;
    for (const QPoint move : {QPoint(0, 0), QPoint(60, 45)}) {
        dialog->move(dialog->pos() + move);
        dialog->SendCommand(IDC_BTN_SKIN);
        ASSERT_NE(SkinChooser(), nullptr);
        if (!first)
            first = SkinChooser();
        EXPECT_EQ(SkinChooser(), first) << "reused";
        const QRect r = platform::GetWindowRect(button);
        EXPECT_TRUE(SkinChooser()->isVisible());
        EXPECT_EQ(platform::GetWindowRect(SkinChooser()),
                  QRect(r.x() + r.width() - 138, r.y() + r.height(), 138, 197))
            << move.x();
        SkinChooser()->hide();
    }
}

// A page in the window's browser that opens a new window: the address goes to
// the system's opener.
TEST_F(MainWndFrameTest, ABrowserNewWindowRequestGoesToTheSystemOpener) {
    server->SetPage("/bbad.asp?from=shop",
                    "<body style='margin:0'><a target='_blank' href='http://shop.test/item?id=3' "
                    "style='display:block;height:300px;background:#fc9'>item</a></body>");
    StartMainWindow();
    dialog->SendCommand(IDC_RADIO_CLUB);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return Browser().GetLocationURL() == server->Base() + "/bbad.asp?from=shop"; }));
    ASSERT_TRUE(webtest::WaitUntilReadyForInput(Browser()));
    webtest::Click(webtest::PageWindow(Browser()), QPoint(40, 40));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"http://shop.test/item?id=3"});
}

}  // namespace
}  // namespace mainwndtest
