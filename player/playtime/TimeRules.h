#pragma once
// The decisions the parents' rules make, as plain functions of the day's
// standing: how much time is left, what ends the day (the budget or bedtime),
// whether a title may start. Titles, not minutes, end the day: a title whose
// length does not fit in the time left is not started (an unknown length
// counts as the grace), and the title playing when the time runs out may
// finish within the grace (TimeKeeper runs that part, and the rest breaks).
#include "store/ParentsData.h"

#include <cstdint>
#include <optional>

namespace playtime {

enum class TimeState {
    NoRules,   // no rule for today: nothing of the program changes
    Counting,  // rules set, more than 5 minutes left (or no limit but rest breaks)
    Warning5,  // 5 minutes or less left
    Warning1,  // 1 minute or less left
    InGrace,   // the time is up; the title playing may finish within the grace
    TimesUp,   // the budget is used up: nothing starts ("今天的时间用完啦")
    Bedtime,   // outside the allowed window: nothing starts (the moon screen)
    Resting,   // a rest break: the title is paused, RestSecondsLeft() counts down
};

// What ends (or ended) the day.
enum class EndReason { None, Budget, Bedtime };

enum class StartRefusal {
    None,
    Time,     // the title does not fit in the budget left, or the budget is used up
    Bedtime,  // the title does not fit before the window closes, or it is closed
    Rest,     // a rest break is on
};

struct StartDecision {
    bool allowed = true;
    StartRefusal reason = StartRefusal::None;
};

// Warnings come at these many seconds left.
inline constexpr std::int64_t kFirstWarningSeconds = 5 * 60;
inline constexpr std::int64_t kLastWarningSeconds = 60;

// Where a day stands at one moment.
struct DayStanding {
    store::DayRules rules;  // the rules of the day time is booked to
    store::DayUsage usage;  // with the used seconds counted so far, saved or not
    std::int64_t utcMs = 0;
    int localSecondOfDay = 0;  // of the wall clock
};

// Seconds of play left before the budget is used up or the window closes,
// whichever comes first (0 when already so); nothing when neither limits the
// day (no budget and no window, or the rest of the day granted).
std::optional<std::int64_t> SecondsLeft(const DayStanding& day);
// The limit that ends the day first; None when nothing limits it.
EndReason LimitingEnd(const DayStanding& day);
// Seconds until the allowed window closes (0 outside it); nothing without a window.
std::optional<std::int64_t> SecondsToBedtime(const DayStanding& day);
// The state as the rules alone see it: NoRules, Counting, Warning5, Warning1,
// TimesUp or Bedtime (never InGrace or Resting, which depend on what plays).
TimeState StateOf(const DayStanding& day);
// Whether a title of `lengthSeconds` (nothing: unknown, counted as the grace)
// may start now.
StartDecision MayStart(const DayStanding& day, std::optional<double> lengthSeconds);

}  // namespace playtime
