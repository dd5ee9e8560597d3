/*
 * Ties the time keeper to the main window: it forwards the player's title events and the window's
 * and pages' show, hide and input events to the keeper, and turns the keeper's state and status
 * signals into what the child sees. OnStateChanged is the hub: a warning state pulses the
 * indicator, flashes a notice and may chime once per entry; the time's-up, bedtime and rest states
 * block by pausing the player, hiding the watched pages and raising the time screen; any other
 * state unblocks. One event filter, installed on the application, the main window, the player and
 * each page, does both the input counting and the show and hide bookkeeping. The keeper can be
 * rebuilt on another clock, after which the state is worked out afresh.
 */
#include "ParentsPart.h"

#include "ChimeSound.h"
#include "TimeIndicator.h"
#include "TimeScreens.h"

#include "cache/CacheFile.h"
#include "cache/CacheKeeper.h"
#include "platform/Gbk.h"
#include "player/DlgPlayer.h"
#include "player/playtime/TitleLength.h"
#include "settings/parents/ParentUnlock.h"
#include "settings/parents/ParentsCorner.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QWindowStateChangeEvent>

Q_LOGGING_CATEGORY(lcParentsPart, "lalora.parents.window", QtWarningMsg)

using playtime::TimeState;
using timescreens::NoticePicture;
using timescreens::TimeScreen;

namespace {

constexpr double kNoticeShare = 0.3;  // of the content area's shorter side
constexpr int kIndicatorGap = 8;      // between the indicator and the control beside it

const char* StateName(TimeState state) {
    switch (state) {
    case TimeState::NoRules: return "no rules";
    case TimeState::Counting: return "counting";
    case TimeState::Warning5: return "5 minutes left";
    case TimeState::Warning1: return "1 minute left";
    case TimeState::InGrace: return "in the grace";
    case TimeState::TimesUp: return "time is up";
    case TimeState::Bedtime: return "bedtime";
    case TimeState::Resting: return "resting";
    }
    return "?";
}

}  // namespace

// m_resume is built from m_store, which is declared before it; its clock lambda reads m_clock on
// each call, so it follows a later UseClock.
ParentsPart::ParentsPart(QWidget& mainWindow, const playtime::Clock& clock,
                         const std::filesystem::path& folder)
    : QObject(&mainWindow),
      m_main(mainWindow),
      m_clock(&clock),
      m_store(folder),
      m_resume(m_store, [this] { return m_clock->Wall().Utc(); }) {
    setObjectName("parentsPart");
    m_screen = new TimeScreen(&m_main);
    m_notice = new NoticePicture(&m_main);
    m_indicator = new timescreens::TimeIndicator(&m_main);
    m_chime = new timescreens::ChimeSound(this);
    connect(m_screen, &TimeScreen::LockPressed, this, &ParentsPart::OnLockPressed);
    m_main.installEventFilter(this);
    // Any key or pointer input keeps a shown page counting; cheap when none is.
    qApp->installEventFilter(this);
    // Last, because StartKeeper calls OnStateChanged at once, and that uses the screen, notice,
    // indicator and chime made above.
    StartKeeper();
}

ParentsPart::~ParentsPart() {
    // The filter sits on qApp, which outlives this part, so it must be taken off here.
    qApp->removeEventFilter(this);
    // The program ends: the title playing keeps its point (the panel outlives this part).
    if (m_player) {
        m_player->KeepResumePoint();
        m_player->UseResumePoints(nullptr);
    }
}

const playtime::Clock& ParentsPart::SystemClock() {
    // One instance for the whole program, made on first use.
    static const playtime::SystemClock clock;
    return clock;
}

void ParentsPart::UseClock(const playtime::Clock& clock) {
    m_clock = &clock;
    StartKeeper();
}

void ParentsPart::StartKeeper() {
    // The old keeper and its connections go before the new one is made, so only one keeper works
    // on m_store at a time.
    m_keeper.reset();
    m_keeper = std::make_unique<playtime::TimeKeeper>(*m_clock, m_store);
    connect(m_keeper.get(), &playtime::TimeKeeper::StateChanged, this,
            &ParentsPart::OnStateChanged);
    connect(m_keeper.get(), &playtime::TimeKeeper::StatusChanged, this,
            &ParentsPart::OnStatusChanged);
    // With m_state reset, OnStateChanged sees a change from NoRules and applies the new keeper's
    // state in full, even one equal to the old.
    m_state = TimeState::NoRules;
    OnStateChanged(m_keeper->State());
    OnStatusChanged();
}

