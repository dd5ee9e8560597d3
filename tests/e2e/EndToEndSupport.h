#pragma once
// The real program on a private X display, seen and driven only from outside,
// as a user would: a virtual X server of its own, the demo content server, a
// private copy of the program folder with its own user folders, the main
// window's controls found by the known layout, measures read off the screen's
// pixels, and the fixture every end-to-end test starts from. Shared by the
// end-to-end tests and the figures programs.
#include "tests/support/DesktopSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

typedef struct _XDisplay Display;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The main window's X name.
inline constexpr const char* kMainTitle = "Lalora-Vantri";

double MillisecondsSince(Clock::time_point start);

// Whether the tools a desktop run needs are installed; else what is missing.
QString MissingTools(const QStringList& tools);

// An X server (Xvfb) of our own on a display number it picks itself. While it
// runs, this process's DISPLAY names it, so that everything started from here
// (and every X connection opened here) uses it.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Start(int width = 1280, int height = 1024);
    const QString& Name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
    QByteArray m_previousDisplay;
    bool m_hadDisplay = false;
};

// A desktop as users have one, on this process's display: a window manager
// (openbox), a taskbar with its notification area (tint2) and a compositor
// (xcompmgr). They end with it.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    static QStringList Tools() { return {"openbox", "tint2", "xcompmgr"}; }
    // Starts them and waits until the window manager runs and the taskbar's
    // notification area is there; `logs` is the folder for their output.
    bool Start(const fs::path& logs);

private:
    bool Launch(const QString& program, const QStringList& arguments, const fs::path& log);
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The demo content server (link list, pages, titles) on a free loopback port.
class ContentServer {
public:
    ContentServer() = default;
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // `rateKiB`: title transfer rate in KiB/s, 0 for as fast as it goes. Its
    // requests are logged to `log`.
    bool Start(const fs::path& titles, int rateKiB, const fs::path& feedbackFile,
               const fs::path& log);
    // "http://127.0.0.1:<port>"
    const std::string& Base() const { return m_base; }

private:
    QProcess m_process;
    std::string m_base;
};

// The demo titles' folder on the server (titles under their GBK names).
fs::path DemoTitles();
// A demo title's file on the server, by its name (GBK).
fs::path DemoTitle(const std::string& gbkName);

// A running copy of the program in a session of its own, so that it and every
// process it starts (the browser engine's) can be found and ended together.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Standard error goes to `errorLog`, standard output to `outputLog` (to
    // nowhere without one).
    bool Start(const QString& executable, const QStringList& arguments, const fs::path& folder,
               const QStringList& environment, const fs::path& errorLog,
               const fs::path& outputLog = {});
    qint64 Pid() const { return m_pid; }
    Clock::time_point Started() const { return m_started; }
    bool Running() const;
    // Waits for the process itself to end.
    bool WaitForExit(std::chrono::milliseconds timeout);
    int ExitCode() const { return m_process.exitCode(); }
    bool NormalExit() const { return m_process.exitStatus() == QProcess::NormalExit; }
    // The process and everything it started that still runs.
    std::vector<int> Family() const;
    // Proportional set size (KiB) summed over Family().
    long long PssKb() const;
    // Ends the process and all it started; waits until they are gone.
    void KillAll();

private:
    QProcess m_process;
    qint64 m_pid = 0;
    Clock::time_point m_started;
};

// A private program folder: the built executable, its skins, the player
// files and the placeholder, a fresh catalogue built from the demo's source
// with its pages on `serverBase`, Lalora.ini pointing at the server, Vantri.ini
// at a cache folder of its own, and user folders (home, XDG folders, a
// temporary folder) that belong to this run alone.
class ProgramCopy {
public:
    // `extraCatalogueLines`: more source lines for the catalogue (UTF-8).
    explicit ProgramCopy(const fs::path& root, const std::string& serverBase,
                         const std::string& extraCatalogueLines = {});
    const fs::path& Folder() const { return m_folder; }
    const fs::path& Cache() const { return m_cache; }
    const fs::path& Temp() const { return m_temp; }
    fs::path Catalogue() const { return m_folder / "VantriBB.dat"; }
    fs::path Placeholder() const { return m_folder / "Rerad.dll"; }
    // A title's cache file, by its name (GBK).
    fs::path CacheFile(const std::string& gbkName, const char* extension = ".swf") const;
    // What the program sees of the world: its X display, its user folders.
    QStringList Environment() const;
    bool Start(Program& program, const fs::path& errorLog) const;

private:
    fs::path m_folder, m_cache, m_home, m_temp;
};

// The catalogue's rows as the catalogue tool prints them (UTF-8): the title
// names of one view ("V_Rezodi_Favorites", "V_Rezodi_Played").
QStringList CatalogueNames(const fs::path& catalogue, const char* view);

// The X display as another program sees it, beyond what the shell tests'
// XView tells: windows by process and name, stacking, pixels of any part.
class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Open() const { return m_display != nullptr; }
    // A window manager runs (it announces itself on the root window).
    bool HasWindowManager() const;
    // A viewable top-level window of process `pid` whose name is exactly
    // `name` (UTF-8); 0 when there is none.
    unsigned long FindWindow(qint64 pid, const char* name) const;
    // Viewable top-level windows of process `pid`.
    std::vector<unsigned long> WindowsOf(qint64 pid) const;
    // The window's place on the screen (0x0 when it is gone).
    QRect Geometry(unsigned long window) const;
    // Whether `window` is the highest viewable top-level window covering `point`.
    bool OnTop(unsigned long window, QPoint point) const;
    // The screen's pixels in `rect` (screen coordinates).
    QImage Grab(const QRect& rect) const;
    QImage GrabAll() const;
    QRect Bounds() const;

    // A plain window of "another program" over the whole screen.
    unsigned long Cover(unsigned int rgb);
    void Uncover();

