// The main window's side of a title fetch: the worker's reports turned into
// bar 1027, edit 1028 and g_strTitlePath.
#include "TitleFetchView.h"

#include "FetchLooks.h"

#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "download/CacheKeepingTransfer.h"
#include "download/DownloadShared.h"
#include "external/qocode/QocodeApp.h"
#include "platform/Config.h"
#include "platform/Dialog.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QMetaObject>
#include <QProgressBar>

#include <climits>

namespace {

// The shortest time between two moves of bar 1027.
constexpr int kBarPeriodMs = 40;

// The folder of a program path, without its last '/'.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace

TitleFetchView::TitleFetchView(platform::CDialog& window, std::string placeholderPath)
    : m_window(window),
      m_placeholderPath(std::move(placeholderPath)),
      m_cache(std::make_shared<CacheKeeper>()),
      m_fetcher(TransferKeepingCache(m_cache)) {
    connect(&m_fetcher, &TitleFetcher::Started, this,
            [this] { m_window.SetDlgItemText(res::IDC_EDIT_PROGRESS, "0%"); });
    connect(&m_fetcher, &TitleFetcher::Progress, this, &TitleFetchView::ShowProgress);
    connect(&m_fetcher, &TitleFetcher::Completed, this, &TitleFetchView::OnCompleted);
    connect(&m_fetcher, &TitleFetcher::Failed, this, &TitleFetchView::OnFailed);
    m_barPace.setSingleShot(true);
    connect(&m_barPace, &QTimer::timeout, this, &TitleFetchView::MoveBar);
}

TitleFetchView::~TitleFetchView() = default;

void TitleFetchView::Start(const std::string& titleName, const std::string& path) {
    ForgetFailure();
    m_titlePath = path;
    m_cache->SetFolder(FolderOf(path));
    const CQocodeApp code;
    g_strDownloadUrl.Set(code.EncodeAddress(platform::Config::Instance().DownloadServer() +
                                            "/zarave/fla/" + titleName + ".swf"));
    platform::ShowWindow(Bar(), platform::SW_SHOW);
    g_strTitlePath.Set(path);
    if (m_fetcher.Start({g_strDownloadUrl.Get(), g_strTitlePath.Get(), m_placeholderPath}))
        return;
    // Refused (another fetch holds the slot): it reports nothing, so its way
    // out is taken here.
    AbandonDownloadClaim();
    HideBar();
    m_window.SetDlgItemText(res::IDC_EDIT_PROGRESS, "0%");
}

bool TitleFetchView::IsCached(const std::string& path) const {
    return IsCachedTitle(path, m_placeholderPath);
}

void TitleFetchView::ForgetFailure() {
    if (m_notice)
        m_notice->hide();
}

void TitleFetchView::DressControls() {
    if (m_notice)
        return;
    if (QProgressBar* bar = Bar())
        new FetchBarLook(bar);
    m_notice = new FetchFailedNotice(&m_window);
}

QProgressBar* TitleFetchView::Bar() const {
    return m_window.GetDlgItemAs<QProgressBar>(res::IDC_PROGRESS);
}

void TitleFetchView::ShowProgress(quint64 received, quint64 total) {
    m_received = received;
    m_total = total;
    // A count that comes sooner waits for the bar's next move, which shows the latest.
    const qint64 since = m_barMoved.isValid() ? m_barMoved.elapsed() : kBarPeriodMs;
    if (since < kBarPeriodMs) {
        if (!m_barPace.isActive())
            m_barPace.start(static_cast<int>(kBarPeriodMs - since));
        return;
    }
    MoveBar();
}

void TitleFetchView::MoveBar() {
    m_barPace.stop();
    m_barMoved.start();
    const quint64 received = m_received, total = m_total;
    QProgressBar* bar = Bar();
    if (!bar)
        return;
    // A progress bar counts in int: very long titles are counted in larger units.
    int shift = 0;
    while ((total >> shift) > static_cast<quint64>(INT_MAX))
        ++shift;
    const int maximum = static_cast<int>(total >> shift);
    bar->setRange(0, maximum);
    // Past the announced length (a server that said too little) the bar stays full.
    bar->setValue(std::min<quint64>(received >> shift, quint64(maximum)));
    platform::ShowWindow(bar, platform::SW_SHOW);
}

void TitleFetchView::HideBar() {
    // A move still waiting would show the bar of a fetch that has ended.
    m_barPace.stop();
    m_barMoved.invalidate();
    if (QProgressBar* bar = Bar()) {
        platform::ShowWindow(bar, platform::SW_HIDE);
        bar->setValue(bar->minimum());
    }
}

void TitleFetchView::OnCompleted(const std::string& titlePath) {
    HideBar();
    if (g_bExiting)
        return;
    // The path and its "100%" form one step, so a title chosen meanwhile cannot
    // slip between them.
    g_strTitlePath.Set(titlePath);
    m_window.SetDlgItemText(res::IDC_EDIT_PROGRESS, "100%");
    emit ServerAnswered(true);
}

void TitleFetchView::OnFailed(FetchFailure why) {
    HideBar();
    m_window.SetDlgItemText(res::IDC_EDIT_PROGRESS, "0%");
    switch (why) {
    case FetchFailure::Network:
    case FetchFailure::ServerError:
    case FetchFailure::NotKept:
    case FetchFailure::Unreachable:
        if (m_notice) {
            m_notice->show();
            m_notice->raise();
        }
        emit ServerAnswered(why != FetchFailure::Unreachable);
        break;
    case FetchFailure::CacheFolder:
        ShowBoxAfterFetch(
            platform::Format(res::kCacheFolderUnusableFormat, FolderOf(m_titlePath).c_str()));
        break;
    case FetchFailure::DiskFull: ShowBoxAfterFetch(res::kCacheDiskFull); break;
    case FetchFailure::Cancelled: break;
    }
}

void TitleFetchView::ShowBoxAfterFetch(std::string text) {
    // After the fetch has ended and given its slot back: a box waits for the
    // user, and the next title must not find the slot taken meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, text = std::move(text)] {
            if (g_bExiting)
                return;
            platform::MessageBox(&m_window, text, res::kTitleVantri, platform::MB_ICONEXCLAMATION);
        },
        Qt::QueuedConnection);
}
