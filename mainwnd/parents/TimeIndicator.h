#pragma once
// The small time indicator in the main window's tab row, shown only while a
// rule applies today: the sun by day, the moon when bedtime is near or here,
// and a bar that empties as the time runs out. It pulses for a few seconds at
// the warnings. Its tooltip tells the parent the minutes left.
#include "player/playtime/TimeKeeper.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

namespace timescreens {

class TimeIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 76;
    static constexpr int kHeight = 26;
    static constexpr int kPulseMs = 4000;
    // Bedtime this near shows the moon.
    static constexpr std::int64_t kMoonBeforeBedtimeSeconds = 30 * 60;

    explicit TimeIndicator(QWidget* parent = nullptr);

    void ShowStatus(const playtime::TimeStatus& status);
    void Pulse();
    bool IsPulsing() const { return m_pulse.isActive(); }
    bool ShowsMoon() const { return m_moon; }
    double BarLeft() const { return m_left; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool m_moon = false;
    double m_left = 1;  // 0–1
    QBasicTimer m_pulse;
    QElapsedTimer m_pulseClock;
};

}  // namespace timescreens
