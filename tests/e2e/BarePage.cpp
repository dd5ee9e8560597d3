// The anchors bench_figures measures the program against, started by it as
// programs of their own: a bare Qt WebEngine window showing one local page,
// and Ruffle alone in a bare page that loads a movie on every click (two
// movies in turn), with the player settings the program's movie page uses;
// and one bare view of a web page (what the program's window shows idle).
// Nothing of the program is in here.
//   bench_bare_page window WIDTH HEIGHT
//   bench_bare_page page WIDTH HEIGHT URL
//   bench_bare_page ruffle WIDTH HEIGHT RUFFLE_FOLDER MOVIE_A MOVIE_B
// The window's title is "bare-window", "bare-page", or "bare-ruffle" and then
// "bare-ruffle ready" once Ruffle's script has loaded.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>

namespace {

// A solid page: the figures see it painted when its colour is on the screen.
const char* kWindowPage =
    "<!DOCTYPE html><html><body style='margin:0;background:#3060c0'></body></html>";

const char* kRufflePage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: #fff; }
ruffle-player { display: block; width: 100%; height: 100%; }</style>
</head><body>
<script src="RUFFLE/ruffle.js"></script>
<script>
  const movies = [MOVIES];
  let next = 0, player = null;
  document.addEventListener("click", () => {
    if (player)
      player.remove();
    player = window.RufflePlayer.newest().createPlayer();
    player.style.cssText = "position: fixed; left: 0; top: 0; width: 100vw; height: 100vh";
    document.body.appendChild(player);
    player.ruffle().load({
      url: movies[next], autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
      contextMenu: "off", menu: false, letterbox: "on", scale: "showAll",
      warnOnUnsupportedContent: false, showSwfDownload: false, allowFullscreen: false,
      openUrlMode: "deny", logLevel: "error",
    });
    next = 1 - next;
  });
  document.title = "ready";
</script>
</body></html>
)HTML";

QString FileUrl(const QString& path) {
    return QUrl::fromLocalFile(QDir(path).absolutePath()).toString(QUrl::FullyEncoded);
}

}  // namespace

int main(int argc, char** argv) {
    // What any Qt WebEngine program needs here: no sandbox as root, shared
    // graphics contexts for the widgets.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool window = args.size() == 4 && args[1] == QLatin1String("window");
    const bool ruffle = args.size() == 7 && args[1] == QLatin1String("ruffle");
    const bool page = args.size() == 5 && args[1] == QLatin1String("page");
    if (!window && !ruffle && !page) {
        std::fprintf(stderr,
                     "usage: bench_bare_page window WIDTH HEIGHT\n"
                     "       bench_bare_page page WIDTH HEIGHT URL\n"
                     "       bench_bare_page ruffle WIDTH HEIGHT RUFFLE_FOLDER MOVIE_A MOVIE_B\n");
        return 2;
    }

    QWebEngineView view;
    view.resize(args[2].toInt(), args[3].toInt());
    view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view.settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    if (window) {
        view.setWindowTitle(QStringLiteral("bare-window"));
        view.setHtml(QString::fromLatin1(kWindowPage));
    } else if (page) {
        view.setWindowTitle(QStringLiteral("bare-page"));
        view.load(QUrl(args[4]));
    } else {
        view.setWindowTitle(QStringLiteral("bare-ruffle"));
        QObject::connect(&view, &QWebEngineView::titleChanged, &view, [&view](const QString& t) {
            view.setWindowTitle(QStringLiteral("bare-ruffle ") + t);
        });
        // Ruffle loads its parts from beside its script: the page is a file.
        QString page = QString::fromLatin1(kRufflePage);
        page.replace(QStringLiteral("RUFFLE/"), FileUrl(args[4]) + '/');
        page.replace(QStringLiteral("MOVIES"),
                     QStringLiteral("\"%1\", \"%2\"").arg(FileUrl(args[5]), FileUrl(args[6])));
        const QString path = QDir::temp().filePath(QStringLiteral("bare-ruffle.html"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0)
            return 1;
        file.close();
        view.load(QUrl::fromLocalFile(path));
    }
    view.show();
    return app.exec();
}
