// Prints how long each step of a seek-bar drag keeps the panel busy: the mouse
// move from the window system to the thumb under the mouse, the seek sent and
// playback resumed, with the movie page idle and with it busy. Asserts nothing.
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Mouse(CXScrollBar& bar, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, 3);
    QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
}

// Drags the thumb across most of the bar, one pixel a step, and prints the
// time each step took.
void Drag(CDlgPlayer& player, const char* what) {
    CXScrollBar& bar = player.SeekBar();
    // From the start of the bar, where the thumb is put first, to its end.
    bar.SetPos(0, true);
    const int from = bar.m_thumbX + bar.m_thumbCx / 2;
    const int to = bar.width() - bar.m_thumbCx;
    if (to <= from + 1) {
        std::printf("drag, %s: the bar is %d pixels wide, nothing to drag\n", what, bar.width());
        return;
    }
    Mouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    std::vector<double> steps;
    for (int x = from + 1; x < to; ++x) {
        const auto start = Clock::now();
        Mouse(bar, QEvent::MouseMove, x, Qt::LeftButton);
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Mouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton);
    std::sort(steps.begin(), steps.end());
    std::printf(
        "drag, %-16s %4zu steps: median %.3f ms, 99th percentile %.3f ms, longest %.3f ms\n", what,
        steps.size(), steps[steps.size() / 2], steps[steps.size() * 99 / 100], steps.back());
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });

    testsupport::ScratchDir dir;
    swf::MovieOptions options;
    options.frameCount = 2400;
    options.frameRate = 24;
    options.stageWidth = 800;
    options.stageHeight = 600;
    const swf::Bytes movie = swf::WriteMovie(options);
    const std::string path = dir.ProgramPath() + "drag.swf";
    testsupport::WriteFile(platform::FsPath(path), std::string(movie.begin(), movie.end()));

    QWidget main;
    main.resize(1000, 760);
    main.show();
    platform::SetMainWindow(&main);
    CDlgPlayer player{testsupport::NoCatalogue()};
    player.Create(&main);
    player.setGeometry(207, 106, 1000 - 209, 760 - 137);
    player.PlayFile(path);
    if (!testsupport::WaitFor([&] { return player.Flash()->GetTotalFrames() == 2400; },
                              std::chrono::seconds(60))) {
        std::printf("the movie did not load\n");
        return 1;
    }
    Drag(player, "page idle");
    // The page busy for longer than the drag takes.
    player.Flash()->findChild<QWebEngineView*>()->page()->runJavaScript(
        "for (const end = Date.now() + 1500; Date.now() < end;) {} true");
    Drag(player, "page busy");
    testsupport::WaitFor([] { return false; }, std::chrono::seconds(2));
    player.DestroyWindow();
    platform::SetMainWindow(nullptr);
    return 0;
}
