#pragma once
// Where the time accounting reads the time: a clock that only moves forward
// while the machine runs (play time is added on it), one that also runs during
// suspend (breaks and rests are measured on it), and the wall clock with the
// local zone (the calendar day and the allowed window follow it). The real one
// reads the system; tests pass a FakeClock and move each clock on its own.
#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <string>

namespace playtime {

// A reading of the wall clock with the local zone that applied to it.
struct WallTime {
    std::int64_t utcMs = 0;    // milliseconds since 1970-01-01 UTC
    int utcOffsetSeconds = 0;  // local time = UTC + offset (daylight saving included)
    std::string zone;          // the zone's abbreviation ("CST"), for the event log

    QDateTime Utc() const;
    // The local calendar day and the time into it.
    QDate LocalDate() const;
    int LocalSecondOfDay() const;
    int LocalMinuteOfDay() const { return LocalSecondOfDay() / 60; }
    // Milliseconds since the local midnight that began LocalDate().
    std::int64_t LocalMsOfDay() const;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Never jumps, stops while the machine is suspended (CLOCK_MONOTONIC).
    virtual std::int64_t MonotonicMs() const = 0;
    // Never jumps, runs on while suspended (CLOCK_BOOTTIME).
    virtual std::int64_t BootMs() const = 0;
    // The wall clock and the local zone, the zone read anew on every call so a
    // change of zone or daylight saving is seen at once.
    virtual WallTime Wall() const = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    std::int64_t MonotonicMs() const override;
    std::int64_t BootMs() const override;
    WallTime Wall() const override;
};

}  // namespace playtime