store::Moment ParentsPart::Now() const {
    return store::Moment{m_clock->Wall().Utc(), m_keeper->Today()};
}

void ParentsPart::Place(const QRect& contentArea, const QRect& indicatorBeside) {
    m_content = contentArea;
    m_screen->setGeometry(contentArea);
    // For an 800 by 600 content area the notice is 180 px square, 12 px in from the top right
    // corner.
    const int side =
        static_cast<int>(std::min(contentArea.width(), contentArea.height()) * kNoticeShare);
    m_notice->setGeometry(contentArea.right() - side - 12, contentArea.top() + 12, side, side);
    // The indicator's right edge stands kIndicatorGap px left of the control, its middle at the
    // control's middle height.
    m_indicator->move(indicatorBeside.left() - kIndicatorGap - m_indicator->width(),
                      indicatorBeside.center().y() - m_indicator->height() / 2);
}

void ParentsPart::WatchPlayer(CDlgPlayer* player) {
    m_player = player;
    player->UseResumePoints(&m_resume);
    // TitleBegan and TitleWentRound open the title; until then the play-state changes below reach
    // the keeper as nothing.
    connect(player, &CDlgPlayer::TitleBegan, this, [this](const std::string& title) {
        m_titleOpen = true;
        m_titlePlaying = true;
        m_keeper->TitleStarted(title, m_category);
    });
    connect(player, &CDlgPlayer::TitleWentRound, this, [this] {
        m_titleOpen = true;
        m_titlePlaying = true;
        m_keeper->TitleWentRound();
    });
    connect(player, &CDlgPlayer::PlayStateChanged, this, [this](CDlgPlayer::PlayState state) {
        // Kept current even with no title open, as Block reads it to decide whether to pause.
        m_titlePlaying = state == CDlgPlayer::PlayState::Playing;
        if (!m_titleOpen)
            return;
        switch (state) {
        case CDlgPlayer::PlayState::Playing: m_keeper->TitleResumed(); break;
        case CDlgPlayer::PlayState::Paused: m_keeper->TitlePaused(); break;
        // Stopped closes the title, so a PlayedToEnd after it is dropped and the keeper hears one
        // end per title.
        case CDlgPlayer::PlayState::Stopped:
            m_titleOpen = false;
            m_keeper->TitleStopped();
            break;
        }
    });
    connect(player, &CDlgPlayer::PlayedToEnd, this, [this] {
        // Likewise, a Stopped after the end only updates m_titlePlaying.
        if (!m_titleOpen)
            return;
        m_titleOpen = false;
        m_titlePlaying = false;
        m_keeper->TitleEnded();
    });
    // Full screen makes the panel a window of its own.
    player->installEventFilter(this);
}

void ParentsPart::WatchPage(QWidget* page) {
    m_pages.emplace_back(page);
    page->installEventFilter(this);
    // A page already visible had its Show event before the filter was on, so it is counted here.
    if (page->isVisible())
        ++m_pagesShown;
    // A page added while blocking is hidden at once, like the others.
    if (Blocking())
        HidePages();
}

bool ParentsPart::MayStartTitle(const std::string& gbkPath, const std::string& gbkCategory) {
    m_category = gbkCategory;
    // With no rules nothing is refused, though m_category is already set so the title is booked
    // under it.
    if (m_keeper->State() == TimeState::NoRules)
        return true;
    // A title that goes on from where it was left needs only the time of its rest.
    const std::string title = TitleOfCacheFileName(CDlgPlayer::TitleFromPath(gbkPath));
    // SecondsToPlay gives the time this title still needs, and MayStart weighs it against what
    // today's rules leave.
    const playtime::StartDecision decision =
        m_keeper->MayStart(m_resume.SecondsToPlay(title, platform::GbkToUtf8(gbkPath)));
    if (decision.allowed)
        return true;
    qCInfo(lcParentsPart) << "a title was not started: its time does not fit";
    // Bedtime and rest have their own pictures; every other refusal shows the no-time one.
    switch (decision.reason) {
    case playtime::StartRefusal::Bedtime: m_notice->Flash(NoticePicture::Kind::Bedtime); break;
    case playtime::StartRefusal::Rest: m_notice->Flash(NoticePicture::Kind::Rest); break;
    default: m_notice->Flash(NoticePicture::Kind::NoTime); break;
    }
    return false;
}

