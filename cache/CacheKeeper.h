#pragma once
// The cache folder's keeper: what the titles there take, the room left on
// their disk, a cap on their size kept by removing the least recently played
// titles, and the clean-up of fetches that died. It knows no window; the
// parents' corner shows what it measures, the fetch and the player tell it
// what they do.
//
// Only files the program makes are touched: plain files directly in the
// folder named "….swf" (titles) or "….tmp" (fetches on their way). Anything
// else there (other files, folders, symbolic links) is neither counted nor
// removed, and a cache folder that is itself a symbolic link is left alone
// altogether: every look and every removal goes through the folder opened
// without following a link, so nothing outside it is ever reached.
//
// Last played is the title file's modification time: a stored title is new,
// and Played sets it to now. No index to lose or to keep in step.
//
// Safe to use from several threads: the fetch's worker removes titles after a
// store while the GUI thread plays and measures.
#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CacheKeeper {
public:
    static constexpr std::uint64_t kDefaultCap = 2ULL * 1024 * 1024 * 1024;
    static constexpr std::uint64_t kNoCap = 0;
    // A fetch is not started while the disk has less room than this: a title
    // is a few MB, and a disk filled to the last byte hurts the whole desktop.
    static constexpr std::uint64_t kFreeSpaceMargin = 64ULL * 1024 * 1024;
    // A ".tmp" file that long untouched has no fetch writing it any more (a
    // fetch writes every few seconds or fails on its stall time).
    static constexpr std::chrono::seconds kWritingIdle = std::chrono::minutes(5);
    // At start-up only leftovers older than this go by themselves: another
    // instance of the program (on another display) may share the folder.
    static constexpr std::chrono::seconds kLeftoverAgeAtStart = std::chrono::hours(24);

    // Bytes free for the user on the disk of a folder (GBK program path);
    // nothing when that cannot be told.
    using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
    static std::optional<std::uint64_t> DiskFreeSpace(const std::string& folder);

    struct Entry {
        std::string title;  // the catalogue's name (GBK), the file name's escape undone
        std::uint64_t size = 0;
        QDateTime lastPlayed;
    };

    explicit CacheKeeper(std::string folder = {}, FreeSpaceSource freeSpace = DiskFreeSpace);

    // The cache folder (GBK program path); the settings may change it.
    void SetFolder(std::string folder);
    std::string Folder() const;

    // Bytes and number of the titles in the folder (0 for a folder that is
    // missing, unreadable or a link).
    std::uint64_t Size() const;
    int Count() const;
    // The titles, least recently played first.
    std::vector<Entry> Entries() const;
    std::optional<std::uint64_t> FreeSpace() const;
    // False when the disk is known to have less than kFreeSpaceMargin free.
    bool HasRoomForFetch() const;

    // Bytes the titles may take; kNoCap for no limit. Changing it removes
    // nothing by itself: EvictToCap does.
    std::uint64_t Cap() const;
    void SetCap(std::uint64_t bytes);

    // A title starts playing (GBK program path of its file): it is last played
    // now, and it is never removed while it is the one playing.
    void Played(const std::string& titlePath);

    // Removes the least recently played titles until the titles fit the cap,
    // never the one playing nor `keepPath` (the title just stored). Returns how
    // many went. A cap smaller than the kept titles leaves just those.
    int EvictToCap(const std::string& keepPath = {});
    // Removes every title but the one playing, and the leftovers no fetch is
    // writing. Returns how many files went.
    int Clear();
    // Removes ".tmp" files untouched for `untouchedFor`. Returns how many went.
    int RemoveLeftovers(std::chrono::seconds untouchedFor);

private:
    struct State {
        std::string folder;
        std::string playing;  // file name of the title playing
        std::uint64_t cap = kDefaultCap;
    };
    enum class Removal { Removed, Gone, Stays };

    State Snapshot() const;
    // Removes one file of the folder open at `folderFd`, unless it is the one
    // playing by now.
    Removal Remove(int folderFd, const std::string& fileName) const;

    mutable std::mutex m_mutex;
    State m_state;  // guarded by m_mutex
    FreeSpaceSource m_freeSpace;
    // One removal pass at a time: a clear and a fetch's eviction never
    // count each other's files twice.
    std::mutex m_removing;
};
