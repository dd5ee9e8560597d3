/*
 * Supports end-to-end tests that drive the real program on a private X display, as separate
 * processes watched from outside. ProgramTest::Begin runs the steps in order: it checks the needed
 * tools and makes the screenshot folder, starts Xvfb (which sets DISPLAY for this process and
 * everything it starts), opens Screen and XView connections, optionally a notification area, then
 * the content server, whose base address goes into a fresh ProgramCopy. Screen reads windows and
 * pixels over Xlib, the input functions send real events through xdotool, and MainLayout turns the
 * main window's size into pixel places that the pixel measures read. Every started process gets a
 * parent-death signal, so none outlives the test.
 */
#include "EndToEndSupport.h"

#include "tests/support/DesktopSupport.h"
#include "tests/support/ProcessSupport.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/Gbk.h"

#include <QDateTime>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

// Installed as the process-wide Xlib error handler once a Screen connects. Returning 0 lets a
// request on a window that has just vanished fail quietly instead of going to Xlib's default
// handler, which ends the process.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // windows come and go while we look at them
}

// Waits without an event loop (the programs here are other processes).
bool Poll(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // The condition is checked before the deadline is, so a condition that already holds returns
    // true even with a zero timeout. After that it is checked every 5 ms.
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The fields of /proc/<pid>/stat that the family search needs. The session is compared with the
// program's pid, because the program is started with setsid and so leads a session of its own.
struct ProcessStat {
    int pid = 0;
    int parent = 0;
    int session = 0;
    char state = '?';
};

// Returns false when the process is gone (the file cannot be read) or a field does not parse. For
// "1234 (a b) S 1 1234 1234 …" the text after the last ')' plus two characters starts at "S",
// giving state S, parent 1 and session 1234. The last ')' is the one used, because the name may
// hold one too.
bool ReadStat(int pid, ProcessStat& stat) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
        return false;
    // The command name may hold blanks; the fields after it do not.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    // The process group comes between the parent and the session; it is read only to step past it.
    int group = 0;
    fields >> stat.state >> stat.parent >> group >> stat.session;
    stat.pid = pid;
    return static_cast<bool>(fields);
}

std::vector<ProcessStat> AllProcesses() {
    std::vector<ProcessStat> all;
    // Only the all-digit entries in /proc are processes. Zombies are left out, so a killed but
    // unreaped child does not count as alive, and a process that ends between the listing and the
    // read is dropped when ReadStat fails.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcessStat stat;
        if (ReadStat(std::stoi(name), stat) && stat.state != 'Z')
            all.push_back(stat);
    }
    return all;
}

// Reads the proportional set size, in kB, from smaps_rollup: a key is read, then the rest of its
// line is skipped (up to 64 KiB). The result is 0 when the file cannot be read or has no Pss line,
// so a process that is gone adds nothing.
long long PssOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

// In a started process before it runs: it ends when this process does, also
// when this one is killed or crashes.
void EndWithUs() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Rounds to the nearest value by adding half the denominator before dividing, and uses 64 bits so
// the product cannot overflow. For example, MulDiv(820, 4, 547) = (3280 + 273) / 547 = 6.
int MulDiv(int value, int numerator, int denominator) {
    return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) /
                            denominator);
}

// An integer weighted sum with the Rec. 601 weights per thousand, from 0 to 255. White gives 255,
// black gives 0.
int Luminance(QRgb p) {
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}

// Dark pixels count as text ink. Mid-grey (128) is ink, light grey (200) is not.
bool IsInk(QRgb p) {
    return Luminance(p) < 150;
}

}  // namespace

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Names every tool not found on PATH, joined by ", ". An empty result means all of them are there;
// Prepare skips the test otherwise.
QString MissingTools(const QStringList& tools) {
    QStringList missing;
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing.join(QStringLiteral(", "));
}

// --- VirtualDisplay

VirtualDisplay::~VirtualDisplay() {
    // Asks Xvfb to end, and kills it after 5 s. DISPLAY is restored only if Start chose a name, so
    // a value set before the test is given back to later code in this process.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    if (!m_name.isEmpty()) {
        if (m_hadDisplay)
            qputenv("DISPLAY", m_previousDisplay);
        else
            qunsetenv("DISPLAY");
    }
}

// With -displayfd 1, Xvfb picks a free display number itself and writes it to standard output, so
// parallel runs do not collide. The loop reads until a newline comes, the server exits, or 20 s
// pass.
bool VirtualDisplay::Start(int width, int height) {
    // The server writes the display number it chose to standard output.
    m_process.setChildProcessModifier(EndWithUs);
    m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                             QStringLiteral("%1x%2x24").arg(width).arg(height),
                                             "-nolisten", "tcp", "-noreset"});
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray out;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!out.contains('\n') && Clock::now() < deadline &&
           m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    // Output such as "99\n" gives the name ":99". Anything that is not a number returns false and
    // leaves DISPLAY untouched.
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_name = QStringLiteral(":%1").arg(number);
    // The old value is kept before DISPLAY is overwritten. Setting it in this process is what
    // points Screen, xdotool and every started program at the new server.
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_name.toLatin1());
    return true;
}

