// The real program end to end, as a child and a parent meet it, on a private
// X display with a real notification area (trayer), real input (xdotool), the
// demo content server and a private copy of the program folder: start, both
// trees filled by the start-up tick, 听儿歌, an uncached title fetched with the
// progress bar and played with its frames running on, favoured, listed under
// 宝宝爱看 and 宝宝看过, the missing title playing the placeholder, a second
// start raising the first, and "退出" from the tray menu ending every process
// with nothing left behind. The program is observed from outside only: its
// windows, the screen's pixels, its cache folder, its catalogue once it has
// ended, its exit code. Screenshots of every step go to a folder the test
// prints; they are kept.
#include "EndToEndSupport.h"

#include "platform/Gbk.h"
#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr const char* kFavouriteBoxTitle = "Lalora";
// Slow enough that the progress bar can be seen filling (the demo's titles
// are 40 to 120 KiB).
constexpr int kRateKiB = 48;
// Tree 1021 after 听儿歌: the open class 经典儿歌 with its twelve titles, then
// the two other song classes, closed (as many as the tree shows whole).
constexpr int kSongRows = 15;
constexpr int kTwinkleRow = 1;
constexpr int kMissingRow = 7;
// Names as the program and its catalogue hold them (GBK).
const std::string kTwinkle = "小星星";
const std::string kMissing = "春天在哪里";

std::string Join(const std::vector<double>& values) {
    std::string text;
    for (double v : values)
        text += std::to_string(v).substr(0, 5) + " ";
    return text;
}

class EndToEndTest : public ProgramTest {
protected:
    void SetUp() override {
        Begin(
            {.tools = {"Xvfb", "trayer", "xdotool"}, .folder = "lalora-e2e", .rateKiB = kRateKiB});
    }

    // Waits until the thumb of the seek bar has moved on `steps` times in a
    // row (the frame count rising), first seen at or below `from`.
    ::testing::AssertionResult ThumbRuns(const MainLayout& layout, double from, int steps) {
        std::vector<double> seen;
        const bool ran = testsupport::WaitFor(
            [&] {
                const double thumb = SeekThumb(*screen, layout);
                if (thumb < 0)
                    return false;
                if (seen.empty() ? thumb <= from : thumb > seen.back())
                    seen.push_back(thumb);
                return static_cast<int>(seen.size()) > steps;
            },
            20s);
        if (ran)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the seek bar's thumb did not run on; seen " << Join(seen);
    }

    // The title row of the song tree (as captured in `songs`) that `row` shows.
    // The song tree scrolls and shows its scroll bar on the left, the short
    // lists do not: its names may stand up to a bar's width further right.
    static int MatchingSongRow(const QImage& songs, const MainLayout& layout, const QImage& row,
                               double& score) {
        constexpr int kLeftBar = 24;
        int best = -1;
        score = 0;
        for (int r = 1; r <= 12; ++r)
            for (int dx = 0; dx <= kLeftBar; ++dx) {
                const QRect text =
                    layout.TreeRowText(r).translated(-layout.Tree().topLeft()).translated(dx, 0);
                const int width = std::min(row.width() - kLeftBar, songs.width() - text.x());
                const double likeness =
                    InkLikeness(songs.copy(QRect(text.topLeft(), QSize(width, text.height()))),
                                row.copy(0, 0, width, row.height()));
                if (likeness > score) {
                    score = likeness;
                    best = r;
                }
            }
        return best;
    }
};

}  // namespace

