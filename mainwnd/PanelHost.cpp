// The content area: three panels created on first need, the window's browser,
// and one table of what each view shows.
#include "PanelHost.h"

#include "platform/Config.h"
#include "platform/Dialog.h"
#include "platform/Window.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "web/DlgMovie.h"
#include "web/DlgShowAd.h"

#include <QRect>

namespace {

// What a category view shows on the right-hand side.
struct PanelRule {
    ViewMode mode;
    bool keepsActivePlayer;  // a title that is playing stays on screen, over the ad page
    bool adPage;             // the ad panel at the ad page; otherwise hidden
    bool movieStartPage;     // the movie panel at its start page; otherwise reset and hidden
    bool browser;            // the window's own browser 1032
};

// ShowFor acts on the first row whose mode matches, and a mode without a row changes nothing.
// Example: VIEW_CARTOONS hides the browser, the player and the ad panel, and shows the movie panel
// at its start page.
constexpr PanelRule kPanelRules[] = {
    {VIEW_HOME, false, true, false, false},
    {VIEW_TITLES, true, true, false, false},
    {VIEW_CARTOONS, false, false, true, false},
    {VIEW_CLUB, false, false, false, true},
};

// Skips a panel that is still null, and one that has become a top-level window, which keeps its
// own geometry.
void Place(QWidget* window, const QRect& area) {
    if (window && !window->isWindow())
        platform::MoveWindow(window, area.x(), area.y(), area.width(), area.height());
}

}  // namespace

// The ad address is built once, from the web server configured at construction, and stays fixed
// for the host's life.
PanelHost::PanelHost(platform::CDialog& window, store::CatalogueFile catalogue)
    : m_window(window),
      m_catalogue(std::move(catalogue)),
      m_strShowAdUrl(platform::Config::Instance().WebServer() + "/bbad.asp?from=showad") {}

void PanelHost::AttachBrowser() {
    m_browser.SubclassDlgItem(res::IDC_BROWSER, &m_window);
}

void PanelHost::ShowBrowser(bool show) {
    platform::ShowWindow(&m_browser, show ? platform::SW_SHOW : platform::SW_HIDE);
}

// The pointer is set before Create runs, so it stays non-null whatever Create returns. Only the
// returned flag tells of a failure, and the Show* methods will not try to create the panel again.
bool PanelHost::CreateAdPanel() {
    m_pDlgShowAd = new CDlgShowAd;
    return m_pDlgShowAd->Create(&m_window);
}

bool PanelHost::CreateMoviePanel() {
    m_pDlgMovie = new CDlgMovie;
    const bool created = m_pDlgMovie->Create(&m_window);
    // The watcher gets the new panel whether or not Create succeeded. A watcher set later through
    // WatchCreation never hears of panels created before it.
    if (m_pageCreated)
        m_pageCreated(m_pDlgMovie);
    return created;
}

bool PanelHost::CreatePlayerPanel() {
    m_pDlgPlayer = new CDlgPlayer(m_catalogue);
    const bool created = m_pDlgPlayer->Create(&m_window);
    if (m_playerCreated)
        m_playerCreated(m_pDlgPlayer);
    return created;
}

void PanelHost::WatchCreation(std::function<void(CDlgPlayer*)> player,
                              std::function<void(QWidget*)> page) {
    m_playerCreated = std::move(player);
    m_pageCreated = std::move(page);
}

void PanelHost::ShowAdPanel(const std::string& url) {
    if (!m_pDlgShowAd)
        CreateAdPanel();
    m_pDlgShowAd->ShowPage(url);
}

void PanelHost::ShowMoviePanel(const std::string& url) {
    if (!m_pDlgMovie)
        CreateMoviePanel();
    m_pDlgMovie->ShowPage(url);
}

// ShowFor passes an empty path to bring back a title that is already active. The overlay is raised
// last, so the player coming forward does not cover it.
void PanelHost::PlayTitle(const std::string& path) {
    if (!m_pDlgPlayer)
        CreatePlayerPanel();
    m_pDlgPlayer->PlayFile(path);
    platform::SetForegroundWindow(m_pDlgPlayer);
    RaiseOverlay();
}

