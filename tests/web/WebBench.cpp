// Prints what the browser control costs against a bare QWebEngineView in the
// same run: Navigate to the top document's DocumentComplete for a local page
// (first load and the median of repeated loads), and the memory (PSS summed
// over this process and the browser engine's processes) with four controls
// loaded, as the program has them, against one bare view with one page.
// Asserts nothing. The memory figures come from fresh child runs of itself.
#include "tests/support/WebTestSupport.h"

#include "web/WebBrowser2.h"
#include "web/WebProfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace webtest;
using testsupport::WaitFor;

// Each timing makes kRepeats + 1 loads: the first is reported apart and the other 20 go to the
// median.
constexpr int kRepeats = 20;

// Each page load also loads a child frame from /frame, so the top document completes after that
// frame.
std::string BenchPage() {
    std::string html = "<!DOCTYPE html><html><head><title>bench</title></head><body>";
    for (int i = 0; i < 100; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " of a page of the maker's server.</p>";
    html += "<iframe src='/frame'></iframe></body></html>";
    return html;
}

// This process and all its descendants (the engine's processes).
std::set<int> Family() {
    // Maps each pid to its parent pid, read from /proc/<pid>/stat.
    std::map<int, int> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries under /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos)
            continue;
        int parent = 0;
        // The command name in parentheses may hold spaces or ')', so parsing starts two characters
        // past the last ')', at the state letter. "%*c %d" skips the state and reads the parent
        // pid.
        std::sscanf(stat.c_str() + stat.rfind(')') + 2, "%*c %d", &parent);
        parents[std::stoi(name)] = parent;
    }
    std::set<int> family{getpid()};
    // Repeats passes over the map until a pass adds no pid, so grandchildren join once their
    // parent is in the set, whatever the pid order.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (family.count(parent) && family.insert(pid).second)
                grew = true;
    }
    return family;
}

// Sums the Pss line of each family member's smaps_rollup. A process that has exited adds 0 kB but
// still counts in *processes.
long long FamilyPssKb(int* processes) {
    long long total = 0;
    const std::set<int> family = Family();
    *processes = static_cast<int>(family.size());
    for (int pid : family) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        while (in >> key) {
            if (key == "Pss:") {
                long long kb = 0;
                in >> kb;
                total += kb;
                break;
            }
            // Skips the rest of a line whose key is not Pss:.
            in.ignore(1 << 16, '\n');
        }
    }
    return total;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes the upper middle for an even count: 20 values give index 10, the eleventh smallest. An
    // empty vector gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Timing {
    double first = 0;
    double median = 0;
};

// Navigate → DocumentComplete of the top document, in ms.
Timing TimeControl(PageServer& server, QWidget& window) {
    CWebBrowser2 browser;
    browser.Create(&window, QRect(0, 0, 800, 600), 1032);
    browser.SetSilent(true);
    QString expected;
    bool done = false;
    QObject::connect(&browser, &CWebBrowser2::DocumentComplete,
                     [&](const QString& url) { done = done || url == expected; });
    std::vector<double> times;
    Timing timing;
    for (int i = 0; i <= kRepeats; ++i) {
        // Each iteration uses its own URL, so a late completion from the previous load cannot
        // match expected.
        const std::string url = server.Url("/page?control=" + std::to_string(i));
        expected = QString::fromStdString(url);
        done = false;
        QElapsedTimer clock;
        clock.start();
        browser.Navigate(url);
        WaitFor([&] { return done; }, kLoadTimeout);
        // Converts nanoseconds to milliseconds.
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i == 0)
            timing.first = ms;
        else
            times.push_back(ms);
    }
    timing.median = Median(times);
    return timing;
}

// load → loadFinished(true) of a bare view on the same profile, in ms.
Timing TimeBareView(PageServer& server, QWidget& window) {
    QWebEngineView view(&window);
    view.setGeometry(0, 0, 800, 600);
    // The page uses the program's profile, so the bare view and the control compare on the same
    // profile. Parented to the view, it is destroyed with it.
    auto* page = new QWebEnginePage(ProgramWebProfile(), &view);
    view.setPage(page);
    view.show();
    bool done = false;
    // Only a successful loadFinished ends the wait.
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) { done = done || ok; });
    std::vector<double> times;
    Timing timing;
    for (int i = 0; i <= kRepeats; ++i) {
        done = false;
        QElapsedTimer clock;
        clock.start();
        page->load(QUrl(QString::fromStdString(server.Url("/page?bare=" + std::to_string(i)))));
        WaitFor([&] { return done; }, kLoadTimeout);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i == 0)
            timing.first = ms;
        else
            times.push_back(ms);
    }
    timing.median = Median(times);
    return timing;
}

