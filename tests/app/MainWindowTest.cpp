// The main window in-process: set-up, layout, frame commands, tray, link list.
#include "tests/support/ShellTestSupport.h"

#include "app/Globals.h"
#include "app/PlayerApp.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "external/skin/SkinState.h"
#include "mainwnd/AboutDlg.h"
#include "mainwnd/BBDlg.h"
#include "player/DlgPlayer.h"
#include "skin/DlgSkin.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Menu.h"
#include "platform/QtTranslations.h"
#include "platform/Window.h"
#include "player/ShockwaveFlash.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/Controls.h"
#include "tests/support/Readable.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QProgressBar>
#include <QTreeWidget>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace res;

namespace {

// The main window holds browsers: the engine's process flags come before the application.
[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);

// Each test gets a lock on the shared files, a local link-list server on SHELL_TEST_PORT, a
// scratch cache folder and a recorder of message boxes. Members are built in declaration order and
// destroyed in reverse, so the lock is taken before the server binds its port and before SetUp
// writes the INI file. It is also released only after both are gone.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs once for the suite. Windows that the tests close must not end the Qt application.
    // g_pPfcSystem is created only when no earlier suite made one, so every test shares it.
    static void SetUpTestSuite() {
        QApplication::setQuitOnLastWindowClosed(false);
        if (!g_pPfcSystem)
            g_pPfcSystem = new CQoPfcSystem;
    }

    // Each test starts from a "Vantri.ini" beside the executable whose ViedoPath points into the
    // scratch cache's "videos" folder, and from a server answering with a three-entry list.
    // g_bExiting is cleared because the close and tray-exit tests set it to 1.
    void SetUp() override {
        testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                               "[VIEDO]\r\nViedoPath=" + cache.ProgramPath() + "videos\r\n");
        server->SetBody(shelltest::LinkList(3));
        g_bExiting = 0;
        // "Parents.dat" goes to a scratch data folder, never the tester's own.
        ::setenv("XDG_DATA_HOME", (cache.Path() / "data").c_str(), 1);
    }
    // Hooks set inside a test capture that test's locals by reference. Clearing them here keeps a
    // later test from calling into a finished test's stack.
    void TearDown() override {
        platform::SetMenuHook({});
        platform::SetShellOpenHook({});
    }

    // A main window, shown, with its link list arrived.
    std::unique_ptr<CBBDlg> CreateMainWindow() {
        // Create and WaitForAdList failures are EXPECTs, not ASSERTs, so a failed set-up still
        // hands back the dialog and the test goes on with its own checks.
        auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
        EXPECT_TRUE(dialog->Create());
        dialog->show();
        EXPECT_TRUE(WaitForAdList(*dialog));
        return dialog;
    }

    // Polls until the dialog no longer reports its link-list request as pending, for up to 15
    // seconds. It returns false on timeout, and each caller decides whether that ends the test.
    static bool WaitForAdList(const CBBDlg& dialog) {
        return testsupport::WaitFor([&] { return !dialog.IsAdListPending(); },
                                    std::chrono::seconds(15));
    }

    // Being the first member, it is destroyed last, after the server has let go of the port.
    shelltest::SharedFilesLock lock;  // first: the port and the INI file are shared
    // Tests change the answer through SetBody, with a status as an optional second argument,
    // before building a dialog. Without such a call, the three-entry body set in SetUp applies.
    std::unique_ptr<shelltest::LinkListServer> server =
        std::make_unique<shelltest::LinkListServer>(SHELL_TEST_PORT);
    // ProgramPath() is a string prefix to which "videos" is appended, while Path() is a filesystem
    // path; the constructor test checks that both name the same folder.
    testsupport::ScratchDir cache;
    // Records each message box instead of showing it. `answer` is what the recorded box returns,
    // and `boxes` keeps text, title, flags and owner in the order the boxes were asked for.
    shelltest::BoxRecorder boxes;
};

// The main window's controls by their id, and its panels.
template <class T>
T* Control(const CBBDlg& dialog, int id) {
    // Looks up a control of the main window by its id, typed as T.
    return testsupport::Control<T>(&dialog, id);
}

// The player panel is made later by the start-up tick, so this can be null right after creation;
// the accessibility test waits until it is not.
CDlgPlayer* PlayerOf(const CBBDlg& dialog) {
    return testsupport::OnlyChild<CDlgPlayer>(&dialog);
}

using testsupport::OnlyChild;

