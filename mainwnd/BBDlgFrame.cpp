// The main window's frame: top strip, maximise and restore, minimise, close,
// the menu button, the link text.
#include "BBDlg.h"

#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "settings/CacheFolder.h"
#include "settings/DlgSettings.h"
#include "skin/DlgSkin.h"
#include "web/DlgFeedback.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QMouseEvent>
#include <QWindow>

using namespace res;

// Only a left press in the top kCaptionStripHeight pixels of a window that is not maximised starts
// a move. Every other press only reaches the base class, which sees every press first.
void CBBDlg::mousePressEvent(QMouseEvent* event) {
    CDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || event->position().y() > kCaptionStripHeight ||
        m_bMaximized)
        return;
    // The window manager moves the window; without one we follow the mouse.
    if (!windowHandle() || !windowHandle()->startSystemMove())
        m_dragOffset = event->globalPosition().toPoint() - pos();
}

// Moves only while a manual drag is under way and the left button is still held. The new top-left
// is the cursor minus the offset from the press: a press at global (500,300) on a window at
// (400,280) keeps (100,20), so the cursor at (600,350) puts the window at (500,330).
void CBBDlg::mouseMoveEvent(QMouseEvent* event) {
    CDialog::mouseMoveEvent(event);
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
}

// Ends a manual drag on any button's release. With none running, the reset changes nothing.
void CBBDlg::mouseReleaseEvent(QMouseEvent* event) {
    CDialog::mouseReleaseEvent(event);
    m_dragOffset.reset();
}

// A left double-click in the caption strip toggles the size before the base class sees the event.
// The strip test here (y <= kCaptionStripHeight) matches the press test (y > kCaptionStripHeight
// returns), so the strip's last pixel row counts as caption in both.
void CBBDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() <= kCaptionStripHeight)
        ToggleMaximize();
    CDialog::mouseDoubleClickEvent(event);
}

// Returns at once when already maximised, so m_rcRestore keeps the rectangle from before the first
// maximise. That rectangle is read before the flag or the geometry changes.
void CBBDlg::Maximize() {
    if (m_bMaximized)
        return;
    m_rcRestore = platform::GetWindowRect(this);
    const QRect area = platform::WorkArea(this);
    m_bMaximized = 1;
    // The maximise button takes the restore skin and accessible name, so it names what a click now
    // does.
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_MAXIMIZE), "button.system.restore");
    GetDlgItem(IDC_BTN_MAXIMIZE)->setAccessibleName(platform::GbkToQString(kNameRestore));
    // Two pixels beyond every edge, so that the border lies off-screen.
    setUpdatesEnabled(false);
    // For a work area of 1920x1040 at (0,0) this gives (-2,-2) with a size of 1924x1044.
    setGeometry(area.left() - 2, area.top() - 2, area.width() + 4, area.height() + 4);
    // Painting is off during the geometry change, so the window repaints once at its new size.
    setUpdatesEnabled(true);
}

// Undoes Maximize by returning to the rectangle the last Maximize saved and putting back the
// maximise skin and name. Does nothing when not maximised.
void CBBDlg::Restore() {
    if (!m_bMaximized)
        return;
    m_bMaximized = 0;
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_MAXIMIZE), "button.system.max");
    GetDlgItem(IDC_BTN_MAXIMIZE)->setAccessibleName(platform::GbkToQString(kNameMaximize));
    setUpdatesEnabled(false);
    setGeometry(m_rcRestore);
    setUpdatesEnabled(true);
}

// Each toggle also sends the embedded browser to the shop's bbad page and trims the working set,
// whichever way the size went.
void CBBDlg::ToggleMaximize() {
    if (m_bMaximized)
        Restore();
    else
        Maximize();
    NavigateBrowser(platform::Config::Instance().WebServer() + "/bbad.asp?from=shop");
    platform::TrimWorkingSet();
}

// m_bMaximized is left as it was.
void CBBDlg::OnMinimize() {
    platform::ShowWindow(this, platform::SW_MINIMIZE);
    platform::TrimWorkingSet();
}

// MB_DEFBUTTON2 makes No the default, so Enter keeps the program running. Any answer but Yes does
// nothing.
void CBBDlg::OnClose() {
    const int answer = platform::MessageBox(
        this, kCloseQuestion, kTitleLalora,
        platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer == platform::IDYES)
        ExitProgram();
}

// The menu is built anew on each press and opens at the button's bottom-left corner. A button at
// (600,4) that is 24 high opens it at (600,28).
void CBBDlg::OnMenuButton() {
    platform::CMenu menu;
    menu.AppendMenu(ID_MENU_SETTINGS, kMenuSettings);
    menu.AppendMenu(ID_MENU_PARENTS, kMenuParents);
    menu.AppendSeparator();
    menu.AppendMenu(ID_MENU_HOMEPAGE, kMenuHomepage);
    menu.AppendMenu(ID_MENU_ABOUT, kMenuAbout);
    const QRect button = platform::GetWindowRect(GetDlgItem(IDC_BTN_MENU));
    menu.TrackPopupMenu(QPoint(button.left(), button.top() + button.height()), this);
}

// Opens whatever address the link rotation last put in m_strAdUrl.
void CBBDlg::OnLinkText() {
    platform::ShellOpen(m_strAdUrl);
}

// Only OK from the dialog rereads the cache folder. An empty value shows the Code1001Text box and
// is still stored, so a title chosen later meets the same box in ActivateTitle.
void CBBDlg::OnSettings() {
    CDlgSettings settingsDialog;
    if (settingsDialog.DoModal() != platform::IDOK)
        return;
    // The folder is not created here; the next fetch finds out.
    const std::string value = settings::ReadViedoPath();
    if (value.empty())
        platform::MessageBox(this, Code1001Text(), kTitleVantri, platform::MB_OK);
    m_strCachePath = value;
}

void CBBDlg::OnFeedback() {
    CDlgFeedback feedback;
    feedback.DoModal();
}

// Skin hooking is off while the chooser is made or moved, and on again after. The chooser is
// created on the first press only and is kept in m_pDlgSkin for later presses.
void CBBDlg::OnSkinButton() {
    SkinDLL_EnableHookSkin(0);
    const QRect button = platform::GetWindowRect(GetDlgItem(IDC_BTN_SKIN));
    if (!m_pDlgSkin) {
        m_pDlgSkin = new CDlgSkin(button, m_catalogue, this);
        m_pDlgSkin->Create(this);
    }
    // Each press shows it again under the button, wherever the window is now.
    m_pDlgSkin->ShowUnder(button);
    SkinDLL_EnableHookSkin(1);
}

void CBBDlg::NavigateBrowser(const std::string& url) {
    m_browser.Navigate(url);
}

void CBBDlg::OnBrowserNewWindow3(const QString& url, bool* /*cancel*/) {
    // The address opens in the user's own browser; the request itself stands.
    platform::ShellOpen(platform::QStringToGbk(url));
}
