// The main window's construction, set-up, layout and command routing.
#include "BBDlg.h"

#include "AboutDlg.h"

#include "cache/CacheKeeper.h"
#include "download/DownloadShared.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "platform/Trace.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/X11InstanceMark.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "settings/CacheFolder.h"
#include "parents/ParentsPart.h"

#include <QProgressBar>
#include <QTreeWidget>
#include <QResizeEvent>
#include <QTimer>

#include <ctime>
#include <filesystem>
#include <system_error>

using namespace res;

// Null until OnInitDialog sets it.
CBBDlg* g_pMainDlg = nullptr;

namespace {

// The placeholder movie "Rerad.dll" beside the catalogue.
std::string PlaceholderPath(const store::CatalogueFile& catalogue) {
    // The user's database folder for this catalogue plus the file name.
    return CQoPfcSystem().GetDbPath(catalogue.UserId()) + "Rerad.dll";
}

// The skin elements of the window's own controls, in the order they are bound.
void BindSkinElements(platform::CDialog& window) {
    // The window is bound to its frame element before any of its controls.
    SkinDLL_SubclassWindow(&window, "mainframe11");
    const struct {
        int id;
        const char* element;
    } bindings[] = {
        {IDC_BTN_CLOSE, "button.system.close"},
        {IDC_BTN_MAXIMIZE, "button.system.max"},
        {IDC_BTN_MINIMIZE, "button.system.min"},
        {IDC_BTN_MENU, "button.system.menu"},
        {IDC_BTN_FEEDBACK, "button.system.feed"},
        {IDC_BTN_SKIN, "item.btn.skin"},
        {IDC_BTN_NAVTEXT, "item.bb.btn.NavText"},
        {IDC_TAB_LATEST, "radio.tab"},
        {IDC_TAB_FAVOURITES, "radio.tab"},
        {IDC_TAB_HISTORY, "radio.tab"},
        {IDC_RADIO_HOME, "tool.bb"},
        {IDC_RADIO_SONGS, "tool.eg"},
        {IDC_RADIO_STORIES, "tool.gs"},
        {IDC_RADIO_KNOWLEDGE, "tool.zs"},
        {IDC_RADIO_GAMES, "tool.yx"},
        {IDC_RADIO_CARTOONS, "tool.dh"},
        {IDC_RADIO_CLUB, "tool.mm"},
        {IDC_LINK_TEXT, "item.text.link"},
    };
    for (const auto& binding : bindings) {
        SkinDLL_SubclassWindow(window.GetDlgItem(binding.id), binding.element);
        // Only the first tab and the home radio start checked; the three tabs share the
        // "radio.tab" element.
        if (binding.id == IDC_TAB_LATEST || binding.id == IDC_RADIO_HOME)
            window.CheckDlgButton(binding.id, true);
    }
}

}  // namespace

int RandomBetween(int lo, int hi) {
    // The classic 15-bit linear congruential generator.
    static bool g_bRandSeeded = false;
    // Seeded from the clock on the first call only, so repeated calls continue one sequence.
    static unsigned int state = 0;
    if (!g_bRandSeeded) {
        state = static_cast<unsigned int>(std::time(nullptr));
        g_bRandSeeded = true;
    }
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    state = state * 214013u + 2531011u;
    // Bits 16 to 30 of the state give r in 0 … 32767.
    const int r = static_cast<int>((state >> 16) & 0x7FFF);
    return lo + r % (hi - lo + 1);
}

// Members are built in the header's declaration order: m_activation takes m_panels and
// m_categories, and m_links takes m_timers, so each of those must stay declared before the member
// that uses it. The timer callback routes each id to OnTimer.
CBBDlg::CBBDlg(store::CatalogueFile catalogue, QWidget* parent)
    : CDialog(Dialog103(), parent),
      m_timers([this](unsigned id) { OnTimer(id); }),
      m_categories(*this, catalogue),
      m_panels(*this, catalogue),
      m_activation(*this, m_panels, m_categories, PlaceholderPath(catalogue)),
      m_links(*this, m_timers),
      m_frame(*this, catalogue),
      m_copyData(this) {
    g_bDownloading = 0;
    // An empty setting still continues: the cache path is set empty and no folder is made.
    ReadCacheFolder();
    // Only the list's address is given here; m_links.Start is called in OnInitDialog.
    m_links.Load(platform::Config::Instance().WebSite() + "/ada.html");
}

CBBDlg::~CBBDlg() = default;

void CBBDlg::SetSkinTexture(std::string texture) {
    m_frame.SetSkinTexture(std::move(texture));
}

