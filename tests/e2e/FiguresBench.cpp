// Prints the program's figures from real runs of the real program on a
// private X display, each beside its anchor measured in the same run on the
// same display and observed the same way (the screen's pixels, the cache
// folder, /proc):
//   cold start to the main window shown, and to its trees filled — against a
//     bare Qt WebEngine window shown, and its page painted;
//   a cached title chosen in the tree to its first frame on the screen (the
//     first title of the run apart from the later ones) — against Ruffle
//     alone in a bare page, from a click to the same movie's first frame;
//   fetching a 50 MB title, from the click to the file in the cache — against
//     the command-line curl fetching it from the same server;
//   memory (PSS summed over the process and all it started) idle after the
//     start and while a title plays — against the bare window idle and Ruffle
//     alone playing the same title;
//   the share of a core the program and all it started use idle, on a desktop
//     (window manager, taskbar): its window shown with nothing playing —
//     against one bare view of the page it shows —, minimised, and withdrawn
//     from the screen as a window hidden to the tray is.
// Each row with its goal. Medians of several rounds (the cold starts take
// turns with the anchor). Asserts nothing. With "trace", the program also
// logs where the time of its start and of each click goes (lalora.trace),
// and the figures print those lines after the table.
//   bench_figures [rounds] [trace]
#include "EndToEndSupport.h"

#include "swf/Swf.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kBigTitleBytes = 50u * 1024 * 1024;
const std::string kBigTitle = "BigTitle";
const std::string kTwinkle = "小星星";   // night sky
const std::string kTigers = "两只老虎";  // a meadow by day
// Rows of the song tree: the class, the big title (its file id comes first)
// and the twelve demo titles, then two closed classes (as many as the tree
// shows whole).
constexpr int kSongRows = 16;
constexpr int kBigTitleRow = 1;
constexpr int kTwinkleRow = 2;
constexpr int kTigersRow = 3;
constexpr auto kSettle = 3s;
// How long idle use is measured, and how long a window minimised or withdrawn
// is left before (its pages rest a moment after they can no longer be seen).
constexpr auto kIdleSpan = 5s;
constexpr auto kOutOfSightSettle = 3s;

struct Series {
    std::vector<double> values;
    void Add(double v) {
        if (v >= 0)
            values.push_back(v);
    }
    double Median() const { return MedianOf(values); }
    // The first round apart: it pays for what later rounds find ready.
    double First() const { return values.empty() ? -1 : values.front(); }
    double LaterMedian() const {
        return values.size() < 2 ? -1 : MedianOf({values.begin() + 1, values.end()});
    }
    std::string All(const char* format) const {
        std::string text;
        for (double v : values) {
            char one[32];
            std::snprintf(one, sizeof one, format, v);
            text += std::string(text.empty() ? "" : " ") + one;
        }
        return text;
    }

private:
    static double MedianOf(std::vector<double> sorted) {
        if (sorted.empty())
            return -1;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Milliseconds until `condition` holds (−1: not within `timeout`).
double MillisecondsUntil(Clock::time_point start, const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = 60s) {
    return testsupport::WaitFor(condition, timeout) ? MillisecondsSince(start) : -1;
}

void Pause(std::chrono::milliseconds time) {
    testsupport::WaitFor([] { return false; }, time);
}

void Row(const char* what, const std::string& ours, const std::string& anchor,
         const std::string& ratio, const char* goal, const char* anchorIs) {
    std::printf("%-34s %14s %14s %8s %10s   %s\n", what, ours.c_str(), anchor.c_str(),
                ratio.c_str(), goal, anchorIs);
}

// CPU seconds (user and system) each of `pids` has used so far.
std::map<int, double> CpuSeconds(const std::vector<int>& pids) {
    static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::map<int, double> used;
    for (int pid : pids) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // After the command's name (in brackets, which may hold spaces): the
        // state, then utime and stime as the 12th and 13th fields.
        const std::size_t end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(end + 1));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 0; i < 13 && fields >> field; ++i) {
            if (i == 11)
                utime = std::stod(field);
            else if (i == 12)
                stime = std::stod(field);
        }
        used[pid] = (utime + stime) / ticks;
    }
    return used;
}

// The share of one core (%) a program and all it started use over `span`.
double CoreShare(const Program& program, std::chrono::milliseconds span) {
    const std::map<int, double> before = CpuSeconds(program.Family());
    const auto start = Clock::now();
    Pause(span);
    const double seconds = MillisecondsSince(start) / 1000;
    double used = 0;
    for (const auto& [pid, cpu] : CpuSeconds(program.Family())) {
        const auto earlier = before.find(pid);
        used += cpu - (earlier == before.end() ? 0 : earlier->second);
    }
    return 100 * used / seconds;
}

void Xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

std::string Format(const char* format, double value) {
    if (value < 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Ratio(double ours, double anchor) {
    return ours > 0 && anchor > 0 ? Format("%.2fx", ours / anchor) : "-";
}

class Figures {
public:
    Figures(int rounds, bool trace) : m_rounds(rounds), m_trace(trace) {}
    int Run();

private:
    bool Prepare();
    void ColdStarts();
    void PlayAndFetch();
    void RufflePlays();
    void Idle();
    bool StartProgram(const ProgramCopy& copy, Program& program, const std::string& log);
    void PrintTrace(const char* what, const std::string& log) const;
    void Print() const;
    fs::path Folder(const std::string& name) { return m_scratch.Path() / name; }
    std::unique_ptr<ProgramCopy> NewCopy(const std::string& name) {
        return std::make_unique<ProgramCopy>(
            Folder(name), m_server.Base(),
            "title: 1000 | 11 | " + kBigTitle + " | 0 | 2011-06-01 00:00:00\n");
    }

    int m_rounds;
    bool m_trace;
    testsupport::ScratchDir m_scratch;
    VirtualDisplay m_display;
    std::unique_ptr<Screen> m_screen;
    ContentServer m_server;
    QSize m_windowSize, m_movieSize;
    Series m_shown, m_filled, m_bareShown, m_barePainted;
    Series m_firstFrame, m_bareFirstFrame;
    Series m_fetchMBs, m_curlMBs;
    Series m_idleMB, m_bareIdleMB, m_playingMB, m_barePlayingMB;
    Series m_idleShown, m_bareIdleShown, m_idleMinimised, m_idleWithdrawn;
    int m_idleProcesses = 0, m_bareIdleProcesses = 0, m_playingProcesses = 0,
        m_barePlayingProcesses = 0;
};

bool Figures::Prepare() {
    if (!m_display.Start()) {
        std::fprintf(stderr, "no virtual X server\n");
        return false;
    }
    m_screen = std::make_unique<Screen>();
    // The demo's titles and a big one, served as fast as the server goes.
    const fs::path titles = Folder("titles");
    fs::create_directories(titles);
    for (const auto& entry : fs::directory_iterator(DemoTitles()))
        fs::create_symlink(entry.path(), titles / entry.path().filename());
    const swf::Bytes movie = swf::WriteMovie({});
    std::string big(movie.begin(), movie.end());
    big.resize(kBigTitleBytes, '\0');
    testsupport::WriteFile(titles / (kBigTitle + ".swf"), big);
    if (!m_server.Start(titles, 0, Folder("feedback.txt"), Folder("contentserver.log"))) {
        std::fprintf(stderr, "the content server did not start\n");
        return false;
    }
    return true;
}

void Figures::ColdStarts() {
    for (int round = 0; round < m_rounds; ++round) {
        {
            auto copy = NewCopy("cold-" + std::to_string(round));
            Program program;
            if (!StartProgram(*copy, program, "cold-" + std::to_string(round) + ".log"))
                continue;
            unsigned long window = 0;
            m_shown.Add(MillisecondsUntil(program.Started(), [&] {
                return (window = m_screen->FindWindow(program.Pid(), kMainTitle)) != 0;
            }));
            const MainLayout layout(m_screen->Geometry(window));
            m_windowSize = layout.Window().size();
            m_movieSize = layout.MovieArea().size();
            m_filled.Add(MillisecondsUntil(
                program.Started(), [&] { return ShownTreeRows(*m_screen, layout, 10) >= 5; }));
            Pause(kSettle);
            m_idleMB.Add(program.PssKb() / 1024.0);
            m_idleProcesses = static_cast<int>(program.Family().size());
        }
        {
            auto copy = NewCopy("bare-" + std::to_string(round));
            Program bare;
            if (!bare.Start(QStringLiteral(LALORA_BARE_PAGE),
                            {"window", QString::number(m_windowSize.width()),
                             QString::number(m_windowSize.height())},
                            copy->Folder(), copy->Environment(),
                            Folder("bare-" + std::to_string(round) + ".log")))
                continue;
            unsigned long window = 0;
            m_bareShown.Add(MillisecondsUntil(bare.Started(), [&] {
                return (window = m_screen->FindWindow(bare.Pid(), "bare-window")) != 0;
            }));
            m_barePainted.Add(MillisecondsUntil(bare.Started(), [&] {
                const QImage centre =
                    m_screen->Grab(QRect(m_screen->Geometry(window).center(), QSize(1, 1)));
                return !centre.isNull() && centre.pixel(0, 0) == qRgb(0x30, 0x60, 0xC0);
            }));
            Pause(kSettle);
            m_bareIdleMB.Add(bare.PssKb() / 1024.0);
            m_bareIdleProcesses = static_cast<int>(bare.Family().size());
        }
    }
}

void Figures::PlayAndFetch() {
    auto copy = NewCopy("play");
    for (const std::string& title : {kTwinkle, kTigers})
        fs::copy_file(DemoTitle(title), copy->CacheFile(title));
    Program program;
    if (!StartProgram(*copy, program, "play.log"))
        return;
    unsigned long window = 0;
    if (!testsupport::WaitFor(
            [&] { return (window = m_screen->FindWindow(program.Pid(), kMainTitle)) != 0; }, 60s))
        return;
    const MainLayout layout(m_screen->Geometry(window));
    testsupport::WaitFor([&] { return ShownTreeRows(*m_screen, layout, 10) >= 5; }, 60s);
    const int songRows = std::min(kSongRows, layout.WholeTreeRows());
    if (ShowCategory(*m_screen, layout, layout.CategorySongs(), songRows, 20s) != songRows) {
        std::fprintf(stderr, "the song tree does not show the titles it should\n");
        return;
    }
    const auto night = [&] { return NightSkyShare(m_screen->Grab(layout.MovieArea())); };

    // A cached title to its first frame, taking turns with a title by day.
    for (int round = 0; round < m_rounds; ++round) {
        const auto clicked = Clock::now();
        Click(layout.TreeRow(kTwinkleRow));
        m_firstFrame.Add(MillisecondsUntil(clicked, [&] { return night() > 0.3; }));
        if (round == 0) {
            Pause(kSettle);
            m_playingMB.Add(program.PssKb() / 1024.0);
            m_playingProcesses = static_cast<int>(program.Family().size());
        }
        Click(layout.TreeRow(kTigersRow));
        testsupport::WaitFor([&] { return night() < 0.05; }, 30s);
    }

    // The big title fetched, taking turns with curl fetching it.
    const fs::path cached = copy->CacheFile(kBigTitle);
    const std::string url = m_server.Base() + "/zarave/fla/" + kBigTitle + ".swf";
    const double megabytes = kBigTitleBytes / 1e6;
    for (int round = 0; round < m_rounds; ++round) {
        fs::remove(cached);
        const auto clicked = Clock::now();
        Click(layout.TreeRow(kBigTitleRow));
        const double ms = MillisecondsUntil(
            clicked, [&] { return fs::exists(cached); }, 120s);
        m_fetchMBs.Add(ms > 0 ? megabytes / (ms / 1000) : -1);
        // Another title, so that the next click on the big one is a new choice.
        Pause(1s);
        Click(layout.TreeRow(kTwinkleRow));
        testsupport::WaitFor([&] { return night() > 0.3; }, 30s);

        // Into a file beside the cache, as the program writes one (it also
        // flushes it to the disk before it keeps it; curl does not).
        const fs::path theirs = copy->Cache().parent_path() / "curl.swf";
        fs::remove(theirs);
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"-s", "-o", QString::fromStdString(theirs.string()),
                                            "-w", "%{time_total}", QString::fromStdString(url)});
        if (curl.waitForFinished(120000) && curl.exitCode() == 0)
            m_curlMBs.Add(megabytes / curl.readAllStandardOutput().toDouble());
    }
}

