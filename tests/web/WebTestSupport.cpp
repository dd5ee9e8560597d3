/*
 * Provides helpers for the web panel tests. One is a local HTTP server whose pages can be delayed
 * or held until shutdown, and another is a raw socket server that resets every connection. A test
 * profile points the program at a chosen web server, and recorders capture message boxes and shell
 * opens. Further helpers run page script and repeat synthetic mouse and key events until the
 * page's own script reports that they arrived. Each server runs on its own thread and shares its
 * maps with the test thread under a mutex. The recorders install a process-wide hook when built
 * and clear it when destroyed.
 */
#include "WebTestSupport.h"

#include "platform/Config.h"
#include "platform/Window.h"
#include "player/ShockwaveFlash.h"
#include "web/CustomControlSite.h"
#include "web/WebBrowser2.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace webtest {

PageServer::PageServer() {
    // Runs on the HTTP library's worker threads. Hits and the Cookie header are recorded before
    // the lookup, so unknown targets that get a 404 are counted too. The page is copied out so
    // that a later SetPage cannot change a response already under way.
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Page page;
        bool found = false;
        {
            std::unique_lock lock(m_mutex);
            ++m_hits[request.target];
            m_cookies[request.target] = request.get_header_value("Cookie");
            if (const auto it = m_pages.find(request.target); it != m_pages.end()) {
                page = it->second;
                found = true;
            }
            // The wait releases the mutex, so other requests and setters go on while this one is
            // held. The destructor sets m_stopped, which wakes the handler, and the request then
            // ends with a 503.
            if (found && page.stalled) {
                m_stopping.wait(lock, [this] { return m_stopped; });
                response.status = 503;
                return;
            }
            // A delayed page is still served after its wait, whether the delay ran out or shutdown
            // cut it short.
            if (found && page.delay.count() > 0)
                m_stopping.wait_for(lock, page.delay, [this] { return m_stopped; });
        }
        if (!found) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
            return;
        }
        // The tests' literals are GB18030 bytes, as the program's are.
        response.set_content(page.html, "text/html; charset=gb18030");
    });
    // One request per connection: the server stops at once at the end of a
    // test instead of waiting for the engine's idle connections to time out.
    m_server.set_keep_alive_max_count(1);
    // Binding to port 0 lets the system choose a free port, and Base reports it. A result of zero
    // or below means no port was bound.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the page server cannot bind");
    // The listener runs on its own thread. The loop waits up to five seconds for it to report
    // running, so a test's first request does not race the start. If that never happens, the
    // constructor returns anyway.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

// m_stopped is set under the mutex before the notify, so a handler cannot check the flag and then
// miss the wake-up. Stalled and delayed handlers are released before the server is stopped and its
// thread joined.
PageServer::~PageServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_server.stop();
    m_thread.join();
}

std::string PageServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

// Replaces any earlier page for the same target, including a stalled one, so a target can be
// switched between modes.
void PageServer::SetPage(const std::string& target, std::string html,
                         std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_pages[target] = Page{std::move(html), delay, false};
}

// A stalled target has no content. Requests for it wait until shutdown and then get a 503.
void PageServer::SetStalled(const std::string& target) {
    std::lock_guard lock(m_mutex);
    m_pages[target] = Page{{}, std::chrono::milliseconds(0), true};
}

// Targets never requested count as zero.
int PageServer::Hits(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_hits.find(target);
    return it == m_hits.end() ? 0 : it->second;
}

// Returns an empty string both for a target never requested and for a request that sent no Cookie
// header.
std::string PageServer::LastCookie(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_cookies.find(target);
    return it == m_cookies.end() ? std::string() : it->second;
}

// The zeroed address has port 0, so bind takes a free loopback port, and getsockname reads the
// chosen port back into the same structure.
ResettingServer::ResettingServer() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_socket, 16) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the resetting server cannot listen");
    m_port = ntohs(address.sin_port);
    // The 50 ms poll timeout lets the loop see m_stop within about that time instead of blocking
    // in accept.
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Closing with a zero linger time sends a reset, not an orderly end.
            const linger reset{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(connection);
            // Counted after the close, so once a count is seen, that connection has already been
            // reset.
            ++m_connections;
        }
    });
}

