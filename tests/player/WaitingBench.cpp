// Prints what one frame of the player's waiting picture costs to draw at a few
// sizes of the movie area, and what its frames a second make of one core. The
// whole picture is drawn here; an animation tick redraws only the part that
// moves, so these are upper bounds. Asserts nothing.
#include "player/WaitingPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const struct {
        const char* name;
        QSize size;
    } areas[] = {{"panel 600x340", {600, 340}},
                 {"panel 800x520", {800, 520}},
                 {"full screen 1920x1030", {1920, 1030}}};
    for (const auto& area : areas) {
        WaitingPicture picture;
        picture.resize(area.size);
        QImage target(area.size, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> frames;
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            picture.render(&target);
            frames.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(frames.begin(), frames.end());
        const double median = frames[frames.size() / 2];
        std::printf(
            "waiting picture, %-22s whole picture: median %.2f ms, longest %.2f ms; "
            "%d frames a second: %.1f%% of a core at most\n",
            area.name, median, frames.back(), WaitingPicture::kFramesPerSecond,
            median * WaitingPicture::kFramesPerSecond / 10);
    }
    return 0;
}
