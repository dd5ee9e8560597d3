// Prints what the movie control costs next to Ruffle alone in a bare page,
// side by side in one run: the time to the first painted frame of a new title
// in a running program (the control is made anew for every title; the bare
// page reloads Ruffle), the time to the first painted frame of the first
// title in a fresh process, and the memory and CPU share of one core while an
// 800x600 movie plays (the process and the browser engine's processes).
// Fresh processes are this program started again with --child. Asserts
// nothing.
#include "player/ShockwaveFlash.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One stage size serves the movies, both hosts and the pixel probes in Shows, which looks at the
// middle row kHeight / 2 = 300.
constexpr int kWidth = 800, kHeight = 600;
// Bounds each wait for a first frame; a child process gets twice this, 120000 ms, before it is
// killed.
constexpr auto kPaintTimeout = 60s;
constexpr auto kPlayTime = 4s;
// With 9 of each kind, 18 child processes are started, bare and control in turn.
constexpr int kFreshProcesses = 9;  // of each kind
constexpr int kNewTitles = 12;      // of each kind
// Two backgrounds, so back-to-back titles differ and Shows can tell a new title's frame from the
// old one.
const std::uint32_t kColours[] = {0x3366CC, 0xCC6633};

// ---- The process family: this process and the engine's helpers ------------

struct ProcessInfo {
    // In clock ticks; the CPU figure divides differences by sysconf(_SC_CLK_TCK).
    long long ticks = 0;  // utime + stime
    int parent = 0;
};

// Parses /proc/<pid>/stat and returns false when it cannot be read, as when the process ended
// after /proc was listed.
bool ReadProcess(int pid, ProcessInfo& info) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    // The command name may contain blanks; the fields after it may not.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 4)
            info.parent = std::stoi(field);
        else if (index == 14)
            utime = std::stoll(field);
        else if (index == 15) {
            stime = std::stoll(field);
            // Stops after stime; no later field is needed.
            break;
        }
    }
    info.ticks = utime + stime;
    return true;
}

// Takes one snapshot of every process, then grows a set from this pid by adding any process whose
// parent is already in it, repeating until a pass adds nothing.
std::map<int, ProcessInfo> Family() {
    std::map<int, ProcessInfo> all;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Skips entries of /proc whose names are not all digits, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcessInfo info;
        if (ReadProcess(std::stoi(name), info))
            all[std::stoi(name)] = info;
    }
    std::set<int> family{getpid()};
    // A single pass in pid order would miss a child whose pid is lower than its parent's; the loop
    // repeats until nothing new joins.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, info] : all)
            if (family.count(info.parent) && family.insert(pid).second)
                grew = true;
    }
    std::map<int, ProcessInfo> result;
    for (int pid : family)
        result[pid] = all[pid];
    return result;
}

// The CPU time of the family at this moment; the difference of two calls is the CPU used in
// between, though a process that exits in between drops out of the second sum.
long long FamilyTicks() {
    long long ticks = 0;
    for (const auto& [pid, info] : Family())
        ticks += info.ticks;
    return ticks;
}

// Proportional set size: shared pages counted once across the family.
long long FamilyPssKb() {
    long long total = 0;
    for (const auto& [pid, info] : Family()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long long kb = 0;
        while (in >> key) {
            if (key == "Pss:") {
                in >> kb;
                total += kb;
                break;
            }
            // Skips the rest of the line, up to 64 KiB, so the next read gets the next line's key.
            in.ignore(1 << 16, '\n');
        }
    }
    return total;
}

// ---- Movies and the two players --------------------------------------------

struct Movie {
    // The control loads the movie by this path, while the bare page gets the URL.
    std::string gbkPath;
    QUrl url;
    std::uint32_t rgb = 0;
};

// 1000 frames at 24 fps last about 41.7 s, far longer than the 1 s settling plus the 4 s of
// measuring, so the movie is still playing throughout.
Movie WriteMovie(const std::filesystem::path& folder, const std::string& name, std::uint32_t rgb) {
    swf::MovieOptions options;
    options.stageWidth = kWidth;
    options.stageHeight = kHeight;
    options.frameRate = 24;
    options.frameCount = 1000;
    options.backgroundRgb = rgb;
    const swf::Bytes bytes = swf::WriteMovie(options);
    const auto path = folder / name;
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return {platform::GbkPath(path), QUrl::fromLocalFile(QString::fromStdString(path.string())),
            rgb};
}

QString RuffleFolder() {
    // Ends in a slash, so file names such as "player.html" can be appended directly.
    return QStringLiteral(LALORA_PROGRAM_DIR "/ruffle/");
}

