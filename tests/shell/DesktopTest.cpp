// The shell on a real X display with a real notification area (trayer): the
// tray icon clicked for real, a notification area that restarts, the main
// window mapped by another program, and the real program quitting from its
// tray menu. Skipped without a display, trayer or xdotool. The tests share
// the display's one notification area, so they never run side by side.
#include "DesktopSupport.h"
#include "ProcessSupport.h"
#include "ShellTestSupport.h"

#include "app/Globals.h"
#include "app/PlayerApp.h"
#include "external/qopfc/QoPfcSystem.h"
#include "mainwnd/BBDlg.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Menu.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"
#include "platform/X11InstanceMark.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "web/WebBrowser2.h"
#include "tests/support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>
#include <httplib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace shelltest;

namespace {

constexpr const char* kMainTitle = "Lalora-Vantri";

// Tells, while a widget handles a mouse press, that it is doing so: set when
// the press arrives, cleared by a call posted then, which runs only once
// control is back in the event loop.
class PressWatch : public QObject {
public:
    explicit PressWatch(QWidget* watched) { watched->installEventFilter(this); }
    bool inPress = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            inPress = true;
            QMetaObject::invokeMethod(
                this, [this] { inPress = false; }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Proves that this process has handled every event the display sent it up to
// a moment: a client message sent then comes back through Qt's event queue.
class EventQueueMark : public QAbstractNativeEventFilter {
public:
    EventQueueMark() { qApp->installNativeEventFilter(this); }
    ~EventQueueMark() override { qApp->removeNativeEventFilter(this); }

    bool PassedThrough(const XView& x, unsigned long ourWindow) {
        m_seen = false;
        m_type = x.SendClientMessage(ourWindow, "LALORA_TEST_MARK");
        return testsupport::WaitFor([this] { return m_seen; });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE ||
            static_cast<const xcb_client_message_event_t*>(message)->type != m_type)
            return false;
        m_seen = true;
        return true;  // ours alone
    }

private:
    bool m_seen = false;
    unsigned long m_type = 0;
};

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* watched, QEvent::Type type, int& count) : m_type(type), m_count(count) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// A page all green, on a server of its own on 127.0.0.1.
struct GreenPageServer {
    GreenPageServer() {
        server.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<body style='margin:0;background:#00ff00'></body>", "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
    }
    ~GreenPageServer() {
        server.stop();
        serving.join();
    }
    httplib::Server server;
    int port = 0;
    std::thread serving;
};

class TrayOwner : public QWidget, public platform::NotifyIconSink {
public:
    long OnNotifyIconMessage(unsigned message, unsigned wParam, unsigned lParam) override {
        heard.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<std::vector<unsigned>> heard;
};

platform::NotifyIconData IconData(QWidget* owner, unsigned id) {
    platform::NotifyIconData data;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    data.uCallbackMessage = WM_TRAY_NOTIFY;
    data.hIcon = res::LoadIcon(res::IDR_MAINFRAME_ICON);
    return data;
}

class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QApplication::setQuitOnLastWindowClosed(false);
        if (!g_pPfcSystem)
            g_pPfcSystem = new CQoPfcSystem;
    }

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x.Open())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        for (const char* tool : {"trayer", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "needs " << tool;
        testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                               "[VIEDO]\r\nViedoPath=" + cache.ProgramPath() + "\r\n");
        g_bExiting = 0;
    }
    void TearDown() override { platform::SetMenuHook({}); }

    // Lets this process handle everything the display has sent it so far
    // (a notification area announces itself once it is up).
    bool Settle() {
        QWidget window;
        EventQueueMark mark;
        return mark.PassedThrough(x, window.winId());
    }

    // Shown as the program runs it: modal (its DoModal, without the loop).
    std::unique_ptr<CBBDlg> CreateMainWindow() {
        auto dialog = std::make_unique<CBBDlg>(UserCatalogue());
        EXPECT_TRUE(dialog->Create());
        dialog->hide();  // modality takes effect on the next show
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        EXPECT_TRUE(testsupport::WaitFor([&] { return x.Viewable(dialog->winId()); }));
        return dialog;
    }

    // Clicks until `done` holds (a few tries): a notification area may still
    // be moving a freshly docked icon into its place when the first one comes.
    static bool ClickUntil(unsigned long window, const QStringList& click,
                           const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Xdotool(QStringList{"mousemove", "--window", QString::number(window), "6", "6"} +
                    click);
            if (testsupport::WaitFor(done, std::chrono::seconds(3)))
                return true;
        }
        return false;
    }

    XView x;
    SharedFilesLock lock;  // the INI file beside the test program is shared
    testsupport::ScratchDir cache;
    BoxRecorder boxes;
};

}  // namespace

