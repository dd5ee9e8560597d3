// The real program in a desktop session, seen from outside, on private X
// displays with the demo content server: a start and a title played say
// nothing on the terminal; the end of the session (SIGTERM) and Ctrl+C
// (SIGINT) end it with its exit steps, so a fetch under way leaves no partial
// file; and with an instance on each of two displays, the updater's
// acknowledgement ends only the instance of its own display.
#include "EndToEndSupport.h"

#include "platform/Gbk.h"
#include "res/Strings.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Tree 1021 after 听儿歌: the open class 经典儿歌, then its titles.
constexpr int kSongRows = 15;
constexpr int kTwinkleRow = 1;
const std::string kTwinkle = "小星星";  // GBK, as the catalogue holds it

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = MissingTools({"Xvfb", "xdotool"});
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        logs = std::make_unique<Shots>(QStringLiteral("lalora-session"));
        ASSERT_FALSE(logs->Folder().isEmpty());
        std::printf("logs: %s\n", qPrintable(logs->Folder()));
        std::fflush(stdout);
        ASSERT_TRUE(display.Start()) << "no virtual X server";
        screen = std::make_unique<Screen>();
        ASSERT_TRUE(screen->Open());
    }

    void TearDown() override {
        for (auto& program : programs)
            program->KillAll();
        server.reset();
        screen.reset();
    }

    // The demo server at `rateKiB` KiB/s (0: as fast as it goes) and a
    // program folder that uses it.
    void Serve(int rateKiB) {
        server = std::make_unique<ContentServer>();
        ASSERT_TRUE(server->Start(DemoTitles(), rateKiB, scratch.Path() / "feedback.txt",
                                  Log("contentserver.log")));
        copy = std::make_unique<ProgramCopy>(scratch.Path(), server->Base());
    }

    fs::path Log(const std::string& name) const {
        return fs::path(logs->Folder().toStdString()) / name;
    }

    // What a user's start has: the copy's folders and this display, and no
    // logging rules unless `rules` gives some.
    QStringList Environment(const QString& rules = {}) const {
        QProcessEnvironment environment;
        for (const QString& line : copy->Environment())
            environment.insert(line.section('=', 0, 0), line.section('=', 1));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        environment.insert(QStringLiteral("DISPLAY"), display.Name());
        return environment.toStringList();
    }

    Program& Start(const std::string& name, const QStringList& environment) {
        programs.push_back(std::make_unique<Program>());
        Program& program = *programs.back();
        EXPECT_TRUE(program.Start(QString::fromStdString((copy->Folder() / "lalora").string()), {},
                                  copy->Folder(), environment, Log(name + ".stderr"),
                                  Log(name + ".stdout")));
        return program;
    }

    std::string Said(const std::string& name) const {
        return testsupport::ReadFile(Log(name + ".stderr")) +
               testsupport::ReadFile(Log(name + ".stdout"));
    }

    // Waits for the main window, then shows the song tree and picks 小星星.
    ::testing::AssertionResult ChooseTwinkle(const Program& program) {
        unsigned long window = 0;
        if (!testsupport::WaitFor(
                [&] { return (window = screen->FindWindow(program.Pid(), kMainTitle)) != 0; }, 30s))
            return ::testing::AssertionFailure() << "no main window";
        const MainLayout layout(screen->Geometry(window));
        if (!testsupport::WaitFor([&] { return ShownTreeRows(*screen, layout, 10) >= 5; }, 20s))
            return ::testing::AssertionFailure() << "the home tree stays empty";
        const int rows = std::min(kSongRows, layout.WholeTreeRows());
        if (ShowCategory(*screen, layout, layout.CategorySongs(), rows, 10s) != rows)
            return ::testing::AssertionFailure() << "the song tree does not show";
        Click(layout.TreeRow(kTwinkleRow));
        return ::testing::AssertionSuccess();
    }

    // Ends `program` as the session's end or Ctrl+C would and waits for it.
    ::testing::AssertionResult EndsCleanlyOn(Program& program, int signal) {
        ::kill(static_cast<pid_t>(program.Pid()), signal);
        if (!program.WaitForExit(20s))
            return ::testing::AssertionFailure() << "still running after signal " << signal;
        if (!program.NormalExit() || program.ExitCode() != 0)
            return ::testing::AssertionFailure()
                   << "ended by the signal itself (exit code " << program.ExitCode() << ")";
        if (!testsupport::WaitFor([&] { return program.Family().empty(); }, 15s))
            return ::testing::AssertionFailure()
                   << program.Family().size() << " of its processes still run";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<Shots> logs;
    testsupport::ScratchDir scratch;
    VirtualDisplay display;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<ProgramCopy> copy;
    std::vector<std::unique_ptr<Program>> programs;
};

}  // namespace

// A newcomer starts it from a terminal and plays a title: the terminal stays
// empty, and so it does when the program ends. A logging rule still opens the
// program's traces.
TEST_F(SessionTest, AStartAndATitlePlayedSayNothing) {
    Serve(0);
    Program& program = Start("quiet", Environment());
    ASSERT_TRUE(ChooseTwinkle(program)) << Said("quiet");
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(copy->CacheFile(kTwinkle)); }, 30s))
        << "the title never arrived";
    const MainLayout layout(screen->Geometry(screen->FindWindow(program.Pid(), kMainTitle)));
    std::vector<double> thumbs;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const double thumb = SeekThumb(*screen, layout);
            if (thumb >= 0 && (thumbs.empty() || thumb > thumbs.back()))
                thumbs.push_back(thumb);
            return thumbs.size() > 3;
        },
        20s))
        << "the title does not play";
    EXPECT_TRUE(EndsCleanlyOn(program, SIGTERM));
    EXPECT_EQ(Said("quiet"), "");

    // Asked for, the traces are there.
    Program& traced = Start("traced", Environment(QStringLiteral("lalora.signals.info=true")));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return screen->FindWindow(traced.Pid(), kMainTitle) != 0; }, 30s));
    EXPECT_TRUE(EndsCleanlyOn(traced, SIGTERM));
    EXPECT_NE(Said("traced").find("asked to end by signal 15"), std::string::npos)
        << Said("traced");
}