void PanelHost::HideAdPanel() {
    if (m_pDlgShowAd)
        platform::ShowWindow(m_pDlgShowAd, platform::SW_HIDE);
}

void PanelHost::HidePlayerPanel() {
    if (!m_pDlgPlayer)
        return;
    // A movie that no longer answers must not keep its panel on screen.
    try {
        m_pDlgPlayer->OnPause();
    } catch (const FlashError&) {
    }
    platform::ShowWindow(m_pDlgPlayer, platform::SW_HIDE);
}

void PanelHost::ResetMoviePanel() {
    if (!m_pDlgMovie)
        return;
    // An empty address sends the panel back to its start page before it is hidden, so it is not
    // left on the last cartoon page.
    m_pDlgMovie->ShowPage("");
    platform::ShowWindow(m_pDlgMovie, platform::SW_HIDE);
}

bool PanelHost::IsPlayerActive() const {
    return m_pDlgPlayer && m_pDlgPlayer->IsActive();
}

// Each panel is created only if an earlier click has not already created it. The ad page is shown
// before the player and the movie panel are hidden.
void PanelHost::CreateAtStartup() {
    if (!m_pDlgShowAd)
        CreateAdPanel();
    ShowAdPage();
    if (!m_pDlgPlayer)
        CreatePlayerPanel();
    HidePlayerPanel();
    if (!m_pDlgMovie)
        CreateMoviePanel();
    ResetMoviePanel();
}

void PanelHost::PrepareMoviePage() {
    CShockwaveFlash::PrepareFirstPage();
}

// Example: in VIEW_TITLES with a title active, the player comes back through PlayTitle("") and the
// ad panel is hidden. With no title active, the player is paused and hidden and the ad page is
// shown. The browser is hidden first and shown only after the panels are settled.
void PanelHost::ShowFor(ViewMode mode) {
    for (const PanelRule& rule : kPanelRules) {
        if (rule.mode != mode)
            continue;
        if (!rule.browser)
            ShowBrowser(false);
        if (rule.keepsActivePlayer && IsPlayerActive()) {
            PlayTitle("");
            HideAdPanel();
        } else {
            HidePlayerPanel();
            if (rule.adPage)
                ShowAdPage();
            else
                HideAdPanel();
        }
        if (rule.movieStartPage)
            ShowMoviePanel("");
        else
            ResetMoviePanel();
        if (rule.browser)
            ShowBrowser(true);
        return;
    }
}

// The margins are fixed: 207 px left, 106 top, 2 right and 31 bottom. Example: a 1000 × 700 client
// area gives a 791 × 563 rectangle at (207, 106).
QRect PanelHost::ContentArea(int w, int h) {
    return QRect(207, 106, w - 209, h - 137);
}

void PanelHost::Layout(int w, int h) {
    const QRect content = ContentArea(w, h);
    Place(m_pDlgPlayer, content);
    Place(m_pDlgShowAd, content);
    // The browser starts at x = 2 and spans nearly the full width, with the panels' top and
    // height. The overlay is placed and raised after the moves so it stays above them.
    Place(&m_browser, QRect(2, 106, w - 4, h - 137));
    Place(m_pDlgMovie, content);
    Place(m_overlay, content);
    RaiseOverlay();
}

// The old overlay is hidden only when a different widget replaces it. QPointer turns m_overlay
// null if that widget is deleted elsewhere, which the null checks here and in RaiseOverlay cover.
void PanelHost::SetOverlay(QWidget* overlay) {
    if (m_overlay && m_overlay != overlay)
        m_overlay->hide();
    m_overlay = overlay;
    if (!m_overlay)
        return;
    Place(m_overlay, ContentArea(m_window.width(), m_window.height()));
    m_overlay->show();
    RaiseOverlay();
}

void PanelHost::RaiseOverlay() {
    if (m_overlay)
        m_overlay->raise();
}
