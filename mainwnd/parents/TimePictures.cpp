/*
 * Draws the vector pictures of the time screens and the indicator: day and night skies, a sun and
 * a moon with faces, stars, an hourglass, hills with a tree, a progress ring, a padlock and a
 * cloud. Every colour passes through Skin, which shifts it by the skin's current Hsb setting, so
 * the pictures follow a skin change at their next paint. Each drawing fits itself into a square or
 * fixed-ratio frame centred in the given box, so boxes of any shape work. Every drawing that
 * changes the pen or brush saves and restores the painter, so callers keep their own.
 */
#include "TimePictures.h"

#include "external/skin/SkinLooks.h"
#include "external/skin/SkinState.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace timepictures {

namespace {

// The skin's own colours (its sun, its panel, its buttons), before the shift.
const QColor kSkyTop(0x9F, 0xD8, 0xFF);
const QColor kSkyLow(0xFF, 0xF8, 0xEA);
const QColor kNightTop(0x1F, 0x2A, 0x5C);
const QColor kNightLow(0x3E, 0x4C, 0x8A);
const QColor kSun(0xFF, 0xD8, 0x4A);
const QColor kSunLight(0xFF, 0xF4, 0xA8);
const QColor kSunEdge(0xC7, 0x5A, 0x00);
const QColor kRay(0xFF, 0xC2, 0x2E);
const QColor kMoon(0xFF, 0xF1, 0xB0);
const QColor kMoonEdge(0xE0, 0xB8, 0x4A);
const QColor kStar(0xFF, 0xF6, 0xC8);
const QColor kInk(0x5A, 0x33, 0x12);
const QColor kCheek(0xFF, 0x8A, 0x8A, 150);
const QColor kGlass(0xDF, 0xF1, 0xFF, 200);
const QColor kGlassEdge(0x7A, 0xA6, 0xC8);
const QColor kFrame(0xA0, 0x62, 0x2D);
const QColor kSand(0xFF, 0xB3, 0x47);
const QColor kHillFar(0xA8, 0xDC, 0x9A);
const QColor kHillNear(0x4C, 0xC3, 0x6B);
const QColor kTrunk(0x9A, 0x60, 0x32);
const QColor kRingTrack(0xFF, 0xE6, 0xC4);
const QColor kRingLeft(0xFF, 0x9A, 0x3C);
const QColor kLockBody(0xFF, 0x9A, 0x3C);
const QColor kCloud(0xFF, 0xFF, 0xFF);
const QColor kCloudEdge(0x7A, 0xA6, 0xC8);

constexpr double kTau = 2 * std::numbers::pi;

QRectF Square(const QRectF& box) {
    // The largest square centred in the box: a 200 by 100 box gives 100 by 100, 50 px in from the
    // left.
    const double side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

// Two closed eyes and a smile, for the sun and the moon.
void DrawSleepyFace(QPainter& p, const QPointF& centre, double r) {
    // Line widths scale with the face, never under 1 px.
    p.setPen(QPen(Skin(kInk), std::max(1.0, r * 0.08), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (double side : {-1.0, 1.0}) {
        const QRectF eye(centre.x() + side * r * 0.38 - r * 0.16, centre.y() - r * 0.2, r * 0.32,
                         r * 0.22);
        // Qt angles are in sixteenths of a degree; 200° plus 140° anticlockwise draws the lower
        // arc, a shut eye curving down.
        p.drawArc(eye, 200 * 16, 140 * 16);
    }
    p.drawArc(QRectF(centre.x() - r * 0.25, centre.y() + r * 0.05, r * 0.5, r * 0.35), 200 * 16,
              140 * 16);
}

}  // namespace

QColor Skin(const QColor& colour) {
    // Shifted afresh on each call, so a skin change shows at once.
    return ShiftColour(colour, SkinState::Instance().Hsb());
}

void DrawDaySky(QPainter& p, const QRectF& area) {
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, Skin(kSkyTop));
    sky.setColorAt(1, Skin(kSkyLow));
    p.fillRect(area, sky);
}

void DrawNightSky(QPainter& p, const QRectF& area) {
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, Skin(kNightTop));
    sky.setColorAt(1, Skin(kNightLow));
    p.fillRect(area, sky);
}

void DrawSun(QPainter& p, const QRectF& box, bool sleepy) {
    const QRectF square = Square(box);
    const QPointF c = square.center();
    // The body has radius 0.3 of the side; the rays reach 1.62 r, about 0.49 of it, so they stay
    // inside the square.
    const double r = square.width() * 0.3;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kRay));
    // Twelve rays 30° apart, each a triangle whose base spans 0.32 rad at 1.12 r, just outside the
    // body.
    for (int i = 0; i < 12; ++i) {
        const double a = kTau * i / 12;
        const QPointF tip = c + QPointF(std::cos(a), std::sin(a)) * r * 1.62;
        const QPointF left = c + QPointF(std::cos(a - 0.16), std::sin(a - 0.16)) * r * 1.12;
        const QPointF right = c + QPointF(std::cos(a + 0.16), std::sin(a + 0.16)) * r * 1.12;
        p.drawPolygon(QPolygonF({left, tip, right}));
    }
    // The gradient's centre sits up and left of the body's, giving a highlight there.
    QRadialGradient body(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    body.setColorAt(0, Skin(kSunLight));
    body.setColorAt(1, Skin(kSun));
    p.setBrush(body);
    p.setPen(QPen(Skin(kSunEdge), std::max(1.0, r * 0.05)));
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kCheek));
    p.drawEllipse(c + QPointF(-r * 0.55, r * 0.2), r * 0.14, r * 0.1);
    p.drawEllipse(c + QPointF(r * 0.55, r * 0.2), r * 0.14, r * 0.1);
    if (sleepy) {
        DrawSleepyFace(p, c, r);
    } else {
        p.setBrush(Skin(kInk));
        p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.12), r * 0.09, r * 0.12);
        p.drawEllipse(c + QPointF(r * 0.35, -r * 0.12), r * 0.09, r * 0.12);
        p.setPen(QPen(Skin(kInk), std::max(1.0, r * 0.08), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - r * 0.35, c.y() - r * 0.1, r * 0.7, r * 0.55), 200 * 16, 140 * 16);
    }
    p.restore();
}

