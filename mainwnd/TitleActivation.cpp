// Item activation: cached titles play at once, others are fetched first; the
// "100%" in edit 1028 starts the player.
#include "TitleActivation.h"

#include "CategoryView.h"
#include "PanelHost.h"
#include "TreeItems.h"

#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "download/DownloadShared.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QProgressBar>
#include <QTreeWidget>

using namespace res;

// m_offline receives a copy of placeholderPath before m_titleFetch moves it. This holds only
// because m_offline is declared before m_titleFetch, and members are built in declaration order.
TitleActivation::TitleActivation(platform::CDialog& window, PanelHost& panels,
                                 const CategoryView& categories, std::string placeholderPath)
    : m_window(window),
      m_panels(panels),
      m_categories(categories),
      m_offline(window, panels, placeholderPath),
      m_titleFetch(window, std::move(placeholderPath)) {
    // Every fetch that says whether the server answered updates the offline marks, which may set
    // or clear them.
    QObject::connect(&m_titleFetch, &TitleFetchView::ServerAnswered, &m_offline,
                     &OfflineMarks::FetchEnded);
}

void TitleActivation::SetCachePath(std::string path) {
    m_strCachePath = std::move(path);
    Cache().SetFolder(m_strCachePath);
    m_offline.SetCacheFolder(m_strCachePath);
}

void TitleActivation::MarkPlayed(const std::string& path) {
    if (!path.empty())
        Cache().Played(path);
}

bool TitleActivation::IsTitleCached(const std::string& titleName) const {
    // An empty cache path counts as not cached, without a file check.
    return !m_strCachePath.empty() &&
           m_titleFetch.IsCached(CacheFilePath(m_strCachePath, titleName));
}

void TitleActivation::ActivateTitle(QTreeWidgetItem* item, bool catalogueTree) {
    // A null item or one without a parent is a class node or tab root, so nothing is fetched. Only
    // in the catalogue tree is the working set trimmed.
    if (!item || !item->parent()) {
        if (catalogueTree)
            platform::TrimWorkingSet();
        return;
    }
    m_titleFetch.ForgetFailure();
    m_offline.HidePicture();
    m_panels.ShowBrowser(false);
    const std::string name = ItemOwnText(item);
    // Recorded before any branch, so OnTitleReady can hand the category to the start gate.
    m_category = ItemOwnText(item->parent());
    if (catalogueTree && m_categories.Mode() == VIEW_CARTOONS) {
        // A cartoon page is a web page: its item's own text is its address.
        m_panels.HideAdPanel();
        m_panels.HidePlayerPanel();
        m_panels.ShowMoviePanel(name);
        return;
    }
    // Without a cache folder a title has nowhere to go (not the root folder).
    if (m_strCachePath.empty()) {
        platform::MessageBox(&m_window, Code1001Text(), kTitleVantri, platform::MB_OK);
        return;
    }
    const std::string path = CacheFilePath(m_strCachePath, name);
    if (m_titleFetch.IsCached(path)) {
        platform::trace::Mark("item activated: cached");
        // A cached title takes the same path as a finished fetch: the path is set first, then
        // "100%" in edit 1028 leads OnTitleReady to play it.
        g_strTitlePath.Set(path);
        m_window.SetDlgItemText(IDC_EDIT_PROGRESS, "100%");
        platform::TrimWorkingSet();
        return;
    }
    // The offline marks are checked only after the cache, so cached titles still play while the
    // server is away.
    if (m_offline.Offline()) {
        m_offline.TitleChosenOffline();
        return;
    }
    // A playing or paused title stays on screen during the fetch. Otherwise the ad panel's start
    // page covers the area.
    if (!m_panels.IsPlayerActive()) {
        m_panels.HidePlayerPanel();
        m_panels.ShowAdPanel("");
    }
    // Checking for a running fetch and claiming the one fetch slot are one step.
    if (!TryBeginDownload()) {
        platform::MessageBox(&m_window, kBusyDownloading, kTitleVantri,
                             platform::MB_ICONINFORMATION);
        return;
    }
    StartDownload(name, path);
    platform::trace::Mark("fetch started");
    platform::TrimWorkingSet();
}

void TitleActivation::StartDownload(const std::string& titleName, const std::string& path) {
    m_panels.ResetMoviePanel();
    m_titleFetch.Start(titleName, path);
}

void TitleActivation::OnTitleReady() {
    const ViewMode mode = m_categories.Mode();
    // Any other text, or a view other than home and titles, leaves the title unplayed. Example:
    // "0%" after a failed fetch does nothing here.
    if (m_window.GetDlgItemText(IDC_EDIT_PROGRESS) != "100%" ||
        (mode != VIEW_HOME && mode != VIEW_TITLES))
        return;
    platform::trace::Mark("title ready (edit 1028 at 100%)");
    {
        const platform::trace::Span span("panel switches");
        auto* bar = m_window.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        platform::ShowWindow(bar, platform::SW_HIDE);
        bar->setValue(0);
        m_panels.ShowBrowser(false);
        m_panels.HideAdPanel();
        m_panels.ResetMoviePanel();
    }
    // The parents' time may hold the title back; the child sees why.
    if (m_mayStart && !m_mayStart(g_strTitlePath.Get(), m_category))
        return;
    MarkPlayed(g_strTitlePath.Get());
    {
        const platform::trace::Span span("player panel: PlayTitle");
        m_panels.PlayTitle(g_strTitlePath.Get());
    }
    platform::TrimWorkingSet();
}
