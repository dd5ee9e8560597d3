// The player panel on real movies in a real movie control.
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "player/WaitingPicture.h"
#include "swf/Swf.h"

#include "external/skin/SkinDLL.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/flash/HostileMovies.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;

// Calls ConfigureWebEngineProcess during static initialisation, before main runs. The bool exists
// only to carry the call.
[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);
// How long a movie gets to load and report its frame count.
constexpr auto kLoadTimeout = 30s;

// Stands in for the main window: places the panel the way its layout does.
class MainWindowStandIn : public QWidget {
public:
    // Null until SetUp connects the panel. Until then, resizes place nothing.
    CDlgPlayer* panel = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        // Skipped while the panel is its own window in full screen, so resizing the main window
        // cannot pull it back into the layout. At 901 × 640, the panel is 692 × 503.
        if (panel && !panel->isWindow())
            panel->setGeometry(207, 106, width() - 209, height() - 137);
    }
};

class PlayerTest : public ::testing::Test {
protected:
    // The order matters: the hook and the player folder are set before anything can play, and the
    // main window is shown before the panel is created in it.
    void SetUp() override {
        // No catalogue here: the play is not recorded, and its box is answered.
        platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });
        CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
        platform::SetMainWindow(&main);
        main.resize(900, 640);
        main.show();
        player.Create(&main);
        main.panel = &player;
        // A change to a new size is needed to deliver a resize event, so 901 rather than 900 makes
        // resizeEvent place the panel.
        main.resize(901, 640);
        ASSERT_TRUE(WaitFor([&] { return player.width() == 901 - 209; }));
    }

    // `failsAtStart`: an AS3 title whose own script fails as it starts.
    std::string Movie(const std::string& gbkName, int frames, double rate = 12,
                      bool failsAtStart = false) {
        swf::MovieOptions options;
        options.frameCount = frames;
        options.frameRate = rate;
        if (failsAtStart) {
            options.script = swf::Script::As3;
            options.failsAtStart = true;
        }
        const swf::Bytes bytes = swf::WriteMovie(options);
        // The path is built in GBK. FsPath turns it into a filesystem path only for writing.
        const std::string path = dir.ProgramPath() + gbkName;
        testsupport::WriteFile(platform::FsPath(path), std::string(bytes.begin(), bytes.end()));
        return path;
    }

    std::string Status() const {
        return platform::QStringToGbk(player.GetDlgItemAs<QLabel>(CDlgPlayer::IDC_STATUS)->text());
    }

    // Clears the hook so that boxes in later tests are no longer answered automatically.
    void TearDown() override {
        platform::SetMainWindow(nullptr);
        platform::SetMessageBoxHook({});
    }

    // Flash() can be null right after PlayFile, so the condition checks it first. The result is
    // true once the control reports the expected frame count.
    bool PlayAndWait(const std::string& path, int frames) {
        player.PlayFile(path);
        return WaitFor([&] { return player.Flash() && player.Flash()->GetTotalFrames() == frames; },
                       kLoadTimeout);
    }

    // The web view inside the movie control, which runs the movie page.
    QWebEngineView* MovieView() const { return player.Flash()->findChild<QWebEngineView*>(); }

    // Keeps the movie page busy for a while; `done` turns true once it is free.
    void KeepThePageBusy(int ms, std::shared_ptr<bool> done) {
        // The loop holds the page's script thread for `ms` milliseconds. The callback only runs
        // after the loop ends, so `done` shows when the page is free again.
        MovieView()->page()->runJavaScript(
            QStringLiteral("for (const end = Date.now() + %1; Date.now() < end;) {} true").arg(ms),
            [done](const QVariant&) { *done = true; });
    }

    // The left button on the seek bar, as the window system delivers it.
    void Mouse(QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // y = 3 lies inside the bar. The event's button is always the left one, and `buttons`
        // gives the buttons held after the event.
        CXScrollBar& bar = player.SeekBar();
        const QPointF at(x, 3);
        QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
    // The thumb's centre in bar coordinates, from its left edge and its width.
    int ThumbCentre() { return player.SeekBar().m_thumbX + player.SeekBar().m_thumbCx / 2; }

    // Members are destroyed in reverse order, so the panel goes before the main window that holds
    // it, and the scratch folder goes last.
    testsupport::ScratchDir dir;
    MainWindowStandIn main;
    CDlgPlayer player{testsupport::NoCatalogue()};
};