// --- DesktopSession

DesktopSession::~DesktopSession() {
    // The reverse order of starting.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        // Stopped in reverse order: tint2, then xcompmgr, and openbox last. Each gets 5 s after
        // terminate before it is killed.
        QProcess& process = **it;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

bool DesktopSession::Launch(const QString& program, const QStringList& arguments,
                            const fs::path& log) {
    // Standard output truncates the log and standard error appends to it, so both streams end up
    // in one file. The process is kept even when it failed to start, so the destructor still deals
    // with it.
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QString::fromStdString(log.string()));
    process->setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
    process->setChildProcessModifier(EndWithUs);
    process->start(program, arguments);
    const bool started = process->waitForStarted(5000);
    m_processes.push_back(std::move(process));
    return started;
}

// Uses connections of its own, closed on return. openbox comes first and counts as up once the
// root window carries the EWMH check property. Then the compositor and the taskbar start, and the
// session is done once some window owns the tray selection. On the first failure it returns false;
// the processes launched so far are stopped by the destructor.
bool DesktopSession::Start(const fs::path& logs) {
    const Screen screen;
    const shelltest::XView x;
    if (!screen.Open() || !x.Open() ||
        !Launch(QStringLiteral("openbox"), {"--sm-disable"}, logs / "openbox.log") ||
        !Poll([&] { return screen.HasWindowManager(); }, std::chrono::seconds(20)))
        return false;
    // The taskbar after the window manager, which manages it too.
    return Launch(QStringLiteral("xcompmgr"), {}, logs / "xcompmgr.log") &&
           Launch(QStringLiteral("tint2"), {"-c", "/etc/xdg/tint2/tint2rc"}, logs / "tint2.log") &&
           Poll([&] { return x.TrayOwner() != 0; }, std::chrono::seconds(20));
}

// --- ContentServer

ContentServer::~ContentServer() {
    // The same ending as the display's: terminate, then kill after 5 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

// Port 0 lets the server choose a free port; the address it actually listens on is read back from
// its log.
bool ContentServer::Start(const fs::path& titles, int rateKiB, const fs::path& feedbackFile,
                          const fs::path& log) {
    // Its log goes to a file: a pipe nobody reads would stop the server once
    // it is full.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Standard error is the log file that the poll below searches for the listening line.
    m_process.setStandardErrorFile(QString::fromStdString(log.string()));
    m_process.setChildProcessModifier(EndWithUs);
    m_process.start(
        QStringLiteral(LALORA_CONTENTSERVER),
        {"--port", "0", "--titles", QString::fromStdString(titles.string()), "--feedback",
         QString::fromStdString(feedbackFile.string()), "--rate", QString::number(rateKiB)});
    if (!m_process.waitForStarted(5000))
        return false;
    const std::string mark = "listening on http://127.0.0.1:";
    return Poll(
        [&] {
            const std::string text = testsupport::ReadFile(log);
            const auto at = text.find(mark);
            if (at == std::string::npos)
                return false;
            const auto end = text.find('/', at + mark.size());
            if (end == std::string::npos)
                return false;
            m_base = "http://127.0.0.1:" + text.substr(at + mark.size(), end - at - mark.size());
            return true;
        },
        std::chrono::seconds(10));
}

fs::path DemoTitles() {
    return fs::path(LALORA_DEMO_TITLES);
}

// gbkName is already GBK bytes, and the file name is those bytes plus ".swf".
fs::path DemoTitle(const std::string& gbkName) {
    // The server's folder holds the titles under their GBK names, byte for byte.
    return DemoTitles() / (gbkName + ".swf");
}

// --- Program

Program::~Program() {
    // Kills the program's whole family, including processes that left its group, not only the
    // direct child.
    KillAll();
}

// An empty outputLog discards standard output. In the child, setsid makes the program lead a new
// session and process group whose id is its pid; Family and KillAll depend on this. m_started is
// taken before start, so timings include the launch, and m_pid is set only once the start
// succeeds.
bool Program::Start(const QString& executable, const QStringList& arguments, const fs::path& folder,
                    const QStringList& environment, const fs::path& errorLog,
                    const fs::path& outputLog) {
    m_process.setEnvironment(environment);
    m_process.setWorkingDirectory(QString::fromStdString(folder.string()));
    m_process.setStandardOutputFile(outputLog.empty() ? QProcess::nullDevice()
                                                      : QString::fromStdString(outputLog.string()));
    m_process.setStandardErrorFile(QString::fromStdString(errorLog.string()));
    // A session of its own: the browser engine's processes stay in it.
    m_process.setChildProcessModifier([] {
        ::setsid();
        EndWithUs();
    });
    m_started = Clock::now();
    m_process.start(executable, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    m_pid = m_process.processId();
    return true;
}

// Asks /proc rather than QProcess, so a process that has exited but is not yet reaped (a zombie)
// counts as not running.
bool Program::Running() const {
    ProcessStat stat;
    return m_pid && ReadStat(static_cast<int>(m_pid), stat) && stat.state != 'Z';
}

// Returns true at once when QProcess already knows the process has ended.
bool Program::WaitForExit(std::chrono::milliseconds timeout) {
    return m_process.state() == QProcess::NotRunning ||
           m_process.waitForFinished(static_cast<int>(timeout.count()));
}

// Collects the program, every process in its session, and then, pass by pass, any process whose
// parent is already in the set. This catches descendants that started sessions of their own. The
// passes stop when one adds nothing; a grandchild is added on the pass after its parent. The pids
// come out in ascending order, from the set.
std::vector<int> Program::Family() const {
    if (!m_pid)
        return {};
    const std::vector<ProcessStat> all = AllProcesses();
    std::set<int> family;
    for (const ProcessStat& p : all)
        if (p.pid == m_pid || p.session == m_pid)
            family.insert(p.pid);
    // Anything that left the session but descends from a member.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessStat& p : all)
            if (family.count(p.parent) && family.insert(p.pid).second)
                grew = true;
    }
    return {family.begin(), family.end()};
}

// A sum over the family; processes that end during the count add 0.
long long Program::PssKb() const {
    long long total = 0;
    for (int pid : Family())
        total += PssOf(pid);
    return total;
}

// Does nothing if the program never started, or if it has ended and left no family. Each of up to
// three rounds signals the process group (the negative pid), then each family member found in
// /proc, since some may be in other groups. It then waits up to 2 s for the child and up to 5 s
// for the family to empty.
void Program::KillAll() {
    if (!m_pid || (m_process.state() == QProcess::NotRunning && Family().empty()))
        return;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::kill(-static_cast<pid_t>(m_pid), SIGKILL);
        for (int pid : Family())
            ::kill(pid, SIGKILL);
        // Lets QProcess reap its direct child and notice the end.
        m_process.waitForFinished(2000);
        if (Poll([&] { return Family().empty(); }, std::chrono::seconds(5)))
            break;
    }
}

