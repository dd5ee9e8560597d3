/*
 * Paints an animated waiting picture over a cream gradient: a bobbing sun with turning rays, a
 * blinking face and three hopping dots. Everything is sized from the widget's shorter side, and
 * each colour passes through the skin's current hue shift. Every pose is computed from the elapsed
 * clock, not from a frame count. Showing starts the clock once and starts the 40 ms frame timer.
 * Each tick repaints only the figure's rectangle, and hiding stops the timer.
 */
#include "WaitingPicture.h"

#include "external/skin/SkinLooks.h"
#include "external/skin/SkinState.h"

#include <QHideEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The skin's own colours (its sun, its panel, its buttons), before recolouring.
const QColor kPanelTop(0xFF, 0xE6, 0xC4);
const QColor kPanel(0xFF, 0xF8, 0xEA);
const QColor kSunLight(0xFF, 0xF4, 0xA8);
const QColor kSun(0xFF, 0xD8, 0x4A);
const QColor kSunEdge(0xC7, 0x5A, 0x00);
const QColor kRay(0xFF, 0xC2, 0x2E);
const QColor kRayWarm(0xFF, 0x9A, 0x3C);
const QColor kInk(0x5A, 0x33, 0x12);
const QColor kCheek(0xFF, 0x8A, 0x8A, 150);
const QColor kDots[] = {QColor(0x4C, 0xC3, 0x6B), QColor(0xFF, 0x9A, 0x3C),
                        QColor(0xFF, 0x7E, 0xA8)};

constexpr double kTau = 2 * std::numbers::pi;
constexpr int kRays = 12;
constexpr double kRayTurnDegreesPerSecond = 24;
constexpr double kBobsPerSecond = 0.6;
constexpr double kHopsPerSecond = 1.2;
constexpr double kBlinkEverySeconds = 3.5;
constexpr double kBlinkSeconds = 0.18;

// Sizes in parts of the picture's shorter side.
constexpr double kSunRadius = 0.16;
constexpr double kSunAbove = 0.08;   // the sun's centre above the middle
constexpr double kDotsBelow = 2.35;  // in sun radii below the sun's centre

struct Figure {
    QPointF sun;  // the sun's centre before it bobs
    double radius = 0;
};

// Example: a 400×300 area has side 300, so the sun sits at (200, 150 - 24) = (200, 126) with
// radius 48.
Figure FigureOf(const QRect& area) {
    const double side = std::min(area.width(), area.height());
    return {QPointF(area.width() / 2.0, area.height() / 2.0 - side * kSunAbove), side * kSunRadius};
}

}  // namespace

WaitingPicture::WaitingPicture(QWidget* parent) : QWidget(parent) {
    // Everything is drawn here, every time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Recoloured with the rest of the program.
    connect(&SkinState::Instance(), &SkinState::Changed, this, [this](QWidget* window) {
        // Only a change carrying no window repaints the picture; changes naming a window are
        // ignored here.
        if (!window)
            update();
    });
}

QRectF WaitingPicture::FigureArea() const {
    const Figure f = FigureOf(rect());
    const double r = f.radius;
    // The rectangle reaches 2r left, right and above the sun's centre, which clears the longest
    // rays at 1.75r plus half the pen. It reaches 4.75r down, below the dots' lowest edge at 2.35r
    // + 0.17r, and the sun's bob of 0.06r stays inside.
    return QRectF(f.sun.x() - 2 * r, f.sun.y() - 2 * r, 4 * r, (2 + kDotsBelow + 0.4) * r);
}

