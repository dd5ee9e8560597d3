#pragma once
// The main window's side of a title fetch. It starts the download worker for
// an uncached title and turns what the worker reports into what the window
// shows:
//  - bar 1027: shown when the fetch starts, range 0 … the title's length and
//    position = bytes received; hidden at position 0 when the fetch ends,
//    whichever way it ends;
//  - edit 1028: "0%" when the fetch starts and when it ends without a title;
//    "100%" with g_strTitlePath set to the title in one GUI step when it ends
//    with one, so that the main window's OnTitleReady plays it.
#include "download/TitleFetcher.h"

#include <QObject>

#include <string>

class QProgressBar;

namespace platform {
class CDialog;
}

class TitleFetchView : public QObject {
    Q_OBJECT
public:
    // `window` holds bar 1027 and edit 1028.
    explicit TitleFetchView(platform::CDialog& window);
    ~TitleFetchView() override;

    // Item activation's last steps for an uncached title, the fetch slot
    // claimed: g_strDownloadUrl from the title, bar 1027 shown, g_strTitlePath
    // = `path`, the worker started.
    void Start(const std::string& titleName, const std::string& path);

private:
    QProgressBar* Bar() const;
    void ShowProgress(quint64 received, quint64 total);
    void HideBar();
    void OnCompleted(const std::string& titlePath);
    void OnFailed(FetchFailure why);

    platform::CDialog& m_window;
    // Declared last: joined before anything it reports to goes.
    TitleFetcher m_fetcher;
};
