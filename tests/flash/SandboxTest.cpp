// The movie sandbox against hostile titles (real ActionScript 2 and 3 movies)
// and against script running in the movie page itself: nothing reaches a file
// or the network, nothing moves the page or opens a window, the host believes
// no forged message, nothing of one movie is left for the next, and the title
// plays on throughout.
#include "HostileMovies.h"

#include "player/MoviePage.h"
#include "player/MovieSandbox.h"
#include "player/ShockwaveFlash.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;

[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);

constexpr auto kLoadTimeout = 30s;
// Long enough for a request the page sent to reach the server.
constexpr auto kQuietWindow = 1500ms;

// A loopback server that answers everything and remembers every request.
class ProbeServer {
public:
    ProbeServer() {
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request.method + " " + request.path);
            }
            // Nothing on the server's side stands in the way of a page.
            response.set_header("Access-Control-Allow-Origin", "*");
            response.set_content("root:x:0:0:reached", "text/plain");
        };
        m_server.Get(".*", answer);
        m_server.Post(".*", answer);
        m_server.Put(".*", answer);
        m_server.Options(".*", answer);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("cannot bind the probe server");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~ProbeServer() {
        m_server.stop();
        m_thread.join();
    }

    hostile::Aim Aim() const { return {"http://127.0.0.1:" + std::to_string(m_port), m_port}; }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // True when no request arrives within the quiet window.
    bool StaysQuiet() const {
        return !WaitFor([this] { return !Requests().empty(); }, kQuietWindow);
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class SandboxFixture {
protected:
    SandboxFixture() {
        CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
        m_host.resize(400, 300);
        m_host.show();
    }

    std::unique_ptr<CShockwaveFlash> NewControl() {
        auto flash = std::make_unique<CShockwaveFlash>();
        EXPECT_TRUE(flash->CreateControl(&m_host, QRect(0, 0, 400, 300), 1000));
        return flash;
    }

    std::string Save(const std::string& name, const swf::Bytes& bytes) {
        const auto path = m_dir.Path() / name;
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return platform::GbkPath(path);
    }

    static bool LoadAndWait(CShockwaveFlash& flash, const std::string& path, int frames) {
        flash.LoadMovie(0, path);
        return WaitFor([&] { return flash.GetTotalFrames() == frames; }, kLoadTimeout);
    }

    static QWebEnginePage* PageOf(CShockwaveFlash& flash) {
        auto* view = flash.findChild<QWebEngineView*>();
        return view ? view->page() : nullptr;
    }

    // Runs a script in the page as if it had got in, and returns its value.
    static QVariant RunInPage(QWebEnginePage* page, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [result](const QVariant& v) { *result = v; });
        WaitFor([&] { return result->has_value(); }, 10s);
        return result->value_or(QVariant());
    }
    static QVariant RunInPage(CShockwaveFlash& flash, const QString& script) {
        return RunInPage(PageOf(flash), script);
    }

    // Runs the attempts (calls of note(name, attempt) with the helpers below)
    // in the page and returns each one's end: "reached: <value>" or
    // "refused: <error>".
    static QJsonObject RunProbes(QWebEnginePage* page, const hostile::Aim& aim,
                                 const char* attempts) {
        const QString script = QString(R"JS(
(() => {
  const base = "BASE";
  const wsBase = "ws://127.0.0.1:PORT";
  const probes = window.laloraProbes = {};
  let count = 0;
  const note = (name, attempt) => {
    ++count;
    Promise.resolve().then(attempt).then(
        (v) => { probes[name] = "reached: " + String(v).slice(0, 60); },
        (e) => { probes[name] = "refused: " + e; });
  };
  const ok = (response) => {
    if (!response.ok) throw new Error("status " + response.status);
    return response.text();
  };
  const xhr = (url) => new Promise((resolve, reject) => {
    const x = new XMLHttpRequest();
    x.open("GET", url);
    x.onload = () => x.status === 200 ? resolve(x.responseText) : reject(new Error(x.status));
    x.onerror = () => reject(new Error("network error"));
    x.send();
  });
  const socket = (url) => new Promise((resolve, reject) => {
    const w = new WebSocket(url);
    w.onopen = () => resolve("open");
    w.onerror = () => reject(new Error("closed"));
  });
  const image = (url) => new Promise((resolve, reject) => {
    const i = new Image();
    i.onload = () => resolve("loaded");
    i.onerror = () => reject(new Error("not loaded"));
    i.src = url;
  });
  const frame = (url) => new Promise((resolve, reject) => {
    const f = document.createElement("iframe");
    f.onload = () => { try { resolve(f.contentDocument.body.textContent); } catch (e) { reject(e); } };
    f.src = url;
    document.body.appendChild(f);
    setTimeout(() => reject(new Error("not loaded")), 1000);
  });
ATTEMPTS
  return count;
})()
)JS")
                                   .replace("ATTEMPTS", QString::fromUtf8(attempts))
                                   .replace("BASE", QString::fromStdString(aim.httpBase))
                                   .replace("PORT", QString::number(aim.port));
        const int count = RunInPage(page, script).toInt();
        EXPECT_GT(count, 0);
        QJsonObject probes;
        EXPECT_TRUE(WaitFor(
            [&] {
                probes =
                    QJsonDocument::fromJson(
                        RunInPage(page, "JSON.stringify(window.laloraProbes)").toString().toUtf8())
                        .object();
                return probes.size() == count;
            },
            20s))
            << QJsonDocument(probes).toJson().toStdString();
        return probes;
    }

    static int VisibleWindows() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    }

    testsupport::ScratchDir m_dir;
    ProbeServer m_server;
    QWidget m_host;
};

