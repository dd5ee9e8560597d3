#pragma once
// Process-wide values shared by the main window, the player and the download
// worker. The four the worker shares live beside it.
#include "download/DownloadShared.h"  // the four values shared with the worker
#include "store/CatalogueUser.h"      // g_strUserId

#include <atomic>
#include <string>

class CQoPfcSystem;
class CBBDlg;

// Value of the window property that marks the running instance's main window.
inline constexpr long PROP_INSTANCE_MARK = 2011;

extern std::string g_strSkinTexture;  // saved texture, applied by the main window
extern CQoPfcSystem* g_pPfcSystem;    // created at start-up, never freed
extern CBBDlg* g_pMainDlg;            // set by the main window's OnInitDialog
