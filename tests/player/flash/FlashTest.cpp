// The movie control on real movies in a real page: frame counts, playback
// commands, replacing the movie, unreadable files, the picture, double clicks.
#include "player/HeaderTimeline.h"
#include "player/ShockwaveFlash.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

namespace swf {
// Names the script kind in test listings.
void PrintTo(Script script, std::ostream* out) {
    *out << (script == Script::As2 ? "As2" : "As3");
}
}  // namespace swf

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;

// The engine reads its flags when the QApplication starts, before main.
[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);

// How long a load may take before a test gives up waiting for its frame count.
constexpr auto kLoadTimeout = 30s;
// Long enough for a 12 fps movie to move on several frames.
constexpr auto kStillWindow = 1s;

// What the window system delivers for a double click: the second press comes as
// a double-click event.
void DoubleClick(QWidget* target, QPointF at) {
    // Each step's button state is the state after that step: left held on the press and on the
    // double click, nothing held on a release.
    const struct {
        QEvent::Type type;
        Qt::MouseButtons buttons;
    } steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::NoButton},
                 {QEvent::MouseButtonDblClick, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::NoButton}};
    // The timestamp is kept within 31 bits. Each event is stamped 20 ms after the one before it,
    // so the four steps span 80 ms.
    ulong timestamp = QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF;
    for (const auto& step : steps) {
        QMouseEvent event(step.type, at, target->mapToGlobal(at), Qt::LeftButton, step.buttons,
                          Qt::NoModifier);
        event.setTimestamp(timestamp += 20);
        QApplication::sendEvent(target, &event);
    }
}

// Base for the control tests. It holds a 400x300 host window that is shown, a scratch folder for
// written movies, and the control itself.
class FlashFixture {
protected:
    // The player folder is set before any control is created, because creation fails without the
    // player files.
    FlashFixture() {
        CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
        m_host.resize(400, 300);
        m_host.show();
    }

    // Makes the control cover the whole host. It returns false when the control cannot be made,
    // which the failure tests check.
    bool CreateControl() { return m_flash->CreateControl(&m_host, QRect(0, 0, 400, 300), 1000); }

    // Writes the movie under a GBK-encoded name and returns the GBK path string that LoadMovie
    // expects.
    std::string WriteMovie(const std::string& gbkName, swf::MovieOptions format) {
        const swf::Bytes bytes = swf::WriteMovie(format);
        const auto path = m_dir.Path() / platform::FsPath(gbkName);
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return platform::GbkPath(path);
    }

    // True once the control reports exactly `frames` total frames, within the load time-out.
    bool LoadAndWait(const std::string& path, int frames) {
        m_flash->LoadMovie(0, path);
        return WaitFor([&] { return m_flash->GetTotalFrames() == frames; }, kLoadTimeout);
    }

    // True if the current frame changes within 5 s of the call.
    bool Advances() {
        const int start = m_flash->CurrentFrame();
        return WaitFor([&] { return m_flash->CurrentFrame() != start; }, 5s);
    }

    // True when the frame never leaves `frame` for the whole one-second window; here the wait
    // timing out is the passing case.
    bool StaysAt(int frame) {
        return !WaitFor([&] { return m_flash->CurrentFrame() != frame; }, kStillWindow);
    }

    QImage Picture() { return m_flash->grab().toImage(); }

    // The picture once the frame drawn last has reached the screen.
    QImage SettledPicture() {
        QImage picture = Picture();
        WaitFor([&] { return std::exchange(picture, Picture()) == picture; }, 3s);
        return picture;
    }

    // True when no grab taken during the one-second window differs from `picture`.
    bool PictureStaysAs(const QImage& picture) {
        return !WaitFor([&] { return Picture() != picture; }, kStillWindow);
    }

    testsupport::ScratchDir m_dir;
    QWidget m_host;
    // Declared after the host, so it leaves the host before the host goes.
    std::unique_ptr<CShockwaveFlash> m_flash = std::make_unique<CShockwaveFlash>();
};

