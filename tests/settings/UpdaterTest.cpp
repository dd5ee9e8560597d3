// The updater hand-off: its command lines as a stand-in "Pondel.exe" on PATH
// receives them, the acknowledgement rule, and the copy-data channel fed by
// the sending tool, by floods, by bad frames and by another user.
#include "OtherUser.h"

#include "settings/Updater.h"

#include "platform/CopyDataChannel.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::WaitFor;

namespace {

// PATH with a folder in front (or only that folder), for one test.
class PathGuard {
public:
    // Puts front and a colon in front of the old PATH, or, when only is set, makes front the whole
    // PATH. An unset PATH is remembered as empty.
    explicit PathGuard(const std::filesystem::path& front, bool only = false) {
        const char* old = std::getenv("PATH");
        m_old = old ? old : "";
        ::setenv("PATH", (front.string() + (only ? "" : ":" + m_old)).c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Splits on LF with no trailing empty element: "a\nb\n" gives {a, b}, "a\n\nb" gives {a, "", b}, a
// text without LF is one line, and "" gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(Updater, AStandInOnPathReceivesBothCommandLines) {
    testsupport::ScratchDir bin;
    const auto out = bin.Path() / "received";
    // The script is found by searching PATH, so its name must match the one UpdaterCommandLine
    // uses.
    const auto updater = bin.Path() / "Pondel.exe";
    // Writes its arguments, one a line, then renames the file into place.
    testsupport::WriteFile(updater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() +
                                        ".part' && mv '" + out.string() + ".part' '" +
                                        out.string() + "'\n");
    ::chmod(updater.c_str(), 0755);
    PathGuard path(bin.Path());

    const std::string self = platform::ExecutableBaseName();
    // Both command lines are the updater's name followed by the program's base name, and the
    // online variant adds -n.
    EXPECT_EQ(settings::UpdaterCommandLine(false), "Pondel.exe " + self);
    EXPECT_EQ(settings::UpdaterCommandLine(true), "Pondel.exe " + self + " -n");

    for (bool onlineUpgrade : {false, true}) {
        std::filesystem::remove(out);
        settings::StartUpdater(onlineUpgrade);
        // The test polls for out instead of reading right after StartUpdater. Because the script
        // writes to .part and then renames, out appears only once it is complete.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); })) << onlineUpgrade;
        const std::vector<std::string> expected =
            onlineUpgrade ? std::vector<std::string>{self, "-n"} : std::vector<std::string>{self};
        // One line per argument shows that the program's name and -n arrive as separate arguments,
        // not as one joined string.
        EXPECT_EQ(Lines(testsupport::ReadFile(out)), expected);
    }
}

// PATH holds only an empty folder, so the updater cannot be found: FindProgram gives "", WinExec
// reports failure, and StartUpdater must simply return.
TEST(Updater, AMissingUpdaterIsNoError) {
    testsupport::ScratchDir empty;
    PathGuard path(empty.Path(), true);
    EXPECT_EQ(platform::FindProgram("Pondel.exe"), "");
    EXPECT_FALSE(platform::WinExec("Pondel.exe lalora -n", 1));
    settings::StartUpdater(true);  // nothing happens, nothing is shown
}

// Whitespace separates words, double quotes group spaces and may give an empty word, and $ and ;
// stay literal because no shell reads them.
TEST(Updater, CommandLinesSplitWithoutAShell) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(platform::SplitCommandLine("Pondel.exe lalora -n"),
              (Words{"Pondel.exe", "lalora", "-n"}));
    EXPECT_EQ(platform::SplitCommandLine("  a\t\"b c\"  $HOME;x "), (Words{"a", "b c", "$HOME;x"}));
    EXPECT_EQ(platform::SplitCommandLine("a \"\" b"), (Words{"a", "", "b"}));
    EXPECT_EQ(platform::SplitCommandLine(""), Words{});
}

// At most cbData bytes are looked at, and they end at the first NUL. What remains must equal the
// thirteen characters exactly, case and spaces included. With cbData 18 the bytes after the NUL
// are ignored, and with 12 the '!' is cut off.
TEST(Updater, TheAcknowledgementIsExactlyPondelIsOk) {
    struct Case {
        std::string bytes;
        std::size_t cbData;
        bool acknowledged;
    };
    const std::string ok = "Pondel is ok!";
    const Case cases[] = {
        {ok, 13, true},
        {ok + '\0', 14, true},
        {ok + std::string("\0junk", 5), 18, true},  // text up to its NUL
        {ok, 12, false},                            // cut to cbData
        {"pondel is ok!", 13, false},
        {"Pondel is ok", 12, false},
        {"Pondel is ok!!", 14, false},
        {"Pondel is ok! ", 14, false},
        {" Pondel is ok!", 14, false},
        {"", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::IsUpdaterAcknowledgement(c.bytes.data(), c.cbData), c.acknowledged)
            << c.bytes << " / " << c.cbData;
    // A null pointer is refused, whatever size is claimed.
    EXPECT_FALSE(settings::IsUpdaterAcknowledgement(nullptr, 14));
    // The QByteArray form applies the same rule. This 14-byte array includes the terminating NUL.
    EXPECT_TRUE(settings::IsUpdaterAcknowledgement(QByteArray("Pondel is ok!", 14)));
}

// A channel under a name of its own, with every frame it delivered.
class ChannelTest : public ::testing::Test {
protected:
    // Each test listens under a name built from the process id and a counter, so parallel runs and
    // successive tests never share a channel. Every delivered frame is appended to frames.
    void SetUp() override {
        static std::atomic<int> counter{0};
        name = "copydata-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        ASSERT_TRUE(channel.Listen(name));
        QObject::connect(&channel, &platform::CopyDataChannel::CopyData,
                         [this](quint64 dwData, const QByteArray& data) {
                             frames.push_back({dwData, data});
                         });
    }

    struct Frame {
        quint64 dwData;
        QByteArray data;
    };

    // Sends a marker and waits for it: every frame sent before it has been
    // dealt with by then. Returns the frames that came before it.
    std::vector<Frame> Settle() {
        // The number grows with each Settle, so a marker from an earlier call cannot be taken for
        // this one.
        const QByteArray marker = "marker-" + QByteArray::number(++m_markers);
        auto arrived = [&] { return !frames.empty() && frames.back().data == marker; };
        // Starting one second in the past makes the first send happen at once, after which the
        // marker is resent at most every 200 ms.
        auto lastTry = std::chrono::steady_clock::now() - 1s;
        // Senders may be turned away for a while after a flood: try again now and then.
        EXPECT_TRUE(WaitFor([&] {
            if (!arrived() && std::chrono::steady_clock::now() - lastTry > 200ms) {
                lastTry = std::chrono::steady_clock::now();
                platform::SendCopyData(name, 0, marker.toStdString(),
                                       static_cast<std::uint32_t>(marker.size()));
            }
            return arrived();
        }));
        // If the wait timed out, the marker is absent and every recorded frame is returned.
        // Otherwise the marker itself is left out.
        std::vector<Frame> before(frames.begin(), frames.end() - (arrived() ? 1 : 0));
        // Cleared so that the next Settle sees only the frames that arrive after this one.
        frames.clear();
        return before;
    }

    // Runs the sending tool at LALORA_COPYDATA_TOOL. A run over ten seconds, or one that crashes,
    // gives -1; otherwise the result is the tool's exit code.
    int RunTool(const QStringList& arguments) {
        QProcess tool;
        tool.start(LALORA_COPYDATA_TOOL, arguments);
        if (!tool.waitForFinished(10000))
            return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    std::string name;
    platform::CopyDataChannel channel;
    std::vector<Frame> frames;

private:
    int m_markers = 0;
};

// The optional second argument is the byte count the frame claims. Without it, the text and its
// NUL are sent. A smaller count cuts the text, a larger one claims bytes that are never sent and
// the frame is dropped, and 0 delivers an empty frame.
TEST_F(ChannelTest, TheToolsVariantsArriveAsTheMessageWouldCopyThem) {
    struct Variant {
        QStringList arguments;
        std::optional<QByteArray> delivered;  // nothing: the frame is dropped
        bool acknowledged;
    };
    const QByteArray ok("Pondel is ok!");
    const Variant variants[] = {
        {{"Pondel is ok!"}, QByteArray(ok + '\0'), true},
        {{"Pondel is ok!", "14"}, QByteArray(ok + '\0'), true},
        {{"Pondel is ok!", "13"}, ok, true},
        {{"Pondel is ok!", "12"}, QByteArray("Pondel is ok"), false},
        {{"pondel is ok!"}, QByteArray("pondel is ok!", 14), false},
        {{"Pondel is ok"}, QByteArray("Pondel is ok", 13), false},
        {{"Pondel is ok!!"}, QByteArray("Pondel is ok!!", 15), false},
        {{"Pondel is ok!", "15"}, std::nullopt, false},  // claims a byte it never sends
        {{"Pondel is ok!", "4000000000"}, std::nullopt, false},
        {{"Pondel is ok!", "0"}, QByteArray(), false},
    };
    for (const Variant& v : variants) {
        // The tool exits 0 for every variant, even the ones the channel drops, so drops can only
        // be seen on the receiving side.
        EXPECT_EQ(RunTool(QStringList{QString::fromStdString(name)} + v.arguments), 0)
            << v.arguments.join(' ').toStdString();
        const std::vector<Frame> got = Settle();
        if (v.delivered) {
            ASSERT_EQ(got.size(), 1u) << v.arguments.join(' ').toStdString();
            EXPECT_EQ(got[0].data, *v.delivered);
            // Frames sent by the tool carry dwData 0.
            EXPECT_EQ(got[0].dwData, 0u);
            EXPECT_EQ(settings::IsUpdaterAcknowledgement(got[0].data), v.acknowledged);
        } else {
            EXPECT_TRUE(got.empty()) << v.arguments.join(' ').toStdString();
        }
    }
}

// Exit code 1 means no channel listens under that name. Exit code 2 means bad arguments: a
// negative or non-numeric count, or no text at all.
TEST_F(ChannelTest, TheToolFailsWithoutAChannelAndOnBadArguments) {
    EXPECT_EQ(RunTool({"no-such-program-listens", "Pondel is ok!"}), 1);
    EXPECT_EQ(RunTool({QString::fromStdString(name), "Pondel is ok!", "-1"}), 2);
    EXPECT_EQ(RunTool({QString::fromStdString(name), "Pondel is ok!", "x"}), 2);
    EXPECT_EQ(RunTool({QString::fromStdString(name)}), 2);
    // None of these runs reached the channel.
    EXPECT_TRUE(Settle().empty());
}

// A thread sends 400 frames as fast as it can. The channel must deliver at least one frame and
// fewer than all of them, stay within its per-second limit, and still pass the marker afterwards.
TEST_F(ChannelTest, AFloodIsBoundedAndTheChannelStaysUsable) {
    constexpr int kFrames = 400;
    std::atomic<bool> done{false};
    std::atomic<int> handedOver{0};
    const auto start = std::chrono::steady_clock::now();
    std::thread flood([&] {
        for (int i = 0; i < kFrames; ++i)
            if (platform::SendCopyData(name, 7, std::string("Pondel is ok!\0", 14), 14))
                ++handedOver;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }, 60s));
    flood.join();
    const std::vector<Frame> got = Settle();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(got.size(), 1u);
    EXPECT_LT(got.size(), static_cast<std::size_t>(kFrames));
    // seconds covers the flood and the Settle together, and the one extra second is slack for a
    // partial second at either end.
    EXPECT_LE(got.size(), static_cast<std::size_t>(platform::CopyDataChannel::kMaxFramesPerSecond *
                                                   (seconds + 1)));
    // Every frame that got through is intact: dwData 7 and the acknowledgement text.
    for (const Frame& f : got) {
        EXPECT_EQ(f.dwData, 7u);
        EXPECT_TRUE(settings::IsUpdaterAcknowledgement(f.data));
    }
}

// After each oversized frame, non-frame, or frame with more bytes than it claims, Settle shows
// that nothing was delivered and that the channel still answers.
TEST_F(ChannelTest, BadFramesAreDroppedAndAStalledSenderBlocksNoOne) {
    // A frame larger than the channel takes.
    std::string big(platform::kCopyDataMaxBytes + 1, 'x');
    platform::SendCopyData(name, 0, big, static_cast<std::uint32_t>(big.size()));
    EXPECT_TRUE(Settle().empty());

    // Not a frame at all; more bytes than the frame claims.
    for (const QByteArray& bytes : {QByteArray("GET / HTTP/1.0\r\n\r\n"),
                                    QByteArray("CPYD\0\0\0\0\0\0\0\0\x02\0\0\0abc", 19)}) {
        // A raw socket skips SendCopyData, so the bytes reach the channel exactly as written.
        QLocalSocket raw;
        raw.connectToServer(QString::fromStdString(channel.Path()));
        ASSERT_TRUE(raw.waitForConnected(5000));
        raw.write(bytes);
        raw.waitForBytesWritten(5000);
        raw.disconnectFromServer();
        EXPECT_TRUE(Settle().empty());
    }

    // A sender that stops half-way through its header keeps its connection
    // until the time-out, and others get through meanwhile.
    QLocalSocket stalled;
    stalled.connectToServer(QString::fromStdString(channel.Path()));
    ASSERT_TRUE(stalled.waitForConnected(5000));
    stalled.write("CPYD\x01", 5);
    stalled.waitForBytesWritten(5000);
    // Settle succeeds while stalled is still connected, which shows that the half-sent header
    // holds up no other sender.
    EXPECT_TRUE(Settle().empty());
    EXPECT_TRUE(WaitFor([&] { return stalled.state() == QLocalSocket::UnconnectedState; }))
        << "dropped after the time-out";
    EXPECT_TRUE(Settle().empty());
}

// Listen fails for a name that a live channel holds, and that channel keeps working.
TEST_F(ChannelTest, ASecondProgramCannotTakeTheNameAndAStaleSocketIsReplaced) {
    platform::CopyDataChannel second;
    EXPECT_FALSE(second.Listen(name));
    EXPECT_TRUE(Settle().empty()) << "the first one still answers";

    // A socket file left behind by a program that ended.
    const std::string staleName = name + "-stale";
    const std::string path = platform::CopyDataChannelPath(staleName);
    ASSERT_FALSE(path.empty());
    // Binds a socket at the channel's path and closes it without listening, which leaves a socket
    // file that nothing accepts on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));
    platform::CopyDataChannel replacing;
    // Listen succeeds over the leftover file, and a send to the name then goes through.
    EXPECT_TRUE(replacing.Listen(staleName));
    EXPECT_TRUE(platform::SendCopyData(staleName, 1, "x", 1));
}

// One instance runs per display: each has a channel of its own, and the tool
// started on one display reaches only the program of that display.
TEST_F(ChannelTest, EachDisplayHasAChannelOfItsOwn) {
    // Puts back DISPLAY, or its absence, when the test ends, even when an ASSERT returns early.
    struct DisplayGuard {
        std::optional<std::string> old;
        DisplayGuard() {
            if (const char* value = std::getenv("DISPLAY"))
                old = value;
        }
        ~DisplayGuard() { old ? ::setenv("DISPLAY", old->c_str(), 1) : ::unsetenv("DISPLAY"); }
    } guard;
    const char* displays[] = {":91", ":92.0"};
    // Both extra channels listen under the fixture's name, and only DISPLAY differs, so the two
    // paths must differ from each other and from the fixture's.
    platform::CopyDataChannel channels[2];
    std::vector<QByteArray> heard[2];
    for (int i = 0; i < 2; ++i) {
        ::setenv("DISPLAY", displays[i], 1);
        ASSERT_TRUE(channels[i].Listen(name)) << displays[i];
        EXPECT_NE(channels[i].Path(), channel.Path());
        QObject::connect(
            &channels[i], &platform::CopyDataChannel::CopyData,
            [&heard, i](quint64, const QByteArray& data) { heard[i].push_back(data); });
    }
    EXPECT_NE(channels[0].Path(), channels[1].Path());
    // QProcess passes this process's environment to the tool, so setting DISPLAY before each run
    // decides which channel the tool reaches.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(displays[i]);
        ::setenv("DISPLAY", displays[i], 1);
        // The text carries the display name, so a frame that reached the wrong channel would show
        // up in heard.
        const QByteArray text = QByteArray("Pondel is ok! ") + displays[i];
        EXPECT_EQ(RunTool({QString::fromStdString(name), QString::fromLatin1(text)}), 0);
        ASSERT_TRUE(WaitFor([&] { return !heard[i].empty(); }));
        // Exactly one frame: the text plus the NUL the tool adds when no count is given.
        EXPECT_EQ(heard[i], std::vector<QByteArray>{text + '\0'});
    }
    // Checked after both runs, so the second display's send did not also reach the first.
    EXPECT_EQ(heard[0].size(), 1u);
    // The display the test started on (the fixture's channel) heard neither.
    guard.old ? ::setenv("DISPLAY", guard.old->c_str(), 1) : ::unsetenv("DISPLAY");
    // DISPLAY is back at its starting value, so Settle's marker goes to the fixture's channel, and
    // an empty result shows that neither tool run reached it.
    EXPECT_TRUE(Settle().empty());
}

TEST_F(ChannelTest, AnotherUserIsTurnedAway) {
    if (!settingstest::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root to act as another user";
    // The send runs in a child as nobody. The send itself must report failure, so the child exits
    // 0 and nothing is delivered to the fixture's channel.
    const int result = settingstest::RunAsOtherUser([&] {
        return platform::SendCopyData(name, 0, std::string("Pondel is ok!\0", 14), 14) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Settle().empty());
}

}  // namespace