// The thread is joined before the listening socket is closed, so it never polls a closed
// descriptor.
ResettingServer::~ResettingServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
}

std::string ResettingServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

ConfigForTest::ConfigForTest(const std::string& webServer) {
    const auto profile = m_dir.Path() / "Lalora.ini";
    testsupport::WriteFile(profile, "[Lalora]\nWebServer=" + webServer + "\n");
    platform::Config::ReplaceForTesting(platform::Config(profile.string()));
}

BoxRecorder::BoxRecorder() {
    // The program's allowance of script boxes is shared by all pages and tests.
    CCustomControlSite::ForgetScriptBoxes();
    // Every box is answered with IDOK, so code waiting on a box goes on as if the user accepted
    // it.
    platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return static_cast<int>(platform::IDOK);
    });
}

BoxRecorder::~BoxRecorder() {
    platform::SetMessageBoxHook({});
}

OpenRecorder::OpenRecorder() {
    platform::SetShellOpenHook([this](const std::string& url) { urls.push_back(url); });
}

OpenRecorder::~OpenRecorder() {
    platform::SetShellOpenHook({});
}

// The answer sits in a shared_ptr because the engine may call back after a timed-out wait has
// returned, and the callback keeps its own copy alive. On timeout the result is an empty QVariant,
// which reads as false. World 0 is the page's main world, so the script sees the page's own
// globals.
QVariant RunScript(QWebEnginePage* page, const QString& script, std::chrono::milliseconds timeout) {
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, 0, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    testsupport::WaitFor([&] { return answer->done; }, timeout);
    return answer->value;
}

bool WaitForScript(QWebEnginePage* page, const QString& condition,
                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Wrapping the condition in a function with try/catch and !! turns thrown errors and undefined
    // values into false instead of a lost or non-boolean answer.
    const QString check = QStringLiteral(
                              "!!(function () { try { return %1; } catch (e) { "
                              "return false; } })()")
                              .arg(condition);
    while (std::chrono::steady_clock::now() < deadline) {
        // A run the engine lost must not use up the whole wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each run gets at most two seconds, or whatever time is left. With a 200 ms timeout there
        // is one run of up to 200 ms, and the loop then ends.
        if (RunScript(page, check, std::min(left, std::chrono::milliseconds(2000))).toBool())
            return true;
        testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(30));
    }
    return false;
}

QWidget* PageWindow(CWebBrowser2& browser) {
    QWebEngineView* view = browser.View();
    if (!view)
        return nullptr;
    // The focus proxy is the widget the engine gives input to. The view itself stands in if the
    // proxy never appears.
    testsupport::WaitFor([&] { return view->focusProxy() != nullptr; });
    return view->focusProxy() ? view->focusProxy() : view;
}

namespace {

// Sends `input` until the page's script expression `arrived` holds. `install`
// sets up what records the arrival; it runs with every check, as the engine
// may lose a script run while the page is being shown.
bool RepeatUntilArrived(QWebEnginePage* page, const QString& install, const QString& arrived,
                        const std::function<void(int)>& input) {
    // Install and check run in one script, so a lost earlier run that never installed the listener
    // is made up on the next check. At most 150 attempts of 200 ms each give the page about thirty
    // seconds.
    const QString check = QStringLiteral("(function () { %1 return %2; })()").arg(install, arrived);
    for (int attempt = 0; attempt < 150; ++attempt) {
        input(attempt);
        if (WaitForScript(page, check, std::chrono::milliseconds(200)))
            return true;
    }
    return false;
}

}  // namespace

// Returns false at once when there is no page or no window to send to.
bool WaitUntilInputReaches(QWebEnginePage* page, QWidget* pageWindow) {
    if (!page || !pageWindow)
        return false;
    return RepeatUntilArrived(
        page,
        "if (!window.lalora_mouse) { window.lalora_mouse = 'waiting';"
        " document.addEventListener('mousemove', function () { window.lalora_mouse = 'moved'; },"
        " true); }",
        "window.lalora_mouse == 'moved'", [pageWindow](int attempt) {
            // The x coordinate cycles from 2 to 31, so successive moves land on different points.
            const QPoint point(2 + attempt % 30, 2);
            QMouseEvent move(QEvent::MouseMove, point, pageWindow->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pageWindow, &move);
        });
}

