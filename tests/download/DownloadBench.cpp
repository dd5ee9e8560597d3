// Benchmark of the download worker: a 50 MB title over loopback, against the
// command-line curl fetching the same file in the same run, and the longest
// pause of the GUI thread's event loop while the worker fetches. Prints
// figures; asserts nothing.
#include "TitleServer.h"

#include "cache/CacheFile.h"
#include "download/TitleFetcher.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Gbk.h"
#include "swf/Swf.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTitleBytes = 50u * 1024 * 1024;
constexpr int kRounds = 5;

// The longest gap between two turns of the GUI thread's event loop while it
// runs, seen by a 1 ms timer.
class StallMeter {
public:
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
        m_last = 0;
        m_timer.start();
    }
    double StopMs() {
        m_timer.stop();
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
    return values[values.size() / 2];
}

// Seconds the command-line curl takes by its own clock, or -1.
double CurlSeconds(const std::string& url, const fs::path& target) {
    QProcess curl;
    curl.start("curl", {"-s", "-o", QString::fromStdString(target.string()), "-w", "%{time_total}",
                        QString::fromStdString(url)});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    testsupport::ScratchDir cache;
    testsupport::ScratchDir data;
    const fs::path placeholder = data.Path() / "Rerad.dll";

    const swf::Bytes movie = swf::WriteMovie({});
    std::string title(movie.begin(), movie.end());
    testsupport::WriteFile(placeholder, title);
    title.resize(kTitleBytes, '\0');
    downloadtest::TitleServer server;
    server.Set("/zarave/fla/big.swf", {200, title});
    const std::string url = CQocodeApp().EncodeAddress(server.Base() + "/zarave/fla/big.swf");
    const std::string cacheFolder = cache.ProgramPath() + "title";
    fs::create_directory(cache.Path() / "title");
    const fs::path ours = cache.Path() / "title" / "big.swf";
    const fs::path theirs = cache.Path() / "curl.swf";

    TitleFetcher fetcher;
    QEventLoop* loop = nullptr;
    bool completed = false;
    // The last byte is in when the progress reaches the length; Completed
    // comes after the flush to the disk and the rename.
    qint64 lastByteNs = 0;
    QElapsedTimer clock;
    QObject::connect(&fetcher, &TitleFetcher::Progress, [&](quint64 received, quint64 total) {
        if (!lastByteNs && total > 0 && received == total)
            lastByteNs = clock.nsecsElapsed();
    });
    QObject::connect(&fetcher, &TitleFetcher::Completed, [&](const std::string&) {
        completed = true;
        if (loop)
            loop->quit();
    });
    QObject::connect(&fetcher, &TitleFetcher::Failed, [&](FetchFailure) {
        if (loop)
            loop->quit();
    });

    StallMeter meter;
    std::vector<double> oursMBs, arrivedMBs, curlMBs, stallsMs, idleStallsMs;
    const double megabytes = kTitleBytes / 1e6;
    std::printf("title: %.1f MB over loopback, %d rounds\n", megabytes, kRounds);
    for (int round = 0; round < kRounds; ++round) {
        fs::remove(ours);
        fs::remove(theirs);
        const double curlSeconds = CurlSeconds(url, theirs);
        if (curlSeconds <= 0) {
            std::printf("the command-line curl is missing or failed\n");
            return 1;
        }

        // The event loop alone, for comparison.
        QEventLoop idle;
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        meter.Start();
        idle.exec();
        idleStallsMs.push_back(meter.StopMs());

        QEventLoop fetching;
        loop = &fetching;
        completed = false;
        lastByteNs = 0;
        QTimer::singleShot(120000, &fetching, &QEventLoop::quit);
        meter.Start();
        clock.start();
        if (!fetcher.Start(
                {url, CacheFilePath(cacheFolder, "big"), platform::GbkPath(placeholder)}))
            return 1;
        fetching.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double arrivedSeconds = lastByteNs / 1e9;
        stallsMs.push_back(meter.StopMs());
        loop = nullptr;
        if (!completed || fs::file_size(ours) != kTitleBytes) {
            std::printf("round %d: the fetch did not complete\n", round + 1);
            return 1;
        }
        oursMBs.push_back(megabytes / seconds);
        arrivedMBs.push_back(arrivedSeconds > 0 ? megabytes / arrivedSeconds : 0);
        curlMBs.push_back(megabytes / curlSeconds);
        std::printf(
            "round %d: worker %.0f MB/s to its end (%.3f s; last byte in at %.3f s), curl %.0f "
            "MB/s (%.3f s), longest GUI pause %.1f ms (idle loop %.1f ms)\n",
            round + 1, oursMBs.back(), seconds, arrivedSeconds, curlMBs.back(), curlSeconds,
            stallsMs.back(), idleStallsMs.back());
    }
    std::printf(
        "median: worker %.0f MB/s to its end (%.0f MB/s to the last byte), curl %.0f MB/s, "
        "ratio %.2f (%.2f to the last byte; goal >= 0.8); longest GUI pause %.1f ms, worst %.1f "
        "ms (goal < 50 ms)\n",
        Median(oursMBs), Median(arrivedMBs), Median(curlMBs), Median(oursMBs) / Median(curlMBs),
        Median(arrivedMBs) / Median(curlMBs), Median(stallsMs),
        *std::max_element(stallsMs.begin(), stallsMs.end()));
    return 0;
}
