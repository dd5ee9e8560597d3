#pragma once
// Shared by the web and main window tests: a page server on 127.0.0.1 (pages set by the test,
// slow and stalled answers on demand), a server that resets every connection,
// the program's configuration pointed at the page server, recorders for the
// message boxes and the system opener, and ways to reach into a page.
#include "platform/MessageBox.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/TestSupport.h"

#include <httplib.h>

#include <QPoint>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CWebBrowser2;
class QWebEnginePage;
class QWidget;

namespace webtest {

using namespace std::chrono_literals;
inline constexpr auto kLoadTimeout = 30s;

// Serves the pages a test sets, by request target (path with query); other
// targets get 404. Every request is counted.
class PageServer {
public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string Base() const;
    std::string Url(const std::string& target) const { return Base() + target; }

    // `delay`: the answer waits that long first (the page comes in slowly).
    void SetPage(const std::string& target, std::string html,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The answer never comes while the server lives.
    void SetStalled(const std::string& target);
    int Hits(const std::string& target) const;
    // The Cookie header of the last request for `target`.
    std::string LastCookie(const std::string& target) const;

private:
    struct Page {
        std::string html;
        std::chrono::milliseconds delay{0};
        bool stalled = false;
    };

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::map<std::string, Page> m_pages;
    std::map<std::string, int> m_hits;
    std::map<std::string, std::string> m_cookies;
};

// Accepts connections on 127.0.0.1 and resets each one at once.
class ResettingServer {
public:
    ResettingServer();
    ~ResettingServer();
    std::string Base() const;
    int Connections() const { return m_connections; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// The program's configuration pointed at `webServer` for the test's life.
class ConfigForTest {
public:
    explicit ConfigForTest(const std::string& webServer);

private:
    testsupport::ScratchDir m_dir;
};

// Every message box while it lives, answered at once with OK; the pages'
// allowance of script boxes starts afresh with it.
class BoxRecorder : public testsupport::BoxRecorder {
public:
    BoxRecorder();
};

// Every address handed to the system's opener while it lives.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    std::vector<std::string> urls;
};

// Runs `script` in the page's own world and waits for its value; an invalid
// QVariant when no answer came in time.
QVariant RunScript(QWebEnginePage* page, const QString& script,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until the page's script expression `condition` is true.
bool WaitForScript(QWebEnginePage* page, const QString& condition,
                   std::chrono::milliseconds timeout = kLoadTimeout);

// The window the engine draws the page into (it receives the input).
QWidget* PageWindow(CWebBrowser2& browser);
// Waits until mouse input given to `pageWindow` reaches the page: the engine
// drops it while the page's first frames are not out yet. Moves the mouse only.
bool WaitUntilInputReaches(QWebEnginePage* page, QWidget* pageWindow);
// The same for a browser control, and then gives its page the keyboard focus.
bool WaitUntilReadyForInput(CWebBrowser2& browser);
// Mouse input as a user gives it, at `point` of the page window.
void Click(QWidget* pageWindow, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* pageWindow, QPoint point);

// A page that records in window.seen its key presses ("key:a", "key:ctrl+f";
// modifier keys alone are left out), mouse presses ("mouse:0"), context menu
// requests and double clicks.
std::string InputRecordingPage(const std::string& title = "input");

}  // namespace webtest
