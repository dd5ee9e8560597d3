// The download worker's thread and its reports: one fetch at a time, each
// report queued to the fetcher's thread, the thread joined before the fetcher
// goes.
#include "TitleFetcher.h"

#include "DownloadDetail.h"
#include "DownloadLog.h"
#include "TitleTransfer.h"

#include "platform/Config.h"

#include <QMetaObject>
#include <QPointer>

#include <curl/curl.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

// How long the fetcher's end waits for a stopped worker to delete its file; a
// disk that takes longer is not waited for.
constexpr auto kJoinWait = std::chrono::seconds(5);
// The worker's name in the process's thread list.
constexpr const char* kThreadName = "lalora-fetch";

// The time-outs of a fetch starting now.
DownloadTimeouts CurrentTimeouts() {
    DownloadTimeouts timeouts;
    timeouts.stallSeconds = platform::Config::Instance().FetchStallSeconds();
    return timeouts;
}

// Workers whose fetcher stopped waiting for them and that have not ended yet.
std::atomic<int> g_workersLeftRunning{0};

void InitCurlOnce() {
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

}  // namespace

// What one fetch shares between the fetcher and its worker thread. The worker
// reaches the fetcher only through calls it queues here; once the fetcher has
// left, nothing is queued any more.
class TitleFetcher::Run final : public TransferWatch, public std::enable_shared_from_this<Run> {
public:
    explicit Run(TitleFetcher* fetcher) : m_fetcher(fetcher) {}

    // Worker thread.
    bool Cancelled() const override { return m_cancelled.load(); }
    void Progress(std::uint64_t received, std::uint64_t total) override {
        m_received = received;
        m_total = total;
        if (m_progressQueued.exchange(true))
            return;
        // Updates are coalesced: each one delivered shows the latest count.
        Post([self = shared_from_this()](TitleFetcher& fetcher) {
            self->m_progressQueued = false;
            emit fetcher.Progress(self->m_received.load(), self->m_total.load());
        });
    }
    // Queues `call` for the fetcher's thread; dropped when the fetcher left.
    void Post(std::function<void(TitleFetcher&)> call) {
        std::lock_guard lock(m_mutex);
        if (!m_fetcher)
            return;
        QMetaObject::invokeMethod(
            m_fetcher, [fetcher = m_fetcher, call = std::move(call)] { call(*fetcher); },
            Qt::QueuedConnection);
    }
    // The thread's last step.
    void MarkDone() {
        std::lock_guard lock(m_mutex);
        m_done = true;
        if (m_leftToItself)
            --g_workersLeftRunning;
        m_doneChanged.notify_all();
    }

    // Fetcher's thread.
    void Leave() {
        std::lock_guard lock(m_mutex);
        m_fetcher = nullptr;
    }
    // The fetcher stops waiting for a worker that has not ended.
    void LeaveToItself() {
        std::lock_guard lock(m_mutex);
        m_fetcher = nullptr;
        if (!m_done && !m_leftToItself) {
            m_leftToItself = true;
            ++g_workersLeftRunning;
        }
    }
    void Cancel() {
        m_cancelled = true;
        download_detail::WakeFetch();
    }
    bool WaitDone(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_doneChanged.wait_for(lock, timeout, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    TitleFetcher* m_fetcher;      // guarded by m_mutex; null once the fetcher left
    bool m_done = false;          // guarded by m_mutex
    bool m_leftToItself = false;  // guarded by m_mutex
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<bool> m_progressQueued{false};
};

TitleFetcher::TitleFetcher(QObject* parent) : TitleFetcher(TransferTitle, parent) {}

TitleFetcher::TitleFetcher(Transfer transfer, QObject* parent)
    : QObject(parent), m_transfer(std::move(transfer)) {}

TitleFetcher::~TitleFetcher() {
    if (!m_run)
        return;
    m_run->Leave();
    m_run->Cancel();
    EndRun();
}

bool TitleFetcher::Start(TitleFetch fetch) {
    if (m_run || !download_detail::TakeDownloadSlot()) {
        qCWarning(lcDownload) << "a fetch runs already";
        return false;
    }
    InitCurlOnce();
    m_run = std::make_shared<Run>(this);
    try {
        m_thread = std::thread(&TitleFetcher::Work, m_run, std::move(fetch), CurrentTimeouts(),
                               m_transfer);
    } catch (const std::system_error& e) {
        qCWarning(lcDownload) << "cannot start the worker:" << e.what();
        ReportWithoutThread(m_run);
    }
    return true;
}

void TitleFetcher::Work(std::shared_ptr<Run> run, TitleFetch fetch, DownloadTimeouts timeouts,
                        Transfer transfer) {
    pthread_setname_np(pthread_self(), kThreadName);
    run->Post([](TitleFetcher& fetcher) { emit fetcher.Started(); });
    // Whatever happens below, the fetch reports its end.
    std::optional<FetchFailure> outcome = FetchFailure::NotKept;
    try {
        outcome = transfer(fetch, timeouts, *run);
    } catch (const std::exception& e) {
        qCWarning(lcDownload) << "fetch ended by" << e.what();
    } catch (...) {
        qCWarning(lcDownload) << "fetch ended by an unknown exception";
    }
    run->Post([outcome, path = std::move(fetch.titlePath)](TitleFetcher& fetcher) {
        fetcher.Finish(outcome, path);
    });
    run->MarkDone();
}

void TitleFetcher::ReportWithoutThread(const std::shared_ptr<Run>& run) {
    run->Post([](TitleFetcher& fetcher) { emit fetcher.Started(); });
    run->Post([](TitleFetcher& fetcher) { fetcher.Finish(FetchFailure::NotKept, {}); });
    run->MarkDone();
}

void TitleFetcher::Finish(std::optional<FetchFailure> outcome, const std::string& titlePath) {
    const QPointer<TitleFetcher> alive(this);
    if (outcome)
        emit Failed(*outcome);
    else
        emit Completed(titlePath);
    // A handler that ended the fetcher has ended the fetch with it.
    if (alive)
        EndRun();
}

bool TitleFetcher::WorkersLeftRunning() {
    return g_workersLeftRunning.load() > 0;
}

void TitleFetcher::EndRun() {
    if (m_run->WaitDone(kJoinWait)) {
        if (m_thread.joinable())
            m_thread.join();
    } else {
        // Only a disk that hangs gets here; the process may end meanwhile.
        qCWarning(lcDownload) << "the worker did not end in time; left to itself";
        m_run->LeaveToItself();
        m_thread.detach();
    }
    m_run.reset();
    g_bDownloading = 0;
}
