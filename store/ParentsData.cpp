/*
 * Defines the members of the store's plain values that are not inline: the system Moment, and the
 * range checks of DayRules and WeekRules. The checks test the fields in a fixed order and return
 * the first one that fails, so a caller reports one problem at a time.
 */
#include "ParentsData.h"

namespace store {

Moment Moment::SystemNow() {
    // UTC wall time paired with the local calendar day.
    return {QDateTime::currentDateTimeUtc(), QDate::currentDate()};
}

RulesProblem DayRules::Problem() const {
    if (budgetMinutes < kMinBudgetMinutes || budgetMinutes > kMaxBudgetMinutes)
        return RulesProblem::Budget;
    // allowedToMinute may be 1440, the end of the day. Equal from and to values count as an empty
    // window.
    if (allowedFromMinute < 0 || allowedToMinute > kMinutesPerDay ||
        allowedFromMinute >= allowedToMinute)
        return RulesProblem::Window;
    if (graceMinutes < 0 || graceMinutes > kMaxGraceMinutes)
        return RulesProblem::Grace;
    if (restEveryMinutes < kMinRestEveryMinutes || restEveryMinutes > kMaxRestEveryMinutes)
        return RulesProblem::RestEvery;
    if (restMinutes < kMinRestMinutes || restMinutes > kMaxRestMinutes)
        return RulesProblem::RestLength;
    return RulesProblem::None;
}

bool WeekRules::HasAnyRule() const {
    for (const DayRules& day : days)
        if (day.HasAnyRule())
            return true;
    return false;
}

RulesProblem WeekRules::Problem() const {
    // Days are scanned Monday first, so the earliest weekday with a problem decides the result.
    for (const DayRules& day : days)
        if (day.Problem() != RulesProblem::None)
            return day.Problem();
    return RulesProblem::None;
}

}  // namespace store
