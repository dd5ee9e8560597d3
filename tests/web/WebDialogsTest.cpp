// The ad panel, the movie panel and the feedback dialog on real pages from a
// local server: when the ad panel shows itself, what reloads it, the movie
// panel's pages, dropped input and full screen, the new-window rules, the
// feedback dialog's keys, and servers that stall, reset or send hundreds of
// frames.
#include "WebTestSupport.h"

#include "platform/Gbk.h"
#include "platform/Window.h"
#include "web/CustomControlSite.h"
#include "web/DlgFeedback.h"
#include "web/DlgMovie.h"
#include "web/DlgShowAd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace webtest;
using testsupport::WaitFor;

const std::string kAdPage = "/bbad.asp?from=showad";
const std::string kMoviePage = "/bbad.asp?from=movie";

// Stands in for the main window: places the panels the way its layout does,
// leaving alone a panel that is a window of its own.
class MainWindowStandIn : public QWidget {
public:
    std::vector<QWidget*> panels;

    QRect PanelPlace() const { return QRect(207, 106, width() - 209, height() - 137); }

protected:
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* panel : panels)
            if (!panel->isWindow())
                panel->setGeometry(PanelPlace());
    }
};

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget, std::vector<std::string>* log = nullptr) : m_log(log) {
        widget->installEventFilter(this);
    }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shows;
            if (m_log)
                m_log->push_back("show");
        }
        return false;
    }

private:
    std::vector<std::string>* m_log;
};

class WebDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        main.resize(900, 640);
        main.show();
        platform::SetMainWindow(&main);
    }
    void TearDown() override { platform::SetMainWindow(nullptr); }

    // Creates a panel inside the stand-in and lets the layout place it.
    template <class Panel>
    void Place(Panel& panel) {
        panel.Create(&main);
        main.panels.push_back(&panel);
        main.resize(main.width() + 1, main.height());
        ASSERT_TRUE(WaitFor([&] { return panel.geometry() == main.PanelPlace(); }));
    }

    // Records the browser's frame events as "nav:<url>" and "doc:<url>".
    void Record(CWebBrowser2& browser) {
        QObject::connect(&browser, &CWebBrowser2::NavigateComplete2,
                         [this](const QString& url) { log.push_back("nav:" + url.toStdString()); });
        QObject::connect(&browser, &CWebBrowser2::DocumentComplete,
                         [this](const QString& url) { log.push_back("doc:" + url.toStdString()); });
    }

    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

    // Waits until `url`'s top document has completed `times` times in all.
    bool WaitForDocument(const std::string& url, int times = 1) {
        return WaitFor([&] { return Count("doc:" + url) >= times; }, kLoadTimeout);
    }

    PageServer server;
    ConfigForTest config{server.Base()};
    BoxRecorder boxes;
    OpenRecorder opened;
    MainWindowStandIn main;
    std::vector<std::string> log;
};

// A frameset of three frames that come in one after another, the last with a
// frame of its own.
void ServeFrameset(PageServer& server, const std::string& target) {
    server.SetPage(target,
                   "<frameset rows='*,*,*'><frame src='/ad/a'><frame src='/ad/b'>"
                   "<frame src='/ad/c'></frameset>");
    server.SetPage("/ad/a", "<p>a</p>");
    server.SetPage("/ad/b", "<p>b</p>", std::chrono::milliseconds(300));
    server.SetPage("/ad/c", "<p>c</p><iframe src='/ad/d'></iframe>",
                   std::chrono::milliseconds(500));
    server.SetPage("/ad/d", "<p>d</p>", std::chrono::milliseconds(300));
}

TEST_F(WebDialogsTest, AFramesetShowsTheAdPanelOnceAfterItsLastFrame) {
    ServeFrameset(server, kAdPage);
    CDlgShowAd ad;
    Record(ad.Browser());
    ShowCounter shows(&ad, &log);
    Place(ad);
    EXPECT_FALSE(ad.isVisible());
    const std::string top = server.Url(kAdPage);
    ASSERT_TRUE(WaitForDocument(top));

    EXPECT_EQ(shows.shows, 1);
    EXPECT_EQ(ad.PendingFrames(), 0);
    EXPECT_TRUE(ad.isVisible());
    EXPECT_EQ(Count("nav:" + top), 1);
    for (const char* frame : {"/ad/a", "/ad/b", "/ad/c", "/ad/d"}) {
        EXPECT_EQ(Count("nav:" + server.Url(frame)), 1) << frame;
        EXPECT_EQ(Count("doc:" + server.Url(frame)), 1) << frame;
    }
    // Shown in the top document's completion, after every frame's.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "doc:" + top);
    EXPECT_EQ(log[log.size() - 2], "show");
}