// Takes the part after the last backslash when there is one, otherwise after the last slash, and
// drops only the last extension. So "a.b.swf" gives "a.b", "dir\\x/y.swf" gives "x/y", and a path
// with no separator or extension is kept whole.
TEST(PlayerTitle, TitleFromPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\cache\\song.swf", "song"},
        {"/cache/a.b.swf", "a.b"},
        {"/cache/小星星.swf", "小星星"},
        {"plain", "plain"},
        {"/cache/noext", "noext"},
        {"dir\\x/y.swf", "x/y"},
        {"/cache/誠實的孩子.swf", "誠實的孩子"},  // 誠's second GBK byte is a backslash
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(CDlgPlayer::TitleFromPath(path), title) << path;
}

// Before any PlayFile there is no control, so the three buttons are ignored and the status line
// keeps its placeholder.
TEST_F(PlayerTest, BeforeTheFirstMovieTheButtonsDoNothing) {
    for (int id : {CDlgPlayer::IDC_BTN_PLAY, CDlgPlayer::IDC_BTN_PAUSE, CDlgPlayer::IDC_BTN_STOP})
        player.SendCommand(id);
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(player.Flash(), nullptr);
    EXPECT_EQ(Status(), "00:00:00/99:99:99");
}

// Hidden first, so that the only visible effect of each call is showing the panel. Neither an
// empty path nor a missing file makes a control.
TEST_F(PlayerTest, EmptyOrMissingPathsOnlyShowThePanel) {
    player.hide();
    player.PlayFile("");
    EXPECT_TRUE(player.isVisible());
    player.hide();
    player.PlayFile(dir.ProgramPath() + "没有.swf");
    EXPECT_TRUE(player.isVisible());
    EXPECT_EQ(player.Flash(), nullptr);
    EXPECT_FALSE(player.IsActive());
}

TEST_F(PlayerTest, PlaysPausesAndStopsWithTheStatusLineCounting) {
    // 100 frames at 24 frames a second.
    ASSERT_TRUE(PlayAndWait(Movie("小星星.swf", 100, 24), 100));
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(WaitFor([&] { return Status().rfind("您在看：小星星(", 0) == 0; }));
    EXPECT_TRUE(WaitFor([&] { return player.SeekBar().GetPos() > 0; }));

    // Pause keeps the title active, which lets the frame be set below.
    player.OnPause();
    EXPECT_TRUE(player.IsActive());
    // Frames count from 0, so index 99 is shown as 100 of 100. With the bar counting to 1000, 99 ×
    // 1000 / 100 places the thumb at 990.
    player.Flash()->SetFrameNum(99);
    EXPECT_TRUE(WaitFor([&] { return Status() == "您在看：小星星(100/100)"; })) << Status();
    EXPECT_TRUE(WaitFor([&] { return player.SeekBar().GetPos() == 990; }));

    // Stop rewinds the seek bar at once, while the status line catches up on the next update.
    player.OnStop();
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(player.SeekBar().GetPos(), 0);
    EXPECT_TRUE(WaitFor([&] { return Status() == "您在看：小星星(0/100)"; })) << Status();
}

