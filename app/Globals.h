#pragma once
// Process-wide values shared by the main window, the player and the download
// worker. The four the worker shares live beside it.
#include "download/DownloadShared.h"  // the four values shared with the worker

#include <atomic>
#include <string>

class CQoPfcSystem;
class CBBDlg;

// Value of the window property that marks the running instance's main window.
inline constexpr long PROP_INSTANCE_MARK = 2011;

// The catalogue's user: set to empty at start-up and never changed, yet
// spliced into every per-user text (favourites, history, skin).
extern std::string g_strUserId;
extern std::string g_strSkinTexture;  // saved texture, applied by the main window
extern CQoPfcSystem* g_pPfcSystem;    // created at start-up, never freed
extern CBBDlg* g_pMainDlg;            // set by the main window's OnInitDialog
