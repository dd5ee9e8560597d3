// One title's transfer: libcurl into the ".tmp" file, the answer rules, the
// flush and the rename. Runs on the worker's thread and touches nothing else.
#include "TitleTransfer.h"

#include "DownloadAnswer.h"
#include "DownloadLog.h"
#include "DownloadShared.h"
#include "DownloadDetail.h"

#include "cache/CacheFile.h"
#include "platform/Gbk.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The unit in which the worker reads, counts and looks at the exit flag.
constexpr std::size_t kBlockBytes = 512;
// libcurl's receive buffer: large enough that loopback and fast lines are not
// slowed by the 512-byte blocks (they are cut from it).
constexpr long kReceiveBufferBytes = 256 * 1024;
// How often a fetch waiting on a silent network looks at its flags even when
// nobody wakes it.
constexpr int kPollMilliseconds = 250;
// How much a title file grows before its bytes are sent on to the disk.
constexpr off_t kFlushStepBytes = 4 * 1024 * 1024;
constexpr const char* kUserAgent = "Lalora/1.0";

// The ".tmp" file beside the final one. It is deleted on every way out except
// a successful move into place, so a partly written file never becomes a title.
class TempFile {
public:
    explicit TempFile(fs::path path) : m_path(std::move(path)) {}
    ~TempFile() {
        CloseFd();
        if (m_created && !m_moved) {
            std::error_code error;
            fs::remove(m_path, error);
            if (error)
                qCWarning(lcDownload)
                    << "cannot delete" << m_path.c_str() << error.message().c_str();
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Create() {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return Failed("cannot create");
        m_created = true;
        return true;
    }
    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return Failed("cannot write");
            data += written;
            size -= static_cast<std::size_t>(written);
            m_written += static_cast<off_t>(written);
        }
        // The disk starts on what has arrived while the rest is on its way, so
        // the final flush finds little left to do.
        if (m_written - m_flushStarted >= kFlushStepBytes) {
            ::sync_file_range(m_fd, m_flushStarted, m_written - m_flushStarted,
                              SYNC_FILE_RANGE_WRITE);
            m_flushStarted = m_written;
        }
        return true;
    }
    // Everything written is on the disk before the name changes: a power cut
    // must not leave a short file under the title's name.
    bool Complete() {
        if (::fdatasync(m_fd) != 0)
            return Failed("cannot flush");
        return CloseFd();
    }
    // The placeholder's bytes in place of what arrived; false with `failure`
    // set when that cannot be done.
    bool ReplaceWith(const fs::path& source, FetchFailure& failure) {
        failure = FetchFailure::CacheFolder;
        if (!CloseFd())
            return false;
        std::error_code error;
        fs::copy_file(source, m_path, fs::copy_options::overwrite_existing, error);
        if (error) {
            qCWarning(lcDownload) << "cannot copy the placeholder" << source.c_str()
                                  << error.message().c_str();
            // A placeholder that cannot be read is the program's own fault, not
            // the cache folder's.
            std::error_code ignored;
            if (!fs::is_regular_file(source, ignored))
                failure = FetchFailure::NotKept;
            return false;
        }
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        return m_fd >= 0 ? Complete() : Failed("cannot reopen");
    }
    bool MoveTo(const fs::path& final) {
        std::error_code error;
        fs::rename(m_path, final, error);
        if (error) {
            qCWarning(lcDownload) << "cannot rename" << m_path.c_str() << "to" << final.c_str()
                                  << error.message().c_str();
            return false;
        }
        m_moved = true;
        return true;
    }

private:
    bool CloseFd() {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0 || Failed("cannot close");
    }
    bool Failed(const char* what) {
        qCWarning(lcDownload) << what << m_path.c_str() << std::strerror(errno);
        return false;
    }

    fs::path m_path;
    int m_fd = -1;
    off_t m_written = 0;
    off_t m_flushStarted = 0;
    bool m_created = false;
    bool m_moved = false;
};

// One transfer's state, seen by libcurl's body callback.
struct Transfer {
    TransferWatch* watch;
    TempFile* file;
    CURL* easy;
    bool started = false;
    long status = 0;
    std::uint64_t total = 0;     // the announced length, as it travels
    std::uint64_t received = 0;  // bytes of the body as written to the file
    unsigned char head[3] = {};
    std::size_t headBytes = 0;
    bool cancelled = false;
    bool writeFailed = false;
    bool settled = false;  // the verdict is known; the rest was not read

    bool Cancelled() const { return g_bExiting || watch->Cancelled(); }
    bool MovieSignature() const { return HasMovieSignature(head, headBytes); }
    // Bytes of the body that came over the network: the count the announced
    // length and the rate are measured in (an encoded answer is smaller on
    // the way than on the disk).
    std::uint64_t Arrived() const {
        curl_off_t bytes = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
        return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    }
    void ReportProgress() { watch->Progress(Arrived(), total); }
};

void Begin(Transfer& t) {
    t.started = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (!t.started)
        Begin(t);
    // The exit flag is looked at before every block; the block that meets it
    // is not written.
    std::size_t accepted = 0;
    while (accepted < bytes) {
        if (t.Cancelled()) {
            t.cancelled = true;
            break;
        }
        accepted += std::min(kBlockBytes, bytes - accepted);
    }
    for (std::size_t i = 0; i < accepted && t.headBytes < sizeof t.head; ++i)
        t.head[t.headBytes++] = static_cast<unsigned char>(data[i]);
    if (accepted > 0 && !t.file->Write(data, accepted)) {
        t.writeFailed = true;
        return 0;
    }
    t.received += accepted;
    t.ReportProgress();
    if (t.cancelled)
        return 0;
    if (AnswerSettled(t.status, t.received, t.MovieSignature())) {
        t.settled = true;
        return 0;
    }
    return bytes;
}

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The running fetch can be woken out of its network wait while this lives.
class WakeRegistration {
public:
    explicit WakeRegistration(CURLM* multi) { download_detail::SetWakeTarget(multi); }
    ~WakeRegistration() { download_detail::SetWakeTarget(nullptr); }
    WakeRegistration(const WakeRegistration&) = delete;
    WakeRegistration& operator=(const WakeRegistration&) = delete;
};

