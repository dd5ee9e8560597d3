/*
 * Builds every picture the demo titles draw: named props, text, title banners and full-frame
 * backdrops, each a Picture made of filled, optionally outlined painter-path layers. Small helpers
 * make circles, boxes, polygons, stars and smiles, turn or mirror them, and blend colours; Paint
 * wraps a path into a layer with the brown outline. Each prop drawer works in a 100-pixel design
 * space centred on the origin, and one static name-to-drawer table drives PropNames, IsProp and
 * DrawProp, which scales the result to the requested size. Backdrops instead fill a
 * width-by-height frame, and GroundLine and WaterLine report heights per backdrop name.
 */
#include "Props.h"

#include <QFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>

namespace demotitles {
namespace {

// Paint gives this outline colour to every layer it builds; layers written out by hand, such as
// the bubble, drop and snowflake, choose their own outline colour or none.
constexpr std::uint32_t kInk = 0x4A3428;  // the outline of every prop: a soft brown

// Sizes below are drawn for a prop of 100 pixels and scaled afterwards.
QPainterPath Circle(double x, double y, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(x, y), r, r);
    return p;
}

QPainterPath Oval(double x, double y, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(QPointF(x, y), rx, ry);
    return p;
}

QPainterPath Box(double x, double y, double w, double h, double radius = 0) {
    QPainterPath p;
    // A radius of zero or less gives square corners; one radius serves both axes of the rounding.
    if (radius > 0)
        p.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
        p.addRect(QRectF(x, y, w, h));
    return p;
}

QPainterPath Poly(std::initializer_list<QPointF> points) {
    QPainterPath p;
    // closeSubpath joins the last point back to the first, so the outline is drawn as a closed
    // shape.
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

QPainterPath StarPath(double x, double y, double outer, double inner, int points,
                      double turnDegrees = -90) {
    QPolygonF polygon;
    // The star has 2 * points vertices spaced 180 / points degrees apart, alternating outer and
    // inner radius. With 5 points and the default -90 degrees, vertices fall every 36 degrees and
    // the first outer tip points straight up, since y grows downward.
    for (int i = 0; i < points * 2; ++i) {
        const double a = (turnDegrees + 180.0 * i / points) * std::numbers::pi / 180;
        // Odd indices are the inner notches between tips.
        const double r = i % 2 ? inner : outer;
        polygon << QPointF(x + r * std::cos(a), y + r * std::sin(a));
    }
    QPainterPath p;
    p.addPolygon(polygon);
    p.closeSubpath();
    return p;
}

QPainterPath Turned(const QPainterPath& path, double degrees, QPointF about) {
    QTransform t;
    // QTransform applies these in reverse order to each point: shift `about` to the origin,
    // rotate, then shift back, so the path turns about `about` rather than about (0, 0).
    t.translate(about.x(), about.y());
    t.rotate(degrees);
    t.translate(-about.x(), -about.y());
    return t.map(path);
}

QPainterPath Mirrored(const QPainterPath& path) {
    // Flips x about x = 0, so a shape drawn at positive x lands at the matching negative x.
    return QTransform::fromScale(-1, 1).map(path);
}

QPainterPath Both(const QPainterPath& half) {
    // Keeps the half and adds its mirror image, giving a pair symmetric about the vertical axis;
    // features are drawn on the right and doubled here.
    QPainterPath p = half;
    p.addPath(Mirrored(half));
    return p;
}

// A smiling mouth: the lower half of an ellipse.
QPainterPath Smile(double x, double y, double w, double h) {
    QPainterPath p;
    p.moveTo(x - w / 2, y);
    // The arc's rectangle is 2h tall and centred on y, so from the left end it sweeps down through
    // (x, y + h) to the right end; closeSubpath then draws the straight top edge. A mouth 12 wide
    // is 6.6 deep.
    p.arcTo(QRectF(x - w / 2, y - h, w, 2 * h), 180, 180);
    p.closeSubpath();
    return p;
}

Layer Paint(const QPainterPath& path, std::uint32_t rgb, bool outlined = true) {
    // The width of 3 is in design units and is rescaled with the path by Scaled; unoutlined layers
    // get width 0.
    return {path, Solid(rgb), outlined ? 3.0 : 0.0, RgbOf(kInk)};
}

Layer Paint(const QPainterPath& path, const Fill& fill, bool outlined = true) {
    return {path, fill, outlined ? 3.0 : 0.0, RgbOf(kInk)};
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    // Each 8-bit channel is blended linearly and rounded: t = 0 gives a, t = 1 gives b. Only the
    // low 24 bits of either colour are read.
    const auto channel = [&](int shift) {
        const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return static_cast<std::uint32_t>(std::lround(va + (vb - va) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Blends toward white; with the default 0.45, black becomes 0x737373 (255 * 0.45 = 114.75, rounded
// to 115).
std::uint32_t Lighter(std::uint32_t c, double t = 0.45) {
    return Mix(c, 0xFFFFFF, t);
}

// Blends toward black; with the default 0.3, white becomes 0xB3B3B3 (255 * 0.7 = 178.5, rounded to
// 179).
std::uint32_t Darker(std::uint32_t c, double t = 0.3) {
    return Mix(c, 0x000000, t);
}

// Two eyes with a glint, and rosy cheeks.
void Face(Picture& p, double y, double spacing, double eye, bool cheeks = true) {
    // Eyes are ovals 0.8 * eye wide and eye tall, centred at plus and minus spacing / 2 on height
    // y.
    p.push_back(Paint(Both(Oval(spacing / 2, y, eye * 0.8, eye)), 0x2B1D14, false));
    // The glint is shifted 0.3 * eye outward and 0.4 * eye up; mirroring puts it on the outer side
    // of both eyes.
    p.push_back(
        Paint(Both(Circle(spacing / 2 + eye * 0.3, y - eye * 0.4, eye * 0.35)), 0xFFFFFF, false));
    // Cheeks sit 2.2 * eye further out and lower than the eyes: with eye 5 and spacing 30 they are
    // centred at x = ±26 and 11 below the eyes. They are unoutlined.
    if (cheeks)
        p.push_back({Both(Oval(spacing / 2 + eye * 2.2, y + eye * 2.2, eye * 1.3, eye * 0.8)),
                     Solid(0xFF7F8F, 140),
                     0,
                     {}});
}

void Mouth(Picture& p, double y, double w) {
    // The smile is centred on x = 0 with depth 0.55 of its width.
    p.push_back(Paint(Smile(0, y, w, w * 0.55), 0xC8464B, false));
}

// ---- animals ---------------------------------------------------------------

enum class Ears { Round, Pointed, Long, Floppy, None };

// A round animal head; features are added by the caller.
Picture Head(std::uint32_t fur, Ears ears, std::uint32_t inner) {
    Picture p;
    // Ear layers go in before the head circle, so the circle comes later in the picture than the
    // ear bases. Floppy ears are a single layer filled with the inner colour, and None adds
    // nothing, which is why Mole can pass 0 as its inner colour.
    switch (ears) {
    case Ears::Round:
        p.push_back(Paint(Both(Circle(30, -32, 15)), fur));
        p.push_back(Paint(Both(Circle(30, -32, 8)), inner, false));
        break;
    case Ears::Pointed:
        p.push_back(Paint(Both(Poly({{14, -36}, {40, -52}, {40, -16}})), fur));
        p.push_back(Paint(Both(Poly({{22, -34}, {36, -44}, {36, -24}})), inner, false));
        break;
    case Ears::Long:
        // Each long ear is an oval centred 24 units above the pivot (16, -34) near its lower end,
        // leaning 12 degrees outward; mirroring leans the other ear the opposite way.
        p.push_back(Paint(Both(Turned(Oval(16, -58, 9, 26), 12, {16, -34})), fur));
        p.push_back(Paint(Both(Turned(Oval(16, -58, 4.5, 18), 12, {16, -34})), inner, false));
        break;
    case Ears::Floppy:
        p.push_back(Paint(Both(Turned(Oval(40, -12, 10, 24), -30, {40, -12})), inner));
        break;
    case Ears::None: break;
    }
    // The head is a circle of radius 40, shaded from a lighter fur colour to the fur colour.
    p.push_back(Paint(Circle(0, 0, 40), Radial(Lighter(fur, 0.25), fur, {-0.15, -0.2})));
    return p;
}

Picture Tiger(std::uint32_t) {
    // The colour argument is ignored. Dark stripes follow as a forehead trapezoid and two mirrored
    // pairs of cheek wedges.
    Picture p = Head(0xF59A2F, Ears::Round, 0xFFE1B8);
    p.push_back(Paint(Poly({{-8, -40}, {8, -40}, {5, -28}, {-5, -28}}), 0x5A3A22, false));
    p.push_back(Paint(Both(Poly({{40, -8}, {26, -5}, {40, -1}})), 0x5A3A22, false));
    p.push_back(Paint(Both(Poly({{39, 8}, {27, 8}, {38, 14}})), 0x5A3A22, false));
    p.push_back(Paint(Oval(0, 14, 18, 13), 0xFFF3E0, false));
    Face(p, -6, 30, 5);
    p.push_back(Paint(Oval(0, 6, 5, 3.5), 0x3A2418, false));
    Mouth(p, 13, 12);
    return p;
}

Picture Rabbit(std::uint32_t colour) {
    // Drawers that take a colour treat 0 as unset and use their own default, so pure black cannot
    // be requested from them.
    const std::uint32_t fur = colour ? colour : 0xFFFFFF;
    Picture p = Head(fur, Ears::Long, 0xFFB6C8);
    Face(p, -4, 30, 5);
    p.push_back(Paint(Poly({{-4, 6}, {4, 6}, {0, 11}}), 0xFF8FA5, false));
    // Two mirrored buck teeth, each 5 wide, sit either side of x = 0 under the nose.
    p.push_back(Paint(Both(Box(1, 14, 5, 7, 1)), 0xFFFFFF));
    return p;
}

Picture Bear(std::uint32_t colour) {
    const std::uint32_t fur = colour ? colour : 0xB07A4E;
    Picture p = Head(fur, Ears::Round, 0xF2C9A0);
    // The muzzle goes in before the face so the eyes, nose and mouth come after it.
    p.push_back(Paint(Oval(0, 14, 17, 13), 0xF2D6B3, false));
    Face(p, -6, 30, 5);
    p.push_back(Paint(Oval(0, 8, 6, 4.5), 0x3A2418, false));
    Mouth(p, 15, 10);
    return p;
}

Picture Cat(std::uint32_t colour) {
    const std::uint32_t fur = colour ? colour : 0xF6B04C;
    Picture p = Head(fur, Ears::Pointed, 0xFFC3C8);
    Face(p, -4, 32, 5);
    p.push_back(Paint(Poly({{-4, 6}, {4, 6}, {0, 10}}), 0xF07890, false));
    // Two whiskers per side at heights 7 and 14, tilted by dy * 2 degrees (-6 and 8) about (18,
    // 10), then mirrored.
    for (double dy : {-3.0, 4.0})
        p.push_back(
            Paint(Both(Turned(Box(18, 10 + dy, 24, 1.6), dy * 2, {18, 10})), 0x5A3A22, false));
    Mouth(p, 12, 9);
    return p;
}

Picture Pig(std::uint32_t) {
    Picture p = Head(0xFFB3C1, Ears::Pointed, 0xFF8FA5);
    Face(p, -8, 32, 4.5);
    // The snout is outlined; the two nostrils mirrored at x = ±5 are not.
    p.push_back(Paint(Oval(0, 10, 15, 11), 0xFF9DB0));
    p.push_back(Paint(Both(Oval(5, 10, 2.6, 4)), 0xC4586E, false));
    return p;
}

Picture Sheep(std::uint32_t) {
    Picture p;
    QPainterPath wool;
    // Ten wool puffs of radius 16 ring a circle of radius 36 centred at (0, -4), 36 degrees apart,
    // united into one outline.
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * std::numbers::pi / 10;
        wool = wool.united(Circle(36 * std::cos(a), 36 * std::sin(a) - 4, 16));
    }
    // A central disc fills the gap inside the ring of puffs.
    wool = wool.united(Circle(0, -4, 38));
    p.push_back(Paint(wool, 0xFBFBF7));
    // Ears and then the long face are painted over the wool.
    p.push_back(Paint(Both(Turned(Oval(30, 2, 12, 6), 25, {30, 2})), 0x6B5B53));
    p.push_back(Paint(Oval(0, 8, 22, 26), 0x6B5B53));
    Face(p, 2, 18, 4.5, false);
    p.push_back(Paint(Smile(0, 20, 10, 5), 0xE7A1A8, false));
    return p;
}

Picture Donkey(std::uint32_t) {
    Picture p;
    // The donkey has its own taller oval head, so ears and forelock are added without Head.
    p.push_back(Paint(Both(Turned(Oval(16, -50, 8, 26), 16, {16, -30})), 0x9C9A9E));
    p.push_back(Paint(Oval(0, 0, 30, 42), Radial(0xC4C2C6, 0x9C9A9E, {-0.1, -0.2})));
    p.push_back(Paint(Oval(0, 24, 24, 17), 0xE8E2DA));
    p.push_back(Paint(Poly({{-10, -40}, {0, -30}, {10, -40}, {0, -48}}), 0x5E5B60, false));
    Face(p, -8, 30, 4.5, false);
    p.push_back(Paint(Both(Oval(8, 22, 2.5, 3.5)), 0x6B5B53, false));
    return p;
}

Picture Mole(std::uint32_t) {
    // No ears and an inner colour of 0, which Ears::None never uses.
    Picture p = Head(0x8A6A55, Ears::None, 0);
    Face(p, -8, 26, 3.5);
    p.push_back(Paint(Oval(0, 6, 9, 7), 0xFF8FA5));
    Mouth(p, 16, 12);
    // Mirrored triangular claws at the lower sides of the head.
    p.push_back(Paint(Both(Poly({{20, 24}, {34, 20}, {30, 34}})), 0xFFC9A8));
    return p;
}

Picture Fox(std::uint32_t colour) {
    const std::uint32_t fur = colour ? colour : 0xF07A2E;
    Picture p = Head(fur, Ears::Pointed, 0x5A3A22);
    // The mirrored triangle pair forms a pale muzzle from the cheeks down to the chin at (0, 34).
    p.push_back(Paint(Both(Poly({{0, 4}, {38, 4}, {0, 34}})), 0xFFF6EA, false));
    Face(p, -8, 30, 4.5, false);
    p.push_back(Paint(Oval(0, 26, 5, 4), 0x2B1D14, false));
    return p;
}

Picture Frog(std::uint32_t) {
    Picture p;
    // Eye bumps come before the body; the eye whites and pupils are added again after it so they
    // sit on top.
    p.push_back(Paint(Both(Circle(20, -28, 14)), 0x6CC24A));
    p.push_back(Paint(Oval(0, 4, 44, 32), Radial(0x9BE07A, 0x5FB23E, {-0.1, -0.2})));
    p.push_back(Paint(Both(Circle(20, -28, 8)), 0xFFFFFF, false));
    p.push_back(Paint(Both(Circle(21, -27, 4.5)), 0x2B1D14, false));
    p.push_back(Paint(Smile(0, 6, 40, 14), 0xC8464B, false));
    p.push_back({Both(Oval(28, 10, 7, 4.5)), Solid(0xFF7F8F, 140), 0, {}});
    return p;
}

Picture Elephant(std::uint32_t) {
    Picture p;
    // Ears and their pink inner parts come before the head; the trunk follows the head.
    p.push_back(Paint(Both(Oval(40, 0, 24, 30)), 0xA8B4C6));
    p.push_back(Paint(Both(Oval(40, 0, 14, 20)), 0xF2C0CC, false));
    QPainterPath trunk;
    // The trunk runs down from (-9, 10), curls right to its tip between (20, 50) and (20, 40), and
    // climbs back to (9, 10), 18 units wide where it meets the face.
    trunk.moveTo(-9, 10);
    trunk.cubicTo(-10, 40, 0, 54, 20, 50);
    trunk.lineTo(20, 40);
    trunk.cubicTo(8, 42, 9, 30, 9, 10);
    trunk.closeSubpath();
    p.push_back(Paint(Oval(0, 0, 34, 36), Radial(0xCBD4E0, 0xA8B4C6, {-0.15, -0.2})));
    p.push_back(Paint(trunk, 0xA8B4C6));
    Face(p, -8, 30, 4.5);
    return p;
}

Picture Kid(std::uint32_t colour) {
    const std::uint32_t hair = colour ? colour : 0x3B2A22;
    Picture p;
    p.push_back(Paint(Circle(0, 0, 38), Radial(0xFFE6D2, 0xFFD2B3, {-0.1, -0.2})));
    QPainterPath cap;
    // The hair is the top half of a circle of radius 40 centred at (0, -2), drawn clockwise from
    // left to right; two curves then bring the hairline back, peaking at (0, -14) in the middle.
    cap.moveTo(-40, 4);
    cap.arcTo(QRectF(-40, -42, 80, 80), 180, -180);
    cap.cubicTo(30, -16, 10, -22, 0, -14);
    cap.cubicTo(-12, -22, -30, -16, -40, 4);
    cap.closeSubpath();
    p.push_back(Paint(cap, hair));
    // The face comes after the hair so the eyes are not hidden.
    Face(p, 2, 28, 4.5);
    Mouth(p, 14, 14);
    return p;
}

Picture Duck(std::uint32_t colour) {
    const std::uint32_t body = colour ? colour : 0xFFD93B;
    Picture p;
    QPainterPath b;
    // A side view with no mirroring: the beak at positive x makes the duck face right.
    b.moveTo(-44, -6);
    b.cubicTo(-40, 36, 40, 40, 46, 4);
    b.cubicTo(34, 8, 20, 0, 10, 0);
    b.cubicTo(-10, 0, -30, -6, -44, -6);
    b.closeSubpath();
    p.push_back(Paint(b, Radial(Lighter(body, 0.3), body, {-0.1, -0.2})));
    // The wing is a slightly darker oval tilted -10 degrees about its own centre.
    p.push_back(Paint(Turned(Oval(-4, 12, 20, 10), -10, {-4, 12}), Darker(body, 0.12)));
    p.push_back(Paint(Circle(22, -22, 20), Radial(Lighter(body, 0.3), body, {-0.1, -0.2})));
    p.push_back(Paint(Poly({{38, -22}, {56, -18}, {38, -12}}), 0xFF8A2B));
    p.push_back(Paint(Oval(28, -26, 3.5, 4.5), 0x2B1D14, false));
    return p;
}

Picture Goose(std::uint32_t) {
    Picture p;
    QPainterPath b;
    // The colour argument is ignored; the goose is always white.
    b.moveTo(-46, -2);
    b.cubicTo(-40, 34, 34, 36, 40, 6);
    b.lineTo(18, 4);
    b.cubicTo(0, 4, -30, 0, -46, -2);
    b.closeSubpath();
    p.push_back(Paint(b, Radial(0xFFFFFF, 0xE9EEF2, {-0.1, -0.2})));
    QPainterPath neck;
    // The neck curves up from the body to the head at (32, -46), about 12 units wide.
    neck.moveTo(18, 8);
    neck.cubicTo(30, -10, 14, -30, 24, -44);
    neck.lineTo(36, -40);
    neck.cubicTo(28, -26, 44, -6, 34, 10);
    neck.closeSubpath();
    p.push_back(Paint(neck, 0xF6F8FA));
    p.push_back(Paint(Circle(32, -46, 11), 0xF6F8FA));
    p.push_back(Paint(Poly({{40, -50}, {56, -44}, {40, -40}}), 0xFF8A2B));
    p.push_back(Paint(Circle(34, -49, 2.8), 0x2B1D14, false));
    return p;
}

Picture Bird(std::uint32_t colour) {
    const std::uint32_t body = colour ? colour : 0x4F8FE0;
    Picture p;
    // The tail goes in first, then the body, belly, wing, beak and eye.
    p.push_back(Paint(Poly({{-30, -4}, {-50, -14}, {-46, 8}}), Darker(body, 0.15)));
    p.push_back(Paint(Oval(0, 0, 32, 22), Radial(Lighter(body, 0.35), body, {-0.1, -0.2})));
    p.push_back(Paint(Oval(6, 8, 18, 10), Lighter(body, 0.6), false));
    p.push_back(Paint(Poly({{-12, -6}, {14, -4}, {-6, -34}}), Darker(body, 0.1)));
    p.push_back(Paint(Poly({{30, -6}, {44, 0}, {30, 4}}), 0xFFB02E));
    p.push_back(Paint(Circle(18, -6, 3.5), 0x2B1D14, false));
    return p;
}

Picture Fish(std::uint32_t colour) {
    const std::uint32_t body = colour ? colour : 0xFF8A3D;
    Picture p;
    // The tail fin and dorsal fin are pushed before the body so the body overlaps their bases.
    p.push_back(Paint(Poly({{-28, 0}, {-50, -20}, {-44, 0}, {-50, 20}}), Darker(body, 0.1)));
    p.push_back(Paint(Poly({{-6, -18}, {10, -32}, {14, -16}}), Darker(body, 0.1)));
    p.push_back(Paint(Oval(0, 0, 34, 22), Radial(Lighter(body, 0.4), body, {-0.1, -0.25})));
    p.push_back(Paint(Poly({{-2, 4}, {10, 8}, {-2, 14}}), Lighter(body, 0.3)));
    p.push_back(Paint(Circle(18, -5, 6), 0xFFFFFF));
    p.push_back(Paint(Circle(19.5, -5, 3.2), 0x2B1D14, false));
    p.push_back(Paint(Smile(26, 6, 6, 3), 0xC8464B, false));
    return p;
}

Picture Butterfly(std::uint32_t colour) {
    const std::uint32_t wing = colour ? colour : 0xF46FB3;
    Picture p;
    // Upper wings tilt -20 degrees and lower wings 20 degrees, each about its own centre, then
    // both pairs are mirrored.
    p.push_back(Paint(Both(Turned(Oval(20, -14, 20, 16), -20, {20, -14})), wing));
    p.push_back(Paint(Both(Turned(Oval(16, 14, 14, 11), 20, {16, 14})), Lighter(wing, 0.3)));
    p.push_back(Paint(Both(Circle(22, -14, 6)), 0xFFF3A0, false));
    p.push_back(Paint(Oval(0, 0, 5, 22), 0x5A3A22));
    p.push_back(Paint(Both(Circle(8, -30, 3)), 0x5A3A22, false));
    return p;
}

Picture Turtle(std::uint32_t) {
    Picture p;
    // Legs, head and tail are pushed first so the shell overlaps where they join.
    p.push_back(Paint(Both(Oval(26, 16, 10, 8)), 0x8FCB6B));
    p.push_back(Paint(Circle(46, -2, 14), 0x8FCB6B));
    p.push_back(Paint(Oval(-44, 8, 8, 4), 0x8FCB6B));
    QPainterPath shell;
    shell.moveTo(-40, 14);
    // A dome from (-40, 14) to (40, 14); closeSubpath gives it a flat bottom edge.
    shell.cubicTo(-40, -40, 40, -40, 40, 14);
    shell.closeSubpath();
    p.push_back(Paint(shell, Radial(0x8AC26A, 0x4E8A3A, {-0.1, -0.2})));
    // A six-pointed star with radii 14 and 10 and turn 0, so the first tip points along +x, forms
    // the shell pattern.
    p.push_back(Paint(StarPath(0, -6, 14, 10, 6, 0), 0x6BA84F, false));
    p.push_back(Paint(Circle(50, -5, 2.6), 0x2B1D14, false));
    return p;
}

Picture Dino(std::uint32_t colour) {
    const std::uint32_t skin = colour ? colour : 0x7CC35B;
    Picture p;
    // Five back spikes 14 units apart; lowering each by |i - 2| * 3 makes the middle one highest
    // and the two end ones 6 units lower.
    for (int i = 0; i < 5; ++i)
        p.push_back(Paint(Poly({{-30.0 + i * 14, -26.0 + std::abs(i - 2) * 3},
                                {-22.0 + i * 14, -40.0 + std::abs(i - 2) * 3},
                                {-16.0 + i * 14, -24.0 + std::abs(i - 2) * 3}}),
                          0xFFB13B));
    QPainterPath body;
    // One outline runs from the tail tip at (-70, 10) over the back and long neck to the head near
    // (50, -50), then down the belly back to the tail.
    body.moveTo(-70, 10);
    body.cubicTo(-40, 0, -40, -30, 0, -30);
    body.cubicTo(24, -30, 30, -20, 34, -40);
    body.cubicTo(36, -62, 64, -62, 66, -44);
    body.cubicTo(68, -32, 52, -30, 46, -22);
    body.cubicTo(42, 6, 34, 22, 0, 22);
    body.cubicTo(-30, 22, -50, 18, -70, 10);
    body.closeSubpath();
    // Mirrored legs at x from 12 to 24 and -24 to -12 go in before the body.
    p.push_back(Paint(Both(Box(12, 12, 12, 22, 5)), skin));
    p.push_back(Paint(body, Radial(Lighter(skin, 0.3), skin, {0, -0.2})));
    p.push_back(Paint(Circle(54, -46, 3.5), 0x2B1D14, false));
    p.push_back(Paint(Smile(56, -36, 10, 4), 0xC8464B, false));
    return p;
}

// ---- sky and plants --------------------------------------------------------

Picture Star(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xFFE45C;
    Picture p;
    // Five points, outer radius 48 and inner 22, centred 4 below the origin with the top tip up.
    QPainterPath star = StarPath(0, 4, 48, 22, 5);
    p.push_back(Paint(star, Radial(Lighter(c, 0.6), c)));
    Face(p, 2, 18, 3.5);
    return p;
}

Picture Moon(std::uint32_t) {
    Picture p;
    // A crescent: the disc minus an offset disc shifted up and right.
    const QPainterPath moon = Circle(0, 0, 46).subtracted(Circle(24, -14, 40));
    p.push_back(Paint(moon, Radial(0xFFF8C8, 0xFFE07A, {-0.2, 0})));
    p.push_back(Paint(Circle(-28, 2, 3), 0x6B5B53, false));
    p.push_back({Oval(-26, 14, 6, 3.5), Solid(0xFF7F8F, 130), 0, {}});
    return p;
}

Picture Sun(std::uint32_t) {
    Picture p;
    // Twelve ray tips between radii 36 and 50 sit behind the face disc of radius 34.
    p.push_back(Paint(StarPath(0, 0, 50, 36, 12), 0xFFB52E));
    p.push_back(Paint(Circle(0, 0, 34), Radial(0xFFF39A, 0xFFCB2E, {-0.1, -0.1})));
    Face(p, -4, 24, 4);
    Mouth(p, 8, 14);
    return p;
}

Picture Cloud(std::uint32_t) {
    // Three circles and a rounded base united into one unoutlined shape.
    QPainterPath c = Circle(-26, 6, 20).united(Circle(0, -8, 28)).united(Circle(28, 4, 22));
    c = c.united(Box(-46, 4, 92, 22, 11));
    return {Paint(c, Linear(0xFFFFFF, 0xE4EEF8), false)};
}

Picture Heart(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xFF5D7A;
    QPainterPath h;
    h.moveTo(0, 40);
    // Both lobes are cubic curves meeting at the dip (0, -20) and the point (0, 40).
    h.cubicTo(-60, 0, -40, -46, 0, -20);
    h.cubicTo(40, -46, 60, 0, 0, 40);
    h.closeSubpath();
    return {Paint(h, Radial(Lighter(c, 0.5), c, {-0.15, -0.2})),
            {Oval(-18, -14, 8, 5), Solid(0xFFFFFF, 170), 0, {}}};
}

Picture Balloon(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xFF6B6B;
    Picture p;
    // The string hangs from 36 to 76 below the centre, and the knot triangle covers its top.
    p.push_back(Paint(Box(-0.8, 36, 1.6, 40), 0x8A7A6A, false));
    p.push_back(Paint(Poly({{-5, 40}, {5, 40}, {0, 32}}), Darker(c, 0.15)));
    p.push_back(Paint(Oval(0, 0, 30, 36), Radial(Lighter(c, 0.55), c, {-0.2, -0.25})));
    p.push_back({Oval(-12, -14, 6, 10), Solid(0xFFFFFF, 150), 0, {}});
    return p;
}

Picture Bubble(std::uint32_t) {
    // Outline width 2.5 and a blue outline colour are given here directly instead of Paint's
    // brown.
    return {{Circle(0, 0, 40), Radial(0xFFFFFF, 0x9ED8FF), 2.5, RgbOf(0x7CC4F4)},
            {Oval(-14, -16, 9, 6), Solid(0xFFFFFF, 220), 0, {}}};
}

Picture Flower(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xFF7BAC;
    Picture p;
    p.push_back(Paint(Box(-3, -50, 6, 50), 0x4FA64A));
    p.push_back(Paint(Turned(Oval(14, -20, 14, 6), -30, {0, -16}), 0x62B85A));
    QPainterPath petals;
    // Six petals of radius 14, 60 degrees apart on a ring of radius 18 around (0, -70).
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3;
        petals.addPath(Circle(18 * std::cos(a), -70 + 18 * std::sin(a), 14));
    }
    // addPath leaves the petal circles as separate overlapping subpaths; simplified merges them
    // into one outline, as the text path does further down.
    p.push_back(Paint(petals.simplified(), Radial(Lighter(c, 0.4), c)));
    p.push_back(Paint(Circle(0, -70, 11), 0xFFD93B));
    return p;
}

Picture Tree(std::uint32_t colour) {
    const std::uint32_t leaves = colour ? colour : 0x58B04A;
    Picture p;
    p.push_back(Paint(Poly({{-10, 0}, {-7, -50}, {7, -50}, {10, 0}}), 0x9A6A42));
    // Three overlapping circles united into one crown.
    const QPainterPath crown =
        Circle(-24, -70, 28).united(Circle(24, -70, 28)).united(Circle(0, -96, 32));
    p.push_back(Paint(crown, Radial(Lighter(leaves, 0.3), leaves, {-0.1, -0.2})));
    // Three small red dots on the crown, without outline.
    p.push_back(Paint(Circle(-18, -80, 5).united(Circle(16, -66, 5)).united(Circle(4, -102, 5)),
                      0xFF6B6B, false));
    return p;
}

Picture Sprout(std::uint32_t) {
    Picture p;
    p.push_back(Paint(Box(-2.5, -40, 5, 40), 0x4FA64A));
    // Two leaves tilted ±25 degrees about (0, -38), near the top of the stem.
    p.push_back(Paint(Turned(Oval(14, -40, 15, 7), -25, {0, -38}), 0x7DCB5E));
    p.push_back(Paint(Turned(Oval(-14, -40, 15, 7), 25, {0, -38}), 0x7DCB5E));
    return p;
}

Picture Seaweed(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x3FAF7A;
    QPainterPath w;
    // A single wavy blade rising from the base at y = 0 to its tip at (-6, -90).
    w.moveTo(-8, 0);
    w.cubicTo(-20, -30, 10, -50, -6, -90);
    w.cubicTo(4, -60, 22, -40, 8, 0);
    w.closeSubpath();
    return {Paint(w, Linear(Lighter(c, 0.3), c))};
}

Picture Rice(std::uint32_t) {
    Picture p;
    p.push_back(Paint(Turned(Oval(-12, -34, 16, 4), 30, {0, -20}), 0x8FB84A));
    QPainterPath stalk;
    stalk.moveTo(-3, 0);
    stalk.cubicTo(-3, -50, 6, -80, 26, -92);
    stalk.lineTo(28, -86);
    stalk.cubicTo(12, -74, 3, -50, 3, 0);
    stalk.closeSubpath();
    p.push_back(Paint(stalk, 0x8FB84A));
    // The ear bends under its grains.
    QPainterPath grains;
    for (int i = 0; i < 7; ++i) {
        // Seven grains step 4 right and 7 down along the drooping ear, from (14, -84) to (38,
        // -42), each tilted 60 degrees about its own centre.
        const QPointF at(14 + i * 4.0, -84 + i * 7.0);
        grains = grains.united(Turned(Oval(at.x(), at.y(), 8, 5), 60, at));
    }
    p.push_back(Paint(grains, Radial(0xFFE27A, 0xF2B92C)));
    return p;
}

Picture Snowflake(std::uint32_t) {
    QPainterPath s;
    for (int i = 0; i < 6; ++i) {
        // Each arm is a bar from the centre out to y = -44 plus two side branches turned ±40
        // degrees about (0, -26).
        QPainterPath arm = Box(-3, -44, 6, 44, 3);
        arm = arm.united(Turned(Box(-2, -30, 4, 16, 2), 40, {0, -26}));
        arm = arm.united(Turned(Box(-2, -30, 4, 16, 2), -40, {0, -26}));
        // Six copies of the arm, 60 degrees apart, are united into one path.
        s = s.united(Turned(arm, i * 60, {0, 0}));
    }
    return {{s, Solid(0xFFFFFF), 2, RgbOf(0x9ED0F0)}};
}

Picture Leaf(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xF29B38;
    QPainterPath l;
    l.moveTo(0, -40);
    l.cubicTo(36, -20, 26, 26, 0, 40);
    l.cubicTo(-26, 26, -36, -20, 0, -40);
    l.closeSubpath();
    // The midrib uses Darker's default 0.3 and runs from y = -30 to 36.
    return {Paint(l, Radial(Lighter(c, 0.3), c)), Paint(Box(-1.2, -30, 2.4, 66), Darker(c), false)};
}

// ---- things ----------------------------------------------------------------

Picture Car(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xE84A5F;
    Picture p;
    QPainterPath cabin;
    // The cabin trapezoid goes in before the body box, and the headlight on the right side makes
    // the car face +x.
    cabin.moveTo(-26, -10);
    cabin.lineTo(-16, -36);
    cabin.lineTo(20, -36);
    cabin.lineTo(32, -10);
    cabin.closeSubpath();
    p.push_back(Paint(cabin, Darker(c, 0.1)));
    p.push_back(Paint(Poly({{-18, -12}, {-11, -30}, {0, -30}, {0, -12}}), 0xBFE6FF, false));
    p.push_back(Paint(Poly({{5, -12}, {5, -30}, {16, -30}, {24, -12}}), 0xBFE6FF, false));
    p.push_back(Paint(Box(-50, -12, 100, 30, 12), Linear(Lighter(c, 0.3), c)));
    p.push_back(Paint(Circle(44, -2, 5), 0xFFF3A0, false));
    // Wheels mirrored at x = ±28 with lighter hubs.
    p.push_back(Paint(Both(Circle(28, 18, 13)), 0x3A3A44));
    p.push_back(Paint(Both(Circle(28, 18, 5)), 0xCFCFD8, false));
    return p;
}

Picture Boat(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xE8684A;
    Picture p;
    // Mast, sails and hull; the hull comes after the mast so it covers the mast's foot.
    p.push_back(Paint(Box(-2, -70, 4, 64), 0x8A5A3A));
    p.push_back(Paint(Poly({{4, -66}, {40, -14}, {4, -14}}), 0xFFFFFF));
    p.push_back(Paint(Poly({{-4, -56}, {-30, -14}, {-4, -14}}), 0xFFE45C));
    QPainterPath hull;
    hull.moveTo(-54, -8);
    hull.lineTo(54, -8);
    hull.cubicTo(44, 20, -44, 20, -54, -8);
    hull.closeSubpath();
    p.push_back(Paint(hull, Linear(Lighter(c, 0.2), Darker(c, 0.1))));
    p.push_back(Paint(Both(Circle(22, 2, 4)), 0xFFFFFF, false));
    return p;
}

Picture House(std::uint32_t colour) {
    const std::uint32_t roof = colour ? colour : 0xE8574A;
    Picture p;
    // The walls end at y = 0 with the roof above them.
    p.push_back(Paint(Box(-44, -64, 88, 64), Linear(0xFFF1D6, 0xF6DDB4)));
    p.push_back(Paint(Poly({{-56, -60}, {0, -104}, {56, -60}}), roof));
    p.push_back(Paint(Box(-12, -36, 24, 36, 4), 0xA86A3E));
    p.push_back(Paint(Box(18, -52, 18, 18, 2), 0xBFE6FF));
    p.push_back(Paint(Box(-36, -52, 18, 18, 2), 0xBFE6FF));
    p.push_back(Paint(Circle(7, -18, 2.2), 0xFFE45C, false));
    return p;
}

Picture Castle(std::uint32_t colour) {
    const std::uint32_t roof = colour ? colour : 0xB46FE0;
    Picture p;
    p.push_back(Paint(Box(-50, -70, 100, 70), Linear(0xFFF3F8, 0xF2D8E6)));
    // Towers at x from -60 to -36 and 36 to 60, with their roofs centred at x = ±48.
    for (double x : {-60.0, 36.0})
        p.push_back(Paint(Box(x, -100, 24, 100), Linear(0xFFF3F8, 0xEBC8DA)));
    for (double x : {-48.0, 48.0})
        p.push_back(Paint(Poly({{x - 16, -100}, {x, -132}, {x + 16, -100}}), roof));
    p.push_back(Paint(Poly({{-30, -70}, {0, -108}, {30, -70}}), roof));
    QPainterPath door;
    door.moveTo(-14, 0);
    door.lineTo(-14, -24);
    // The arch is the top half of a circle of radius 14 centred at (0, -24), so the door peaks at
    // y = -38.
    door.arcTo(QRectF(-14, -38, 28, 28), 180, -180);
    door.lineTo(14, 0);
    door.closeSubpath();
    p.push_back(Paint(door, 0xA86A3E));
    p.push_back(Paint(StarPath(0, -86, 7, 3, 5), 0xFFE45C, false));
    return p;
}

Picture Carrot(std::uint32_t) {
    Picture p;
    // Three leaves fanned at -25, 0 and 25 degrees about (0, -44), the top of the root.
    for (double a : {-25.0, 0.0, 25.0})
        p.push_back(Paint(Turned(Oval(0, -62, 7, 20), a, {0, -44}), 0x5DBB4A));
    QPainterPath root;
    root.moveTo(-22, -44);
    root.cubicTo(-20, -44, 20, -44, 22, -44);
    root.cubicTo(22, -10, 4, 30, 0, 46);
    root.cubicTo(-4, 30, -22, -10, -22, -44);
    root.closeSubpath();
    p.push_back(Paint(root, Linear(0xFFA23D, 0xF07A1E, 0)));
    // Three ridges step 3 right and 18 down along the root.
    for (int i = 0; i < 3; ++i)
        p.push_back(Paint(Box(-12.0 + i * 3, -26.0 + i * 18, 10, 2.4, 1.2), 0xC95A12, false));
    Face(p, -30, 18, 3, false);
    return p;
}

Picture Pear(std::uint32_t) {
    Picture p;
    // Stem and leaf go in before the fruit so the fruit covers their base.
    p.push_back(Paint(Box(-2, -54, 4, 16, 2), 0x8A5A3A));
    p.push_back(Paint(Turned(Oval(12, -48, 12, 5), -25, {2, -46}), 0x5DBB4A));
    QPainterPath pear;
    pear.moveTo(0, -40);
    pear.cubicTo(16, -40, 14, -14, 28, 6);
    pear.cubicTo(42, 30, 22, 44, 0, 44);
    pear.cubicTo(-22, 44, -42, 30, -28, 6);
    pear.cubicTo(-14, -14, -16, -40, 0, -40);
    pear.closeSubpath();
    p.push_back(Paint(pear, Radial(0xF7F08A, 0xD8D23E, {-0.2, 0.1})));
    return p;
}

Picture Apple(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xE8454F;
    Picture p;
    p.push_back(Paint(Box(-2, -44, 4, 16, 2), 0x8A5A3A));
    p.push_back(Paint(Turned(Oval(12, -38, 12, 5), -25, {2, -36}), 0x5DBB4A));
    // Two overlapping circles united give the apple's two lobes.
    const QPainterPath apple = Circle(-14, 4, 28).united(Circle(14, 4, 28));
    p.push_back(Paint(apple, Radial(Lighter(c, 0.5), c, {-0.2, -0.2})));
    return p;
}

Picture Jar(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x5E8FD0;
    QPainterPath j;
    // The neck runs from y = -50 to -40, then the body bulges out to about x = ±47 and narrows to
    // a flat base at y = 50.
    j.moveTo(-24, -50);
    j.lineTo(24, -50);
    j.lineTo(20, -40);
    j.cubicTo(56, -20, 56, 40, 26, 50);
    j.lineTo(-26, 50);
    j.cubicTo(-56, 40, -56, -20, -20, -40);
    j.closeSubpath();
    // A white label band across the middle and a rim oval on the mouth are layered on the body.
    return {Paint(j, Linear(Lighter(c, 0.3), Darker(c, 0.15), 0)),
            Paint(Box(-36, -6, 72, 8, 4), 0xFFFFFF, false), Paint(Oval(0, -50, 24, 5), 0x3A6AA8)};
}

Picture Drop(std::uint32_t) {
    QPainterPath d;
    // The point is at (0, -40), and the round bottom has radius 28 about (0, 16).
    d.moveTo(0, -40);
    d.cubicTo(8, -20, 28, 0, 28, 16);
    d.cubicTo(28, 32, 14, 40, 0, 40);
    d.cubicTo(-14, 40, -28, 32, -28, 16);
    d.cubicTo(-28, 0, -8, -20, 0, -40);
    d.closeSubpath();
    return {{d, Radial(0xE6F6FF, 0x5EB8F0, {-0.2, 0.1}), 2.5, RgbOf(0x3E8CC8)},
            {Oval(-10, 14, 5, 8), Solid(0xFFFFFF, 200), 0, {}}};
}

Picture Pebble(std::uint32_t) {
    return {Paint(Oval(0, 0, 26, 18), Radial(0xD6D0C8, 0x9C948A, {-0.2, -0.2}))};
}

Picture Clock(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x5EC4E8;
    Picture p;
    // Two bells tilted 40 degrees about their own centres and mirrored to the top left and top
    // right.
    p.push_back(Paint(Both(Turned(Oval(30, -46, 12, 9), 40, {30, -46})), 0xFFD93B));
    p.push_back(Paint(Circle(0, 0, 50), c));
    p.push_back(Paint(Circle(0, 0, 42), 0xFFFFFF));
    QPainterPath ticks;
    // Twelve ticks 30 degrees apart; every third one (12, 3, 6 and 9 o'clock) is 9 long and the
    // rest are 5.
    for (int i = 0; i < 12; ++i)
        ticks.addPath(Turned(Box(-2, -40, 4, i % 3 ? 5 : 9, 1.5), i * 30, {0, 0}));
    p.push_back(Paint(ticks, 0x4A3428, false));
    return p;
}

// A clock hand pointing up from its pivot at the origin.
Picture Hand(double length, double width, std::uint32_t colour) {
    // The hand runs from its tip at -length to width / 2 below the pivot, with ends rounded by
    // width / 2, and a pivot cap of radius width. The hour hand (24, 7) spans y from -24 to 3.5.
    return {Paint(Box(-width / 2, -length, width, length + width / 2, width / 2), colour, false),
            Paint(Circle(0, 0, width), 0x4A3428, false)};
}

Picture Tooth(std::uint32_t) {
    QPainterPath t;
    t.moveTo(-34, -20);
    t.cubicTo(-34, -50, -6, -44, 0, -36);
    t.cubicTo(6, -44, 34, -50, 34, -20);
    t.cubicTo(34, 10, 24, 20, 22, 40);
    t.cubicTo(18, 50, 8, 46, 6, 30);
    t.cubicTo(4, 20, -4, 20, -6, 30);
    t.cubicTo(-8, 46, -18, 50, -22, 40);
    t.cubicTo(-24, 20, -34, 10, -34, -20);
    t.closeSubpath();
    // The crown is the tooth's two top bumps meeting at (0, -36), with two roots ending near y =
    // 46.
    Picture p{Paint(t, Radial(0xFFFFFF, 0xE6F0F6, {-0.1, -0.2}))};
    Face(p, -14, 24, 4);
    Mouth(p, -2, 12);
    return p;
}

Picture TrafficLight(std::uint32_t) {
    Picture p;
    // The pole ends at y = 0 and the lamp housing sits above it.
    p.push_back(Paint(Box(-5, -60, 10, 60), 0x5A5A66));
    p.push_back(Paint(Box(-20, -150, 40, 96, 10), 0x3A3A44));
    p.push_back(Paint(Circle(0, -128, 11), 0xFF5D5D, false));
    p.push_back(Paint(Circle(0, -102, 11), 0xFFD93B, false));
    p.push_back(Paint(Circle(0, -76, 11), 0x4FD66A, false));
    return p;
}

Picture Card(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x7B8CFF;
    // A face card, an inset lighter panel and a star in the middle.
    return {Paint(Box(-30, -40, 60, 80, 8), Linear(Lighter(c, 0.3), c)),
            Paint(Box(-22, -32, 44, 64, 5), Lighter(c, 0.55), false),
            Paint(StarPath(0, 2, 16, 7, 5), 0xFFE45C)};
}

Picture Puzzle(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x5ED0A0;
    // Tabs stick out at the top and right, and matching notches are cut from the bottom and left.
    const QPainterPath piece = Box(-30, -30, 60, 60, 6)
                                   .united(Circle(0, -32, 11))
                                   .united(Circle(32, 0, 11))
                                   .subtracted(Circle(0, 32, 10))
                                   .subtracted(Circle(-32, 0, 10));
    return {Paint(piece, Radial(Lighter(c, 0.4), c, {-0.15, -0.15}))};
}

Picture Brush(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0x4FA0F0;
    QPainterPath bristles;
    bristles.moveTo(-16, -10);
    bristles.lineTo(16, -10);
    bristles.cubicTo(18, 14, 8, 30, 0, 36);
    bristles.cubicTo(-8, 30, -18, 14, -16, -10);
    bristles.closeSubpath();
    // Handle, ferrule and bristles in that order; the bristles carry the colour.
    return {Paint(Box(-6, -56, 12, 40, 6), 0xC98A4E), Paint(Box(-17, -20, 34, 12, 3), 0xCFCFD8),
            Paint(bristles, c)};
}

Picture Hanky(std::uint32_t colour) {
    const std::uint32_t c = colour ? colour : 0xFF7BAC;
    QPainterPath h;
    h.moveTo(-30, -26);
    h.cubicTo(-10, -34, 10, -20, 30, -28);
    h.cubicTo(26, -8, 34, 10, 28, 28);
    h.cubicTo(8, 34, -10, 22, -28, 30);
    h.cubicTo(-24, 8, -34, -8, -30, -26);
    h.closeSubpath();
    QPainterPath dots;
    // Dots at (±12, -10) for i = 0 and 1 and at (±12, 12) for i = 2 and 3.
    for (int i = 0; i < 4; ++i)
        dots.addPath(Circle(i % 2 ? 12 : -12, i < 2 ? -10 : 12, 5));
    return {Paint(h, c), Paint(dots, 0xFFFFFF, false)};
}

Picture Hole(std::uint32_t) {
    // A flat dark oval with no outline.
    return {{Oval(0, 0, 46, 14), Radial(0x3A2A1E, 0x6B4E38), 0, {}}};
}

Picture Rainbow(std::uint32_t) {
    static constexpr std::uint32_t kBands[] = {0xFF5D5D, 0xFFA53D, 0xFFE45C,
                                               0x6BD66A, 0x5EB8F0, 0x8A7BFF};
    Picture p;
    // Six bands, each 9 thick: outer radius 100, 91 and so on down to 55, with the innermost band
    // ending at radius 46.
    for (int i = 0; i < 6; ++i) {
        const double outer = 100 - i * 9, inner = outer - 9;
        QPainterPath band = Circle(0, 0, outer).subtracted(Circle(0, 0, inner));
        // Keeping only the part with y between -110 and 0 leaves the upper half-ring, resting on y
        // = 0.
        band = band.intersected(Box(-110, -110, 220, 110));
        p.push_back({band, Solid(kBands[i]), 0, {}});
    }
    return p;
}

Picture Shape(const std::string& kind, std::uint32_t colour) {
    QPainterPath s;
    // Any kind not matched above is drawn as a diamond.
    if (kind == "circle")
        s = Circle(0, 0, 40);
    else if (kind == "triangle")
        s = Poly({{0, -44}, {44, 34}, {-44, 34}});
    else if (kind == "square")
        s = Box(-36, -36, 72, 72, 8);
    else
        s = Poly({{0, -46}, {36, 0}, {0, 46}, {-36, 0}});
    // Unlike the prop drawers, this uses the colour exactly as given; the table's lambdas supply
    // the defaults for 0.
    Picture p{Paint(s, Radial(Lighter(colour, 0.45), colour, {-0.15, -0.15}))};
    Face(p, -2, 22, 4);
    Mouth(p, 10, 12);
    return p;
}

using Drawer = std::function<Picture(std::uint32_t)>;

const std::map<std::string, Drawer>& Drawers() {
    // Built on the first call and shared after that. Lambdas adapt the clock hands and plain
    // shapes to the common one-colour signature; the hands ignore their colour argument.
    static const std::map<std::string, Drawer> drawers = {
        {"tiger", Tiger},
        {"rabbit", Rabbit},
        {"bear", Bear},
        {"cat", Cat},
        {"pig", Pig},
        {"sheep", Sheep},
        {"donkey", Donkey},
        {"mole", Mole},
        {"fox", Fox},
        {"frog", Frog},
        {"elephant", Elephant},
        {"kid", Kid},
        {"duck", Duck},
        {"goose", Goose},
        {"bird", Bird},
        {"fish", Fish},
        {"butterfly", Butterfly},
        {"turtle", Turtle},
        {"dino", Dino},
        {"star", Star},
        {"moon", Moon},
        {"sun", Sun},
        {"cloud", Cloud},
        {"heart", Heart},
        {"balloon", Balloon},
        {"bubble", Bubble},
        {"flower", Flower},
        {"tree", Tree},
        {"sprout", Sprout},
        {"seaweed", Seaweed},
        {"rice", Rice},
        {"snowflake", Snowflake},
        {"leaf", Leaf},
        {"car", Car},
        {"boat", Boat},
        {"house", House},
        {"castle", Castle},
        {"carrot", Carrot},
        {"pear", Pear},
        {"apple", Apple},
        {"jar", Jar},
        {"drop", Drop},
        {"pebble", Pebble},
        {"clock", Clock},
        {"hour-hand", [](std::uint32_t) { return Hand(24, 7, 0x4A3428); }},
        {"minute-hand", [](std::uint32_t) { return Hand(34, 4.5, 0xE8574A); }},
        {"tooth", Tooth},
        {"traffic-light", TrafficLight},
        {"card", Card},
        {"puzzle", Puzzle},
        {"brush", Brush},
        {"hanky", Hanky},
        {"hole", Hole},
        {"rainbow", Rainbow},
        {"circle", [](std::uint32_t c) { return Shape("circle", c ? c : 0xFF6B6B); }},
        {"triangle", [](std::uint32_t c) { return Shape("triangle", c ? c : 0x5EB8F0); }},
        {"square", [](std::uint32_t c) { return Shape("square", c ? c : 0x6BD66A); }},
        {"diamond", [](std::uint32_t c) { return Shape("diamond", c ? c : 0xB46FE0); }},
    };
    return drawers;
}

Picture Scaled(Picture picture, double factor) {
    // Only the paths and outline widths change; fills are passed through as they were.
    const QTransform t = QTransform::fromScale(factor, factor);
    for (auto& layer : picture) {
        layer.path = t.map(layer.path);
        // Outlines scale with the picture but never fall below 1.5: at a factor of 0.4, a width of
        // 3 would become 1.2 and is raised to 1.5. Unoutlined layers stay at 0.
        layer.outlineWidth =
            layer.outlineWidth > 0 ? std::max(1.5, layer.outlineWidth * factor) : 0;
    }
    return picture;
}

}  // namespace

const std::vector<std::string>& PropNames() {
    // Names come out of the std::map in sorted key order and are collected once.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, drawer] : Drawers())
            n.push_back(name);
        return n;
    }();
    return names;
}

bool IsProp(const std::string& name) {
    // A name is a prop exactly when it has a drawer in the table.
    return Drawers().count(name) > 0;
}

bool IsRooted(const std::string& name) {
    // These props are drawn upward from the origin rather than centred on it: stems, trunks,
    // walls, the pole and the rainbow's base end at y = 0, and the hands turn about their pivot
    // there.
    static const std::vector<std::string> rooted = {
        "flower", "tree",    "sprout",    "seaweed",     "rice",         "house",
        "castle", "rainbow", "hour-hand", "minute-hand", "traffic-light"};
    return std::find(rooted.begin(), rooted.end(), name) != rooted.end();
}

Picture DrawProp(const std::string& name, std::uint32_t colour, double size) {
    const auto it = Drawers().find(name);
    // An unknown name throws std::invalid_argument instead of returning an empty picture.
    if (it == Drawers().end())
        throw std::invalid_argument("unknown prop " + name);
    // The 100-unit design space is scaled to `size`: a size of 50 halves every path.
    return Scaled(it->second(colour), size / 100);
}

Picture DrawText(const QString& text, double pixelSize, std::uint32_t fillRgb,
                 std::uint32_t outlineRgb, double outlineWidth) {
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    // The style hint lets font matching fall back to a sans-serif face if the named family is not
    // installed.
    font.setStyleHint(QFont::SansSerif);
    // The pixel size is rounded and kept at least 1, so 0.3 still gives a 1-pixel font.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(true);
    QPainterPath path;
    // addText puts the baseline at y = 0 with glyphs mostly above it.
    path.addText(0, 0, font, text);
    // Overlapping strokes of a glyph would cancel under the even-odd rule.
    path = path.simplified();
    const QRectF box = path.boundingRect();
    // Shifting by the bounding box centre centres the text on the origin in both directions.
    path.translate(-box.center());
    return {{path, Solid(fillRgb), outlineWidth, RgbOf(outlineRgb)}};
}

Picture DrawBanner(const QString& title, double maxWidth) {
    // The title starts at 30 pixels, white with a thin brown outline.
    Picture text = DrawText(title, 30, 0xFFFFFF, 0x8A4A2A, 1.5);
    const QRectF box = text.front().path.boundingRect();
    // The text is shrunk to leave 20 units each side: with maxWidth 300 and text 320 wide, f = 260
    // / 320 = 0.8125, so the text becomes 260 wide.
    if (box.width() > maxWidth - 40) {
        const double f = (maxWidth - 40) / box.width();
        text.front().path = QTransform::fromScale(f, f).map(text.front().path);
    }
    const QRectF fitted = text.front().path.boundingRect();
    // The pill is 44 wider than the fitted text and 48 tall, and a corner radius of h / 2 makes
    // the ends fully round.
    const double w = fitted.width() + 44, h = 48;
    Picture p;
    // The shadow is the same pill shifted 3 right and 4 down, with no outline.
    p.push_back({Box(-w / 2 + 3, -h / 2 + 4, w, h, h / 2), Solid(0x8A4A2A, 60), 0, {}});
    p.push_back({Box(-w / 2, -h / 2, w, h, h / 2), Linear(0xFFB05C, 0xFF8A3D), 3, RgbOf(0xFFFFFF)});
    // The text layer comes last, after the shadow and the pill.
    p.push_back(text.front());
    return p;
}

// ---- backdrops --------------------------------------------------------------

namespace {

// The path starts at the bottom left, climbs to `top`, adds `bumps` humps across the width and
// closes along the bottom edge.
QPainterPath Hills(double width, double top, double height, int bumps, double phase) {
    QPainterPath h;
    h.moveTo(0, height);
    h.lineTo(0, top);
    const double step = width / bumps;
    for (int i = 0; i < bumps; ++i) {
        const double x0 = i * step;
        // Lift ranges from 6 to 30 and follows phase, so the same phase always gives the same
        // hills. With both control points at the same height, each hump peaks 0.75 * lift above
        // `top`.
        const double lift = 18 + 12 * std::sin(phase + i * 1.7);
        h.cubicTo(x0 + step * 0.3, top - lift, x0 + step * 0.7, top - lift, x0 + step, top);
    }
    h.lineTo(width, height);
    h.closeSubpath();
    return h;
}

// Built like Hills, but each segment is an S-curve whose control points sit `amplitude` above and
// below `top`, ending back on `top`.
QPainterPath Waves(double width, double top, double height, double amplitude, int count) {
    QPainterPath w;
    w.moveTo(0, height);
    w.lineTo(0, top);
    const double step = width / count;
    for (int i = 0; i < count; ++i) {
        const double x0 = i * step;
        w.cubicTo(x0 + step / 3, top - amplitude, x0 + 2 * step / 3, top + amplitude, x0 + step,
                  top);
    }
    w.lineTo(width, height);
    w.closeSubpath();
    return w;
}

}  // namespace

const std::vector<std::string>& BackdropNames() {
    // Any name outside this list still draws, using DrawBackdrop's daylight branch.
    static const std::vector<std::string> names = {
        "day",        "night", "dusk", "meadow", "farm", "pond", "sea",
        "underwater", "snow",  "room", "forest", "road", "field"};
    return names;
}

double GroundLine(const std::string& backdrop, int height) {
    if (backdrop == "sea" || backdrop == "pond")
        return height * 0.86;
    if (backdrop == "underwater")
        return height * 0.92;
    if (backdrop == "room")
        return height * 0.84;
    if (backdrop == "road")
        return height * 0.9;
    return height * 0.82;
}

// Pond 0.7, sea and dusk 0.62, otherwise 0.6; dusk's water band and sea's waves start near these
// heights.
double WaterLine(const std::string& backdrop, int height) {
    if (backdrop == "pond")
        return height * 0.7;
    if (backdrop == "sea" || backdrop == "dusk")
        return height * 0.62;
    return height * 0.6;
}

Picture DrawBackdrop(const std::string& name, int width, int height) {
    const double w = width, h = height;
    Picture p;
    // Each backdrop starts with a full-frame linear fill, apart from the room, which paints its
    // own wall instead.
    const auto sky = [&](std::uint32_t top, std::uint32_t bottom) {
        p.push_back({Box(0, 0, w, h), Linear(top, bottom), 0, {}});
    };
    const auto ground = [&](std::uint32_t far, std::uint32_t near) {
        // Two hill layers: a far one topping out near 0.66 of the height and a nearer one near
        // 0.76.
        p.push_back({Hills(w, h * 0.66, h, 3, 0.5), Solid(far), 0, {}});
        p.push_back({Hills(w, h * 0.76, h, 2, 2.0), Linear(near, Darker(near, 0.12)), 0, {}});
    };
    if (name == "night") {
        sky(0x1B2350, 0x46408A);
        // A single low band of dark hills at 0.8 of the height.
        p.push_back({Hills(w, h * 0.8, h, 3, 1.0), Solid(0x2E2F62), 0, {}});
    } else if (name == "dusk") {
        sky(0xFF9A6B, 0xFFE2A8);
        // Two mountain triangles standing on y = 0.62h, followed by the water band from 0.62h to
        // the bottom.
        p.push_back({Poly({{0, h * 0.62}, {w * 0.18, h * 0.3}, {w * 0.36, h * 0.62}}),
                     Linear(0x8A6A9A, 0x6A4A7A),
                     0,
                     {}});
        p.push_back({Poly({{w * 0.25, h * 0.62}, {w * 0.5, h * 0.22}, {w * 0.78, h * 0.62}}),
                     Linear(0x7A5A8A, 0x5A3A6A),
                     0,
                     {}});
        p.push_back({Box(0, h * 0.62, w, h * 0.38), Linear(0xF2A06A, 0x6A8ACB), 0, {}});
    } else if (name == "sea") {
        sky(0x8FD3FF, 0xE0F5FF);
        // Water waves from 0.64h, then sand waves from 0.86h, the same height GroundLine gives for
        // sea.
        p.push_back({Waves(w, h * 0.64, h, 6, 8), Linear(0x4FB0E8, 0x2A7AC4), 0, {}});
        p.push_back({Waves(w, h * 0.86, h, 5, 5), Linear(0xF7E3A8, 0xEFCF86), 0, {}});
    } else if (name == "underwater") {
        sky(0x5EC8F0, 0x1E6AB0);
        // Sand starts at 0.9h, and a faint oval near the top left sits where the water surface
        // would be.
        p.push_back({Waves(w, h * 0.9, h, 8, 4), Linear(0xF7E3A8, 0xE3C27A), 0, {}});
        p.push_back({Oval(w * 0.2, h * 0.1, w * 0.22, 16), Solid(0xFFFFFF, 40), 0, {}});
    } else if (name == "snow") {
        sky(0xBFD8F2, 0xEAF4FF);
        ground(0xF4F8FF, 0xFFFFFF);
    } else if (name == "room") {
        // The wall ends and the floor begins at 0.84h, matching GroundLine for room.
        p.push_back({Box(0, 0, w, h * 0.84), Linear(0xFFE8C8, 0xFFD9A8), 0, {}});
        p.push_back({Box(0, h * 0.84, w, h * 0.16), Linear(0xD9A06A, 0xB97A48), 0, {}});
        p.push_back({Box(w * 0.62, h * 0.18, w * 0.26, h * 0.32, 6), Linear(0xA8DEFF, 0xE0F5FF), 5,
                     RgbOf(0xFFFFFF)});
        // The window spans 0.62w to 0.88w; a 4-wide bar at 0.745w sits roughly in its middle
        // (476.8 to 480.8 for a width of 640).
        p.push_back({Box(w * 0.745, h * 0.18, 4, h * 0.32), Solid(0xFFFFFF), 0, {}});
    } else if (name == "road") {
        sky(0x8FD3FF, 0xE0F5FF);
        ground(0xA8DC8A, 0x7CC35B);
        // The road runs from 0.78h to 0.98h, so the 0.9h ground line lies on it.
        p.push_back({Box(0, h * 0.78, w, h * 0.2), Solid(0x6A6A74), 0, {}});
        QPainterPath stripes;
        // Eight dashes, each w / 16 long, start 10 units into each eighth of the width at 0.87h.
        for (int i = 0; i < 8; ++i)
            stripes.addRect(QRectF(i * w / 8 + 10, h * 0.87, w / 16, 5));
        p.push_back({stripes, Solid(0xFFFFFF), 0, {}});
    } else {
        // Daylight scenes on grass.
        sky(name == "field" ? 0x9AD8FF : 0x8FD3FF, 0xE6F7FF);
        if (name == "day" || name == "forest" || name == "farm")
            p.push_back({Hills(w, h * 0.6, h, 4, 3.0), Solid(0xC4E8B0), 0, {}});
        ground(name == "field" ? 0xE8D87A : 0xA8DC8A, name == "field" ? 0xD8BE52 : 0x7CC35B);
        // The pond oval is centred at 0.8h and reaches from about 0.67h to 0.93h.
        if (name == "pond")
            p.push_back(
                {Oval(w * 0.5, h * 0.8, w * 0.46, h * 0.13), Linear(0x7FD0F6, 0x3E9AD8), 0, {}});
        if (name == "farm") {
            QPainterPath fence;
            // Fourteen posts, one every w / 14, and two rails at 0.68h and 0.74h.
            for (int i = 0; i < 14; ++i)
                fence.addRect(QRectF(i * w / 14 + 6, h * 0.66, 8, 34));
            fence.addRect(QRectF(0, h * 0.68, w, 6));
            fence.addRect(QRectF(0, h * 0.74, w, 6));
            // Simplifying merges posts and rails, so the outline traces the whole fence once
            // instead of each overlapping rectangle.
            p.push_back({fence.simplified(), Solid(0xF6E2C0), 2, RgbOf(0xB98A5A)});
        }
    }
    return p;
}

}  // namespace demotitles
