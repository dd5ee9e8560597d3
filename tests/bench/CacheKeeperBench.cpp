// Prints what the cache keeper costs on folders of 2,000 and 5,000 titles:
// measuring (size, count, the list least recently played first) and one
// eviction that removes the least recently played title. Asserts nothing.
#include "BenchSupport.h"

#include "cache/CacheKeeper.h"
#include "tests/support/TestSupport.h"

#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr std::size_t kTitleBytes = 4096;

void Measure(int titles) {
    const testsupport::ScratchDir folder;
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < titles; ++i) {
        const fs::path path = folder.Path() / ("title " + std::to_string(i) + ".swf");
        testsupport::WriteFile(path, std::string(kTitleBytes, 'x'));
        fs::last_write_time(path, now - std::chrono::minutes(titles - i));
    }
    CacheKeeper keeper(folder.ProgramPath());
    std::uint64_t size = 0;
    const double sizeMs = bench::Milliseconds([&] {
        for (int run = 0; run < kRuns; ++run)
            size = keeper.Size();
    });
    const double entriesMs = bench::Milliseconds([&] {
        for (int run = 0; run < kRuns; ++run)
            keeper.Entries();
    });
    // Each eviction finds the folder one title over the cap and removes one.
    double evictMs = 0;
    int removed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path extra = folder.Path() / ("extra " + std::to_string(run) + ".swf");
        testsupport::WriteFile(extra, std::string(kTitleBytes, 'x'));
        keeper.SetCap(size);
        evictMs += bench::Milliseconds([&] { removed += keeper.EvictToCap(folder.ProgramPath() + "x"); });
    }
    std::printf("%d titles of %zu bytes, %d runs each\n", titles, kTitleBytes, kRuns);
    std::printf("  size and count (one scan):         %8.2f ms\n", sizeMs / kRuns);
    std::printf("  list, least recently played first: %8.2f ms\n", entriesMs / kRuns);
    std::printf("  one eviction (scan, sort, remove): %8.2f ms (%d removed)\n", evictMs / kRuns,
                removed);
}

}  // namespace

int main() {
    // Each removal's trace would drown the figures.
    QLoggingCategory::setFilterRules("lalora.cache.debug=false");
    Measure(2000);
    Measure(5000);
    return 0;
}