// Every playback test runs twice, once on an AS2 movie and once on an AS3 movie. SetUp stops the
// test if the control cannot be created.
class FlashPlayback : public FlashFixture, public ::testing::TestWithParam<swf::Script> {
protected:
    void SetUp() override { ASSERT_TRUE(CreateControl()); }

    std::string Movie(const std::string& gbkName, int frames) {
        swf::MovieOptions format;
        format.frameCount = frames;
        format.script = GetParam();
        return WriteMovie(gbkName, format);
    }
};

TEST_P(FlashPlayback, ReportsTheFrameCountAndPlays) {
    ASSERT_TRUE(LoadAndWait(Movie("小星星.swf", 60), 60));
    EXPECT_TRUE(Advances());
}

TEST_P(FlashPlayback, FollowsThePlayersCommands) {
    ASSERT_TRUE(LoadAndWait(Movie("song.swf", 60), 60));

    // The jump shows at once in CurrentFrame, and the movie holds there until Play.
    m_flash->SetFrameNum(30);
    EXPECT_EQ(m_flash->CurrentFrame(), 30);
    EXPECT_TRUE(StaysAt(30));

    m_flash->Play();
    EXPECT_TRUE(Advances());

    m_flash->Stop();
    // Stop holds the movie on whatever frame it had reached.
    EXPECT_TRUE(StaysAt(m_flash->CurrentFrame()));

    // Rewind goes to frame 0 and holds there, like a stop.
    m_flash->Rewind();
    EXPECT_EQ(m_flash->CurrentFrame(), 0);
    EXPECT_TRUE(StaysAt(0));

    m_flash->Play();
    EXPECT_TRUE(WaitFor([&] { return m_flash->CurrentFrame() > 0; }, 5s));
}

TEST_P(FlashPlayback, KeepsCommandsGivenWhileTheMovieLoads) {
    // The frame is set before the count is known. The control keeps the command and applies it
    // once the movie has loaded.
    m_flash->LoadMovie(0, Movie("early.swf", 60));
    m_flash->SetFrameNum(20);
    ASSERT_TRUE(WaitFor([&] { return m_flash->GetTotalFrames() == 60; }, kLoadTimeout));
    EXPECT_TRUE(WaitFor([&] { return m_flash->CurrentFrame() == 20; }, 5s));
    EXPECT_TRUE(StaysAt(20));
}

TEST_P(FlashPlayback, ASecondMovieReplacesTheFirst) {
    ASSERT_TRUE(LoadAndWait(Movie("first.swf", 60), 60));
    // The wait only ends when the count becomes 90, so the second movie has replaced the first.
    ASSERT_TRUE(LoadAndWait(Movie("second.swf", 90), 90));
    EXPECT_TRUE(Advances());
}

TEST_P(FlashPlayback, ThePictureMovesAndAPauseFreezesIt) {
    swf::MovieOptions format;
    format.script = GetParam();
    format.withSound = true;
    // Default options make a 60-frame movie, as the good.swf loads below show.
    ASSERT_TRUE(LoadAndWait(WriteMovie("picture.swf", format), format.frameCount));
    const QImage first = Picture();
    EXPECT_TRUE(WaitFor([&] { return Picture() != first; }, 5s));

    m_flash->Stop();
    // The reference picture is taken only after the last drawn frame has reached the screen, so a
    // frame still arriving is not mistaken for movement.
    const QImage paused = SettledPicture();
    EXPECT_TRUE(PictureStaysAs(paused));

    m_flash->Play();
    EXPECT_TRUE(WaitFor([&] { return Picture() != paused; }, 5s));
}

TEST_P(FlashPlayback, ReportsADoubleClickOnTheMovie) {
    ASSERT_TRUE(LoadAndWait(Movie("click.swf", 60), 60));
    int doubleClicks = 0;
    // Counts DoubleClicked signals; exactly one is expected for the sequence below.
    QObject::connect(m_flash.get(), &CShockwaveFlash::DoubleClicked, [&] { ++doubleClicks; });
    auto* view = m_flash->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    // Input goes to the view's focus proxy when it has one, and otherwise to the view itself.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    DoubleClick(surface, QPointF(200, 150));
    EXPECT_TRUE(WaitFor([&] { return doubleClicks == 1; }, 5s));
}

