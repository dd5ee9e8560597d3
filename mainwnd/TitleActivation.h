#pragma once
// Choosing an item in one of the main window's trees: a cartoon page opens in
// the movie panel; a title in the cache folder plays at once; any other title
// is fetched (one at a time; a second request meanwhile meets the busy box)
// and plays when "100%" reaches edit 1028, in the home and title views.
// While the download server cannot be reached, an uncached title is not
// fetched: the child sees why (OfflineMarks).
#include "OfflineMarks.h"
#include "TitleFetchView.h"

#include <functional>
#include <string>

class CacheKeeper;
class CategoryView;
class PanelHost;
class QTreeWidgetItem;

namespace platform {
class CDialog;
}

class TitleActivation {
public:
    // `window` holds bar 1027 and edit 1028 and owns the boxes; a missing
    // title's fetch gives the placeholder movie `placeholderPath`.
    TitleActivation(platform::CDialog& window, PanelHost& panels, const CategoryView& categories,
                    std::string placeholderPath);
    TitleActivation(const TitleActivation&) = delete;
    TitleActivation& operator=(const TitleActivation&) = delete;

    // The cache folder, the INI value "ViedoPath" (may be empty: no folder).
    // The keeper follows it.
    void SetCachePath(std::string path);
    const std::string& CachePath() const { return m_strCachePath; }
    // Whether the title (its GBK name) is in the cache folder.
    bool IsTitleCached(const std::string& titleName) const;
    // The keeper of the cache folder the fetches go into.
    CacheKeeper& Cache() const { return m_titleFetch.Cache(); }

    // `item` became the selection of the catalogue tree 1021 (`catalogueTree`)
    // or the home tree 1022; class nodes and tab roots only open and close.
    void ActivateTitle(QTreeWidgetItem* item, bool catalogueTree);
    // Edit 1028 changed: "100%" plays g_strTitlePath in the home and title views.
    void OnTitleReady();
    // Asked before a fetched or cached title starts, with its path and the
    // category it was chosen under; false holds it back.
    void SetStartGate(std::function<bool(const std::string&, const std::string&)> mayStart) {
        m_mayStart = std::move(mayStart);
    }
    // `path` is played now; the keeper never removes it while it plays.
    void MarkPlayed(const std::string& path);
    // Bar 1027's looks and the fetch's failure notice, once the window's controls exist.
    void DressControls() { m_titleFetch.DressControls(); }
    // The marks on titles that cannot come while the server is away.
    OfflineMarks& Offline() { return m_offline; }
    const OfflineMarks& Offline() const { return m_offline; }

private:
    void StartDownload(const std::string& titleName, const std::string& path);

    platform::CDialog& m_window;
    PanelHost& m_panels;
    const CategoryView& m_categories;
    std::string m_strCachePath;
    std::function<bool(const std::string&, const std::string&)> m_mayStart;
    std::string m_category;  // the chosen title's category (its parent item's text)
    OfflineMarks m_offline;
    // A title's fetch as the window shows it.
    TitleFetchView m_titleFetch;
};
