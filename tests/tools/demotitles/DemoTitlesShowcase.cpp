// Writes a contact sheet of the demo titles as Ruffle plays them (two moments
// of each) and prints where; not part of the test run.
//   demotitles_showcase [OUT-FOLDER] [NAME ...]   (UTF-8 names or paths; all titles by default)
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// A page with nothing but Ruffle playing one movie (Ruffle wants http).
QString PageFor(int port, int movie) {
    // Every address points at the local server on `port`. The movie is addressed by its index in
    // `movies`, which the /movie handler resolves.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString ruffle = base + QStringLiteral("/ruffle/ruffle.js");
    const QString url = base + QStringLiteral("/movie/%1.swf").arg(movie);
    return QStringLiteral(
               "<html><body style='margin:0;background:#000'><script src='%1'></script>"
               "<script>window.RufflePlayer.config={autoplay:'on',unmuteOverlay:'hidden',"
               "splashScreen:false,letterbox:'on'};"
               "const p=window.RufflePlayer.newest().createPlayer();"
               "p.style.width='550px';p.style.height='400px';document.body.appendChild(p);"
               "p.load({url:'%2'});</script></body></html>")
        .arg(ruffle, url);
}

// WaitFor is given a condition that never holds, so it returns only when the time is up.
void Pause(int milliseconds) {
    testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(milliseconds));
}

}  // namespace

int main(int argc, char** argv) {
    // When run as root, the web engine is started without its sandbox and without the GPU.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/lalora-demotitles");
    QDir().mkpath(folder);

    const std::filesystem::path titles = LALORA_DEMO_WWW "/zarave/fla";
    std::vector<std::filesystem::path> movies;
    // Arguments after the output folder name titles. One containing a slash is used as a path as
    // given. Otherwise the name is converted to GBK and used as a file name in the titles folder.
    for (int i = 2; i < argc; ++i) {
        const std::string name = platform::Utf8ToGbk(argv[i]);
        movies.push_back(name.find('/') != std::string::npos ? std::filesystem::path(argv[i])
                                                             : titles / (name + ".swf"));
    }
    // With no names given, every file in the titles folder is used, sorted so the sheet's order is
    // stable. The program's Rerad.dll is appended last and served as a movie too.
    if (movies.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(titles))
            movies.push_back(entry.path());
        std::sort(movies.begin(), movies.end());
        movies.push_back(LALORA_PROGRAM_DIR "/Rerad.dll");
    }

    httplib::Server server;
    server.set_mount_point("/ruffle", LALORA_PROGRAM_DIR "/ruffle");
    server.Get(R"(/movie/(\d+)\.swf)", [&](const httplib::Request& req, httplib::Response& res) {
        // The pattern admits only digits, and an index past the end of `movies` leaves the
        // response empty.
        const auto index = static_cast<std::size_t>(std::stoul(req.matches[1]));
        if (index < movies.size())
            res.set_content(testsupport::ReadFile(movies[index]), "application/x-shockwave-flash");
    });
    // The system picks a free loopback port, so runs never need a fixed one.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    constexpr int kW = 275, kH = 200, kColumns = 4;
    QWebEngineView view;
    view.resize(550, 400);
    view.show();

    // Two shots per movie, four cells per row, rounded up. For 9 movies that is 18 cells and (18 +
    // 3) / 4 = 5 rows.
    const int rows = (static_cast<int>(movies.size()) * 2 + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kW, rows * kH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int cell = 0;
    for (std::size_t m = 0; m < movies.size(); ++m) {
        bool loaded = false;
        // The handler is connected anew for each movie and disconnected after the load. An older
        // lambda holds a reference to an earlier iteration's `loaded`, so it must never fire
        // again.
        QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                         [&loaded](bool) { loaded = true; });
        // The base address gives the inline page the server's origin, so its script and movie
        // requests go to the same http origin.
        view.setHtml(PageFor(port, static_cast<int>(m)),
                     QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        // If the load does not finish within ten seconds, the shots are still taken.
        testsupport::WaitFor([&] { return loaded; }, std::chrono::seconds(10));
        QObject::disconnect(&view, &QWebEngineView::loadFinished, nullptr, nullptr);
        // The pauses add up: the two shots land about 2.5 s and 5.5 s after the load.
        for (const int wait : {2500, 3000}) {
            Pause(wait);
            // Each 550 x 400 grab is halved into a 275 x 200 cell. Cells fill row by row: cell 5
            // lands in column 1 of row 1, at (275, 200).
            const QImage shot = view.grab().toImage().scaled(kW, kH);
            painter.drawImage((cell % kColumns) * kW, (cell / kColumns) * kH, shot);
            ++cell;
        }
    }
    // The painter must be ended before the sheet is saved. The server is stopped and its thread
    // joined before the program returns.
    painter.end();
    server.stop();
    serving.join();
    sheet.save(folder + QStringLiteral("/titles.png"));
    std::printf("%s/titles.png\n", folder.toLocal8Bit().constData());
    return 0;
}