// Gives the skin element bound to a widget, or an empty string when there is none, so a missing
// binding fails the comparison instead of throwing.
std::string ElementOf(const QWidget* widget) {
    return SkinState::Instance().ElementOf(widget).value_or("");
}

}  // namespace

// Builds the dialog without Create. The constructor alone reads ViedoPath from the INI written in
// SetUp, makes the folder on disk, shows no box, and forms the show-ad address from the configured
// web server.
TEST_F(MainWindowTest, ConstructorReadsTheCacheFolderAndCreatesIt) {
    auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
    EXPECT_EQ(dialog->CachePath(), cache.ProgramPath() + "videos");
    EXPECT_TRUE(std::filesystem::is_directory(cache.Path() / "videos"));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dialog->Panels().ShowAdUrl(),
              platform::Config::Instance().WebServer() + "/bbad.asp?from=showad");
}

// The INI now holds only the section header, so ViedoPath is absent. The constructor then shows
// exactly one ownerless box with flags 0, titled kTitleVantri, and carries on with an empty cache
// path.
TEST_F(MainWindowTest, MissingCacheFolderValueShowsCode1001AndGoesOn) {
    testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                           "[VIEDO]\r\n");
    auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, Code1001Text());
    EXPECT_EQ(boxes.boxes[0].title, kTitleVantri);
    EXPECT_EQ(boxes.boxes[0].flags, 0u);
    EXPECT_EQ(boxes.boxes[0].owner, nullptr);
    EXPECT_EQ(dialog->CachePath(), "");
}

// After Create, the window has its title, a property named after the executable's base name with
// value 2011, and is the global g_pMainDlg. It also has its skin bindings, Home and Latest
// checked, the browser hidden, both timers running and tray icon 136.
TEST_F(MainWindowTest, InitDialogBindsSkinsMarksTheWindowAndStartsTimers) {
    auto dialog = CreateMainWindow();
    EXPECT_EQ(dialog->GetWindowText(), "Lalora-Vantri");
    EXPECT_EQ(platform::GetProp(dialog.get(), platform::ExecutableBaseName()), 2011);
    EXPECT_EQ(g_pMainDlg, dialog.get());
    EXPECT_EQ(ElementOf(dialog.get()), "mainframe11");
    EXPECT_EQ(ElementOf(dialog->GetDlgItem(IDC_BTN_MAXIMIZE)), "button.system.max");
    EXPECT_EQ(ElementOf(dialog->GetDlgItem(IDC_TAB_HISTORY)), "radio.tab");
    EXPECT_EQ(ElementOf(dialog->GetDlgItem(IDC_LINK_TEXT)), "item.text.link");
    EXPECT_EQ(ElementOf(Control<QTreeWidget>(*dialog, IDC_TREE_CATALOGUE)), "tree.videolist");
    EXPECT_EQ(SkinState::Instance().SubItemValue(dialog.get(), "item.text").value_or(""),
              " Lalora");
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_RADIO_HOME));
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_TAB_LATEST));
    EXPECT_TRUE(Control<CWebBrowser2>(*dialog, IDC_BROWSER)->isHidden());
    EXPECT_TRUE(dialog->Timers().IsRunning(IDT_STARTUP));
    EXPECT_TRUE(dialog->Timers().IsRunning(IDT_ADLINK));
    EXPECT_EQ(dialog->Frame().TrayIcon().Data().uID, 136u);
    EXPECT_STREQ(dialog->Frame().TrayIcon().Data().szTip, "Lalora");

    // The status line must match the fixed Chinese pattern with exactly one conversion. Its number
    // must lie from 100000 to 132767, a span of 32767 above the floor, like the one in the
    // RandomBetween test below.
    int count = 0;
    const std::string status = dialog->GetDlgItemText(IDC_STATUS_TEXT);
    ASSERT_EQ(std::sscanf(status.c_str(), "现在有 %d 位宝宝在乐园", &count), 1) << status;
    EXPECT_GE(count, 100000);
    EXPECT_LE(count, 132767);
}

// IDT_STARTUP is running right after creation and must stop by itself within five seconds, so it
// fires once rather than repeating.
TEST_F(MainWindowTest, StartupTimerFiresOnce) {
    auto dialog = CreateMainWindow();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !dialog->Timers().IsRunning(IDT_STARTUP); },
                                     std::chrono::seconds(5)));
}

