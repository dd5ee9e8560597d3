// The browser control and its host customisation, on real pages from a local
// server in real engine pages: the managers' lifecycle, script boxes,
// window.external, the key filter, the context menu, new windows, local
// files and the shared profile.
#include "tests/support/WebTestSupport.h"

#include "platform/Gbk.h"
#include "web/CustomControlSite.h"
#include "web/DlgFeedback.h"
#include "web/OccManager.h"
#include "web/WebBrowser2.h"
#include "web/WebProfile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace webtest;
using testsupport::WaitFor;

// Each test gets a local page server, a configuration pointing at it, and recorders for message
// boxes and handed-on opens. It also gets a shown 800 x 600 window holding a silent browser
// control, whose navigation and document-complete reports are collected in order.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        browser = std::make_unique<CWebBrowser2>();
        ASSERT_TRUE(browser->Create(&window, QRect(0, 0, 800, 600), 1032));
        browser->SetSilent(true);
        QObject::connect(browser.get(), &CWebBrowser2::NavigateComplete2,
                         [this](const QString& url) { navigated.push_back(url); });
        QObject::connect(browser.get(), &CWebBrowser2::DocumentComplete,
                         [this](const QString& url) { completed.push_back(url); });
        window.show();
    }

    // Navigates to `target` of the server and waits for its top document.
    bool Load(const std::string& target) {
        const QString url = QString::fromStdString(server.Url(target));
        // Only completions recorded after this point count, so an earlier visit to the same
        // address cannot end the wait.
        const std::size_t before = completed.size();
        browser->Navigate(server.Url(target));
        return WaitFor(
            [&] {
                for (std::size_t i = before; i < completed.size(); ++i)
                    if (completed[i] == url)
                        return browser->CustomSite()->PendingFrames() == 0;
                return false;
            },
            kLoadTimeout);
    }

    QString Seen() {
        // The page records events in window.seen; they come back comma-joined, e.g.
        // "key:a,key:ctrl+f".
        return RunScript(browser->Site(), QStringLiteral("window.seen.join()")).toString();
    }

    PageServer server;
    // The configuration is built from server.Base(), so `server` must stay declared before it,
    // since members are initialised in declaration order.
    ConfigForTest config{server.Base()};
    BoxRecorder boxes;
    OpenRecorder opened;
    QWidget window;
    std::unique_ptr<CWebBrowser2> browser;
    std::vector<QString> navigated;
    std::vector<QString> completed;
};

// Each browser installs a fresh manager on construction, and a nested one installs yet another.
// When the nested one is destroyed, the default returns, not the outer browser's manager.
TEST(OccManagers, EachBrowserInstallsItsOwnAndTheDefaultComesBackWhenItGoes) {
    COccManager* const standard = AfxGetDefaultOccManager();
    ASSERT_EQ(AfxGetOccManager(), standard);
    {
        QWidget parent;  // outlives the browser it will hold
        auto first = std::make_unique<CWebBrowser2>();
        COccManager* const firstManager = AfxGetOccManager();
        // The manager is installed when the browser is constructed, before its control is created.
        EXPECT_NE(firstManager, standard);
        {
            CWebBrowser2 second;
            EXPECT_NE(AfxGetOccManager(), firstManager);
            EXPECT_NE(AfxGetOccManager(), standard);
        }
        EXPECT_EQ(AfxGetOccManager(), standard) << "the second browser put the default back";

        CDlgFeedback dialog;
        EXPECT_NE(AfxGetOccManager(), standard) << "a browser dialog installs its own again";

        // The first browser's control, created only now, still gets the program's site.
        ASSERT_TRUE(first->Create(&parent, QRect(0, 0, 100, 100), 1032));
        // The control created here, after the managers changed twice, still gets the custom site.
        EXPECT_NE(first->CustomSite(), nullptr);
    }
    // Once every browser and the dialog in the block are gone, the default is in place again.
    EXPECT_EQ(AfxGetOccManager(), standard);

    // The default manager's sites have none of the customisation.
    CWebBrowser2 owner;
    // The caller owns the returned site, hence the unique_ptr.
    std::unique_ptr<QWebEnginePage> plain(standard->CreateSite(&owner));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(qobject_cast<CCustomControlSite*>(plain.get()), nullptr);
}