void WaitingPicture::paintEvent(QPaintEvent*) {
    const SkinHsb hsb = SkinState::Instance().Hsb();
    const auto colour = [hsb](const QColor& c) { return ShiftColour(c, hsb); };
    // The clock keeps counting while hidden, so after a hide and a show the animation resumes at
    // the current time's phase, not where it stopped. Before the first show t is 0.
    const double t = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient panel(0, 0, 0, height());
    panel.setColorAt(0, colour(kPanelTop));
    panel.setColorAt(0.4, colour(kPanel));
    panel.setColorAt(1, colour(kPanel));
    p.fillRect(rect(), panel);

    const Figure f = FigureOf(rect());
    const double r = f.radius;
    // Below a radius of 2 pixels only the panel is drawn.
    if (r < 2)
        return;
    // The sun bobs by up to 0.06r, one cycle every 1/0.6 ≈ 1.67 s. The dots below use the unbobbed
    // centre.
    const QPointF sun = f.sun + QPointF(0, std::sin(t * kTau * kBobsPerSecond) * r * 0.06);

    // Rays, long and short by turns, slowly turning.
    const double turn = t * kRayTurnDegreesPerSecond * std::numbers::pi / 180;
    for (int i = 0; i < kRays; ++i) {
        const double a = turn + i * kTau / kRays;
        const bool lng = i % 2 == 0;
        p.setPen(QPen(colour(lng ? kRay : kRayWarm), r * 0.16, Qt::SolidLine, Qt::RoundCap));
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(sun + dir * r * 1.3, sun + dir * r * (lng ? 1.75 : 1.55));
    }

    QRadialGradient disc(sun - QPointF(r * 0.3, r * 0.35), r * 1.3);
    disc.setColorAt(0, colour(kSunLight));
    disc.setColorAt(1, colour(kSun));
    p.setPen(QPen(colour(kSunEdge), r * 0.08));
    p.setBrush(disc);
    p.drawEllipse(sun, r, r);

    // A face: eyes that blink now and then, cheeks, a smile.
    p.setPen(Qt::NoPen);
    p.setBrush(colour(kCheek));
    for (const double side : {-1.0, 1.0})
        p.drawEllipse(sun + QPointF(side * r * 0.58, r * 0.2), r * 0.15, r * 0.09);
    // Eyes close during the last 0.18 s of every 3.5 s: at t = 6.9, fmod gives 3.4, which is above
    // 3.32, so they are shut.
    const bool blinking = std::fmod(t, kBlinkEverySeconds) > kBlinkEverySeconds - kBlinkSeconds;
    for (const double side : {-1.0, 1.0}) {
        const QPointF eye = sun + QPointF(side * r * 0.34, -r * 0.16);
        if (blinking) {
            p.setPen(QPen(colour(kInk), r * 0.07, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(eye - QPointF(r * 0.1, 0), eye + QPointF(r * 0.1, 0));
            p.setPen(Qt::NoPen);
        } else {
            p.setBrush(colour(kInk));
            p.drawEllipse(eye, r * 0.085, r * 0.11);
        }
    }
    p.setPen(QPen(colour(kInk), r * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 205° and sweeps 130° to 335°, the
    // lower part of the ellipse, which makes the smile.
    p.drawArc(QRectF(sun.x() - r * 0.42, sun.y() - r * 0.25, r * 0.84, r * 0.7), 205 * 16,
              130 * 16);

    // Three dots hopping one after another.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Only the positive half of the sine lifts a dot, so each dot rests for half the cycle.
        // Each next dot lags by 0.9 radians, about 0.12 s at 1.2 hops a second.
        const double hop = std::max(0.0, std::sin(t * kTau * kHopsPerSecond - i * 0.9));
        const QPointF at(f.sun.x() + (i - 1) * r * 0.62,
                         f.sun.y() + r * kDotsBelow - hop * r * 0.42);
        p.setBrush(colour(kDots[i]));
        p.drawEllipse(at, r * 0.17, r * 0.17);
    }
}

void WaitingPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_clock.isValid())
        m_clock.start();
    m_timer.start(1000 / kFramesPerSecond, this);
}

void WaitingPicture::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void WaitingPicture::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    update(FigureArea().toAlignedRect());
}

void WaitingPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    // Told after the event, as whoever listens may move this window.
    if (event->button() == Qt::LeftButton)
        QMetaObject::invokeMethod(this, &WaitingPicture::DoubleClicked, Qt::QueuedConnection);
}