// The close button's geometry, taken before any resize, must not change. LayoutControls is called
// directly after each resize. At 820×700 the link text is 820−350 = 470 wide at y 679, and the
// browser is 816 by 563. The left-side controls keep fixed positions at both sizes.
TEST_F(MainWindowTest, LayoutFollowsTheClientSize) {
    auto dialog = CreateMainWindow();
    const QRect closeButton = dialog->GetDlgItem(IDC_BTN_CLOSE)->geometry();
    for (const QSize size : {QSize(820, 700), QSize(1200, 900)}) {
        dialog->resize(size);
        dialog->LayoutControls();
        const int w = size.width(), h = size.height();
        EXPECT_EQ(dialog->GetDlgItem(IDC_TAB_FAVOURITES)->geometry(), QRect(70, 106, 68, 30));
        EXPECT_EQ(dialog->GetDlgItem(IDC_STATUS_TEXT)->geometry(), QRect(8, h - 21, 190, 30));
        EXPECT_EQ(dialog->GetDlgItem(IDC_LINK_TEXT)->geometry(), QRect(207, h - 21, w - 350, 30));
        EXPECT_EQ(Control<QProgressBar>(*dialog, IDC_PROGRESS)->geometry(),
                  QRect(w - 108, h - 20, 100, 10));
        EXPECT_EQ(Control<QTreeWidget>(*dialog, IDC_TREE_HOME)->geometry(),
                  QRect(2, 135, 205, h - 166));
        EXPECT_EQ(Control<QTreeWidget>(*dialog, IDC_TREE_CATALOGUE)->geometry(),
                  QRect(2, 135, 205, h - 166));
        EXPECT_EQ(Control<CWebBrowser2>(*dialog, IDC_BROWSER)->geometry(),
                  QRect(2, 106, w - 4, h - 137));
        EXPECT_EQ(dialog->GetDlgItem(IDC_BTN_CLOSE)->geometry(), closeButton);
    }
}

// Maximising sets the geometry to the work area grown by 2 pixels on every side, swaps the
// button's skin element to restore, and lays out the browser at the new width minus the 4-pixel
// margin. A second press brings back the exact window rectangle captured before.
TEST_F(MainWindowTest, MaximiseCoversTheWorkAreaAndRestoreComesBack) {
    auto dialog = CreateMainWindow();
    const QRect before = platform::GetWindowRect(dialog.get());
    dialog->SendCommand(IDC_BTN_MAXIMIZE);
    const QRect area = platform::WorkArea(dialog.get());
    EXPECT_TRUE(dialog->Frame().IsMaximized());
    EXPECT_EQ(dialog->geometry(), area.adjusted(-2, -2, 2, 2));
    EXPECT_EQ(ElementOf(dialog->GetDlgItem(IDC_BTN_MAXIMIZE)), "button.system.restore");
    EXPECT_EQ(Control<CWebBrowser2>(*dialog, IDC_BROWSER)->width(),
              area.width() + 4 - 4);  // laid out for the new size
    dialog->SendCommand(IDC_BTN_MAXIMIZE);
    EXPECT_FALSE(dialog->Frame().IsMaximized());
    EXPECT_EQ(platform::GetWindowRect(dialog.get()), before);
    EXPECT_EQ(ElementOf(dialog->GetDlgItem(IDC_BTN_MAXIMIZE)), "button.system.max");
}

// With the hook answering IDNO, the close button asks once, with flags 0x124 and the main window
// as owner, and the window stays. Answering IDYES through close() asks again, destroys the window,
// sets g_bExiting to 1 and disables the tray icon.
TEST_F(MainWindowTest, CloseQuestionAnsweredNoKeepsRunningAndYesExits) {
    auto dialog = CreateMainWindow();
    boxes.answer = platform::IDNO;
    dialog->SendCommand(IDC_BTN_CLOSE);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "您确定要退出Lalora吗？");
    EXPECT_EQ(boxes.boxes[0].title, "Lalora");
    EXPECT_EQ(boxes.boxes[0].flags, 0x124u);
    EXPECT_EQ(boxes.boxes[0].owner, dialog.get());
    EXPECT_TRUE(dialog->IsWindowCreated());
    EXPECT_EQ(g_bExiting, 0);

    boxes.answer = platform::IDYES;
    dialog->close();  // the window manager's close request asks the same
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_FALSE(dialog->IsWindowCreated());
    EXPECT_EQ(g_bExiting, 1);
    EXPECT_FALSE(dialog->Frame().TrayIcon().IsEnabled());
}