// --- ProgramCopy

ProgramCopy::ProgramCopy(const fs::path& root, const std::string& serverBase,
                         const std::string& extraCatalogueLines)
    : m_folder(root / "program"),
      m_cache(root / "cache"),
      m_home(root / "home"),
      m_temp(root / "tmp") {
    // The program's folder holds a copy of the executable, symlinks to the large built folders,
    // and copied files. The cache, home, temp and run folders sit beside it under root.
    const fs::path built(LALORA_PROGRAM_DIR);
    for (const fs::path& folder : {m_folder, m_cache, m_home, m_temp, root / "run"})
        fs::create_directories(folder);
    // run becomes XDG_RUNTIME_DIR in Environment, and that folder is expected to be owner-only
    // (0700).
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::copy_file(LALORA_EXECUTABLE, m_folder / "lalora");
    fs::create_directory_symlink(built / "Themes", m_folder / "Themes");
    fs::create_directory_symlink(built / "ruffle", m_folder / "ruffle");
    fs::copy_file(built / "Rerad.dll", m_folder / "Rerad.dll");

    // A fresh catalogue from the demo's source, its cartoon pages on our server.
    std::string source = testsupport::ReadFile(fs::path(LALORA_SOURCE_DIR) / "demo/catalogue.txt");
    // Replaces every occurrence of the catalogue's host with the server's base. The next search
    // starts after the inserted text, so that text is never searched again.
    const std::string maker = "http://bb.lalora.example";
    for (auto at = source.find(maker); at != std::string::npos;
         at = source.find(maker, at + serverBase.size()))
        source.replace(at, maker.size(), serverBase);
    // Extra catalogue lines go after the demo source, separated by a newline, and the result is
    // built into the file at Catalogue().
    shelltest::BuildCatalogue(source + "\n" + extraCatalogueLines, Catalogue());

    // All three server settings point at the local content server.
    testsupport::WriteFile(m_folder / "Lalora.ini", "[Lalora]\nWebSite=" + serverBase +
                                                        "\nWebServer=" + serverBase +
                                                        "\nDownloadServer=" + serverBase + "\n");
    // Written with CRLF line endings, with the cache folder given as a GBK path.
    testsupport::WriteFile(m_folder / "Vantri.ini",
                           "[VIEDO]\r\nViedoPath=" + platform::GbkPath(m_cache) + "\r\n");
}

// Joins the GBK cache path, the name and the extension as one byte string before platform::FsPath
// turns it into a path.
fs::path ProgramCopy::CacheFile(const std::string& gbkName, const char* extension) const {
    // Cache files carry the title's name as UTF-8.
    return platform::FsPath(platform::GbkPath(m_cache) + "/" + gbkName + extension);
}

