// The download worker: one title file from the download server into the
// cache folder, on its own thread, with the main window told through bar 1027
// and edit 1028 only.
#include "DownloadWorker.h"

#include "DownloadAnswer.h"
#include "FetchWake.h"

#include "external/qopfc/QoPfcSystem.h"
#include "platform/Dialog.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcDownload, "lalora.download")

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
// How long the window side waits for a cancelled worker to delete its file.
constexpr auto kCleanUpWait = std::chrono::seconds(2);
constexpr const char* kUserAgent = "Lalora/1.0";

std::mutex g_timeoutsMutex;
DownloadTimeouts g_timeouts;  // guarded by g_timeoutsMutex

// A slot claimed by TryBeginDownload that StartDownloadThread has not used yet.
// GUI thread only.
bool g_claimPending = false;

// Worker threads still running, for WaitForDownloadWorkers.
std::mutex g_workersMutex;
std::condition_variable g_workersChanged;
int g_workers = 0;  // guarded by g_workersMutex

using GuiCall = std::function<void(platform::CDialog&)>;

}  // namespace

namespace download_detail {

class FetchLink;

// The GUI-thread end of one fetch: a child object of the main window that runs
// the worker's queued calls there, and goes with the window.
class GuiRelay : public QObject {
    Q_OBJECT
public:
    GuiRelay(platform::CDialog* window, std::shared_ptr<FetchLink> link);
    ~GuiRelay() override;

    // Runs the calls queued so far.
    Q_INVOKABLE void Drain();

private:
    std::shared_ptr<FetchLink> m_link;
};

// What a fetch shares with the window side. The worker reaches the window only
// through calls it queues for the relay; when the window (and with it the
// relay) goes, the link is severed: no call is queued any more, a waiting
// worker is released and cancels. Qt carries only a bare "drain" request
// across threads; the calls themselves pass under this object's lock.
class FetchLink : public std::enable_shared_from_this<FetchLink> {
public:
    explicit FetchLink(platform::CDialog* window) : m_window(window) {}

    // GUI thread.
    void Attach(GuiRelay* relay) {
        std::lock_guard lock(m_mutex);
        m_relay = relay;
    }
    void Sever();
    void Drain();

    // Worker thread.
    bool Severed() const { return m_severed.load(); }
    // Runs `call` on the GUI thread and waits for it; false when it did not run
    // because the window side is gone.
    bool CallAndWait(GuiCall call);
    // Queues `call` for the GUI thread.
    void Post(GuiCall call);
    // Progress range 0 … `length` bytes (0: unknown).
    void SetRange(std::uint64_t length);
    // Bytes received so far; updates on the GUI thread are coalesced, each
    // showing the latest position.
    void SetProgress(std::uint64_t position);
    void HideProgress();
    // The worker's last step: the window side need not wait for it any more.
    void Finish();

private:
    // Queues `call` for the relay; m_mutex held.
    bool QueueLocked(GuiCall call);
    static QProgressBar* Bar(platform::CDialog& window) {
        return window.GetDlgItemAs<QProgressBar>(res::IDC_PROGRESS);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    GuiRelay* m_relay = nullptr;  // guarded by m_mutex; valid while not severed
    std::deque<GuiCall> m_calls;  // guarded by m_mutex
    bool m_drainQueued = false;   // guarded by m_mutex
    std::atomic<bool> m_severed{false};
    bool m_finished = false;  // guarded by m_mutex
    // GUI thread only.
    QPointer<platform::CDialog> m_window;
    // Progress shared with the coalesced updates.
    std::atomic<std::uint64_t> m_position{0};
    std::atomic<int> m_positionShift{0};
    std::atomic<bool> m_progressQueued{false};
};

void FetchLink::Sever() {
    bool finished = false;
    {
        std::lock_guard lock(m_mutex);
        m_severed = true;
        m_relay = nullptr;
        m_calls.clear();
        finished = m_finished;
        m_changed.notify_all();
    }
    if (finished)
        return;
    download_detail::WakeFetch();
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, kCleanUpWait, [this] { return m_finished; }))
        qCWarning(lcDownload) << "the window went while a fetch was still cleaning up";
}

