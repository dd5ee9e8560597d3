// Resume in the real program, seen from outside on a private X display with
// the demo content server: a parent has set a code (a "Parents.dat" made
// beforehand, as the corner leaves it); a song played past its first ten
// seconds, another chosen, the first chosen again goes on where it was left
// (its seek bar's thumb), "从头看" starts it afresh, and the program ended in
// the middle of the title by the session (SIGTERM) keeps its point in
// "Parents.dat". Screenshots of each step go to a folder the test prints.
#include "EndToEndSupport.h"

#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "swf/Swf.h"
#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCode = "2468";
// Rows of tree 1021 after 听儿歌: the open class 经典儿歌, then its titles.
constexpr int kTwinkleRow = 1;
constexpr int kTigersRow = 2;
const std::string kTwinkle = "小星星";
const std::string kTigers = "两只老虎";
// How far past its first ten seconds the song is played before it is left.
constexpr double kPlayedSeconds = 13;
// The "从头看" button: right of the status line, at the panel's foot.
constexpr int kFromStartWidth = 76;
constexpr int kFromStartHeight = 26;

class ResumeEndToEndTest : public ProgramTest {
protected:
    void SetUp() override {
        Begin({.tools = {"Xvfb", "trayer", "xdotool"}, .folder = "lalora-resume-e2e"});
    }

    // The program's "Parents.dat" folder, from the user folders of its copy.
    fs::path ParentsFolder() const {
        for (const QString& entry : copy->Environment())
            if (entry.startsWith(QStringLiteral("XDG_DATA_HOME=")))
                return fs::path(entry.mid(14).toStdString()) / "Lalora";
        return {};
    }

    // Waits until the thumb stands somewhere in [from, to]; the last share seen.
    double ThumbWithin(const MainLayout& layout, double from, double to,
                       std::chrono::milliseconds timeout) {
        double thumb = -1;
        testsupport::WaitFor(
            [&] {
                thumb = SeekThumb(*screen, layout);
                return thumb >= from && thumb <= to;
            },
            timeout);
        return thumb;
    }
};

}  // namespace

TEST_F(ResumeEndToEndTest, ASongLeftGoesOnWhereItWasAndFromStartBeginsItAfresh) {
    const std::optional<swf::SwfInfo> song = swf::ReadInfoFromFile(DemoTitle(kTwinkle).string());
    ASSERT_TRUE(song.has_value());
    const double length = song->frameCount / song->frameRate;
    std::printf("  %s: %d frames at %.0f a second, %.1f s\n", "xiaoxingxing", song->frameCount,
                song->frameRate, length);
    ASSERT_GT(length, kPlayedSeconds / 0.8) << "the song is too short to leave past 10 s";
    {
        // A parent has set a code in the corner before.
        store::ParentsStore parents(ParentsFolder());
        ASSERT_EQ(store::ParentCode(parents).Set(kCode, kCode), store::CodeEntryProblem::None);
    }

    ASSERT_TRUE(copy->Start(program, Log("program.log")));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return screen->FindWindow(program.Pid(), kMainTitle) != 0; }, 30s));
    const MainLayout layout(screen->Geometry(screen->FindWindow(program.Pid(), kMainTitle)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ShownTreeRows(*screen, layout, 10) >= 5; }, 20s))
        << "the home tree stays empty";
    ASSERT_GT(ShowCategory(*screen, layout, layout.CategorySongs(), 5, 10s), kTigersRow);

    // The song, fetched and played past its first ten seconds.
    Click(layout.TreeRow(kTwinkleRow));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(copy->CacheFile(kTwinkle)); }, 30s))
        << "the song never arrived";
    const double playedShare = kPlayedSeconds / length;
    const double leftAt = ThumbWithin(layout, playedShare, 0.9, 40s);
    ASSERT_GE(leftAt, playedShare) << "the song did not play on past 10 s";
    Shot("song-played-past-10s");

    // Another song; then the first again: it goes on where it was left.
    Click(layout.TreeRow(kTigersRow));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(copy->CacheFile(kTigers)); }, 30s))
        << "the other song never arrived";
    // Playing from its beginning, well short of where the first was left.
    ASSERT_GE(ThumbWithin(layout, 0.03, leftAt - 0.15, 20s), 0.03)
        << "the other song does not play";
    Shot("other-song");
    Click(layout.TreeRow(kTwinkleRow));
    // The bar stands at 0 while the song loads; the first place it shows after
    // that is where the song was left, not its beginning.
    bool reset = false;
    double resumedAt = -1;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const double thumb = SeekThumb(*screen, layout);
            if (thumb < 0)
                return false;
            if (!reset) {
                reset = thumb <= 0.01;
                return false;
            }
            resumedAt = thumb;
            return thumb > 0.02;
        },
        20s))
        << "the song does not play again";
    std::printf("  left at %.3f of the bar, went on at %.3f\n", leftAt, resumedAt);
    EXPECT_GE(resumedAt, leftAt - 0.02);
    EXPECT_LT(resumedAt, leftAt + 0.15);
    Shot("resumed-with-from-start");

    // "从头看": the song starts again from its beginning.
    const QRect panel = layout.PlayerPanel();
    const QPoint fromStart(panel.right() + 1 - 5 - kFromStartWidth / 2,
                           panel.bottom() + 1 - 1 - kFromStartHeight / 2);
    Click(fromStart);
    const double restarted = ThumbWithin(layout, 0.0, 0.02, 10s);
    EXPECT_GE(restarted, 0.0) << "从头看 did not start the song afresh";
    EXPECT_LE(restarted, 0.02);
    Shot("from-start");

    // Taken to the middle on the seek bar, then the session ends the program:
    // the song keeps its point.
    const QRect bar = layout.SeekBar();
    Click(QPoint(bar.left() + bar.width() / 2, bar.center().y()));
    const double middle = ThumbWithin(layout, 0.45, 0.7, 10s);
    ASSERT_GE(middle, 0.45) << "the seek bar did not take the song to its middle";
    ::kill(static_cast<pid_t>(program.Pid()), SIGTERM);
    ASSERT_TRUE(program.WaitForExit(20s)) << "the program did not end on SIGTERM";
    store::ParentsStore parents(ParentsFolder());
    const auto point = parents.ResumePointOf(kTwinkle);
    ASSERT_TRUE(point.has_value()) << "no point kept when the program ended";
    const double pointShare = double(point->frame) / point->totalFrames;
    std::printf("  point kept at exit: frame %d of %d (%.3f)\n", point->frame, point->totalFrames,
                pointShare);
    EXPECT_EQ(point->totalFrames, song->frameCount);
    EXPECT_GE(pointShare, middle - 0.03);
    EXPECT_LT(pointShare, middle + 0.15);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