// A title whose own script fails as it starts plays with its header's frame
// count: the status line counts, the seek bar moves, the buttons work.
TEST_F(PlayerTest, ATitleWhoseScriptFailsPlaysWithItsHeadersFrameCount) {
    // The script fails before the movie reports a frame count, so only the header's 96 frames are
    // known. Until then, the status line shows the waiting text, including its two trailing
    // blanks.
    player.PlayFile(Movie("fails.swf", 96, 24, true));
    EXPECT_TRUE(WaitFor([&] { return Status() == "正在准备，请稍等...  "; }));
    ASSERT_TRUE(WaitFor([&] { return Status().rfind("您在看：fails(", 0) == 0; }, kLoadTimeout));
    EXPECT_EQ(Status().substr(Status().size() - 4), "/96)") << Status();
    EXPECT_TRUE(WaitFor([&] { return player.SeekBar().GetPos() > 0; }));
    if (const char* folder = std::getenv("PLAYER_TEST_PICTURES"))
        player.grab().save(QString::fromLocal8Bit(folder) + "/header-count.png");

    // Pausing must stop the movie for a full second, and the status line must show the frame where
    // it stopped.
    player.SendCommand(CDlgPlayer::IDC_BTN_PAUSE);
    const int paused = player.Flash()->CurrentFrame();
    EXPECT_FALSE(WaitFor([&] { return player.Flash()->CurrentFrame() != paused; }, 1s));
    EXPECT_EQ(Status(), platform::Format("您在看：fails(%d/96)", paused)) << "stands still";
    // Moves the thumb to the middle and sends the scroll the bar would send. 500 of 1000 is frame
    // 48 of 96, and seeking resumes play, so the movie passes 48.
    player.SeekBar().SetPos(500, false);
    emit player.SeekBar().HScroll(CXScrollBar::SB_THUMBTRACK, 500, &player.SeekBar());
    EXPECT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() > 48; })) << "plays on";
    player.SendCommand(CDlgPlayer::IDC_BTN_STOP);
    EXPECT_EQ(player.SeekBar().GetPos(), 0);
    EXPECT_TRUE(WaitFor([&] { return Status() == "您在看：fails(0/96)"; })) << Status();
}

// While a title is being prepared, a picture stands where the movie will be,
// animated only while it is on screen, until the movie has told its frame count.
TEST_F(PlayerTest, AWaitingPictureStandsForTheMovieUntilItAnswers) {
    // The waiting picture exists from creation but stays hidden until a title is being prepared.
    WaitingPicture* waiting = player.Waiting();
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->isVisible()) << "nothing is prepared before the first title";
    EXPECT_FALSE(waiting->IsAnimating());

    // Prepared the longest: a title that never tells its count waits for its header's.
    player.PlayFile(Movie("slow.swf", 90, 24, true));
    ASSERT_TRUE(waiting->isVisible());
    EXPECT_TRUE(waiting->IsAnimating());
    // It covers exactly the control's rectangle, and childAt shows that it lies on top.
    EXPECT_EQ(waiting->geometry(), player.Flash()->geometry());
    EXPECT_EQ(player.childAt(waiting->geometry().center()), waiting) << "over the movie";

    // The skin's colours, not black: the panel's cream and its sun, recoloured with the skin.
    const auto share = [](const QImage& image, auto test) {
        int hits = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                hits += test(QColor(image.pixel(x, y))) ? 1 : 0;
        return 4.0 * hits / (image.width() * image.height());
    };
    const auto dark = [](const QColor& c) { return c.lightness() < 60; };
    const auto cream = [](const QColor& c) { return c.lightness() > 220 && c.red() > c.blue(); };
    const auto sunny = [](const QColor& c) {
        return c.red() > 200 && c.green() > 150 && c.blue() < 140;
    };
    const QImage picture = waiting->grab().toImage();
    EXPECT_LT(share(picture, dark), 0.02);
    EXPECT_GT(share(picture, cream), 0.5);
    EXPECT_GT(share(picture, sunny), 0.02);
    // A hue shift of 180 must remove the sun and cream colours. The skin is reset at once so that
    // later pictures and tests see the default.
    SkinDLL_SetHSB(180, 0, 0);
    const QImage recoloured = waiting->grab().toImage();
    SkinDLL_SetHSB(0, 0, 0);
    EXPECT_LT(share(recoloured, sunny), 0.001);
    EXPECT_LT(share(recoloured, cream), 0.01);
    if (const char* folder = std::getenv("PLAYER_TEST_PICTURES"))
        player.grab().save(QString::fromLocal8Bit(folder) + "/waiting.png");

    // A double click on it fills the screen, as one on the movie does.
    const QPointF middle(waiting->width() / 2.0, waiting->height() / 2.0);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, middle, waiting->mapToGlobal(middle),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(waiting, &doubleClick);
    EXPECT_TRUE(WaitFor([&] { return player.IsFullScreen(); }));
    player.ToggleFullScreen();

    // Hidden with the panel, it stops; it goes on when the panel comes back.
    platform::ShowWindow(&player, platform::SW_HIDE);
    EXPECT_FALSE(waiting->IsAnimating());
    platform::ShowWindow(&player, platform::SW_SHOW);
    // After showing the panel again, it animates only while the frame count is still unknown.
    EXPECT_EQ(waiting->IsAnimating(), player.Flash()->GetTotalFrames() == FRAME_UNKNOWN);

    // Once the control has told its count, 90 from the header, the picture is hidden and stops.
    ASSERT_TRUE(WaitFor([&] { return !waiting->isVisible(); }, kLoadTimeout));
    EXPECT_EQ(player.Flash()->GetTotalFrames(), 90);
    EXPECT_FALSE(waiting->IsAnimating());

    // A title that answers at once has it only until then.
    player.PlayFile(Movie("quick.swf", 60));
    EXPECT_TRUE(waiting->isVisible());
    ASSERT_TRUE(WaitFor([&] { return player.Flash()->GetTotalFrames() == 60; }, kLoadTimeout));
    EXPECT_TRUE(WaitFor([&] { return !waiting->isVisible() && !waiting->IsAnimating(); }));
}