void FetchLink::Drain() {
    // A call may run a nested event loop in which the window goes.
    const auto keepAlive = shared_from_this();
    std::deque<GuiCall> calls;
    {
        std::lock_guard lock(m_mutex);
        calls.swap(m_calls);
        m_drainQueued = false;
    }
    for (auto& call : calls) {
        if (m_severed || !m_window)
            return;
        call(*m_window);
    }
}

bool FetchLink::QueueLocked(GuiCall call) {
    if (m_severed || !m_relay)
        return false;
    m_calls.push_back(std::move(call));
    if (!m_drainQueued)
        m_drainQueued = QMetaObject::invokeMethod(m_relay, "Drain", Qt::QueuedConnection);
    return true;
}

bool FetchLink::CallAndWait(GuiCall call) {
    // Shared: a call that outlasts the link (the window went in a nested event
    // loop of its handler) must not mark a flag the worker no longer has.
    auto done = std::make_shared<bool>(false);  // guarded by m_mutex
    std::unique_lock lock(m_mutex);
    const bool queued =
        QueueLocked([this, done, call = std::move(call)](platform::CDialog& window) {
            try {
                call(window);
            } catch (...) {
                qCWarning(lcDownload) << "a handler of the fetch's outcome failed";
            }
            std::lock_guard lock(m_mutex);
            *done = true;
            m_changed.notify_all();
        });
    if (!queued)
        return false;
    m_changed.wait(lock, [&] { return *done || m_severed; });
    return *done;
}

void FetchLink::Post(GuiCall call) {
    std::lock_guard lock(m_mutex);
    QueueLocked(std::move(call));
}

void FetchLink::SetRange(std::uint64_t length) {
    // A progress bar counts in int: very long titles are counted in larger units.
    int shift = 0;
    while ((length >> shift) > static_cast<std::uint64_t>(INT_MAX))
        ++shift;
    m_positionShift = shift;
    const int maximum = static_cast<int>(length >> shift);
    Post([maximum](platform::CDialog& window) {
        if (QProgressBar* bar = Bar(window))
            bar->setRange(0, maximum);
    });
}

void FetchLink::SetProgress(std::uint64_t position) {
    m_position = position;
    if (m_progressQueued.exchange(true))
        return;
    Post([this](platform::CDialog& window) {
        m_progressQueued = false;
        QProgressBar* bar = Bar(window);
        if (!bar)
            return;
        const auto value = static_cast<int>(
            std::min<std::uint64_t>(m_position.load() >> m_positionShift, INT_MAX));
        // Past the announced length (a server that said too little) the bar stays full.
        bar->setValue(bar->maximum() > 0 ? std::min(value, bar->maximum()) : bar->minimum());
        platform::ShowWindow(bar, platform::SW_SHOW);
    });
}

void FetchLink::HideProgress() {
    Post([](platform::CDialog& window) {
        if (QProgressBar* bar = Bar(window)) {
            platform::ShowWindow(bar, platform::SW_HIDE);
            bar->setValue(bar->minimum());
        }
    });
}

void FetchLink::Finish() {
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
    // The relay's work is done; it goes on the GUI thread.
    if (m_relay && !m_severed)
        QMetaObject::invokeMethod(m_relay, "deleteLater", Qt::QueuedConnection);
}

GuiRelay::GuiRelay(platform::CDialog* window, std::shared_ptr<FetchLink> link)
    : QObject(window), m_link(std::move(link)) {}

GuiRelay::~GuiRelay() {
    m_link->Sever();
}

void GuiRelay::Drain() {
    m_link->Drain();
}

}  // namespace download_detail