bool ParentsPart::DownloadedOnly() {
    return m_store.Settings().downloadedOnly;
}

void ParentsPart::UseCache(CacheKeeper& cache) {
    m_cache = &cache;
    const std::int64_t cap = m_store.Settings().cacheCapBytes;
    // A cap of zero or below becomes 0, so a negative setting is never cast to a huge unsigned
    // value.
    cache.SetCap(cap > 0 ? static_cast<std::uint64_t>(cap) : 0);
}

void ParentsPart::OpenCorner() {
    // One corner at a time; m_corner is a QPointer, so it turns null if the corner is deleted and
    // a new one may open.
    if (m_corner) {
        m_corner->raise();
        m_corner->activateWindow();
        return;
    }
    // The record pages read what is saved.
    m_keeper->Save();
    m_corner = new parents::ParentsCorner(
        m_store, [this] { return Now(); }, m_cache, &m_main);
    // Its own top-level window, while the main window still owns it.
    m_corner->setWindowFlag(Qt::Window);
    connect(m_corner, &parents::ParentsCorner::RulesSaved, this,
            [this] { m_keeper->ReloadRules(); });
    connect(m_corner, &parents::ParentsCorner::DownloadedOnlyChanged, this,
            &ParentsPart::DownloadedOnlyChanged);
    m_corner->show();
}

void ParentsPart::OnLockPressed() {
    const bool resting = m_keeper->State() == TimeState::Resting;
    // The keeper's fixed list of extra-minute choices, copied for the unlock dialog.
    const std::vector<int> choices(std::begin(playtime::TimeKeeper::kExtraChoicesMinutes),
                                   std::end(playtime::TimeKeeper::kExtraChoicesMinutes));
    parents::ParentUnlock unlock(
        m_store, [this] { return Now(); }, choices, resting, &m_main);
    // Ask returns the parent's choice; None changes nothing.
    const parents::ParentGrant grant = unlock.Ask();
    switch (grant.kind) {
    case parents::ParentGrant::Kind::None: break;
    case parents::ParentGrant::Kind::ExtraMinutes:
        m_keeper->GrantExtraMinutes(grant.minutes);
        break;
    case parents::ParentGrant::Kind::RestOfDay: m_keeper->GrantRestOfDay(); break;
    case parents::ParentGrant::Kind::SkipRest: m_keeper->SkipRest(); break;
    }
}

bool ParentsPart::Blocking() const {
    return m_state == TimeState::TimesUp || m_state == TimeState::Bedtime ||
           m_state == TimeState::Resting;
}

void ParentsPart::OnStateChanged(TimeState state) {
    // The new state is stored first, so Blocking, Block, Unblock and OnStatusChanged below already
    // see it.
    const TimeState previous = std::exchange(m_state, state);
    if (previous != state)
        qCInfo(lcParentsPart) << "time state:" << StateName(state);
    const bool warningSound = m_keeper->Status().warningSound;
    switch (state) {
    case TimeState::Warning5:
    case TimeState::Warning1:
        // A repeated warning state neither pulses, flashes nor chimes again, so each warning shows
        // once per entry.
        if (previous == state)
            break;
        m_indicator->Pulse();
        m_notice->Flash(state == TimeState::Warning5 ? NoticePicture::Kind::FiveMinutes
                                                     : NoticePicture::Kind::OneMinute);
        if (warningSound)
            m_chime->Play();
        break;
    case TimeState::TimesUp:
    case TimeState::Bedtime:
    // Blocking states are handled even when repeated, so any page shown since is hidden again.
    case TimeState::Resting: Block(state); break;
    default: break;
    }
    // Every state that does not block, warnings included, takes the screen down and resumes a
    // title paused for the rest.
    if (!Blocking())
        Unblock();
    OnStatusChanged();
}