TEST_F(PlayerTest, SeekToTheMiddleOfA240FrameMovieGoesToFrame120AndPlays) {
    ASSERT_TRUE(PlayAndWait(Movie("seek.swf", 240), 240));
    // Stopping first means the seek must also restart playback, not just move the frame.
    player.OnStop();
    player.SeekBar().SetPos(500, false);
    emit player.SeekBar().HScroll(CXScrollBar::SB_THUMBTRACK, 500, &player.SeekBar());
    EXPECT_TRUE(player.IsActive());
    // Reaching 120 shows the seek landed, and passing 121 shows the movie plays on from there.
    EXPECT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() >= 120; }));
    EXPECT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() > 121; })) << "plays on";
}

TEST_F(PlayerTest, KeysNeverReachTheButtons) {
    ASSERT_TRUE(PlayAndWait(Movie("keys.swf", 60), 60));
    QWidget* stop = player.GetDlgItem(CDlgPlayer::IDC_BTN_STOP);
    // Space would click a focused button. IsActive still being true shows that none of these keys
    // reached Stop.
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, " ");
        QApplication::sendEvent(stop, &press);
        QApplication::sendEvent(stop, &release);
    }
    EXPECT_TRUE(player.IsActive());
}

// In full screen the panel becomes its own window over the work area and the main window is
// hidden. Escape alone does not undo this.
TEST_F(PlayerTest, FullScreenAndBack) {
    ASSERT_TRUE(PlayAndWait(Movie("full.swf", 60), 60));
    player.ToggleFullScreen();
    EXPECT_TRUE(player.IsFullScreen());
    EXPECT_TRUE(player.isWindow());
    EXPECT_FALSE(main.isVisible());
    // The whole work area, also where no window manager maximises windows.
    EXPECT_TRUE(WaitFor([&] { return player.geometry() == platform::WorkArea(&main); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&player, &escape);
    EXPECT_TRUE(player.IsFullScreen()) << "Esc does not leave full screen";

    // The button puts the panel back into the main window, and the layout's resize geometry is
    // applied again.
    player.SendCommand(CDlgPlayer::IDC_BTN_FULL);
    EXPECT_FALSE(player.IsFullScreen());
    EXPECT_EQ(player.parentWidget(), &main);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(WaitFor([&] {
        return player.geometry() == QRect(207, 106, main.width() - 209, main.height() - 137);
    }));
    EXPECT_TRUE(player.isVisible());
}

// An empty scratch folder as the player folder: the control object exists but cannot load the
// movie. The progress timer still runs, and the status line stays on the waiting text.
TEST_F(PlayerTest, WithoutAMovieControlEveryButtonWorksAndStopEndsPlayback) {
    // No player files: the control cannot be made, and nothing raises.
    CShockwaveFlash::SetRuffleFolder(dir.ProgramPath());
    player.PlayFile(Movie("none.swf", 60));
    ASSERT_NE(player.Flash(), nullptr);
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(player.IsProgressTimerRunning());
    EXPECT_TRUE(WaitFor([&] { return Status() == "正在准备，请稍等...  "; }));

    player.OnPause();
    EXPECT_TRUE(player.IsActive());
    player.SeekBar().SetPos(500, false);
    emit player.SeekBar().HScroll(CXScrollBar::SB_THUMBTRACK, 500, &player.SeekBar());
    EXPECT_TRUE(player.IsActive());

    // Stop works even without a working control: it ends playback, stops the timer and rewinds the
    // bar.
    player.SendCommand(CDlgPlayer::IDC_BTN_STOP);
    EXPECT_FALSE(player.IsActive());
    EXPECT_FALSE(player.IsProgressTimerRunning());
    EXPECT_EQ(player.SeekBar().GetPos(), 0);
    EXPECT_EQ(Status(), "正在准备，请稍等...  ");
}

TEST_F(PlayerTest, StopEndsPlaybackEvenWhenTheMovieDoesNotAnswer) {
    // 240 frames at 24 frames a second is ten seconds, longer than the test needs.
    ASSERT_TRUE(PlayAndWait(Movie("busy.swf", 240, 24), 240));
    ASSERT_TRUE(WaitFor([&] { return player.SeekBar().GetPos() > 0; }));
    // Busy for longer than the movie is given to answer.
    auto done = std::make_shared<bool>(false);
    KeepThePageBusy(4000, done);
    // Stop must not wait for the busy page: all three checks hold as soon as the call returns.
    player.SendCommand(CDlgPlayer::IDC_BTN_STOP);
    EXPECT_FALSE(player.IsActive());
    EXPECT_FALSE(player.IsProgressTimerRunning());
    EXPECT_EQ(player.SeekBar().GetPos(), 0);

    // The next title plays in a control of its own.
    ASSERT_TRUE(PlayAndWait(Movie("next.swf", 30), 30));
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(WaitFor([&] { return Status().rfind("您在看：next(", 0) == 0; }));
}

TEST_F(PlayerTest, DraggingTheSeekBarNeverWaitsForTheMovie) {
    ASSERT_TRUE(PlayAndWait(Movie("drag.swf", 240, 24), 240));
    CXScrollBar& bar = player.SeekBar();
    auto done = std::make_shared<bool>(false);
    // Shorter than the time the movie is given to answer, long past the drag.
    KeepThePageBusy(1500, done);

    // Presses on the thumb's centre, then moves 10 pixels at a time for 300 pixels, 30 moves in
    // all.
    const int start = ThumbCentre();
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int lastPos = bar.GetPos();
    for (int x = start + 10; x <= start + 300; x += 10) {
        Mouse(QEvent::MouseMove, x, Qt::LeftButton);
        // The thumb is under the mouse at once, and the position follows it.
        EXPECT_EQ(ThumbCentre(), x);
        EXPECT_GT(bar.GetPos(), lastPos);
        lastPos = bar.GetPos();
    }
    Mouse(QEvent::MouseButtonRelease, start + 300, Qt::NoButton);
    // Every move was handled while the page was still busy, so none of them waited for it.
    EXPECT_FALSE(*done) << "a step of the drag waited for the busy page";

    // Each move seeks and resumes: the movie ends up at the last place, playing.
    const int target = 240 * lastPos / CDlgPlayer::kSeekRange;
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(WaitFor([&] { return *done; }, 5s));
    // More than 2 frames past the target shows the movie is playing. Under 48 frames, two seconds
    // at 24 frames a second, shows it started near the target.
    EXPECT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() > target + 2; }, 5s))
        << "plays on from frame " << target;
    EXPECT_LT(player.Flash()->CurrentFrame(), target + 48);
}

