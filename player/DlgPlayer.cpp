#include "DlgPlayer.h"

#include "player/Favourites.h"
#include "cache/CacheFile.h"
#include "player/PlayerLog.h"
#include "player/ShockwaveFlash.h"
#include "player/WaitingPicture.h"
#include "player/playtime/ResumePoints.h"

#include "external/skin/SkinDLL.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace {

// Seek-bar style as the panel creates it: child, visible, reports clicks.
constexpr unsigned kSeekBarStyle = 0x40000000u | CXScrollBar::kStyleVisible | 0x100u;
// The "从头看" button, right of the status line.
constexpr int kFromStartWidth = 76;
constexpr int kFromStartHeight = 26;

}  // namespace

CDlgPlayer::CDlgPlayer(store::CatalogueFile catalogue)
    : platform::CDialog(res::Dialog102()),
      m_catalogue(std::move(catalogue)),
      m_timers([this](unsigned id) { OnTimer(id); }) {}

CDlgPlayer::~CDlgPlayer() {
    qApp->removeEventFilter(this);
}

void CDlgPlayer::DoDataExchange() {
    m_stStatus = GetDlgItemAs<QLabel>(IDC_STATUS);
    m_stFlashHost = GetDlgItem(IDC_FLASH_HOST);
}

bool CDlgPlayer::OnInitDialog() {
    // Created without a parent, the panel is a child of the main window all the same.
    if (!parentWidget() && platform::MainWindow())
        setParent(platform::MainWindow(), Qt::Widget);
    platform::MoveWindow(this, 0, 0, 0, 0);
    setWindowIcon(res::LoadIcon(res::IDR_MAINFRAME_ICON));
    SetWindowText(res::kTitleLalora);

    SkinDLL_SubclassWindow(this, "winChild");
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_OPEN), "item.bb.btn.Open");
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_PLAY), "item.bb.btn.Play");
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_PAUSE), "item.bb.btn.Pause");
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_STOP), "item.bb.btn.Stop");
    SkinDLL_SubclassWindow(GetDlgItem(IDC_BTN_FULL), "item.bb.btn.Full");

    m_seekBar.CreateFromPlaceholder(kSeekBarStyle, this, GetDlgItem(IDC_SEEK_PLACEHOLDER),
                                    IDC_SEEK_BAR);
    m_seekBar.SetRange(0, kSeekRange, true);
    m_seekBar.SetPos(0, true);
    m_seekBar.m_clrThumb = RGB(198, 97, 239);
    m_seekBar.m_bTintThumb = true;
    connect(
        &m_seekBar, &CXScrollBar::HScroll, this,
        [this](int, int, CXScrollBar* bar) { RunHandler([&] { OnSeek(bar); }); },
        Qt::DirectConnection);

    // Keys and right-button presses never reach the panel or the movie.
    qApp->installEventFilter(this);

    // Over the movie area while a title is being prepared, not before the first.
    m_waiting = new WaitingPicture(this);
    m_waiting->hide();
    connect(m_waiting, &WaitingPicture::DoubleClicked, this, &CDlgPlayer::ToggleFullScreen);

    // Drawn like the category caption: a small pill with its word.
    m_btnFromStart = new QPushButton(platform::GbkToQString(res::kPlayerFromStart), this);
    m_btnFromStart->setObjectName("btnFromStart");
    m_btnFromStart->setAccessibleName(m_btnFromStart->text());
    m_btnFromStart->setToolTip(m_btnFromStart->text());
    m_btnFromStart->setFocusPolicy(Qt::NoFocus);
    m_btnFromStart->hide();
    SkinDLL_SubclassWindow(m_btnFromStart, "item.bb.btn.NavText");
    connect(m_btnFromStart, &QPushButton::clicked, this,
            [this] { RunHandler([this] { StartFromBeginning(); }); });

    ArrangeControls();
    m_timers.SetTimer(IDT_TITLE, kTimerPeriodMs);
    m_nTitleTimer = IDT_TITLE;
    // The first title's page is ready before its click, once the window's own
    // start has been handled.
    QTimer::singleShot(0, this, [] { CShockwaveFlash::PrepareFirstPage(); });
    return true;
}

bool CDlgPlayer::OnCommand(int id, int code) {
    switch (id) {
    case IDC_BTN_OPEN: OnAddFavourite(); return true;
    case IDC_BTN_PLAY: OnPlay(); return true;
    case IDC_BTN_PAUSE: OnPause(); return true;
    case IDC_BTN_STOP: OnStop(); return true;
    case IDC_BTN_FULL: ToggleFullScreen(); return true;
    case IDC_FLASH_HOST:
        if (code == platform::STN_DBLCLK)
            ToggleFullScreen();
        return true;
    default: return platform::CDialog::OnCommand(id, code);
    }
}

