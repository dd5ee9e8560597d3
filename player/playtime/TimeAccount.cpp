/*
 * Books counted milliseconds into unsaved totals per day and per day and title, and moves whole
 * seconds to the store on Save. Every report calls Update first. Update reads three clocks: the
 * monotonic clock for counted time, the boot clock to tell a suspend from a wall clock that was
 * set, and the wall clock for the day. The booking day m_day never goes back. Today's total is
 * m_savedUsedToday plus the unsaved milliseconds booked to m_day.
 */
#include "TimeAccount.h"

#include "store/ParentsStore.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Silent unless enabled ("lalora.playtime.info=true"): clock changes seen,
// saves the store did not take.
Q_LOGGING_CATEGORY(lcPlaytime, "lalora.playtime", QtWarningMsg)

namespace playtime {
namespace {

// -19800 s gives 330 minutes and the text "-05:30". Seconds below a whole minute are dropped.
std::string OffsetText(int seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const int minutes = std::abs(seconds) / 60;
    return QString::asprintf("%c%02d:%02d", sign, minutes / 60, minutes % 60).toStdString();
}

}  // namespace

TimeAccount::TimeAccount(const Clock& clock, store::ParentsStore& store)
    : m_clock(clock),
      m_store(store),
      m_lastMonotonicMs(clock.MonotonicMs()),
      m_lastBootMs(clock.BootMs()),
      m_lastWall(clock.Wall()) {
    // Starting the program is the child's input.
    m_lastInputMs = m_lastMonotonicMs;
    // The first periodic save waits a full kSavePeriodMs from start.
    m_lastSaveMs = m_lastMonotonicMs;
    const QDate wallDay = m_lastWall.LocalDate();
    const QDate lastSeen = m_store.LastDaySeen();
    m_day = wallDay;
    // An invalid last day (nothing recorded yet) leaves the wall day in use.
    if (lastSeen.isValid() && wallDay < lastSeen) {
        // Setting the clock back does not refill the budget.
        m_day = lastSeen;
        qCInfo(lcPlaytime) << "date" << wallDay << "before the last day seen" << lastSeen;
        m_store.Log({Now(), store::ParentsEventKind::DateSetBack, wallDay.daysTo(lastSeen), {}});
    }
    // When the store's last day is not m_day, HasUnsaved is true, so the first Save records the
    // new day even with no time counted.
    m_savedDay = lastSeen;
    m_savedUsedToday = m_store.UsageOf(m_day).usedSeconds;
}

TimeAccount::~TimeAccount() {
    Save();
}

TimeAccount::Progress TimeAccount::TitleStarted(const std::string& title,
                                                const std::string& category) {
    const Progress progress = Update();
    m_title = OpenTitle{title, category};
    m_lastTitle = m_title;
    m_titlePlaying = true;
    // The play is counted at its start, under the day time is booked to now; the entry is created
    // if absent.
    UnsavedTitle& unsaved = m_unsavedTitles[{m_day, title}];
    unsaved.category = category;
    ++unsaved.plays;
    unsaved.lastPlayed = m_lastWall.Utc();
    return progress;
}

TimeAccount::Progress TimeAccount::TitlePaused() {
    const Progress progress = Update();
    m_titlePlaying = false;
    return progress;
}

TimeAccount::Progress TimeAccount::TitleResumed() {
    const Progress progress = Update();
    // Resuming after a stop leaves nothing playing, because no title is open.
    m_titlePlaying = m_title.has_value();
    return progress;
}

TimeAccount::Progress TimeAccount::TitleStopped() {
    const Progress progress = Update();
    m_title.reset();
    m_titlePlaying = false;
    return progress;
}

TimeAccount::Progress TimeAccount::TitleWentRound() {
    const Progress progress = Update();
    // m_lastTitle outlives TitleStopped, so a loop reopens the same title without adding a play.
    m_title = m_lastTitle;
    m_titlePlaying = m_title.has_value();
    return progress;
}

TimeAccount::Progress TimeAccount::SetWindow(WindowShow show) {
    const Progress progress = Update();
    m_window = show;
    return progress;
}

TimeAccount::Progress TimeAccount::SetPageShown(bool shown) {
    const Progress progress = Update();
    m_pageShown = shown;
    // Uses the monotonic time of the Update just made, so the page counts from that booking.
    if (shown)
        m_lastInputMs = m_lastMonotonicMs;
    return progress;
}

std::optional<TimeAccount::Progress> TimeAccount::UserInput() {
    const std::int64_t now = m_clock.MonotonicMs();
    // Booking is needed only when a shown page had stopped counting, five minutes after its last
    // input. In every other case the input only moves the timestamp: counting goes on, or nothing
    // counts either way.
    const bool resumes = m_pageShown && m_window == WindowShow::Visible && !TitlePlaying() &&
                         now - m_lastInputMs >= kInputKeepsCountingMs;
    if (!resumes) {
        m_lastInputMs = now;
        return std::nullopt;
    }
    // The page stopped counting five minutes after the last input: book up to
    // then before counting again.
    const Progress progress = Update();
    m_lastInputMs = m_lastMonotonicMs;
    return progress;
}

bool TimeAccount::CountsNow(std::int64_t monotonicMs) const {
    return m_window == WindowShow::Visible &&
           (TitlePlaying() || (m_pageShown && monotonicMs - m_lastInputMs < kInputKeepsCountingMs));
}

bool TimeAccount::IsCounting() const {
    return CountsNow(m_lastMonotonicMs);
}

// Say the last update was at 100 s, the last input at 0 s, and now is 400 s. The page counts until
// 300 s, so 200 s are counted. If the last update was already past the cutoff, nothing is counted.
std::int64_t TimeAccount::CountedSince(std::int64_t monotonicMs) const {
    if (m_window != WindowShow::Visible)
        return 0;
    if (TitlePlaying())
        return monotonicMs - m_lastMonotonicMs;
    if (!m_pageShown)
        return 0;
    const std::int64_t until = std::min(monotonicMs, m_lastInputMs + kInputKeepsCountingMs);
    return std::max<std::int64_t>(0, until - m_lastMonotonicMs);
}

TimeAccount::Progress TimeAccount::Update() {
    const std::int64_t monotonic = m_clock.MonotonicMs();
    const std::int64_t boot = m_clock.BootMs();
    const WallTime wall = m_clock.Wall();

    Progress progress;
    const std::int64_t runningMs = std::max<std::int64_t>(0, monotonic - m_lastMonotonicMs);
    const std::int64_t passedMs = std::max<std::int64_t>(0, boot - m_lastBootMs);
    // The boot clock includes sleep and the monotonic clock does not. If boot moves 3600 s while
    // monotonic moves 1 s, the machine was suspended.
    progress.suspended = passedMs - runningMs > kJumpToleranceMs;
    NoteWallChanges(wall, passedMs);

    // A monotonic reading below the last one counts nothing and does not move m_lastMonotonicMs
    // back.
    const std::int64_t counted = CountedSince(std::max(monotonic, m_lastMonotonicMs));
    // Captured before the caller changes the title state, so the interval is booked under the
    // state that held during it.
    const bool titleCounts = TitlePlaying();
    m_lastMonotonicMs = std::max(monotonic, m_lastMonotonicMs);
    m_lastBootMs = std::max(boot, m_lastBootMs);
    m_lastWall = wall;
    progress.countedMs = counted;

    // Never to a day before the one time is booked to: a date set back
    // continues the later day.
    const QDate wallDay = wall.LocalDate();
    // A date at or before m_day, including one set back, books everything to m_day.
    if (wallDay <= m_day) {
        Book(m_day, counted, titleCounts);
        return progress;
    }
    // The seconds after the local midnight belong to the new day.
    const std::int64_t afterMidnight = std::min(counted, wall.LocalMsOfDay());
    Book(m_day, counted - afterMidnight, titleCounts);
    qCInfo(lcPlaytime) << "new day" << wallDay;
    m_day = wallDay;
    // The new day's saved total is read, so UsedMsToday starts from its stored seconds.
    m_savedUsedToday = m_store.UsageOf(m_day).usedSeconds;
    progress.dayChanged = true;
    Book(m_day, afterMidnight, titleCounts);
    return progress;
}

void TimeAccount::Book(const QDate& day, std::int64_t ms, bool toTitle) {
    if (ms <= 0)
        return;
    m_unsavedMs[day] += ms;
    if (!toTitle)
        return;
    // toTitle comes from TitlePlaying, so m_title is set here.
    UnsavedTitle& unsaved = m_unsavedTitles[{day, m_title->name}];
    unsaved.category = m_title->category;
    unsaved.ms += ms;
    unsaved.lastPlayed = m_lastWall.Utc();
}

void TimeAccount::NoteWallChanges(const WallTime& wall, std::int64_t passedMs) {
    // Wall movement is measured against the boot clock, so a suspend is not taken for a jump. If
    // the wall moves 65 s while boot moves 5 s, a 60 s jump is logged.
    const std::int64_t jumpMs = (wall.utcMs - m_lastWall.utcMs) - passedMs;
    if (std::abs(jumpMs) > kJumpToleranceMs) {
        qCInfo(lcPlaytime) << "wall clock set by" << jumpMs / 1000 << "s";
        m_store.Log({{wall.Utc(), m_day}, store::ParentsEventKind::ClockJump, jumpMs / 1000, {}});
    }
    // The logged amount is the offset difference in seconds, and the detail reads, for example,
    // "zone+01:00 -> zone+02:00".
    if (wall.utcOffsetSeconds != m_lastWall.utcOffsetSeconds) {
        const std::string change = m_lastWall.zone + OffsetText(m_lastWall.utcOffsetSeconds) +
                                   " -> " + wall.zone + OffsetText(wall.utcOffsetSeconds);
        qCInfo(lcPlaytime) << "zone changed:" << change.c_str();
        m_store.Log({{wall.Utc(), m_day},
                     store::ParentsEventKind::ZoneChange,
                     wall.utcOffsetSeconds - m_lastWall.utcOffsetSeconds,
                     change});
    }
}

std::int64_t TimeAccount::UnsavedMsOf(const QDate& day) const {
    const auto found = m_unsavedMs.find(day);
    return found != m_unsavedMs.end() ? found->second : 0;
}

store::Moment TimeAccount::Now() const {
    return {m_lastWall.Utc(), m_day};
}

// Sub-second remainders alone never trigger a write. A day change does, so the store learns the
// new last day.
bool TimeAccount::HasUnsaved() const {
    if (m_savedDay != m_day)
        return true;
    for (const auto& [day, ms] : m_unsavedMs)
        if (ms >= 1000)
            return true;
    for (const auto& [key, title] : m_unsavedTitles)
        if (title.ms >= 1000 || title.plays > 0)
            return true;
    return false;
}

bool TimeAccount::Save() {
    if (!HasUnsaved())
        return true;
    std::vector<store::UsedDelta> used;
    for (const auto& [day, ms] : m_unsavedMs)
        if (ms >= 1000)
            used.push_back({day, ms / 1000});
    std::vector<store::TitlePlayDelta> titles;
    for (const auto& [key, title] : m_unsavedTitles)
        if (title.ms >= 1000 || title.plays > 0)
            titles.push_back({key.day, key.title, title.category, title.ms / 1000, title.plays,
                              title.lastPlayed});
    // Nothing is cleared on failure, so every delta is offered again at the next save.
    if (!m_store.SaveUsage(used, titles, m_day)) {
        qCInfo(lcPlaytime) << "play time kept for the next save";
        return false;
    }
    // What was saved leaves the books; parts of a second stay for the next save.
    for (const store::UsedDelta& delta : used) {
        m_unsavedMs[delta.day] -= delta.seconds * 1000;
        if (delta.day == m_day)
            m_savedUsedToday += delta.seconds;
    }
    // Today's entry stays to grow. Earlier days' remainders under a second are dropped.
    std::erase_if(m_unsavedMs,
                  [&](const auto& entry) { return entry.first != m_day && entry.second < 1000; });
    for (auto& [key, title] : m_unsavedTitles) {
        title.ms %= 1000;
        title.plays = 0;
    }
    // Only the open title's entry for today stays, keeping its remainder. All other title
    // remainders are dropped.
    std::erase_if(m_unsavedTitles, [&](const auto& entry) {
        return !(m_title && entry.first.title == m_title->name && entry.first.day == m_day);
    });
    m_savedDay = m_day;
    m_lastSaveMs = m_lastMonotonicMs;
    return true;
}

bool TimeAccount::SaveIfDue() {
    // Measured on the last update's monotonic time, so nothing becomes due without an Update.
    if (m_lastMonotonicMs - m_lastSaveMs < kSavePeriodMs)
        return true;
    return Save();
}

}  // namespace playtime
