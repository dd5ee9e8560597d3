/*
 * Builds and tears down the main window's test fixture. SetUp takes a file lock shared by copies
 * of the program, starts the loopback server, builds the catalogue and writes the program's INI
 * (every server at the loopback base), the placeholder movie, "Vantri.ini" and a shell-script
 * updater, then redirects PATH and XDG_DATA_HOME and installs message-box and shell-open
 * recorders. A test calls StartMainWindow after SetUp; the accessors find controls by id, or
 * panels as the window's only child of their type. TearDown undoes SetUp, opening the server's
 * gate first so a held fetch can finish before the window goes.
 */
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "cache/CacheFile.h"
#include "download/TitleFetcher.h"
#include "external/qopfc/QoPfcSystem.h"
#include "mainwnd/TreeItems.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "skin/DlgSkin.h"
#include "web/DlgMovie.h"
#include "tests/support/Controls.h"
#include "web/DlgShowAd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mainwndtest {
namespace {

// The main window holds browsers: the engine's process flags come before the application.
[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);

}  // namespace

// Class 12 and cartoon class 2 get no entries; class 13 holds names with spaces, an apostrophe,
// "%", "_" and "../"; both cartoons point at pages under `server`.
std::string CatalogueSource(const std::string& server) {
    return "class: 11 | 1 | 经典儿歌\n"
           "class: 12 | 1 | 空的类\n"
           "class: 13 | 1 | 特别的名字\n"
           "class: 21 | 2 | 童话故事\n"
           "class: 41 | 4 | 益智游戏\n"
           "title: 1 | 11 | 小星星 | 5\n"
           "title: 2 | 11 | 两只老虎 | 0\n"
           "title: 3 | 11 | ABC Song | 0\n"
           "title: 4 | 13 | Tom's Day | 0\n"
           "title: 5 | 13 | 100% 快乐 | 0\n"
           "title: 6 | 13 | 1000 快乐 | 0\n"
           "title: 7 | 13 | a_b | 0\n"
           "title: 8 | 13 | axb | 0\n"
           "title: 9 | 13 | ../x | 0\n"
           "title: 10 | 21 | 小红帽 | 9\n"
           "title: 11 | 41 | 拼图 | 0\n"
           "cartoon-class: 1 | 经典动画\n"
           "cartoon-class: 2 | 空的动画类\n"
           "cartoon: 1 | 小蝌蚪找妈妈 | " +
           server + "/cartoon/1.htm\n" + "cartoon: 1 | 大闹天宫 | " + server + "/cartoon/2.htm\n";
}

void MainWndTest::SetUpTestSuite() {
    // Keeps Qt from quitting when one test destroys the main window and no other window is left.
    QApplication::setQuitOnLastWindowClosed(false);
    // Created once for the whole run and kept across tests.
    if (!g_pPfcSystem)
        g_pPfcSystem = new CQoPfcSystem;
}