// Names each instance As2 or As3 in test listings.
INSTANTIATE_TEST_SUITE_P(Scripts, FlashPlayback,
                         ::testing::Values(swf::Script::As2, swf::Script::As3),
                         [](const auto& info) {
                             return info.param == swf::Script::As2 ? "As2" : "As3";
                         });

// No SetUp here: each failure test creates the control itself, or in one case leaves it uncreated.
class FlashFailures : public FlashFixture, public ::testing::Test {};

TEST_F(FlashFailures, AnUnreadableFileLeavesTheFrameCountUnknown) {
    ASSERT_TRUE(CreateControl());
    const std::string good = WriteMovie("good.swf", swf::MovieOptions{});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases are: no bytes at all, 4096 copies of one byte, the three header letters alone, and
    // an HTML page.
    const Case cases[] = {
        {"empty.swf", ""},
        {"garbage.swf", std::string(4096, '\x5a')},
        {"header.swf", "FWS"},
        {"page.swf", "<html><body>not found</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good movie is reloaded first in every case, so each bad load replaces a playing
        // movie.
        ASSERT_TRUE(LoadAndWait(good, 60));
        const auto path = m_dir.Path() / c.name;
        testsupport::WriteFile(path, c.bytes);
        EXPECT_NO_THROW(m_flash->LoadMovie(0, platform::GbkPath(path)));
        // The count is unknown as soon as the load returns, and stays unknown for the whole window
        // after.
        EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
        EXPECT_FALSE(
            WaitFor([&] { return m_flash->GetTotalFrames() != FRAME_UNKNOWN; }, kStillWindow));
        // The movie before it is gone, not playing on unseen.
        EXPECT_TRUE(PictureStaysAs(SettledPicture()));
    }
    // A missing file, a folder and an empty path: none throws, and each leaves the count unknown.
    for (const std::string& path : {platform::GbkPath(m_dir.Path() / "missing.swf"),
                                    platform::GbkPath(m_dir.Path()), std::string()}) {
        EXPECT_NO_THROW(m_flash->LoadMovie(0, path));
        EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
    }
}

TEST_F(FlashFailures, ABusyPageMakesCommandsRaiseUntilTheNextMovie) {
    ASSERT_TRUE(CreateControl());
    const std::string movie = WriteMovie("movie.swf", swf::MovieOptions{});
    ASSERT_TRUE(LoadAndWait(movie, 60));
    // The frame is set while the page still answers, so the last known frame is 30.
    m_flash->SetFrameNum(30);
    // Busy for twice the command time-out.
    m_flash->findChild<QWebEngineView*>()->page()->runJavaScript(
        "for (const end = Date.now() + 4000; Date.now() < end;) {}");
    // With the page busy, Stop throws FlashError. Afterwards the count reads unknown, while the
    // frame still reads the last known 30.
    EXPECT_THROW(m_flash->Stop(), FlashError);
    EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
    EXPECT_EQ(m_flash->CurrentFrame(), 30);
    EXPECT_THROW(m_flash->Rewind(), FlashError);
    // Play is expected not to throw, even while the page is busy.
    EXPECT_NO_THROW(m_flash->Play());
    // Loading a movie again gives back a known count, and commands stop throwing.
    EXPECT_TRUE(LoadAndWait(movie, 60));
    EXPECT_NO_THROW(m_flash->Stop());
}

// A title whose own script fails as it starts never tells its frame count:
// after a while it is counted from its header, and the commands still work.
TEST_F(FlashFailures, ATitleWhoseScriptFailsAsItStartsIsCountedFromItsHeader) {
    ASSERT_TRUE(CreateControl());
    // Collects the lalora.player log messages, so the engine's error line can be checked below.
    testsupport::LogRecorder log("lalora.player");
    swf::MovieOptions format;
    format.script = swf::Script::As3;
    format.failsAtStart = true;
    format.frameCount = 90;
    format.frameRate = 24;
    m_flash->LoadMovie(0, WriteMovie("fails.swf", format));
    // Unknown right after the load. The 30 s wait below then sees the count come from the header:
    // 90 frames.
    EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
    ASSERT_TRUE(WaitFor([&] { return m_flash->GetTotalFrames() == 90; }, kLoadTimeout));
    EXPECT_TRUE(Advances());

    EXPECT_NO_THROW(m_flash->Stop());
    EXPECT_TRUE(StaysAt(m_flash->CurrentFrame()));
    // Commands still work on a movie counted from its header: the jump to 45 shows at once and
    // holds.
    EXPECT_NO_THROW(m_flash->SetFrameNum(45));
    EXPECT_EQ(m_flash->CurrentFrame(), 45);
    EXPECT_TRUE(StaysAt(45));
    m_flash->Play();
    EXPECT_TRUE(Advances());
    EXPECT_NO_THROW(m_flash->Rewind());
    EXPECT_EQ(m_flash->CurrentFrame(), 0);
    EXPECT_TRUE(StaysAt(0));
    // The header count survives all the commands above.
    EXPECT_EQ(m_flash->GetTotalFrames(), 90);

    // The engine's error line is in the debug log whole, the script's own words included.
    const std::vector<std::string> lines = log.Messages();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Error running AVM2") != std::string::npos &&
               line.find("the movie's own script failed") != std::string::npos;
    }));

    // The next title tells its own count again.
    ASSERT_TRUE(LoadAndWait(WriteMovie("good.swf", swf::MovieOptions{}), 60));
    EXPECT_TRUE(Advances());
}