// Ruffle alone: one page that loads ruffle.js and plays the movie named in its
// query, with the player settings the control's page uses, from file: as Ruffle
// ships.
std::filesystem::path WriteBarePage(const std::filesystem::path& folder) {
    const std::string page = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: #000; }
ruffle-player { display: block; width: 100%; height: 100%; }</style>
</head><body>
<script src="RUFFLE/ruffle.js"></script>
<script>
  const player = window.RufflePlayer.newest().createPlayer();
  document.body.appendChild(player);
  player.ruffle().load({
    url: new URLSearchParams(location.search).get("movie"),
    autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, contextMenu: "off",
    menu: false, letterbox: "on", scale: "showAll", warnOnUnsupportedContent: false,
    showSwfDownload: false, allowFullscreen: false, openUrlMode: "deny", logLevel: "error",
  });
</script>
</body></html>
)HTML";
    const QString ruffle = QUrl::fromLocalFile(RuffleFolder()).toString();
    std::string text = page;
    // Replaces the 7 characters of "RUFFLE/" with the file URL of the Ruffle folder, whose
    // trailing slash keeps "ruffle.js" inside it.
    text.replace(text.find("RUFFLE/"), 7, ruffle.toStdString());
    const auto path = folder / "bare.html";
    testsupport::WriteFile(path, text);
    return path;
}

// The movie's URL is percent-encoded as a whole, so its own colon and slashes cannot split the
// query; the page decodes it again through URLSearchParams.
QUrl BarePageUrl(const std::filesystem::path& page, const Movie& movie) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.string()));
    url.setQuery(QStringLiteral("movie=") + QString::fromUtf8(QUrl::toPercentEncoding(
                                                movie.url.toString(QUrl::FullyEncoded))));
    return url;
}

QWebEngineView* NewBareView(QWidget* host) {
    // One profile is made on the first call and shared by every bare view; the settings below are
    // applied again on each call.
    static QWebEngineProfile* profile = new QWebEngineProfile(qApp);
    // Lets the page start playback without a user gesture, as the page's autoplay needs.
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    profile->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    auto* view = new QWebEngineView(host);
    auto* page = new QWebEnginePage(profile, view);
    // Black matches the page's own background, so no other colour shows before Ruffle paints.
    page->setBackgroundColor(Qt::black);
    view->setPage(page);
    view->setGeometry(0, 0, kWidth, kHeight);
    view->show();
    return view;
}

