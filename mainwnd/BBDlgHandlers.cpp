// The main window's handlers: each takes its first steps and hands the work to
// the part that owns it (categories and trees, panels, title activation, the
// link rotation, the frame and the tray), in the order the window shows it.
#include "BBDlg.h"

#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "settings/CacheFolder.h"
#include "settings/DlgSettings.h"
#include "settings/Updater.h"
#include "web/DlgFeedback.h"

#include <QMouseEvent>

using namespace res;

namespace {

// Builds a shop page address from a page name. "bbad" gives the configured web server followed by
// /bbad.asp?from=shop.
std::string ShopPage(const char* from) {
    return platform::Config::Instance().WebServer() + "/" + from + ".asp?from=shop";
}

}  // namespace

// Frame.

void CBBDlg::mousePressEvent(QMouseEvent* event) {
    CDialog::mousePressEvent(event);
    // The base class sees each event first; the frame part then decides whether a drag starts or
    // moves.
    m_frame.OnMousePress(*event);
}

void CBBDlg::mouseMoveEvent(QMouseEvent* event) {
    CDialog::mouseMoveEvent(event);
    m_frame.OnMouseMove(*event);
}

void CBBDlg::mouseReleaseEvent(QMouseEvent* event) {
    CDialog::mouseReleaseEvent(event);
    m_frame.OnMouseRelease();
}

void CBBDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    // The caption-strip test belongs to FrameAndTray. A hit toggles the size before the base class
    // sees the event.
    if (FrameAndTray::IsOnCaptionStrip(*event))
        ToggleMaximize();
    CDialog::mouseDoubleClickEvent(event);
}

void CBBDlg::Maximize() {
    m_frame.Maximize();
}

void CBBDlg::Restore() {
    m_frame.Restore();
}

void CBBDlg::ToggleMaximize() {
    // The frame part only changes the size. The browser's trip to the bbad page and the
    // working-set trim happen here, on every toggle.
    m_frame.ToggleMaximize();
    NavigateBrowser(ShopPage("bbad"));
    platform::TrimWorkingSet();
}

void CBBDlg::OnMinimize() {
    m_frame.Minimize();
}

void CBBDlg::OnClose() {
    // No is the default button, and any answer but Yes leaves the program running.
    const int answer = platform::MessageBox(
        this, kCloseQuestion, kTitleLalora,
        platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer == platform::IDYES)
        ExitProgram();
}

void CBBDlg::OnMenuButton() {
    m_frame.ShowMenu();
}

void CBBDlg::OnLinkText() {
    m_links.OpenCurrentLink();
}

// Only OK rereads the folder. An empty value shows the Code1001Text box and is still handed to
// activation as the cache path.
void CBBDlg::OnSettings() {
    CDlgSettings settingsDialog;
    if (settingsDialog.DoModal() != platform::IDOK)
        return;
    // The folder is not created here; the next fetch finds out.
    const std::string value = settings::ReadViedoPath();
    if (value.empty())
        platform::MessageBox(this, Code1001Text(), kTitleVantri, platform::MB_OK);
    m_activation.SetCachePath(value);
}

void CBBDlg::OnFeedback() {
    CDlgFeedback feedback;
    feedback.DoModal();
}

void CBBDlg::OnSkinButton() {
    m_frame.ShowSkinChooser();
}

void CBBDlg::NavigateBrowser(const std::string& url) {
    m_panels.Browser().Navigate(url);
}

void CBBDlg::OnBrowserNewWindow3(const QString& url, bool* /*cancel*/) {
    // The address opens in the user's own browser; the request itself stands.
    platform::ShellOpen(platform::QStringToGbk(url));
}

// Tray.

long CBBDlg::OnNotifyIconMessage(unsigned message, unsigned wParam, unsigned lParam) {
    // Any message other than WM_TRAY_NOTIFY gets 0.
    return message == WM_TRAY_NOTIFY ? OnTrayNotify(wParam, lParam) : 0;
}

long CBBDlg::OnTrayNotify(unsigned wParam, unsigned lParam) {
    // The low 16 bits of lParam carry the mouse message. A left double-click brings the window
    // back and returns 0; anything else goes to the frame part, whose result is returned.
    if ((lParam & 0xFFFF) == platform::WM_LBUTTONDBLCLK) {
        OnShowMainWindow();
        return 0;
    }
    return m_frame.OnTrayNotification(wParam, lParam);
}

void CBBDlg::OnShowMainWindow() {
    m_frame.ShowMainWindow();
}

void CBBDlg::OnTrayExit() {
    ExitProgram();
}

// The close question, the tray's exit and the updater's acknowledgement all end in the frame's
// Exit.
void CBBDlg::ExitProgram() {
    m_frame.Exit();
}

// Categories and trees.

void CBBDlg::FillCatalogueTree(const std::string& type) {
    m_categories.FillCatalogueTree(type);
}

void CBBDlg::FillCartoonTree() {
    m_categories.FillCartoonTree();
}

void CBBDlg::FillHomeTree(const std::string& tab) {
    m_categories.FillHomeTree(tab);
}

