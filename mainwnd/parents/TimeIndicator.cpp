/*
 * Paints the tab-row indicator: a rounded pill holding a sun or moon and a bar whose filled share
 * is m_left. ShowStatus works out m_left, the moon and the tooltip from the keeper's status and
 * shows the widget, or hides it when no rule applies. Pulse starts a frame timer whose repaints
 * blend the pill's edge towards the pulse colour until kPulseMs have passed. Colours go through
 * the skin shift on every paint, and a skin change repaints.
 */
#include "TimeIndicator.h"

#include "TimePictures.h"

#include "external/skin/SkinState.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace timescreens {

namespace tp = timepictures;

namespace {

const QColor kPill(0xFF, 0xF8, 0xEA);
const QColor kPillEdge(0xFF, 0xC2, 0x2E);
const QColor kBarTrack(0xFF, 0xE6, 0xC4);
const QColor kBarFull(0x4C, 0xC3, 0x6B);
const QColor kBarLow(0xFF, 0x7E, 0x5A);
const QColor kPulse(0xFF, 0x9A, 0x3C);
// A full bar: the budget, or this much time before bedtime.
constexpr std::int64_t kFullBarBeforeBedtimeSeconds = 2 * 60 * 60;
constexpr int kPulseFrameMs = 60;

int Minutes(std::int64_t seconds) {
    // Rounds up: 61 seconds show as 2 minutes, 0 as 0.
    return static_cast<int>((seconds + 59) / 60);
}

}  // namespace

TimeIndicator::TimeIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName("timeIndicator");
    setFixedSize(kWidth, kHeight);
    connect(&SkinState::Instance(), &SkinState::Changed, this, [this](QWidget* window) {
        // Only a change reported with no window repaints the indicator.
        if (!window)
            update();
    });
    hide();
}

void TimeIndicator::ShowStatus(const playtime::TimeStatus& status) {
    using playtime::TimeState;
    if (status.state == TimeState::NoRules) {
        hide();
        return;
    }
    m_moon = status.state == TimeState::Bedtime ||
             (status.secondsToBedtime && *status.secondsToBedtime <= kMoonBeforeBedtimeSeconds);
    std::string tip;
    // No limit at all shows a full bar.
    if (!status.secondsLeft) {
        m_left = 1;
        tip = res::kIndicatorNoLimit;
    } else if (status.secondsAllowed && status.end != playtime::EndReason::Bedtime) {
        m_left = static_cast<double>(*status.secondsLeft) /
                 std::max<std::int64_t>(*status.secondsAllowed, 1);
        tip = platform::Format(res::kIndicatorLeftFormat, Minutes(*status.secondsLeft));
    } else {
        // Bedtime alone counts against two hours: 1800 s left of 7200 gives a quarter bar.
        m_left = static_cast<double>(*status.secondsLeft) / kFullBarBeforeBedtimeSeconds;
        tip = platform::Format(res::kIndicatorBedtimeFormat, Minutes(*status.secondsLeft));
    }
    // These states show an empty bar whatever time the status still reports.
    if (status.state == TimeState::TimesUp || status.state == TimeState::Bedtime ||
        status.state == TimeState::InGrace)
        m_left = 0;
    // Three hours to bedtime give 1.5, kept to a full bar.
    m_left = std::clamp(m_left, 0.0, 1.0);
    const QString text = platform::GbkToQString(tip);
    setToolTip(text);
    setAccessibleName(text);
    show();
    // Raised so a tab-row control shown later does not cover it.
    raise();
    update();
}

void TimeIndicator::Pulse() {
    m_pulseClock.start();
    m_pulse.start(kPulseFrameMs, this);
}

void TimeIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_pulse.timerId())
        return QWidget::timerEvent(event);
    // The timer stops after kPulseMs but still repaints once, so the last frame draws without
    // glow.
    if (m_pulseClock.elapsed() >= kPulseMs)
        m_pulse.stop();
    update();
}

void TimeIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    double glow = 0;
    if (m_pulse.isActive())
        glow = 0.5 + 0.5 * std::sin(m_pulseClock.elapsed() / 1000.0 * 2 * 3.14159265 * 2);
    QColor edge = tp::Skin(kPillEdge);
    if (glow > 0) {
        const QColor pulse = tp::Skin(kPulse);
        // Blends each channel from the edge colour to the pulse colour by the glow share.
        edge = QColor::fromRgbF(edge.redF() + (pulse.redF() - edge.redF()) * glow,
                                edge.greenF() + (pulse.greenF() - edge.greenF()) * glow,
                                edge.blueF() + (pulse.blueF() - edge.blueF()) * glow);
    }
    // The edge thickens from 1.5 to 3.5 px at the top of a pulse.
    p.setPen(QPen(edge, 1.5 + 2 * glow));
    p.setBrush(tp::Skin(kPill));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QRectF picture(pill.left() + 2, pill.top(), pill.height(), pill.height());
    if (m_moon)
        tp::DrawMoon(p, picture.adjusted(2, 2, -2, -2));
    else
        tp::DrawSun(p, picture);
    const QRectF track(picture.right() + 3, pill.center().y() - 4,
                       pill.right() - picture.right() - 10, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(tp::Skin(kBarTrack));
    p.drawRoundedRect(track, 4, 4);
    if (m_left > 0) {
        // Below a quarter the bar turns to the low colour.
        p.setBrush(tp::Skin(m_left < 0.25 ? kBarLow : kBarFull));
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_left, track.height()),
                          4, 4);
    }
}

}  // namespace timescreens