// The real box, as the program shows it with Qt's Chinese texts: 是 and 否,
// and 否 keeps the program running.
TEST_F(MainWindowTest, TheCloseQuestionAsksInChinese) {
    // The translations are checked before the window is built, so a missing translation fails with
    // this message rather than as a wrong button text.
    ASSERT_TRUE(platform::UseChineseQtTexts()) << "Qt's Chinese translations are missing";
    auto dialog = CreateMainWindow();
    // Clearing the hook lets a real QMessageBox appear. It runs its own event loop, so the timer,
    // polling every 10 ms, is what reads and answers it.
    platform::SetMessageBoxHook({});
    QStringList buttons;
    QString question;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        question = box->text();
        QList<QAbstractButton*> shown = box->buttons();
        // Buttons are sorted by their x position so the recorded list is the order a person sees,
        // left to right, whatever order buttons() returns.
        std::sort(shown.begin(), shown.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        QAbstractButton* no = nullptr;
        for (QAbstractButton* button : shown) {
            buttons << testsupport::ShownText(button->text());
            if (buttons.back() == QStringLiteral(u"否"))
                no = button;
        }
        (no ? no : shown.back())->click();
    });
    look.start(10);
    // SendCommand returns only after the box is closed, so the expectations below see what the
    // timer recorded.
    dialog->SendCommand(IDC_BTN_CLOSE);
    EXPECT_EQ(question, QStringLiteral(u"您确定要退出Lalora吗？"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral(u"是"), QStringLiteral(u"否")}))
        << buttons.join(' ').toStdString();
    EXPECT_TRUE(dialog->IsWindowCreated());
    EXPECT_EQ(g_bExiting, 0);
}

// The dialog runs modally without Create. The zero-delay shot fires once the modal loop is running
// and sends Return, after which the window must still be visible. It then sends Escape, which ends
// DoModal with IDC_CANCEL and asks no question.
TEST_F(MainWindowTest, EnterDoesNothingAndEscEndsWithoutTheQuestion) {
    auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
    bool stillOpenAfterEnter = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        stillOpenAfterEnter = dialog->isVisible();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &esc);
    });
    EXPECT_EQ(dialog->DoModal(), platform::IDC_CANCEL);
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Each row gives the icon id, the mouse message, the expected return and the number of menus
// opened. Id 136 returns 1 for button-up and mouse-move but 0 for a double click. Id 137 always
// returns 0. Only a right-button release on 136 opens the nine-item menu, whose default is item 8,
// "退出".
TEST_F(MainWindowTest, TrayNotifications) {
    auto dialog = CreateMainWindow();
    int menus = 0;
    int chosen = 0;
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        ++menus;
        EXPECT_EQ(call.menu.Items().size(), 9u);
        EXPECT_EQ(call.menu.DefaultItem(), 8);
        EXPECT_EQ(call.menu.Items()[1].text, "家长中心");
        EXPECT_EQ(call.menu.Items()[8].text, "退出");
        EXPECT_EQ(call.owner, dialog.get());
        return chosen;
    });
    const struct {
        unsigned wParam, lParam;
        long result;
        int menus;
    } cases[] = {
        {136, platform::WM_LBUTTONUP, 1, 0},     {136, platform::WM_MOUSEMOVE, 1, 0},
        {137, platform::WM_RBUTTONUP, 0, 0},     {137, platform::WM_LBUTTONUP, 0, 0},
        {136, platform::WM_RBUTTONUP, 1, 1},     {137, platform::WM_LBUTTONDBLCLK, 0, 0},
        {136, platform::WM_LBUTTONDBLCLK, 0, 0},
    };
    for (const auto& c : cases) {
        // Reset for each row, so the count belongs to that row alone.
        menus = 0;
        EXPECT_EQ(dialog->OnTrayNotify(c.wParam, c.lParam), c.result)
            << c.wParam << " " << c.lParam;
        EXPECT_EQ(menus, c.menus);
    }

    // A double click brings a minimised window back; "显示主界面" does the same.
    for (const bool byMenu : {false, true}) {
        // Each pass minimises first. The double click is sent with id 999, so restoring that way
        // does not depend on the icon id. The menu path needs 136, a right-button release and the
        // hook returning ID_TRAY_SHOW.
        platform::ShowWindow(dialog.get(), platform::SW_MINIMIZE);
        chosen = ID_TRAY_SHOW;
        dialog->OnTrayNotify(byMenu ? 136 : 999,
                             byMenu ? platform::WM_RBUTTONUP : platform::WM_LBUTTONDBLCLK);
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_TRUE(dialog->isVisible());
    }

    // Choosing ID_TRAY_EXIT from the tray menu ends the program without the question that the
    // close button asks.
    chosen = ID_TRAY_EXIT;
    dialog->OnTrayNotify(136, platform::WM_RBUTTONUP);
    EXPECT_TRUE(boxes.boxes.empty());  // no question
    EXPECT_FALSE(dialog->IsWindowCreated());
    EXPECT_EQ(g_bExiting, 1);
}

