// The cache keeper: the folder read and pruned through a handle opened without
// following links, so a link never leads a look or a removal elsewhere.
#include "CacheKeeper.h"

#include "CacheFile.h"

#include "platform/Gbk.h"

#include <QLoggingCategory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcCache, "lalora.cache")

constexpr std::string_view kTitleSuffix = ".swf";
constexpr std::string_view kLeftoverSuffix = ".tmp";

bool EndsWith(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A file of the program's in the folder.
struct CacheFileEntry {
    std::string name;  // as the file system spells it
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // since the epoch
    bool title = false;           // "….swf"; otherwise "….tmp"
};

// The cache folder opened for reading and removing; not open when it is
// missing, not a folder, or a symbolic link.
class FolderHandle {
public:
    explicit FolderHandle(const std::string& folder) {
        if (folder.empty())
            return;
        m_fd =
            open(platform::FsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0 && errno == ELOOP)
            qCWarning(lcCache).noquote() << platform::GbkToQString(folder)
                                         << "is a symbolic link; the cache keeper leaves it alone";
    }
    ~FolderHandle() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int Fd() const { return m_fd; }

    // The titles and leftovers in it; links, folders and other names skipped.
    std::vector<CacheFileEntry> Files() const {
        std::vector<CacheFileEntry> files;
        if (m_fd < 0)
            return files;
        // The listing gets a descriptor of its own; m_fd stays for the removals.
        const int listFd = dup(m_fd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!dir) {
            if (listFd >= 0)
                close(listFd);
            return files;
        }
        while (const dirent* item = readdir(dir)) {
            const std::string_view name = item->d_name;
            const bool title = EndsWith(name, kTitleSuffix);
            if (!title && !EndsWith(name, kLeftoverSuffix))
                continue;
            struct stat info {};
            if (fstatat(m_fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            files.push_back(
                {std::string(name), static_cast<std::uint64_t>(info.st_size),
                 std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, title});
        }
        closedir(dir);
        return files;
    }

private:
    int m_fd = -1;
};

std::vector<CacheFileEntry> Titles(const FolderHandle& folder) {
    std::vector<CacheFileEntry> titles = folder.Files();
    std::erase_if(titles, [](const CacheFileEntry& file) { return !file.title; });
    return titles;
}

// Least recently played first; the name breaks ties so the order is the same
// on every look.
void SortByLastPlayed(std::vector<CacheFileEntry>& titles) {
    std::sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
        return std::tie(a.modifiedNs, a.name) < std::tie(b.modifiedNs, b.name);
    });
}

// The file name a program path ends in, as the file system spells it.
std::string FileNameOf(const std::string& path) {
    return path.empty() ? std::string() : platform::FsPath(path).filename().string();
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::optional<std::uint64_t> CacheKeeper::DiskFreeSpace(const std::string& folder) {
    std::error_code error;
    const auto space = std::filesystem::space(platform::FsPath(folder), error);
    if (error)
        return std::nullopt;
    return space.available;
}

CacheKeeper::CacheKeeper(std::string folder, FreeSpaceSource freeSpace)
    : m_freeSpace(std::move(freeSpace)) {
    m_state.folder = std::move(folder);
}

void CacheKeeper::SetFolder(std::string folder) {
    std::lock_guard lock(m_mutex);
    m_state.folder = std::move(folder);
}

std::string CacheKeeper::Folder() const {
    return Snapshot().folder;
}

std::uint64_t CacheKeeper::Size() const {
    std::uint64_t size = 0;
    for (const CacheFileEntry& title : Titles(FolderHandle(Folder())))
        size += title.size;
    return size;
}

int CacheKeeper::Count() const {
    return static_cast<int>(Titles(FolderHandle(Folder())).size());
}

std::vector<CacheKeeper::Entry> CacheKeeper::Entries() const {
    std::vector<CacheFileEntry> titles = Titles(FolderHandle(Folder()));
    SortByLastPlayed(titles);
    std::vector<Entry> entries;
    entries.reserve(titles.size());
    for (const CacheFileEntry& title : titles) {
        const std::string fileName =
            platform::Utf8ToGbk(title.name.substr(0, title.name.size() - kTitleSuffix.size()));
        entries.push_back({TitleOfCacheFileName(fileName), title.size,
                           QDateTime::fromMSecsSinceEpoch(title.modifiedNs / 1'000'000)});
    }
    return entries;
}

std::optional<std::uint64_t> CacheKeeper::FreeSpace() const {
    const std::string folder = Folder();
    if (folder.empty() || !m_freeSpace)
        return std::nullopt;
    return m_freeSpace(folder);
}

bool CacheKeeper::HasRoomForFetch() const {
    const std::optional<std::uint64_t> free = FreeSpace();
    if (free && *free < kFreeSpaceMargin) {
        qCWarning(lcCache) << "only" << *free << "bytes free on the cache's disk; no fetch";
        return false;
    }
    return true;
}

std::uint64_t CacheKeeper::Cap() const {
    return Snapshot().cap;
}

void CacheKeeper::SetCap(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_state.cap = bytes;
}

void CacheKeeper::Played(const std::string& titlePath) {
    const std::string fileName = FileNameOf(titlePath);
    {
        std::lock_guard lock(m_mutex);
        m_state.playing = fileName;
    }
    // A title played from elsewhere (no cache folder) has no time to set here.
    const FolderHandle folder(Folder());
    if (folder.Fd() < 0 || fileName.empty())
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (utimensat(folder.Fd(), fileName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno != ENOENT)
        qCWarning(lcCache) << "cannot mark" << fileName.c_str()
                           << "as played:" << std::strerror(errno);
}

int CacheKeeper::EvictToCap(const std::string& keepPath) {
    std::lock_guard removing(m_removing);
    const State state = Snapshot();
    if (state.cap == kNoCap)
        return 0;
    const FolderHandle folder(state.folder);
    std::vector<CacheFileEntry> titles = Titles(folder);
    std::uint64_t size = 0;
    for (const CacheFileEntry& title : titles)
        size += title.size;
    SortByLastPlayed(titles);
    const std::string keep = FileNameOf(keepPath);
    int removed = 0;
    for (const CacheFileEntry& title : titles) {
        if (size <= state.cap)
            break;
        if (title.name == keep)
            continue;
        const Removal removal = Remove(folder.Fd(), title.name);
        if (removal == Removal::Stays)
            continue;
        size -= title.size;
        removed += removal == Removal::Removed ? 1 : 0;
    }
    if (size > state.cap)
        qCInfo(lcCache) << "the titles kept take" << size << "bytes, over the cap of" << state.cap;
    return removed;
}

int CacheKeeper::Clear() {
    int removed = RemoveLeftovers(kWritingIdle);
    std::lock_guard removing(m_removing);
    const FolderHandle folder(Folder());
    for (const CacheFileEntry& title : Titles(folder))
        removed += Remove(folder.Fd(), title.name) == Removal::Removed ? 1 : 0;
    return removed;
}

int CacheKeeper::RemoveLeftovers(std::chrono::seconds untouchedFor) {
    std::lock_guard removing(m_removing);
    const FolderHandle folder(Folder());
    const std::int64_t before =
        NowNs() - std::chrono::duration_cast<std::chrono::nanoseconds>(untouchedFor).count();
    int removed = 0;
    for (const CacheFileEntry& file : folder.Files()) {
        if (!file.title && file.modifiedNs <= before)
            removed += Remove(folder.Fd(), file.name) == Removal::Removed ? 1 : 0;
    }
    return removed;
}

CacheKeeper::State CacheKeeper::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

CacheKeeper::Removal CacheKeeper::Remove(int folderFd, const std::string& fileName) const {
    // Held while removing, so a title that starts playing meanwhile either is
    // seen here or starts after its file went.
    std::lock_guard lock(m_mutex);
    if (fileName == m_state.playing)
        return Removal::Stays;
    // A name from the folder's own listing: no '/', so it cannot lead out, and
    // removing a link that replaced the file since removes the link alone.
    if (unlinkat(folderFd, fileName.c_str(), 0) == 0) {
        qCDebug(lcCache) << "removed" << fileName.c_str();
        return Removal::Removed;
    }
    if (errno == ENOENT)
        return Removal::Gone;  // another pass (the corner's, another instance's) was quicker
    qCWarning(lcCache) << "cannot remove" << fileName.c_str() << ":" << std::strerror(errno);
    return Removal::Stays;
}