void Configure(CURL* easy, const TitleFetch& fetch, const DownloadTimeouts& timeouts,
               Transfer& transfer, curl_slist* headers) {
    curl_easy_setopt(easy, CURLOPT_URL, fetch.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    // Every encoding libcurl can undo: a server or a network cache on the way
    // may compress the title whatever it is.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Always from the server, never from a cache on the way.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Ending a fetch never waits for a name lookup still running.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    // A line too slow to bring a title in any useful time fails as a stall does.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts.slowBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeouts.stallSeconds);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// Whether the network has kept up: something arrived within the stall time.
// (libcurl's own low-speed check, which ends a slow line, averages over a
// window of several seconds and so reacts late to a line that stops.)
class PaceWatch {
public:
    explicit PaceWatch(const DownloadTimeouts& timeouts)
        : m_span(std::chrono::seconds(timeouts.stallSeconds)) {}

    // False when the fetch should end as stalled.
    bool KeepsUp(std::uint64_t arrived) {
        const auto now = std::chrono::steady_clock::now();
        if (arrived != m_lastArrived) {
            m_lastArrived = arrived;
            m_lastArrival = now;
        }
        return now - m_lastArrival < m_span;
    }

private:
    const std::chrono::steady_clock::duration m_span;
    std::chrono::steady_clock::time_point m_lastArrival = std::chrono::steady_clock::now();
    std::uint64_t m_lastArrived = 0;
};

// Runs the transfer into `file`; nothing when a complete title (or the
// placeholder) now waits in it.
std::optional<FetchFailure> Fetch(const TitleFetch& fetch, const DownloadTimeouts& timeouts,
                                  TransferWatch& watch, TempFile& file) {
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"),
                          "Pragma: no-cache"),
        curl_slist_free_all);
    if (!easy || !multi || !headers)
        return FetchFailure::Network;
    Transfer t{&watch, &file, easy.get()};
    Configure(easy.get(), fetch, timeouts, t, headers.get());
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return FetchFailure::Network;

    CURLcode result = CURLE_OK;
    bool stalled = false;
    {
        WakeRegistration wake(multi.get());
        PaceWatch pace(timeouts);
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (t.Cancelled()) {
                t.cancelled = true;
                break;
            }
            if (running && !pace.KeepsUp(t.Arrived())) {
                stalled = true;
                break;
            }
            if (running)
                curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
    }
    t.ReportProgress();
    curl_multi_remove_handle(multi.get(), easy.get());

    if (t.cancelled)
        return FetchFailure::Cancelled;
    if (t.writeFailed)
        return FetchFailure::CacheFolder;
    if (!t.started)
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &t.status);
    // Not one byte of an answer: the window marks the titles it cannot fetch.
    const FetchFailure lost =
        t.status == 0 && t.Arrived() == 0 ? FetchFailure::Unreachable : FetchFailure::Network;
    if (stalled) {
        qCWarning(lcDownload) << "fetch of" << fetch.url.c_str() << "stalled after" << t.Arrived()
                              << "bytes";
        return lost;
    }
    if (!t.settled && result != CURLE_OK) {
        qCWarning(lcDownload) << "fetch of" << fetch.url.c_str()
                              << "failed:" << curl_easy_strerror(result);
        return lost;
    }
    FetchFailure failure = FetchFailure::NotKept;
    switch (JudgeAnswer(t.status, t.received, t.MovieSignature())) {
    case AnswerVerdict::KeepBody:
        if (file.Complete())
            return std::nullopt;
        return FetchFailure::CacheFolder;
    case AnswerVerdict::UsePlaceholder:
        if (file.ReplaceWith(platform::FsPath(fetch.placeholderPath), failure))
            return std::nullopt;
        return failure;
    case AnswerVerdict::TryLater: failure = FetchFailure::ServerError; break;
    case AnswerVerdict::NotKept: break;
    }
    qCWarning(lcDownload) << "fetch of" << fetch.url.c_str() << "answered" << t.status << "with"
                          << t.received << "bytes: not kept";
    return failure;
}

}  // namespace

std::optional<FetchFailure> TransferTitle(const TitleFetch& fetch, const DownloadTimeouts& timeouts,
                                          TransferWatch& watch) {
    if (fetch.titlePath.empty() || fetch.url.empty()) {
        qCWarning(lcDownload) << "a fetch without a title path or an address";
        return FetchFailure::NotKept;
    }
    const auto cancelled = [&] { return g_bExiting || watch.Cancelled(); };
    if (cancelled())
        return FetchFailure::Cancelled;
    TempFile file(platform::FsPath(CacheTempPath(fetch.titlePath)));
    // The cache folder is tried before the network: without it nothing is asked for.
    if (!file.Create())
        return FetchFailure::CacheFolder;
    if (const auto failure = Fetch(fetch, timeouts, watch, file))
        return failure;
    // An exit that came while the file was flushed or the placeholder copied
    // still leaves nothing behind.
    if (cancelled())
        return FetchFailure::Cancelled;
    if (!file.MoveTo(platform::FsPath(fetch.titlePath)))
        return FetchFailure::CacheFolder;
    return std::nullopt;
}
