// Writes pictures of the player panel playing a generated movie (normal and
// full screen) and prints where; not part of the test run.
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "swf/Swf.h"

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// Runs outside the test run, so every wait below is best effort and nothing is checked.
int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    // The first argument chooses where the pictures go. Without one, they go to a fixed folder
    // under the system's temporary directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/lalora-player-shots");
    // mkpath also creates missing parent folders, and an existing folder is fine.
    QDir().mkpath(folder);
    // The folder with the player files must be set before the panel plays anything.
    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");

    testsupport::ScratchDir dir;
    swf::MovieOptions options;
    options.frameCount = 120;
    options.frameRate = 24;
    options.stageWidth = 640;
    options.stageHeight = 480;
    options.backgroundRgb = 0xFFF4D6;
    const swf::Bytes movie = swf::WriteMovie(options);
    const std::string path = dir.ProgramPath() + "小星星.swf";
    testsupport::WriteFile(platform::FsPath(path), std::string(movie.begin(), movie.end()));

    // No catalogue here: the play is not recorded, and its box is answered.
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });
    QWidget main;
    main.resize(821, 700);
    main.show();
    // The panel is created and placed inside this window, as it is in the program.
    platform::SetMainWindow(&main);
    CDlgPlayer player{testsupport::NoCatalogue()};
    player.Create(&main);
    // The same placement as the main window's layout: 207 from the left and 106 from the top, 209
    // narrower and 137 shorter. Here that is 612 × 563.
    player.setGeometry(207, 106, 821 - 209, 700 - 137);
    player.PlayFile(path);
    // Past frame 30, more than a second in at 24 frames a second, so the picture shows a running
    // movie. The result of WaitFor is ignored, and the picture is taken either way.
    testsupport::WaitFor([&] { return player.Flash()->CurrentFrame() > 30; },
                         std::chrono::seconds(30));
    player.grab().save(folder + QStringLiteral("/player.png"));
    // The second picture waits until the movie has moved on to frame 60 in full screen.
    player.ToggleFullScreen();
    testsupport::WaitFor([&] { return player.Flash()->CurrentFrame() > 60; },
                         std::chrono::seconds(10));
    player.grab().save(folder + QStringLiteral("/player-full.png"));
    // The folder is printed in the local 8-bit encoding so the caller can find the pictures.
    std::printf("%s\n", folder.toLocal8Bit().constData());
    player.DestroyWindow();
    return 0;
}
