// Writes pictures of the program's player panel playing demo titles (a few
// seconds in) and prints where; not part of the test run.
//   demotitles_player [OUT-FOLDER] [NAME ...]   (UTF-8 names; 小星星 and the placeholder by
//   default)
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    ConfigureWebEngineProcess();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/lalora-demotitles");
    QDir().mkpath(folder);
    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
    // No catalogue here to record the plays in: its message is answered unseen.
    platform::SetMessageBoxHook([](const platform::MessageBoxCall&) { return platform::IDOK; });

    // The player takes program (GBK) paths; copies keep the titles' names.
    testsupport::ScratchDir dir;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i)
        names.push_back(platform::Utf8ToGbk(argv[i]));
    if (names.empty())
        names = {platform::Utf8ToGbk("\xE5\xB0\x8F\xE6\x98\x9F\xE6\x98\x9F"), ""};

    QWidget main;
    main.resize(821, 570);
    main.show();
    CDlgPlayer player{testsupport::NoCatalogue()};
    player.Create(&main);
    player.setGeometry(207, 106, 821 - 209, 570 - 137);
    int shot = 0;
    for (const auto& name : names) {
        const std::filesystem::path source =
            name.empty() ? std::filesystem::path(LALORA_PROGRAM_DIR "/Rerad.dll")
                         : std::filesystem::path(LALORA_DEMO_WWW "/zarave/fla") / (name + ".swf");
        const std::string path = dir.ProgramPath() + (name.empty() ? "Rerad" : name) + ".swf";
        testsupport::WriteFile(platform::FsPath(path), testsupport::ReadFile(source));
        player.PlayFile(path);
        if (!testsupport::WaitFor([&] { return player.Flash()->CurrentFrame() > 80; },
                                  std::chrono::seconds(30)))
            std::fprintf(stderr, "%s: does not play\n", platform::GbkToUtf8(path).c_str());
        player.grab().save(folder + QStringLiteral("/player-%1.png").arg(++shot));
    }
    std::printf("%s\n", folder.toLocal8Bit().constData());
    player.DestroyWindow();
    return 0;
}