void MainWndTest::SetUp() {
    // Every test here uses the INI file beside the program and the program's
    // copy-data channel: copies of this program take turns.
    m_lock = ::open((platform::ExecutableFolder() + ".mainwnd-test.lock").c_str(),
                    O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    // A failed ASSERT ends SetUp here, before the server or hooks exist; TearDown checks `server`,
    // `dialog` and `m_lock` before using them.
    ASSERT_GE(m_lock, 0);
    // Blocks until no other copy holds the lock; closing the descriptor in TearDown releases it.
    ASSERT_EQ(::flock(m_lock, LOCK_EX), 0);

    server = std::make_unique<ContentServer>();
    server->SetLinkList(
        "<list><File Text=\"A\" Url=\"http://a.test/\"/>"
        "<Other Text=\"skip\" Url=\"http://skip.test/\"/>"
        "<File Text=\"B\" Url=\"http://b.test/\"/>"
        "<File Text=\"C\" Url=\"http://c.test/\"/></list>");
    // Needs the server first, since the cartoon addresses carry its base.
    catalogue = std::make_unique<testsupport::CatalogueFixture>(CatalogueSource(server->Base()));
    const auto ini = catalogue->Folder().Path() / "Lalora.ini";
    testsupport::WriteFile(
        ini, "[Lalora]\nWebSite=" + server->Base() + "\nWebServer=" + server->Base() +
                 "\nDownloadServer=" + server->Base() +
                 "\nMakerAddress=www.maker.test\nDataFolder=" + catalogue->Folder().ProgramPath() +
                 "\n");
    platform::Config::ReplaceForTesting(platform::Config(platform::GbkPath(ini)));
    // Seven frames, unlike any title's count, so a test can tell the placeholder apart from a real
    // title.
    testsupport::WriteFile(catalogue->Folder().Path() / "Rerad.dll",
                           SmallMovie(kPlaceholderFrames));
    // The cache folder named here is not created; CacheTitle creates it when a test needs a cached
    // title.
    testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                           "[VIEDO]\r\nViedoPath=" + CacheFolder() + "\r\n");

    // A stand-in updater that writes down each command line it gets.
    const auto updater = m_bin.Path() / "Pondel.exe";
    // The script wraps each argument in brackets and appends one line per call, e.g. arguments "a"
    // and "b c" give "[a][b c]".
    testsupport::WriteFile(updater,
                           "#!/bin/sh\nline=$(printf '[%s]' \"$@\")\n"
                           "printf '%s\\n' \"$line\" >> '" +
                               (m_bin.Path() / "calls").string() + "'\n");
    ::chmod(updater.c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_oldPath = path ? path : "";
    ::setenv("PATH", (m_bin.Path().string() + ":" + m_oldPath).c_str(), 1);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    m_oldDataHome = dataHome ? dataHome : "";
    ::setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);

    CShockwaveFlash::SetRuffleFolder(LALORA_PROGRAM_DIR "/ruffle/");
    g_bExiting = 0;
    // Records every box and answers with `boxAnswer`, which a test sets before the box appears.
    platform::SetMessageBoxHook([this](const platform::MessageBoxCall& box) {
        boxes.push_back(box);
        return boxAnswer;
    });
    platform::SetShellOpenHook([this](const std::string& url) { opened.push_back(url); });
}

void MainWndTest::TearDown() {
    // Without this a gated title's answer would keep the fetch waiting, and destroying the window,
    // which joins that fetch, would hang.
    if (server)
        server->OpenGate();
    if (dialog && dialog->IsWindowCreated())
        dialog->DestroyWindow();
    // The window's end joins a fetch still running.
    dialog.reset();
    // Once the window is gone no fetch may still count as running.
    EXPECT_EQ(g_bDownloading, 0);
    g_pMainDlg = nullptr;
    platform::SetMainWindow(nullptr);
    platform::SetMessageBoxHook({});
    platform::SetShellOpenHook({});
    ::setenv("PATH", m_oldPath.c_str(), 1);
    if (m_oldDataHome.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
    // The catalogue goes before the server.
    catalogue.reset();
    server.reset();
    g_bExiting = 0;
    if (m_lock >= 0)
        ::close(m_lock);
}

void MainWndTest::StartMainWindow() {
    // The window reads the catalogue the fixture built, so SetUp must have run.
    dialog = std::make_unique<CBBDlg>(catalogue->Catalogue());
    ASSERT_TRUE(dialog->Create());
    dialog->resize(1000, 700);
    dialog->show();
    // Waits up to 20 s until the ad list has arrived, the start-up timer has stopped, the movie
    // panel exists and the home tree has exactly one top-level item.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return !dialog->IsAdListPending() && !dialog->Timers().IsRunning(IDT_STARTUP) &&
                   MoviePanel() && HomeTree()->topLevelItemCount() == 1;
        },
        20s));
}

void MainWndTest::CacheTitle(const std::string& gbkName, int frames) {
    // Creates the folder first, since SetUp only names it.
    std::filesystem::create_directories(platform::FsPath(CacheFolder()));
    // Exact frame count, whatever the file size.
    testsupport::WriteFile(CacheFile(gbkName), SmallMovie(frames));
}

std::filesystem::path MainWndTest::CacheFile(const std::string& gbkName) const {
    return platform::FsPath(CacheFilePath(CacheFolder(), gbkName));
}

QTreeWidget* MainWndTest::CatalogueTree() const {
    return testsupport::Control<QTreeWidget>(dialog.get(), res::IDC_TREE_CATALOGUE);
}

QTreeWidget* MainWndTest::HomeTree() const {
    return testsupport::Control<QTreeWidget>(dialog.get(), res::IDC_TREE_HOME);
}

