// Item activation and the content panels on the right-hand side: the player,
// the ad page and the movie page. A title plays from the cache at once or is
// fetched first; "100%" in edit 1028 starts the player.
#include "BBDlg.h"

#include "TreeItems.h"

#include "app/Globals.h"
#include "download/DownloadWorker.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "web/DlgMovie.h"
#include "web/DlgShowAd.h"
#include "parents/ParentsPart.h"

#include <QProgressBar>
#include <QTreeWidget>

using namespace res;

bool CBBDlg::CreateAdPanel() {
    m_pDlgShowAd = new CDlgShowAd;
    return m_pDlgShowAd->Create(this);
}

bool CBBDlg::CreateMoviePanel() {
    m_pDlgMovie = new CDlgMovie;
    const bool created = m_pDlgMovie->Create(this);
    m_parents->WatchPage(m_pDlgMovie);
    return created;
}

bool CBBDlg::CreatePlayerPanel() {
    m_pDlgPlayer = new CDlgPlayer(m_catalogue);
    const bool created = m_pDlgPlayer->Create(this);
    m_parents->WatchPlayer(m_pDlgPlayer);
    return created;
}

void CBBDlg::ShowAdPanel(const std::string& url) {
    if (!m_pDlgShowAd)
        CreateAdPanel();
    m_pDlgShowAd->ShowPage(url);
}

void CBBDlg::ShowMoviePanel(const std::string& url) {
    if (!m_pDlgMovie)
        CreateMoviePanel();
    m_pDlgMovie->ShowPage(url);
}

void CBBDlg::PlayTitle(const std::string& path) {
    if (!m_pDlgPlayer)
        CreatePlayerPanel();
    m_pDlgPlayer->PlayFile(path);
    platform::SetForegroundWindow(m_pDlgPlayer);
}

void CBBDlg::HideAdPanel() {
    if (m_pDlgShowAd)
        platform::ShowWindow(m_pDlgShowAd, platform::SW_HIDE);
}

void CBBDlg::HidePlayerPanel() {
    if (!m_pDlgPlayer)
        return;
    // A movie that no longer answers must not keep its panel on screen.
    try {
        m_pDlgPlayer->OnPause();
    } catch (const FlashError&) {
    }
    platform::ShowWindow(m_pDlgPlayer, platform::SW_HIDE);
}

void CBBDlg::ResetMoviePanel() {
    if (!m_pDlgMovie)
        return;
    m_pDlgMovie->ShowPage("");
    platform::ShowWindow(m_pDlgMovie, platform::SW_HIDE);
}

bool CBBDlg::IsPlayerActive() const {
    return m_pDlgPlayer && m_pDlgPlayer->IsActive();
}

void CBBDlg::OnSelChangedCatalogue(QTreeWidgetItem* item) {
    ActivateTitle(item, true);
}

void CBBDlg::OnSelChangedHome(QTreeWidgetItem* item) {
    ActivateTitle(item, false);
}

void CBBDlg::ActivateTitle(QTreeWidgetItem* item, bool catalogueTree) {
    // Class nodes and tab roots only open and close.
    if (!item || !item->parent()) {
        if (catalogueTree)
            platform::TrimWorkingSet();
        return;
    }
    platform::ShowWindow(&m_browser, platform::SW_HIDE);
    const std::string name = ItemOwnText(item);
    if (catalogueTree && m_nViewMode == VIEW_CARTOONS) {
        // A cartoon page is a web page: its item's own text is its address.
        HideAdPanel();
        HidePlayerPanel();
        ShowMoviePanel(name);
        return;
    }
    // Without a cache folder a title has nowhere to go (not the root folder).
    if (m_strCachePath.empty()) {
        platform::MessageBox(this, Code1001Text(), kTitleVantri, platform::MB_OK);
        return;
    }
    const std::string path = CacheFilePath(m_strCachePath, name);
    if (platform::FindFile(path)) {
        g_strTitlePath.Set(path);
        SetDlgItemText(IDC_EDIT_PROGRESS, "100%");
        platform::TrimWorkingSet();
        return;
    }
    if (!IsPlayerActive()) {
        HidePlayerPanel();
        ShowAdPanel("");
    }
    // Checking for a running fetch and claiming the one fetch slot are one step.
    if (!TryBeginDownload()) {
        platform::MessageBox(this, kBusyDownloading, kTitleVantri, platform::MB_ICONINFORMATION);
        return;
    }
    StartDownload(name, path);
    platform::TrimWorkingSet();
}

void CBBDlg::StartDownload(const std::string& titleName, const std::string& path) {
    ResetMoviePanel();
    const CQocodeApp code;
    g_strDownloadUrl.Set(code.EncodeAddress(platform::Config::Instance().DownloadServer() +
                                            "/zarave/fla/" + titleName + ".swf"));
    platform::ShowWindow(m_progress, platform::SW_SHOW);
    g_strTitlePath.Set(path);
    StartDownloadThread(this);
}

void CBBDlg::OnTitleReady() {
    if (GetDlgItemText(IDC_EDIT_PROGRESS) != "100%" ||
        (m_nViewMode != VIEW_HOME && m_nViewMode != VIEW_TITLES))
        return;
    platform::ShowWindow(m_progress, platform::SW_HIDE);
    m_progress->setValue(0);
    platform::ShowWindow(&m_browser, platform::SW_HIDE);
    HideAdPanel();
    ResetMoviePanel();
    // The parents' time may hold the title back; the child sees why.
    if (!m_parents->MayStartTitle(g_strTitlePath.Get()))
        return;
    PlayTitle(g_strTitlePath.Get());
    platform::TrimWorkingSet();
}