void CBBDlg::ReadCacheFolder() {
    const std::string value = settings::ReadViedoPath();
    if (value.empty())
        platform::MessageBox(nullptr, Code1001Text(), kTitleVantri, platform::MB_OK);
    m_activation.SetCachePath(value);
    if (!value.empty() && !platform::FindFile(value)) {
        std::error_code ignored;
        // create_directory makes only the last level; with the error_code overload a failure is
        // swallowed instead of thrown.
        std::filesystem::create_directory(platform::FsPath(value), ignored);
    }
    // Half files of fetches a power cut ended; another instance's fresh ones stay.
    m_activation.Cache().RemoveLeftovers(CacheKeeper::kLeftoverAgeAtStart);
}

void CBBDlg::DoDataExchange() {
    // Bound here; LayoutControls skips the status-bar moves while this is null.
    m_progress = GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
    m_activation.DressControls();
    m_categories.Attach([this](QTreeWidgetItem* item) { OnSelChangedCatalogue(item); },
                        [this](QTreeWidgetItem* item) { OnSelChangedHome(item); });
    m_panels.AttachBrowser();
    CWebBrowser2& browser = m_panels.Browser();
    connect(&browser, &CWebBrowser2::NewWindow3, this,
            [this](const QString& url, bool* cancel) { OnBrowserNewWindow3(url, cancel); });
    // Each finished page load trims the working set.
    connect(&browser, &CWebBrowser2::DocumentComplete, this, [] { platform::TrimWorkingSet(); });
}

bool CBBDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowIcon(m_frame.Icon());
    SetWindowText(kMainWindowText);
    platform::SetProp(this, platform::ExecutableBaseName(), PROP_INSTANCE_MARK);
    // A second start maps this window from outside: show it the tray's way then.
    platform::OnMappedFromOutside(this, [this] { OnShowMainWindow(); });
    // This first layout runs while m_parents is null, so the time indicator is placed by the
    // second call after ParentsPart exists.
    LayoutControls();
    BindSkinElements(*this);
    SkinDLL_DirectUI_SetSubItemValue(this, "item.text", kMainCaption, 1);
    g_pMainDlg = this;
    platform::SetMainWindow(this);
    m_categories.SkinTrees();
    // The home tree is always watched; the catalogue tree only while the view is not cartoons.
    m_activation.Offline().Watch(GetDlgItemAs<QTreeWidget>(IDC_TREE_HOME), [] { return true; });
    m_activation.Offline().Watch(GetDlgItemAs<QTreeWidget>(IDC_TREE_CATALOGUE),
                                 [this] { return CurrentView() != VIEW_CARTOONS; });
    m_frame.ApplySkinTexture();
    m_panels.ShowBrowser(false);

    SetDlgItemText(IDC_STATUS_TEXT,
                   platform::Format(kStatusTextFormat, RandomBetween(10000, 100000) + 90000));

    platform::trace::Mark("main window skinned");
    m_frame.CreateTrayIcon();
    // The updater's acknowledgement (WM_COPYDATA) reaches this window here.
    connect(&m_copyData, &platform::CopyDataChannel::CopyData, this,
            [this](quint64 dwData, const QByteArray& data) { OnCopyData(dwData, data); });
    // The channel listens only after its CopyData signal is connected, so no message arrives
    // unhandled.
    m_copyData.Listen(platform::ExecutableBaseName());

    m_links.Start();
    platform::trace::Mark("tray icon, copy-data channel, link list started");
    // Fires once kStartupDelayMs has passed and reaches OnStartupTick through OnTimer.
    m_timers.SetTimer(IDT_STARTUP, kStartupDelayMs);
    // A zero-delay single shot runs after control returns to the event loop, not inside set-up.
    QTimer::singleShot(0, this, [] { PanelHost::PrepareMoviePage(); });
    // The parents' time: it watches the pages and the player the panels create,
    // may hold a title back, and is reached from both menus after "设置".
    m_parents =
        new ParentsPart(*this, ParentsPart::SystemClock(), store::ParentsStore::DefaultFolder());
    // Players and pages the panels create later are handed over as they appear; the browser exists
    // already, so it is passed directly below.
    m_panels.WatchCreation([this](CDlgPlayer* player) { m_parents->WatchPlayer(player); },
                           [this](QWidget* page) { m_parents->WatchPage(page); });
    m_parents->WatchPage(&m_panels.Browser());
    m_parents->UseCache(m_activation.Cache());
    // Each title start is first put to the parents part, which may refuse it.
    m_activation.SetStartGate([this](const std::string& path, const std::string& category) {
        return m_parents->MayStartTitle(path, category);
    });
    AddMenuItem(ID_TRAY_PARENTS, kMenuParents, [this] { m_parents->OpenCorner(); });
    // The current setting is applied once, then kept up to date through the signal.
    ListDownloadedOnly(m_parents->DownloadedOnly());
    connect(m_parents, &ParentsPart::DownloadedOnlyChanged, this, &CBBDlg::ListDownloadedOnly);
    LayoutControls();
    platform::trace::Mark("main window set up");
    if (platform::trace::Enabled())
        QTimer::singleShot(0, this, [] { platform::trace::Mark("main window shown"); });
    return true;
}

