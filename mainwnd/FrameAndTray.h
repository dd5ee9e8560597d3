#pragma once
// The main window's frame and its icon in the notification area: the top
// strip that drags the window, the program's own maximise and restore,
// minimise, the menu button's pop-up, the skin chooser under its button, the
// tray icon with its menu, showing the window again and the exit steps.
// Items added with AddMenuItem appear after "设置" in both menus.
#include "SystemIcon.h"

#include "store/CatalogueFile.h"

#include <QIcon>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDlgSkin;
class QMouseEvent;

namespace platform {
class CDialog;
}

// Commands of the menu button's pop-up.
inline constexpr int ID_MENU_SETTINGS = 20000;
inline constexpr int ID_MENU_HOMEPAGE = 20001;
inline constexpr int ID_MENU_ABOUT = 20002;

// The top client strip that acts as the caption.
inline constexpr int kCaptionStripHeight = 30;

class FrameAndTray {
public:
    // The frame of `window`; the skin chooser saves the user's skin in `catalogue`.
    FrameAndTray(platform::CDialog& window, store::CatalogueFile catalogue);
    FrameAndTray(const FrameAndTray&) = delete;
    FrameAndTray& operator=(const FrameAndTray&) = delete;

    // Icon 128: the window's and the tray's.
    const QIcon& Icon() const { return m_hIcon; }
    // The saved texture, applied by ApplySkinTexture.
    void SetSkinTexture(std::string texture) { m_strSkinTexture = std::move(texture); }
    void ApplySkinTexture();

    // The top strip: a press there drags the window unless it is maximised.
    void OnMousePress(const QMouseEvent& event);
    void OnMouseMove(const QMouseEvent& event);
    void OnMouseRelease();
    static bool IsOnCaptionStrip(const QMouseEvent& event);

    // Over the work area and two pixels beyond each edge; Restore brings back
    // the rectangle Maximize saved. Each does nothing in its own state.
    void Maximize();
    void Restore();
    void ToggleMaximize();
    bool IsMaximized() const { return m_bMaximized != 0; }
    void Minimize();

    // The menu button's pop-up under button 1013.
    void ShowMenu() const;
    // The skin chooser under button 1019, created on first use.
    void ShowSkinChooser();

    // Adds the icon (tip "Lalora", menu 136) to the notification area.
    void CreateTrayIcon();
    long OnTrayNotification(unsigned wParam, unsigned lParam);
    const CSystemIcon& TrayIcon() const { return m_trayIcon; }
    // Restores, shows and raises the window and gives it the focus.
    void ShowMainWindow();
    // The program ends: the exit flag, the icon, the window, the event loop.
    void Exit();

    // Item `id` follows "设置" in the menu button's pop-up and the tray menu;
    // choosing it runs `onChosen`.
    void AddMenuItem(int id, std::string text, std::function<void()> onChosen);
    // Runs the item added as `id`; false when there is none.
    bool RunAddedCommand(int id) const;

private:
    struct AddedItem {
        int id;
        std::string text;
        std::function<void()> onChosen;
    };

    platform::CDialog& m_window;
    const store::CatalogueFile m_catalogue;
    QIcon m_hIcon;
    std::string m_strSkinTexture;
    CSystemIcon m_trayIcon;
    int m_bMaximized = 0;
    QRect m_rcRestore;
    // Where a press on the top strip grabbed the window, while it drags it
    // itself (no window manager to do it).
    std::optional<QPoint> m_dragOffset;
    // The skin chooser (dialog 105): created on first need, a child of the window.
    CDlgSkin* m_pDlgSkin = nullptr;
    std::vector<AddedItem> m_addedItems;
};
