// Real program processes on the X display (DISPLAY): the single-instance
// mark and lock, and the start-up's end on a missing catalogue. Windows are
// observed and answered with xdotool.
#include "tests/support/ProcessSupport.h"

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace shelltest;

namespace {

constexpr const char* kMainTitle = "Lalora-Vantri";
constexpr const char* kBoxTitle = "Vantri.Lalora";

// Each test names its copies apart, so that tests running side by side never
// see each other's instance marks.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
    }

    static ::testing::AssertionResult WaitForWindow(QProcess& process, const char* title,
                                                    bool visible = true) {
        const qint64 pid = process.processId();
        if (testsupport::WaitFor([&] { return VisibleWindows(pid, title).isEmpty() != visible; },
                                 std::chrono::seconds(20)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << title << (visible ? " never shown" : " never hidden") << "; process state "
               << process.state() << ", exit code " << process.exitCode() << ", output "
               << process.readAllStandardError().toStdString();
    }

    // Presses Return in the program's box until the box goes (a key that
    // comes before the box is ready for it is lost). The key goes through the
    // server's own input (XTest): a press sent to a window directly can leave
    // the server taking the key as held, and its repeats then answer the next
    // program's boxes.
    static ::testing::AssertionResult AnswerBox(QProcess& process) {
        const qint64 pid = process.processId();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QString box = VisibleWindows(pid, kBoxTitle);
            if (box.isEmpty())
                return ::testing::AssertionSuccess();
            Xdotool({"windowfocus", "--sync", box});
            Xdotool({"key", "Return"});
            if (testsupport::WaitFor([&] { return VisibleWindows(pid, kBoxTitle).isEmpty(); },
                                     std::chrono::seconds(3)))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the box stays";
    }

    // Kills the program and waits until the X server has taken its windows
    // away, so that the next start cannot find a dead instance's mark.
    static void Stop(QProcess& process) {
        const qint64 pid = process.processId();
        process.kill();
        process.waitForFinished(5000);
        EXPECT_TRUE(testsupport::WaitFor(
            [pid] {
                return Xdotool({"search", "--pid", QString::number(pid)}).isEmpty();
            },
            std::chrono::seconds(10)));
    }
};

}  // namespace

TEST_F(ProcessTest, SecondStartBringsBackTheFirstWindowAndEnds) {
    ProgramFolder folder("lalora-raise");
    auto first = folder.Start();
    ASSERT_TRUE(WaitForWindow(*first, kMainTitle));

    const QString window = VisibleWindows(first->processId(), kMainTitle);
    Xdotool({"windowunmap", "--sync", window});
    ASSERT_TRUE(WaitForWindow(*first, kMainTitle, false));

    auto second = folder.Start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitForWindow(*first, kMainTitle));
    EXPECT_EQ(first->state(), QProcess::Running);
    Stop(*first);
}

TEST_F(ProcessTest, CopiesUnderOtherNamesDoNotSeeEachOther) {
    ProgramFolder one("lalora-one");
    ProgramFolder other("lalora-other");
    auto first = one.Start();
    ASSERT_TRUE(WaitForWindow(*first, kMainTitle));
    auto second = other.Start();
    EXPECT_TRUE(WaitForWindow(*second, kMainTitle));
    EXPECT_EQ(second->state(), QProcess::Running);
    Stop(*second);
    Stop(*first);
}

TEST_F(ProcessTest, MissingCatalogueShowsCode1002AndEndsWithoutMainWindow) {
    ProgramFolder folder("lalora-nodata", std::nullopt);
    auto program = folder.Start();
    ASSERT_TRUE(WaitForWindow(*program, kBoxTitle));
    EXPECT_TRUE(VisibleWindows(program->processId(), kMainTitle).isEmpty());
    EXPECT_TRUE(AnswerBox(*program));
    EXPECT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program->exitCode(), 0);  // a failed start says so
    if (program->state() != QProcess::NotRunning)
        Stop(*program);
}

// Started a moment apart, before either has a window: one runs, the other
// ends by itself.
TEST_F(ProcessTest, TwoStartsAtOnceGiveOneInstance) {
    ProgramFolder folder("lalora-twice");
    auto first = folder.Start();
    auto second = folder.Start();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return first->state() == QProcess::NotRunning ||
                   second->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30)))
        << "both starts kept running";
    QProcess& ended = first->state() == QProcess::NotRunning ? *first : *second;
    QProcess& running = &ended == first.get() ? *second : *first;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_TRUE(WaitForWindow(running, kMainTitle));
    EXPECT_EQ(running.state(), QProcess::Running);
    Stop(running);
}

// The first start stops at its CODE:1001 box, before its window exists: a
// second start waits for that window instead of starting on (it would show a
// box of its own and stay), then brings it forward and ends.
TEST_F(ProcessTest, ASecondStartWaitsForTheStartingFirstAndBringsItForward) {
    ProgramFolder folder("lalora-early");
    std::filesystem::remove(folder.Path() / "Vantri.ini");
    auto first = folder.Start(QStringLiteral("lalora.*.info=true"));
    ASSERT_TRUE(WaitForWindow(*first, kBoxTitle));
    auto second = folder.Start(QStringLiteral("lalora.*.info=true"));
    QByteArray trace;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            trace += second->readAllStandardError();
            return trace.contains("waiting for its window") ||
                   second->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(20)));
    ASSERT_EQ(second->state(), QProcess::Running)
        << "the second start did not wait; it ended with " << second->exitCode() << " status "
        << second->exitStatus() << " error " << second->error() << " "
        << second->errorString().toStdString() << ": " << trace.toStdString() << "; the first says "
        << first->readAllStandardError().toStdString();
    EXPECT_TRUE(VisibleWindows(second->processId(), kBoxTitle).isEmpty());

    EXPECT_TRUE(AnswerBox(*first));
    EXPECT_TRUE(WaitForWindow(*first, kMainTitle));
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    Stop(*first);
}
