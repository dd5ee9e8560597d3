#pragma once
// A clock for tests: time passes only when the test says so, and each of the
// three clocks can be moved on its own (the wall clock set, a zone changed, a
// suspend that stops the monotonic clock).
#include "Clock.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <string>

namespace playtime {

class FakeClock final : public Clock {
public:
    // Starts at `localStart` (its date and time read as local time) in a zone
    // `utcOffsetSeconds` east of UTC named `zone`.
    explicit FakeClock(const QDateTime& localStart, int utcOffsetSeconds = 8 * 3600,
                       std::string zone = "CST");

    std::int64_t MonotonicMs() const override { return m_monotonicMs; }
    std::int64_t BootMs() const override { return m_bootMs; }
    WallTime Wall() const override;

    // Time passes while the machine runs: every clock moves.
    void Advance(std::chrono::milliseconds span);
    // The machine sleeps: the wall and boot clocks move, the monotonic one not.
    void Suspend(std::chrono::milliseconds span);
    // The wall clock is set (forward or back); the others stand still.
    void JumpWall(std::chrono::milliseconds by);
    // The wall clock is set to a local date and time in the current zone.
    void SetLocal(const QDateTime& local);
    // Another zone or daylight saving: the same instant, another local time.
    void SetZone(int utcOffsetSeconds, std::string zone);

private:
    std::int64_t m_monotonicMs = 1'000'000;
    std::int64_t m_bootMs = 1'000'000;
    std::int64_t m_utcMs = 0;
    int m_offsetSeconds = 0;
    std::string m_zone;
};

}  // namespace playtime
