// The rules' decisions as plain functions: time left, what ends the day, the
// state, and whether a title may start, each as a table.
#include "player/playtime/TimeRules.h"

#include <gtest/gtest.h>

#include <optional>

using playtime::DayStanding;
using playtime::EndReason;
using playtime::StartRefusal;
using playtime::TimeState;

namespace {

constexpr std::int64_t kNoonUtcMs = 1717387200000;  // 2024-06-03 12:00 UTC

// Collects one day's inputs so each case names only what it changes. An unset budget or window
// means that rule is off.
struct Day {
    std::optional<int> budgetMinutes = std::nullopt;
    std::optional<std::pair<int, int>> window = std::nullopt;  // from, to (minutes of the day)
    std::int64_t used = 0;
    std::int64_t extra = 0;
    bool restOfDay = false;
    int atMinute = 12 * 60;
    bool rest = false;
    // Grace in minutes. MayStart treats a title of unknown length as lasting this long.
    int grace = 5;
    std::optional<int> openForSeconds = std::nullopt;  // bedtime held off this long from now
};

// budgetMinutes becomes 60 even when the budget is off, so the "no rules" case shows that an off
// budget is ignored. utcMs is always noon UTC, while localSecondOfDay follows atMinute, so
// openUntil is counted from utcMs.
DayStanding Standing(const Day& d) {
    DayStanding day;
    day.rules.budgetOn = d.budgetMinutes.has_value();
    day.rules.budgetMinutes = d.budgetMinutes.value_or(60);
    day.rules.windowOn = d.window.has_value();
    if (d.window) {
        day.rules.allowedFromMinute = d.window->first;
        day.rules.allowedToMinute = d.window->second;
    }
    day.rules.restOn = d.rest;
    day.rules.graceMinutes = d.grace;
    day.usage.usedSeconds = d.used;
    day.usage.extraSeconds = d.extra;
    day.usage.restOfDay = d.restOfDay;
    day.utcMs = kNoonUtcMs;
    day.localSecondOfDay = d.atMinute * 60;
    if (d.openForSeconds)
        day.usage.openUntil =
            QDateTime::fromMSecsSinceEpoch(kNoonUtcMs + *d.openForSeconds * 1000LL, Qt::UTC);
    return day;
}

// Thresholds set by the cases: 301 s left is Counting, 300 and 61 are Warning5, and 60 is
// Warning1. Zero is TimesUp or Bedtime, depending on which end applies. The time left never goes
// below 0, extra seconds add to the budget, and restOfDay lifts a spent budget.
TEST(TimeRules, TimeLeftAndTheState) {
    struct Case {
        const char* name;
        Day day;
        std::optional<std::int64_t> left;
        EndReason end;
        TimeState state;
    };
    // Worked examples: at noon with a 07:00..20:00 window, 8 h = 28800 s remain. "budget first"
    // has 1800 - 1700 = 100 s against 8 h. "bedtime first", at 19:59, has 60 s against 1800. When
    // both reach 0, the reported end is Bedtime.
    const Case cases[] = {
        {"no rules", {}, std::nullopt, EndReason::None, TimeState::NoRules},
        {"rest breaks only", {.rest = true}, std::nullopt, EndReason::None, TimeState::Counting},
        {"budget untouched", {.budgetMinutes = 30}, 1800, EndReason::Budget, TimeState::Counting},
        {"5 minutes and 1 second left",
         {.budgetMinutes = 30, .used = 1499},
         301,
         EndReason::Budget,
         TimeState::Counting},
        {"5 minutes left",
         {.budgetMinutes = 30, .used = 1500},
         300,
         EndReason::Budget,
         TimeState::Warning5},
        {"61 seconds left",
         {.budgetMinutes = 30, .used = 1739},
         61,
         EndReason::Budget,
         TimeState::Warning5},
        {"1 minute left",
         {.budgetMinutes = 30, .used = 1740},
         60,
         EndReason::Budget,
         TimeState::Warning1},
        {"used up", {.budgetMinutes = 30, .used = 1800}, 0, EndReason::Budget, TimeState::TimesUp},
        {"overrun in the grace",
         {.budgetMinutes = 30, .used = 1900},
         0,
         EndReason::Budget,
         TimeState::TimesUp},
        {"extra time",
         {.budgetMinutes = 30, .used = 1800, .extra = 900},
         900,
         EndReason::Budget,
         TimeState::Counting},
        {"the rest of the day",
         {.budgetMinutes = 30, .used = 5000, .restOfDay = true},
         std::nullopt,
         EndReason::None,
         TimeState::Counting},
        {"inside the window",
         {.window = {{7 * 60, 20 * 60}}},
         8 * 3600,
         EndReason::Bedtime,
         TimeState::Counting},
        {"3 minutes to bedtime",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 20 * 60 - 3},
         180,
         EndReason::Bedtime,
         TimeState::Warning5},
        {"at bedtime",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 20 * 60},
         0,
         EndReason::Bedtime,
         TimeState::Bedtime},
        {"before the window opens",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 6 * 60 + 59},
         0,
         EndReason::Bedtime,
         TimeState::Bedtime},
        {"window to midnight",
         {.window = {{0, 1440}}, .atMinute = 1439},
         60,
         EndReason::Bedtime,
         TimeState::Warning1},
        {"bedtime held off",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 21 * 60, .openForSeconds = 600},
         600,
         EndReason::Bedtime,
         TimeState::Counting},
        {"bedtime held off, run out",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 21 * 60, .openForSeconds = -1},
         0,
         EndReason::Bedtime,
         TimeState::Bedtime},
        {"budget first",
         {.budgetMinutes = 30, .window = {{7 * 60, 20 * 60}}, .used = 1700},
         100,
         EndReason::Budget,
         TimeState::Warning5},
        {"bedtime first",
         {.budgetMinutes = 30, .window = {{7 * 60, 20 * 60}}, .atMinute = 1199},
         60,
         EndReason::Bedtime,
         TimeState::Warning1},
        {"both at once: bedtime",
         {.budgetMinutes = 30, .window = {{7 * 60, 20 * 60}}, .used = 1800, .atMinute = 1200},
         0,
         EndReason::Bedtime,
         TimeState::Bedtime},
    };
    // SecondsLeft, LimitingEnd and StateOf read the same standing, so one case checks all three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DayStanding day = Standing(c.day);
        EXPECT_EQ(playtime::SecondsLeft(day), c.left);
        EXPECT_EQ(playtime::LimitingEnd(day), c.end);
        EXPECT_EQ(playtime::StateOf(day), c.state);
    }
}