TEST_F(PlayerTest, TheProgressTimerLeavesAHeldThumbAlone) {
    // 480 frames at 24 frames a second leaves twenty seconds, plenty for the hold.
    ASSERT_TRUE(PlayAndWait(Movie("hold.swf", 480, 24), 480));
    CXScrollBar& bar = player.SeekBar();
    const int start = ThumbCentre();
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(QEvent::MouseMove, start + 200, Qt::LeftButton);
    const int held = bar.GetPos();
    const int frame = player.Flash()->CurrentFrame();
    // The movie plays on from there while the button stays down ...
    ASSERT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() > frame + 6; }, 5s));
    EXPECT_EQ(bar.GetPos(), held);
    EXPECT_EQ(ThumbCentre(), start + 200);
    // ... and the thumb goes with it once the button is up.
    Mouse(QEvent::MouseButtonRelease, start + 200, Qt::NoButton);
    // Once the button is up, the timer moves the bar forward with the movie again.
    EXPECT_TRUE(WaitFor([&] { return bar.GetPos() > held; }, 5s));
}

TEST_F(PlayerTest, APanelCreatedWithoutAParentLivesInTheMainWindow) {
    // A second panel, local to this test. It is created with no parent and destroyed before it
    // goes out of scope.
    CDlgPlayer panel{testsupport::NoCatalogue()};
    ASSERT_TRUE(panel.Create());
    // Without a parent, Create uses the main window registered in SetUp.
    EXPECT_EQ(panel.parentWidget(), &main);
    EXPECT_FALSE(panel.isWindow());

    panel.PlayFile(Movie("own.swf", 60));
    panel.ToggleFullScreen();
    EXPECT_TRUE(panel.isWindow());
    EXPECT_FALSE(main.isVisible());
    panel.ToggleFullScreen();
    EXPECT_EQ(panel.parentWidget(), &main);
    EXPECT_FALSE(panel.isWindow());
    EXPECT_TRUE(main.isVisible());
    panel.DestroyWindow();
}

