#pragma once
// The main window (dialog 103): a caption-less skinned dialog run modally by
// the application. Its handlers are spread over BBDlg.cpp (construction,
// set-up, layout, command routing), BBDlgFrame.cpp (frame commands),
// BBDlgTray.cpp (tray icon and exit), BBDlgTrees.cpp (categories and trees),
// BBDlgPanels.cpp (item activation and the content panels) and
// BBDlgTimers.cpp (timers and the updater).
#include "AdLinks.h"
#include "AdListLoader.h"
#include "SystemIcon.h"

#include "platform/CopyDataChannel.h"
#include "platform/Dialog.h"
#include "platform/WindowTimers.h"
#include "store/CatalogueFile.h"
#include "web/WebBrowser2.h"

#include <QIcon>
#include <QPoint>
#include <QRect>

#include <deque>
#include <optional>
#include <string>

class CDlgMovie;
class CDlgPlayer;
class CDlgShowAd;
class CDlgSkin;
class ParentsPart;
class QAbstractButton;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr unsigned IDT_ADLINK = 1580;
inline constexpr unsigned IDT_STARTUP = 1581;
inline constexpr int kAdLinkPeriodMs = 60000;
inline constexpr int kStartupDelayMs = 1000;

// Commands of the menu button's pop-up.
inline constexpr int ID_MENU_SETTINGS = 20000;
inline constexpr int ID_MENU_HOMEPAGE = 20001;
inline constexpr int ID_MENU_ABOUT = 20002;
inline constexpr int ID_MENU_PARENTS = 20003;

// What the left-hand column lists and which panel item activation feeds.
enum ViewMode : int {
    VIEW_HOME = 0,      // tree 1022 with the home tabs
    VIEW_TITLES = 1,    // tree 1021 with classes and titles
    VIEW_CARTOONS = 2,  // tree 1021 with cartoon classes and pages
    VIEW_CLUB = 3,      // no tree; the browser 1032 shows a page
};

// The top client strip that acts as the caption.
inline constexpr int kCaptionStripHeight = 30;

// lo + (r mod (hi − lo + 1)) with r a 15-bit pseudo-random value; the generator
// is seeded with the time on first use.
int RandomBetween(int lo, int hi);

class CBBDlg : public platform::CDialog, public platform::NotifyIconSink {
    Q_OBJECT
public:
    // `catalogue` is the one the trees, the player panel and the skin chooser open.
    explicit CBBDlg(store::CatalogueFile catalogue, QWidget* parent = nullptr);
    ~CBBDlg() override;

    void LayoutControls();

    // Tree fills (categories and home tabs).
    void FillCatalogueTree(const std::string& type);
    void FillCartoonTree();
    void FillHomeTree(const std::string& tab);

    // The content panels.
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

    // The link list is still on its way.
    bool IsAdListPending() const { return m_adListLoader.Pending(); }

    long OnTrayNotify(unsigned wParam, unsigned lParam);
    long OnNotifyIconMessage(unsigned message, unsigned wParam, unsigned lParam) override;

    // Members, as the main window's other handlers use them.
    std::string m_strAdUrl;
    bool m_bAdRotation = false;
    std::deque<AdLink> m_adList;
    std::deque<AdLink>::iterator m_adPos;
    QIcon m_hIcon;
    // The content panels (dialogs 102, 177, 179) and the skin chooser (105):
    // created on first need, children of this window for its whole life.
    CDlgPlayer* m_pDlgPlayer = nullptr;
    CDlgShowAd* m_pDlgShowAd = nullptr;
    CDlgSkin* m_pDlgSkin = nullptr;
    CDlgMovie* m_pDlgMovie = nullptr;
    QProgressBar* m_progress = nullptr;
    CSystemIcon m_trayIcon;
    int m_bMaximized = 0;
    QRect m_rcRestore;
    CWebBrowser2 m_browser;  // control 1032; constructing it installs the program's site manager
    QTreeWidget* m_treeHome = nullptr;
    QTreeWidget* m_treeCatalogue = nullptr;
    QAbstractButton* m_btnTabLatest = nullptr;
    std::string m_strCachePath;
    int m_nViewMode = 0;
    std::string m_strShowAdUrl;
    platform::WindowTimers m_timers;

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
    void OnAdListLoaded(std::deque<AdLink> links);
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
    void ShowTabs(bool show);
    void ShowCategoryCaption(const char* caption);

    // Item activation.
    void OnSelChangedCatalogue(QTreeWidgetItem* item);
    void OnSelChangedHome(QTreeWidgetItem* item);
    void ActivateTitle(QTreeWidgetItem* item, bool catalogueTree);
    void StartDownload(const std::string& titleName, const std::string& path);
    void OnTitleReady();
    bool IsPlayerActive() const;

    // Timers and the updater.
    void OnTimer(unsigned id);
    void OnStartupTick();
    void OnAdLinkTick();

    store::CatalogueFile m_catalogue;
    // Where a press on the top strip grabbed the window, while it drags it
    // itself (no window manager to do it).
    std::optional<QPoint> m_dragOffset;
    // The link list arrives in the background; the window does not wait for it.
    AdListLoader m_adListLoader;
    // The updater's acknowledgement arrives here (the program's WM_COPYDATA); a
    // child of the window, so it goes with it.
    platform::CopyDataChannel m_copyData;
    bool m_initialised = false;
    // The parents' time and corner: a child of this window.
    ParentsPart* m_parents = nullptr;
};
