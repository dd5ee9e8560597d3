/*
 * Reads the system's monotonic, boot and real-time clocks in whole milliseconds, and turns a wall
 * reading plus its UTC offset into a local date and time of day.
 */
#include "Clock.h"

#include <ctime>

namespace playtime {
namespace {

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

std::int64_t ReadMs(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

std::int64_t LocalMs(const WallTime& wall) {
    return wall.utcMs + std::int64_t{wall.utcOffsetSeconds} * 1000;
}

// Whole days since 1970-01-01, rounding down also before it.
std::int64_t DaysSinceEpoch(std::int64_t ms) {
    // Floor division: ms = -1 gives -((1 + 86399999) / 86400000) = -1, so an instant just before
    // 1970 falls on the previous day.
    return ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
}

}  // namespace

QDateTime WallTime::Utc() const {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
}

QDate WallTime::LocalDate() const {
    return QDate(1970, 1, 1).addDays(DaysSinceEpoch(LocalMs(*this)));
}

std::int64_t WallTime::LocalMsOfDay() const {
    const std::int64_t local = LocalMs(*this);
    // Stays within 0 to 86399999 for negative times too: local -1 gives -1 + 86400000 = 86399999.
    return local - DaysSinceEpoch(local) * kMsPerDay;
}

int WallTime::LocalSecondOfDay() const {
    return static_cast<int>(LocalMsOfDay() / 1000);
}

std::int64_t SystemClock::MonotonicMs() const {
    return ReadMs(CLOCK_MONOTONIC);
}

std::int64_t SystemClock::BootMs() const {
    return ReadMs(CLOCK_BOOTTIME);
}

WallTime SystemClock::Wall() const {
    WallTime wall;
    wall.utcMs = ReadMs(CLOCK_REALTIME);
    // localtime_r alone keeps the zone it read first; tzset() reads it again
    // (the C library notices a changed zone file).
    tzset();
    const time_t seconds = static_cast<time_t>(wall.utcMs / 1000);
    tm local{};
    // tm_gmtoff and tm_zone come from the C library's tm. If the conversion fails, the offset
    // stays 0 and the zone stays empty.
    if (localtime_r(&seconds, &local)) {
        wall.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
        wall.zone = local.tm_zone ? local.tm_zone : "";
    }
    return wall;
}

}  // namespace playtime
