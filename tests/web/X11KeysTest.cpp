// The key filter against the keys' physical state on a real X display: keys
// go down and up in the X server (xdotool, through its test extension) and
// reach a real window. Skipped without a display or without xdotool.
#include "tests/support/WebTestSupport.h"

#include "platform/KeyState.h"
#include "web/CustomControlSite.h"
#include "web/WebBrowser2.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace webtest;
using testsupport::WaitFor;

bool Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Sees each key press on its way to the page, before the browser's filter.
class PressWatcher : public QObject {
public:
    std::vector<int> keys;
    bool Saw(int key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

TEST(X11Keys, HeldKeysOnTheKeyboardDecideWhatReachesThePage) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool";

    PageServer server;
    ConfigForTest config(server.Base());
    server.SetPage("/keys", InputRecordingPage());
    QWidget window;
    window.resize(640, 480);
    CWebBrowser2 browser;
    ASSERT_TRUE(browser.Create(&window, QRect(0, 0, 640, 480), 1032));
    PressWatcher watcher;
    browser.AddInputFilter(&watcher);
    bool loaded = false;
    QObject::connect(&browser, &CWebBrowser2::DocumentComplete, [&](const QString& url) {
        loaded = loaded || url.toStdString() == server.Url("/keys");
    });
    window.show();
    browser.Navigate(server.Url("/keys"));
    ASSERT_TRUE(WaitFor([&] { return loaded; }, kLoadTimeout));
    QWebEnginePage* site = browser.Site();

    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(window.winId())}));
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(WaitUntilReadyForInput(browser));

    const auto pageSaw = [&](const char* entry) {
        return WaitForScript(site, QStringLiteral("window.seen.indexOf('%1') >= 0").arg(entry));
    };
    // A plain letter reaches the page.
    ASSERT_TRUE(Xdotool({"key", "a"}));
    ASSERT_TRUE(pageSaw("key:a")) << "keys seen on the way: " << watcher.keys.size();

    // While F5 is held, every key is swallowed.
    ASSERT_TRUE(Xdotool({"keydown", "F5"}));
    ASSERT_TRUE(WaitFor([&] { return watcher.Saw(Qt::Key_F5); }));
    EXPECT_TRUE(platform::GetAsyncKeyState(platform::VK_F5) & platform::kKeyDown);
    ASSERT_TRUE(Xdotool({"key", "b"}));
    ASSERT_TRUE(WaitFor([&] { return watcher.Saw(Qt::Key_B); }));
    ASSERT_TRUE(Xdotool({"keyup", "F5"}));
    EXPECT_FALSE(platform::GetAsyncKeyState(platform::VK_F5) & platform::kKeyDown);
    ASSERT_TRUE(Xdotool({"key", "c"}));
    ASSERT_TRUE(pageSaw("key:c"));

    // Ctrl with O, P or N, held down: swallowed.
    const struct {
        const char* keys;
        int key;
    } swallowed[] = {{"ctrl+o", Qt::Key_O}, {"ctrl+p", Qt::Key_P}, {"ctrl+n", Qt::Key_N}};
    for (const auto& chord : swallowed) {
        ASSERT_TRUE(Xdotool({"keydown", chord.keys}));
        ASSERT_TRUE(WaitFor([&] { return watcher.Saw(chord.key); })) << chord.keys;
        ASSERT_TRUE(Xdotool({"keyup", chord.keys}));
    }
    // Ctrl+F reaches the page.
    ASSERT_TRUE(Xdotool({"keydown", "ctrl+f"}));
    const bool find = pageSaw("key:ctrl+f");
    ASSERT_TRUE(Xdotool({"keyup", "ctrl+f"}));
    ASSERT_TRUE(find);
    ASSERT_TRUE(Xdotool({"key", "z"}));
    ASSERT_TRUE(pageSaw("key:z"));

    EXPECT_EQ(RunScript(site, "window.seen.join()").toString(),
              QStringLiteral("key:a,key:c,key:ctrl+f,key:z"));
}

}  // namespace
