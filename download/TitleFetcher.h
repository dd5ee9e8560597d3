#pragma once
// The download worker: fetches one title into the cache folder on a thread of
// its own and reports what happens as Qt signals on the thread that owns the
// fetcher (the GUI thread). It knows no window; the main window's side turns
// the signals into what the window shows.
//
// Contract:
//  - Start takes the one fetch slot (g_bDownloading): the one TryBeginDownload
//    claimed, or a fresh claim. False, with nothing started and nothing
//    reported, when another fetch holds it.
//  - An accepted fetch then reports, always later and on this object's thread:
//    Started, any number of Progress, and exactly one of Completed (the title,
//    or the placeholder in its place, stands at its title path) or Failed —
//    also when its thread cannot start, when the exit flag is set already, and
//    when the transfer ends by an exception. The slot is given back right after
//    the last signal's handlers have run, so they run while it is still held.
//  - `g_bExiting = 1` wakes a fetch at once; it deletes its temporary file and
//    reports Failed(Cancelled). Destroying the fetcher ends its fetch the same
//    way without a report, and joins the worker's thread: it waits for the
//    thread's file clean-up (at most a few seconds), never for the network.
#include "download/DownloadShared.h"
#include "download/TitleFetch.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class TransferWatch;

class TitleFetcher : public QObject {
    Q_OBJECT
public:
    // What runs on the worker's thread. TransferTitle, unless a test hands in
    // a transfer that fails in a way the network and the disk cannot be made to.
    using Transfer = std::function<std::optional<FetchFailure>(
        const TitleFetch&, const DownloadTimeouts&, TransferWatch&)>;

    explicit TitleFetcher(QObject* parent = nullptr);
    explicit TitleFetcher(Transfer transfer, QObject* parent = nullptr);
    ~TitleFetcher() override;
    TitleFetcher(const TitleFetcher&) = delete;
    TitleFetcher& operator=(const TitleFetcher&) = delete;

    bool Start(TitleFetch fetch);
    // A fetch was started and has not reported its end yet.
    bool Running() const { return m_run != nullptr; }
    // A worker still runs that its fetcher's end stopped waiting for (a disk
    // that does not answer). The process must then end without running its
    // static destructors, which such a worker could still reach.
    static bool WorkersLeftRunning();

signals:
    void Started();
    // Bytes received so far and the length the server announced (0: none), both
    // counted as the body travels.
    void Progress(quint64 received, quint64 total);
    void Completed(const std::string& titlePath);
    void Failed(FetchFailure why);

private:
    class Run;

    static void Work(std::shared_ptr<Run> run, TitleFetch fetch, DownloadTimeouts timeouts,
                     Transfer transfer);
    // Posts the fetch's reports for a thread that never ran.
    static void ReportWithoutThread(const std::shared_ptr<Run>& run);
    void Finish(std::optional<FetchFailure> outcome, const std::string& titlePath);
    // Joins the worker's thread (waiting a few seconds at most) and gives the
    // slot back.
    void EndRun();

    Transfer m_transfer;
    std::shared_ptr<Run> m_run;
    std::thread m_thread;
};