// Both alert and confirm reach the information box with the page's text unchanged, markup
// included. Each box gets the program's title, an information icon with only an OK button, and the
// browser as owner. With no Cancel, confirm yields false.
TEST_F(BrowserTest, AlertsAndConfirmationsAreTheProgramsInformationBox) {
    server.SetPage("/boxes",
                   "<title>boxes</title><script>window.onload = function () {"
                   "  alert('小星星 <b>亮晶晶</b>');"
                   "  var answer = confirm('真的要走吗？');"
                   "  document.title = 'answered:' + answer; };</script>");
    ASSERT_TRUE(Load("/boxes"));
    ASSERT_TRUE(WaitForScript(browser->Site(), "document.title.indexOf('answered:') == 0"));
    EXPECT_EQ(RunScript(browser->Site(), "document.title").toString(),
              QStringLiteral("answered:false"))
        << "an OK-only box confirms nothing";
    ASSERT_EQ(boxes.boxes.size(), 2u);
    const char* const texts[] = {"小星星 <b>亮晶晶</b>", "真的要走吗？"};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes.boxes[i].text, texts[i]) << i;
        EXPECT_EQ(boxes.boxes[i].title, "Lalora") << i;
        EXPECT_EQ(boxes.boxes[i].flags, platform::MB_ICONINFORMATION) << i << ": OK only";
        EXPECT_EQ(boxes.boxes[i].owner, browser.get()) << i;
    }
}

// A page alerting 40 times gets only kMaxBoxes boxes, the first ones in order. Later alerts and
// the final confirm return at once, confirm as false, so the script still reaches its end.
TEST_F(BrowserTest, AnAlertLoopShowsAFewBoxesAndThePageGoesOn) {
    server.SetPage("/loop",
                   "<script>window.onload = function () {"
                   "  for (var i = 0; i < 40; i++) alert('again ' + i);"
                   "  document.title = 'done:' + confirm('still there?'); };</script>");
    ASSERT_TRUE(Load("/loop"));
    ASSERT_TRUE(WaitForScript(browser->Site(), "document.title == 'done:false'"));
    ASSERT_EQ(boxes.boxes.size(), CCustomControlSite::kMaxBoxes);
    // Box i holds "again i", which shows the boxes shown are the earliest ones and none were
    // dropped in between.
    for (std::size_t i = 0; i < boxes.boxes.size(); ++i)
        EXPECT_EQ(boxes.boxes[i].text, "again " + std::to_string(i));
}

// The allowance is the program's, not each page's: the ad, movie and shop
// pages are all loaded at once. A page out of sight shows no box at all.
TEST_F(BrowserTest, AlertLoopsOfSeveralPagesShareOneAllowanceAndHiddenPagesShowNone) {
    const std::string loop =
        "<script>window.onload = function () {"
        "  for (var i = 0; i < 40; i++) alert('again ' + i);"
        "  document.title = 'done:' + confirm('still there?'); };</script>";
    server.SetPage("/loop", loop);
    const QString done = QStringLiteral("document.title == 'done:false'");

    QWidget hiddenPanel;  // never shown, as the ad panel behind a playing title
    CWebBrowser2 hidden;
    ASSERT_TRUE(hidden.Create(&hiddenPanel, QRect(0, 0, 400, 300), 1032));
    hidden.Navigate(server.Url("/loop"));
    // The hidden page runs its whole loop and its confirm without a single box.
    ASSERT_TRUE(WaitForScript(hidden.Site(), done));
    EXPECT_TRUE(boxes.boxes.empty()) << "a hidden page's alerts return at once";

    QWidget otherWindow;
    otherWindow.resize(400, 300);
    otherWindow.show();
    CWebBrowser2 other;
    ASSERT_TRUE(other.Create(&otherWindow, QRect(0, 0, 400, 300), 1032));
    other.Navigate(server.Url("/loop"));
    // Both visible pages run the loop at the same time. Together they get kMaxBoxes boxes, none
    // owned by the hidden browser.
    browser->Navigate(server.Url("/loop"));
    ASSERT_TRUE(WaitForScript(other.Site(), done));
    ASSERT_TRUE(WaitForScript(browser->Site(), done));
    EXPECT_EQ(boxes.boxes.size(), CCustomControlSite::kMaxBoxes) << "for both pages together";
    for (const auto& box : boxes.boxes)
        EXPECT_NE(box.owner, &hidden);
}

