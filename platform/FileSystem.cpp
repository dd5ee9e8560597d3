/*
 * Provides the program's file-system helpers on top of POSIX and std::filesystem: an existence
 * test, the executable's location, whole-file replacement and a background heap trim.
 * ReplaceFileContent writes the bytes to a uniquely named sibling file, syncs it and renames it
 * over the target. When no sibling can be created, it rewrites an existing file in place through
 * WriteInPlace. TrimWorkingSet makes one function-static Trimmer, whose worker thread starts on
 * the first request and is stopped and joined when that static is destroyed.
 */
#include "FileSystem.h"

#include "Trace.h"

#include "Gbk.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// Trims on a thread of its own: a trim point's caller (often putting a title
// on the screen) does not wait for it, and the requests that come while one
// runs make one more trim, not one each.
class Trimmer {
public:
    Trimmer() = default;
    Trimmer(const Trimmer&) = delete;
    Trimmer& operator=(const Trimmer&) = delete;
    ~Trimmer() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // A flag rather than a count: any number of requests during a trim leave it true once, so Run
    // makes one more pass. The thread is started under the same lock, so two first requests cannot
    // both start one.
    void Request() {
        {
            std::lock_guard lock(m_mutex);
            m_requested = true;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_requested || m_stop; });
            if (m_stop)
                return;
            m_requested = false;
            // Unlocked during malloc_trim so Request sets the flag instead of blocking behind the
            // trim.
            lock.unlock();
            QElapsedTimer timer;
            timer.start();
            ::malloc_trim(0);
            qCDebug(lcTrace, "malloc_trim, off the GUI thread, took %.1f ms",
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    std::thread m_thread;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal before anything was written retries; a partial write just advances the view.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Overwrites the file where it stands: for a folder the user may not write
// into (an installed program) holding a file the user may write.
bool WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool FindFile(std::string_view path) {
    if (path.empty())
        return false;
    std::error_code ec;
    return std::filesystem::exists(FsPath(path), ec);
}

std::string ExecutableFolder() {
    std::string folder = GbkPath(ExecutableFile().parent_path());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::filesystem::path ExecutableFile() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::string ExecutableBaseName() {
    return GbkPath(ExecutableFile().stem());
}

bool ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::path target = path;
    // A link is resolved so rename replaces its target, not the link; if resolving fails the link
    // path is used.
    if (std::filesystem::is_symlink(path, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            target = resolved;
    }
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return false;

    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp;
    int fd = -1;
    // Tries names such as target.tmp1234-0, then target.tmp1234-1, up to 16. Only EEXIST moves on;
    // any other error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target;
        temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return exists && WriteInPlace(target, bytes);
    // An existing file's permission bits go to the temp file before the write; a new file keeps
    // 0666 less the umask.
    bool ok = (!exists || ::fchmod(fd, info.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

void TrimWorkingSet() {
    static Trimmer trimmer;
    trimmer.Request();
}

}  // namespace platform