void DrawMoon(QPainter& p, const QRectF& box) {
    const QRectF square = Square(box);
    const QPointF c = square.center();
    // The moon's r is 0.4 of the side, larger than the sun's, as the bite takes much of it away.
    const double r = square.width() * 0.4;
    p.save();
    QPainterPath full;
    full.addEllipse(c, r, r);
    QPainterPath bite;
    // Cutting a disc shifted up and right out of the full one leaves a crescent whose wide part
    // lies lower left, where the face goes.
    bite.addEllipse(c + QPointF(r * 0.55, -r * 0.35), r * 0.85, r * 0.85);
    const QPainterPath crescent = full.subtracted(bite);
    QRadialGradient glow(c, r * 1.4);
    glow.setColorAt(0, Skin(kMoon));
    glow.setColorAt(1, Skin(kMoonEdge));
    p.setBrush(glow);
    p.setPen(QPen(Skin(kMoonEdge), std::max(1.0, r * 0.04)));
    p.drawPath(crescent);
    // A sleeping face on the crescent's wide part.
    const QPointF face = c + QPointF(-r * 0.45, r * 0.2);
    p.setPen(QPen(Skin(kInk), std::max(1.0, r * 0.06), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(face.x() - r * 0.12, face.y() - r * 0.25, r * 0.24, r * 0.16), 200 * 16,
              140 * 16);
    p.drawArc(QRectF(face.x() - r * 0.05, face.y() + r * 0.02, r * 0.22, r * 0.16), 200 * 16,
              140 * 16);
    p.restore();
}

void DrawStars(QPainter& p, const QRectF& area, int count) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kStar));
    const double side = std::min(area.width(), area.height());
    for (int i = 0; i < count; ++i) {
        // Fixed places spread by the golden angle, the same at every size.
        const double fx = std::fmod(0.13 + i * 0.618034, 1.0);
        // Scaled by 0.55, so every star lies in the upper 55% of the area.
        const double fy = std::fmod(0.07 + i * 0.381966 * 1.7, 1.0) * 0.55;
        const QPointF c(area.left() + fx * area.width(), area.top() + fy * area.height());
        // Three sizes in turn by i % 3: 1.2%, 2.0% and 2.8% of the shorter side.
        const double outer = side * (0.012 + 0.008 * (i % 3));
        QPolygonF star;
        // Ten points alternating the outer radius and 0.45 of it, the first pointing straight up,
        // make a five-pointed star.
        for (int k = 0; k < 10; ++k) {
            const double a = -std::numbers::pi / 2 + kTau * k / 10;
            const double radius = k % 2 == 0 ? outer : outer * 0.45;
            star << c + QPointF(std::cos(a), std::sin(a)) * radius;
        }
        p.drawPolygon(star);
    }
    p.restore();
}

