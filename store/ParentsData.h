#pragma once
// The parents' corner's values as "Parents.dat" keeps them: the rules of each
// weekday, a day's used and granted time, what each title played on a day, the
// event log, the code's record, the view pages' settings and resume points.
// Plain values: no file, no window, no clock of their own.
#include <QDate>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>

namespace store {

// A moment as the store records it: the wall time (UTC) and the local calendar
// day it belongs to. The time accounting makes them from its own clock, which
// may book to a later day than the wall clock's (a date set back continues the
// later day), so the day is given, not derived.
struct Moment {
    QDateTime utc;
    QDate day;

    // The machine's own clock and local day, for callers without a clock of
    // their own.
    static Moment SystemNow();
};

// What is wrong with a weekday's rules; None when every value is in range.
// A rule's values are checked whether it is on or off.
enum class RulesProblem {
    None,
    Budget,      // a budget outside 10–240 minutes
    Window,      // an allowed window that is empty or outside the day
    Grace,       // grace outside 0–15 minutes
    RestEvery,   // rest breaks not every 10–60 minutes
    RestLength,  // rest breaks not 1–15 minutes long
};

// One weekday's rules. Each rule has its own switch and keeps its values while
// off, so turning it on again brings back what the parent chose before.
struct DayRules {
    static constexpr int kMinBudgetMinutes = 10;
    static constexpr int kMaxBudgetMinutes = 240;
    static constexpr int kMaxGraceMinutes = 15;
    static constexpr int kMinRestEveryMinutes = 10;
    static constexpr int kMaxRestEveryMinutes = 60;
    static constexpr int kMinRestMinutes = 1;
    static constexpr int kMaxRestMinutes = 15;
    static constexpr int kMinutesPerDay = 24 * 60;

    bool budgetOn = false;
    int budgetMinutes = 60;  // play time a day, 10–240
    bool windowOn = false;
    int allowedFromMinute = 7 * 60;  // minute of the day the window opens, 0–1439
    int allowedToMinute = 20 * 60;   // minute it closes: after it opens, at most 1440
    int graceMinutes = 5;            // 0–15: how long the title playing at the end may go on
    bool restOn = false;
    int restEveryMinutes = 20;  // 10–60 minutes of play in a row, then a rest
    int restMinutes = 5;        // 1–15 minutes of rest
    bool warningSound = true;   // a short sound with the 5- and 1-minute warnings

    // A budget, an allowed window or rest breaks: with none of them the day is
    // as if no parent had set anything.
    bool HasAnyRule() const { return budgetOn || windowOn || restOn; }
    // The first value out of range, or None. Values are checked also while
    // their rule is off: they come back when it is turned on.
    RulesProblem Problem() const;
    bool operator==(const DayRules&) const = default;
};

// The rules of the seven weekdays, Monday first as Qt counts them.
struct WeekRules {
    std::array<DayRules, 7> days;

    DayRules& Of(Qt::DayOfWeek weekday) { return days[weekday - 1]; }
    const DayRules& Of(Qt::DayOfWeek weekday) const { return days[weekday - 1]; }
    const DayRules& Of(const QDate& day) const { return days[day.dayOfWeek() - 1]; }
    bool HasAnyRule() const;
    // The first problem of any weekday, Monday first; None when all are fine.
    RulesProblem Problem() const;
    bool operator==(const WeekRules&) const = default;
};

// One day's time: what was used and what the parent granted on top.
struct DayUsage {
    QDate day;
    std::int64_t usedSeconds = 0;   // counted play time booked to this day
    std::int64_t extraSeconds = 0;  // added to the budget by the parent
    bool restOfDay = false;         // "the rest of the day": no budget, no bedtime until it ends
    QDateTime openUntil;            // (UTC) bedtime held off until then by extra time; null: none

    bool operator==(const DayUsage&) const = default;
};

// Play time to add to one day, as the time accounting saves it.
struct UsedDelta {
    QDate day;
    std::int64_t seconds = 0;
};

// One title's play to add to one day: seconds it really played, plays started,
// when it last played. Title and category are as the catalogue spells them
// (GBK); a title the catalogue no longer has is still just its name here.
struct TitlePlayDelta {
    QDate day;
    std::string title;
    std::string category;
    std::int64_t seconds = 0;
    int plays = 0;
    QDateTime lastPlayed;  // UTC
};

// A title's play over a span of days, for the corner's record page.
struct TitlePlay {
    std::string title;     // GBK
    std::string category;  // GBK, as last recorded
    std::int64_t seconds = 0;
    int plays = 0;
    QDateTime lastPlayed;  // UTC
};

// What the event log records. The numbers are stored: never renumber.
enum class ParentsEventKind {
    ExtraTime = 1,      // amount: minutes granted; kRestOfDayAmount for the rest of the day
    ClockJump = 2,      // amount: seconds the wall clock moved beyond the time that passed
    ZoneChange = 3,     // amount: seconds the local offset moved; detail "old -> new" zones
    DateSetBack = 4,    // amount: days the date was before the last day seen
    RestSkipped = 5,    // amount: seconds of rest that were left
    WrongCode = 6,      // amount: wrong tries in a row so far
    CodeLockedOut = 7,  // amount: seconds the keypad stays locked
    StoreRestored = 8,  // amount: 1 restored from the last good copy, 0 no copy;
                        // detail: the name the damaged file was set aside as
};

inline constexpr std::int64_t kRestOfDayAmount = -1;

struct ParentsEvent {
    Moment at;
    ParentsEventKind kind = ParentsEventKind::ExtraTime;
    std::int64_t amount = 0;
    std::string detail;  // ASCII or GBK
};

// The parent's code: its salted slow hash (never the digits) and the keypad's
// lock-out state, kept across restarts.
struct CodeRecord {
    std::string hash;       // empty: no code set
    int wrongTries = 0;     // wrong codes since the last right one or lock-out
    int lockouts = 0;       // lock-outs since the last right code
    QDateTime lockedUntil;  // (UTC) null: not locked
};

// Settings of the corner's view pages.
struct ViewSettings {
    static constexpr std::int64_t kDefaultCacheCapBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr std::int64_t kNoCacheCap = 0;

    bool resume = true;           // titles resume where they were left
    bool downloadedOnly = false;  // "只显示已下载": the trees show cached titles only
    std::int64_t cacheCapBytes = kDefaultCacheCapBytes;  // kNoCacheCap: no limit

    bool operator==(const ViewSettings&) const = default;
};

// Where a title was left, so choosing it again resumes there.
struct ResumePoint {
    std::string title;  // GBK
    int frame = 0;      // counting from 0
    int totalFrames = 0;
    QDateTime savedAt;  // UTC
};

}  // namespace store
