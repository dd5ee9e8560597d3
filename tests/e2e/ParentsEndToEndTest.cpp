// The parents' time in the real program, driven from outside on a private X
// display as a parent and a child meet it: the corner "家长中心" opened from the
// frame menu, the code set on its keypad, a day's rules set on its 时间 page by
// real clicks and keys; then, with the program's clocks moved on by libfaketime,
// the one-minute warning over a playing title, the title finishing in the grace,
// the time's-up screen over the content area that a tree click does not lift,
// the lock button, the code and "+5"; a restart after the allowed window that
// opens on the bedtime screen; a rest break that pauses the title and plays it
// on. libfaketime moves the realtime, monotonic and boot clocks of the program's
// own process together (its browser engine's helpers keep the real time), so
// the program sees the time pass as it does while a child plays. What the
// program shows is read off the screen; its log is a second witness.
#include "EndToEndSupport.h"

#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Narrow texts here are GBK; window names are UTF-8.
const QByteArray kCornerTitle = QString::fromUtf16(u"家长中心").toUtf8();
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr const char* kCode = "2468";
// Tree 1021 after 听儿歌: the class 经典儿歌 open, 小星星 its first title.
constexpr int kSongRows = 15;
constexpr int kTwinkleRow = 1;
constexpr int kSecondSongRow = 2;

// The program's clocks, ahead of the real ones by what a file says. The file
// is read on every reading of a clock, so rewriting it moves them all at once.
class FakeTime {
public:
    explicit FakeTime(const fs::path& file) : m_file(file) {}
    void SetOffset(qint64 seconds) {
        m_offset = seconds;
        testsupport::WriteFile(m_file, (seconds >= 0 ? "+" : "") + std::to_string(seconds) + "\n");
    }
    void Advance(qint64 seconds) { SetOffset(m_offset + seconds); }
    // The program's environment with the fake clocks for its own process only.
    QStringList Environment(QStringList environment) const {
        environment << QStringLiteral("LD_PRELOAD=%1").arg(kFakeTimeLibrary)
                    << QStringLiteral("FAKETIME_TIMESTAMP_FILE=%1")
                           .arg(QString::fromStdString(m_file.string()))
                    << QStringLiteral("FAKETIME_NO_CACHE=1") << QStringLiteral("TZ=UTC");
        return environment;
    }
    // The offset that makes the program's wall clock read `local` (UTC).
    static qint64 OffsetTo(const QDateTime& local) {
        return QDateTime::currentDateTimeUtc().secsTo(local);
    }

private:
    fs::path m_file;
    qint64 m_offset = 0;
};

class ParentsEndToEndTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!fs::exists(kFakeTimeLibrary))
            GTEST_SKIP() << "needs libfaketime (" << kFakeTimeLibrary << ")";
        Begin({.tools = {"Xvfb", "xdotool"},
               .folder = "lalora-parents-e2e",
               .notificationArea = false});
        fakeTime = std::make_unique<FakeTime>(scratch.Path() / "faketime");
    }

    bool LogSays(const std::string& text) const {
        return testsupport::ReadFile(programLog).find(text) != std::string::npos;
    }

    // Starts the program with its clocks at `offset` seconds from the real ones.
    void Start(qint64 offset, const std::string& logName) {
        fakeTime->SetOffset(offset);
        programLog = Log(logName);
        ASSERT_TRUE(program.Start(QString::fromStdString((copy->Folder() / "lalora").string()), {},
                                  copy->Folder(), fakeTime->Environment(copy->Environment()),
                                  programLog));
        ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindow() != 0; }, 30s))
            << "no main window" << ProgramLog();
        layout = std::make_unique<MainLayout>(screen->Geometry(MainWindow()));
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return ShownTreeRows(*screen, *layout, 10) >= 5; }, 20s))
            << "the home tree stays empty" << ProgramLog();
    }

    unsigned long Corner() const {
        return screen->FindWindow(program.Pid(), kCornerTitle.constData());
    }

    // The frame menu's "家长中心", the second item after "设置".
    void OpenCornerFromTheFrameMenu() {
        const std::vector<unsigned long> before = screen->WindowsOf(program.Pid());
        Click(layout->TemplateControl(453, 0, 20, 14));
        unsigned long menu = 0;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                for (unsigned long window : screen->WindowsOf(program.Pid()))
                    if (std::find(before.begin(), before.end(), window) == before.end())
                        menu = window;
                return menu != 0;
            },
            10s))
            << "no frame menu" << ProgramLog();
        Shot("frame-menu");
        // The menu's rows are about 24 pixels high under a few of its frame.
        const QRect items = screen->Geometry(menu);
        Click(QPoint(items.center().x(), items.top() + 40));
        const bool found = testsupport::WaitFor([&] { return Corner() != 0; }, 10s);
        ASSERT_TRUE(found) << "no corner" << ProgramLog();
    }

    // Types the code on the keyboard, ended by Enter, into `window`.
    void TypeCode(unsigned long window) {
        Focus(window);
        QString keys;
        for (const char* digit = kCode; *digit; ++digit)
            keys += QChar::fromLatin1(*digit) + QStringLiteral(" ");
        Key(keys + QStringLiteral("Return"));
    }

    // The title playing: the seek bar's thumb runs on.
    bool Playing(std::chrono::milliseconds timeout = 20s) {
        double first = -1;
        return testsupport::WaitFor(
            [&] {
                const double thumb = SeekThumb(*screen, *layout);
                if (thumb < 0)
                    return false;
                if (first < 0)
                    first = thumb;
                return thumb > first;
            },
            timeout);
    }

    // 听儿歌, then 小星星 until it plays; the pointer out of the way.
    void PlayTwinkle() {
        const int rows = std::min(kSongRows, layout->WholeTreeRows());
        ASSERT_EQ(ShowCategory(*screen, *layout, layout->CategorySongs(), rows, 10s), rows);
        Click(layout->TreeRow(kTwinkleRow));
        ASSERT_TRUE(Playing(30s)) << "the title does not play" << ProgramLog();
        ParkPointer();
    }

    // A screen stands over the content area: the picture there stands still
    // and `looks` right (the day sky of time's up shows none of the title's
    // night; bedtime's sky, with no title started, is night).
    bool ContentCovered(const std::function<bool(const QImage&)>& looks,
                        std::chrono::milliseconds timeout = 20s) {
        QImage last;
        int stillFor = 0;
        return testsupport::WaitFor(
            [&] {
                const QImage now = screen->Grab(layout->PlayerPanel());
                const bool still = !last.isNull() && now == last;
                stillFor = still ? stillFor + 1 : 0;
                last = now;
                return looks(now) && stillFor >= 3;
            },
            timeout);
    }
    static bool DaySky(const QImage& image) { return NightSkyShare(image) < 0.02; }
    static bool NightSky(const QImage& image) { return NightSkyShare(image) > 0.3; }

    // The lock button at the screen's lower right, the code, then the choice
    // the parent presses: one of the big buttons stacked in the window's middle.
    void UnlockAndChoose(int choice) {
        const QRect content = layout->PlayerPanel();
        const std::size_t before = screen->WindowsOf(program.Pid()).size();
        Click(QPoint(content.right() - 10 - 22, content.bottom() - 10 - 22));
        unsigned long unlock = 0;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return screen->WindowsOf(program.Pid()).size() > before && (unlock = Corner()) != 0;
            },
            10s))
            << "the lock button opened nothing" << ProgramLog();
        Shot("unlock-keypad");
        TypeCode(unlock);
        // The choices are the four lowest bands (the window's own top may make
        // another); they are taken once two readings in a row agree, so the
        // click does not land on a page still being laid out.
        std::vector<QRect> buttons;
        std::vector<QRect> previous;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                const QRect window = screen->Geometry(unlock);
                previous = std::exchange(buttons, BigButtons(window));
                return KeypadKeys(window).empty() && buttons.size() >= 4 && buttons == previous;
            },
            10s))
            << "no choices after the code; " << buttons.size() << " buttons seen";
        Shot("unlock-choices");
        Click(buttons[buttons.size() - 4 + static_cast<std::size_t>(choice)].center());
        ASSERT_TRUE(testsupport::WaitFor([&] { return Corner() == 0; }, 10s))
            << "the unlock window stays";
    }

    // Stretches along a line of the screen (a column when `vertical`) that
    // stand out of the background the line ends with and are `min`…`max`
    // pixels long: the big buttons of the keypad and of the parent's choices.
    std::vector<std::pair<int, int>> Bands(QPoint from, int length, bool vertical, int min,
                                           int max) const {
        const QImage line =
            screen->Grab(vertical ? QRect(from, QSize(1, length)) : QRect(from, QSize(length, 1)));
        const auto at = [&](int i) { return vertical ? line.pixel(0, i) : line.pixel(i, 0); };
        const QRgb background = at(length - 5);
        const auto differs = [&](int i) {
            const QRgb p = at(i);
            return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                       std::abs(qBlue(p) - qBlue(background)) >
                   12;
        };
        std::vector<std::pair<int, int>> bands;
        int start = -1;
        for (int i = 0; i <= length; ++i) {
            const bool in = i < length && differs(i);
            if (in && start < 0)
                start = i;
            if (!in && start >= 0) {
                if (i - start >= min && i - start <= max)
                    bands.emplace_back(start, i);
                start = -1;
            }
        }
        return bands;
    }

    // The big buttons stacked down the middle of `window`.
    std::vector<QRect> BigButtons(const QRect& window) const {
        std::vector<QRect> buttons;
        for (const auto& [top, bottom] :
             Bands(QPoint(window.center().x(), window.top()), window.height(), true, 40, 120))
            buttons.emplace_back(window.left() + window.width() / 4, window.top() + top,
                                 window.width() / 2, bottom - top);
        return buttons;
    }

    // The keypad's keys in `window`: 1–9 in three rows, then 清除 0 退格, then 确定
    // (its centre), found on screen; empty while no keypad shows.
    std::vector<QPoint> KeypadKeys(const QRect& window) const {
        const std::vector<QRect> rows = BigButtons(window);
        if (rows.size() < 5)
            return {};
        const auto columns =
            Bands(QPoint(window.left(), rows[0].center().y()), window.width(), false, 40, 160);
        if (columns.size() != 3)
            return {};
        std::vector<QPoint> keys;
        for (std::size_t row = 0; row < 4; ++row)
            for (const auto& [left, right] : columns)
                keys.emplace_back(window.left() + (left + right) / 2, rows[row].center().y());
        keys.push_back(rows[4].center());
        return keys;
    }

    // Presses the code's digits and 确定 on the keypad in `window`.
    ::testing::AssertionResult ClickCode(unsigned long window) {
        std::vector<QPoint> keys;
        if (!testsupport::WaitFor(
                [&] { return !(keys = KeypadKeys(screen->Geometry(window))).empty(); }, 10s))
            return ::testing::AssertionFailure() << "no keypad to be seen";
        for (const char* digit = kCode; *digit; ++digit) {
            const int d = *digit - '0';
            Click(keys[d == 0 ? 10 : static_cast<std::size_t>(d - 1)]);
        }
        Click(keys.back());
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<FakeTime> fakeTime;
    std::unique_ptr<MainLayout> layout;
};

}  // namespace