// The title's own first frames are on screen: its background, and its square
// (left in the middle for the first hundred frames).
bool Shows(QWidget* widget, std::uint32_t rgb) {
    // Grabs afresh on each poll; blue 0x3366CC must read as 0xFF3366CC at (2, 2), so a black page
    // or the previous orange title fails, and (75, 300) must differ from it, where the square
    // stands.
    const QImage picture = widget->grab().toImage();
    const QRgb background = 0xFF000000 | rgb;
    return picture.pixel(2, 2) == background && picture.pixel(75, kHeight / 2) != background;
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Milliseconds from `start` until the widget shows the movie's background.
double UntilPainted(Clock::time_point start, const std::function<QWidget*()>& widget,
                    std::uint32_t rgb) {
    // The getter is called on every poll, so a control that was made anew is the one looked at; a
    // timeout gives -1.
    const bool painted = testsupport::WaitFor(
        [&] {
            QWidget* w = widget();
            return w && Shows(w, rgb);
        },
        kPaintTimeout);
    return painted ? Milliseconds(Clock::now() - start) : -1;
}

// Sorts a copy; for {1, 3, 5, 7} the two middle values average to (3 + 5) / 2 = 4, and an empty
// list gives -1.
double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- A fresh process: first title, then memory and CPU while it plays ------

int RunChild(const QString& kind, const QString& moviePath) {
    QWidget host;
    host.resize(kWidth, kHeight);
    host.show();
    testsupport::ScratchDir dir;
    // The colour is taken as kColours[0], since the parent always passes blue.swf.
    const Movie movie{platform::GbkPath(std::filesystem::path(moviePath.toStdString())),
                      QUrl::fromLocalFile(moviePath), kColours[0]};

    const auto start = Clock::now();
    std::unique_ptr<CShockwaveFlash> flash;
    QWebEngineView* bare = nullptr;
    double firstMs = -1;
    // Any kind other than "control" runs the bare page.
    if (kind == "control") {
        flash = std::make_unique<CShockwaveFlash>();
        // On failure the child prints no figures, so the parent records nothing for it.
        if (!flash->CreateControl(&host, QRect(0, 0, kWidth, kHeight), 1000))
            return 1;
        flash->LoadMovie(0, movie.gbkPath);
        firstMs = UntilPainted(
            start, [&] { return flash.get(); }, movie.rgb);
    } else {
        const auto page = WriteBarePage(dir.Path());
        bare = NewBareView(&host);
        bare->load(BarePageUrl(page, movie));
        firstMs = UntilPainted(
            start, [&] { return bare; }, movie.rgb);
    }

    // Settle, then measure while it plays.
    testsupport::WaitFor([] { return false; }, 1s);
    const long long ticksBefore = FamilyTicks();
    const auto playStart = Clock::now();
    testsupport::WaitFor([] { return false; }, kPlayTime);
    const double seconds = std::chrono::duration<double>(Clock::now() - playStart).count();
    // Ticks over ticks per second over seconds: 200 ticks at 100 per second over 4 s is 0.5 of a
    // core.
    const double cpu = double(FamilyTicks() - ticksBefore) / double(sysconf(_SC_CLK_TCK)) / seconds;
    const long long pss = FamilyPssKb();
    // Three key and value pairs, in the order RunChildren reads them back.
    std::printf("first_ms %.1f pss_kb %lld cpu %.4f\n", firstMs, pss, cpu);
    std::fflush(stdout);
    flash.reset();
    delete bare;
    return 0;
}

struct ChildFigures {
    std::vector<double> firstMs, pssKb, cpu;
};

// Starts this program again with --child, the kind and the movie path, and appends the figures it
// prints to `figures`.
void RunChildren(const QString& kind, const QString& moviePath, int index, ChildFigures& figures) {
    QProcess child;
    // Standard error is kept apart, so engine messages cannot break the parsing of the figures
    // line.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--child", kind, moviePath});
    // 60000 ms times 2, so a child stuck past 120 s is killed, reported, and adds nothing.
    if (!child.waitForFinished(int(std::chrono::milliseconds(kPaintTimeout).count()) * 2)) {
        child.kill();
        child.waitForFinished();
        std::printf("  %s process %d did not finish\n", qPrintable(kind), index);
        return;
    }
    std::istringstream out(child.readAllStandardOutput().toStdString());
    std::string line, key;
    while (std::getline(out, line)) {
        std::istringstream fields(line);
        double first = 0, pss = 0, cpu = 0;
        // The keys are read into `key` and dropped; a line that does not parse, or a run whose
        // first frame never came (-1), is skipped.
        if (fields >> key >> first >> key >> pss >> key >> cpu && first >= 0) {
            figures.firstMs.push_back(first);
            figures.pssKb.push_back(pss);
            figures.cpu.push_back(cpu);
            // PSS is in kB, so dividing by 1024 gives MB.
            std::printf(
                "  %-7s process %d: first painted frame after %6.1f ms, %6.1f MB, "
                "%5.1f%% of a core\n",
                qPrintable(kind), index, first, pss / 1024, cpu * 100);
        }
    }
}

// Prints control over bare; the limit is only shown next to it, never checked.
void PrintRatio(const char* what, const char* unit, double bare, double control, double limit) {
    std::printf("%-44s bare page %8.1f %s, control %8.1f %s -> %.2fx (aim: at most %.1fx)\n", what,
                bare, unit, control, unit, control / bare, limit);
}

// ---- A running program: a new title, again and again -----------------------

struct NewTitleFigures {
    std::vector<double> bareMs, controlMs;
};

void TimeNewTitles(const std::vector<Movie>& movies, const std::filesystem::path& barePage,
                   NewTitleFigures& figures) {
    QWidget bareHost, controlHost;
    for (QWidget* host : {&bareHost, &controlHost}) {
        host->resize(kWidth, kHeight);
        host->show();
    }
    QWebEngineView* bare = NewBareView(&bareHost);
    std::unique_ptr<CShockwaveFlash> flash;

    // The player's order for a new title: the old movie stopped and its
    // control deleted, a new control made and the movie loaded into it.
    const auto newControl = [&](const Movie& movie) {
        if (flash) {
            try {
                flash->Rewind();
                flash->Stop();
                flash->Stop();
            } catch (const FlashError&) {
            }
            flash.reset();
        }
        flash = std::make_unique<CShockwaveFlash>();
        // The result of CreateControl is not checked here; a control that fails shows up as a
        // timeout of -1.
        flash->CreateControl(&controlHost, QRect(0, 0, kWidth, kHeight), 1000);
        flash->LoadMovie(0, movie.gbkPath);
    };
    // Each player warms up once; a quiet one does not play on unseen.
    const auto quietBare = [&] {
        bool done = false;
        QObject::connect(
            bare->page(), &QWebEnginePage::loadFinished, bare, [&done] { done = true; },
            Qt::SingleShotConnection);
        bare->load(QUrl("about:blank"));
        testsupport::WaitFor([&] { return done; }, 10s);
    };
    // Stops the current control but keeps it, so newControl deletes it when the next title comes.
    const auto quietControl = [&] {
        try {
            if (flash)
                flash->Stop();
        } catch (const FlashError&) {
        }
    };
    // Each player shows orange once, untimed, so start-up costs stay out of the figures and the
    // first timed title, blue, differs from what was shown last.
    bare->load(BarePageUrl(barePage, movies[1]));
    UntilPainted(
        Clock::now(), [&] { return bare; }, movies[1].rgb);
    quietBare();
    newControl(movies[1]);
    UntilPainted(
        Clock::now(), [&] { return flash.get(); }, movies[1].rgb);
    quietControl();

    for (int round = 0; round < kNewTitles; ++round) {
        // Even rounds play blue, odd rounds orange.
        const Movie& movie = movies[round % 2];
        // Alternate which goes first, so that neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            // Rounds 0 and 1 run the bare page first; in round 2, round % 4 < 2 is false, so turn
            // 0 runs the control first.
            if ((turn == 0) == (round % 4 < 2)) {
                const auto start = Clock::now();
                bare->load(BarePageUrl(barePage, movie));
                figures.bareMs.push_back(UntilPainted(
                    start, [&] { return bare; }, movie.rgb));
                quietBare();
            } else {
                const auto start = Clock::now();
                newControl(movie);
                figures.controlMs.push_back(UntilPainted(
                    start, [&] { return flash.get(); }, movie.rgb));
                quietControl();
            }
        }
        // Both lists have an entry by now, since each round timed each player once.
        std::printf("  new title %2d: bare page %6.1f ms, control %6.1f ms\n", round + 1,
                    figures.bareMs.back(), figures.controlMs.back());
    }
    flash.reset();
    delete bare;
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    // Set before the --child branch, so a child's control finds the player files too.
    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
    const QStringList args = app.arguments();
    // Child mode needs exactly the program, --child, a kind and a movie path.
    if (args.size() == 4 && args[1] == "--child")
        return RunChild(args[2], args[3]);

    // The check comes before any process is started or movie written.
    if (!QFileInfo::exists(RuffleFolder() + "player.html")) {
        std::printf("no movie control: player files missing in %s\n", qPrintable(RuffleFolder()));
        return 1;
    }
    testsupport::ScratchDir dir;
    const std::vector<Movie> movies = {WriteMovie(dir.Path(), "blue.swf", kColours[0]),
                                       WriteMovie(dir.Path(), "orange.swf", kColours[1])};
    const auto barePage = WriteBarePage(dir.Path());
    // blue.swf, matching the kColours[0] that RunChild takes as the colour to wait for.
    const QString firstMovie = QString::fromStdString((dir.Path() / "blue.swf").string());

    std::printf("First title in a fresh process (%d of each, taking turns), %dx%d at 24 fps:\n",
                kFreshProcesses, kWidth, kHeight);
    ChildFigures bareChildren, controlChildren;
    // Bare and control children run in turn with the same index.
    for (int i = 0; i < kFreshProcesses; ++i) {
        RunChildren("bare", firstMovie, i + 1, bareChildren);
        RunChildren("control", firstMovie, i + 1, controlChildren);
    }

    std::printf("New title in a running program (%d of each, taking turns):\n", kNewTitles);
    NewTitleFigures newTitles;
    TimeNewTitles(movies, barePage, newTitles);

    std::printf("\nMedians, control against Ruffle alone in a bare page:\n");
    // The aims are 1.2x for a new title and 1.1x for a first title and for memory.
    PrintRatio("new title in a running program, first frame", "ms", Median(newTitles.bareMs),
               Median(newTitles.controlMs), 1.2);
    PrintRatio("first title of a process, first frame", "ms", Median(bareChildren.firstMs),
               Median(controlChildren.firstMs), 1.1);
    PrintRatio("memory while playing (PSS of the processes)", "MB",
               Median(bareChildren.pssKb) / 1024, Median(controlChildren.pssKb) / 1024, 1.1);
    // CPU is printed as a ratio with no aim.
    std::printf("%-44s bare page %7.1f%%, control %7.1f%% -> %.2fx\n",
                "CPU while playing (share of one core)", Median(bareChildren.cpu) * 100,
                Median(controlChildren.cpu) * 100,
                Median(controlChildren.cpu) / Median(bareChildren.cpu));
    return 0;
}