TEST_F(WebDialogsTest, AResizeOfTheVisibleAdPanelReloadsItShowPageOfItsOwnAddressDoesNot) {
    server.SetPage(kAdPage, "<p>ad</p>");
    CDlgShowAd ad;
    Record(ad.Browser());
    Place(ad);
    const std::string top = server.Url(kAdPage);
    ASSERT_TRUE(WaitForDocument(top));
    ASSERT_TRUE(ad.isVisible());
    EXPECT_EQ(server.Hits(kAdPage), 1);
    EXPECT_EQ(ad.Url(), top);

    // Nothing is asked of the server for a while (a load here takes a few
    // milliseconds; the resizes below show it).
    const auto staysUnloaded = [&](int hits) {
        return !WaitFor([&] { return server.Hits(kAdPage) != hits || Count("nav:" + top) != hits; },
                        std::chrono::milliseconds(1500));
    };

    // The same address only shows the panel; a resize of the visible panel reloads.
    ad.ShowPage(ad.Url());
    EXPECT_TRUE(staysUnloaded(1));
    main.resize(main.width() + 20, main.height() + 10);
    ASSERT_TRUE(WaitForDocument(top, 2));
    EXPECT_EQ(server.Hits(kAdPage), 2);
    EXPECT_EQ(ad.PendingFrames(), 0);

    // A hidden panel is moved and resized without a reload; shown again with
    // its own address, it still does not reload.
    platform::ShowWindow(&ad, platform::SW_HIDE);
    main.resize(main.width() - 20, main.height() - 10);
    ASSERT_TRUE(WaitFor([&] { return ad.geometry() == main.PanelPlace(); }));
    ad.ShowPage(top);
    EXPECT_TRUE(ad.isVisible());
    EXPECT_TRUE(staysUnloaded(2));
    main.resize(main.width() + 5, main.height());
    ASSERT_TRUE(WaitForDocument(top, 3));
    EXPECT_EQ(server.Hits(kAdPage), 3);
}

TEST_F(WebDialogsTest, AnAdPanelTheMainWindowHidStaysHiddenWhenItsPageReloadsItself) {
    server.SetPage(kAdPage, "<p>ad</p>");
    CDlgShowAd ad;
    Record(ad.Browser());
    Place(ad);
    const std::string top = server.Url(kAdPage);
    ASSERT_TRUE(WaitForDocument(top));
    ASSERT_TRUE(ad.isVisible());

    platform::ShowWindow(&ad, platform::SW_HIDE);  // a title plays
    RunScript(ad.Browser().Site(), "location.reload()");
    ASSERT_TRUE(WaitForDocument(top, 2));
    EXPECT_FALSE(ad.isVisible());
    EXPECT_EQ(ad.PendingFrames(), 0);

    ad.ShowPage("");  // the start page, loaded again, and the panel back
    EXPECT_TRUE(ad.isVisible());
}

