#pragma once
// The download worker: fetches one title file from the download server into
// the cache folder on its own thread, while the main window shows the progress
// in bar 1027 and learns the outcome from the text of hidden edit 1028.
//
// Contract with the main window (all calls on the GUI thread):
//  - TryBeginDownload claims the one fetch slot; false while a fetch runs (the
//    busy message). Test and claim are one step.
//  - Then set g_strDownloadUrl and g_strTitlePath and call StartDownloadThread,
//    which takes both values as they are at that moment and returns at once.
//  - The worker writes "0%" into edit 1028 when it starts and "100%" when the
//    file at g_strTitlePath is ready (it sets g_strTitlePath in the same GUI
//    step), or "0%" again when the fetch ended without a title: a failure,
//    the exit flag, or a server answer that is not worth keeping. Both writes
//    run on the GUI thread while the worker waits, so EN_CHANGE of 1028 (the
//    main window's OnTitleReady) runs there and then. Nothing else is written.
//  - The worker shows bar 1027 with range 0 … remote length and position =
//    bytes received, and hides it at position 0 when it ends.
//  - Exit: `g_bExiting = 1` wakes a fetch at once; it deletes its temporary
//    file and ends. Destroying the main window at any moment ends the fetch
//    the same way without the worker touching the window again; the destruction
//    waits only for the worker's file clean-up (bounded), never the network.
#include "cache/CacheFile.h"
#include "DownloadShared.h"

#include <chrono>

namespace platform {
class CDialog;
}

// Claims the fetch slot (g_bDownloading 0 → 1 in one step); false when a
// fetch runs or is claimed already.
bool TryBeginDownload();

// Gives back a slot claimed by TryBeginDownload when no fetch will be started.
void AbandonDownloadClaim();

// Starts DownloadThreadProc for `mainWnd` (a dialog with controls 1027, a
// QProgressBar, and 1028, an edit) and returns at once. Uses the slot claimed
// by TryBeginDownload, or claims it itself; does nothing and returns false
// when another fetch holds it, when the program is exiting or without a window.
bool StartDownloadThread(platform::CDialog* mainWnd);

// How long the network may keep a fetch waiting. Defaults: 20 s to connect;
// a fetch that receives nothing at all for 30 s fails (no limit on its total
// time, so a large title on a slow line still arrives).
struct DownloadTimeouts {
    long connectSeconds = 20;
    long stallSeconds = 30;
};
void SetDownloadTimeouts(const DownloadTimeouts& timeouts);

// Waits (without processing events) until no worker thread is left, at most
// `timeout`; true when none is.
bool WaitForDownloadWorkers(std::chrono::milliseconds timeout);