// Starts from this process's environment, which already carries DISPLAY from VirtualDisplay,
// forces Qt's xcb platform, and turns on the info and warning log categories. HOME, the XDG
// folders and TMPDIR point into the scratch root, so runs share no settings or caches.
// m_folder.parent_path() is that root.
QStringList ProgramCopy::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const fs::path& value) {
        environment.insert(QString::fromLatin1(name), QString::fromStdString(value.string()));
    };
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("lalora.*.info=true;lalora.*.warning=true"));
    set("HOME", m_home);
    set("XDG_CONFIG_HOME", m_home / ".config");
    set("XDG_DATA_HOME", m_home / ".local/share");
    set("XDG_CACHE_HOME", m_home / ".cache");
    set("XDG_RUNTIME_DIR", m_folder.parent_path() / "run");
    set("TMPDIR", m_temp);
    return environment.toStringList();
}

// Runs the copied executable with no arguments, from its own folder, with the scratch environment.
// The output log is left to its default.
bool ProgramCopy::Start(Program& program, const fs::path& errorLog) const {
    return program.Start(QString::fromStdString((m_folder / "lalora").string()), {}, m_folder,
                         Environment(), errorLog);
}

// Runs the catalogue tool's dump and returns an empty list if it does not finish within 20 s. A
// line starting with "== " opens a section. In the "== view <view>" section, the first line gives
// tab-separated column names, and the index of f_ProgramName is taken from it; the non-empty lines
// after that are rows. For example, the header "id\tf_ProgramName" gives column 1, and the row
// "7\tX" yields X.
QStringList CatalogueNames(const fs::path& catalogue, const char* view) {
    QProcess tool;
    tool.start(QStringLiteral(LALORA_CATALOGUE_TOOL),
               {"dump", QString::fromStdString(catalogue.string())});
    if (!tool.waitForFinished(20000))
        return {};
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    QStringList names;
    int column = -1;
    bool inView = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("== "))) {
            inView = line == QStringLiteral("== view ") + QLatin1String(view);
            column = -1;
        } else if (inView && column < 0) {
            column = line.split('\t').indexOf(QStringLiteral("f_ProgramName"));
        } else if (inView && !line.isEmpty()) {
            const QStringList cells = line.split('\t');
            if (column >= 0 && column < cells.size())
                names << cells[column];
        }
    }
    return names;
}

// --- Screen

Screen::Screen() {
    // Connects only when DISPLAY is set (XOpenDisplay with null reads it). The error handler it
    // installs applies to the whole process.
    if (std::getenv("DISPLAY"))
        m_display = XOpenDisplay(nullptr);
    if (m_display)
        XSetErrorHandler(IgnoreXErrors);
}

// A cover window is removed before the connection closes.
Screen::~Screen() {
    if (m_display) {
        Uncover();
        XCloseDisplay(m_display);
    }
}

// EWMH window managers set _NET_SUPPORTING_WM_CHECK on the root window to one window. Exactly one
// item there means one is running.
bool Screen::HasWindowManager() const {
    if (!m_display)
        return false;
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        data && items == 1;
    if (data)
        XFree(data);
    return found;
}

// Looks only two levels down from the root: a top-level window carrying our _NET_WM_PID (for
// example, one the manager has not framed), or a client inside a frame that carries WM_STATE and
// our pid. Unmapped windows are not viewable, so a minimised window drops out. The order is the
// root's stacking order, bottom first.
std::vector<unsigned long> Screen::WindowsOf(qint64 pid) const {
    std::vector<unsigned long> windows;
    if (!m_display)
        return windows;
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    const Atom stateAtom = XInternAtom(m_display, "WM_STATE", False);
    // Reads the first item of a 32-bit-format property. Xlib hands such data back as an array of
    // longs, which is why it is read as unsigned long.
    const auto property = [&](Window window, Atom name, Atom kind, unsigned long& value) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, window, name, 0, 1, False, kind, &type,
                                              &format, &items, &after, &data) == Success &&
                           data && items >= 1;
        if (found)
            value = *reinterpret_cast<unsigned long*>(data);
        if (data)
            XFree(data);
        return found;
    };
    const auto viewable = [&](Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) &&
               attributes.map_state == IsViewable;
    };
    const auto children = [&](Window parent) {
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(m_display, parent, &root, &up, &list, &count))
            result.assign(list, list + count);
        if (list)
            XFree(list);
        return result;
    };
    const auto ours = [&](Window window) {
        unsigned long owner = 0;
        return property(window, pidAtom, XA_CARDINAL, owner) && static_cast<qint64>(owner) == pid;
    };
    for (Window top : children(DefaultRootWindow(m_display))) {
        if (!viewable(top))
            continue;
        if (ours(top)) {
            windows.push_back(top);
            continue;
        }
        // A window manager puts each window it manages (marked with WM_STATE)
        // into a frame of its own.
        for (Window client : children(top)) {
            unsigned long state = 0;
            // The type of WM_STATE is the WM_STATE atom itself, hence the same atom twice.
            if (viewable(client) && property(client, stateAtom, stateAtom, state) && ours(client))
                windows.push_back(client);
        }
    }
    return windows;
}