TEST_F(WebDialogsTest, TheMoviePanelsPagesAndItsTitlePageMark) {
    server.SetPage(kMoviePage, "<p>movie</p>");
    server.SetPage("/cartoon/1", "<p>cartoon</p>");
    server.SetPage("/cartoon/2", "<p>another cartoon</p>");
    CDlgMovie movie;
    Record(movie.Browser());
    Place(movie);
    const std::string start = server.Url(kMoviePage);
    const std::string cartoon = server.Url("/cartoon/1");
    const std::string typed = server.Url("/cartoon/2").substr(std::string("http://").size());
    ASSERT_TRUE(WaitForDocument(start));
    EXPECT_FALSE(movie.isVisible()) << "the movie panel never shows itself";

    const struct {
        std::string address;  // handed to ShowPage
        std::string url;      // the page it shows
        bool titlePage;
        bool loads;
    } steps[] = {
        {"", start, false, true},  // the empty text always loads the start page
        // Refused whole: the page and its new-window rule stay as they were.
        {"file:///etc/hostname", start, false, false},
        {cartoon, cartoon, true, true},
        {cartoon, cartoon, true, false},  // the page shown: only shows the panel
        {"javascript:alert(1)", cartoon, true, false},
        {"/etc/hostname", cartoon, true, false},
        // Without a scheme, an http address.
        {typed, "http://" + typed, true, true},
        {"", start, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.address);
        platform::ShowWindow(&movie, platform::SW_HIDE);
        const int completions = Count("doc:" + step.url);
        movie.ShowPage(step.address);
        EXPECT_TRUE(movie.isVisible());
        EXPECT_EQ(movie.Url(), step.url);
        EXPECT_EQ(movie.IsTitlePage(), step.titlePage);
        if (step.loads) {
            ASSERT_TRUE(WaitForDocument(step.url, completions + 1));
        }
        EXPECT_EQ(movie.Browser().GetLocationURL(), step.url);
    }
    // Loaded once at creation and once for each empty text; each cartoon once.
    EXPECT_EQ(Count("nav:" + start), 3);
    EXPECT_EQ(Count("nav:" + cartoon), 1);
    EXPECT_EQ(server.Hits("/cartoon/1"), 1);
    EXPECT_EQ(server.Hits("/cartoon/2"), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

void Key(QWidget* target, int key, const QString& text) {
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }
}

TEST_F(WebDialogsTest, NoKeyAndNoRightButtonReachTheMoviePage) {
    server.SetPage(kMoviePage, InputRecordingPage());
    CDlgMovie movie;
    Record(movie.Browser());
    Place(movie);
    ASSERT_TRUE(WaitForDocument(server.Url(kMoviePage)));
    movie.ShowPage("");
    ASSERT_TRUE(WaitUntilReadyForInput(movie.Browser()));
    QWidget* page = PageWindow(movie.Browser());

    Key(page, Qt::Key_A, "a");
    Key(page, Qt::Key_Return, "\r");
    Key(page, Qt::Key_Escape, "\x1b");
    Key(page, Qt::Key_Space, " ");
    Click(page, QPoint(60, 60), Qt::RightButton);
    Click(page, QPoint(60, 60), Qt::LeftButton);  // reaches: the end
    QWebEnginePage* site = movie.Browser().Site();
    ASSERT_TRUE(WaitForScript(site, "window.seen.indexOf('mouse:0') >= 0"));
    EXPECT_EQ(RunScript(site, "window.seen.join()").toString(), QStringLiteral("mouse:0"));
    EXPECT_TRUE(movie.isVisible()) << "neither Enter nor Esc closes the panel";
    EXPECT_FALSE(movie.IsFullScreen());
}

TEST_F(WebDialogsTest, ADoubleClickFillsTheScreenAndTheNextBringsThePanelBack) {
    server.SetPage(kMoviePage, InputRecordingPage());
    CDlgMovie movie;
    Record(movie.Browser());
    Place(movie);
    ASSERT_TRUE(WaitForDocument(server.Url(kMoviePage)));
    movie.ShowPage("");
    ASSERT_TRUE(WaitUntilReadyForInput(movie.Browser()));

    DoubleClick(PageWindow(movie.Browser()), QPoint(80, 80));
    ASSERT_TRUE(WaitFor([&] { return movie.IsFullScreen(); }));
    EXPECT_TRUE(movie.isWindow());
    EXPECT_TRUE(movie.isVisible());
    EXPECT_TRUE(main.isMaximized()) << "the main window is shown maximised under it";
    EXPECT_TRUE(WaitFor([&] { return movie.isMaximized(); }));
    // The page is still the page: the double click reached it too.
    EXPECT_TRUE(WaitForScript(movie.Browser().Site(), "window.seen.indexOf('dblclick') >= 0"));

    ASSERT_TRUE(WaitUntilReadyForInput(movie.Browser()));
    DoubleClick(PageWindow(movie.Browser()), QPoint(80, 80));
    ASSERT_TRUE(WaitFor([&] { return !movie.IsFullScreen(); }));
    EXPECT_FALSE(movie.isWindow());
    EXPECT_EQ(movie.parentWidget(), &main);
    EXPECT_FALSE(main.isMaximized());
    EXPECT_TRUE(WaitFor([&] { return movie.geometry() == main.PanelPlace(); }));
    EXPECT_TRUE(movie.isVisible());
}

// Five strips of 100 pixels: a link to a new window, a window.open on click,
// the same with a script address and a local file; and a window.open without
// a click when the page loads.
std::string NewWindowPage() {
    const char* strip = "style='display:block;height:100px;margin:0'";
    return std::string("<body style='margin:0'>") + "<a target='_blank' " + strip +
           " href='http://example.test/blank'>1</a>" + "<div " + strip +
           " onclick=\"window.open('http://example.test/open')\">2</div>" + "<a target='_blank' " +
           strip + " href='javascript:void(0)'>3</a>" + "<a target='_blank' " + strip +
           " href='file:///etc/hostname'>4</a>" + "<div " + strip +
           " onclick=\"window.open('file:///etc/hostname')\">5</div>" +
           "<script>window.open('http://example.test/unasked');</script></body>";
}

TEST_F(WebDialogsTest, NewWindowsOpenInTheSystemBrowserExceptFromATitlePage) {
    server.SetPage(kAdPage, NewWindowPage());
    server.SetPage(kMoviePage, NewWindowPage());
    server.SetPage("/cartoon/2", NewWindowPage());
    const std::vector<std::string> web = {"http://example.test/blank", "http://example.test/open"};
    enum Panel { Ad, MovieStart, MovieTitle };
    const struct {
        Panel panel;
        std::vector<std::string> opened;
        bool cancelled;
    } cases[] = {
        {Ad, web, false},
        {MovieStart, web, false},
        {MovieTitle, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.panel));
        opened.urls.clear();
        std::unique_ptr<CDlgShowAd> ad;
        std::unique_ptr<CDlgMovie> movie;
        CWebBrowser2* browser = nullptr;
        std::string top;
        if (c.panel == Ad) {
            ad = std::make_unique<CDlgShowAd>();
            browser = &ad->Browser();
            Place(*ad);
            top = server.Url(kAdPage);
        } else {
            movie = std::make_unique<CDlgMovie>();
            browser = &movie->Browser();
            Place(*movie);
            top = server.Url(kMoviePage);
            if (c.panel == MovieTitle) {
                ASSERT_TRUE(WaitFor([&] {
                    return browser->CustomSite()->PendingFrames() == 0 &&
                           server.Hits(kMoviePage) > 0;
                }));
                top = server.Url("/cartoon/2");
                movie->ShowPage(top);
            } else {
                movie->ShowPage("");
            }
        }
        // After the panel's own handler: what it made of each request.
        std::vector<std::pair<std::string, bool>> requests;
        QObject::connect(browser, &CWebBrowser2::NewWindow3, [&](const QString& url, bool* cancel) {
            requests.emplace_back(url.toStdString(), *cancel);
        });
        ASSERT_TRUE(WaitFor(
            [&] {
                return browser->GetLocationURL() == top &&
                       browser->CustomSite()->PendingFrames() == 0;
            },
            kLoadTimeout));
        ASSERT_TRUE(WaitUntilReadyForInput(*browser));
        QWidget* page = PageWindow(*browser);
        for (int strip : {2, 3, 4, 0, 1})
            Click(page, QPoint(50, 50 + 100 * strip));
        const auto asked = [&](const std::string& url) {
            return std::any_of(requests.begin(), requests.end(),
                               [&](const auto& r) { return r.first == url; });
        };
        ASSERT_TRUE(WaitFor([&] { return asked(web[0]) && asked(web[1]); }));
        EXPECT_EQ(opened.urls, c.opened);
        EXPECT_FALSE(asked("http://example.test/unasked")) << "a window needs a click";
        for (const auto& [url, cancel] : requests) {
            if (url.rfind("http", 0) == 0) {
                EXPECT_EQ(cancel, c.cancelled) << url;
            }
        }
        main.panels.clear();
    }
}

