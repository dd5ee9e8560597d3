/*
 * Turns one DayStanding into the rules' decisions: LimitsOf works out what remains of the budget
 * and the allowed window, and every public function recomputes from it, keeping no state.
 */
#include "TimeRules.h"

#include <algorithm>

namespace playtime {
namespace {

// What is left of each limit today; nothing for a limit that is off.
struct Limits {
    std::optional<std::int64_t> budget;
    std::optional<std::int64_t> window;
};

Limits LimitsOf(const DayStanding& day) {
    Limits limits;
    // Granting the rest of the day lifts both limits, whatever the rules say.
    if (day.usage.restOfDay)
        return limits;
    const store::DayRules& rules = day.rules;
    // Extra seconds add to the budget: 30 minutes, 120 extra and 1500 used leaves 420, floored at
    // 0.
    if (rules.budgetOn)
        limits.budget =
            std::max<std::int64_t>(0, std::int64_t{rules.budgetMinutes} * 60 +
                                          day.usage.extraSeconds - day.usage.usedSeconds);
    if (rules.windowOn) {
        const std::int64_t second = day.localSecondOfDay;
        const std::int64_t opens = std::int64_t{rules.allowedFromMinute} * 60;
        const std::int64_t closes = std::int64_t{rules.allowedToMinute} * 60;
        // The window is half-open: open 8:00 to 20:00, at 19:55 (71700 s) 300 remain; at 20:00
        // none.
        std::int64_t left = second >= opens && second < closes ? closes - second : 0;
        // A granted openUntil can only lengthen what is left, never shorten it.
        if (day.usage.openUntil.isValid())
            left = std::max<std::int64_t>(
                left, (day.usage.openUntil.toMSecsSinceEpoch() - day.utcMs) / 1000);
        limits.window = std::max<std::int64_t>(0, left);
    }
    return limits;
}

}  // namespace

std::optional<std::int64_t> SecondsLeft(const DayStanding& day) {
    const Limits limits = LimitsOf(day);
    if (limits.budget && limits.window)
        return std::min(*limits.budget, *limits.window);
    return limits.budget ? limits.budget : limits.window;
}

EndReason LimitingEnd(const DayStanding& day) {
    const Limits limits = LimitsOf(day);
    // The window wins ties, so a budget and a window both at 300 report Bedtime.
    if (limits.window && (!limits.budget || *limits.window <= *limits.budget))
        return EndReason::Bedtime;
    return limits.budget ? EndReason::Budget : EndReason::None;
}

std::optional<std::int64_t> SecondsToBedtime(const DayStanding& day) {
    return LimitsOf(day).window;
}

TimeState StateOf(const DayStanding& day) {
    if (!day.rules.HasAnyRule())
        return TimeState::NoRules;
    const std::optional<std::int64_t> left = SecondsLeft(day);
    // With rules set but neither limit active (rest breaks only), left is empty and the day counts
    // as Counting.
    if (!left || *left > kFirstWarningSeconds)
        return TimeState::Counting;
    if (*left <= 0)
        return LimitingEnd(day) == EndReason::Bedtime ? TimeState::Bedtime : TimeState::TimesUp;
    return *left > kLastWarningSeconds ? TimeState::Warning5 : TimeState::Warning1;
}

StartDecision MayStart(const DayStanding& day, std::optional<double> lengthSeconds) {
    const std::optional<std::int64_t> left = SecondsLeft(day);
    if (!day.rules.HasAnyRule() || !left)
        return {};
    // An unknown length counts as the grace: with 420 s left, a 400 s title starts and a 450 s one
    // is refused.
    const double length = lengthSeconds.value_or(day.rules.graceMinutes * 60.0);
    if (*left > 0 && length <= static_cast<double>(*left))
        return {};
    return {false,
            LimitingEnd(day) == EndReason::Bedtime ? StartRefusal::Bedtime : StartRefusal::Time};
}

}  // namespace playtime
