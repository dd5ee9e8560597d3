// Benchmark of the download worker: a 50 MB title over loopback, against the
// command-line curl fetching the same file in the same run, and the longest
// pause of the GUI thread's event loop while the worker fetches. Prints
// figures; asserts nothing.
#include "StandInTemplate.h"
#include "TitleServer.h"

#include "download/DownloadWorker.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Config.h"
#include "platform/Dialog.h"
#include "swf/Swf.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTitleBytes = 50u * 1024 * 1024;
// With five rounds, Median takes the third value after sorting.
constexpr int kRounds = 5;

// Ends `loop` when the worker writes its final text into edit 1028.
class MainWindowStandIn : public platform::CDialog {
public:
    MainWindowStandIn() : CDialog(downloadtest::kStandInTemplate) { Create(); }
    QEventLoop* loop = nullptr;
    std::string lastText;

protected:
    // Every command is still passed on to CDialog; only a change to the progress edit is looked at
    // here.
    bool OnCommand(int id, int code) override {
        if (id == res::IDC_EDIT_PROGRESS && code == platform::EN_CHANGE) {
            lastText = GetDlgItemText(id);
            // The loop ends only on exactly "100%" and only while a loop is set; between rounds it
            // is null, so late notices do nothing.
            if (lastText == "100%" && loop)
                loop->quit();
        }
        return CDialog::OnCommand(id, code);
    }
};

// The longest gap between two turns of the GUI thread's event loop while it
// runs, seen by a 1 ms timer.
class StallMeter {
public:
    // A precise 1 ms timer: each timeout records the time since the one before it, so any gap well
    // over 1 ms means the GUI thread was busy.
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start() {
        m_longest = 0;
        m_clock.start();
        // Set right after the clock starts, so the first gap is measured from Start.
        m_last = 0;
        m_timer.start();
    }
    double StopMs() {
        m_timer.stop();
        // Nanoseconds to milliseconds.
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // The middle element after sorting; for an even count this is the upper of the two middle
    // values.
    return values[values.size() / 2];
}

// Seconds the command-line curl takes by its own clock, or -1.
double CurlSeconds(const std::string& url, const fs::path& target) {
    QProcess curl;
    // -s keeps curl quiet and -o sends the body to target, so standard output holds only the time
    // that -w prints.
    curl.start("curl", {"-s", "-o", QString::fromStdString(target.string()), "-w", "%{time_total}",
                        QString::fromStdString(url)});
    // After 120 s, or on a nonzero exit, the result is -1, which main reports as a missing or
    // failed curl.
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::ScratchDir cache;
    testsupport::ScratchDir data;
    // A configuration whose DataFolder is the scratch data folder, installed for the whole process
    // before any fetch.
    testsupport::WriteFile(data.Path() / "Lalora.ini",
                           "[Lalora]\nDataFolder=" + data.ProgramPath() + "\n");
    platform::Config::ReplaceForTesting(platform::Config(data.ProgramPath() + "Lalora.ini"));

    const swf::Bytes movie = swf::WriteMovie({});
    std::string title(movie.begin(), movie.end());
    // The movie's own bytes followed by zeros up to the full size; the server sends this one body
    // to curl and to the worker alike.
    title.resize(kTitleBytes, '\0');
    downloadtest::TitleServer server;
    server.Set("/zarave/fla/big.swf", {200, title});
    // Encoded the way the program encodes addresses; curl and the worker fetch this same address.
    const std::string url = CQocodeApp().EncodeAddress(server.Base() + "/zarave/fla/big.swf");
    const std::string cacheFolder = cache.ProgramPath() + "title";
    fs::create_directory(cache.Path() / "title");
    const fs::path ours = cache.Path() / "title" / "big.swf";
    const fs::path theirs = cache.Path() / "curl.swf";

    MainWindowStandIn window;
    StallMeter meter;
    std::vector<double> oursMBs, arrivedMBs, curlMBs, stallsMs, idleStallsMs;
    const double megabytes = kTitleBytes / 1e6;
    std::printf("title: %.1f MB over loopback, %d rounds\n", megabytes, kRounds);
    for (int round = 0; round < kRounds; ++round) {
        // Both files are removed first, so the size check at the end of the round only sees this
        // round's file.
        fs::remove(ours);
        fs::remove(theirs);
        const double curlSeconds = CurlSeconds(url, theirs);
        if (curlSeconds <= 0) {
            std::printf("the command-line curl is missing or failed\n");
            return 1;
        }

        // The event loop alone, for comparison.
        QEventLoop idle;
        // A baseline: 200 ms of the event loop with no fetch, measured by the same meter.
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        meter.Start();
        idle.exec();
        idleStallsMs.push_back(meter.StopMs());

        QEventLoop loop;
        window.loop = &loop;
        // A 120 s guard ends the loop if "100%" never comes; the check after the loop then reports
        // the round as incomplete.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        // The bar reaches its end when the last byte has arrived; "100%" comes
        // after the flush to the disk and the rename.
        qint64 barFullNs = 0;
        QProgressBar* bar = window.GetDlgItemAs<QProgressBar>(res::IDC_PROGRESS);
        const auto watch = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
            // The maximum > 0 test skips a bar still at its initial range, and !barFullNs keeps
            // only the first time the bar is full.
            if (!barFullNs && bar->maximum() > 0 && value == bar->maximum())
                barFullNs = clock.nsecsElapsed();
        });
        meter.Start();
        clock.start();
        // The download slot is claimed and the shared address and path are set before the worker
        // thread starts.
        if (!TryBeginDownload())
            return 1;
        g_strDownloadUrl.Set(url);
        g_strTitlePath.Set(CacheFilePath(cacheFolder, "big"));
        StartDownloadThread(&window);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double arrivedSeconds = barFullNs / 1e9;
        QObject::disconnect(watch);
        stallsMs.push_back(meter.StopMs());
        window.loop = nullptr;
        // Waits for the worker threads to end before the file is checked and the next round
        // removes it.
        WaitForDownloadWorkers(std::chrono::seconds(30));
        if (window.lastText != "100%" || fs::file_size(ours) != kTitleBytes) {
            std::printf("round %d: the fetch did not complete\n", round + 1);
            return 1;
        }
        oursMBs.push_back(megabytes / seconds);
        // 0 when the bar never reported full, which keeps a division by zero out of the figures.
        arrivedMBs.push_back(arrivedSeconds > 0 ? megabytes / arrivedSeconds : 0);
        curlMBs.push_back(megabytes / curlSeconds);
        std::printf(
            "round %d: worker %.0f MB/s to \"100%%\" (%.3f s; last byte in at %.3f s), curl %.0f "
            "MB/s (%.3f s), longest GUI pause %.1f ms (idle loop %.1f ms)\n",
            round + 1, oursMBs.back(), seconds, arrivedSeconds, curlMBs.back(), curlSeconds,
            stallsMs.back(), idleStallsMs.back());
    }
    // The goals are only printed; the benchmark returns 0 whatever the figures are.
    std::printf(
        "median: worker %.0f MB/s to \"100%%\" (%.0f MB/s to the last byte), curl %.0f MB/s, "
        "ratio %.2f (%.2f to the last byte; goal >= 0.8); longest GUI pause %.1f ms, worst %.1f "
        "ms (goal < 50 ms)\n",
        Median(oursMBs), Median(arrivedMBs), Median(curlMBs), Median(oursMBs) / Median(curlMBs),
        Median(arrivedMBs) / Median(curlMBs), Median(stallsMs),
        *std::max_element(stallsMs.begin(), stallsMs.end()));
    return 0;
}