// Mouse input is confirmed first, then focus is given and document.hasFocus is checked, and only
// then is the keyboard confirmed. Each stage returns false if it never arrives.
bool WaitUntilReadyForInput(CWebBrowser2& browser) {
    QWebEnginePage* page = browser.Site();
    QWidget* pageWindow = PageWindow(browser);
    if (!WaitUntilInputReaches(page, pageWindow))
        return false;
    browser.setFocus();
    if (!WaitForScript(page, "document.hasFocus()"))
        return false;
    // The keyboard takes a moment longer. A lone Shift release is harmless
    // everywhere (no panel drops a key going up).
    return RepeatUntilArrived(page,
                              "if (!window.lalora_keys) { window.lalora_keys = 'waiting';"
                              " document.addEventListener('keyup', function (e) {"
                              " if (e.key == 'Shift') window.lalora_keys = 'arrived'; }, true); }",
                              "window.lalora_keys == 'arrived'", [pageWindow](int) {
                                  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift,
                                                    Qt::NoModifier);
                                  QApplication::sendEvent(pageWindow, &release);
                              });
}

void Click(QWidget* pageWindow, QPoint point, Qt::MouseButton button) {
    // The move comes first so the page sees the pointer over the point before the press.
    QTest::mouseMove(pageWindow, point);
    QTest::mouseClick(pageWindow, button, Qt::NoModifier, point);
}

void DoubleClick(QWidget* pageWindow, QPoint point) {
    // As the window system delivers one: press, release, double click,
    // release, close together in time (the engine counts the clicks by it).
    static ulong timestamp = 1000000;
    // The shared timestamp jumps 10000 between calls, so separate double clicks are never merged.
    // Within a call the events are 20 apart: the first call stamps 1010020, 1010040, 1010060 and
    // 1010080, and the next starts at 1020100.
    timestamp += 10000;
    const QPoint global = pageWindow->mapToGlobal(point);
    const struct {
        QEvent::Type type;
        Qt::MouseButtons buttons;
    } steps[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton},
        {QEvent::MouseButtonDblClick, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton},
    };
    for (const auto& step : steps) {
        // Every event names the left button. Only the held-button state changes, down on the press
        // and double click and empty on the releases.
        QMouseEvent event(step.type, point, global, Qt::LeftButton, step.buttons, Qt::NoModifier);
        event.setTimestamp(timestamp += 20);
        QApplication::sendEvent(pageWindow, &event);
    }
}

// Lone modifier presses are dropped, so "ctrl+f" is logged once as key:ctrl+f. Mouse buttons are
// logged by their DOM number. The full-height body lets clicks anywhere in the view reach the
// document listeners.
std::string InputRecordingPage(const std::string& title) {
    return "<!DOCTYPE html><html><head><title>" + title +
           "</title></head>"
           "<body style='margin:0;height:100vh'><script>"
           "window.seen = [];"
           "document.addEventListener('keydown', function (e) {"
           "  if (['Control', 'Shift', 'Alt', 'Meta'].indexOf(e.key) >= 0) return;"
           "  window.seen.push('key:' + (e.ctrlKey ? 'ctrl+' : '') + e.key); });"
           "document.addEventListener('mousedown', function (e) {"
           "  window.seen.push('mouse:' + e.button); });"
           "document.addEventListener('contextmenu', function () {"
           "  window.seen.push('contextmenu'); });"
           "document.addEventListener('dblclick', function () { window.seen.push('dblclick'); });"
           "</script></body></html>";
}

}  // namespace webtest

namespace {

// Before the application exists: the engine's process flags, and a data home
// of the run's own, so the browser profile never touches the user's.
[[maybe_unused]] const bool kPrepared = [] {
    ConfigureWebEngineProcess();
    // Static, so the directory outlives this initializer and lasts for the whole run.
    static testsupport::ScratchDir dataHome;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.Path().string()));
    return true;
}();

}  // namespace
