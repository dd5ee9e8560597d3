#pragma once
// The main window's side of a title fetch. It starts the download worker for
// an uncached title and turns what the worker reports into what the window
// shows:
//  - bar 1027: shown when the fetch starts, range 0 … the title's length and
//    position = bytes received; hidden at position 0 when the fetch ends,
//    whichever way it ends;
//  - edit 1028: "0%" when the fetch starts and when it ends without a title;
//    "100%" with g_strTitlePath set to the title in one GUI step when it ends
//    with one, so that the main window's OnTitleReady plays it;
//  - a fetch that did not get through (network, stall, server failure, an
//    answer not kept) shows the small notice "没有连上，请稍后再试" in the
//    status line until the next title is chosen;
//  - ServerAnswered says whether the download server could be reached;
//  - a fetch that found no usable cache folder says so in a box naming the
//    folder, once, after the fetch has ended; one refused because the cache's
//    disk is nearly full says that in a box the same way.
// It owns the cache keeper: the worker checks the disk's room before a fetch
// and keeps the folder to its cap after a store.
// The bar and the notice are drawn in the skin's colours (FetchLooks.h).
#include "download/TitleFetcher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <string>

class CacheKeeper;

class FetchFailedNotice;
class QProgressBar;

namespace platform {
class CDialog;
}

class TitleFetchView : public QObject {
    Q_OBJECT
public:
    // `window` holds bar 1027 and edit 1028; a missing title's fetch gives
    // the placeholder movie `placeholderPath`.
    TitleFetchView(platform::CDialog& window, std::string placeholderPath);
    ~TitleFetchView() override;

    // Item activation's last steps for an uncached title, the fetch slot
    // claimed: g_strDownloadUrl from the title, bar 1027 shown, g_strTitlePath
    // = `path`, the worker started.
    void Start(const std::string& titleName, const std::string& path);
    // Whether `path` holds a title; a copy of the placeholder counts as none,
    // so a title that was missing is asked for again.
    bool IsCached(const std::string& path) const;
    // A title was chosen: the last failure's notice goes.
    void ForgetFailure();
    // Bar 1027's looks and the failure notice; once the window's controls
    // exist. Later calls do nothing.
    void DressControls();
    // The keeper of the cache folder the fetches go into.
    CacheKeeper& Cache() const { return *m_cache; }

signals:
    // A fetch ended and told whether the server answered it at all (a
    // cancelled fetch, or one the cache held back, tells nothing).
    void ServerAnswered(bool reached);

private:
    QProgressBar* Bar() const;
    // `text` in a box after the fetch has ended.
    void ShowBoxAfterFetch(std::string text);
    void ShowProgress(quint64 received, quint64 total);
    // Bar 1027 at the latest count.
    void MoveBar();
    void HideBar();
    void OnCompleted(const std::string& titlePath);
    void OnFailed(FetchFailure why);

    platform::CDialog& m_window;
    const std::string m_placeholderPath;
    FetchFailedNotice* m_notice = nullptr;  // a child of m_window
    std::string m_titlePath;                // the running fetch's
    std::shared_ptr<CacheKeeper> m_cache;   // shared with the worker
    // The latest count, and when the bar last moved: it moves at a screen's
    // pace, as every repaint of the status line takes the GUI thread (and the
    // window's composition) from the fetch.
    quint64 m_received = 0;
    quint64 m_total = 0;
    QElapsedTimer m_barMoved;
    QTimer m_barPace;
    // Declared last: joined before anything it reports to goes.
    TitleFetcher m_fetcher;
};
