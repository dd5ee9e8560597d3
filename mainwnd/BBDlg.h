#pragma once
// The main window (dialog 103): a caption-less skinned dialog run modally by
// the application. This class is the façade: its message map and handlers
// take the first steps and hand the work to the parts it owns — the category
// view (left-hand column), the panel host (content area and browser), title
// activation, the link rotation, and the frame with the tray icon.
#include "CategoryView.h"
#include "FrameAndTray.h"
#include "LinkRotation.h"
#include "PanelHost.h"
#include "TitleActivation.h"
#include "ViewMode.h"

#include "platform/CopyDataChannel.h"
#include "platform/Dialog.h"
#include "platform/NotifyIcon.h"
#include "platform/WindowTimers.h"
#include "store/CatalogueFile.h"

#include <functional>
#include <string>

class ParentsPart;
class QProgressBar;
class QTreeWidgetItem;

inline constexpr unsigned IDT_STARTUP = 1581;
inline constexpr int kStartupDelayMs = 1000;

// Value of the window property that marks the running instance's main window.
inline constexpr long PROP_INSTANCE_MARK = 2011;

// lo + (r mod (hi − lo + 1)) with r a 15-bit pseudo-random value; the generator
// is seeded with the time on first use.
int RandomBetween(int lo, int hi);

class CBBDlg : public platform::CDialog, public platform::NotifyIconSink {
    Q_OBJECT
public:
    // `catalogue` is the one the trees, the player panel and the skin chooser open.
    explicit CBBDlg(store::CatalogueFile catalogue, QWidget* parent = nullptr);
    ~CBBDlg() override;

    // The texture item of the user's saved skin, applied when the window is set up.
    void SetSkinTexture(std::string texture);

    void LayoutControls();

    // Tree fills (categories and home tabs).
    void FillCatalogueTree(const std::string& type);
    void FillCartoonTree();
    void FillHomeTree(const std::string& tab);

    // The content panels: the panel host's operations, under the names the
    // window's callers know.
    bool CreateAdPanel();
    bool CreateMoviePanel();
    bool CreatePlayerPanel();
    void ShowAdPanel(const std::string& url);
    void ShowMoviePanel(const std::string& url);
    void PlayTitle(const std::string& path);
    void HideAdPanel();
    void HidePlayerPanel();
    void ResetMoviePanel();

    void Maximize();
    void Restore();
    void ToggleMaximize();
    // The exit steps shared by the close question, the tray's exit and the
    // updater's acknowledgement.
    void ExitProgram();

    long OnTrayNotify(unsigned wParam, unsigned lParam);
    long OnNotifyIconMessage(unsigned message, unsigned wParam, unsigned lParam) override;

    // Item `id` follows "设置" in the menu button's pop-up and the tray menu;
    // choosing it runs `onChosen`.
    void AddMenuItem(int id, std::string text, std::function<void()> onChosen);
    // `overlay` (a child of this window) covers the content area, above the
    // panels; null takes it away.
    void SetContentOverlay(QWidget* overlay);

    // The link list is still on its way.
    bool IsAdListPending() const { return m_links.IsPending(); }
    // What the parts hold, for the program's tests and tools.
    ViewMode CurrentView() const { return m_categories.Mode(); }
    const std::string& CachePath() const { return m_activation.CachePath(); }
    const LinkRotation& Links() const { return m_links; }
    const FrameAndTray& Frame() const { return m_frame; }
    const PanelHost& Panels() const { return m_panels; }
    const OfflineMarks& Offline() const { return m_activation.Offline(); }
    // The window's two timers, IDT_STARTUP and IDT_ADLINK.
    platform::WindowTimers& Timers() { return m_timers; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}  // Enter never closes the main window
    void OnClose() override;

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ReadCacheFolder();
    // The trees list only the titles in the cache folder (the parent's "只显示已下载").
    void ListDownloadedOnly(bool downloadedOnly);
    bool DispatchCommand(int id, int code);

    // Frame commands.
    void OnMinimize();
    void OnMenuButton();
    void OnLinkText();
    void OnSettings();
    void OnFeedback();
    void OnSkinButton();
    void NavigateBrowser(const std::string& url);

    // Tray commands.
    void OnShowMainWindow();
    void OnTrayExit();
    void OnOnlineUpgrade();

    void OnBrowserNewWindow3(const QString& url, bool* cancel);
    void OnCopyData(quint64 dwData, const QByteArray& data);

    // Category navigation.
    void OnHome();
    void OnSongs();
    void OnStories();
    void OnKnowledge();
    void OnGames();
    void OnCartoons();
    void OnClub();
    void OnTabLatest();
    void OnTabFavourites();
    void OnTabWatched();
    void ShowTitleCategory(const char* caption, const char* type);
    // The column and the content area switched to `mode`.
    void SwitchView(ViewMode mode, const char* caption = nullptr);

    // Item activation.
    void OnSelChangedCatalogue(QTreeWidgetItem* item);
    void OnSelChangedHome(QTreeWidgetItem* item);
    void OnTitleReady();

    // Timers and the updater.
    void OnTimer(unsigned id);
    void OnStartupTick();

    platform::WindowTimers m_timers;
    QProgressBar* m_progress = nullptr;  // control 1027, bound by DoDataExchange
    CategoryView m_categories;
    PanelHost m_panels;
    TitleActivation m_activation;
    LinkRotation m_links;
    FrameAndTray m_frame;
    // The updater's acknowledgement arrives here (the program's WM_COPYDATA); a
    // child of the window, so it goes with it.
    platform::CopyDataChannel m_copyData;
    // The parents' time and corner: a child of this window.
    ParentsPart* m_parents = nullptr;
};

// The main window, set by its OnInitDialog.
extern CBBDlg* g_pMainDlg;