// Returns the first of the pid's windows whose _NET_WM_NAME (UTF8_STRING, up to 256 32-bit units)
// matches name byte for byte, or 0. For 8-bit data, items is the byte count.
unsigned long Screen::FindWindow(qint64 pid, const char* name) const {
    const Atom utf8 = m_display ? XInternAtom(m_display, "UTF8_STRING", False) : 0;
    const Atom netName = m_display ? XInternAtom(m_display, "_NET_WM_NAME", False) : 0;
    for (unsigned long window : WindowsOf(pid)) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QByteArray title;
        if (XGetWindowProperty(m_display, window, netName, 0, 256, False, utf8, &type, &format,
                               &items, &after, &data) == Success &&
            data)
            title = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(items));
        if (data)
            XFree(data);
        if (title == name)
            return window;
    }
    return 0;
}

// The size comes from the window's attributes, and the position is translated to root coordinates,
// so a framed client gets its place on screen rather than its offset inside the frame. A window of
// 0, or one that is gone, gives an empty rect.
QRect Screen::Geometry(unsigned long window) const {
    XWindowAttributes attributes{};
    if (!m_display || !window || !XGetWindowAttributes(m_display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// Finds the topmost viewable child of the root that contains point, and compares it with window.
// Only top-level windows are compared.
bool Screen::OnTop(unsigned long window, QPoint point) const {
    if (!m_display)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return false;
    unsigned long top = 0;
    // Children come bottom first.
    for (unsigned int i = count; i-- > 0 && !top;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            QRect(attributes.x, attributes.y, attributes.width, attributes.height).contains(point))
            top = children[i];
    }
    if (children)
        XFree(children);
    return top == window;
}

// The whole default screen; an empty rect without a connection.
QRect Screen::Bounds() const {
    if (!m_display)
        return {};
    return QRect(0, 0, DisplayWidth(m_display, DefaultScreen(m_display)),
                 DisplayHeight(m_display, DefaultScreen(m_display)));
}

// The request is clipped to the screen first, and a rectangle wholly off it gives a null image.
// When the server's pixels are 32-bit little-endian with red in the third byte and blue in the low
// byte, which is QRgb's layout, the words are copied as they are; otherwise each goes through
// XGetPixel. The top byte is forced opaque.
QImage Screen::Grab(const QRect& wanted) const {
    const QRect rect = wanted & Bounds();
    if (!m_display || rect.isEmpty())
        return {};
    XImage* pixels = XGetImage(m_display, DefaultRootWindow(m_display), rect.x(), rect.y(),
                               static_cast<unsigned>(rect.width()),
                               static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    if (!pixels)
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    const bool direct = pixels->bits_per_pixel == 32 && pixels->byte_order == LSBFirst &&
                        pixels->red_mask == 0xFF0000 && pixels->blue_mask == 0xFF;
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(pixels->data + y * pixels->bytes_per_line);
        for (int x = 0; x < rect.width(); ++x)
            line[x] = 0xFF000000u | (direct ? row[x] : static_cast<QRgb>(XGetPixel(pixels, x, y)));
    }
    XDestroyImage(pixels);
    return image;
}

QImage Screen::GrabAll() const {
    return Grab(Bounds());
}

// Only one cover exists at a time. It is a plain window over the whole screen in colour rgb, named
// so that it shows in window lists, raised above the rest. XSync makes sure the server has it
// mapped before this returns.
unsigned long Screen::Cover(unsigned int rgb) {
    if (!m_display)
        return 0;
    Uncover();
    const QRect bounds = Bounds();
    m_cover = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0,
                                  static_cast<unsigned>(bounds.width()),
                                  static_cast<unsigned>(bounds.height()), 0, 0, rgb);
    XStoreName(m_display, m_cover, "another program");
    XMapRaised(m_display, m_cover);
    XSync(m_display, False);
    return m_cover;
}

// Safe to call again: m_cover is cleared either way.
void Screen::Uncover() {
    if (m_display && m_cover) {
        XDestroyWindow(m_display, m_cover);
        XSync(m_display, False);
    }
    m_cover = 0;
}

// --- Input

// No --sync: it waits for ever when the pointer is already there. The server
// takes the move and the click in the order they are sent.
void Click(QPoint point, int button) {
    // The point is in root (screen) coordinates.
    shelltest::Xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()),
                        "click", QString::number(button)});
}

// Two left clicks 60 ms apart, after the move.
void DoubleClick(QPoint point) {
    shelltest::Xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()),
                        "click", "--repeat", "2", "--delay", "60", "1"});
}