// A page nobody can see rests (frozen: no script, timers or animations) and
// wakes the moment it can be seen again, with its document as it was: its
// panel hidden, its window hidden or minimised. A load started out of sight
// still ends, with its reports, before the page rests.
TEST_F(BrowserTest, APageOutOfSightIsFrozenAndWokenWhenItShowsAgain) {
    using State = QWebEnginePage::LifecycleState;
    server.SetPage("/kept", "<script>window.kept = 42;</script>");
    server.SetPage("/later", "<script>window.kept = 7;</script>");
    ASSERT_TRUE(Load("/kept"));
    QWebEnginePage* page = browser->Site();
    ASSERT_EQ(page->lifecycleState(), State::Active);
    const auto frozen = [&] { return page->lifecycleState() == State::Frozen; };
    const auto active = [&] { return page->lifecycleState() == State::Active; };
    // Each way of going out of sight is a hide action paired with the show action that undoes it.
    const struct {
        const char* how;
        std::function<void()> hide, show;
    } ways[] = {
        {"its panel hidden", [&] { browser->hide(); }, [&] { browser->show(); }},
        {"its window hidden", [&] { window.hide(); }, [&] { window.show(); }},
        {"its window minimised", [&] { window.showMinimized(); }, [&] { window.showNormal(); }},
    };
    for (const auto& way : ways) {
        way.hide();
        // Freezing happens some time after hiding, so it is waited for.
        EXPECT_TRUE(WaitFor(frozen, kLoadTimeout)) << way.how;
        way.show();
        // Waking is checked with no wait: the page must already be active once the show call
        // returns.
        EXPECT_TRUE(active()) << way.how << ": woken as it shows";
        // The value set by the first load is still there, so the document was kept rather than
        // reloaded.
        EXPECT_EQ(RunScript(page, "window.kept").toInt(), 42) << way.how;
    }

    browser->hide();
    ASSERT_TRUE(WaitFor(frozen, kLoadTimeout));
    const std::size_t before = completed.size();
    // Navigating while frozen: the load must still finish and report, then the page freezes again.
    browser->Navigate(server.Url("/later"));
    EXPECT_TRUE(WaitFor([&] { return completed.size() > before; }, kLoadTimeout))
        << "a load out of sight ends";
    EXPECT_TRUE(WaitFor(frozen, kLoadTimeout)) << "and the page rests after it";
    browser->show();
    EXPECT_TRUE(active());
    // After showing, the page is active and holds the second document's value.
    EXPECT_EQ(RunScript(page, "window.kept").toInt(), 7);
}

// What the control loads for an address: web addresses as they are, one
// without a scheme as an http one, nothing else.
TEST(BrowserAddresses, WebAddressesLoadAsTheyAreAndAddressesWithoutASchemeAsHttp) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://a.test/x?y=1", "http://a.test/x?y=1"},
        {"HTTPS://b.test/", "HTTPS://b.test/"},
        {"about:blank", "about:blank"},
        {"www.example.com/a", "http://www.example.com/a"},
        {"localhost:8080/page", "http://localhost:8080/page"},
        {"127.0.0.1:27183/bbad.asp?from=movie", "http://127.0.0.1:27183/bbad.asp?from=movie"},
        {"动画.test/小星星", "http://动画.test/小星星"},
        // Refused: local files and paths, script addresses, other schemes.
        {"file:///etc/hostname", ""},
        {"FILE:///etc/hostname", ""},
        {"/etc/hostname", ""},
        {"javascript:alert(1)", ""},
        {"data:text/html,<p>x</p>", ""},
        {"mailto:a@b.test", ""},
        {"ftp://e.test/", ""},
        {"about:config", ""},
        {"http://", ""},
        {"C:\\cartoon.htm", ""},
        {"", ""},
    };
    for (const auto& [address, loaded] : cases)
        EXPECT_EQ(CWebBrowser2::LoadableAddress(address), loaded) << address;
}

