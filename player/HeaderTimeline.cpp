/*
 * Works out the frame from a base frame and the clock time at which that base was set, adding the
 * milliseconds since then multiplied by the rate. Halt and GoTo freeze a new base, Play restarts
 * the count from it, and Start resets everything to frame 0.
 */
#include "HeaderTimeline.h"

#include <algorithm>
#include <chrono>
#include <utility>

HeaderTimeline::HeaderTimeline(Clock clock) : m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
        };
    }
}

void HeaderTimeline::Start(int frames, double rate) {
    m_frames = std::max(frames, 0);
    // A rate of zero or less is kept as 0, and Frame then stays on m_base instead of counting.
    m_rate = rate > 0 ? rate : 0;
    m_base = 0;
    m_since = Now();
    m_playing = true;
}

int HeaderTimeline::Frame() const {
    if (!IsOn())
        return 0;
    if (!m_playing || m_rate <= 0)
        return m_base;
    // Example: rate 12, 2500 ms since m_since, base 5, 30 frames: passed is 2500 * 12 / 1000 = 30,
    // and (5 + 30) % 30 = 5, so the count loops.
    const auto passed = static_cast<qint64>(static_cast<double>(Now() - m_since) * m_rate / 1000);
    return static_cast<int>((m_base + passed) % m_frames);
}

void HeaderTimeline::Play() {
    if (m_playing)
        return;
    m_since = Now();
    m_playing = true;
}

void HeaderTimeline::Halt() {
    // Frame is read while m_playing is still true, so the time played so far is folded into
    // m_base.
    m_base = Frame();
    m_playing = false;
}

void HeaderTimeline::GoTo(int frame) {
    // With no frames the upper bound becomes 0, so the clamp's bounds stay in order and the frame
    // is 0.
    m_base = std::clamp(frame, 0, std::max(0, m_frames - 1));
    m_playing = false;
}