void MoveMouse(QPoint point) {
    shelltest::Xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
}

// Each blank-separated word is one key name for xdotool, with 50 ms between keys.
void Key(const QString& keys) {
    // Plain keys through the server's input: a key sent to a window directly
    // can stay held.
    shelltest::Xdotool(QStringList{"key", "--delay", "50"} + keys.split(' '));
}

// --sync makes xdotool wait until the focus has actually moved.
void Focus(unsigned long window) {
    shelltest::Xdotool({"windowfocus", "--sync", QString::number(window)});
}

// --- MainLayout

MainLayout::MainLayout(QRect window)
    : m_window(window),
      // Template 103 is 547 x 350 dialog units: the window's size at its start
      // gives the template font's units.
      m_unitX(MulDiv(window.width(), 4, 547)),
      m_unitY(MulDiv(window.height(), 8, 350)) {}

// x and y are pixel offsets from the window's top-left corner.
QRect MainLayout::Client(int x, int y, int cx, int cy) const {
    return QRect(m_window.x() + x, m_window.y() + y, cx, cy);
}

// Turns dialog units into pixels: x·unitX/4 and y·unitY/8, rounded. For an 820×525 window, unitX =
// 6 and unitY = MulDiv(525, 8, 350) = 4375/350 = 12. TemplateRect(520, 38, 20, 14) then gives an
// offset of (780, 57) and a size of 30×21.
QRect MainLayout::TemplateRect(int x, int y, int cx, int cy) const {
    return Client(MulDiv(x, m_unitX, 4), MulDiv(y, m_unitY, 8), MulDiv(cx, m_unitX, 4),
                  MulDiv(cy, m_unitY, 8));
}

// index picks one of the three left edges; every tab is 68×30 pixels at y 106.
QPoint MainLayout::Tab(int index) const {
    static const int lefts[] = {2, 70, 138};
    return Client(lefts[index], 106, 68, 30).center();
}

// Everything below y 135 in a 205-pixel-wide column, except the 31 pixels at the foot. A 525-pixel
// window gives a tree 359 pixels high.
QRect MainLayout::Tree() const {
    return Client(2, 135, 205, m_window.height() - 166);
}

// The point sits 100 pixels in, at the middle of row row, below the tree's 1-pixel top edge.
QPoint MainLayout::TreeRow(int row) const {
    const QRect tree = Tree();
    return QPoint(tree.x() + 100, tree.y() + 1 + row * kTreeRowHeight + kTreeRowHeight / 2);
}

// The band in which ink is counted: 160 pixels wide from 20 in, 3 pixels off the row's top and
// bottom.
QRect MainLayout::TreeRowText(int row) const {
    const QRect tree = Tree();
    return QRect(tree.x() + 20, tree.y() + 1 + row * kTreeRowHeight + 3, 160, kTreeRowHeight - 6);
}

// Counts the rows whose text band ends inside the tree. The cap of 1000 stops the loop if the rows
// do not advance.
int MainLayout::WholeTreeRows() const {
    const QRect tree = Tree();
    int rows = 0;
    while (rows < 1000 && TreeRowText(rows).bottom() - tree.y() < tree.height())
        ++rows;
    return rows;
}

// A 100×10 strip 8 pixels from the right edge, starting 20 pixels above the window's bottom.
QRect MainLayout::ProgressBar() const {
    return Client(m_window.width() - 108, m_window.height() - 20, 100, 10);
}

QRect MainLayout::PlayerPanel() const {
    return Client(207, 106, m_window.width() - 209, m_window.height() - 137);
}

// The panel inset by 5 pixels, leaving 45 pixels below for the seek bar and buttons.
QRect MainLayout::MovieArea() const {
    const QRect panel = PlayerPanel();
    return QRect(panel.x() + 5, panel.y() + 5, panel.width() - 10, panel.height() - 50);
}

// A 7-pixel strip starting 40 pixels above the panel's bottom edge (bottom() + 1 is the first row
// below it).
QRect MainLayout::SeekBar() const {
    const QRect panel = PlayerPanel();
    return QRect(panel.x() + 5, panel.bottom() + 1 - 40, panel.width() - 10, 7);
}

namespace {
// The player's buttons keep the size template 102 gives button 1003 (21 x 20
// units): its font is a Song face, whose vertical unit is its em (9 pt at
// 96 dpi, 12 pixels); the horizontal unit is the main window's.
QSize PlayerButtonSize(int unitX) {
    // With unitX 6, the width is MulDiv(21, 6, 4) = 32 pixels. The height is always MulDiv(20, 12,
    // 8) = 30 pixels.
    return QSize(MulDiv(21, unitX, 4), MulDiv(20, 12, 8));
}
}  // namespace

QRect MainLayout::StatusLine() const {
    const QRect panel = PlayerPanel();
    // Starts after five button slots, each a button's width plus 6. With 32-pixel buttons, that is
    // 190 pixels in.
    const int left = 5 * (PlayerButtonSize(m_unitX).width() + 6);
    return QRect(panel.x() + left, panel.bottom() + 1 - 20, panel.width() - 5 - left, 20);
}

