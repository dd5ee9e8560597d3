// What the parents' time costs, from real runs of the program on a private X
// display, each figure beside its goal and its anchor measured in the same
// run: start-up to the main window with rules set against no "Parents.dat",
// the CPU of all the program's processes while a title plays with a budget
// against without one, and a save of the play time as the GUI thread makes it
// (the keeper's Save() on a real "Parents.dat"). Rounds take turns, so a busy
// machine weighs on both sides alike; medians are printed.
//   bench_parents_cost [rounds]      (default 5)
#include "EndToEndSupport.h"

#include "player/playtime/FakeClock.h"
#include "player/playtime/TimeKeeper.h"
#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr int kTwinkleRow = 1;  // 小星星 under 听儿歌
constexpr auto kCpuSpan = 8s;   // of play measured per round

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// CPU seconds (user + system) a process has used so far; 0 when it is gone.
double CpuSeconds(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 (utime, stime), counted from the state (field 3).
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double FamilyCpu(const Program& program) {
    double seconds = 0;
    for (int pid : program.Family())
        seconds += CpuSeconds(pid);
    return seconds;
}

class Bench {
public:
    bool Start() {
        if (!display.Start())
            return false;
        // The screen is the display just started.
        screen = std::make_unique<Screen>();
        if (!screen->Open())
            return false;
        if (!server.Start(DemoTitles(), 0, scratch.Path() / "feedback.txt",
                          scratch.Path() / "contentserver.log"))
            return false;
        copy = std::make_unique<ProgramCopy>(scratch.Path(), server.Base());
        return true;
    }

    // The program's data folder with rules (a budget that never runs out
    // here, no rest) or without any file.
    void UseRules(bool rules) const {
        const fs::path folder = scratch.Path() / "home/.local/share/Lalora";
        fs::remove_all(folder);
        if (!rules)
            return;
        store::ParentsStore store(folder);
        store::ParentCode(store).Set("2468", "2468");
        store::WeekRules week;
        for (store::DayRules& day : week.days) {
            day.budgetOn = true;
            day.budgetMinutes = store::DayRules::kMaxBudgetMinutes;
        }
        store.SaveRules(week);
    }

    // Milliseconds from start to the main window; the program runs on.
    double StartToWindow(Program& program) {
        if (!copy->Start(program, scratch.Path() / "program.log"))
            return -1;
        if (!testsupport::WaitFor([&] { return MainWindow(program) != 0; }, 30s))
            return -1;
        return MillisecondsSince(program.Started());
    }

    // CPU seconds per second of all the program's processes while 小星星 plays.
    double PlayingCpu(Program& program) {
        if (StartToWindow(program) < 0)
            return -1;
        const MainLayout layout(screen->Geometry(MainWindow(program)));
        if (!testsupport::WaitFor([&] { return ShownTreeRows(*screen, layout, 10) >= 5; }, 20s))
            return -1;
        ShowCategory(*screen, layout, layout.CategorySongs(), 15, 10s);
        Click(layout.TreeRow(kTwinkleRow));
        double first = -1;
        if (!testsupport::WaitFor(
                [&] {
                    const double thumb = SeekThumb(*screen, layout);
                    if (first < 0)
                        first = thumb;
                    return thumb > first && first >= 0;
                },
                30s))
            return -1;
        MoveMouse(screen->Bounds().bottomLeft() + QPoint(5, -5));
        const double before = FamilyCpu(program);
        const auto start = Clock::now();
        // The span passes while the program plays; nothing to wait on but time.
        testsupport::WaitFor([] { return false; }, kCpuSpan);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return (FamilyCpu(program) - before) / seconds;
    }

    unsigned long MainWindow(const Program& program) const {
        return screen->FindWindow(program.Pid(), kMainTitle);
    }

    // `measure` over `rounds` rounds, taking turns without rules and with them
    // so that the machine's drift falls on both; the readings that came,
    // without rules and with them.
    std::pair<std::vector<double>, std::vector<double>> TakingTurns(
        int rounds, double (Bench::*measure)(Program&)) {
        std::vector<double> bare, ruled;
        for (int round = 0; round < rounds; ++round)
            for (bool rules : {false, true}) {
                UseRules(rules);
                Program program;
                const double value = (this->*measure)(program);
                program.KillAll();
                if (value >= 0)
                    (rules ? ruled : bare).push_back(value);
            }
        return {bare, ruled};
    }

    testsupport::ScratchDir scratch;
    VirtualDisplay display;
    std::unique_ptr<Screen> screen;
    ContentServer server;
    std::unique_ptr<ProgramCopy> copy;
};

// Milliseconds of one save of the play time counted since the last one (the
// day's seconds and the title's), as the GUI thread makes it every 25 s of
// counting, on a real "Parents.dat".
std::vector<double> SaveCosts(const fs::path& folder, int saves) {
    store::ParentsStore store(folder);
    store::WeekRules week;
    for (store::DayRules& day : week.days)
        day.budgetOn = true;
    store.SaveRules(week);
    playtime::FakeClock clock(QDateTime(QDate(2030, 3, 4), QTime(9, 0)));
    playtime::TimeKeeper keeper(clock, store);
    keeper.TitleStarted("小星星", "经典儿歌");
    std::vector<double> costs;
    for (int save = 0; save < saves; ++save) {
        // Less than the keeper's own save period, so the save below writes it.
        clock.Advance(10s);
        keeper.Tick();
        const auto start = Clock::now();
        keeper.Save();
        costs.push_back(MillisecondsSince(start));
    }
    return costs;
}

void PrintRow(const char* what, double value, const char* unit, const char* goal,
              const std::string& beside) {
    std::printf("  %-44s %9.2f %-4s goal %-8s %s\n", what, value, unit, goal, beside.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Bench bench;
    if (!bench.Start()) {
        std::fprintf(stderr, "bench_parents_cost: no X display or content server\n");
        return 1;
    }
    std::printf("The parents' time, %d rounds each, taking turns (medians):\n", rounds);

    const auto [bare, ruled] = bench.TakingTurns(rounds, &Bench::StartToWindow);
    const double bareStart = Median(bare), ruledStart = Median(ruled);
    PrintRow("start to the main window, rules set", ruledStart, "ms", "+<10 ms",
             "no Parents.dat: " + std::to_string(static_cast<int>(bareStart)) + " ms, growth " +
                 std::to_string(static_cast<int>(ruledStart - bareStart)) + " ms");

    const auto [bareCpu, ruledCpu] = bench.TakingTurns(rounds, &Bench::PlayingCpu);
    const double bareCpuMedian = Median(bareCpu), ruledCpuMedian = Median(ruledCpu);
    PrintRow("CPU while a title plays, rules set", ruledCpuMedian, "s/s", "<=1.02x",
             "no rules: " + std::to_string(bareCpuMedian).substr(0, 5) + " s/s, ratio " +
                 std::to_string(ruledCpuMedian / bareCpuMedian).substr(0, 5) + "x");

    const std::vector<double> saves = SaveCosts(bench.scratch.Path() / "savebench", 40);
    PrintRow("a save on the GUI thread", Median(saves), "ms", "<5 ms",
             "slowest of " + std::to_string(saves.size()) + ": " +
                 std::to_string(*std::max_element(saves.begin(), saves.end())).substr(0, 5) +
                 " ms");
    std::printf("(a shared machine: other work runs beside these figures)\n");
    return 0;
}