// In the page and in its frame, window.external is undefined. Deleting it and assigning an object
// does not make it defined.
TEST_F(BrowserTest, PagesAndTheirFramesFindNoExternalObject) {
    const std::string probe =
        "<script>window.before = typeof window.external;"
        "try { delete window.external; window.external = {x: 1}; } catch (e) {}"
        "window.after = typeof window.external;</script>";
    server.SetPage("/external", probe + "<iframe src='/external-frame'></iframe>");
    server.SetPage("/external-frame", probe);
    ASSERT_TRUE(Load("/external"));
    EXPECT_EQ(
        RunScript(browser->Site(), "[before, after, frames[0].before, frames[0].after].join()")
            .toString(),
        QStringLiteral("undefined,undefined,undefined,undefined"));
}

// A key as the keyboard sends it: a shortcut check, then the press or release.
void SendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
    // Only a press is preceded by the shortcut check; a release is sent alone.
    if (type == QEvent::KeyPress) {
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
        QApplication::sendEvent(target, &shortcut);
    }
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

TEST_F(BrowserTest, ReloadOpenPrintAndNewKeysNeverReachThePageOtherKeysDo) {
    server.SetPage("/keys", InputRecordingPage());
    ASSERT_TRUE(Load("/keys"));
    ASSERT_TRUE(WaitUntilReadyForInput(*browser));
    QWidget* page = PageWindow(*browser);

    const auto ctrl = Qt::ControlModifier;
    const auto none = Qt::NoModifier;
    // Type sends a press and then a release, Hold only the press, and Let only the release.
    enum Action { Type, Hold, Let };
    const struct {
        Action action;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } steps[] = {
        {Type, Qt::Key_A, none, "a"},  // reaches
        {Type, Qt::Key_F5, none, ""},  // reload: swallowed
        {Type, Qt::Key_O, ctrl, "o"},  // open: swallowed
        {Type, Qt::Key_P, ctrl, "p"},  // print: swallowed
        {Type, Qt::Key_N, ctrl, "n"},  // new window: swallowed
        {Type, Qt::Key_F, ctrl, "f"},  // find: reaches
        {Type, Qt::Key_C, ctrl, "c"},  // copy: reaches
        {Hold, Qt::Key_F5, none, ""},  // while F5 is held …
        {Type, Qt::Key_B, none, "b"},  // … every key is swallowed
        {Type, Qt::Key_F, ctrl, "f"},  //
        {Let, Qt::Key_F5, none, ""},   //
        {Hold, Qt::Key_O, ctrl, "o"},  // while O is held with Ctrl …
        {Type, Qt::Key_X, ctrl, "x"},  // … Ctrl+X is swallowed too
        {Let, Qt::Key_O, ctrl, "o"},   //
        {Type, Qt::Key_X, ctrl, "x"},  // reaches
        {Type, Qt::Key_Z, none, "z"},  // reaches: the end
    };
    // While F5 or Ctrl+O is held down, every key sent is swallowed, even ones that normally reach
    // the page, until that key is released.
    for (const auto& step : steps) {
        const QString text = QString::fromLatin1(step.text);
        if (step.action != Let)
            SendKey(page, QEvent::KeyPress, step.key, step.modifiers, text);
        if (step.action != Hold)
            SendKey(page, QEvent::KeyRelease, step.key, step.modifiers, text);
    }
    ASSERT_TRUE(WaitForScript(browser->Site(), "window.seen.indexOf('key:z') >= 0"))
        << Seen().toStdString();
    // Five keys reach the page: the first Ctrl+X, sent while Ctrl+O was held, is missing, and the
    // second is present.
    EXPECT_EQ(Seen(), QStringLiteral("key:a,key:ctrl+f,key:ctrl+c,key:ctrl+x,key:z"));
}

// A menu counts as shown if there is an active popup or any visible top-level QMenu.
bool AnyMenuShown() {
    if (QApplication::activePopupWidget())
        return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget) && widget->isVisible())
            return true;
    return false;
}