// Sets the left column for the mode first, then the right-hand panels, then tells offline
// activation that the view changed. Only the column uses the caption.
void CBBDlg::SwitchView(ViewMode mode, const char* caption) {
    m_categories.Show(mode, caption);
    m_panels.ShowFor(mode);
    m_activation.Offline().ViewSwitched();
}

void CBBDlg::OnHome() {
    // The home tree shows what it held: it is not refilled.
    SwitchView(VIEW_HOME);
}

// The view switch runs before the fill, so in VIEW_TITLES the column rule has already emptied the
// catalogue tree.
void CBBDlg::ShowTitleCategory(const char* caption, const char* type) {
    SwitchView(VIEW_TITLES, caption);
    m_categories.FillCatalogueTree(type);
    platform::TrimWorkingSet();
}

// The type strings "1" to "4" pair each category button with its caption; the catalogue picks the
// classes by that string.
void CBBDlg::OnSongs() {
    ShowTitleCategory(kCategorySongs, "1");
}

void CBBDlg::OnStories() {
    ShowTitleCategory(kCategoryStories, "2");
}

void CBBDlg::OnKnowledge() {
    ShowTitleCategory(kCategoryKnowledge, "3");
}

void CBBDlg::OnGames() {
    ShowTitleCategory(kCategoryGames, "4");
}

void CBBDlg::OnCartoons() {
    // Cartoons are filled from their own classes, not from a type string.
    SwitchView(VIEW_CARTOONS, kCategoryCartoons);
    m_categories.FillCartoonTree();
    platform::TrimWorkingSet();
}

void CBBDlg::OnClub() {
    // The club shows the browser, which is sent to the bbad page after the trim.
    SwitchView(VIEW_CLUB);
    platform::TrimWorkingSet();
    NavigateBrowser(ShopPage("bbad"));
}

// FillHomeTree maps "1" to Latest, "2" to Favourites and any other string, "3" here, to History.
void CBBDlg::OnTabLatest() {
    m_categories.FillHomeTree("1");
}

void CBBDlg::OnTabFavourites() {
    m_categories.FillHomeTree("2");
}

void CBBDlg::OnTabWatched() {
    m_categories.FillHomeTree("3");
}

// The content panels.

bool CBBDlg::CreateAdPanel() {
    return m_panels.CreateAdPanel();
}

bool CBBDlg::CreateMoviePanel() {
    return m_panels.CreateMoviePanel();
}

bool CBBDlg::CreatePlayerPanel() {
    return m_panels.CreatePlayerPanel();
}

void CBBDlg::ShowAdPanel(const std::string& url) {
    m_panels.ShowAdPanel(url);
}

void CBBDlg::ShowMoviePanel(const std::string& url) {
    m_panels.ShowMoviePanel(url);
}

void CBBDlg::PlayTitle(const std::string& path) {
    // The title is marked as played before the player receives it.
    m_activation.MarkPlayed(path);
    m_panels.PlayTitle(path);
}

void CBBDlg::HideAdPanel() {
    m_panels.HideAdPanel();
}

void CBBDlg::HidePlayerPanel() {
    m_panels.HidePlayerPanel();
}

void CBBDlg::ResetMoviePanel() {
    m_panels.ResetMoviePanel();
}

// Item activation.

void CBBDlg::OnSelChangedCatalogue(QTreeWidgetItem* item) {
    // Begin and Mark bracket the activation in the trace. The true argument below says the item
    // came from the catalogue tree; the home tree passes false.
    platform::trace::Begin("title chosen");
    m_activation.ActivateTitle(item, true);
    platform::trace::Mark("tree signal handled");
}

void CBBDlg::OnSelChangedHome(QTreeWidgetItem* item) {
    platform::trace::Begin("title chosen");
    m_activation.ActivateTitle(item, false);
    platform::trace::Mark("tree signal handled");
}

void CBBDlg::OnTitleReady() {
    m_activation.OnTitleReady();
}

// Timers and the updater.

void CBBDlg::OnTimer(unsigned id) {
    // Ids other than the two known timers are ignored.
    if (id == IDT_STARTUP)
        OnStartupTick();
    else if (id == IDT_ADLINK)
        m_links.OnAdLinkTick();
}

void CBBDlg::OnStartupTick() {
    // Once: however long the steps take, no second tick comes.
    m_timers.KillTimer(IDT_STARTUP);
    platform::trace::Mark("start-up tick");
    // The updater starts without the flag that OnOnlineUpgrade passes. The panels are created
    // before LayoutControls runs, and then both trees are filled with type "1" and tab "1".
    settings::StartUpdater(false);
    m_panels.CreateAtStartup();
    platform::trace::Mark("panels created");
    LayoutControls();
    m_categories.FillCatalogueTree("1");
    m_categories.FillHomeTree("1");
    platform::trace::Mark("trees filled");
    // The browser is sent to the bbt page and only then set silent.
    m_panels.Browser().Navigate(ShopPage("bbt"));
    m_panels.Browser().SetSilent(true);
}

void CBBDlg::OnOnlineUpgrade() {
    settings::StartUpdater(true);
}

void CBBDlg::OnCopyData(quint64 /*dwData*/, const QByteArray& data) {
    // A second acknowledgement after the first has ended the program finds nothing to end.
    if (settings::IsUpdaterAcknowledgement(data) && IsWindowCreated())
        ExitProgram();
}