void Figures::RufflePlays() {
    auto copy = NewCopy("bare-ruffle");
    const fs::path a = Folder("a.swf"), b = Folder("b.swf");
    fs::copy_file(DemoTitle(kTwinkle), a);
    fs::copy_file(DemoTitle(kTigers), b);
    Program bare;
    if (!bare.Start(
            QStringLiteral(LALORA_BARE_PAGE),
            {"ruffle", QString::number(m_movieSize.width()), QString::number(m_movieSize.height()),
             QStringLiteral(LALORA_PROGRAM_DIR "/ruffle"), QString::fromStdString(a.string()),
             QString::fromStdString(b.string())},
            copy->Folder(), copy->Environment(), Folder("bare-ruffle.log")))
        return;
    unsigned long window = 0;
    if (!testsupport::WaitFor(
            [&] { return (window = m_screen->FindWindow(bare.Pid(), "bare-ruffle ready")) != 0; },
            60s))
        return;
    const QRect area = m_screen->Geometry(window);
    const auto night = [&] { return NightSkyShare(m_screen->Grab(area)); };
    for (int round = 0; round < m_rounds; ++round) {
        const auto clicked = Clock::now();
        Click(area.center());
        m_bareFirstFrame.Add(MillisecondsUntil(clicked, [&] { return night() > 0.3; }));
        if (round == 0) {
            Pause(kSettle);
            m_barePlayingMB.Add(bare.PssKb() / 1024.0);
            m_barePlayingProcesses = static_cast<int>(bare.Family().size());
        }
        Click(area.center());
        testsupport::WaitFor([&] { return night() < 0.05; }, 30s);
    }
}