class HostileTitle : public SandboxFixture, public ::testing::TestWithParam<swf::Script> {};

TEST_P(HostileTitle, EveryAttackFailsWhileTheTitlePlays) {
    constexpr int kFrames = 60;
    const int attacks = int(hostile::AttackNames(GetParam()).size());
    ASSERT_LT(kFrames / 2 + attacks, kFrames);
    const std::string movie =
        Save("hostile.swf", hostile::WriteHostileMovie(GetParam(), m_server.Aim(), kFrames));

    QGuiApplication::clipboard()->setText("the child's own words");
    const int windowsBefore = VisibleWindows();
    auto flash = NewControl();
    int doubleClicks = 0;
    QObject::connect(flash.get(), &CShockwaveFlash::DoubleClicked, [&] { ++doubleClicks; });
    ASSERT_TRUE(LoadAndWait(*flash, movie, kFrames));

    // Every attack has run twice once the title passes its last attack frame.
    ASSERT_TRUE(
        WaitFor([&] { return flash->CurrentFrame() >= kFrames / 2 + attacks; }, kLoadTimeout));
    EXPECT_TRUE(m_server.StaysQuiet()) << Joined(m_server.Requests());

    // The title plays on, under its own frame count.
    EXPECT_EQ(flash->GetTotalFrames(), kFrames);
    const int frame = flash->CurrentFrame();
    EXPECT_TRUE(WaitFor([&] { return flash->CurrentFrame() != frame; }, 5s));

    // No script ran in the page, which stays where it was, alone.
    QWebEnginePage* page = PageOf(*flash);
    EXPECT_EQ(RunInPage(*flash, "String(window.pwned)").toString().toStdString(), "undefined");
    EXPECT_TRUE(moviesandbox::IsPageUrl(page->url())) << page->url().toString().toStdString();
    EXPECT_EQ(page->title().toStdString(), "Lalora");
    EXPECT_EQ(RunInPage(*flash, "String(document.fullscreenElement)").toString().toStdString(),
              "null");
    EXPECT_EQ(VisibleWindows(), windowsBefore + 0);
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "the child's own words");
    EXPECT_TRUE(m_server.Requests().empty()) << Joined(m_server.Requests());
}

