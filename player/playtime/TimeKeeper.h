#pragma once
// The parents' time rules at work: the one object the windows talk to. The
// windows report what plays and what is shown; the keeper counts (through
// TimeAccount), applies today's rules and says, by signals on its own thread,
// when the state changes: warnings at 5 and 1 minutes left, the grace of the
// title playing at the end, time's up, bedtime, rest breaks. The windows only
// react: pause the player and show the rest screen on Resting, resume it when
// Resting ends, show the end screens on TimesUp and Bedtime, ask MayStart()
// before starting a title.
//
// With no rule for today the state is NoRules and nothing of the program
// changes; time is still counted for the record pages.
//
// Rest breaks: after restEveryMinutes of counted play in a row, a rest of
// restMinutes. A break (nothing counting: paused, stopped, hidden) at least as
// long as the rest itself starts a new run; shorter breaks only pause the run.
// The rest runs on the boot clock, so a suspend counts as rest. No rest starts
// in the grace or after the end. A restart of the program starts a new run.
//
// Grace: when the time runs out (budget or window) while a title plays, the
// title may go on for graceMinutes of counted play; it ends the grace by
// ending or stopping. A page shown at the end, or a suspend across the end,
// gets no grace.
//
// Timers: while something counts or a rest runs, one tick a second (the
// state changes on the second); otherwise none, except one at the next change
// of the allowed window or day when today has rules. With a FakeClock, tests
// move the clock and call Tick().
#include "Clock.h"
#include "TimeAccount.h"
#include "TimeRules.h"

#include "store/ParentsData.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

namespace store {
class ParentsStore;
}

namespace playtime {

// Everything the indicator and the screens show.
struct TimeStatus {
    TimeState state = TimeState::NoRules;
    EndReason end = EndReason::None;               // what ends (InGrace) or ended the day
    std::optional<std::int64_t> secondsLeft;       // nothing: no limit today
    std::optional<std::int64_t> secondsAllowed;    // budget + extra today; nothing: no budget
    std::optional<std::int64_t> secondsToBedtime;  // nothing: no window today
    std::int64_t usedSeconds = 0;                  // booked to today
    std::int64_t graceSecondsLeft = 0;             // in the grace
    std::int64_t restSecondsLeft = 0;              // while Resting
    bool warningSound = true;
};

class TimeKeeper : public QObject {
    Q_OBJECT

public:
    // Extra time the parent may grant from the end screens.
    static constexpr int kExtraChoicesMinutes[] = {5, 15, 30};

    // Reads the rules and today's record; the state is known at once (bedtime
    // from the start on). `clock` and `store` outlive the keeper.
    TimeKeeper(const Clock& clock, store::ParentsStore& store, QObject* parent = nullptr);
    // Saves.
    ~TimeKeeper() override;

    // --- what the windows report
    void TitleStarted(const std::string& title, const std::string& category);
    void TitlePaused();
    void TitleResumed();
    void TitleStopped();
    void TitleEnded();
    // The title that ended plays again by itself (it loops): no new play.
    void TitleWentRound();
    void WindowShown();
    void WindowMinimised();
    void WindowHidden();
    void PageShown();  // a cartoon or club page
    void PageHidden();
    void UserInput();  // any key or pointer input in the main window; cheap

    // --- what the windows ask
    TimeState State() const { return m_state; }
    TimeStatus Status() const;
    // Whether a title of `lengthSeconds` (nothing: unknown) may start now
    // (reads the clocks first, so the answer is of this moment).
    StartDecision MayStart(std::optional<double> lengthSeconds);
    // The day time is booked to, and now as the store records events.
    QDate Today() const { return m_account.Today(); }
    store::Moment Now() const { return m_account.Now(); }
    const store::DayRules& TodaysRules() const { return m_rules.Of(m_account.Today()); }

    // --- what the parent does (after the code); each is logged
    // Extra minutes from now on: the budget and bedtime both make room for them.
    void GrantExtraMinutes(int minutes);
    // No budget and no bedtime until the day ends.
    void GrantRestOfDay();
    // Ends a rest break now.
    void SkipRest();
    // Reads the rules again after the corner saved them.
    void ReloadRules();
    // Writes unsaved time now (before the corner reads the record; at exit).
    void Save();

    // Reads the clocks and updates everything; the keeper's timer calls it.
    void Tick();

signals:
    void StateChanged(playtime::TimeState state);
    // The whole minutes left, the bedtime minutes or the rest countdown moved.
    void StatusChanged();

private:
    // After every report and tick: the new day, the rest, the state, the
    // saves, the signals, the timer.
    void Settle(const TimeAccount::Progress& progress);
    void LoadDay();
    DayStanding Standing() const;
    void AdvanceRest(const TimeAccount::Progress& progress);
    TimeState NextState(const TimeAccount::Progress& progress, TimeState previous);
    // What StatusChanged watches, as one number.
    std::int64_t StatusKey() const;
    void Arm();
    void Log(store::ParentsEventKind kind, std::int64_t amount, std::string detail = {});

    const Clock& m_clock;
    store::ParentsStore& m_store;
    TimeAccount m_account;
    store::WeekRules m_rules;
    store::DayUsage m_grants;  // today's extra, rest of the day, bedtime held off

    TimeState m_state = TimeState::NoRules;
    EndReason m_end = EndReason::None;
    std::int64_t m_graceUsedMs = 0;
    std::int64_t m_runMs = 0;                  // counted play in the current run
    std::optional<std::int64_t> m_breakSince;  // boot ms when counting stopped
    std::optional<std::int64_t> m_restUntil;   // boot ms the rest ends
    std::int64_t m_lastStatusKey = -1;
    QTimer m_timer;
};

}  // namespace playtime