// Buttons start 5 pixels in, 5 pixels apart, resting on the panel's bottom. With 32-pixel buttons,
// index 4 starts at 5 + 4·37 = 153 pixels, so its centre is 16 pixels further.
QPoint MainLayout::PlayerButton(int index) const {
    const QRect panel = PlayerPanel();
    const QSize button = PlayerButtonSize(m_unitX);
    return QRect(panel.x() + 5 + index * (button.width() + 5), panel.bottom() + 1 - button.height(),
                 button.width(), button.height())
        .center();
}

// --- Pixel measures

QImage InkMask(const QImage& image) {
    // 255 where the pixel is ink, 0 elsewhere, at the same size as the image.
    QImage mask(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.scanLine(y)[x] = IsInk(image.pixel(x, y)) ? 255 : 0;
    return mask;
}

int InkCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += IsInk(image.pixel(x, y));
    return count;
}

// The share of ink pixels that the two have in common: 30 shared out of 40 inked in either gives
// 0.75. A null image, different sizes, or no ink in either give 0, so two blank images count as
// unlike.
double InkLikeness(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size())
        return 0;
    long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool p = IsInk(a.pixel(x, y)), q = IsInk(b.pixel(x, y));
            both += p && q;
            either += p || q;
        }
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0;
}

// Samples every fourth pixel in each direction. If fewer than half the samples are light
// (luminance over 200), the tree is taken as not yet painted and the result is −1; a 205×359 tree
// has 52·90 = 4680 samples and needs 2340 light ones. Otherwise it counts the first maxRows rows
// whose text band lies inside the grab and holds at least 12 ink pixels. Blank rows in between do
// not stop the count, and a null grab gives 0.
int ShownTreeRows(const Screen& screen, const MainLayout& layout, int maxRows) {
    const QRect tree = layout.Tree();
    const QImage image = screen.Grab(tree);
    // A window not painted yet is black: no rows to read.
    long light = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            light += Luminance(image.pixel(x, y)) > 200;
    if (light * 2 < ((image.width() + 3) / 4) * ((image.height() + 3) / 4))
        return -1;
    int rows = 0;
    for (int row = 0; row < maxRows; ++row) {
        const QRect text = layout.TreeRowText(row).translated(-tree.topLeft());
        if (text.bottom() < image.height() && InkCount(image.copy(text)) >= 12)
            ++rows;
    }
    return rows;
}

int ShowCategory(const Screen& screen, const MainLayout& layout, QPoint category, int rows,
                 std::chrono::milliseconds timeout) {
    // Row 0's text is kept from before the click. The wait ends only when exactly rows rows show
    // and row 0's ink differs from before, so the old tree with the same count is not taken for
    // the new one. On timeout, the last count seen is returned, possibly −1.
    const QImage caption = screen.Grab(layout.TreeRowText(0));
    Click(category);
    // The pointer goes to the screen's bottom-left corner, so a hover highlight does not change
    // the ink in the rows.
    MoveMouse(screen.Bounds().bottomLeft() + QPoint(5, -5));  // no hover on the rows
    int shown = -1;
    testsupport::WaitFor(
        [&] {
            shown = ShownTreeRows(screen, layout, 19);
            return shown == rows && InkLikeness(screen.Grab(layout.TreeRowText(0)), caption) < 0.9;
        },
        timeout);
    return shown;
}

// Reads one pixel row through the middle of the bar. Near-black pixels (every channel below 40)
// are the thumb. None, or a span wider than 17 pixels, gives −1; otherwise the result is the
// fraction at which the thumb's centre lies. For example, dark pixels from 100 to 110 on a
// 400-pixel line give 105/400 = 0.2625.
double SeekThumb(const Screen& screen, const MainLayout& layout) {
    const QRect bar = layout.SeekBar();
    const QImage line = screen.Grab(QRect(bar.x(), bar.y() + bar.height() / 2, bar.width(), 1));
    int first = -1, last = -1;
    for (int x = 0; x < line.width(); ++x) {
        const QRgb p = line.pixel(x, 0);
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 40) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    // The thumb is a short dark block; anything else is not the seek bar.
    if (first < 0 || last - first > 16)
        return -1;
    return (first + last) / 2.0 / line.width();
}

// The share of the middle row's pixels that match the fill; 0 for an empty grab.
double ProgressFill(const Screen& screen, const MainLayout& layout) {
    const QRect bar = layout.ProgressBar();
    const QImage line = screen.Grab(QRect(bar.x(), bar.y() + bar.height() / 2, bar.width(), 1));
    int filled = 0;
    for (int x = 0; x < line.width(); ++x) {
        const QRgb p = line.pixel(x, 0);
        // The skin's orange fill, not its cream ground nor the percentage's ink.
        filled += qRed(p) > 200 && qGreen(p) > 120 && qGreen(p) < 220 && qBlue(p) < 120;
    }
    return line.width() ? static_cast<double>(filled) / line.width() : 0;
}

