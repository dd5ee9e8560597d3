#pragma once
// The values the main window and the download worker share: the busy flag
// (the one fetch slot), the exit flag and the two strings item activation
// fills before a fetch. The flags keep the plain `= 0` / `= 1` / read syntax;
// the strings are read and written whole under a lock (Set / Get).
#include <atomic>
#include <mutex>
#include <string>

// The program is ending. Setting it also wakes a fetch that waits on the
// network, so the worker stops at once instead of after its next block.
class CExitFlag {
public:
    CExitFlag& operator=(int value);
    operator int() const { return m_value.load(); }

    CExitFlag() = default;
    CExitFlag(const CExitFlag&) = delete;
    CExitFlag& operator=(const CExitFlag&) = delete;

private:
    std::atomic<int> m_value{0};
};

// A string two threads may read and write; each call sees a whole value.
class CSharedString {
public:
    void Set(std::string value);
    std::string Get() const;

private:
    mutable std::mutex m_mutex;
    std::string m_value;
};

// 1 from the moment a fetch is claimed (TryBeginDownload) until its end has
// been reported.
extern std::atomic<int> g_bDownloading;
// Set to 1 by the program's exit paths; the worker cancels on it.
extern CExitFlag g_bExiting;
// The title file the next "100%" in edit 1028 plays.
extern CSharedString g_strTitlePath;
// The address the next fetch opens (already encoded for the server).
extern CSharedString g_strDownloadUrl;

// Claims the fetch slot (g_bDownloading 0 → 1 in one step); false when a fetch
// runs or is claimed already. GUI thread.
bool TryBeginDownload();

// Gives back a slot claimed by TryBeginDownload when no fetch will be started.
void AbandonDownloadClaim();