void DrawSandGlass(QPainter& p, const QRectF& box, double sandLeft) {
    sandLeft = std::clamp(sandLeft, 0.0, 1.0);
    // A 2:3 glass fitted to the box: a 90 by 300 box gives h = 135 and w = 90.
    const double h = std::min(box.height(), box.width() * 1.5);
    const double w = h / 1.5;
    const QRectF g(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    const double cap = h * 0.08;
    const double neck = w * 0.08;
    // The caps take 8% of the height at each end; the glass runs between them and narrows to the
    // neck at mid.
    const double top = g.top() + cap, bottom = g.bottom() - cap, mid = g.center().y();
    const double inset = w * 0.12;
    p.save();
    // The glass: two bulbs meeting at the neck.
    QPainterPath glass;
    // Straight across the top, curves in to the neck and out to the bottom on the right, then back
    // up the left side the same way.
    glass.moveTo(g.left() + inset, top);
    glass.lineTo(g.right() - inset, top);
    glass.cubicTo(g.right() - inset, mid - h * 0.12, g.center().x() + neck, mid - h * 0.04,
                  g.center().x() + neck, mid);
    glass.cubicTo(g.center().x() + neck, mid + h * 0.04, g.right() - inset, mid + h * 0.12,
                  g.right() - inset, bottom);
    glass.lineTo(g.left() + inset, bottom);
    glass.cubicTo(g.left() + inset, mid + h * 0.12, g.center().x() - neck, mid + h * 0.04,
                  g.center().x() - neck, mid);
    glass.cubicTo(g.center().x() - neck, mid - h * 0.04, g.left() + inset, mid - h * 0.12,
                  g.left() + inset, top);
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kGlass));
    p.drawPath(glass);
    // The sand: what is left on top, what has run down below.
    const double bulb = mid - top;
    p.setBrush(Skin(kSand));
    if (sandLeft > 0) {
        // Full sand reaches 85% of the bulb's height; at 0.5 its surface sits 0.425 bulb above the
        // neck, and the intersection keeps it inside the glass.
        const double level = mid - bulb * 0.85 * sandLeft;
        p.drawPath(glass.intersected(QPainterPath([&] {
            QPainterPath upper;
            upper.addRect(QRectF(g.left(), level, w, mid - level));
            return upper;
        }())));
    }
    const double fallen = 1 - sandLeft;
    if (fallen > 0) {
        // The heap grows to 80% of the bulb's height as the top empties.
        const double heap = bulb * 0.8 * fallen;
        QPainterPath pile;
        pile.moveTo(g.left(), bottom);
        pile.lineTo(g.center().x(), bottom - heap);
        pile.lineTo(g.right(), bottom);
        pile.closeSubpath();
        p.drawPath(glass.intersected(pile));
        // The falling stream shows only while sand is left above.
        if (sandLeft > 0) {
            p.setPen(QPen(Skin(kSand), std::max(1.0, w * 0.03)));
            p.drawLine(QPointF(g.center().x(), mid), QPointF(g.center().x(), bottom - heap));
        }
    }
    // The outline goes on last, over the sand.
    p.setPen(QPen(Skin(kGlassEdge), std::max(1.0, w * 0.03)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    // The wooden caps.
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kFrame));
    p.drawRoundedRect(QRectF(g.left(), g.top(), w, cap), cap * 0.4, cap * 0.4);
    p.drawRoundedRect(QRectF(g.left(), g.bottom() - cap, w, cap), cap * 0.4, cap * 0.4);
    p.restore();
}

void DrawHills(QPainter& p, const QRectF& area) {
    p.save();
    p.setPen(Qt::NoPen);
    const double w = area.width(), h = area.height();
    QPainterPath far;
    // The far hills: a wavy line across from 62% down at the left to 58% at the right, filled to
    // the bottom.
    far.moveTo(area.left(), area.bottom());
    far.lineTo(area.left(), area.top() + h * 0.62);
    far.cubicTo(area.left() + w * 0.25, area.top() + h * 0.45, area.left() + w * 0.45,
                area.top() + h * 0.5, area.left() + w * 0.6, area.top() + h * 0.6);
    far.cubicTo(area.left() + w * 0.75, area.top() + h * 0.5, area.left() + w * 0.9,
                area.top() + h * 0.48, area.right(), area.top() + h * 0.58);
    far.lineTo(area.right(), area.bottom());
    far.closeSubpath();
    p.setBrush(Skin(kHillFar));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(area.left(), area.bottom());
    // The nearer hill starts lower, at 80%, and is drawn over the far ones.
    near.lineTo(area.left(), area.top() + h * 0.8);
    near.cubicTo(area.left() + w * 0.3, area.top() + h * 0.68, area.left() + w * 0.7,
                 area.top() + h * 0.9, area.right(), area.top() + h * 0.76);
    near.lineTo(area.right(), area.bottom());
    near.closeSubpath();
    p.setBrush(Skin(kHillNear));
    p.drawPath(near);
    // A small tree far away, where tired eyes can rest.
    const double s = std::min(w, h) * 0.09;
    const QPointF foot(area.left() + w * 0.78, area.top() + h * 0.53);
    p.setBrush(Skin(kTrunk));
    p.drawRect(QRectF(foot.x() - s * 0.12, foot.y() - s * 0.8, s * 0.24, s * 0.8));
    p.setBrush(Skin(kHillNear));
    p.drawEllipse(QPointF(foot.x(), foot.y() - s * 1.1), s * 0.6, s * 0.6);
    p.restore();
}