// Runs `dialog` modally, calling `step` every 20 ms inside its event loop; the
// dialog is ended with -2 after a minute whatever happens.
int RunModal(CDlgFeedback& dialog, const std::function<void()>& step) {
    QTimer driver;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (clock.elapsed() > 60000) {
            dialog.EndDialog(-2);
            return;
        }
        step();
    });
    driver.start(20);
    return dialog.DoModal();
}

TEST_F(WebDialogsTest, EscClosesTheFeedbackDialogEnterDoesNot) {
    server.SetPage("/feedback.htm", InputRecordingPage("feedback"));
    CDlgFeedback dialog;
    bool started = false;
    bool enterArrived = false;
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&] {
        if (started)
            return;
        started = true;  // the rest runs here, in the dialog's own event loop
        CWebBrowser2& browser = dialog.Browser();
        if (!WaitForScript(browser.Site(), "window.seen !== undefined") ||
            !WaitUntilReadyForInput(browser))
            return;
        Key(PageWindow(browser), Qt::Key_Return, "\r");
        enterArrived = WaitForScript(browser.Site(), "window.seen.indexOf('key:Enter') >= 0");
        stayedOpen = dialog.isVisible();
        Key(PageWindow(browser), Qt::Key_Escape, "\x1b");
    });
    EXPECT_TRUE(enterArrived);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, platform::IDC_CANCEL);
    EXPECT_EQ(platform::QStringToGbk(dialog.windowTitle()), "让Lalora更完善");
    EXPECT_EQ(server.Hits("/feedback.htm"), 1);
}

