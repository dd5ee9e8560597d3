#pragma once
// Process-wide values of the application. The four the main window shares
// with the download worker live beside the worker; the main window's own
// pointer, g_pMainDlg, beside the main window.
#include "download/DownloadShared.h"  // the four values shared with the worker

#include <atomic>
#include <string>

class CQoPfcSystem;

// The catalogue's user: set to empty at start-up and never changed, yet
// spliced into every per-user text (favourites, history, skin).
extern std::string g_strUserId;
extern std::string g_strSkinTexture;  // saved texture, handed to the main window
extern CQoPfcSystem* g_pPfcSystem;    // created at start-up, never freed
