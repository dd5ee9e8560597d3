// Writes pictures of the web dialogs on the demo site's pages and prints
// where: the ad panel in its place inside a main-window-sized skinned window,
// the movie panel in full screen over it, and the feedback dialog. Not part
// of the test run; run it under an X server for real full-screen sizes.
#include "tests/support/WebTestSupport.h"

#include "external/skin/SkinDLL.h"
#include "platform/Dialog.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"
#include "tools/contentserver/ContentServer.h"
#include "web/CustomControlSite.h"
#include "web/DlgFeedback.h"
#include "web/DlgMovie.h"
#include "web/DlgShowAd.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <thread>

namespace {

using testsupport::WaitFor;

// The pages animate: give them a moment to draw their first scene.
void Settle() {
    WaitFor([] { return false; }, std::chrono::milliseconds(1500));
}

bool Loaded(CWebBrowser2& browser, const std::string& url) {
    return WaitFor(
        [&] {
            return browser.GetLocationURL() == url && browser.CustomSite()->PendingFrames() == 0;
        },
        webtest::kLoadTimeout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/lalora-web-shots");
    QDir().mkpath(folder);

    testsupport::ScratchDir dir;
    contentserver::ContentServer server({{}, dir.Path() / "feedback.txt"});
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&] { server.Run(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    webtest::ConfigForTest config(base);

    for (const char* package : {"/Themes/Vantri", "/Themes/VantriBB", "/Themes/changeskin"})
        SkinDLL_LoadSkinResourceFromFolder((std::string(LALORA_PROGRAM_DIR) + package).c_str(),
                                           kSkinPackagePassword);

    // The main window's template with its skin, standing in for the main window.
    platform::CDialog main(res::Dialog103());
    main.Create(nullptr);
    SkinDLL_SubclassWindow(&main, "mainframe11");
    SkinDLL_DirectUI_SetSubItemValue(&main, "item.text", " Lalora", 1);
    platform::SetMainWindow(&main);
    const auto place = [&main](QWidget* panel) {
        panel->setGeometry(207, 106, main.width() - 209, main.height() - 137);
    };

    // The ad panel: shows itself once its page is complete.
    CDlgShowAd ad;
    ad.Create(&main);
    place(&ad);
    WaitFor([&] { return ad.isVisible() && ad.PendingFrames() == 0; }, webtest::kLoadTimeout);
    Settle();
    main.grab().save(folder + QStringLiteral("/ad-panel.png"));

    // The movie panel with a cartoon page, then in full screen.
    CDlgMovie movie;
    movie.Create(&main);
    place(&movie);
    platform::ShowWindow(&ad, platform::SW_HIDE);
    const std::string cartoon = base + "/cartoon/xiaokedou.htm";
    movie.ShowPage(cartoon);
    Loaded(movie.Browser(), cartoon);
    Settle();
    main.grab().save(folder + QStringLiteral("/movie-panel.png"));
    movie.ToggleFullScreen();
    WaitFor([&] { return movie.isMaximized(); }, std::chrono::seconds(5));
    Settle();
    movie.grab().save(folder + QStringLiteral("/movie-full-screen.png"));
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        QProcess::execute(QStringLiteral("import"),
                          {"-window", "root", folder + QStringLiteral("/screen-full-screen.png")});
    movie.ToggleFullScreen();
    Settle();
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        QProcess::execute(QStringLiteral("import"),
                          {"-window", "root", folder + QStringLiteral("/screen-back.png")});

    // The feedback dialog, pictured from inside its modal run.
    CDlgFeedback feedback;
    QTimer::singleShot(0, [&] {
        Loaded(feedback.Browser(), CDlgFeedback::Page());
        Settle();
        feedback.grab().save(folder + QStringLiteral("/feedback.png"));
        feedback.SendCommand(platform::IDC_CANCEL);
    });
    feedback.DoModal();

    platform::SetMainWindow(nullptr);
    server.Stop();
    serving.join();
    std::printf("%s\n", folder.toLocal8Bit().constData());
    return 0;
}