private:
    Display* m_display = nullptr;
    unsigned long m_cover = 0;
};

// Sends input through the X server's own input path (XTest), as xdotool does.
void Click(QPoint screenPoint, int button = 1);
void DoubleClick(QPoint screenPoint);
void MoveMouse(QPoint screenPoint);
void Key(const QString& keys);
void Focus(unsigned long window);

// Where the main window's controls are, in screen coordinates, from the
// window's place and the templates' layout (dialog units scaled by the
// template font, and the pixel layout the window and the player panel use).
class MainLayout {
public:
    explicit MainLayout(QRect window);
    QRect Window() const { return m_window; }
    // The centre of a control of template 103, by its rectangle in dialog units.
    QPoint TemplateControl(int x, int y, int cx, int cy) const {
        return TemplateRect(x, y, cx, cy).center();
    }
    // A control of template 103 by its rectangle in dialog units, in screen coordinates.
    QRect TemplateRect(int x, int y, int cx, int cy) const;
    QPoint CategoryHome() const { return TemplateControl(4, 17, 40, 41); }
    QPoint CategorySongs() const { return TemplateControl(43, 17, 40, 41); }
    QPoint Tab(int index) const;  // 0 最新推荐, 1 宝宝爱看, 2 宝宝看过
    QRect Tree() const;
    QPoint TreeRow(int row) const;
    // Row `row` of the tree without its scroll bar and marker column.
    QRect TreeRowText(int row) const;
    // How many rows the tree shows whole: a class with more titles scrolls.
    int WholeTreeRows() const;
    QRect ProgressBar() const;
    QRect PlayerPanel() const;
    QRect MovieArea() const;
    QRect SeekBar() const;
    QRect StatusLine() const;
    // 0 favourite, 1 play, 2 pause, 3 stop, 4 full screen.
    QPoint PlayerButton(int index) const;

    static constexpr int kTreeRowHeight = 28;

private:
    QRect Client(int x, int y, int cx, int cy) const;
    QRect m_window;
    int m_unitX;
    int m_unitY;
};

// Pixel measures.
// Pixels darker than a tree row's background: its text.
QImage InkMask(const QImage& image);
// How many pixels of an image are ink.
int InkCount(const QImage& image);
// Overlap of the ink of two images of one size (0…1; two blank images: 0).
double InkLikeness(const QImage& a, const QImage& b);
// Rows of the tree (from the top) that show an item; −1 while the tree is
// not painted.
int ShownTreeRows(const Screen& screen, const MainLayout& layout, int maxRows);
// Clicks a category and waits until the tree shows `rows` rows under a caption
// row other than the one before (the tree it replaces may show as many rows).
// Returns the rows last seen, or −1 while the tree is not painted.
int ShowCategory(const Screen& screen, const MainLayout& layout, QPoint category, int rows,
                 std::chrono::milliseconds timeout);
// Where the seek bar's thumb is, as a share of the bar (0…1); −1 when there is
// no thumb to see.
double SeekThumb(const Screen& screen, const MainLayout& layout);
// How much of the progress bar is filled (0…1); −1 when it is not shown.
double ProgressFill(const Screen& screen, const MainLayout& layout);
// The share of an image's pixels that show the night sky of the demo's
// "小星星" (deep blue).
double NightSkyShare(const QImage& image);

// Screenshots of a run, numbered in the order they are taken.
class Shots {
public:
    explicit Shots(const QString& prefix);
    const QString& Folder() const { return m_folder; }
    QString Take(const Screen& screen, const QString& name);

private:
    QString m_folder;
    int m_count = 0;
};

// What an end-to-end test has around the real program: a folder for its
// screenshots and logs (printed), a scratch folder, the screen and X views on
// its display, maybe a notification area, the content server, the program
// folder's copy and the program; on failure a screenshot, and at the end
// everything it started ended in the reverse order.
class ProgramTest : public ::testing::Test {
protected:
    struct Surroundings {
        // The test is skipped unless these are installed.
        QStringList tools;
        // The start of the screenshots' folder's name.
        const char* folder = "lalora-e2e";
        // trayer takes the notification area.
        bool notificationArea = true;
        // The content server's title rate in KiB/s, 0 for as fast as it goes.
        int rateKiB = 0;
    };

    // All of it on a virtual X server of its own.
    void Begin(const Surroundings& surroundings);
    // The parts, for a test that brings its own display.
    void Prepare(const QStringList& tools, const char* folder);
    // On this process's display, which may take a while to let clients in
    // (XWayland starts with its first one).
    void OpenScreen();
    void StartNotificationArea();
    void StartServer(int rateKiB);
    // Set-up may go on: nothing skipped it, nothing fatal failed.
    static bool Ready() { return !IsSkipped() && !HasFatalFailure(); }

    void TearDown() override;

    fs::path Log(const std::string& name) const;
    std::string ProgramLog() const { return "; the program's log: " + programLog.string(); }
    void Shot(const char* name);
    // The main window now: Qt gives it a new X window when the first web view
    // comes into it.
    unsigned long MainWindow() const { return screen->FindWindow(program.Pid(), kMainTitle); }
    // Somewhere the pointer leaves every control alone (no hover marks).
    void ParkPointer() const { MoveMouse(screen->Bounds().bottomLeft() + QPoint(5, -5)); }

    std::unique_ptr<Shots> shots;
    testsupport::ScratchDir scratch;
    VirtualDisplay display;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<shelltest::XView> x;
    std::unique_ptr<shelltest::NotificationArea> area;
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<ProgramCopy> copy;
    Program program;
    // Where the program's standard error goes: "program.log" unless the test
    // starts it with another.
    fs::path programLog;
};

}  // namespace e2e