// Logout (SIGTERM) and Ctrl+C (SIGINT) in the middle of a slow fetch: the
// program runs its exit steps, the fetch takes its partial file away, and
// every process it started ends.
TEST_F(SessionTest, EndedFromOutsideItLeavesNoPartialFile) {
    Serve(2);  // KiB/s: a demo title takes half a minute or more
    const std::pair<const char*, int> requests[] = {{"sigterm", SIGTERM}, {"sigint", SIGINT}};
    for (const auto& [name, signal] : requests) {
        SCOPED_TRACE(name);
        Program& program = Start(name, Environment(QStringLiteral("lalora.*.info=true")));
        ASSERT_TRUE(ChooseTwinkle(program)) << Said(name);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return fs::exists(copy->CacheFile(kTwinkle, ".tmp")); }, 30s))
            << "no fetch started" << Said(name);
        EXPECT_TRUE(EndsCleanlyOn(program, signal)) << Said(name);
        EXPECT_FALSE(fs::exists(copy->CacheFile(kTwinkle, ".tmp"))) << "the partial file stays";
        EXPECT_FALSE(fs::exists(copy->CacheFile(kTwinkle))) << "a partial title was kept";
    }
}

// One instance on each of two displays of one user: the updater on the second
// display acknowledges, and only the second instance ends.
TEST_F(SessionTest, TheAcknowledgementEndsOnlyTheInstanceOfItsDisplay) {
    Serve(0);
    VirtualDisplay second;
    const QString first = display.Name();
    const auto environmentOn = [&](const QString& name) {
        QStringList environment = Environment(QStringLiteral("lalora.*.info=true"));
        environment.replaceInStrings(QRegularExpression(QStringLiteral("^DISPLAY=.*")),
                                     QStringLiteral("DISPLAY=") + name);
        return environment;
    };
    // Sends `text` with the copy-data tool as the updater of display `name` would.
    const auto send = [&](const QString& name, const char* text) {
        QProcess tool;
        tool.setEnvironment(environmentOn(name));
        tool.start(QStringLiteral(LALORA_COPYDATA), {QStringLiteral("lalora"), text});
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    };
    Program& onFirst = Start("first", environmentOn(first));
    ASSERT_TRUE(testsupport::WaitFor([&] { return send(first, "hello"); }, 30s))
        << "the first instance never listened" << Said("first");
    ASSERT_TRUE(second.Start()) << "no second X server";
    Program& onSecond = Start("second", environmentOn(second.Name()));
    ASSERT_TRUE(testsupport::WaitFor([&] { return send(second.Name(), "hello"); }, 30s))
        << "the second instance never listened" << Said("second");
    EXPECT_TRUE(onFirst.Running());
    EXPECT_TRUE(onSecond.Running()) << "one instance per display";

    ASSERT_TRUE(send(second.Name(), "Pondel is ok!"));
    EXPECT_TRUE(onSecond.WaitForExit(20s)) << "the acknowledged instance runs on";
    EXPECT_EQ(onSecond.ExitCode(), 0);
    EXPECT_TRUE(onFirst.Running()) << "the instance of the other display ended";
    EXPECT_TRUE(send(first, "hello")) << "the other display's instance stopped listening";

    ASSERT_TRUE(send(first, "Pondel is ok!"));
    EXPECT_TRUE(onFirst.WaitForExit(20s));
    EXPECT_EQ(onFirst.ExitCode(), 0);
}

// What a screen reader meets over the desktop's accessibility bus (AT-SPI): the
// main window's and the player's picture-only buttons by their names, and no
// control without one.
TEST_F(SessionTest, OverTheAccessibilityBusEveryControlHasAName) {
    const QString missing =
        MissingTools({"dbus-run-session", "/usr/bin/python3", "/usr/libexec/at-spi-bus-launcher"});
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    Serve(0);
    QStringList arguments = {QStringLiteral("--"), QStringLiteral("/usr/bin/python3"),
                             QStringLiteral(LALORA_SOURCE_DIR "/tests/e2e/atspi_names.py"),
                             QString::fromStdString((copy->Folder() / "lalora").string())};
    for (const char* name :
         {res::kNameClose, res::kNameMaximize, res::kNameMinimize, res::kNameMenu,
          res::kNameFeedback, res::kNameSkin, res::kNameFavourite, res::kNamePlay, res::kNamePause,
          res::kNameStop, res::kNameFullScreen})
        arguments << platform::GbkToQString(name);
    QProcess check;
    check.setEnvironment(Environment());
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("dbus-run-session"), arguments);
    ASSERT_TRUE(check.waitForFinished(150000)) << "the check over AT-SPI did not end";
    const QString report = QString::fromUtf8(check.readAll());
    std::printf("%s", qPrintable(report));
    if (check.exitCode() == 77)
        GTEST_SKIP() << "no accessibility bus here: " << report.toStdString();
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << report.toStdString();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