namespace {

using download_detail::FetchLink;
using download_detail::GuiRelay;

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
    bool ReplaceWith(const fs::path& source) {
        if (!CloseFd())
            return false;
        std::error_code error;
        fs::copy_file(source, m_path, fs::copy_options::overwrite_existing, error);
        if (error) {
            qCWarning(lcDownload) << "cannot copy the placeholder" << source.c_str()
                                  << error.message().c_str();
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

struct FetchJob {
    std::string titlePath;  // GBK program path of the final file
    std::string url;
    std::string placeholderPath;  // GBK program path of "Rerad.dll"
    DownloadTimeouts timeouts;
};

// The temporary path: the final one with ".swf" replaced by ".tmp".
std::string TemporaryPath(const std::string& finalPath) {
    constexpr std::string_view kSwf = ".swf";
    if (finalPath.size() >= kSwf.size() &&
        finalPath.compare(finalPath.size() - kSwf.size(), kSwf.size(), kSwf) == 0)
        return finalPath.substr(0, finalPath.size() - kSwf.size()) + ".tmp";
    return finalPath + ".tmp";
}

// One transfer's state, seen by libcurl's body callback.
struct Transfer {
    FetchLink* link;
    TempFile* file;
    CURL* easy;
    bool started = false;
    long status = 0;
    std::uint64_t received = 0;
    unsigned char head[3] = {};
    std::size_t headBytes = 0;
    bool cancelled = false;
    bool writeFailed = false;
    bool settled = false;  // the verdict is known; the rest was not read

    bool Cancelled() const { return g_bExiting || link->Severed(); }
    bool MovieSignature() const { return HasMovieSignature(head, headBytes); }
};

void Begin(Transfer& t) {
    t.started = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.link->SetRange(length > 0 ? static_cast<std::uint64_t>(length) : 0);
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
    t.link->SetProgress(t.received);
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

enum class Outcome { Title, NoTitle, Cancelled };

void Configure(CURL* easy, const FetchJob& job, Transfer& transfer, curl_slist* headers) {
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    // Always from the server, never from a cache on the way.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Ending a fetch never waits for a name lookup still running.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, job.timeouts.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// Runs the transfer into `file`; whether a complete title (or the placeholder)
// now waits in it.
Outcome Fetch(FetchLink& link, const FetchJob& job, TempFile& file) {
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"),
                          "Pragma: no-cache"),
        curl_slist_free_all);
    if (!easy || !multi || !headers)
        return Outcome::NoTitle;
    Transfer t{&link, &file, easy.get()};
    Configure(easy.get(), job, t, headers.get());
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return Outcome::NoTitle;

    CURLcode result = CURLE_OK;
    {
        WakeRegistration wake(multi.get());
        // A stall, not a slow line, ends the fetch: nothing received for the
        // whole stall time. (libcurl's low-speed check averages over a window of
        // several seconds and so reacts late.)
        const auto stallLimit = std::chrono::seconds(job.timeouts.stallSeconds);
        auto lastArrival = std::chrono::steady_clock::now();
        std::uint64_t receivedBefore = 0;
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
            const auto now = std::chrono::steady_clock::now();
            if (t.received != receivedBefore) {
                receivedBefore = t.received;
                lastArrival = now;
            } else if (running && now - lastArrival >= stallLimit) {
                result = CURLE_OPERATION_TIMEDOUT;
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
    curl_multi_remove_handle(multi.get(), easy.get());

    if (t.cancelled)
        return Outcome::Cancelled;
    if (t.writeFailed)
        return Outcome::NoTitle;
    if (result != CURLE_OK && !t.settled) {
        qCWarning(lcDownload) << "fetch of" << job.url.c_str()
                              << "failed:" << curl_easy_strerror(result);
        return Outcome::NoTitle;
    }
    if (!t.started)
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &t.status);
    switch (JudgeAnswer(t.status, t.received, t.MovieSignature())) {
    case AnswerVerdict::KeepBody: return file.Complete() ? Outcome::Title : Outcome::NoTitle;
    case AnswerVerdict::UsePlaceholder:
        return file.ReplaceWith(platform::FsPath(job.placeholderPath)) ? Outcome::Title
                                                                       : Outcome::NoTitle;
    case AnswerVerdict::Fail: break;
    }
    qCWarning(lcDownload) << "fetch of" << job.url.c_str() << "answered" << t.status << "with"
                          << t.received << "bytes: not kept";
    return Outcome::NoTitle;
}

// Writes `text` into edit 1028 on the GUI thread and waits for its handlers.
void SignalText(FetchLink& link, const char* text) {
    link.CallAndWait(
        [text](platform::CDialog& window) { window.SetDlgItemText(res::IDC_EDIT_PROGRESS, text); });
}

void RunFetch(const std::shared_ptr<FetchLink>& link, const FetchJob& job) {
    SignalText(*link, "0%");
    const std::string tempPath = TemporaryPath(job.titlePath);
    Outcome outcome = Outcome::NoTitle;
    {
        TempFile file(platform::FsPath(tempPath));
        if (g_bExiting || link->Severed())
            outcome = Outcome::Cancelled;
        else if (job.titlePath.empty() || job.url.empty())
            qCWarning(lcDownload) << "a fetch without a title path or an address";
        else if (file.Create())
            outcome = Fetch(*link, job, file);
        if (outcome == Outcome::Title && !file.MoveTo(platform::FsPath(job.titlePath)))
            outcome = Outcome::NoTitle;
    }  // the temporary file is gone here unless it became the title
    link->HideProgress();
    if (outcome != Outcome::Title) {
        SignalText(*link, "0%");
        return;
    }
    // The path and its "100%" form one step on the GUI thread, so a title chosen
    // meanwhile cannot slip between them.
    link->CallAndWait([path = job.titlePath](platform::CDialog& window) {
        if (g_bExiting)
            return;
        g_strTitlePath.Set(path);
        window.SetDlgItemText(res::IDC_EDIT_PROGRESS, "100%");
    });
}

// The worker thread: one fetch, then the slot is free again.
unsigned DownloadThreadProc(std::shared_ptr<FetchLink> link, FetchJob job) {
    try {
        RunFetch(link, job);
    } catch (const std::exception& e) {
        qCWarning(lcDownload) << "fetch ended by" << e.what();
    }
    g_bDownloading = 0;
    link->Finish();
    link.reset();
    std::lock_guard lock(g_workersMutex);
    --g_workers;
    g_workersChanged.notify_all();
    return 0;
}

void InitCurlOnce() {
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

}  // namespace

bool TryBeginDownload() {
    int idle = 0;
    if (!g_bDownloading.compare_exchange_strong(idle, 1))
        return false;
    g_claimPending = true;
    return true;
}

void AbandonDownloadClaim() {
    if (!g_claimPending)
        return;
    g_claimPending = false;
    g_bDownloading = 0;
}

bool StartDownloadThread(platform::CDialog* mainWnd) {
    if (!g_claimPending && !TryBeginDownload()) {
        qCWarning(lcDownload) << "a fetch runs already";
        return false;
    }
    g_claimPending = false;
    if (!mainWnd || g_bExiting) {
        g_bDownloading = 0;
        return false;
    }
    InitCurlOnce();
    FetchJob job;
    job.titlePath = g_strTitlePath.Get();
    job.url = g_strDownloadUrl.Get();
    // The catalogue user is always empty.
    job.placeholderPath = CQoPfcSystem().GetDbPath(std::string()) + "Rerad.dll";
    {
        std::lock_guard lock(g_timeoutsMutex);
        job.timeouts = g_timeouts;
    }
    auto link = std::make_shared<FetchLink>(mainWnd);
    auto* relay = new GuiRelay(mainWnd, link);
    link->Attach(relay);
    {
        std::lock_guard lock(g_workersMutex);
        ++g_workers;
    }
    try {
        std::thread(DownloadThreadProc, link, std::move(job)).detach();
    } catch (const std::system_error& e) {
        qCWarning(lcDownload) << "cannot start the worker:" << e.what();
        {
            std::lock_guard lock(g_workersMutex);
            --g_workers;
        }
        link->Finish();
        delete relay;
        g_bDownloading = 0;
        return false;
    }
    return true;
}

void SetDownloadTimeouts(const DownloadTimeouts& timeouts) {
    std::lock_guard lock(g_timeoutsMutex);
    g_timeouts = timeouts;
}

bool WaitForDownloadWorkers(std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_workersMutex);
    return g_workersChanged.wait_for(lock, timeout, [] { return g_workers == 0; });
}

#include "DownloadWorker.moc"