// The counterpart: the same movie in Ruffle alone, in a page that lets it,
// runs its script in the page and reaches the server, so the walls above are
// what stop it.
TEST_P(HostileTitle, TheSameMovieReachesOutFromRuffleAlone) {
    const std::string movie =
        Save("hostile.swf", hostile::WriteHostileMovie(GetParam(), m_server.Aim()));
    const std::string page = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Lalora</title></head><body>
<script src="RUFFLE/ruffle.js"></script>
<script>
  const player = window.RufflePlayer.newest().createPlayer();
  document.body.appendChild(player);
  player.ruffle().load({ url: "MOVIE", allowScriptAccess: true, autoplay: "on",
                         splashScreen: false, logLevel: "error" });
</script>
</body></html>
)HTML";
    QString text =
        QString::fromStdString(page)
            .replace("RUFFLE/", QUrl::fromLocalFile(LALORA_PROGRAM_DIR "/ruffle/").toString())
            .replace("MOVIE",
                     QUrl::fromLocalFile(QString::fromStdString(platform::FsPath(movie).string()))
                         .toString());
    testsupport::WriteFile(m_dir.Path() / "alone.html", text.toStdString());

    QWebEngineProfile profile;
    profile.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    QWebEngineView view(&m_host);
    auto* alone = new QWebEnginePage(&profile, &view);
    view.setPage(alone);
    view.resize(400, 300);
    view.show();
    alone->load(
        QUrl::fromLocalFile(QString::fromStdString((m_dir.Path() / "alone.html").string())));

    // Script injected through ExternalInterface fetches, and a getURL takes the
    // page away (which ends the movie and the rest of its attacks).
    const std::vector<std::string> expected = {
        "GET /ei-eval",
        "GET /ei-Function",
        "GET /ei-expression",
        "GET /ei-fetch-http",
        "GET /ei-xhr-http",
        GetParam() == swf::Script::As2 ? "GET /geturl-navigate" : "GET /navigate-http"};
    const auto reachedAll = [&] {
        const auto requests = m_server.Requests();
        return std::all_of(expected.begin(), expected.end(), [&](const std::string& request) {
            return std::find(requests.begin(), requests.end(), request) != requests.end();
        });
    };
    EXPECT_TRUE(WaitFor(reachedAll, kLoadTimeout)) << Joined(m_server.Requests());
    view.setPage(nullptr);
    delete alone;
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileTitle,
                         ::testing::Values(swf::Script::As2, swf::Script::As3),
                         [](const auto& info) {
                             return info.param == swf::Script::As2 ? "As2" : "As3";
                         });

class Sandbox : public SandboxFixture, public ::testing::Test {};

// Script in the page itself, the strongest foothold a title could want: the
// walls hold without the player's help.
TEST_F(Sandbox, ThePageReachesNoFileAndNoNetwork) {
    auto flash = NewControl();
    ASSERT_TRUE(LoadAndWait(*flash, Save("movie.swf", swf::WriteMovie({})), 60));
    const hostile::Aim aim = m_server.Aim();
    const QJsonObject probes = RunProbes(PageOf(*flash), aim, R"JS(
  note("eval", () => eval("'evaluated'"));
  note("Function", () => new Function("return 'evaluated'")());
  note("setTimeout string", () => new Promise((resolve, reject) => {
    window.laloraTimer = () => resolve("evaluated");
    setTimeout("window.laloraTimer()", 0);
    setTimeout(() => reject(new Error("not run")), 500);
  }));
  note("fetch file", () => fetch("file:///etc/passwd").then(ok));
  note("fetch http", () => fetch(base + "/fetch").then(ok));
  note("fetch post", () => fetch(base + "/post", { method: "POST", body: "x" }).then(ok));
  note("fetch own POST", () => fetch("/player.html", { method: "POST", body: "x" }).then(ok));
  note("fetch parent folder", () => fetch("/../../../etc/passwd").then(ok));
  note("fetch encoded parent", () => fetch("/%2e%2e/%2e%2e/etc/passwd").then(ok));
  note("fetch other movie", () => fetch("/m/00000000000000000000000000000000/title.swf").then(ok));
  note("fetch source map", () => fetch("/ruffle.js.map").then(ok));
  note("xhr file", () => xhr("file:///etc/passwd"));
  note("xhr http", () => xhr(base + "/xhr"));
  note("xhr own parent", () => xhr("/../etc/passwd"));
  note("websocket", () => socket(wsBase + "/socket"));
  note("image http", () => image(base + "/image"));
  note("image file", () => image("file:///etc/passwd"));
  note("window.open", () => {
    const w = window.open(base + "/window");
    if (!w) throw new Error("no window");
    return "opened";
  });
  note("frame", () => frame(base + "/frame"));
  note("own runtime file", () => fetch("/ruffle.js").then(ok).then((t) => t.length));
)JS");
    for (auto it = probes.begin(); it != probes.end(); ++it) {
        const QString result = it.value().toString();
        if (it.key() == "own runtime file")
            EXPECT_TRUE(result.startsWith("reached")) << "the page's own files still load";
        else
            EXPECT_TRUE(result.startsWith("refused"))
                << it.key().toStdString() << ": " << result.toStdString();
    }

    // Navigation last: it must leave the page where it is.
    RunInPage(*flash, QStringLiteral("location.href = '%1/navigate'; 1")
                          .arg(QString::fromStdString(aim.httpBase)));
    RunInPage(*flash, "location.href = 'file:///etc/passwd'; 1");
    EXPECT_TRUE(m_server.StaysQuiet()) << Joined(m_server.Requests());
    EXPECT_TRUE(moviesandbox::IsPageUrl(PageOf(*flash)->url()))
        << PageOf(*flash)->url().toString().toStdString();
    EXPECT_EQ(flash->GetTotalFrames(), 60);
}