TEST_F(WebDialogsTest, StalledServersLeaveEveryPanelUsable) {
    server.SetStalled(kAdPage);
    server.SetStalled("/feedback.htm");
    server.SetPage("/fine", "<p>fine</p>");

    CDlgShowAd ad;
    Record(ad.Browser());
    Place(ad);
    ASSERT_TRUE(WaitFor([&] { return server.Hits(kAdPage) == 1; }));
    EXPECT_FALSE(ad.isVisible());
    ad.ShowPage(server.Url("/fine"));
    ASSERT_TRUE(WaitForDocument(server.Url("/fine")));
    EXPECT_TRUE(ad.isVisible());
    EXPECT_EQ(ad.PendingFrames(), 0);

    // The feedback page never comes; Esc still closes the dialog.
    CDlgFeedback dialog;
    bool escaped = false;
    const int result = RunModal(dialog, [&] {
        if (!escaped && server.Hits("/feedback.htm") == 1) {
            escaped = true;
            QWidget* page = dialog.Browser().View()->focusProxy();
            Key(page ? page : &dialog, Qt::Key_Escape, "\x1b");
        }
    });
    EXPECT_EQ(result, platform::IDC_CANCEL);
}

TEST_F(WebDialogsTest, AServerThatResetsLeavesThePanelLoadingTheNextPage) {
    ResettingServer reset;
    server.SetPage(kAdPage, "<p>ad</p>");
    server.SetPage("/fine", "<p>fine</p>");
    CDlgShowAd ad;
    Record(ad.Browser());
    Place(ad);
    ASSERT_TRUE(WaitForDocument(server.Url(kAdPage)));
    log.clear();

    bool failed = false;
    QObject::connect(ad.Browser().Site(), &QWebEnginePage::loadingChanged,
                     [&](const QWebEngineLoadingInfo& info) {
                         failed =
                             failed || info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
                     });
    ad.ShowPage(reset.Base() + "/ad");
    ASSERT_TRUE(WaitFor([&] { return failed; }, kLoadTimeout));
    EXPECT_GE(reset.Connections(), 1);
    // The engine's error page may come and is reported like any page.
    ASSERT_TRUE(WaitFor([&] { return !ad.Browser().Site()->isLoading(); }));
    EXPECT_TRUE(WaitFor([&] { return ad.PendingFrames() == 0; }));

    ad.ShowPage(server.Url("/fine"));
    ASSERT_TRUE(WaitForDocument(server.Url("/fine")));
    EXPECT_EQ(ad.PendingFrames(), 0);
    EXPECT_EQ(Count("nav:" + reset.Base() + "/ad"), 0);
}

TEST_F(WebDialogsTest, APageOfHundredsOfFramesShowsTheAdPanelOnceAfterAll) {
    constexpr int kFrames = 300;
    std::string html = "<body>";
    for (int i = 0; i < kFrames; ++i) {
        const std::string frame = "/many/" + std::to_string(i);
        server.SetPage(frame, "<p>" + std::to_string(i) + "</p>");
        html += "<iframe width='20' height='20' src='" + frame + "'></iframe>";
    }
    server.SetPage(kAdPage, html + "</body>");
    CDlgShowAd ad;
    Record(ad.Browser());
    ShowCounter shows(&ad);
    Place(ad);
    const std::string top = server.Url(kAdPage);
    ASSERT_TRUE(WaitFor([&] { return Count("doc:" + top) == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(shows.shows, 1);
    EXPECT_EQ(ad.PendingFrames(), 0);
    int frames = 0;
    for (const std::string& entry : log)
        frames += entry.rfind("nav:" + server.Url("/many/"), 0) == 0;
    EXPECT_EQ(frames, kFrames);
}

}  // namespace
