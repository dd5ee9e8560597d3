// Writes pictures of the demo web site's pages at the sizes the program shows
// them (ad and movie panels, the club page, the feedback dialog, the home page
// in a browser) and prints where; not part of the test run.
#include "tools/contentserver/ContentServer.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/lalora-site");
    QDir().mkpath(folder);

    testsupport::ScratchDir dir;
    contentserver::ContentServer server(
        {LALORA_DEMO_WWW "/zarave/fla", dir.Path() / "feedback.txt"});
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&] { server.Run(); });

    struct Shot {
        const char* name;
        const char* path;
        int width, height;
    };
    // Sizes of the main window's content area (its 821 x 700 default) and dialogs.
    const Shot shots[] = {
        {"showad", "/bbad.asp?from=showad", 612, 563},
        {"movie", "/bbad.asp?from=movie", 612, 563},
        {"shop", "/bbad.asp?from=shop", 817, 563},
        {"club", "/bbt.asp?from=shop", 817, 563},
        {"feedback", "/feedback.htm", 525, 281},
        {"home", "/", 1100, 1500},
        {"notfound", "/nothing-here", 612, 563},
        {"xiaokedou", "/cartoon/xiaokedou.htm", 612, 563},
        {"danaotiangong", "/cartoon/danaotiangong.htm", 612, 563},
        {"heimaojingzhang", "/cartoon/heimaojingzhang.htm", 612, 563},
        {"shuziwangguo", "/cartoon/shuziwangguo.htm", 612, 563},
        {"yansemofa", "/cartoon/yansemofa.htm", 612, 563},
        {"yueliangchuan", "/cartoon/yueliangchuan.htm", 612, 563},
        {"wananxiaoxiong", "/cartoon/wananxiaoxiong.htm", 612, 563},
    };
    for (const auto& shot : shots) {
        QWebEngineView view;
        view.resize(shot.width, shot.height);
        view.show();
        bool loaded = false;
        QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
        view.load(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(shot.path)));
        testsupport::WaitFor([&] { return loaded; }, std::chrono::seconds(10));
        // Let the first lines of the animations settle.
        testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(1200));
        view.grab().save(folder + QStringLiteral("/%1.png").arg(QString::fromLatin1(shot.name)));
    }
    server.Stop();
    serving.join();
    std::printf("%s\n", folder.toLocal8Bit().constData());
    return 0;
}