QProgressBar* MainWndTest::ProgressBar() const {
    return testsupport::Control<QProgressBar>(dialog.get(), res::IDC_PROGRESS);
}

CWebBrowser2& MainWndTest::Browser() const {
    return *testsupport::Control<CWebBrowser2>(dialog.get(), res::IDC_BROWSER);
}

CDlgPlayer* MainWndTest::PlayerPanel() const {
    return testsupport::OnlyChild<CDlgPlayer>(dialog.get());
}

CDlgShowAd* MainWndTest::AdPanel() const {
    return testsupport::OnlyChild<CDlgShowAd>(dialog.get());
}

CDlgMovie* MainWndTest::MoviePanel() const {
    return testsupport::OnlyChild<CDlgMovie>(dialog.get());
}

CDlgSkin* MainWndTest::SkinChooser() const {
    return testsupport::OnlyChild<CDlgSkin>(dialog.get());
}

QTreeWidgetItem* MainWndTest::FindItem(QTreeWidget* tree, const std::string& ownText) {
    // Walks every item at any depth in tree order and returns the first whose own text matches.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ItemOwnText(*it) == ownText)
            return *it;
    return nullptr;
}

std::vector<std::string> MainWndTest::TopLevelTexts(QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.push_back(ItemOwnText(tree->topLevelItem(i)));
    return texts;
}

std::vector<std::string> MainWndTest::ChildTexts(QTreeWidgetItem* parent) {
    std::vector<std::string> texts;
    // A null parent gives an empty list.
    for (int i = 0; parent && i < parent->childCount(); ++i)
        texts.push_back(ItemOwnText(parent->child(i)));
    return texts;
}

void MainWndTest::Select(QTreeWidget* tree, const std::string& ownText) {
    QTreeWidgetItem* item = FindItem(tree, ownText);
    // ASSERT returns from this helper only; the caller goes on unless it checks for a fatal
    // failure.
    ASSERT_NE(item, nullptr) << ownText;
    tree->setCurrentItem(item);
}

bool MainWndTest::PlaySong(const std::string& title) {
    // Clicks the songs button first so the tree shows the song classes the title is in.
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_SONGS)->click();
    Select(CatalogueTree(), title);
    // True only once the player both names `title` and is visible, within 20 s.
    return testsupport::WaitFor([&] { return PlayerTitle() == title && PlayerShown(); }, 20s);
}

std::string MainWndTest::PlayerTitle() const {
    CDlgPlayer* player = PlayerPanel();
    return player ? player->MovieTitle() : std::string();
}

std::string MainWndTest::PlayerStatus() const {
    CDlgPlayer* player = PlayerPanel();
    if (!player)
        return {};
    // The label's text converted to GBK, to compare with GBK constants; empty while there is no
    // player panel.
    return platform::QStringToGbk(player->GetDlgItemAs<QLabel>(CDlgPlayer::IDC_STATUS)->text());
}

bool MainWndTest::PlayerShown() const {
    return PlayerPanel() && PlayerPanel()->isVisible();
}

bool MainWndTest::AdShown() const {
    return AdPanel() && AdPanel()->isVisible();
}

bool MainWndTest::MovieShown() const {
    return MoviePanel() && MoviePanel()->isVisible();
}

int MainWndTest::BoxesWithText(const std::string& gbkText) const {
    int count = 0;
    // Counts exact matches only; a box whose text merely contains `gbkText` is not counted.
    for (const auto& box : boxes)
        count += box.text == gbkText;
    return count;
}

int MainWndTest::PlayCount(int fileId) const {
    // The id goes straight into the query text, e.g. 1 gives "...WHERE f_FileID=1".
    return catalogue->IntOf("SELECT f_Clicks FROM T_Rezodi_FileList WHERE f_FileID=" +
                            std::to_string(fileId));
}

int MainWndTest::HistoryCount(int fileId) const {
    return catalogue->IntOf("SELECT f_Clicks FROM T_Rezodi_Played WHERE f_FileID=" +
                            std::to_string(fileId));
}

std::vector<std::string> MainWndTest::UpdaterCalls() const {
    std::vector<std::string> calls;
    // Each line the script appended is one call, in the order made.
    std::istringstream in(testsupport::ReadFile(m_bin.Path() / "calls"));
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

}  // namespace mainwndtest
