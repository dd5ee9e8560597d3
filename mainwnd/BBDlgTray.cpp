// The main window's side of the notification-area icon, and the exit steps.
#include "BBDlg.h"

#include "download/DownloadShared.h"
#include "platform/Window.h"

long CBBDlg::OnNotifyIconMessage(unsigned message, unsigned wParam, unsigned lParam) {
    return message == WM_TRAY_NOTIFY ? OnTrayNotify(wParam, lParam) : 0;
}

long CBBDlg::OnTrayNotify(unsigned wParam, unsigned lParam) {
    if ((lParam & 0xFFFF) == platform::WM_LBUTTONDBLCLK) {
        OnShowMainWindow();
        return 0;
    }
    return m_trayIcon.OnTrayNotification(wParam, lParam);
}

// A minimised window is restored first, then shown normally, raised and given the focus.
void CBBDlg::OnShowMainWindow() {
    if (platform::IsIconic(this))
        platform::ShowWindow(this, platform::SW_RESTORE);
    platform::ShowWindow(this, platform::SW_SHOWNORMAL);
    platform::SetForegroundWindow(this);
    setFocus();
}

void CBBDlg::OnTrayExit() {
    ExitProgram();
}

// g_bExiting is set and the tray icon removed before the window is destroyed and the quit message
// is posted.
void CBBDlg::ExitProgram() {
    g_bExiting = 1;
    m_trayIcon.RemoveIcon();
    DestroyWindow();
    platform::PostQuitMessage(0);
}