// Samples every other pixel and counts dark bluish ones: blue over 70, at least 26 above red, with
// red and green below 100. (30, 40, 120) counts. The result is a share of the samples, and a null
// image gives 0.
double NightSkyShare(const QImage& image) {
    if (image.isNull())
        return 0;
    long night = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            night += qBlue(p) > 70 && qBlue(p) - qRed(p) > 25 && qRed(p) < 100 && qGreen(p) < 100;
        }
    return static_cast<double>(night) / (((image.width() + 1) / 2) * ((image.height() + 1) / 2));
}

// --- Shots

Shots::Shots(const QString& prefix) {
    // The folder goes in the system temp folder, named by the prefix, the time and six X's that
    // mkdtemp replaces while creating it. mkdtemp rewrites its buffer, hence the byte-array copy.
    // If it fails, m_folder stays empty and Take saves nothing.
    const QString pattern = QDir::temp().filePath(
        prefix + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss-")) +
        QStringLiteral("XXXXXX"));
    QByteArray path = pattern.toLocal8Bit();
    if (mkdtemp(path.data()))
        m_folder = QString::fromLocal8Bit(path);
}

QString Shots::Take(const Screen& screen, const QString& name) {
    if (m_folder.isEmpty())
        return {};
    const QString file =
        QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(++m_count, 2, 10, QChar('0')).arg(name);
    screen.GrabAll().save(file);
    return file;
}

// --- ProgramTest

void ProgramTest::Begin(const Surroundings& surroundings) {
    // GTEST_SKIP and ASSERT only return from the helper they are in, so Ready() is checked here
    // and ASSERT_NO_FATAL_FAILURE carries fatal failures up. The display must be up before
    // OpenScreen, since it sets DISPLAY, and the server must be up before the copy, which needs
    // its base.
    Prepare(surroundings.tools, surroundings.folder);
    if (!Ready())
        return;
    ASSERT_TRUE(display.Start()) << "no virtual X server";
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    if (surroundings.notificationArea) {
        ASSERT_NO_FATAL_FAILURE(StartNotificationArea());
    }
    StartServer(surroundings.rateKiB);
}

void ProgramTest::Prepare(const QStringList& tools, const char* folder) {
    const QString missing = MissingTools(tools);
    // Marks the test skipped and returns from Prepare only.
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    shots = std::make_unique<Shots>(QString::fromLatin1(folder));
    ASSERT_FALSE(shots->Folder().isEmpty());
    programLog = Log("program.log");
    // Flushed at once, so the folder is shown even if the test later crashes.
    std::printf("screenshots and logs: %s\n", qPrintable(shots->Folder()));
    std::fflush(stdout);
}

void ProgramTest::OpenScreen() {
    // Retries for up to 20 s, because a new X server may not accept connections yet. Each try
    // replaces the previous Screen.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            screen = std::make_unique<Screen>();
            return screen->Open();
        },
        std::chrono::seconds(20)))
        << "no X display " << qgetenv("DISPLAY").toStdString();
    x = std::make_unique<shelltest::XView>();
    ASSERT_TRUE(x->Open());
}

void ProgramTest::StartNotificationArea() {
    // Uses the XView connection, so OpenScreen must come first.
    area = std::make_unique<shelltest::NotificationArea>(*x);
    ASSERT_TRUE(area->Start()) << "trayer never took the notification area";
}

void ProgramTest::StartServer(int rateKiB) {
    server = std::make_unique<ContentServer>();
    // The feedback file lives in the scratch folder, and the copy is built with the server's base,
    // so its catalogue and settings point at it.
    ASSERT_TRUE(server->Start(DemoTitles(), rateKiB, scratch.Path() / "feedback.txt",
                              Log("contentserver.log")));
    copy = std::make_unique<ProgramCopy>(scratch.Path(), server->Base());
}

void ProgramTest::TearDown() {
    // The failure shot is taken while the screen is still open. The program's family is killed
    // before its copy and the server are released, the notification area goes before the XView it
    // was made from, and the screen closes last.
    if (HasFailure() && screen)
        Shot("failure");
    program.KillAll();
    copy.reset();
    server.reset();
    area.reset();
    x.reset();
    screen.reset();
}

fs::path ProgramTest::Log(const std::string& name) const {
    // Every log lives in the screenshot folder, so Prepare must have created shots.
    return fs::path(shots->Folder().toStdString()) / name;
}

void ProgramTest::Shot(const char* name) {
    // Prints the saved file's path, which is empty when there is no screenshot folder.
    std::printf("  %s\n", qPrintable(shots->Take(*screen, QString::fromLatin1(name))));
    std::fflush(stdout);
}

}  // namespace e2e
