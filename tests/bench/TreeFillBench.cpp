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
#include "store/Catalogue.h"
#include "store/CatalogueSql.h"
#include "tests/support/CatalogueFixture.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kClasses = 100;
constexpr int kTitlesPerClass = 100;
constexpr int kRuns = 15;

std::string TypeOfTenThousandTitles() {
    std::string source;
    int fileId = 1;
    for (int c = 1; c <= kClasses; ++c) {
        source += "class: " + std::to_string(c) + " | 1 | 分类" + std::to_string(c) + "\n";
        for (int t = 0; t < kTitlesPerClass; ++t, ++fileId)
            source += "title: " + std::to_string(fileId) + " | " + std::to_string(c) +
                      " | 儿歌标题" + std::to_string(fileId) + "\n";
    }
    return source;
}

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

int BareFill(CDbQoLite& db) {
    int items = 0;
    std::unique_ptr<CSqlStatement> classes(db.Prepare(sql::ClassesOfType("1").c_str()));
    while (classes->NextRow()) {
        classes->GetText(2);
        ++items;
        std::unique_ptr<CSqlStatement> titles(
            db.Prepare(sql::TitlesOfClass(classes->GetInt(1)).c_str()));
        while (titles->NextRow()) {
            titles->GetText(2);
            ++items;
        }
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });
    g_pPfcSystem = new CQoPfcSystem;
    const testsupport::CatalogueFixture catalogue(TypeOfTenThousandTitles());

    int bareItems = 0;
    const double bareMs = MedianMilliseconds([&] {
        auto db = OpenCatalogue(nullptr, 0);
        bareItems = BareFill(*db);
    });

    CBBDlg mainWindow;
    mainWindow.Create();
    mainWindow.m_timers.KillTimer(IDT_STARTUP);  // the fill alone is measured
    int treeItems = 0;
    const double fillMs = MedianMilliseconds([&] {
        mainWindow.FillCatalogueTree("1");
        QApplication::processEvents();  // the tree lays out what it was given
        treeItems = mainWindow.m_treeCatalogue->topLevelItemCount();
        for (int i = 0; i < mainWindow.m_treeCatalogue->topLevelItemCount(); ++i)
            treeItems += mainWindow.m_treeCatalogue->topLevelItem(i)->childCount();
    });

    std::printf("tree fill of one type: %d classes x %d titles, median of %d runs\n", kClasses,
                kTitlesPerClass, kRuns);
    std::printf("bare queries (text 1 + text 2, open included): %8.2f ms (%d rows)\n", bareMs,
                bareItems);
    std::printf("FillCatalogueTree (open, queries, items, skin): %8.2f ms (%d items)\n", fillMs,
                treeItems);
    std::printf("ratio: %.2fx (goal: at most 2x)\n", fillMs / bareMs);
    return 0;
}