TEST_F(MainWindowTest, MenuButtonOpensItsPopupUnderTheButton) {
    auto dialog = CreateMainWindow();
    std::vector<std::string> opened;
    platform::SetShellOpenHook([&](const std::string& url) { opened.push_back(url); });
    QPoint shownAt;
    int chosen = ID_MENU_HOMEPAGE;
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        shownAt = call.screenPoint;
        EXPECT_EQ(call.menu.Items().size(), 5u);
        EXPECT_EQ(call.menu.Items()[0].text, "设置");
        EXPECT_EQ(call.menu.Items()[1].text, "家长中心");
        EXPECT_TRUE(call.menu.Items()[2].separator);
        EXPECT_EQ(call.menu.Items()[3].text, "Lalora官网");
        EXPECT_EQ(call.menu.Items()[4].text, "关于我们");
        return chosen;
    });
    dialog->SendCommand(IDC_BTN_MENU);
    const QRect button = platform::GetWindowRect(dialog->GetDlgItem(IDC_BTN_MENU));
    // The pop-up's top-left is the button's bottom-left corner in screen coordinates, taken from
    // GetWindowRect. The homepage choice opens the web server root once through the shell hook.
    EXPECT_EQ(shownAt, QPoint(button.left(), button.top() + button.height()));
    EXPECT_EQ(opened, std::vector<std::string>{platform::Config::Instance().WebServer() + "/"});

    // The about box runs modally until its OK button.
    chosen = ID_MENU_ABOUT;
    bool aboutShown = false;
    // The about box is modal, so the second SendCommand blocks in its loop. This zero-delay shot
    // runs inside that loop, finds the visible CAboutDlg among the top-level widgets, checks its
    // title and presses OK to end it.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<CAboutDlg*>(window); about && about->isVisible()) {
                aboutShown = about->GetWindowText() == "关于 Lalora";
                about->SendCommand(platform::IDC_OK);
            }
    });
    dialog->SendCommand(IDC_BTN_MENU);
    EXPECT_TRUE(aboutShown);
}

// Items added to the frame follow "设置" in the menu button's pop-up and in
// the tray menu, in the order they were added; "退出" stays the tray's default
// item, and choosing an added item runs it.
TEST_F(MainWindowTest, AddedMenuItemsFollowSettingsInBothMenus) {
    // Adding two items grows the tray menu from 9 to 11 entries, which moves its default index
    // from 8 to 10, still "退出". Each choice runs its callback once, so runs holds the ids in the
    // order chosen.
    auto dialog = CreateMainWindow();
    std::vector<int> runs;
    dialog->AddMenuItem(30001, "一", [&] { runs.push_back(30001); });
    dialog->AddMenuItem(30002, "二", [&] { runs.push_back(30002); });
    std::vector<std::string> texts;
    int defaultItem = -1;
    int chosen = 0;
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        texts.clear();
        for (const auto& item : call.menu.Items())
            texts.push_back(item.separator ? "-" : item.text);
        defaultItem = call.menu.DefaultItem();
        return chosen;
    });
    chosen = 30002;
    dialog->SendCommand(IDC_BTN_MENU);
    // The window's own "家长中心" came first.
    EXPECT_EQ(texts, (std::vector<std::string>{"设置", "家长中心", "一", "二", "-", "Lalora官网",
                                               "关于我们"}));
    chosen = 30001;
    EXPECT_EQ(dialog->OnTrayNotify(136, platform::WM_RBUTTONUP), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"设置", "家长中心", "一", "二", "-", "在线升级",
                                               "意见反馈", "-", "显示主界面", "-", "退出"}));
    EXPECT_EQ(defaultItem, 10);
    EXPECT_EQ(runs, (std::vector<int>{30002, 30001}));
    EXPECT_TRUE(dialog->IsWindowCreated());
    EXPECT_TRUE(boxes.boxes.empty());
}