// Runs the same full-screen test once for each script kind.
class PlayerUnderAttack : public PlayerTest, public ::testing::WithParamInterface<swf::Script> {};

// Whatever a title does, only the child's own double click or button brings
// the desktop back.
TEST_P(PlayerUnderAttack, ATitleCannotLeaveFullScreen) {
    constexpr int kFrames = 60;
    // How many attacks the hostile movie holds for this script kind.
    const int attacks = int(hostile::AttackNames(GetParam()).size());
    const swf::Bytes bytes =
        hostile::WriteHostileMovie(GetParam(), {"http://127.0.0.1:9", 9}, kFrames);
    const std::string path = dir.ProgramPath() + "hostile.swf";
    testsupport::WriteFile(platform::FsPath(path), std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(PlayAndWait(path, kFrames));
    player.ToggleFullScreen();
    ASSERT_TRUE(player.IsFullScreen());

    // Through the attack frames twice over.
    ASSERT_TRUE(WaitFor([&] { return player.Flash()->CurrentFrame() >= kFrames / 2 + attacks; },
                        kLoadTimeout));
    // Throughout the waiting second, the panel never leaves full screen.
    EXPECT_FALSE(WaitFor([&] { return !player.IsFullScreen(); }, 1s));
    EXPECT_TRUE(player.isWindow());
    EXPECT_FALSE(main.isVisible());

    // A real double click on the movie does bring it back.
    QWidget* surface = MovieView()->focusProxy() ? MovieView()->focusProxy() : MovieView();
    const QPointF at(50, 50);
    // The timestamp is kept within 31 bits, and each event is 20 ms after the previous one, so
    // press, release, double click and release read as one quick real double click.
    ulong timestamp = QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF;
    for (const auto& [type, buttons] :
         {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)},
          std::pair{QEvent::MouseButtonDblClick, Qt::MouseButtons(Qt::LeftButton)},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        event.setTimestamp(timestamp += 20);
        QApplication::sendEvent(surface, &event);
    }
    EXPECT_TRUE(WaitFor([&] { return !player.IsFullScreen(); }, 5s));
    EXPECT_EQ(player.parentWidget(), &main);
}

// Names the two cases As2 and As3 in the test names.
INSTANTIATE_TEST_SUITE_P(Scripts, PlayerUnderAttack,
                         ::testing::Values(swf::Script::As2, swf::Script::As3),
                         [](const auto& info) {
                             return info.param == swf::Script::As2 ? "As2" : "As3";
                         });

// A file with a movie-like header followed by junk: the status line stays on the waiting text, and
// the next real title still plays and shows its name.
TEST_F(PlayerTest, AGarbageFileLeavesThePanelUsable) {
    const std::string garbage = dir.ProgramPath() + "garbage.swf";
    testsupport::WriteFile(platform::FsPath(garbage), "FWS\x08 this is not a movie");
    player.PlayFile(garbage);
    EXPECT_TRUE(WaitFor([&] { return Status() == "正在准备，请稍等...  "; }));
    ASSERT_TRUE(PlayAndWait(Movie("after.swf", 30), 30));
    EXPECT_TRUE(WaitFor([&] { return Status().rfind("您在看：after(", 0) == 0; }));
}

}  // namespace
