// Prints what resume adds to a title's first frame in the player panel: the
// time from choosing a title until its movie tells where it stands, for a
// title without a point (its first frame) and one with a point (the movie at
// its point), taking turns, each in a new movie control as the program makes
// one per title; and what asking for a point costs on its own (the store's
// reads and the title's header). Asserts nothing.
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "player/playtime/ResumePoints.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "store/ParentsStore.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 2400;
constexpr int kPoint = 1200;
constexpr int kRounds = 12;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from now until `reached`, the events handled as they come; -1 after a minute.
double MsUntil(const std::function<bool()>& reached) {
    const auto start = Clock::now();
    while (!reached()) {
        if (Clock::now() - start > std::chrono::minutes(1))
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });

    testsupport::ScratchDir dir;
    swf::MovieOptions options;
    options.frameCount = kFrames;
    options.frameRate = 24;
    options.stageWidth = 800;
    options.stageHeight = 600;
    const swf::Bytes movie = swf::WriteMovie(options);
    for (const char* name : {"fresh.swf", "resumed.swf"})
        testsupport::WriteFile(dir.Path() / name, std::string(movie.begin(), movie.end()));

    store::ParentsStore store(dir.Path() / "Lalora");
    store::CodeRecord code;
    code.hash = "$argon2id$stands-for-a-code";
    store.SaveCode(code);
    playtime::ResumePoints points(store, [] { return QDateTime::currentDateTimeUtc(); });
    const auto keepPoint = [&] {
        store.SaveResumePoint({"resumed", kPoint, kFrames, QDateTime::currentDateTimeUtc()});
    };

    const std::string resumedPath = platform::GbkToUtf8(dir.ProgramPath() + "resumed.swf");
    keepPoint();
    std::vector<double> askUs;
    for (int i = 0; i < 1000; ++i) {
        const auto start = Clock::now();
        points.FrameToResume("resumed", resumedPath);
        askUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    QWidget main;
    main.resize(1000, 760);
    main.show();
    platform::SetMainWindow(&main);
    CDlgPlayer player{testsupport::NoCatalogue()};
    player.Create(&main);
    player.setGeometry(207, 106, 1000 - 209, 760 - 137);
    player.UseResumePoints(&points);

    std::vector<double> fresh, resumed;
    // One play of each first, so that neither kind pays for the engine's start.
    for (int round = -1; round < kRounds; ++round) {
        player.PlayFile(dir.ProgramPath() + "fresh.swf");
        const double freshMs = MsUntil([&] { return player.Flash()->GetTotalFrames() == kFrames; });
        keepPoint();
        player.PlayFile(dir.ProgramPath() + "resumed.swf");
        const double resumedMs = MsUntil([&] {
            return player.Flash()->GetTotalFrames() == kFrames &&
                   player.Flash()->CurrentFrame() >= kPoint;
        });
        if (freshMs < 0 || resumedMs < 0) {
            std::printf("a movie did not load\n");
            return 1;
        }
        if (round >= 0) {
            fresh.push_back(freshMs);
            resumed.push_back(resumedMs);
        }
    }
    player.DestroyWindow();
    platform::SetMainWindow(nullptr);

    std::printf("resume: asking for a point (store and header) median %.0f us, longest %.0f us\n",
                Median(askUs), *std::max_element(askUs.begin(), askUs.end()));
    std::printf(
        "resume: new title to its first frame %.1f ms, to its point %.1f ms (medians of "
        "%d); resume adds %.1f ms (anchor: under 50 ms)\n",
        Median(fresh), Median(resumed), kRounds, Median(resumed) - Median(fresh));
    return 0;
}