// The link text opens the entry last shown, and only a web address: an entry
// that names a local file opens nothing.
TEST_F(MainWindowTest, LinkTextOpensOnlyWebAddresses) {
    // The middle entry is a file URL. Rotation starts at entry 0, and CurrentUrl is already set
    // before any tick.
    server->SetBody(
        "<list><File Text=\"T0\" Url=\"http://example.test/0\"/>"
        "<File Text=\"F\" Url=\"file:///etc/passwd\"/>"
        "<File Text=\"T1\" Url=\"http://example.test/1\"/></list>");
    auto dialog = CreateMainWindow();
    std::vector<std::string> opened;
    platform::SetShellOpenHook([&](const std::string& url) { opened.push_back(url); });
    // One rotation tick, a good while after this point: each step sees exactly one.
    const auto tickTo = [&](const std::string& text) {
        // The timer is killed as soon as the text matches, so the next call starts from a known
        // entry. If the text never appears, the result is false and the ASSERT ends the test.
        dialog->Timers().SetTimer(IDT_ADLINK, 300);
        const bool shown = testsupport::WaitFor(
            [&] { return dialog->GetDlgItemText(IDC_LINK_TEXT) == text; }, std::chrono::seconds(5));
        dialog->Timers().KillTimer(IDT_ADLINK);
        return shown;
    };
    EXPECT_EQ(dialog->Links().CurrentUrl(), "http://example.test/0");
    // Clicking before the first tick opens entry 0. The later click while the file entry is
    // current adds nothing, so opened ends with that one web address.
    dialog->SendCommand(IDC_LINK_TEXT);
    ASSERT_TRUE(tickTo("T0"));
    ASSERT_TRUE(tickTo("F"));
    EXPECT_EQ(dialog->Links().CurrentUrl(), "file:///etc/passwd");
    dialog->SendCommand(IDC_LINK_TEXT);
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.test/0"});

    // A double click with the mouse is one click: the address opens once.
    opened.clear();
    ASSERT_TRUE(tickTo("T1"));
    // Press, release, double-click and release at (5,5) in the link's coordinates is the order Qt
    // delivers for a real double click, and the address must open once.
    QWidget* link = dialog->GetDlgItem(IDC_LINK_TEXT);
    const QPointF at(5, 5);
    const auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, at, link->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(link, &event);
    };
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(type);
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.test/1"});
}

// Each case sets the body and status, builds a dialog without Create, waits for the list, and
// checks the entry count, rotation and current URL. After Create, IDT_ADLINK runs only for a
// non-empty list. "thousands" is cut to kMaxAdLinks, a 500 yields nothing, and the entry with a
// 100000-character Text is dropped while the next entry is kept.
TEST_F(MainWindowTest, LinkListCases) {
    const std::string huge(100000, 'x');
    const struct {
        const char* name;
        std::string body;
        int status;
        std::size_t entries;
    } cases[] = {
        {"good", shelltest::LinkList(3), 200, 3},
        {"not XML", "<html><body>error", 200, 0},
        {"no File children", "<list><Item Text=\"a\" Url=\"b\"/></list>", 200, 0},
        {"server error", shelltest::LinkList(3), 500, 0},
        {"empty", "", 200, 0},
        {"thousands", shelltest::LinkList(5000), 200, kMaxAdLinks},
        {"huge attribute",
         "<l><File Text=\"" + huge + "\" Url=\"u\"/><File Text=\"t\" Url=\"http://ok.test/\"/></l>",
         200, 1},
    };
    for (const auto& c : cases) {
        server->SetBody(c.body, c.status);
        CBBDlg dialog(UserCatalogue());
        ASSERT_TRUE(WaitForAdList(dialog)) << c.name;
        EXPECT_EQ(dialog.Links().Links().size(), c.entries) << c.name;
        EXPECT_EQ(dialog.Links().IsRotating(), c.entries > 0) << c.name;
        EXPECT_EQ(dialog.Links().CurrentUrl().empty(), c.entries == 0) << c.name;
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(dialog.Timers().IsRunning(IDT_ADLINK), c.entries > 0) << c.name;
    }
    // A two-entry list checks the parsed fields: entry 1 keeps "T1" and its URL, and NextPosition
    // is 0 before any rotation tick.
    server->SetBody(shelltest::LinkList(2));
    CBBDlg dialog(UserCatalogue());
    ASSERT_TRUE(WaitForAdList(dialog));
    ASSERT_EQ(dialog.Links().Links().size(), 2u);
    EXPECT_EQ(dialog.Links().Links()[1].strText, "T1");
    EXPECT_EQ(dialog.Links().Links()[1].strUrl, "http://example.test/1");
    EXPECT_EQ(dialog.Links().NextPosition(), 0u);
}

