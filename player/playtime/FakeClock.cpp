/*
 * Keeps the three fake clocks as plain counters that only the test's calls move. Each wall reading
 * is built from the stored UTC milliseconds, offset and zone.
 */
#include "FakeClock.h"

namespace playtime {
namespace {

std::int64_t UtcMsOfLocal(const QDateTime& local, int utcOffsetSeconds) {
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    // Reads the date and time as if they were UTC, then subtracts the offset: local 08:00 at
    // offset +8 h gives 00:00 UTC.
    return asUtc.toMSecsSinceEpoch() - std::int64_t{utcOffsetSeconds} * 1000;
}

}  // namespace

FakeClock::FakeClock(const QDateTime& localStart, int utcOffsetSeconds, std::string zone)
    : m_utcMs(UtcMsOfLocal(localStart, utcOffsetSeconds)),
      m_offsetSeconds(utcOffsetSeconds),
      m_zone(std::move(zone)) {}

WallTime FakeClock::Wall() const {
    return {m_utcMs, m_offsetSeconds, m_zone};
}

void FakeClock::Advance(std::chrono::milliseconds span) {
    m_monotonicMs += span.count();
    m_bootMs += span.count();
    m_utcMs += span.count();
}

void FakeClock::Suspend(std::chrono::milliseconds span) {
    m_bootMs += span.count();
    m_utcMs += span.count();
}

void FakeClock::JumpWall(std::chrono::milliseconds by) {
    m_utcMs += by.count();
}

void FakeClock::SetLocal(const QDateTime& local) {
    m_utcMs = UtcMsOfLocal(local, m_offsetSeconds);
}

void FakeClock::SetZone(int utcOffsetSeconds, std::string zone) {
    m_offsetSeconds = utcOffsetSeconds;
    m_zone = std::move(zone);
}

}  // namespace playtime
