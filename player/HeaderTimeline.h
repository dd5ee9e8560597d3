#pragma once
// The frame a movie is on, counted from its header's frame count and rate and
// the time it has played, for a movie that never tells its own: one whose
// script fails as it starts leaves the bridge no way in, while the player's
// picture, pause and play still work. Loops at the end, as a movie does.
#include <QtGlobal>

#include <functional>

class HeaderTimeline {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // Without a clock, the steady clock.
    explicit HeaderTimeline(Clock clock = {});

    // Counts from frame 0 of `frames` at `rate` frames a second, playing.
    void Start(int frames, double rate);
    // Counts no more: the movie tells its own frames, or has none.
    void End() { m_frames = 0; }
    bool IsOn() const { return m_frames > 0; }

    int Frames() const { return m_frames; }
    int Frame() const;  // from 0
    void Play();
    void Halt();
    // Goes to `frame` (kept within the movie) and halts there.
    void GoTo(int frame);

private:
    qint64 Now() const { return m_clock(); }

    Clock m_clock;
    int m_frames = 0;
    double m_rate = 0;
    bool m_playing = false;
    int m_base = 0;      // the frame at m_since
    qint64 m_since = 0;  // when playing last started or the frame was set
};
