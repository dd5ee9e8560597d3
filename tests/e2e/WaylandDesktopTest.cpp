// The real program on a Wayland desktop: a headless weston with XWayland, the
// session announcing Wayland (XDG_SESSION_TYPE, WAYLAND_DISPLAY) and Qt's
// Wayland platform installed. The program runs through XWayland as an X11
// client, so what it does on X11 holds there: one instance (a second start
// raises the first and ends), the window placed in the middle of the screen,
// the tray icon docked in a notification area (trayer on the XWayland
// display). No input is sent: a headless weston has no pointer, and XWayland
// (22.1) ends on the first XTest event without one. Skipped only where weston
// cannot start.
#include "EndToEndSupport.h"

#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A headless weston with XWayland in a runtime folder of its own. While it
// runs, this process's DISPLAY names its XWayland display.
class Weston {
public:
    explicit Weston(const fs::path& runtime) : m_runtime(runtime) {}
    ~Weston() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        if (m_hadDisplay)
            qputenv("DISPLAY", m_previousDisplay);
        else
            qunsetenv("DISPLAY");
    }

    // Starts it; empty when it runs, else why not.
    std::string Start(const fs::path& log) {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            return "weston is not installed";
        fs::create_directories(m_runtime);
        ::chmod(m_runtime.c_str(), 0700);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(m_runtime.string()));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QString::fromStdString(log.string()));
        m_process.setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(
            QStringLiteral("weston"),
            {"--backend=headless-backend.so", "--xwayland", "--idle-time=0",
             "--socket=" + QString::fromLatin1(kSocket), "--width=1280", "--height=800"});
        if (!m_process.waitForStarted(5000))
            return "weston did not start";
        // It names the X display its XWayland listens on.
        const QRegularExpression listening(QStringLiteral("listening on display (:\\d+)"));
        QRegularExpressionMatch match;
        testsupport::WaitFor(
            [&] {
                match = listening.match(QString::fromStdString(testsupport::ReadFile(log)));
                return match.hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            20s);
        if (!match.hasMatch())
            return "weston with XWayland did not come up: " + testsupport::ReadFile(log);
        m_display = match.captured(1);
        m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        m_previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display.toLatin1());
        return {};
    }

    QString WaylandSocket() const { return QString::fromStdString((m_runtime / kSocket).string()); }

private:
    static constexpr const char* kSocket = "lalora-test-wayland";
    fs::path m_runtime;
    QProcess m_process;
    QString m_display;
    QByteArray m_previousDisplay;
    bool m_hadDisplay = false;
};

class WaylandDesktopTest : public ProgramTest {
protected:
    void SetUp() override {
        Prepare({"trayer", "xdotool"}, "lalora-wayland");
        if (!Ready())
            return;
        weston = std::make_unique<Weston>(scratch.Path() / "weston-run");
        if (const std::string why = weston->Start(Log("weston.log")); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
        StartServer(0);
    }

    void TearDown() override {
        ProgramTest::TearDown();
        weston.reset();
    }

    // The program as a Wayland session starts it: no platform chosen.
    bool StartProgram(Program& which, const char* log) const {
        QStringList environment = copy->Environment();
        environment.removeIf([](const QString& v) { return v.startsWith("QT_QPA_PLATFORM="); });
        environment << "XDG_SESSION_TYPE=wayland"
                    << "WAYLAND_DISPLAY=" + weston->WaylandSocket();
        return which.Start(QString::fromStdString((copy->Folder() / "lalora").string()), {},
                           copy->Folder(), environment, Log(log));
    }

    std::unique_ptr<Weston> weston;
};

}  // namespace

TEST_F(WaylandDesktopTest, RunsThroughXWaylandAsOneInstanceWithItsWindowPlacedAndItsTrayIcon) {
    ASSERT_NO_FATAL_FAILURE(StartNotificationArea());
    ASSERT_TRUE(StartProgram(program, "program.log"));

    // An X11 window: the program is an XWayland client, not a Wayland one.
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindow() != 0; }, 30s))
        << "no main window on the XWayland display" << ProgramLog();
    // In the middle of the screen, once the window manager has placed it.
    QRect placed;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            placed = screen->Geometry(MainWindow());
            return (placed.center() - screen->Bounds().center()).manhattanLength() <= 60;
        },
        10s))
        << "placed at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
        << placed.height();
    Shot("started");

    // The tray icon, docked.
    unsigned long icon = 0;
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return (icon = x->DockedIconOf(program.Pid())) != 0; }, 20s))
        << "the tray icon is not in the notification area" << ProgramLog();
    Shot("docked");

    // A second start raises the first and ends; the first stays the only one.
    Program second;
    ASSERT_TRUE(StartProgram(second, "second-start.log"));
    ASSERT_TRUE(second.WaitForExit(30s)) << "the second start runs on beside the first";
    EXPECT_TRUE(second.NormalExit());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_TRUE(program.Running());
    EXPECT_NE(MainWindow(), 0u);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
