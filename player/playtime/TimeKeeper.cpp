/*
 * Runs the TimeState machine. Every report, grant and timer tick ends in Settle. Settle reloads
 * the day's grants on a new day, advances the rest run, works out the next state, saves, emits the
 * signals and rearms a single-shot timer. Standing joins today's rules, the stored grants and the
 * account's used seconds into the DayStanding that StateOf and MayStart judge. The rest run, the
 * break and the grace exist only in memory. The rest and the break are timed on the boot clock;
 * the grace is measured in counted milliseconds.
 */
#include "TimeKeeper.h"

#include "store/ParentsStore.h"

#include <algorithm>

namespace playtime {
namespace {

constexpr int kTickMs = 1000;
constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
// While idle, the clocks are read again at least this often, so a wall clock
// set while nothing counts still brings bedtime on time.
constexpr std::int64_t kLongestIdleWaitMs = 10 * 60 * 1000;

bool DayEnded(TimeState state) {
    return state == TimeState::TimesUp || state == TimeState::Bedtime;
}

// Rounds up: 1 ms gives 1 s, 1000 ms gives 1 s, 1001 ms gives 2 s. A countdown shows 1 until it
// really ends.
std::int64_t CeilSeconds(std::int64_t ms) {
    return (ms + 999) / 1000;
}

}  // namespace

TimeKeeper::TimeKeeper(const Clock& clock, store::ParentsStore& store, QObject* parent)
    : QObject(parent), m_clock(clock), m_store(store), m_account(clock, store), m_timer(this) {
    // Single-shot because every Settle calls Arm, which picks the next wait afresh.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimeKeeper::Tick);
    m_rules = m_store.Rules();
    LoadDay();
    m_state = StateOf(Standing());
    // A day already ended at start records its reason. No grace is given, since nothing was
    // playing.
    m_end = DayEnded(m_state) ? LimitingEnd(Standing()) : EndReason::None;
    m_lastStatusKey = StatusKey();
    Arm();
}

TimeKeeper::~TimeKeeper() {
    // Update books the time since the last tick before the final save.
    m_account.Update();
    m_account.Save();
}

void TimeKeeper::TitleStarted(const std::string& title, const std::string& category) {
    Settle(m_account.TitleStarted(title, category));
}

void TimeKeeper::TitlePaused() {
    Settle(m_account.TitlePaused());
}

void TimeKeeper::TitleResumed() {
    Settle(m_account.TitleResumed());
}

void TimeKeeper::TitleStopped() {
    Settle(m_account.TitleStopped());
}

void TimeKeeper::TitleEnded() {
    Settle(m_account.TitleStopped());
}

void TimeKeeper::TitleWentRound() {
    Settle(m_account.TitleWentRound());
}

void TimeKeeper::WindowShown() {
    Settle(m_account.SetWindow(WindowShow::Visible));
}

void TimeKeeper::WindowMinimised() {
    Settle(m_account.SetWindow(WindowShow::Minimised));
}

void TimeKeeper::WindowHidden() {
    Settle(m_account.SetWindow(WindowShow::Hidden));
}

void TimeKeeper::PageShown() {
    Settle(m_account.SetPageShown(true));
}

void TimeKeeper::PageHidden() {
    Settle(m_account.SetPageShown(false));
}

void TimeKeeper::UserInput() {
    // Settle runs only when the input caused a booking.
    if (const auto progress = m_account.UserInput())
        Settle(*progress);
}

void TimeKeeper::Tick() {
    Settle(m_account.Update());
}

TimeStatus TimeKeeper::Status() const {
    const DayStanding day = Standing();
    const store::DayRules& rules = TodaysRules();
    TimeStatus status;
    status.state = m_state;
    status.end = m_end;
    status.secondsLeft = SecondsLeft(day);
    // No allowance is reported when the budget is off or the rest of the day was granted.
    if (rules.budgetOn && !m_grants.restOfDay)
        status.secondsAllowed = std::int64_t{rules.budgetMinutes} * 60 + m_grants.extraSeconds;
    status.secondsToBedtime = SecondsToBedtime(day);
    status.usedSeconds = day.usage.usedSeconds;
    if (m_state == TimeState::InGrace)
        status.graceSecondsLeft =
            std::max<std::int64_t>(0, std::int64_t{rules.graceMinutes} * 60 - m_graceUsedMs / 1000);
    if (m_restUntil)
        status.restSecondsLeft =
            std::max<std::int64_t>(0, CeilSeconds(*m_restUntil - m_account.LastBootMs()));
    status.warningSound = rules.warningSound;
    return status;
}

StartDecision TimeKeeper::MayStart(std::optional<double> lengthSeconds) {
    // Tick first, so the state and standing are those of this moment.
    Tick();
    if (m_state == TimeState::Resting)
        return {false, StartRefusal::Rest};
    if (m_state == TimeState::InGrace)
        return {false, m_end == EndReason::Bedtime ? StartRefusal::Bedtime : StartRefusal::Time};
    return playtime::MayStart(Standing(), lengthSeconds);
}

void TimeKeeper::GrantExtraMinutes(int minutes) {
    Tick();
    const DayStanding day = Standing();
    const store::DayRules& rules = TodaysRules();
    const std::int64_t seconds = std::int64_t{minutes} * 60;
    // `minutes` of play from now on, whatever ended the day: what was overrun
    // in the grace is forgiven, and bedtime waits for them.
    if (rules.budgetOn) {
        // With a 3600 s budget, no extra and 3700 s used, budgetLeft is -100. Granting 5 minutes
        // adds 300 + 100 = 400, leaving 300 s from now.
        const std::int64_t budgetLeft =
            std::int64_t{rules.budgetMinutes} * 60 + m_grants.extraSeconds - day.usage.usedSeconds;
        m_grants.extraSeconds += seconds + std::max<std::int64_t>(0, -budgetLeft);
    }
    // A window with fewer seconds to bedtime than granted (none left counts as 0) is held open
    // until now plus the grant. An existing later openUntil is never shortened.
    if (rules.windowOn && SecondsToBedtime(day).value_or(0) < seconds) {
        const QDateTime until = m_account.LastWall().Utc().addSecs(seconds);
        if (!m_grants.openUntil.isValid() || m_grants.openUntil < until)
            m_grants.openUntil = until;
    }
    m_store.SaveGrants(m_grants);
    Log(store::ParentsEventKind::ExtraTime, minutes);
    // Empty progress books no time but judges the state again with the new grants.
    Settle({});
}

void TimeKeeper::GrantRestOfDay() {
    Tick();
    m_grants.restOfDay = true;
    m_store.SaveGrants(m_grants);
    Log(store::ParentsEventKind::ExtraTime, store::kRestOfDayAmount);
    Settle({});
}

void TimeKeeper::SkipRest() {
    Tick();
    if (!m_restUntil)
        return;
    Log(store::ParentsEventKind::RestSkipped,
        std::max<std::int64_t>(0, CeilSeconds(*m_restUntil - m_account.LastBootMs())));
    m_restUntil.reset();
    // Clearing the run stops a new rest from starting at once.
    m_runMs = 0;
    Settle({});
}

void TimeKeeper::ReloadRules() {
    m_rules = m_store.Rules();
    Tick();
}

void TimeKeeper::Save() {
    Tick();
    m_account.Save();
}

void TimeKeeper::LoadDay() {
    m_grants = m_store.UsageOf(m_account.Today());
    if (m_store.OnDisk())
        m_store.Prune(m_account.Today());
}

DayStanding TimeKeeper::Standing() const {
    DayStanding day;
    day.rules = TodaysRules();
    day.usage = m_grants;
    // Milliseconds are truncated to whole seconds: 59999 ms counts as 59 s.
    day.usage.usedSeconds = m_account.UsedMsToday() / 1000;
    day.utcMs = m_account.LastWall().utcMs;
    day.localSecondOfDay = m_account.LastWall().LocalSecondOfDay();
    return day;
}

void TimeKeeper::Settle(const TimeAccount::Progress& progress) {
    // A new day brings its own stored grants and ends any grace.
    if (progress.dayChanged) {
        LoadDay();
        m_graceUsedMs = 0;
    }
    AdvanceRest(progress);
    const TimeState previous = m_state;
    m_state = NextState(progress, previous);
    // Entering an end state or a rest saves at once. Otherwise the save waits until it is due.
    if (m_state != previous && (DayEnded(m_state) || m_state == TimeState::Resting))
        m_account.Save();
    else
        m_account.SaveIfDue();
    if (m_state != previous)
        emit StateChanged(m_state);
    // StatusKey changes only when a shown minute or the rest second changes, so StatusChanged is
    // not sent on every tick.
    if (const std::int64_t key = StatusKey(); key != m_lastStatusKey) {
        m_lastStatusKey = key;
        emit StatusChanged();
    }
    Arm();
}

void TimeKeeper::AdvanceRest(const TimeAccount::Progress& progress) {
    const store::DayRules& rules = TodaysRules();
    const std::int64_t now = m_account.LastBootMs();
    // While a rest runs nothing else moves. Once the boot clock passes its end, the run and the
    // break are cleared.
    if (m_restUntil) {
        if (now < *m_restUntil)
            return;
        m_restUntil.reset();
        m_runMs = 0;
        m_breakSince.reset();
    }
    if (!rules.restOn) {
        m_runMs = 0;
        m_breakSince.reset();
        return;
    }
    // The time counted up to this update joins the run before the check on whether counting goes
    // on.
    m_runMs += progress.countedMs;
    if (!m_account.IsCounting()) {
        // The break starts at the first update that finds nothing counting, and it keeps that
        // start through later ones.
        if (!m_breakSince)
            m_breakSince = now;
        return;
    }
    // A break as long as the rest itself starts a new run.
    const std::int64_t restMs = std::int64_t{rules.restMinutes} * 60 * 1000;
    // With a 5-minute rest, a 6-minute pause starts a new run; a 2-minute pause keeps the run.
    if (m_breakSince && now - *m_breakSince >= restMs)
        m_runMs = 0;
    m_breakSince.reset();
    const bool mayRest = !DayEnded(m_state) && m_state != TimeState::InGrace;
    // With restEveryMinutes 30, a rest starts once 1800000 ms have been counted in the run, and it
    // lasts restMs of boot time.
    if (mayRest && m_runMs >= std::int64_t{rules.restEveryMinutes} * 60 * 1000) {
        m_restUntil = now + restMs;
        m_runMs = 0;
    }
}

TimeState TimeKeeper::NextState(const TimeAccount::Progress& progress, TimeState previous) {
    const DayStanding day = Standing();
    const TimeState byRules = StateOf(day);
    // A day not ended by the rules is Resting while a rest runs, else whatever the rules give.
    if (!DayEnded(byRules)) {
        m_end = EndReason::None;
        m_graceUsedMs = 0;
        return m_restUntil ? TimeState::Resting : byRules;
    }
    m_end = LimitingEnd(day);
    const std::int64_t graceMs = std::int64_t{day.rules.graceMinutes} * 60 * 1000;
    // The grace lasts while a title stays open, even paused, which counts nothing, and until the
    // counted grace reaches graceMs. Stopping or ending the title closes it, so the grace ends.
    if (previous == TimeState::InGrace) {
        m_graceUsedMs += progress.countedMs;
        if (m_account.TitleOpen() && m_graceUsedMs < graceMs)
            return TimeState::InGrace;
        return byRules;
    }
    // The title playing when the time ran out may finish: not a page, not
    // after a suspend across the end, not when the day had ended already.
    const bool ranOutWhilePlaying = !DayEnded(previous) && previous != TimeState::Resting &&
                                    m_account.TitlePlaying() && !progress.suspended;
    // graceMinutes of 0 gives no grace.
    if (ranOutWhilePlaying && graceMs > 0) {
        m_graceUsedMs = 0;
        return TimeState::InGrace;
    }
    return byRules;
}

std::int64_t TimeKeeper::StatusKey() const {
    const TimeStatus status = Status();
    // Seconds round up to minutes, and an absent value gives -1; the +1 makes it a non-negative
    // field. A grace of 0 seconds gives 0.
    auto minutes = [](const std::optional<std::int64_t>& seconds) {
        return seconds ? (*seconds + 59) / 60 : -1;
    };
    // Each part well below 2^12: state, minutes left, minutes to bedtime,
    // grace minutes, rest seconds.
    return (((static_cast<std::int64_t>(status.state) * 4096 + minutes(status.secondsLeft) + 1) *
                 4096 +
             minutes(status.secondsToBedtime) + 1) *
                4096 +
            minutes(status.graceSecondsLeft)) *
               4096 +
           status.restSecondsLeft;
}

void TimeKeeper::Arm() {
    const bool hasRules = TodaysRules().HasAnyRule();
    // A tick each second while a rest runs, during the grace, or while time counts under a rule.
    if (m_restUntil || (m_account.IsCounting() && hasRules) || m_state == TimeState::InGrace) {
        m_timer.start(kTickMs);
        return;
    }
    if (m_account.IsCounting()) {
        // No rule to watch: only the saves.
        m_timer.start(static_cast<int>(TimeAccount::kSavePeriodMs));
        return;
    }
    const QDate tomorrow = m_account.Today().addDays(1);
    // With no rule today or tomorrow no timer runs. The reports alone drive the keeper.
    if (!hasRules && !m_rules.Of(tomorrow).HasAnyRule()) {
        m_timer.stop();
        return;
    }
    // Idle with rules: wake at the next change the wall clock brings (the
    // window opening or closing, bedtime held off running out, midnight).
    const WallTime& wall = m_account.LastWall();
    const std::int64_t msOfDay = wall.LocalMsOfDay();
    // At 19:00 with a window of 08:00–20:00, midnight is 5 h away and the window closes in 1 h.
    // The 10-minute cap then makes the wait 10 minutes.
    std::int64_t wait = kMsPerDay - msOfDay;
    const store::DayRules& rules = TodaysRules();
    if (rules.windowOn)
        for (const int minute : {rules.allowedFromMinute, rules.allowedToMinute})
            if (const std::int64_t at = std::int64_t{minute} * 60 * 1000; at > msOfDay)
                wait = std::min(wait, at - msOfDay);
    // A bedtime held off until a later time also wakes the keeper when that time is reached.
    if (m_grants.openUntil.isValid() && m_grants.openUntil.toMSecsSinceEpoch() > wall.utcMs)
        wait = std::min<std::int64_t>(wait, m_grants.openUntil.toMSecsSinceEpoch() - wall.utcMs);
    // The wait is at least one tick and at most kLongestIdleWaitMs, so a wall clock that was set
    // is seen within ten minutes.
    m_timer.start(static_cast<int>(std::clamp<std::int64_t>(wait, kTickMs, kLongestIdleWaitMs)));
}

void TimeKeeper::Log(store::ParentsEventKind kind, std::int64_t amount, std::string detail) {
    // Events carry the account's last-update moment and booking day, not a fresh clock reading.
    m_store.Log({m_account.Now(), kind, amount, std::move(detail)});
}

}  // namespace playtime