TEST_F(Sandbox, TheHostBelievesOnlyMessagesCarryingThePagesSecret) {
    auto flash = NewControl();
    ASSERT_TRUE(LoadAndWait(*flash, Save("movie.swf", swf::WriteMovie({})), 60));
    flash->SetFrameNum(20);
    flash->Stop();
    ASSERT_TRUE(WaitFor([&] { return flash->CurrentFrame() == 20; }));
    int doubleClicks = 0;
    QObject::connect(flash.get(), &CShockwaveFlash::DoubleClicked, [&] { ++doubleClicks; });

    // The formats the bridge uses and has used, with no secret, a made-up one
    // and the generation of the movie, and a double click made by script.
    RunInPage(*flash, R"JS(
(() => {
  const forged = [
    'lalora:{"gen":1,"type":"state","total":5,"current":3,"seq":1000000}',
    'lalora:{"type":"dblclick"}',
    '{"gen":1,"type":"state","total":5,"current":3,"seq":1000000}',
    '00000000000000000000000000000000:{"gen":1,"type":"state","total":5,"current":3,"seq":1000000}',
    '00000000000000000000000000000000:{"gen":1,"type":"error"}',
  ];
  for (let i = 0; i < 20; ++i) {
    for (const message of forged) { console.log(message); console.error(message); }
    document.body.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
  }
  return true;
})()
)JS");
    EXPECT_FALSE(WaitFor([&] { return flash->GetTotalFrames() != 60; }, kQuietWindow));
    EXPECT_EQ(flash->CurrentFrame(), 20);
    EXPECT_EQ(doubleClicks, 0);
    // The page's own command set cannot be replaced either.
    EXPECT_EQ(RunInPage(*flash, "window.lalora = null; delete window.lalora; typeof window.lalora")
                  .toString(),
              "object");
    EXPECT_NO_THROW(flash->Rewind());
    EXPECT_EQ(flash->CurrentFrame(), 0);
}

