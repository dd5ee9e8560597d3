/*
 * Sets up a scratch folder holding a renamed copy of the program, and starts that copy on the X
 * display. The folder also gets the skin packages, an optional catalogue, a cache setting and INI
 * files that point the program's servers at 127.0.0.1. The constructor must lay out the folder
 * before Start runs the copy, because the copy runs with that folder as its working directory.
 * Xdotool and VisibleWindows let tests query the windows the copy maps.
 */
#include "ProcessSupport.h"

#include "ShellTestSupport.h"

#include <QProcessEnvironment>

namespace shelltest {

QString Xdotool(const QStringList& arguments) {
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), arguments);
    // Waits at most five seconds, then returns whatever xdotool has written so far, which may be
    // empty.
    xdo.waitForFinished(5000);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

QString VisibleWindows(qint64 pid, const char* title) {
    return Xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                    QString::fromLatin1(title)});
}

ProgramFolder::ProgramFolder(const std::string& name, std::optional<std::string> catalogueSource) {
    const auto& dir = m_dir.Path();
    const std::filesystem::path program = std::filesystem::path(LALORA_EXECUTABLE).parent_path();
    m_executable = dir / name;
    std::filesystem::copy_file(LALORA_EXECUTABLE, m_executable);
    // The skin folder is linked, not copied, so the copy finds it beside itself. If the build has
    // none, the folder goes without.
    if (std::filesystem::exists(program / "Themes"))
        std::filesystem::create_directory_symlink(program / "Themes", dir / "Themes");
    if (catalogueSource)
        BuildCatalogue(*catalogueSource, dir / "VantriBB.dat");
    std::filesystem::create_directory(dir / "cache");
    testsupport::WriteFile(dir / "Vantri.ini",
                           "[VIEDO]\r\nViedoPath=" + (dir / "cache").string() + "\r\n");
    const std::string server = "http://127.0.0.1:" + std::to_string(SHELL_TEST_PORT);
    testsupport::WriteFile(dir / "Lalora.ini",
                           "[Lalora]\nWebSite=" + server + "\nWebServer=" + server + "\n");
}

std::unique_ptr<QProcess> ProgramFolder::Start(const QString& logRules) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forces the X11 platform so the copy's windows show up to xdotool.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!logRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(m_dir.Path().string()));
    process->start(QString::fromStdString(m_executable.string()), {});
    // A failed start is not reported here; the caller gets the QProcess and can check its state.
    process->waitForStarted(5000);
    return process;
}

}  // namespace shelltest