// The header's frames by the time played: looping, halting, going to a frame.
TEST(HeaderTimelineTest, CountsFramesByTheTimePlayed) {
    qint64 now = 1000;
    // The timeline reads time in milliseconds from `now`, which each step moves on by hand.
    HeaderTimeline timeline([&now] { return now; });
    EXPECT_FALSE(timeline.IsOn());
    // 60 frames at 12 frames a second. After 1 s it is at frame 12, and after 4.5 s at frame 54.
    // At 5 s, 60 frames have passed, so it has looped to 0.
    timeline.Start(60, 12);
    EXPECT_TRUE(timeline.IsOn());
    // The steps run in order, and each step's time adds to all the time before it.
    const struct {
        const char* step;
        std::function<void()> act;
        int frame;
    } steps[] = {
        {"start", [] {}, 0},
        {"1 s", [&] { now += 1000; }, 12},
        {"4.5 s: looped", [&] { now += 3500; }, 54},
        {"5 s", [&] { now += 500; }, 0},
        {"halted",
         [&] {
             timeline.Halt();
             now += 2000;
         },
         0},
        {"go to 30",
         [&] {
             timeline.GoTo(30);
             now += 1000;
         },
         30},
        {"past the end", [&] { timeline.GoTo(500); }, 59},
        {"played 0.25 s",
         [&] {
             timeline.GoTo(10);
             timeline.Play();
             now += 250;
         },
         13},
        {"played again",
         [&] {
             timeline.Play();
             now += 250;
         },
         16},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(timeline.Frame(), step.frame) << step.step;
    }
    // After End the timeline is off again.
    timeline.End();
    EXPECT_FALSE(timeline.IsOn());
}

// The player's panel inside its window, as the program has it: a title that
// follows a title gets a new control, which takes the old one's view over.
class FlashHandOver : public FlashFixture, public ::testing::Test {
protected:
    // The panel is a child of the host and fills it, standing for the player panel that each new
    // control is created on.
    FlashHandOver() {
        m_panel->setGeometry(0, 0, 400, 300);
        m_panel->show();
    }