// Registers every URL that both timers and the memory runs request, plus the iframe's /frame.
void ServePages(PageServer& server) {
    const std::string page = BenchPage();
    server.SetPage("/frame", "<p>a frame</p>");
    for (int i = 0; i <= kRepeats; ++i) {
        server.SetPage("/page?control=" + std::to_string(i), page);
        server.SetPage("/page?bare=" + std::to_string(i), page);
    }
    server.SetPage("/page", page);
}

// A child run: loads the page in `browsers` controls (or one bare view) and
// prints "<pss kB> <processes>".
int MemoryRun(bool bare, int browsers) {
    // A child run builds its own server and configuration, since it shares nothing with the parent
    // process.
    PageServer server;
    ConfigForTest config(server.Base());
    ServePages(server);
    QWidget window;
    window.resize(800, 600);
    window.show();
    std::vector<std::unique_ptr<CWebBrowser2>> controls;
    std::unique_ptr<QWebEngineView> view;
    int loaded = 0;
    if (bare) {
        view = std::make_unique<QWebEngineView>(&window);
        view->setGeometry(0, 0, 800, 600);
        // Counts any loadFinished, whether or not it succeeded.
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) { ++loaded; });
        view->show();
        view->load(QUrl(QString::fromStdString(server.Url("/page"))));
        WaitFor([&] { return loaded >= 1; }, kLoadTimeout);
    } else {
        for (int i = 0; i < browsers; ++i) {
            auto control = std::make_unique<CWebBrowser2>();
            control->Create(&window, QRect(0, 0, 800, 600), 1032);
            QObject::connect(control.get(), &CWebBrowser2::DocumentComplete,
                             [&, url = QString::fromStdString(server.Url("/page"))](
                                 const QString& done) { loaded += done == url; });
            control->Navigate(server.Url("/page"));
            controls.push_back(std::move(control));
        }
        // Waits until every control's top document has completed.
        WaitFor([&] { return loaded >= browsers; }, kLoadTimeout);
    }
    // Let the engine settle before counting.
    WaitFor([] { return false; }, std::chrono::seconds(2));
    int processes = 0;
    const long long pss = FamilyPssKb(&processes);
    // MeasureInChild parses this exact "pss processes" line.
    std::printf("%lld %d\n", pss, processes);
    return 0;
}

struct Memory {
    long long pssKb = 0;
    int processes = 0;
};

// Re-runs this executable with child arguments, so each figure comes from a fresh process that the
// timing runs have not touched. It waits up to 120 s and parses the last stdout line; if nothing
// parses, both fields stay 0.
Memory MeasureInChild(const QStringList& arguments) {
    QProcess child;
    // Keeps stderr out of the stdout being parsed.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(120000);
    Memory memory;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (!lines.isEmpty())
        std::sscanf(lines.back().constData(), "%lld %d", &memory.pssKb, &memory.processes);
    return memory;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The child modes are chosen before any timing. --memory-controls needs a count argument,
    // which atoi reads.
    if (argc > 1 && std::strcmp(argv[1], "--memory-bare") == 0)
        return MemoryRun(true, 0);
    if (argc > 2 && std::strcmp(argv[1], "--memory-controls") == 0)
        return MemoryRun(false, std::atoi(argv[2]));

    {
        // The block's scope destroys this server, window and views before the memory children
        // start.
        PageServer server;
        ConfigForTest config(server.Base());
        ServePages(server);
        QWidget window;
        window.resize(800, 600);
        window.show();
        // The bare view first: the engine's start-up counts against it.
        const Timing bare = TimeBareView(server, window);
        const Timing control = TimeControl(server, window);
        std::printf("Navigate to DocumentComplete, page of 100 paragraphs and a frame, %d loads:\n",
                    kRepeats);
        std::printf("  bare view:       first %7.1f ms, then median %6.2f ms\n", bare.first,
                    bare.median);
        std::printf("  CWebBrowser2:    first %7.1f ms, then median %6.2f ms\n", control.first,
                    control.median);
        // A zero median gives a ratio of 0 instead of a division by zero.
        std::printf("  ratio (median):  %.2f\n",
                    bare.median > 0 ? control.median / bare.median : 0.0);
    }

    // Each configuration runs in its own child, so the bare view's figures do not include the four
    // controls' processes.
    const Memory bare = MeasureInChild({"--memory-bare"});
    const Memory four = MeasureInChild({"--memory-controls", "4"});
    std::printf("Memory (PSS of the process and the engine's processes):\n");
    std::printf("  one bare view, one page:      %7.1f MB in %d processes\n", bare.pssKb / 1024.0,
                bare.processes);
    std::printf("  four controls, a page each:   %7.1f MB in %d processes\n", four.pssKb / 1024.0,
                four.processes);
    std::printf("  ratio:                        %.2f\n",
                bare.pssKb > 0 ? double(four.pssKb) / double(bare.pssKb) : 0.0);
    return 0;
}