void CDlgPlayer::PlayFile(std::string path) {
    platform::ShowWindow(this, platform::SW_SHOW);
    if (path.empty() || !platform::FindFile(path))
        return;
    if (QWidget* mainWindow = platform::MainWindow())
        platform::ShowWindow(mainWindow, platform::SW_SHOW);
    // The title playing now is left for this one.
    KeepResumePoint();
    m_strMoviePath = path;
    // A title whose name could not be a file name is cached under an escaped one.
    m_strMovieTitle = TitleOfCacheFileName(TitleFromPath(path));
    {
        const platform::trace::Span span("old movie stopped");
        OnStop(false);
    }
    {
        const platform::trace::Span span("old control handed back");
        DestroyFlash();
    }
    {
        const platform::trace::Span span("new control made, movie handed to the page");
        CreateFlash();
    }
    GoToResumePoint();
    OnPlay();
    {
        const platform::trace::Span span("play recorded");
        RecordPlay();
    }
    m_bEndReported = false;
    emit TitleBegan(m_strMovieTitle);
}

std::string CDlgPlayer::TitleFromPath(const std::string& path) {
    // Byte pairs are GBK characters: their second byte may be a backslash.
    std::size_t backslash = std::string::npos, slash = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i += platform::GbkCharLength(path, i)) {
        if (path[i] == '\\')
            backslash = i;
        else if (path[i] == '/')
            slash = i;
    }
    const std::size_t separator = backslash != std::string::npos ? backslash : slash;
    std::string title = separator == std::string::npos ? path : path.substr(separator + 1);
    if (const auto dot = title.rfind('.'); dot != std::string::npos)
        title.resize(dot);
    return title;
}

void CDlgPlayer::CreateFlash() {
    platform::TrimWorkingSet();
    if (!platform::FindFile(m_strMoviePath))
        return;
    m_stFlashHost->hide();
    m_pFlash = std::make_unique<CShockwaveFlash>();
    if (!m_pFlash->CreateControl(this, QRect(0, 0, 10, 10), IDC_FLASH_HOST))
        qCWarning(lcPlayer) << "no movie control: the player files are missing";
    connect(m_pFlash.get(), &CShockwaveFlash::DoubleClicked, this, &CDlgPlayer::ToggleFullScreen);
    // The movie shows the moment it can answer, not at the title timer's next tick.
    connect(m_pFlash.get(), &CShockwaveFlash::FrameCountKnown, this, &CDlgPlayer::UpdateWaiting);
    m_pFlash->LoadMovie(0, m_strMoviePath);
    ArrangeControls();
    UpdateWaiting();
}

void CDlgPlayer::KeepResumePoint() {
    if (!m_resumePoints || !m_pFlash || m_strMovieTitle.empty())
        return;
    const int total = m_pFlash->GetTotalFrames();
    // A movie that never told its length was not seen far enough to matter.
    if (total <= 0)
        return;
    m_resumePoints->Left(m_strMovieTitle, platform::GbkToUtf8(m_strMoviePath),
                         m_pFlash->CurrentFrame(), total);
}

void CDlgPlayer::GoToResumePoint() {
    std::optional<int> frame;
    if (m_resumePoints && m_pFlash)
        frame = m_resumePoints->FrameToResume(m_strMovieTitle, platform::GbkToUtf8(m_strMoviePath));
    if (frame) {
        try {
            // Queued: the movie goes there as soon as it can answer, before it plays.
            m_pFlash->SetFrameNum(*frame);
        } catch (const FlashError& e) {
            qCWarning(lcPlayer) << "movie did not go to its resume point:" << e.what();
            frame.reset();
        }
    }
    ShowFromStart(frame.has_value());
}

void CDlgPlayer::StartFromBeginning() {
    ShowFromStart(false);
    if (!m_pFlash)
        return;
    if (m_resumePoints)
        m_resumePoints->Forget(m_strMovieTitle);
    try {
        m_pFlash->SetFrameNum(0);
    } catch (const FlashError& e) {
        qCWarning(lcPlayer) << "movie did not go to its beginning:" << e.what();
    }
    m_seekBar.SetPos(0, true);
    m_bEndReported = false;
    OnPlay();
}

void CDlgPlayer::ShowFromStart(bool show) {
    if (!m_btnFromStart || m_btnFromStart->isHidden() != show)
        return;
    m_btnFromStart->setVisible(show);
    ArrangeControls();
}