TEST_F(BrowserTest, ARightClickShowsNoMenu) {
    server.SetPage("/menu", InputRecordingPage());
    ASSERT_TRUE(Load("/menu"));
    ASSERT_TRUE(WaitUntilReadyForInput(*browser));
    bool clicked = false;
    // The right click is retried up to 20 times, 500 ms each, since the page may not take input at
    // first. The page's recorded contextmenu event proves a click arrived.
    for (int attempt = 0; attempt < 20 && !clicked; ++attempt) {
        Click(PageWindow(*browser), QPoint(100, 100), Qt::RightButton);
        clicked = WaitForScript(browser->Site(), "window.seen.indexOf('contextmenu') >= 0",
                                std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(clicked);
    // The engine has asked its host for the menu: nothing shows.
    ASSERT_TRUE(WaitFor([&] {
        const QWebEngineContextMenuRequest* request = browser->View()->lastContextMenuRequest();
        return request && request->position() == QPoint(100, 100);
    }));
    // Pending events are processed so a menu that was going to open has its chance to appear
    // before the check.
    QApplication::processEvents();
    EXPECT_FALSE(AnyMenuShown());

    // The same right click on a plain view does show the engine's menu.
    QWebEngineView plain;
    plain.resize(400, 300);
    plain.show();
    plain.load(QUrl(QString::fromStdString(server.Url("/menu"))));
    ASSERT_TRUE(WaitForScript(plain.page(), "window.seen !== undefined"));
    // A plain view takes input through its focus proxy when it has one.
    QWidget* plainWindow = plain.focusProxy() ? plain.focusProxy() : &plain;
    ASSERT_TRUE(WaitUntilInputReaches(plain.page(), plainWindow));
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        Click(plainWindow, QPoint(100, 100), Qt::RightButton);
        shown = WaitFor(AnyMenuShown, std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(shown) << "the check sees menus";
    // The plain view's menu is closed so no popup is left over for later tests.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// A target=_blank link and a window.open call each give NewWindow2 and then NewWindow3 with the
// requested address. No top-level window appears and nothing is handed to the open recorder.
TEST_F(BrowserTest, NewWindowRequestsAreReportedWithTheAddressAndOpenNoWindow) {
    server.SetPage("/new",
                   "<body style='margin:0'>"
                   "<a target='_blank' href='http://example.test/blank?x=1' "
                   "style='display:block;height:100px'>blank</a>"
                   "<div onclick=\"window.open('https://example.test/open')\" "
                   "style='height:100px'>open</div></body>");
    std::vector<std::string> events;
    QObject::connect(browser.get(), &CWebBrowser2::NewWindow2, [&] { events.push_back("2"); });
    QObject::connect(browser.get(), &CWebBrowser2::NewWindow3, [&](const QString& url, bool*) {
        events.push_back("3:" + url.toStdString());
    });
    ASSERT_TRUE(Load("/new"));
    ASSERT_TRUE(WaitUntilReadyForInput(*browser));
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    // The link fills the top 100 px and the div the next 100, so y = 50 hits the link and y = 150
    // the div.
    Click(PageWindow(*browser), QPoint(50, 50));
    Click(PageWindow(*browser), QPoint(50, 150));
    ASSERT_TRUE(WaitFor([&] { return events.size() >= 4; }));
    EXPECT_EQ(events, (std::vector<std::string>{"2", "3:http://example.test/blank?x=1", "2",
                                                "3:https://example.test/open"}));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(opened.urls.empty()) << "the control itself hands nothing on";
}

TEST_F(BrowserTest, PagesCannotReachLocalFiles) {
    testsupport::ScratchDir dir;
    // The process id makes the secret unique to this run, so text from another file cannot match
    // it.
    const std::string secret = "the-secret-" + std::to_string(::getpid());
    testsupport::WriteFile(dir.Path() / "secret.txt", secret);
    const std::string file = "file://" + dir.Path().string() + "/secret.txt";
    server.SetPage(
        "/files",
        "<iframe id='frame' src='" + file +
            "'></iframe>"
            "<img src='" +
            file +
            "' onerror='window.image = \"failed\"'>"
            "<script>window.fetched = ''; window.requested = '';"
            "fetch('" +
            file +
            "').then(function (r) { return r.text(); }).then("
            "  function (t) { fetched = 'read:' + t; }, function () { fetched = 'failed'; });"
            "try { var x = new XMLHttpRequest(); x.open('GET', '" +
            file +
            "');"
            "  x.onload = function () { requested = 'read:' + x.responseText; };"
            "  x.onerror = function () { requested = 'failed'; }; x.send();"
            "} catch (e) { requested = 'failed'; }</script>");
    server.SetPage("/after", "<p>after</p>");
    ASSERT_TRUE(Load("/files"));
    // Each global is set only when its attempt ends: fetched and requested to "read:…" or
    // "failed", the image only on error.
    ASSERT_TRUE(WaitForScript(browser->Site(), "fetched && requested && window.image"));
    EXPECT_EQ(RunScript(browser->Site(), "[fetched, requested, image].join()").toString(),
              QStringLiteral("failed,failed,failed"));
    // Reading another origin's frame document may throw; that counts as empty text.
    const QString frameText =
        RunScript(browser->Site(),
                  "(function () { try { return document.getElementById('frame')"
                  ".contentDocument.body.innerText; } catch (e) { return ''; } })()")
            .toString();
    EXPECT_FALSE(frameText.contains(QString::fromStdString(secret)));

    // Neither the page nor the program takes the control to a local file or a
    // script address; a web address after them loads.
    RunScript(browser->Site(), QString::fromStdString("location.href = '" + file + "'"));
    browser->Navigate(file);
    browser->Navigate("javascript:alert('from an address')");
    ASSERT_TRUE(Load("/after"));
    for (const QString& url : navigated)
        EXPECT_TRUE(url.startsWith(QStringLiteral("http://"))) << url.toStdString();
    EXPECT_EQ(browser->GetLocationURL(), server.Url("/after"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BrowserTest, AllBrowsersShareOneProfileInTheUsersDataFolder) {
    // The test environment must set XDG_DATA_HOME, which the profile paths are checked against.
    const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    ASSERT_FALSE(dataHome.isEmpty());
    QWebEngineProfile* profile = ProgramWebProfile();
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_TRUE(profile->persistentStoragePath().startsWith(dataHome + "/Lalora/browser"))
        << profile->persistentStoragePath().toStdString();
    EXPECT_TRUE(profile->cachePath().startsWith(dataHome + "/Lalora/browser"))
        << profile->cachePath().toStdString();

    CWebBrowser2 other;
    ASSERT_TRUE(other.Create(&window, QRect(0, 0, 200, 200), 1032));
    EXPECT_EQ(browser->Site()->profile(), profile);
    EXPECT_EQ(other.Site()->profile(), profile);

    // One cookie store: what one browser's page sets, the other's request carries.
    server.SetPage("/set", "<script>document.cookie = 'kid=42; max-age=3600';</script>");
    server.SetPage("/echo", "<p>echo</p>");
    ASSERT_TRUE(Load("/set"));
    ASSERT_TRUE(WaitForScript(browser->Site(), "document.cookie.indexOf('kid=42') >= 0"));
    bool done = false;
    // Set by the other browser's first completed document of any address.
    QObject::connect(&other, &CWebBrowser2::DocumentComplete, [&] { done = true; });
    other.Navigate(server.Url("/echo"));
    ASSERT_TRUE(WaitFor([&] { return done; }, kLoadTimeout));
    // The cookie set through the first browser arrives with the second browser's request, as the
    // server recorded it.
    EXPECT_NE(server.LastCookie("/echo").find("kid=42"), std::string::npos);
}

}  // namespace

namespace {

// A loopback port nothing listens on: bound for a moment, then let go.
int ClosedPort() {
    // Binding port 0 lets the system pick a free loopback port. Its number is read back and the
    // socket closed, so nothing listens there when the test connects.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and converted back here.
    return ntohs(address.sin_port);
}

// A page that cannot be loaded at all shows the program's own friendly page,
// whose link tries the address again.
TEST_F(BrowserTest, AnAddressThatCannotBeLoadedShowsTheProgramsOwnPage) {
    const int port = ClosedPort();
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(port) + "/ad";
    // A connection to a port nobody listens on is refused, so the load fails outright.
    browser->Navigate(unreachable);
    const auto text = [&] {
        return RunScript(browser->Site(),
                         QStringLiteral("document.body ? document.body.innerText : ''"))
            .toString();
    };
    // The message is compared through GbkToQString, since the literal is a program (GBK) string.
    ASSERT_TRUE(WaitFor([&] { return text().contains(platform::GbkToQString("网络开小差啦")); },
                        kLoadTimeout));
    // The error page's first link points at the address that failed, so following it retries that
    // address.
    EXPECT_EQ(
        RunScript(browser->Site(), QStringLiteral("document.querySelector('a').href")).toString(),
        QString::fromStdString(unreachable));
    // The page it replaced is gone for good: a good address loads as before.
    server.SetPage("/after", "<html><body>after</body></html>");
    // The error page does not hold the control: the next web address loads and completes as usual.
    ASSERT_TRUE(Load("/after"));
}

}  // namespace