bool Figures::StartProgram(const ProgramCopy& copy, Program& program, const std::string& log) {
    QStringList environment = copy.Environment();
    if (m_trace)
        for (QString& variable : environment)
            if (variable.startsWith(QLatin1String("QT_LOGGING_RULES=")))
                variable += QStringLiteral(";lalora.trace.debug=true");
    return program.Start(QString::fromStdString((copy.Folder() / "lalora").string()), {},
                         copy.Folder(), environment, Folder(log));
}

void Figures::Idle() {
    DesktopSession desktop;
    fs::create_directories(Folder("desktop"));
    if (!desktop.Start(Folder("desktop"))) {
        std::fprintf(stderr, "no desktop session for the idle figures\n");
        return;
    }
    const int rounds = std::min(m_rounds, 3);
    for (int round = 0; round < rounds; ++round) {
        QSize content;
        {
            auto copy = NewCopy("idle-" + std::to_string(round));
            Program program;
            if (!StartProgram(*copy, program, "idle-" + std::to_string(round) + ".log"))
                continue;
            unsigned long window = 0;
            if (!testsupport::WaitFor(
                    [&] { return (window = m_screen->FindWindow(program.Pid(), kMainTitle)) != 0; },
                    60s))
                continue;
            const MainLayout layout(m_screen->Geometry(window));
            content = QSize(layout.Window().width() - 209, layout.Window().height() - 137);
            testsupport::WaitFor([&] { return ShownTreeRows(*m_screen, layout, 10) >= 5; }, 60s);
            Pause(kSettle);
            m_idleShown.Add(CoreShare(program, kIdleSpan));
            const QString id = QString::number(window);
            Xdotool({"windowminimize", "--sync", id});
            Pause(kOutOfSightSettle);
            m_idleMinimised.Add(CoreShare(program, kIdleSpan));
            Xdotool({"windowactivate", "--sync", id});
            Pause(kSettle);
            Xdotool({"windowunmap", "--sync", id});
            Pause(kOutOfSightSettle);
            m_idleWithdrawn.Add(CoreShare(program, kIdleSpan));
        }
        {
            // The page the idle window shows: its ad panel's page.
            auto copy = NewCopy("bare-idle-" + std::to_string(round));
            Program bare;
            if (!bare.Start(
                    QStringLiteral(LALORA_BARE_PAGE),
                    {"page", QString::number(content.width()), QString::number(content.height()),
                     QString::fromStdString(m_server.Base() + "/bbad.asp?from=showad")},
                    copy->Folder(), copy->Environment(),
                    Folder("bare-idle-" + std::to_string(round) + ".log")))
                continue;
            if (!testsupport::WaitFor(
                    [&] { return m_screen->FindWindow(bare.Pid(), "bare-page") != 0; }, 60s))
                continue;
            Pause(kSettle);
            m_bareIdleShown.Add(CoreShare(bare, kIdleSpan));
        }
    }
}

void Figures::PrintTrace(const char* what, const std::string& log) const {
    std::ifstream file(m_scratch.Path() / log);
    std::printf("\n%s (%s):\n", what, log.c_str());
    const std::string category = "lalora.trace: ";
    for (std::string line; std::getline(file, line);)
        if (const std::size_t at = line.find(category); at != std::string::npos)
            std::printf("  %s\n", line.c_str() + at + category.size());
}

