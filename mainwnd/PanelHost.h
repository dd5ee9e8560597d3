#pragma once
// The main window's content area and its web pages: the player (dialog 102),
// the ad page (177) and the movie page (179), each created on first need and
// kept for the window's life, and the window's own browser 1032. One table
// says what each category view shows there. A widget laid over the content
// area (SetOverlay) stays above the panels.
#include "ViewMode.h"

#include "store/CatalogueFile.h"
#include "web/WebBrowser2.h"

#include <QPointer>

#include <functional>
#include <string>

class CDlgMovie;
class CDlgPlayer;
class CDlgShowAd;
class QRect;

namespace platform {
class CDialog;
}

class PanelHost {
public:
    // The panels are children of `window`; the player records plays in `catalogue`.
    PanelHost(platform::CDialog& window, store::CatalogueFile catalogue);
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Binds the browser to control 1032 (the window's DoDataExchange).
    void AttachBrowser();
    CWebBrowser2& Browser() { return m_browser; }
    void ShowBrowser(bool show);

    // Each creates its panel and reports whether its window was created.
    bool CreateAdPanel();
    bool CreateMoviePanel();
    bool CreatePlayerPanel();
    // The ad panel with `url` (empty: its start page), created if need be.
    void ShowAdPanel(const std::string& url);
    // The ad panel at the ad page, m_strShowAdUrl.
    void ShowAdPage() { ShowAdPanel(m_strShowAdUrl); }
    // The movie panel with `url` (empty: its start page), created if need be.
    void ShowMoviePanel(const std::string& url);
    // The player with the title file `path` (empty: only shown again), brought to the front.
    void PlayTitle(const std::string& path);
    void HideAdPanel();
    // Pauses the player and hides it.
    void HidePlayerPanel();
    // The movie panel back at its start page, hidden.
    void ResetMoviePanel();
    // The player holds a title (played or paused, not stopped since).
    bool IsPlayerActive() const;
    // The start-up tick's panels: each created unless a quick first click did
    // already; the ad page shown, the player and the movie panel hidden.
    void CreateAtStartup();
    // Opens the page the first title plays in before the start-up tick: the
    // player's code is fetched and compiled while the window is looked at.
    static void PrepareMoviePage();

    // What `mode` shows on the right-hand side.
    void ShowFor(ViewMode mode);

    // Puts the panels and the browser in place for a client area of w × h; a
    // panel that is a window of its own (the player in full screen) keeps its place.
    void Layout(int w, int h);
    // `overlay` (a child of the window) covers the content area from now on,
    // above the panels; null takes the one there away (hidden, not deleted).
    void SetOverlay(QWidget* overlay);
    QWidget* Overlay() const { return m_overlay; }

    const std::string& ShowAdUrl() const { return m_strShowAdUrl; }

    // Each player and movie panel is handed to these as it is created.
    void WatchCreation(std::function<void(CDlgPlayer*)> player, std::function<void(QWidget*)> page);
    // Where the panels stand in a client area of w × h.
    static QRect ContentArea(int w, int h);

private:
    void RaiseOverlay();

    platform::CDialog& m_window;
    const store::CatalogueFile m_catalogue;
    // Children of the window for its whole life; null until created.
    CDlgPlayer* m_pDlgPlayer = nullptr;
    CDlgShowAd* m_pDlgShowAd = nullptr;
    CDlgMovie* m_pDlgMovie = nullptr;
    CWebBrowser2 m_browser;  // constructing it installs the program's site manager
    std::string m_strShowAdUrl;
    QPointer<QWidget> m_overlay;
    std::function<void(CDlgPlayer*)> m_playerCreated;
    std::function<void(QWidget*)> m_pageCreated;
};