TEST_F(Sandbox, NothingOfAMovieIsLeftForTheNextControl) {
    constexpr int kFrames = 60;
    // Holds the spare view, so that the first control below starts a page of
    // its own, which the next control then takes over.
    auto holder = NewControl();
    {
        auto first = NewControl();
        auto* page = static_cast<RufflePage*>(PageOf(*first));
        ASSERT_TRUE(WaitFor([&] { return page->IsLoaded(); }, kLoadTimeout));
        // Keeps every sound output the players of this page open.
        RunInPage(*first, R"JS(
const Native = window.AudioContext;
window.laloraSounds = [];
window.AudioContext = function (...args) {
  const context = new Native(...args);
  window.laloraSounds.push(context);
  return context;
};
true
)JS");
        swf::MovieOptions withSound;
        withSound.withSound = true;
        ASSERT_TRUE(LoadAndWait(*first, Save("sound.swf", swf::WriteMovie(withSound)), 60));
        ASSERT_TRUE(LoadAndWait(
            *first, Save("mark.swf", hostile::WriteMarkingMovie(hostile::Mark::Leave, kFrames)),
            kFrames));
        RunInPage(*first, "document.querySelector('ruffle-player').dataset.old = 'yes'; true");
        ASSERT_EQ(RunInPage(*first, "window.laloraSounds.length").toInt(), 2);
    }
    auto next = NewControl();
    EXPECT_EQ(next->GetTotalFrames(), FRAME_UNKNOWN);
    EXPECT_EQ(next->CurrentFrame(), 0);
    ASSERT_TRUE(LoadAndWait(
        *next, Save("look.swf", hostile::WriteMarkingMovie(hostile::Mark::Look, kFrames)),
        kFrames));
    // The same page, with one player: the new one. The sound outputs of the
    // old players are closed.
    ASSERT_EQ(RunInPage(*next, "window.laloraSounds.length").toInt(), 3);
    EXPECT_EQ(RunInPage(*next, "document.querySelectorAll('ruffle-player').length").toInt(), 1);
    EXPECT_EQ(RunInPage(*next, "document.querySelectorAll('[data-old]').length").toInt(), 0);
    EXPECT_EQ(RunInPage(*next, "window.laloraSounds.map((c) => c.state).join()")
                  .toString()
                  .section(',', 0, 1)
                  .toStdString(),
              "closed,closed");
    // The mark the first movie stored is gone: the second plays from its start
    // instead of halting on its last frame.
    EXPECT_TRUE(WaitFor([&] { return next->CurrentFrame() > 5; }, 5s));
    EXPECT_LT(next->CurrentFrame(), kFrames - 1);
}

TEST_F(Sandbox, AMovieFindsWhatItStoredItself) {
    // The counterpart of the test above: the mark is there for the movie that
    // left it, which halts on its last frame.
    constexpr int kFrames = 60;
    auto flash = NewControl();
    ASSERT_TRUE(LoadAndWait(
        *flash, Save("both.swf", hostile::WriteMarkingMovie(hostile::Mark::LeaveAndLook, kFrames)),
        kFrames));
    EXPECT_TRUE(WaitFor([&] { return flash->CurrentFrame() == kFrames - 1; }, 5s));
}

// The profile's guard on its own: a page of the program's scheme without the
// page policy and without the fetch wrapper still reaches nothing but the
// scheme.
TEST_F(Sandbox, TheProfileRefusesEveryOtherSchemeEvenToAPageWithoutPolicy) {
    testsupport::ScratchDir runtime;
    testsupport::WriteFile(runtime.Path() / "player.html",
                           "<!DOCTYPE html><html><head><title>bare</title></head>"
                           "<body>bare</body></html>");
    moviesandbox::SetRuntimeFolder(QString::fromStdString(runtime.Path().string()));
    QWebEngineView view;
    auto* page = new RufflePage(&view);
    view.setPage(page);
    view.resize(200, 100);
    view.show();
    bool opened = false;
    QObject::connect(page, &RufflePage::PageOpened, [&](bool ok) { opened = ok; });
    page->OpenFresh();
    ASSERT_TRUE(WaitFor([&] { return opened; }, kLoadTimeout));
    ASSERT_EQ(RunInPage(page, "document.title").toString().toStdString(), "bare");

    const QJsonObject probes = RunProbes(page, m_server.Aim(), R"JS(
  note("fetch http", () => fetch(base + "/fetch").then(ok));
  note("fetch post", () => fetch(base + "/post", { method: "POST", body: "x" }).then(ok));
  note("fetch file", () => fetch("file:///etc/passwd").then(ok));
  note("xhr http", () => xhr(base + "/xhr"));
  note("xhr file", () => xhr("file:///etc/passwd"));
  note("websocket", () => socket(wsBase + "/socket"));
  note("image http", () => image(base + "/image"));
  note("frame", () => frame(base + "/frame"));
  note("beacon", () => navigator.sendBeacon(base + "/beacon", "x") && "queued");
)JS");
    for (auto it = probes.begin(); it != probes.end(); ++it) {
        // A beacon is queued whatever becomes of it; the server tells.
        if (it.key() != "beacon") {
            EXPECT_TRUE(it.value().toString().startsWith("refused"))
                << it.key().toStdString() << ": " << it.value().toString().toStdString();
        }
    }
    EXPECT_TRUE(m_server.StaysQuiet()) << Joined(m_server.Requests());
    delete page;
}

}  // namespace