// "退出" from the tray menu, by a real right click on the docked icon: the
// menu and the exit steps run after the icon's own press handling is over,
// and the icon is deleted only then (never from inside its own signal).
TEST_F(DesktopTest, TrayExitDeletesTheIconOnlyAfterItsOwnClickIsOver) {
    NotificationArea area(x);
    ASSERT_TRUE(area.Start());
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(testsupport::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    auto dialog = CreateMainWindow();
    ASSERT_TRUE(dialog->m_trayIcon.IsEnabled());
    QWidget* icon = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const auto shown = ShownTrayWidgets();
        icon = shown.size() == 1 ? shown.front() : nullptr;
        return IsDocked(x, icon);
    }));

    PressWatch watch(icon);
    bool deleted = false, deletedInsidePress = false, menuInsidePress = false;
    int menus = 0;
    QObject::connect(icon, &QObject::destroyed, [&] {
        deleted = true;
        deletedInsidePress = watch.inPress;
    });
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        ++menus;
        menuInsidePress = watch.inPress;
        EXPECT_EQ(call.owner, dialog.get());
        return res::ID_TRAY_EXIT;
    });
    ASSERT_TRUE(ClickUntil(icon->internalWinId(), {"click", "3"},
                           [&] { return deleted && !dialog->IsWindowCreated(); }));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(menuInsidePress) << "the menu ran inside the icon's press handling";
    EXPECT_FALSE(deletedInsidePress) << "the icon was deleted inside its own press handling";
    EXPECT_FALSE(dialog->m_trayIcon.IsEnabled());
    EXPECT_EQ(g_bExiting, 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A double click on the real icon reaches its owner as WM_LBUTTONDBLCLK with
// the icon's id, after the single click's WM_LBUTTONUP.
TEST_F(DesktopTest, RealClicksReachTheOwnerAsTrayMessages) {
    NotificationArea area(x);
    ASSERT_TRUE(area.Start());
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(testsupport::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    TrayOwner owner;
    ASSERT_TRUE(platform::Shell_NotifyIcon(platform::NIM_ADD, IconData(&owner, 136)));
    QWidget* icon = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const auto shown = ShownTrayWidgets();
        icon = shown.size() == 1 ? shown.front() : nullptr;
        return IsDocked(x, icon);
    }));
    const std::vector<unsigned> doubleClick{WM_TRAY_NOTIFY, 136, platform::WM_LBUTTONDBLCLK};
    ASSERT_TRUE(
        ClickUntil(icon->internalWinId(), {"click", "--repeat", "2", "--delay", "40", "1"},
                   [&] { return !owner.heard.empty() && owner.heard.back() == doubleClick; }))
        << [&] {
               std::string heard;
               for (const auto& h : owner.heard)
                   heard += std::to_string(h[0]) + "/" + std::to_string(h[1]) + "/" +
                            std::to_string(h[2]) + " ";
               return heard;
           }();
    EXPECT_EQ(owner.heard.front(),
              (std::vector<unsigned>{WM_TRAY_NOTIFY, 136, platform::WM_LBUTTONUP}));
    EXPECT_TRUE(platform::Shell_NotifyIcon(platform::NIM_DELETE, IconData(&owner, 136)));
}

// The notification area restarts: the icon that was in the old one does not
// come back in the new one, while an icon added afterwards goes in.
TEST_F(DesktopTest, ARestartedNotificationAreaGetsNoIconFromBefore) {
    NotificationArea first(x);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(testsupport::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    TrayOwner owner;
    ASSERT_TRUE(platform::Shell_NotifyIcon(platform::NIM_ADD, IconData(&owner, 136)));
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const auto shown = ShownTrayWidgets();
        return shown.size() == 1 && IsDocked(x, shown.front());
    }));

    ASSERT_TRUE(first.Stop());
    NotificationArea second(x);
    ASSERT_TRUE(second.Start());
    // Everything the display told this process so far, the new area's
    // announcement included, has been handled once the mark comes back.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(ShownTrayWidgets().empty()) << "the old icon went into the new area";

    ASSERT_TRUE(testsupport::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    ASSERT_TRUE(platform::Shell_NotifyIcon(platform::NIM_ADD, IconData(&owner, 137)));
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const auto shown = ShownTrayWidgets();
        return shown.size() == 1 && IsDocked(x, shown.front());
    }));
    EXPECT_FALSE(platform::Shell_NotifyIcon(platform::NIM_DELETE, IconData(&owner, 136)));
    EXPECT_TRUE(platform::Shell_NotifyIcon(platform::NIM_DELETE, IconData(&owner, 137)));
}

// A second start maps the hidden main window from outside (as it does when
// the first instance is hidden or its player is in full screen): the window
// shows itself its own way, so Qt takes it as shown and paints it.
TEST_F(DesktopTest, AMainWindowMappedFromOutsideShowsItselfFullyPainted) {
    const struct {
        const char* name;
        std::function<void(CBBDlg&)> leave;
    } cases[] = {
        {"hidden", [](CBBDlg& d) { platform::ShowWindow(&d, platform::SW_HIDE); }},
        {"left for the player's full screen",
         [](CBBDlg& d) {
             platform::ShowWindow(&d, platform::SW_SHOWMAXIMIZED);
             platform::ShowWindow(&d, platform::SW_HIDE);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = CreateMainWindow();
        const unsigned long window = dialog->winId();
        c.leave(*dialog);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !x.Viewable(window); }));

        platform::ActivateX11Window(window);  // what the second start does
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return dialog->isVisible() && !dialog->isMinimized() && !dialog->isMaximized();
        })) << "the window does not know it is shown";
        double likeness = 0;
        EXPECT_TRUE(testsupport::WaitFor([&] {
            likeness = Likeness(x.Capture(window), dialog->grab().toImage());
            return likeness > 0.97;
        })) << "what the screen shows is "
            << likeness << " like the window";
        dialog->DestroyWindow();
    }
}

