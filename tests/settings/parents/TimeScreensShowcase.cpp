// Shows one of the child's screens of the parents' time in a window of its
// own, for a look on a desktop (tools/dev/desktop.sh) and for screenshots:
//   lalora-time-showcase timesup|bedtime|rest|five|one|notime|indicator [WIDTHxHEIGHT] [HUE]
// HUE turns the skin's colours as the skin chooser would.
#include "mainwnd/parents/TimeIndicator.h"
#include "mainwnd/parents/TimeScreens.h"

#include "external/skin/SkinState.h"

#include <QApplication>
#include <QHBoxLayout>

#include <cstdio>
#include <cstring>

// Builds one window for the kind named first on the command line, then runs Qt's event loop until
// it closes. The kind chooses one of three paths: a row of time indicators fed fixed statuses, a
// time screen filling the window, or a notice picture in the top-right corner on a dark
// background. The optional size and hue only change the window's size and the skin's hue, and both
// are applied before any widget is made.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KIND [WIDTHxHEIGHT] [HUE]\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    int width = 800, height = 560;
    // A size that does not match, as "big", leaves 800x560. "1024x600" sets both values, while
    // "1024" alone sets only the width.
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &width, &height);
    // A hue that is not a number becomes 0 through atoi, and the other two values passed are
    // always 0.
    if (argc > 3)
        SkinState::Instance().SetHsb({std::atoi(argv[3]), 0, 0});

    QWidget window;
    window.setWindowTitle(QString::fromStdString("Lalora time: " + kind));
    window.resize(width, height);
    using timescreens::NoticePicture;
    using timescreens::TimeScreen;
    if (kind == "indicator") {
        auto* row = new QHBoxLayout(&window);
        const struct {
            std::int64_t left, allowed;
            std::optional<std::int64_t> toBedtime;
            playtime::TimeState state;
        } looks[] = {
            {45 * 60, 60 * 60, std::nullopt, playtime::TimeState::Counting},
            {4 * 60, 60 * 60, std::nullopt, playtime::TimeState::Warning5},
            {20 * 60, 60 * 60, 20 * 60, playtime::TimeState::Counting},
            {0, 60 * 60, std::nullopt, playtime::TimeState::TimesUp},
        };
        for (const auto& look : looks) {
            auto* indicator = new timescreens::TimeIndicator(&window);
            playtime::TimeStatus status;
            status.state = look.state;
            status.secondsLeft = look.left;
            status.secondsAllowed = look.allowed;
            status.secondsToBedtime = look.toBedtime;
            indicator->ShowStatus(status);
            // Each indicator is drawn at three times its fixed size, side by side in the row.
            indicator->setFixedSize(timescreens::TimeIndicator::kWidth * 3,
                                    timescreens::TimeIndicator::kHeight * 3);
            row->addWidget(indicator);
        }
    } else if (kind == "timesup" || kind == "bedtime" || kind == "rest") {
        auto* screen = new TimeScreen(&window);
        screen->setGeometry(0, 0, width, height);
        screen->SetRestLeft(150, 300);
        // Any kind reaching here other than timesup or bedtime is shown as rest.
        screen->Show(kind == "timesup"   ? TimeScreen::Kind::TimesUp
                     : kind == "bedtime" ? TimeScreen::Kind::Bedtime
                                         : TimeScreen::Kind::Rest);
    } else {
        window.setStyleSheet("background: #333");
        auto* notice = new NoticePicture(&window);
        // The notice's side is 30% of the window's shorter side, 12 pixels in from the top right.
        // At 800x560 that is 168 square, at x 620 and y 12.
        const int side = std::min(width, height) * 3 / 10;
        notice->setGeometry(width - side - 12, 12, side, side);
        // Any kind not matched earlier, misspellings included, ends up as the no-time notice.
        notice->Flash(kind == "five"  ? NoticePicture::Kind::FiveMinutes
                      : kind == "one" ? NoticePicture::Kind::OneMinute
                                      : NoticePicture::Kind::NoTime);
    }
    window.show();
    return app.exec();
}
