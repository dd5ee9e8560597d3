// Prints what the parents' corner costs: opening "Parents.dat", a save on the
// caller's thread, reading the corner's pages with 90 days x 50 titles of
// history, the code's hash, one tick of the keeper, and the process's CPU time
// while a title "plays" with rules set beside without them and beside nothing
// at all. Asserts nothing. Optional argument: seconds per CPU run (default 20).
#include "ParentsHistory.h"

#include "player/playtime/Clock.h"
#include "player/playtime/FakeClock.h"
#include "player/playtime/TimeKeeper.h"
#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr int kDays = 90;
constexpr int kTitles = 50;
const QDate kToday(2024, 6, 30);

// Runs work once for each index from 0 to runs − 1 and returns the mean wall-clock milliseconds
// per run, measured on the steady clock; the index lets the work vary what it does from run to
// run.
template <typename F>
double MillisecondsPerRun(int runs, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work(i);
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / runs;
}

// Adds the user and system CPU time the whole process has used so far, in milliseconds: seconds
// times 1000 plus microseconds divided by 1000.
double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// CPU time of the process over `seconds` of real time in the event loop.
double CpuWhile(int seconds, const std::function<void()>& setUp) {
    // The setup runs before the first reading, so the cost of building stores or keepers is left
    // out of the figure.
    setUp();
    const double before = CpuMilliseconds();
    // The single shot quits the loop after the given seconds; until then exec runs whatever timers
    // the setup started.
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return CpuMilliseconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Seconds for each of the three CPU runs; without an argument each lasts 20 s, one minute in
    // all.
    const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    testsupport::ScratchDir scratch;
    {
        // The first store lives only in this block, so it is gone before the file size is read and
        // before the timed opens below.
        store::ParentsStore parents(scratch.Path());
        bench::FillParentsHistory(parents, kToday, kDays, kTitles);
        store::WeekRules rules;
        // Every day of the week gets a 240-minute budget with rest turned on, so the keeper in the
        // last CPU run has rules to apply.
        for (store::DayRules& day : rules.days) {
            day.budgetOn = true;
            day.budgetMinutes = 240;
            day.restOn = true;
        }
        parents.SaveRules(rules);
    }
    std::printf("Parents.dat: %d days x %d titles, %lld bytes\n", kDays, kTitles,
                static_cast<long long>(std::filesystem::file_size(scratch.Path() / "Parents.dat")));

    // Each of the 20 runs builds a store on the filled folder and destroys it at once, so the mean
    // is the cost of one open.
    const double openMs =
        MillisecondsPerRun(20, [&](int) { store::ParentsStore parents(scratch.Path()); });
    std::printf("open (lock, key, quick check, good copy): %8.2f ms\n", openMs);

    store::ParentsStore parents(scratch.Path());
    // The alternating 0 and 1 makes each of the 500 saves differ from the one before it.
    const double saveMs = MillisecondsPerRun(500, [&](int i) {
        parents.SaveUsage(
            {{kToday, 1}},
            {{kToday, "儿歌第1首", "儿歌", 1, i % 2, QDateTime::currentDateTimeUtc()}}, kToday);
    });
    std::printf("save on the caller's thread:               %8.3f ms\n", saveMs);

    std::size_t rows = 0;
    // The ranges follow the corner: 13 days back through today is 14 days, and 6 back is the week.
    // Rules and settings are read inside the timing, but only the row counts are kept.
    const double cornerMs = MillisecondsPerRun(50, [&](int) {
        rows = parents.UsageBetween(kToday.addDays(-13), kToday).size() +
               parents.TitlesPlayed(kToday.addDays(-6), kToday).size() +
               parents.EventsOf(kToday).size();
        parents.Rules();
        parents.Settings();
    });
    std::printf("corner's data (14 days, week's titles, events, rules): %6.2f ms (%zu rows)\n",
                cornerMs, rows);

    {
        // A separate empty folder, so setting the code leaves the filled history store alone.
        testsupport::ScratchDir codeFolder;
        store::ParentsStore codeStore(codeFolder.Path());
        store::ParentCode code(codeStore);
        const double setMs = MillisecondsPerRun(5, [&](int) { code.Set("20240630", "20240630"); });
        const double verifyMs = MillisecondsPerRun(
            5, [&](int) { code.Verify("20240630", store::Moment::SystemNow()); });
        std::printf("code: set %.1f ms, verify %.1f ms\n", setMs, verifyMs);
    }

    {
        // Fake time starts at 9:00 on the bench's day and moves only through Advance, so the 20000
        // ticks stand for 20000 s, about 5.6 hours of play.
        playtime::FakeClock clock(QDateTime(kToday, QTime(9, 0)));
        playtime::TimeKeeper keeper(clock, parents);
        keeper.TitleStarted("儿歌第1首", "儿歌");
        const double tickMs = MillisecondsPerRun(20000, [&](int) {
            clock.Advance(1s);
            keeper.Tick();
        });
        std::printf("keeper tick (1 s of fake play, saves included): %6.4f ms\n", tickMs);
    }

    playtime::SystemClock clock;
    // Baseline: the event loop alone, with nothing set up.
    const double idle = CpuWhile(cpuSeconds, [] {});
    // The folder outlives the store that holds its lock.
    testsupport::ScratchDir bare;
    // Declared outside the lambdas so the store and keeper live on through the event loop that the
    // setup returns into.
    std::unique_ptr<store::ParentsStore> noRulesStore;
    std::unique_ptr<playtime::TimeKeeper> keeper;
    const double noRules = CpuWhile(cpuSeconds, [&] {
        noRulesStore = std::make_unique<store::ParentsStore>(bare.Path());
        keeper = std::make_unique<playtime::TimeKeeper>(clock, *noRulesStore);
        keeper->TitleStarted("儿歌第1首", "儿歌");
    });
    // The first keeper goes before the second is built, so each CPU run has exactly one keeper.
    keeper.reset();
    // This keeper runs on the filled store whose rules were saved above.
    const double withRules = CpuWhile(cpuSeconds, [&] {
        keeper = std::make_unique<playtime::TimeKeeper>(clock, parents);
        keeper->TitleStarted("儿歌第1首", "儿歌");
    });
    keeper.reset();
    // Share of a core is ms over (seconds × 1000 ms) × 100, which is ms over seconds × 10; for
    // example, 40 ms in 20 s prints 0.200%.
    std::printf(
        "CPU over %d s of play: nothing %.1f ms, keeper without rules %.1f ms, "
        "with rules %.1f ms (%.3f%% of a core)\n",
        cpuSeconds, idle, noRules, withRules, withRules / (cpuSeconds * 10.0));
    return 0;
}