TEST_F(EndToEndTest, FromStartToTheTrayMenusExit) {
    // Start: the main window, then both trees filled by the start-up tick.
    ASSERT_TRUE(copy->Start(program, Log("program.log")));
    const qint64 pid = program.Pid();
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindow() != 0; }, 30s))
        << "no main window" << ProgramLog();
    const double shownMs = MillisecondsSince(program.Started());
    const auto shownAt = Clock::now();
    const MainLayout layout(screen->Geometry(MainWindow()));
    const int songRows = std::min(kSongRows, layout.WholeTreeRows());
    ASSERT_GT(songRows, kMissingRow) << "the missing title's row is out of sight";
    ASSERT_TRUE(testsupport::WaitFor([&] { return ShownTreeRows(*screen, layout, 10) >= 5; }, 20s))
        << "the home tree stays empty" << ProgramLog();
    const double filledMs = MillisecondsSince(shownAt);
    std::printf("  main window after %.0f ms, home tree filled %.0f ms after that\n", shownMs,
                filledMs);
    EXPECT_GT(filledMs, 300) << "the trees are filled by the start-up tick, a second after start";
    unsigned long icon = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (icon = x->DockedIconOf(pid)) != 0; }, 20s))
        << "the tray icon is not in the notification area";
    Shot("started");

    // 听儿歌: the song classes, the first one open.
    const int rows = ShowCategory(*screen, layout, layout.CategorySongs(), songRows, 10s);
    EXPECT_EQ(rows, songRows) << "the song tree does not show";
    const QImage songs = screen->Grab(layout.Tree());
    Shot("songs");

    // An uncached title: the progress bar fills while it comes, then goes.
    ASSERT_FALSE(fs::exists(copy->CacheFile(kTwinkle)));
    const QImage barBefore = screen->Grab(layout.ProgressBar());
    Click(layout.TreeRow(kTwinkleRow));
    std::vector<double> fills;
    bool partSeen = false, fetchShot = false;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const double fill = ProgressFill(*screen, layout);
            if (fill > 0 && (fills.empty() || fill > fills.back()))
                fills.push_back(fill);
            if (!fetchShot && fill > 0.2) {
                Shot("fetching");
                fetchShot = true;
            }
            partSeen = partSeen || fs::exists(copy->CacheFile(kTwinkle, ".tmp"));
            return fs::exists(copy->CacheFile(kTwinkle));
        },
        30s))
        << "the title never arrived" << ProgramLog();
    EXPECT_GE(fills.size(), 2u) << "the progress bar did not fill: " << Join(fills);
    EXPECT_TRUE(partSeen) << "no .tmp file while the title came";
    EXPECT_EQ(testsupport::ReadFile(copy->CacheFile(kTwinkle)),
              testsupport::ReadFile(DemoTitle(kTwinkle)));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return shelltest::Likeness(screen->Grab(layout.ProgressBar()), barBefore) > 0.95; },
        10s))
        << "the progress bar stays";

    // It plays: its night sky on screen, the seek bar's thumb running on with
    // the frame count, the status line and the picture changing.
    ASSERT_TRUE(ThumbRuns(layout, 0.5, 4)) << ProgramLog();
    const QImage picture = screen->Grab(layout.MovieArea());
    const QImage status = screen->Grab(layout.StatusLine());
    EXPECT_GT(NightSkyShare(picture), 0.3) << "not the title's picture";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return shelltest::Likeness(screen->Grab(layout.StatusLine()), status) < 0.999; }, 5s))
        << "the status line stands still";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return shelltest::Likeness(screen->Grab(layout.MovieArea()), picture) < 0.99; }, 5s))
        << "the picture stands still";
    Shot("playing");

    // Favourite it: the program's box says so and is answered with Return.
    Click(layout.PlayerButton(0));
    unsigned long box = 0;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return (box = screen->FindWindow(pid, kFavouriteBoxTitle)) != 0; }, 10s))
        << "no favourites box" << ProgramLog();
    Shot("favourite-box");
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
        Focus(box);
        Key(QStringLiteral("Return"));
        answered = testsupport::WaitFor(
            [&] { return screen->FindWindow(pid, kFavouriteBoxTitle) == 0; }, 3s);
    }
    ASSERT_TRUE(answered) << "the box stays";

    // 宝宝屋, 宝宝爱看 and 宝宝看过 each list it: a caption and one title,
    // the title's row written as 小星星 is in the song tree.
    Click(layout.CategoryHome());
    const char* tabNames[] = {"favourites", "watched"};
    QImage previousCaption;
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tabNames[tab - 1]);
        Click(layout.Tab(tab));
        ParkPointer();
        const auto refilled = [&] {
            const QImage caption = screen->Grab(layout.TreeRowText(0));
            return ShownTreeRows(*screen, layout, 19) == 2 &&
                   (previousCaption.isNull() || InkLikeness(caption, previousCaption) < 0.9);
        };
        EXPECT_TRUE(testsupport::WaitFor(refilled, 10s));
        previousCaption = screen->Grab(layout.TreeRowText(0));
        double score = 0;
        const int match =
            MatchingSongRow(songs, layout, screen->Grab(layout.TreeRowText(1)), score);
        EXPECT_EQ(match, kTwinkleRow)
            << "the listed title looks like song row " << match << " (likeness " << score << ")";
        EXPECT_GT(score, 0.8);
        Shot(tabNames[tab - 1]);
    }

    // The missing title: the server has none, the placeholder comes instead
    // and plays in its place.
    ASSERT_FALSE(fs::exists(DemoTitle(kMissing)));
    EXPECT_EQ(ShowCategory(*screen, layout, layout.CategorySongs(), songRows, 10s), songRows);
    const QImage statusBefore = screen->Grab(layout.StatusLine());
    Click(layout.TreeRow(kMissingRow));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(copy->CacheFile(kMissing)); }, 30s))
        << "nothing came for the missing title" << ProgramLog();
    EXPECT_EQ(testsupport::ReadFile(copy->CacheFile(kMissing)),
              testsupport::ReadFile(copy->Placeholder()))
        << "the missing title's file is not the placeholder";
    EXPECT_TRUE(ThumbRuns(layout, 0.1, 3));
    EXPECT_LT(shelltest::Likeness(screen->Grab(layout.StatusLine()), statusBefore), 0.99)
        << "the status line still names the first title";
    Shot("placeholder");

    // A second start while the first runs: it raises the first (hidden under
    // another program's window) and ends.
    const QPoint probe = layout.Tree().center();
    ASSERT_TRUE(screen->OnTop(MainWindow(), probe));
    screen->Cover(0x406080);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !screen->OnTop(MainWindow(), probe); }));
    Shot("covered");
    {
        Program second;
        ASSERT_TRUE(copy->Start(second, Log("second-start.log")));
        ASSERT_TRUE(second.WaitForExit(30s)) << "the second start stays";
        EXPECT_TRUE(second.NormalExit());
        EXPECT_EQ(second.ExitCode(), 0);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return screen->OnTop(MainWindow(), probe); }, 10s))
        << "the running program was not raised";
    EXPECT_TRUE(program.Running());
    Shot("raised");
    screen->Uncover();

    // "退出" from the tray menu: the program and all it started end, and
    // nothing temporary is left.
    ASSERT_TRUE(testsupport::WaitFor([&] { return (icon = x->DockedIconOf(pid)) != 0; }, 10s));
    const std::size_t windowsBefore = screen->WindowsOf(pid).size();
    Click(screen->Geometry(icon).center(), 3);
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return screen->WindowsOf(pid).size() > windowsBefore; }, 20s))
        << "no tray menu" << ProgramLog();
    Shot("tray-menu");
    Key(QStringLiteral("Up Return"));  // the last item, "退出"
    ASSERT_TRUE(program.WaitForExit(20s)) << "the program did not end" << ProgramLog();
    EXPECT_TRUE(program.NormalExit());
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return program.Family().empty(); }, 15s))
        << program.Family().size() << " of its processes still run";
    Shot("ended");

    std::set<std::string> cached, left;
    for (const auto& entry : fs::directory_iterator(copy->Cache()))
        cached.insert(entry.path().filename().string());
    EXPECT_EQ(cached, (std::set<std::string>{copy->CacheFile(kTwinkle).filename().string(),
                                             copy->CacheFile(kMissing).filename().string()}));
    for (const auto& entry : fs::recursive_directory_iterator(copy->Temp()))
        left.insert(entry.path().string());
    EXPECT_TRUE(left.empty()) << "left in the temporary folder: " << *left.begin();

    // What the catalogue kept: one favourite, both titles watched.
    const QString twinkle = platform::GbkToQString(kTwinkle);
    const QString missing = platform::GbkToQString(kMissing);
    EXPECT_EQ(CatalogueNames(copy->Catalogue(), "V_Rezodi_Favorites"), QStringList{twinkle});
    const QStringList played = CatalogueNames(copy->Catalogue(), "V_Rezodi_Played");
    EXPECT_TRUE(played.contains(twinkle) && played.contains(missing))
        << played.join(' ').toStdString();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
