#pragma once
// The main window on real parts, for the tests of its own behaviour: a
// loopback server (link list, pages, titles), a real encrypted catalogue, the
// program's configuration and "Vantri.ini" pointed at them and at a scratch
// cache folder, the placeholder movie, the player's Ruffle files, a stand-in
// updater on PATH, and recorders for message boxes and the system opener.
#include "ContentServer.h"

#include "mainwnd/BBDlg.h"
#include "platform/MessageBox.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class CDlgMovie;
class CDlgPlayer;
class CDlgShowAd;
class CDlgSkin;
class CWebBrowser2;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace mainwndtest {

using namespace std::chrono_literals;

// The catalogue every test starts with (GBK); `server` names the cartoon pages.
std::string CatalogueSource(const std::string& server);

// Frames of the placeholder movie "Rerad.dll", unlike any title's.
inline constexpr int kPlaceholderFrames = 7;

class MainWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the main window and waits until its start-up tick has
    // run and its link list has arrived.
    void StartMainWindow();

    // A title in the cache folder, as if fetched before.
    void CacheTitle(const std::string& gbkName, int frames = 60);
    std::filesystem::path CacheFile(const std::string& gbkName) const;
    std::string CacheFolder() const { return m_cache.ProgramPath() + "cache"; }

    // The main window's controls, found by their id, and its panels.
    QTreeWidget* CatalogueTree() const;  // 1021
    QTreeWidget* HomeTree() const;       // 1022
    QProgressBar* ProgressBar() const;   // 1027
    CWebBrowser2& Browser() const;       // 1032
    CDlgPlayer* PlayerPanel() const;
    CDlgShowAd* AdPanel() const;
    CDlgMovie* MoviePanel() const;
    CDlgSkin* SkinChooser() const;

    // The item whose own text is `ownText`, anywhere in `tree`; null if none.
    static QTreeWidgetItem* FindItem(QTreeWidget* tree, const std::string& ownText);
    // Own texts of the top-level items, or of the children of `parent`.
    static std::vector<std::string> TopLevelTexts(QTreeWidget* tree);
    static std::vector<std::string> ChildTexts(QTreeWidgetItem* parent);
    // Makes the item the tree's selection, as a click does.
    void Select(QTreeWidget* tree, const std::string& ownText);
    // Chooses the song `title` (cached) and waits until the player shows it.
    bool PlaySong(const std::string& title);

    // What the player shows: its title, and whether it holds one.
    std::string PlayerTitle() const;
    std::string PlayerStatus() const;
    bool PlayerShown() const;
    bool AdShown() const;
    bool MovieShown() const;

    // Boxes shown so far with this text.
    int BoxesWithText(const std::string& gbkText) const;

    // Play count of the title (T_Rezodi_FileList) and its history count
    // (T_Rezodi_Played, -1 without a row), read from the catalogue.
    int PlayCount(int fileId) const;
    int HistoryCount(int fileId) const;

    // The stand-in updater's command lines so far, each as "[arg][arg]".
    std::vector<std::string> UpdaterCalls() const;

    std::unique_ptr<ContentServer> server;
    std::unique_ptr<testsupport::CatalogueFixture> catalogue;
    std::unique_ptr<CBBDlg> dialog;
    std::vector<platform::MessageBoxCall> boxes;
    int boxAnswer = platform::IDOK;
    std::vector<std::string> opened;  // addresses handed to the system opener

private:
    int m_lock = -1;
    testsupport::ScratchDir m_cache;
    testsupport::ScratchDir m_bin;
    std::string m_oldPath;
    // The user's data folder ("Parents.dat"), never the tester's own.
    testsupport::ScratchDir m_data;
    std::string m_oldDataHome;
};

}  // namespace mainwndtest