void CDlgPlayer::DestroyFlash() {
    if (!m_pFlash)
        return;
    try {
        // It is going away: its page is released whatever it answers.
        m_pFlash->Stop(CShockwaveFlash::Wait::No);
    } catch (const FlashError& e) {
        // It is going away; a movie that no longer answers must not keep it.
        qCWarning(lcPlayer) << "old movie did not stop:" << e.what();
    }
    m_pFlash.reset();
    UpdateWaiting();
}

void CDlgPlayer::UpdateWaiting() {
    if (!m_waiting)
        return;
    const bool waiting = m_pFlash && m_pFlash->GetTotalFrames() == FRAME_UNKNOWN;
    if (waiting != m_waiting->isHidden())
        return;
    m_waiting->setVisible(waiting);
    if (waiting)
        m_waiting->raise();
}

void CDlgPlayer::OnPlay() {
    if (!m_pFlash || !platform::FindFile(m_strMoviePath))
        return;
    m_pFlash->Play();
    if (m_nProgressTimer == 0) {
        m_timers.SetTimer(IDT_PROGRESS, kTimerPeriodMs);
        m_nProgressTimer = IDT_PROGRESS;
    }
    platform::TrimWorkingSet();
    m_bActive = true;
    SetPlayState(PlayState::Playing);
}

void CDlgPlayer::OnPause() {
    if (!m_pFlash)
        return;
    // Without waiting for the movie: the main window pauses the panel in the
    // middle of a change of view, and a fetch's "100%" must not start a title
    // in the middle of it that the change then hides.
    m_pFlash->Pause();
    if (m_nProgressTimer == 0) {
        m_timers.SetTimer(IDT_PROGRESS, kTimerPeriodMs);
        m_nProgressTimer = IDT_PROGRESS;
    }
    m_bActive = true;
    SetPlayState(PlayState::Paused);
}

void CDlgPlayer::OnStop(bool waitForMovie) {
    if (!m_pFlash)
        return;
    const auto wait = waitForMovie ? CShockwaveFlash::Wait::ForAnswer : CShockwaveFlash::Wait::No;
    // The panel's own steps below happen whether or not the movie answers.
    try {
        m_pFlash->Rewind(wait);
        m_pFlash->Stop(wait);
    } catch (const FlashError& e) {
        qCWarning(lcPlayer) << "movie did not stop:" << e.what();
    }
    if (m_nProgressTimer != 0) {
        m_timers.KillTimer(m_nProgressTimer);
        m_nProgressTimer = 0;
    }
    m_seekBar.SetPos(0, true);
    m_bActive = false;
    ShowFromStart(false);
    SetPlayState(PlayState::Stopped);
}

void CDlgPlayer::SetPlayState(PlayState state) {
    if (m_playState == state)
        return;
    m_playState = state;
    emit PlayStateChanged(state);
}

void CDlgPlayer::NoteEnd(int current, int total) {
    if (total <= 0 || m_playState != PlayState::Playing)
        return;
    if (current >= total - 1 && !m_bEndReported) {
        m_bEndReported = true;
        ShowFromStart(false);
        emit PlayedToEnd();
    } else if (current < total - 1 && m_bEndReported) {
        // The movie went round again: the same play of the title goes on.
        m_bEndReported = false;
        emit TitleWentRound();
    }
}

void CDlgPlayer::OnSeek(CXScrollBar* scrollBar) {
    if (scrollBar != &m_seekBar)
        return;
    if (m_pFlash) {
        const int total = m_pFlash->GetTotalFrames();
        // Nothing to seek in before the movie has told its length.
        if (total > 0)
            m_pFlash->SetFrameNum(total * m_seekBar.GetPos() / kSeekRange);
    }
    OnPlay();
}

void CDlgPlayer::OnTimer(unsigned id) {
    if (!m_pFlash)
        return;
    if (id == m_nTitleTimer)
        UpdateWaiting();
    int current = m_pFlash->CurrentFrame();
    const int total = m_pFlash->GetTotalFrames();
    if (id == m_nProgressTimer) {
        NoteEnd(current, total);
        if (total == FRAME_UNKNOWN)
            ShowStatus(res::kPlayerPreparing);
        // The thumb stays under the mouse while the button holds it.
        if (total > 0 && !m_seekBar.IsHeld()) {
            const int pos = current * kSeekRange / total;
            if (pos != m_seekBar.GetPos())
                m_seekBar.SetPos(pos, true);
        }
    } else if (id == m_nTitleTimer) {
        if (total - current == 1)
            current = total;
        ShowStatus(total == FRAME_UNKNOWN
                       ? std::string(res::kPlayerPreparing)
                       : platform::Format(res::kPlayerWatchingFormat, m_strMovieTitle.c_str(),
                                          current, total));
    }
}