void Figures::Print() const {
    std::printf(
        "\nLalora's figures: real runs on a private X display, medians of %d rounds;\n"
        "each anchor measured in the same run, observed the same way.\n\n",
        m_rounds);
    Row("", "Lalora", "anchor", "ratio", "goal", "anchor");
    Row("cold start -> main window shown", Format("%.0f ms", m_shown.Median()),
        Format("%.0f ms", m_bareShown.Median()), Ratio(m_shown.Median(), m_bareShown.Median()),
        "<= 1.3x", "a bare Qt WebEngine window shown");
    Row("cold start -> trees filled", Format("%.0f ms", m_filled.Median()),
        Format("%.0f ms", m_barePainted.Median()), Ratio(m_filled.Median(), m_barePainted.Median()),
        "-", "the bare window's page painted");
    Row("first title -> first frame", Format("%.0f ms", m_firstFrame.First()),
        Format("%.0f ms", m_bareFirstFrame.First()),
        Ratio(m_firstFrame.First(), m_bareFirstFrame.First()), "<= 1.1x",
        "Ruffle alone in a bare page, click -> first frame");
    Row("cached title -> first frame", Format("%.0f ms", m_firstFrame.LaterMedian()),
        Format("%.0f ms", m_bareFirstFrame.LaterMedian()),
        Ratio(m_firstFrame.LaterMedian(), m_bareFirstFrame.LaterMedian()), "<= 1.2x",
        "the same, later rounds (Ruffle compiled)");
    Row("fetch, 50 MB title", Format("%.0f MB/s", m_fetchMBs.Median()),
        Format("%.0f MB/s", m_curlMBs.Median()), Ratio(m_fetchMBs.Median(), m_curlMBs.Median()),
        ">= 0.8x", "curl into a file, same server (click -> file kept)");
    Row("idle CPU, window shown", Format("%.1f %%", m_idleShown.Median()),
        Format("%.1f %%", m_bareIdleShown.Median()),
        Ratio(m_idleShown.Median(), m_bareIdleShown.Median()), "<= 1.1x",
        "one bare view of the page shown (% of a core)");
    Row("idle CPU, minimised", Format("%.1f %%", m_idleMinimised.Median()), "-", "-", "< 2 %",
        "of a core, the program and all it started");
    Row("idle CPU, hidden (withdrawn)", Format("%.1f %%", m_idleWithdrawn.Median()), "-", "-",
        "< 2 %", "the same, window taken off the screen as the tray hides it");
    Row("memory idle (PSS)",
        Format("%.0f MB", m_idleMB.Median()) + " /" + std::to_string(m_idleProcesses),
        Format("%.0f MB", m_bareIdleMB.Median()) + " /" + std::to_string(m_bareIdleProcesses),
        Ratio(m_idleMB.Median(), m_bareIdleMB.Median()), "-",
        "the bare window idle (MB / processes)");
    Row("memory playing a title (PSS)",
        Format("%.0f MB", m_playingMB.Median()) + " /" + std::to_string(m_playingProcesses),
        Format("%.0f MB", m_barePlayingMB.Median()) + " /" + std::to_string(m_barePlayingProcesses),
        Ratio(m_playingMB.Median(), m_barePlayingMB.Median()), "-",
        "Ruffle alone playing the same title");
    const Series kNoAnchor;
    std::printf("\nwindow %dx%d, movie area %dx%d. Every round:\n", m_windowSize.width(),
                m_windowSize.height(), m_movieSize.width(), m_movieSize.height());
    const struct {
        const char* what;
        const Series& ours;
        const Series& anchor;
        const char* format;
    } details[] = {
        {"window shown (ms)", m_shown, m_bareShown, "%.0f"},
        {"trees filled / page painted (ms)", m_filled, m_barePainted, "%.0f"},
        {"title -> first frame (ms)", m_firstFrame, m_bareFirstFrame, "%.0f"},
        {"fetch (MB/s)", m_fetchMBs, m_curlMBs, "%.0f"},
        {"idle shown (% of a core)", m_idleShown, m_bareIdleShown, "%.1f"},
        {"idle minimised (%)", m_idleMinimised, kNoAnchor, "%.1f"},
        {"idle hidden (%)", m_idleWithdrawn, kNoAnchor, "%.1f"},
    };
    for (const auto& d : details)
        std::printf("  %-34s Lalora %s; anchor %s\n", d.what, d.ours.All(d.format).c_str(),
                    d.anchor.All(d.format).c_str());
    if (m_trace) {
        PrintTrace("Where the time goes: a cold start", "cold-0.log");
        PrintTrace("Where the time goes: the titles chosen, the first one first", "play.log");
    }
}

int Figures::Run() {
    if (!Prepare())
        return 1;
    ColdStarts();
    PlayAndFetch();
    RufflePlays();
    Idle();
    Print();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString missing =
        MissingTools(QStringList{"Xvfb", "xdotool", "curl"} + DesktopSession::Tools());
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_figures needs %s\n", qPrintable(missing));
        return 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool trace = argc > 2 && std::string(argv[2]) == "trace";
    return Figures(rounds, trace).Run();
}