void DrawRing(QPainter& p, const QRectF& box, double left) {
    left = std::clamp(left, 0.0, 1.0);
    const QRectF square = Square(box);
    // The stroke is 9% of the side, and the ring is inset by half of it so the whole stroke stays
    // inside the square.
    const double thickness = square.width() * 0.09;
    const QRectF ring =
        square.adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Skin(kRingTrack), thickness, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    if (left > 0) {
        p.setPen(QPen(Skin(kRingLeft), thickness, Qt::SolidLine, Qt::RoundCap));
        // Starts at 12 o'clock, and the negative span runs clockwise: left 0.25 draws a quarter
        // from 12 to 3 o'clock.
        p.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(left * 360 * 16)));
    }
    p.restore();
}

void DrawPadlock(QPainter& p, const QRectF& box) {
    const QRectF s = Square(box);
    const double w = s.width();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Skin(kInk), w * 0.1, Qt::SolidLine, Qt::RoundCap));
    // The shackle: the upper half of an ellipse, its two legs running down into the body.
    p.drawArc(QRectF(s.left() + w * 0.28, s.top() + w * 0.1, w * 0.44, w * 0.5), 0, 180 * 16);
    p.drawLine(QPointF(s.left() + w * 0.28, s.top() + w * 0.35),
               QPointF(s.left() + w * 0.28, s.top() + w * 0.48));
    p.drawLine(QPointF(s.left() + w * 0.72, s.top() + w * 0.35),
               QPointF(s.left() + w * 0.72, s.top() + w * 0.48));
    p.setPen(Qt::NoPen);
    p.setBrush(Skin(kLockBody));
    // The body covers the legs' lower ends.
    p.drawRoundedRect(QRectF(s.left() + w * 0.18, s.top() + w * 0.45, w * 0.64, w * 0.45), w * 0.08,
                      w * 0.08);
    p.setBrush(Skin(kInk));
    // A round keyhole with a short slot below it.
    p.drawEllipse(QPointF(s.center().x(), s.top() + w * 0.63), w * 0.06, w * 0.06);
    p.drawRect(QRectF(s.center().x() - w * 0.025, s.top() + w * 0.63, w * 0.05, w * 0.14));
    p.restore();
}

void DrawCloud(QPainter& p, const QRectF& box, bool sleepy) {
    // Three puffs on a flat foot, in a 2 : 1 frame centred in the box.
    const double w = std::min(box.width(), box.height() * 2);
    const double h = w / 2;
    const QRectF frame(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    QPainterPath cloud;
    cloud.addEllipse(QRectF(frame.left(), frame.top() + h * 0.4, w * 0.4, h * 0.6));
    cloud.addEllipse(QRectF(frame.left() + w * 0.2, frame.top() + h * 0.05, w * 0.42, h * 0.8));
    cloud.addEllipse(QRectF(frame.left() + w * 0.5, frame.top() + h * 0.25, w * 0.4, h * 0.65));
    cloud.addRoundedRect(QRectF(frame.left() + w * 0.15, frame.top() + h * 0.55, w * 0.7, h * 0.45),
                         h * 0.2, h * 0.2);
    p.save();
    p.setPen(QPen(Skin(kCloudEdge), std::max(1.0, h * 0.045), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Skin(kCloud));
    // One outline around the puffs, not a circle each.
    cloud.setFillRule(Qt::WindingFill);
    // simplified merges the overlapping puffs and foot into one shape, so only the outer edge is
    // stroked.
    p.drawPath(cloud.simplified());
    if (sleepy) {
        DrawSleepyFace(p, QPointF(frame.left() + w * 0.47, frame.top() + h * 0.6), h * 0.4);
        // Z's rising from the cloud's top right, each larger than the last.
        p.setPen(QPen(Skin(kCloudEdge), std::max(1.0, h * 0.035), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            // The Z's grow from 0.08 to 0.14 of h, each stepped 0.06 w right and 0.14 h up, so the
            // upper two rise above the frame.
            const double s = h * (0.08 + 0.03 * i);
            const QPointF at(frame.left() + w * (0.8 + 0.06 * i),
                             frame.top() + h * (0.12 - 0.14 * i));
            // Top left, top right, bottom left, bottom right: the polyline draws a Z.
            const QPointF z[] = {
                at, {at.x() + s, at.y()}, {at.x(), at.y() + s}, {at.x() + s, at.y() + s}};
            p.drawPolyline(z, 4);
        }
    }
    p.restore();
}

}  // namespace timepictures