    // Uses EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<CShockwaveFlash> NewControlOnPanel() {
        auto flash = std::make_unique<CShockwaveFlash>();
        EXPECT_TRUE(flash->CreateControl(m_panel, QRect(0, 0, 400, 300), 1000));
        return flash;
    }

    // The web view the current control holds at the moment of the call.
    QWebEngineView* View() const { return m_flash->findChild<QWebEngineView*>(); }

    // Runs a script and waits up to 10 s for its result, returning it as a string, or empty when
    // none came. The result is held through a shared pointer, so a callback that arrives after the
    // wait still writes to live storage.
    static std::string RunInPage(QWebEnginePage* page, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [result](const QVariant& v) { *result = v; });
        WaitFor([&] { return result->has_value(); }, 10s);
        return result->value_or(QVariant()).toString().toStdString();
    }

    // Owned by the host through Qt's parent chain, so it is not deleted here.
    QWidget* m_panel = new QWidget(&m_host);
};

TEST_F(FlashHandOver, TheNextControlTakesTheViewOverWithoutItsPageEverHidden) {
    m_flash = NewControlOnPanel();
    ASSERT_TRUE(LoadAndWait(WriteMovie("first.swf", swf::MovieOptions{}), 60));
    // The first control's page, kept to check that the next control ends up with the same one.
    QWebEnginePage* page = View()->page();
    // Installs a counter in the page that goes up each time the document becomes hidden.
    RunInPage(page, "window.laloraHides = 0; document.addEventListener('visibilitychange', "
                    "() => { if (document.hidden) ++window.laloraHides; }); true");
    // The old control goes and the new one comes in the same turn, as the
    // player's next title has it.
    m_flash.reset();
    m_flash = NewControlOnPanel();
    swf::MovieOptions second;
    second.frameCount = 90;
    ASSERT_TRUE(LoadAndWait(WriteMovie("second.swf", second), 90));
    // The same page object: the new control took over the old control's view.
    ASSERT_EQ(View()->page(), page);
    // The counter is still 0, so the page was never hidden during the swap.
    EXPECT_EQ(RunInPage(page, "String(window.laloraHides)"), "0");
    EXPECT_TRUE(View()->isVisible());
    EXPECT_TRUE(Advances());
}

TEST_F(FlashHandOver, AViewNobodyTakesIsHiddenFromItsPage) {
    m_flash = NewControlOnPanel();
    ASSERT_TRUE(LoadAndWait(WriteMovie("movie.swf", swf::MovieOptions{}), 60));
    // QPointer turns null if the view is deleted, so the ASSERT below checks that the view
    // outlived its control.
    QPointer<QWebEngineView> view = View();
    QWebEnginePage* page = view->page();
    EXPECT_EQ(RunInPage(page, "document.visibilityState"), "visible");
    m_flash.reset();
    // Once no control takes the view, its page reports hidden within 10 s.
    EXPECT_TRUE(WaitFor(
        [&] { return RunInPage(page, "document.visibilityState") == "hidden"; }, 10s));
    ASSERT_TRUE(view);
    // The view is left with no parent and is not visible.
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_FALSE(view->isVisible());
}

// Without a control every call returns at once and raises nothing, so that the
// panel's own steps around it still run.
TEST_F(FlashFailures, WithoutAControlEveryCallReturnsAtOnce) {
    const struct {
        const char* name;
        bool tryToCreate;
    } cases[] = {{"never created", false}, {"player files missing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_flash = std::make_unique<CShockwaveFlash>();
        if (c.tryToCreate) {
            // The scratch folder holds no player files, so creation fails. The real folder is
            // restored at once so that later tests can create controls.
            CShockwaveFlash::SetRuffleFolder(m_dir.ProgramPath());
            EXPECT_FALSE(CreateControl());
            CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
        }
        // Without a control every call returns without raising, LoadMovie included, and the count
        // stays unknown throughout.
        EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
        EXPECT_NO_THROW(m_flash->CurrentFrame());
        EXPECT_NO_THROW(m_flash->Play());
        EXPECT_NO_THROW(m_flash->LoadMovie(0, WriteMovie("movie.swf", swf::MovieOptions{})));
        EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
        EXPECT_NO_THROW(m_flash->Stop());
        EXPECT_NO_THROW(m_flash->Rewind());
        EXPECT_NO_THROW(m_flash->SetFrameNum(30));
        EXPECT_EQ(m_flash->GetTotalFrames(), FRAME_UNKNOWN);
    }
}

}  // namespace
