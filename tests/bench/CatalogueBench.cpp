// Prints how long the catalogue's hot paths take on a 10,000-title catalogue:
// opening with the key, filling one content type's tree (text 1, then text 2
// per class), and the random "latest" list (text 5). Asserts nothing.
#include "store/CatalogueSession.h"
#include "tests/bench/LargeCatalogue.h"
#include "tests/support/CatalogueFixture.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kTypes = 4;
constexpr int kClassesPerType = 25;
constexpr int kTitlesPerClass = 100;
constexpr int kRuns = 20;

template <typename F>
double MillisecondsPerRun(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i)
        work();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / kRuns;
}

}  // namespace

int main() {
    const testsupport::CatalogueFixture catalogue(
        bench::LargeCatalogueSource(kTypes, kClassesPerType, kTitlesPerClass));
    const store::CatalogueFile file = catalogue.Catalogue();

    const double openMs = MillisecondsPerRun([&] { store::CatalogueSession::Open(file); });
    int items = 0;
    const double fillMs = MillisecondsPerRun([&] {
        auto session = store::CatalogueSession::Open(file);
        items = bench::BareTypeFill(*session, "1");
    });
    const double latestMs = MillisecondsPerRun(
        [&] { store::CatalogueSession::Open(file)->HomeList(store::HomeTab::Latest); });
    std::printf("catalogue: %d titles, %d runs each\n", kTypes * kClassesPerType * kTitlesPerClass,
                kRuns);
    std::printf("open, key and schema probe:     %8.2f ms\n", openMs);
    std::printf("type fill, text 1 + text 2:    %8.2f ms (%d items)\n", fillMs, items);
    std::printf("latest list, text 5:           %8.2f ms\n", latestMs);
    return 0;
}