// The window never waits for the link list: a server that accepts and never
// answers leaves it pending while the window is up, and the window still
// closes at once; a list that comes late starts the rotation then.
TEST_F(MainWindowTest, TheLinkListNeverDelaysTheWindow) {
    // A loopback socket bound to port 0 gets a free port from the system, read back by
    // getsockname. Listen lets connections complete, but nothing accepts or writes, so the
    // dialog's request stays open until the socket is closed.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);  // connections complete; nothing is ever read or sent
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    // A scratch Lalora.ini points WebSite at that port and DataFolder at SHELL_TEST_DATA;
    // ReplaceForTesting makes it the configuration the next dialog reads.
    testsupport::ScratchDir folder;
    const auto ini = folder.Path() / "Lalora.ini";
    testsupport::WriteFile(
        ini, "[Lalora]\nWebSite=http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                 "\nDataFolder=" + std::string(SHELL_TEST_DATA) + "\n");
    platform::Config::ReplaceForTesting(platform::Config(platform::GbkPath(ini)));
    {
        // Leaving the block destroys this dialog while its request is still pending, before the
        // silent socket is closed.
        auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
        ASSERT_TRUE(dialog->Create());
        EXPECT_TRUE(dialog->IsAdListPending());
        EXPECT_FALSE(dialog->Timers().IsRunning(IDT_ADLINK));
        EXPECT_TRUE(dialog->Timers().IsRunning(IDT_STARTUP));
    }
    ::close(silent);
    // Restores the configuration from the executable's folder, so the rest of this test and later
    // tests reach the fixture's server again.
    platform::Config::ReplaceForTesting(
        platform::Config(platform::ExecutableFolder() + platform::Config::kFileName));

    // A list that arrives after the window's set-up starts the rotation then.
    server->SetBody(shelltest::LinkList(3));
    // Create may finish before the list arrives. Once it lands, the rotation timer must be running
    // with entry 0 current.
    auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
    ASSERT_TRUE(dialog->Create());
    ASSERT_TRUE(WaitForAdList(*dialog));
    EXPECT_TRUE(dialog->Timers().IsRunning(IDT_ADLINK));
    EXPECT_EQ(dialog->Links().CurrentUrl(), "http://example.test/0");
}

// Grabs the close button at shift 0,0,0 and again at 136,20,0, and the two images must differ. The
// shift is set back to 0 before the checks, and SkinState's hue confirms that.
TEST_F(MainWindowTest, ColourShiftChangesTheDrawnButtons) {
    auto dialog = CreateMainWindow();
    QWidget* close = dialog->GetDlgItem(IDC_BTN_CLOSE);
    SkinDLL_SetHSB(0, 0, 0);
    const QImage plain = close->grab().toImage();
    SkinDLL_SetHSB(136, 20, 0);
    const QImage shifted = close->grab().toImage();
    SkinDLL_SetHSB(0, 0, 0);
    EXPECT_EQ(SkinState::Instance().Hsb().hue, 0);
    EXPECT_NE(plain, shifted);
}

// Over the accessibility bus every control a person can press has a name: the
// picture-only frame and player buttons theirs, the rest their text. Each
// window the program opens is looked at while it is up.
TEST_F(MainWindowTest, EveryControlOfEveryWindowHasAName) {
    // After the player panel exists, no control in the main window may be unnamed. Each
    // picture-only button must report its name and the push-button role.
    auto dialog = CreateMainWindow();
    // The start-up tick makes the panels (the player's buttons among them).
    ASSERT_TRUE(testsupport::WaitFor([&] { return PlayerOf(*dialog) != nullptr; }));
    EXPECT_EQ(testsupport::UnnamedControls(dialog.get()), QStringList());
    const std::pair<QWidget*, const char*> named[] = {
        {dialog->GetDlgItem(IDC_BTN_CLOSE), kNameClose},
        {dialog->GetDlgItem(IDC_BTN_MAXIMIZE), kNameMaximize},
        {dialog->GetDlgItem(IDC_BTN_MINIMIZE), kNameMinimize},
        {dialog->GetDlgItem(IDC_BTN_MENU), kNameMenu},
        {dialog->GetDlgItem(IDC_BTN_FEEDBACK), kNameFeedback},
        {dialog->GetDlgItem(IDC_BTN_SKIN), kNameSkin},
        {PlayerOf(*dialog)->GetDlgItem(IDC_BTN_OPEN), kNameFavourite},
        {PlayerOf(*dialog)->GetDlgItem(IDC_BTN_PLAY), kNamePlay},
        {PlayerOf(*dialog)->GetDlgItem(IDC_BTN_PAUSE), kNamePause},
        {PlayerOf(*dialog)->GetDlgItem(IDC_BTN_STOP), kNameStop},
        {PlayerOf(*dialog)->GetDlgItem(IDC_BTN_FULL), kNameFullScreen},
    };
    for (const auto& [control, name] : named) {
        ASSERT_NE(control, nullptr) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        // Names are kept as GBK strings and converted with GbkToQString before comparing them with
        // what accessibility reports.
        EXPECT_EQ(accessible->text(QAccessible::Name), platform::GbkToQString(name));
        EXPECT_EQ(accessible->role(), QAccessible::PushButton) << name;
    }
    // The maximise button says what it does now.
    const auto maximiseName = [&] {
        return QAccessible::queryAccessibleInterface(dialog->GetDlgItem(IDC_BTN_MAXIMIZE))
            ->text(QAccessible::Name);
    };
    // The maximise button's accessible name follows its state: kNameRestore while maximised,
    // kNameMaximize after restoring.
    dialog->Maximize();
    EXPECT_EQ(maximiseName(), platform::GbkToQString(kNameRestore));
    dialog->Restore();
    EXPECT_EQ(maximiseName(), platform::GbkToQString(kNameMaximize));

    // The skin chooser, a window of its own.
    dialog->SendCommand(IDC_BTN_SKIN);
    // The skin chooser is found as the main window's child and checked while it is open.
    ASSERT_NE(OnlyChild<CDlgSkin>(dialog.get()), nullptr);
    EXPECT_EQ(testsupport::UnnamedControls(OnlyChild<CDlgSkin>(dialog.get())), QStringList());

    // The pop-ups and the dialogs, each looked at while it is up, then closed.
    platform::SetMenuHook({});
    struct Seen {
        QString what;
        QStringList unnamed;
        int controls = 0;
    };
    std::vector<Seen> seen;
    const auto lookAtTheNextWindow = [&](const char* what) {
        // The timer lives on the heap and deletes itself with deleteLater, because the lambda that
        // starts it returns before the window appears. It waits for a visible pop-up or modal
        // window and records its unnamed controls and its count of buttons plus actions. Closing
        // the window then lets the blocked command return.
        auto* look = new QTimer;
        QObject::connect(look, &QTimer::timeout, [&seen, look, what] {
            QWidget* up = QApplication::activePopupWidget();
            if (!up)
                up = QApplication::activeModalWidget();
            if (!up || !up->isVisible())
                return;
            look->stop();
            look->deleteLater();
            seen.push_back({QString::fromUtf8(what), testsupport::UnnamedControls(up),
                            static_cast<int>(up->findChildren<QAbstractButton*>().size() +
                                             up->actions().size())});
            up->close();
        });
        look->start(10);
    };
    lookAtTheNextWindow("tray menu");
    dialog->OnTrayNotify(136, platform::WM_RBUTTONUP);
    lookAtTheNextWindow("menu button pop-up");
    dialog->SendCommand(IDC_BTN_MENU);
    lookAtTheNextWindow("about box");
    dialog->SendCommand(ID_MENU_ABOUT);
    lookAtTheNextWindow("settings");
    dialog->SendCommand(ID_MENU_SETTINGS);
    lookAtTheNextWindow("feedback");
    dialog->SendCommand(IDC_BTN_FEEDBACK);
    // One window must have been seen for each of the five commands. Feedback holds only its page,
    // so only the other windows must show at least one button or action.
    ASSERT_EQ(seen.size(), 5u);
    for (const Seen& window : seen) {
        EXPECT_EQ(window.unnamed, QStringList()) << window.what.toStdString();
        if (window.what != QLatin1String("feedback")) {  // nothing but its page
            EXPECT_GT(window.controls, 0) << window.what.toStdString();
        }
    }
}

// Calls RandomBetween 200 times. Every value must lie from 10000 to 42767 (10000 + 32767), and
// more than 100 distinct values must appear.
TEST(RandomBetween, StaysInRangeAndVaries) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int value = RandomBetween(10000, 100000);
        ASSERT_GE(value, 10000);
        ASSERT_LE(value, 10000 + 32767);
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 100u);
}
