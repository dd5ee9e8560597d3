// Prints how long the main window takes to fill its catalogue tree for a
// content type of 10,000 titles, beside the bare queries behind it (text 1,
// then text 2 per class, reading every row) in the same run. Asserts nothing.
#include "app/Globals.h"
#include "external/qopfc/QoPfcSystem.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "tests/bench/LargeCatalogue.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/Controls.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One type of 100 classes with 100 titles each, 10,000 titles in all.
constexpr int kClasses = 100;
constexpr int kTitlesPerClass = 100;
constexpr int kRuns = 15;

// Times the work kRuns times and returns the middle run. With 15 sorted runs that is index 7, so a
// single slow run does not move the figure.
template <typename F>
double MedianMilliseconds(F&& work) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication application(argc, argv);
    // Keeps the application from quitting when a window closes during the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every message box answers OK at once, so no dialog waits for a click.
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });
    g_pPfcSystem = new CQoPfcSystem;
    // Only type "1" is built, so its classes are numbered 1000 to 1099.
    const testsupport::CatalogueFixture catalogue(
        bench::LargeCatalogueSource(1, kClasses, kTitlesPerClass));

    int bareItems = 0;
    // Each run opens its own session, so the open is part of the bare figure.
    const double bareMs = MedianMilliseconds([&] {
        auto session = store::CatalogueSession::Open(catalogue.Catalogue());
        // One row per class plus one per title: 100 × (1 + 100) = 10,100.
        bareItems = bench::BareTypeFill(*session, "1");
    });

    CBBDlg mainWindow(catalogue.Catalogue());
    mainWindow.Create();
    mainWindow.Timers().KillTimer(IDT_STARTUP);  // the fill alone is measured
    const QTreeWidget* tree =
        testsupport::Control<QTreeWidget>(&mainWindow, res::IDC_TREE_CATALOGUE);
    int treeItems = 0;
    const double fillMs = MedianMilliseconds([&] {
        mainWindow.FillCatalogueTree("1");
        QApplication::processEvents();  // the tree lays out what it was given
        // Counts only top-level items and their direct children. If each class is a top-level item
        // with its titles beneath it, this comes to the same 10,100 as the bare rows.
        treeItems = tree->topLevelItemCount();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            treeItems += tree->topLevelItem(i)->childCount();
    });

    std::printf("tree fill of one type: %d classes x %d titles, median of %d runs\n", kClasses,
                kTitlesPerClass, kRuns);
    std::printf("bare queries (text 1 + text 2, open included): %8.2f ms (%d rows)\n", bareMs,
                bareItems);
    std::printf("FillCatalogueTree (open, queries, items, skin): %8.2f ms (%d items)\n", fillMs,
                treeItems);
    // A ratio above 1 means the tree costs more than its queries; for example, 30 ms against 12 ms
    // prints 2.50x, past the goal.
    std::printf("ratio: %.2fx (goal: at most 2x)\n", fillMs / bareMs);
    return 0;
}