// A known length in seconds may start if it is no longer than the time left; 300 fits exactly into
// 300. An unknown length counts as the grace, 5 x 60 = 300 s, which fits 300 left but not 200. At
// 19:57 bedtime is 180 s away, so a 240 s title is refused for bedtime even with a 3600 s budget.
// At 18:20 with 100 s of budget left, the refusal is for time.
TEST(TimeRules, ATitleStartsOnlyWhenItFits) {
    struct Case {
        const char* name;
        Day day;
        std::optional<double> length;
        StartRefusal refusal;
    };
    const Case cases[] = {
        {"no rules, any length", {}, 99999, StartRefusal::None},
        {"fits", {.budgetMinutes = 30, .used = 1500}, 299.5, StartRefusal::None},
        {"fits exactly", {.budgetMinutes = 30, .used = 1500}, 300, StartRefusal::None},
        {"a second too long", {.budgetMinutes = 30, .used = 1500}, 301, StartRefusal::Time},
        {"unknown length counts as the grace",
         {.budgetMinutes = 30, .used = 1500, .grace = 5},
         std::nullopt,
         StartRefusal::None},
        {"unknown length, grace longer than what is left",
         {.budgetMinutes = 30, .used = 1600, .grace = 5},
         std::nullopt,
         StartRefusal::Time},
        {"unknown length, no grace, a second left",
         {.budgetMinutes = 30, .used = 1799, .grace = 0},
         std::nullopt,
         StartRefusal::None},
        {"time's up, even a short one", {.budgetMinutes = 30, .used = 1800}, 1, StartRefusal::Time},
        {"does not fit before bedtime",
         {.window = {{7 * 60, 20 * 60}}, .atMinute = 1197},
         240,
         StartRefusal::Bedtime},
        {"bedtime", {.window = {{7 * 60, 20 * 60}}, .atMinute = 1260}, 1, StartRefusal::Bedtime},
        {"bedtime comes before the budget ends",
         {.budgetMinutes = 60, .window = {{7 * 60, 20 * 60}}, .atMinute = 1197},
         240,
         StartRefusal::Bedtime},
        {"the budget ends before bedtime",
         {.budgetMinutes = 60, .window = {{7 * 60, 20 * 60}}, .used = 3500, .atMinute = 1100},
         240,
         StartRefusal::Time},
        {"rest breaks only, any length", {.rest = true}, 99999, StartRefusal::None},
        {"the rest of the day",
         {.budgetMinutes = 30, .used = 1800, .restOfDay = true},
         9999,
         StartRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // allowed must be true exactly when the refusal reason is None.
        const playtime::StartDecision decision = playtime::MayStart(Standing(c.day), c.length);
        EXPECT_EQ(decision.allowed, c.refusal == StartRefusal::None);
        EXPECT_EQ(decision.reason, c.refusal);
    }
}

}  // namespace