TEST_F(ParentsEndToEndTest, RulesSetInTheCornerEndTheDayBetweenTitlesAndRestTheEyes) {
    // The program's day: tomorrow (UTC) from 10:00; the allowed window 07:00–20:00.
    const QDate day = QDate::currentDate().addDays(1);
    ASSERT_NO_FATAL_FAILURE(
        Start(FakeTime::OffsetTo(QDateTime(day, QTime(10, 0), QTimeZone::utc())), "first-run.log"));
    Shot("started");

    // The corner from the frame menu; the code set on its keypad, twice.
    ASSERT_NO_FATAL_FAILURE(OpenCornerFromTheFrameMenu());
    Shot("corner-keypad");
    ASSERT_TRUE(ClickCode(Corner()));
    TypeCode(Corner());
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return KeypadKeys(screen->Geometry(Corner())).empty(); }, 10s))
        << "the keypad stays";
    Shot("corner-pages");

    // 时间, today's rules: a budget of 10 minutes (the least there is), the
    // allowed window (07:00–20:00 as it stands), a grace of 1 minute, a rest of
    // 1 minute every 15. The corner is 620 × 560 and lays its rows out alike
    // every time: its check boxes' labels and fields are clicked where they stand.
    const QPoint corner = screen->Geometry(Corner()).topLeft();
    Click(corner + QPoint(60, 86));
    Key(QStringLiteral("Tab ctrl+a 1 0"));
    Click(corner + QPoint(60, 115));
    Click(corner + QPoint(297, 144));
    Key(QStringLiteral("ctrl+a 1"));
    Click(corner + QPoint(60, 173));
    Key(QStringLiteral("Tab ctrl+a 1 5 Tab ctrl+a 1"));
    ParkPointer();
    Shot("corner-time-page");
    Focus(Corner());
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Corner() == 0; }, 10s)) << "the corner stays";

    // 小星星 plays; nine minutes later (on the program's clocks) one is left:
    // the warning picture comes over the content area's corner, the title plays on.
    ASSERT_NO_FATAL_FAILURE(PlayTwinkle());
    Shot("playing");
    const QRect content = layout->PlayerPanel();
    const int side = std::min(content.width(), content.height()) * 3 / 10;
    const QRect notice(content.right() - side - 12, content.top() + 12, side, side);
    EXPECT_GT(NightSkyShare(screen->Grab(notice)), 0.3)
        << "the title's sky is not where the notice comes";
    fakeTime->Advance(540);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return NightSkyShare(screen->Grab(notice)) < 0.1; }, 10s))
        << "no warning picture" << ProgramLog();
    Shot("warning");
    EXPECT_TRUE(testsupport::WaitFor([&] { return LogSays("time state: 1 minute left"); }, 5s));
    EXPECT_TRUE(Playing()) << "the title stopped at the warning";

    // The minute runs out while it plays: it goes on in the grace, and when
    // it ends the time's-up screen covers the content area.
    fakeTime->Advance(60);
    EXPECT_TRUE(testsupport::WaitFor([&] { return LogSays("time state: in the grace"); }, 10s))
        << ProgramLog();
    EXPECT_TRUE(Playing()) << "the title stopped at the end of the budget";
    Shot("in-the-grace");
    ASSERT_TRUE(ContentCovered(DaySky, 90s)) << "no time's-up screen" << ProgramLog();
    EXPECT_TRUE(LogSays("time state: time is up"));
    Shot("times-up");

    // A tree click starts nothing: the title comes, but the screen stays.
    Click(layout->TreeRow(kSecondSongRow));
    EXPECT_TRUE(testsupport::WaitFor([&] { return LogSays("a title was not started"); }, 30s))
        << ProgramLog();
    EXPECT_TRUE(ContentCovered(DaySky)) << "the screen went away";
    Shot("times-up-tree-click");

    // The lock button, the code, "+5": the screen goes and a title plays again.
    ASSERT_NO_FATAL_FAILURE(UnlockAndChoose(0));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return NightSkyShare(screen->Grab(layout->MovieArea())) > 0.3; }, 10s))
        << "the screen stays";
    Click(layout->TreeRow(kTwinkleRow));
    EXPECT_TRUE(Playing(30s)) << "no title plays after +5" << ProgramLog();
    ParkPointer();
    Shot("after-plus-five");
    ::kill(static_cast<pid_t>(program.Pid()), SIGTERM);
    ASSERT_TRUE(program.WaitForExit(30s)) << "the program did not end" << ProgramLog();
    program.KillAll();

    // 21:00 the same day, after the allowed window: the bedtime screen from the start.
    ASSERT_NO_FATAL_FAILURE(Start(
        FakeTime::OffsetTo(QDateTime(day, QTime(21, 0), QTimeZone::utc())), "second-run.log"));
    ASSERT_TRUE(ContentCovered(NightSky)) << "no bedtime screen" << ProgramLog();
    EXPECT_TRUE(LogSays("time state: bedtime"));
    Shot("bedtime");

    // The rest of the day for the child; after 15 minutes of play the rest
    // screen pauses the title, and the title plays on after the rest.
    ASSERT_NO_FATAL_FAILURE(UnlockAndChoose(3));
    ASSERT_NO_FATAL_FAILURE(PlayTwinkle());
    const QImage title = screen->Grab(layout->MovieArea());
    fakeTime->Advance(900);
    EXPECT_TRUE(testsupport::WaitFor([&] { return LogSays("time state: resting"); }, 10s))
        << ProgramLog();
    EXPECT_TRUE(ContentCovered(
        [&](const QImage& image) {
            return shelltest::Likeness(image.copy(QRect(QPoint(5, 5), title.size())), title) < 0.5;
        },
        5s))
        << "no rest screen over the title";
    Shot("rest");
    // Half the rest later its ring has run on.
    const QImage restStart = screen->Grab(layout->PlayerPanel());
    fakeTime->Advance(30);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return shelltest::Likeness(screen->Grab(layout->PlayerPanel()), restStart) < 0.999; },
        10s))
        << "the rest's ring stands still";
    Shot("rest-half");
    fakeTime->Advance(30);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return LogSays("time state: no rules") || LogSays("time state: counting"); }, 10s));
    EXPECT_TRUE(Playing()) << "the title did not play on after the rest" << ProgramLog();
    Shot("after-rest");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
