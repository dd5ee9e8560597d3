// Prints what opening the parents' corner costs with 90 days x 50 titles of
// history in "Parents.dat" and a cache folder of 5,000 titles: the corner
// built and shown (every page reads its data), the 记录 page shown and drawn
// with its charts, the 缓存 page's look at the folder. Asserts nothing.
// Runs offscreen unless a display is named.
#include "BenchSupport.h"
#include "ParentsHistory.h"

#include "cache/CacheKeeper.h"
#include "settings/parents/CachePage.h"
#include "settings/parents/ParentsCorner.h"
#include "settings/parents/RecordPage.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 90;
constexpr int kTitles = 50;
constexpr int kCachedTitles = 5000;
constexpr int kRuns = 10;
const QDate kToday(2024, 6, 30);

void FillCache(const fs::path& folder) {
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < kCachedTitles; ++i) {
        const fs::path path = folder / ("title " + std::to_string(i) + ".swf");
        testsupport::WriteFile(path, std::string(1024, 'x'));
        fs::last_write_time(path, now - std::chrono::minutes(kCachedTitles - i));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("lalora.*.debug=false");
    testsupport::ScratchDir data;
    testsupport::ScratchDir cache;
    store::ParentsStore parents(data.Path());
    bench::FillParentsHistory(parents, kToday, kDays, kTitles, 20);
    FillCache(cache.Path());
    CacheKeeper keeper(cache.ProgramPath());
    const auto now = [] {
        return store::Moment{kToday.startOfDay(Qt::UTC).addSecs(64800), kToday};
    };
    std::printf("history: %d days x %d titles; cache: %d titles\n", kDays, kTitles, kCachedTitles);

    double cornerMs = 0;
    for (int run = 0; run < kRuns; ++run) {
        cornerMs += bench::Milliseconds([&] {
            parents::ParentsCorner corner(parents, now, &keeper);
            corner.show();
            QApplication::processEvents();
        });
    }
    std::printf("corner built and shown (all pages read):   %8.1f ms\n", cornerMs / kRuns);

    double recordMs = 0;
    for (int run = 0; run < kRuns; ++run) {
        parents::RecordPage page(parents, now);
        page.resize(620, 560);
        recordMs += bench::Milliseconds([&] {
            page.show();
            page.grab();  // laid out and drawn, charts included
        });
    }
    std::printf("record page (14 days, week, top ten) drawn: %8.1f ms\n", recordMs / kRuns);

    double cacheMs = 0;
    for (int run = 0; run < kRuns; ++run) {
        cacheMs += bench::Milliseconds([&] {
            parents::CachePage page(parents, keeper);
            page.resize(620, 560);
            page.show();
            // Its look at the folder runs off the GUI thread; the figure waits for it.
            for (int wait = 0; wait < 1000 && page.Looking(); ++wait)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            page.grab();
        });
    }
    std::printf("cache page built, looked and drawn (5,000): %8.1f ms\n", cacheMs / kRuns);
    return 0;
}