void CDlgPlayer::ShowStatus(const std::string& text) {
    if (m_stStatus)
        m_stStatus->setText(platform::GbkToQString(text));
}

void CDlgPlayer::resizeEvent(QResizeEvent* event) {
    platform::CDialog::resizeEvent(event);
    ArrangeControls();
}

void CDlgPlayer::ArrangeControls() {
    if (!IsWindowCreated())
        return;
    const QRect client = rect();
    const int L = client.left(), T = client.top();
    const int R = client.right() + 1, B = client.bottom() + 1;
    if (m_stFlashHost) {
        const QRect movie(L + 5, T + 5, R - L - 10, B - T - 50);
        platform::MoveWindow(m_stFlashHost, movie.x(), movie.y(), movie.width(), movie.height());
        if (m_pFlash)
            platform::MoveWindow(m_pFlash.get(), movie.x(), movie.y(), movie.width(),
                                 movie.height());
        if (m_waiting)
            m_waiting->setGeometry(movie);
    }
    if (m_seekBar.parentWidget()) {
        m_seekBar.SetTrackWidth(R - L - 10);
        platform::MoveWindow(&m_seekBar, L + 5, B - 40, R - L - 10, 7);
    }
    if (m_stStatus) {
        const QSize button = GetDlgItem(IDC_BTN_OPEN)->size();
        const int bw = button.width(), bh = button.height();
        int i = 0;
        for (int id : {IDC_BTN_OPEN, IDC_BTN_PLAY, IDC_BTN_PAUSE, IDC_BTN_STOP, IDC_BTN_FULL})
            platform::MoveWindow(GetDlgItem(id), 5 + i++ * (bw + 5), B - bh, bw, bh);
        const int statusX = 5 * (bw + 6);
        int statusRight = R - 5;
        if (m_btnFromStart && !m_btnFromStart->isHidden()) {
            statusRight -= kFromStartWidth + 5;
            platform::MoveWindow(m_btnFromStart, statusRight + 5, B - kFromStartHeight - 1,
                                 kFromStartWidth, kFromStartHeight);
        }
        platform::MoveWindow(m_stStatus, statusX, B - 20, statusRight - statusX, 20);
    }
    update();
}

void CDlgPlayer::ToggleFullScreen() {
    // The main window as it is now; without one (a panel on its own) the
    // panel goes back where it was.
    QWidget* mainWindow = platform::MainWindow();
    if (!m_bFullScreen) {
        m_pHomeBeforeFullScreen = parentWidget();
        // A window of its own, still owned by the main window so it goes with it.
        setParent(mainWindow, Qt::Window | Qt::FramelessWindowHint);
        if (mainWindow) {
            platform::ShowWindow(mainWindow, platform::SW_SHOWMAXIMIZED);
            platform::ShowWindow(mainWindow, platform::SW_HIDE);
        }
        // Where no window manager maximises windows, the work area all the same.
        setGeometry(platform::WorkArea(mainWindow ? mainWindow : this));
        platform::ShowWindow(this, platform::SW_SHOWMAXIMIZED);
        m_bFullScreen = true;
    } else {
        platform::ShowWindow(this, platform::SW_SHOWNORMAL);
        if (mainWindow) {
            platform::ShowWindow(mainWindow, platform::SW_SHOW);
            platform::ShowWindow(mainWindow, platform::SW_SHOWNORMAL);
        }
        platform::ShowWindow(this, platform::SW_SHOW);
        m_bFullScreen = false;
        QWidget* home = mainWindow ? mainWindow : m_pHomeBeforeFullScreen.data();
        setParent(home, Qt::Widget);
        show();
        // The main window's layout gives the panel its place again.
        if (home)
            QApplication::postEvent(home, new QResizeEvent(home->size(), home->size()));
    }
    update();
}

bool CDlgPlayer::IsInsidePanel(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && (widget == this || isAncestorOf(widget));
}

bool CDlgPlayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: return IsInsidePanel(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
               IsInsidePanel(watched);
    case QEvent::ContextMenu: return IsInsidePanel(watched);
    default: return false;
    }
}

void CDlgPlayer::DestroyWindow() {
    KeepResumePoint();
    for (unsigned* timer : {&m_nProgressTimer, &m_nTitleTimer}) {
        if (*timer != 0) {
            m_timers.KillTimer(*timer);
            *timer = 0;
        }
    }
    DestroyFlash();
    platform::CDialog::DestroyWindow();
}

void CDlgPlayer::OnAddFavourite() {
    favourites::Add(m_catalogue, this, m_strMovieTitle);
}

void CDlgPlayer::RecordPlay() {
    favourites::RecordPlay(m_catalogue, this, m_strMovieTitle);
}