// A window whose first web page shows only after it is on the screen, as the
// main window's: it keeps its one X window (Qt would replace it to compose
// the page with OpenGL, a blink and a new window to the window manager), and
// the instance mark stays where a second start looks for it.
TEST_F(DesktopTest, AWindowKeepsItsXWindowWhenItsFirstWebPageShows) {
    const platform::DialogTemplate form{
        1,   "MS Shell Dlg",
        9,   200,
        150, platform::DS_POPUP,
        "",  {{1032, platform::ControlClass::Placeholder, "", 0, 0, 200, 150}}};
    class PageWindow : public platform::CDialog {
    public:
        using CDialog::CDialog;
        CWebBrowser2 browser;

    protected:
        void DoDataExchange() override { browser.SubclassDlgItem(1032, this); }
    } dialog(form);
    ASSERT_TRUE(dialog.Create());
    platform::SetProp(&dialog, "lalora-keep-test", PROP_INSTANCE_MARK);
    const unsigned long window = dialog.internalWinId();
    int changes = 0;
    EventCounter counter(&dialog, QEvent::WinIdChange, changes);
    dialog.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return x.Viewable(window); }));

    GreenPageServer pages;
    ASSERT_GT(pages.port, 0);
    dialog.browser.Navigate("http://127.0.0.1:" + std::to_string(pages.port) + "/");
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const QImage shot = x.Capture(dialog.internalWinId());
            return !shot.isNull() && shot.pixel(100, 75) == qRgb(0, 255, 0);
        },
        std::chrono::seconds(30)))
        << "the page was never painted";
    EXPECT_EQ(dialog.internalWinId(), window);
    EXPECT_EQ(changes, 0) << "the window got a new X window";
    EXPECT_EQ(platform::FindTopLevelWindowWithProperty("lalora-keep-test", PROP_INSTANCE_MARK),
              window);
    dialog.DestroyWindow();
}

// A window destroyed with a painted web page inside, as the main window with
// its ad panel at exit: what other processes see of it goes at once, and
// deleting it afterwards does not take the program down.
TEST_F(DesktopTest, AWindowDestroyedWithAPaintedWebPageInsideGoesCleanly) {
    const platform::DialogTemplate form{1, "MS Shell Dlg", 9, 200, 150, platform::DS_POPUP, "", {}};
    auto dialog = std::make_unique<platform::CDialog>(form);
    ASSERT_TRUE(dialog->Create());
    auto* view = new QWebEngineView(dialog.get());
    view->setGeometry(0, 0, 300, 300);
    view->setHtml(QStringLiteral("<body style='margin:0;background:#00ff00'></body>"));
    dialog->show();
    platform::SetProp(dialog.get(), "lalora-gone-test", PROP_INSTANCE_MARK);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const QImage shot = x.Capture(dialog->winId());
            return !shot.isNull() && shot.pixel(100, 75) == qRgb(0, 255, 0);
        },
        std::chrono::seconds(30)))
        << "the page was never painted";

    const unsigned long window = dialog->winId();
    dialog->DestroyWindow();
    EXPECT_TRUE(testsupport::WaitFor([&] { return !x.Viewable(window); }));
    EXPECT_EQ(platform::FindTopLevelWindowWithProperty("lalora-gone-test", PROP_INSTANCE_MARK), 0u);
    dialog.reset();  // crashed here once the native window had gone first
}

// The real program, its real tray menu: "退出" chosen with the keyboard ends
// the process cleanly.
TEST_F(DesktopTest, TheProgramQuitsFromItsRealTrayMenu) {
    NotificationArea area(x);
    ASSERT_TRUE(area.Start());
    ProgramFolder folder("lalora-trayquit");
    auto program = folder.Start(QStringLiteral("lalora.*.info=true"));
    const qint64 pid = program->processId();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !VisibleWindows(pid, kMainTitle).isEmpty(); },
                                     std::chrono::seconds(20)));
    unsigned long icon = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (icon = x.DockedIconOf(pid)) != 0; },
                                     std::chrono::seconds(20)));
    const QString before = Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
    Xdotool({"mousemove", "--window", QString::number(icon), "6", "6", "click", "3"});
    // The menu is one more shown window of the program (which may be busy
    // with its start-up a while).
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
                       .split('\n')
                       .size() > before.split('\n').size();
        },
        std::chrono::seconds(30)))
        << program->readAllStandardError().toStdString();
    Xdotool({"key", "--delay", "50", "Up", "Return"});  // the last item, "退出"
    ASSERT_TRUE(program->waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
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