void CBBDlg::ListDownloadedOnly(bool downloadedOnly) {
    if (!downloadedOnly)
        m_categories.FilterTitles(nullptr);
    else
        m_categories.FilterTitles(
            [this](const std::string& title) { return m_activation.IsTitleCached(title); });
}

void CBBDlg::LayoutControls() {
    const int w = width();
    const int h = height();
    m_panels.Layout(w, h);
    m_categories.Layout(w, h);
    if (m_progress) {
        // Offsets come from the bottom and right edges: at 800×600 the status text sits at (8,
        // 579), 190 wide, the link at (207, 579), 450 wide, and the progress bar at (692, 580),
        // 100×10.
        platform::MoveWindow(GetDlgItem(IDC_STATUS_TEXT), 8, h - 21, 190, 30);
        platform::MoveWindow(GetDlgItem(IDC_LINK_TEXT), 207, h - 21, w - 350, 30);
        platform::MoveWindow(m_progress, w - 108, h - 20, 100, 10);
    }
    // The time indicator stands left of the skin button.
    if (m_parents)
        m_parents->Place(PanelHost::ContentArea(w, h), GetDlgItem(IDC_BTN_SKIN)->geometry());
    platform::TrimWorkingSet();
}

void CBBDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    LayoutControls();
}

bool CBBDlg::OnCommand(int id, int code) {
    switch (id) {
    // These three menu ids are handled here and still go through DispatchCommand below; ids it
    // does not know reach the frame, then the base class.
    case ID_MENU_SETTINGS: OnSettings(); break;
    case ID_MENU_HOMEPAGE:
        platform::ShellOpen(platform::Config::Instance().WebServer() + "/");
        break;
    case ID_MENU_ABOUT: {
        CAboutDlg about;
        about.DoModal();
        break;
    }
    default: break;
    }
    return DispatchCommand(id, code) || CDialog::OnCommand(id, code);
}

// The message map's command entries.
bool CBBDlg::DispatchCommand(int id, int code) {
    // Only a change notification counts as the title being ready; every code of this control is
    // consumed.
    if (id == IDC_EDIT_PROGRESS) {
        if (code == platform::EN_CHANGE)
            OnTitleReady();
        return true;
    }
    switch (id) {
    case IDC_BTN_CLOSE: OnClose(); return true;
    case IDC_BTN_MAXIMIZE: ToggleMaximize(); return true;
    case IDC_BTN_MINIMIZE: OnMinimize(); return true;
    case IDC_BTN_MENU: OnMenuButton(); return true;
    case IDC_BTN_SKIN: OnSkinButton(); return true;
    case IDC_LINK_TEXT:
        // Other notification codes from the link are consumed without action.
        if (code == platform::STN_CLICKED)
            OnLinkText();
        return true;
    case IDC_BTN_FEEDBACK:
    case ID_TRAY_FEEDBACK: OnFeedback(); return true;
    case ID_TRAY_SETTINGS: OnSettings(); return true;
    case IDC_RADIO_HOME: OnHome(); return true;
    case IDC_RADIO_SONGS: OnSongs(); return true;
    case IDC_RADIO_STORIES: OnStories(); return true;
    case IDC_RADIO_KNOWLEDGE: OnKnowledge(); return true;
    case IDC_RADIO_GAMES: OnGames(); return true;
    case IDC_RADIO_CARTOONS: OnCartoons(); return true;
    case IDC_RADIO_CLUB: OnClub(); return true;
    case IDC_TAB_LATEST: OnTabLatest(); return true;
    case IDC_TAB_FAVOURITES: OnTabFavourites(); return true;
    case IDC_TAB_HISTORY: OnTabWatched(); return true;
    case ID_TRAY_SHOW: OnShowMainWindow(); return true;
    case ID_TRAY_EXIT: OnTrayExit(); return true;
    case ID_TRAY_UPGRADE: OnOnlineUpgrade(); return true;
    // Ids added with AddMenuItem are not in this switch, so this branch hands them to the frame.
    default: return m_frame.RunAddedCommand(id);
    }
}

void CBBDlg::AddMenuItem(int id, std::string text, std::function<void()> onChosen) {
    // The frame keeps the item and its callback.
    m_frame.AddMenuItem(id, std::move(text), std::move(onChosen));
}

void CBBDlg::SetContentOverlay(QWidget* overlay) {
    // The panel host places the overlay above the panels; null removes it.
    m_panels.SetOverlay(overlay);
}