void ParentsPart::Block(TimeState state) {
    if (m_player) {
        // The screens belong over the main window's content area.
        if (m_player->IsFullScreen())
            m_player->ToggleFullScreen();
        // Only a title playing as the rest began is resumed when it ends.
        if (state == TimeState::Resting && m_titlePlaying)
            m_pausedForRest = true;
        // The day ends here for this title: it goes on from here another day.
        if (state != TimeState::Resting)
            m_player->KeepResumePoint();
        // A paused title is left as it is.
        if (m_titlePlaying)
            m_player->OnPause();
    }
    m_notice->hide();
    HidePages();
    // Only Resting reaches the last branch, as Block is called just for the three blocking states.
    m_screen->Show(state == TimeState::TimesUp   ? TimeScreen::Kind::TimesUp
                   : state == TimeState::Bedtime ? TimeScreen::Kind::Bedtime
                                                 : TimeScreen::Kind::Rest);
}

void ParentsPart::Unblock() {
    if (m_screen->isVisible())
        m_screen->hide();
    // The flag is cleared whether or not a player is there, so one rest resumes play at most once.
    if (std::exchange(m_pausedForRest, false) && m_player)
        m_player->OnPlay();
}

void ParentsPart::KeepPicturesOnTop(QObject* shown) {
    // A panel of the main window made or shown after a screen went up (the
    // home page at start, the player) would cover it.
    const auto* widget = qobject_cast<QWidget*>(shown);
    // Only direct children of the main window count, and never the part's own pictures, which
    // would otherwise raise each other on every show.
    if (!widget || widget->parentWidget() != &m_main || widget == m_screen || widget == m_notice ||
        widget == m_indicator)
        return;
    for (QWidget* picture : {static_cast<QWidget*>(m_screen), static_cast<QWidget*>(m_notice)}) {
        if (picture->isVisible())
            QMetaObject::invokeMethod(picture, &QWidget::raise, Qt::QueuedConnection);
    }
}

void ParentsPart::HidePages() {
    // QPointer skips pages already deleted.
    for (const QPointer<QWidget>& page : m_pages)
        if (page && page->isVisible())
            page->hide();
}

void ParentsPart::OnStatusChanged() {
    const playtime::TimeStatus status = m_keeper->Status();
    m_indicator->ShowStatus(status);
    // The rest screen gets the seconds left and the whole rest; 15 rest minutes give 900, widened
    // before the multiply.
    if (m_state == TimeState::Resting)
        m_screen->SetRestLeft(status.restSecondsLeft,
                              static_cast<std::int64_t>(m_keeper->TodaysRules().restMinutes) * 60);
}

void ParentsPart::ReportWindow() {
    // A full-screen player is a window of its own, so the child may still be watching while the
    // main window is hidden; minimising is checked first.
    const bool fullScreenPlayer = m_player && m_player->isWindow() && m_player->isVisible();
    if (m_main.isMinimized())
        m_keeper->WindowMinimised();
    else if (m_main.isVisible() || fullScreenPlayer)
        m_keeper->WindowShown();
    else
        m_keeper->WindowHidden();
}

bool ParentsPart::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees every input event of the program, so this test comes first; input is passed
    // to the keeper only while a page is shown, and is never consumed.
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
        if (m_pagesShown > 0)
            m_keeper->UserInput();
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange)
        return false;
    // Any watched widget's Show may cover the pictures.
    if (type == QEvent::Show)
        KeepPicturesOnTop(watched);
    // The main window and the player only change the window report, never the page count.
    if (watched == &m_main || watched == m_player.data()) {
        ReportWindow();
        return false;
    }
    for (const QPointer<QWidget>& page : m_pages) {
        if (page.data() != watched)
            continue;
        if (type == QEvent::Show) {
            // Queued, so the hide runs after Qt has finished showing the page; the page is not
            // counted.
            if (Blocking()) {
                // Nothing of a page shows while the time is up.
                QMetaObject::invokeMethod(page.data(), &QWidget::hide, Qt::QueuedConnection);
                return false;
            }
            // The keeper hears only the edges: the first page shown and the last one hidden.
            if (m_pagesShown++ == 0)
                m_keeper->PageShown();
        } else if (type == QEvent::Hide && m_pagesShown > 0) {
            if (--m_pagesShown == 0)
                m_keeper->PageHidden();
        }
    }
    return false;
}
