// The main window's frame commands and its notification-area icon.
#include "FrameAndTray.h"

#include "download/DownloadShared.h"
#include "external/skin/SkinDLL.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "skin/DlgSkin.h"

#include <QMouseEvent>
#include <QWindow>

using namespace res;

// One icon, loaded once here, serves both the window and the tray.
FrameAndTray::FrameAndTray(platform::CDialog& window, store::CatalogueFile catalogue)
    : m_window(window), m_catalogue(std::move(catalogue)), m_hIcon(LoadIcon(IDR_MAINFRAME_ICON)) {}

void FrameAndTray::ApplySkinTexture() {
    SkinDLL_DirectUI_SetSubItemValue(&m_window, "item.texture", m_strSkinTexture.c_str(), 1);
}

// y is in window coordinates, so only a left press within the top 30 pixels counts.
bool FrameAndTray::IsOnCaptionStrip(const QMouseEvent& event) {
    return event.button() == Qt::LeftButton && event.position().y() <= kCaptionStripHeight;
}

void FrameAndTray::OnMousePress(const QMouseEvent& event) {
    if (!IsOnCaptionStrip(event) || m_bMaximized)
        return;
    // The window manager moves the window; without one we follow the mouse.
    QWindow* handle = m_window.windowHandle();
    // When the system move is not available, the code records the offset between the cursor and
    // the window's corner instead. A press at (500, 120) with the window at (400, 100) keeps (100,
    // 20), and OnMouseMove places the window at the cursor minus that offset.
    if (!handle || !handle->startSystemMove())
        m_dragOffset = event.globalPosition().toPoint() - m_window.pos();
}

void FrameAndTray::OnMouseMove(const QMouseEvent& event) {
    // The window moves only while a manual drag is recorded and the left button is still held.
    if (m_dragOffset && (event.buttons() & Qt::LeftButton))
        m_window.move(event.globalPosition().toPoint() - *m_dragOffset);
}

void FrameAndTray::OnMouseRelease() {
    m_dragOffset.reset();
}

void FrameAndTray::Maximize() {
    if (m_bMaximized)
        return;
    // The rectangle is saved before the geometry changes, so Restore returns to the size and place
    // from before the maximise.
    m_rcRestore = platform::GetWindowRect(&m_window);
    const QRect area = platform::WorkArea(&m_window);
    m_bMaximized = 1;
    QWidget* button = m_window.GetDlgItem(IDC_BTN_MAXIMIZE);
    SkinDLL_SubclassWindow(button, "button.system.restore");
    button->setAccessibleName(platform::GbkToQString(kNameRestore));
    // Two pixels beyond every edge, so that the border lies off-screen.
    m_window.setUpdatesEnabled(false);
    // A work area of (0, 0, 1920 × 1040) becomes (-2, -2, 1924 × 1044).
    m_window.setGeometry(area.left() - 2, area.top() - 2, area.width() + 4, area.height() + 4);
    m_window.setUpdatesEnabled(true);
}

void FrameAndTray::Restore() {
    if (!m_bMaximized)
        return;
    m_bMaximized = 0;
    QWidget* button = m_window.GetDlgItem(IDC_BTN_MAXIMIZE);
    // The button's skin element and its accessible name always flip together with m_bMaximized.
    SkinDLL_SubclassWindow(button, "button.system.max");
    button->setAccessibleName(platform::GbkToQString(kNameMaximize));
    m_window.setUpdatesEnabled(false);
    m_window.setGeometry(m_rcRestore);
    m_window.setUpdatesEnabled(true);
}

void FrameAndTray::ToggleMaximize() {
    if (m_bMaximized)
        Restore();
    else
        Maximize();
}

void FrameAndTray::Minimize() {
    platform::ShowWindow(&m_window, platform::SW_MINIMIZE);
    platform::TrimWorkingSet();
}

void FrameAndTray::ShowMenu() const {
    platform::CMenu menu;
    menu.AppendMenu(ID_MENU_SETTINGS, kMenuSettings);
    menu.AppendSeparator();
    menu.AppendMenu(ID_MENU_HOMEPAGE, kMenuHomepage);
    menu.AppendMenu(ID_MENU_ABOUT, kMenuAbout);
    // Backwards, so that the added items keep the order they were added in.
    for (auto item = m_addedItems.rbegin(); item != m_addedItems.rend(); ++item)
        menu.InsertMenuAfter(ID_MENU_SETTINGS, item->id, item->text);
    const QRect button = platform::GetWindowRect(m_window.GetDlgItem(IDC_BTN_MENU));
    // The menu opens at the button's bottom-left corner.
    menu.TrackPopupMenu(QPoint(button.left(), button.top() + button.height()), &m_window);
}

void FrameAndTray::ShowSkinChooser() {
    SkinDLL_EnableHookSkin(0);
    const QRect button = platform::GetWindowRect(m_window.GetDlgItem(IDC_BTN_SKIN));
    // The chooser is built once, as a child of the window, and later presses reuse it.
    if (!m_pDlgSkin) {
        m_pDlgSkin = new CDlgSkin(button, m_catalogue, &m_window);
        m_pDlgSkin->Create(&m_window);
    }
    // Each press shows it again under the button, wherever the window is now.
    m_pDlgSkin->ShowUnder(button);
    SkinDLL_EnableHookSkin(1);
}

void FrameAndTray::CreateTrayIcon() {
    m_trayIcon.Create(&m_window, WM_TRAY_NOTIFY, kTrayTip, m_hIcon, IDR_TRAY_MENU);
}

long FrameAndTray::OnTrayNotification(unsigned wParam, unsigned lParam) {
    return m_trayIcon.OnTrayNotification(wParam, lParam);
}

void FrameAndTray::ShowMainWindow() {
    // A minimised window is restored first, then shown normally, brought to the front and given
    // the focus.
    if (platform::IsIconic(&m_window))
        platform::ShowWindow(&m_window, platform::SW_RESTORE);
    platform::ShowWindow(&m_window, platform::SW_SHOWNORMAL);
    platform::SetForegroundWindow(&m_window);
    m_window.setFocus();
}

void FrameAndTray::Exit() {
    // The exit flag is set first, and the tray icon is removed before the window is destroyed. The
    // quit message comes last.
    g_bExiting = 1;
    m_trayIcon.RemoveIcon();
    m_window.DestroyWindow();
    platform::PostQuitMessage(0);
}

void FrameAndTray::AddMenuItem(int id, std::string text, std::function<void()> onChosen) {
    // The tray menu receives the item now, under ID_TRAY_SETTINGS. The pop-up is rebuilt from
    // m_addedItems each time ShowMenu runs.
    m_trayIcon.AddMenuItem(ID_TRAY_SETTINGS, id, text);
    m_addedItems.push_back({id, std::move(text), std::move(onChosen)});
}

// If two items share an id, only the first one added runs.
bool FrameAndTray::RunAddedCommand(int id) const {
    for (const AddedItem& item : m_addedItems)
        if (item.id == id) {
            item.onChosen();
            return true;
        }
    return false;
}
