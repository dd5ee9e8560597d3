/*
 * Turns vector pictures, sound samples and per-frame motions into the bytes of an SWF movie. Each
 * Picture becomes a DefineShape3 body: LayerStyles writes a layer's fill and line styles, and
 * ShapeRecords converts the layer's QPainterPath into bit-packed edge records, turning cubics into
 * quadratics. Samples become a DefineSound with 4-bit ADPCM. MovieBuilder gives pictures and
 * sounds ids from one counter, keeps actors as a picture plus a function from frame to Transform,
 * and keeps sound starts by frame. Finish writes every definition before frame 0, then for each
 * frame writes the sound starts, a PlaceObject2 for each actor whose matrix or colour changed, and
 * ShowFrame.
 */
#include "SwfArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "swf/Assembly.h"

namespace demotitles {
namespace {

using swf::Bytes;
using swf::assembly::BitWriter;
using swf::assembly::ByteWriter;
using swf::assembly::SignedBitCount;

// File version handed to AssembleMovie for the header.
constexpr int kVersion = 8;
constexpr std::uint16_t kEnd = 0, kShowFrame = 1, kSetBackgroundColor = 9, kDefineSound = 14,
                        kStartSound = 15, kPlaceObject2 = 26, kDefineShape3 = 32,
                        kFileAttributes = 69;
// Edge deltas hold at most 17 bits (a 4-bit count plus 2).
constexpr std::int32_t kMaxDelta = (1 << 16) - 1;

// 20 twips to a pixel, rounded to the nearest: 12.34 px gives 246.8, stored as 247.
std::int32_t Twips(double pixels) {
    return static_cast<std::int32_t>(std::lround(pixels * 20));
}

// Four bytes in the order red, green, blue, alpha.
void Rgba32(ByteWriter& out, const Rgba& c) {
    out.U8(c.r);
    out.U8(c.g);
    out.U8(c.b);
    out.U8(c.a);
}

// A MATRIX record: scale, rotation (radians, clockwise on screen) and
// translation (twips), byte-aligned.
Bytes Matrix(double scaleX, double scaleY, double radians, std::int32_t tx, std::int32_t ty) {
    // Scale and rotate values are 16.16 fixed point. With scale 1 and angle 0, a and d are 65536
    // and b and cc are 0, so neither optional block is written and only the translation remains.
    BitWriter bits;
    const double c = std::cos(radians), s = std::sin(radians);
    const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); };
    const std::int32_t a = fixed(scaleX * c), d = fixed(scaleY * c);
    const std::int32_t b = fixed(scaleX * s), cc = fixed(-scaleY * s);
    const bool hasScale = a != 65536 || d != 65536;
    const bool hasRotate = b != 0 || cc != 0;
    bits.Bits(hasScale ? 1 : 0, 1);
    if (hasScale) {
        const int n = SignedBitCount({a, d});
        bits.Bits(static_cast<std::uint32_t>(n), 5);
        bits.SignedBits(a, n);
        bits.SignedBits(d, n);
    }
    bits.Bits(hasRotate ? 1 : 0, 1);
    if (hasRotate) {
        const int n = SignedBitCount({b, cc});
        bits.Bits(static_cast<std::uint32_t>(n), 5);
        bits.SignedBits(b, n);
        bits.SignedBits(cc, n);
    }
    // The translation count is always present; a 0 count means no coordinate bits follow.
    const int n = (tx == 0 && ty == 0) ? 0 : SignedBitCount({tx, ty});
    bits.Bits(static_cast<std::uint32_t>(n), 5);
    if (n > 0) {
        bits.SignedBits(tx, n);
        bits.SignedBits(ty, n);
    }
    return bits.Take();
}

// Solid fills are type 0x00 followed by one RGBA. Linear (0x10) and radial (0x12) fills take a
// matrix that maps the gradient square onto the bounds, followed by a two-stop gradient.
void FillStyle(ByteWriter& out, const Fill& fill, const QRectF& bounds) {
    if (fill.kind == Fill::Kind::Solid) {
        out.U8(0x00);
        Rgba32(out, fill.from);
        return;
    }
    // The gradient square spans -16384..16384 twips before the matrix.
    const double w = std::max(1.0, bounds.width() * 20), h = std::max(1.0, bounds.height() * 20);
    const QPointF centre = bounds.center();
    if (fill.kind == Fill::Kind::Linear) {
        const double radians = fill.angleDegrees * std::numbers::pi / 180;
        // The box's extent along the gradient direction makes the ramp cross the whole shape. At
        // 0° on a 2000×1000-twip box, length is 2000, so the scale is 2000/32768.
        const double length = std::abs(w * std::cos(radians)) + std::abs(h * std::sin(radians));
        out.U8(0x10);
        out.Append(
            Matrix(length / 32768, length / 32768, radians, Twips(centre.x()), Twips(centre.y())));
    } else {
        // A focus off the centre moves the circle, so its size grows to keep the box covered: a
        // focus of 0.25 gives 1.5 times the size.
        const double grow = 1 + 2 * std::max(std::abs(fill.focus.x()), std::abs(fill.focus.y()));
        out.U8(0x12);
        out.Append(Matrix(w * grow / 32768, h * grow / 32768, 0,
                          Twips(centre.x() + fill.focus.x() * bounds.width()),
                          Twips(centre.y() + fill.focus.y() * bounds.height())));
    }
    // Stops sit at ratios 0 and 255 and hold the from and to colours.
    out.U8(2);  // pad spread, normal interpolation, two stops
    out.U8(0);
    Rgba32(out, fill.from);
    out.U8(255);
    Rgba32(out, fill.to);
}

// The styles of one layer: one fill style, and one line style when outlined.
Bytes LayerStyles(const Layer& layer) {
    // One fill style. The width is at least one twip, so an outline of 0.01 px, which rounds to 0
    // twips, still shows.
    ByteWriter out;
    out.U8(1);
    FillStyle(out, layer.fill, layer.path.boundingRect());
    if (layer.outlineWidth > 0) {
        out.U8(1);
        out.U16(static_cast<std::uint32_t>(std::max(1, Twips(layer.outlineWidth))));
        Rgba32(out, layer.outline);
    } else {
        out.U8(0);
    }
    return out.Take();
}

// Shape records of a picture, written as bit fields with byte-aligned style
// arrays wherever a new layer starts.
class ShapeRecords {
public:
    // Records collect in m_bits. Before style arrays they are flushed to m_out, so those arrays
    // begin on a byte boundary. The caller writes the first layer's styles and bit counts before
    // the first Layer call.
    explicit ShapeRecords(ByteWriter& out) : m_out(out) {}

    void Layer(const demotitles::Layer& layer, bool first) {
        const bool outlined = layer.outlineWidth > 0;
        if (!first) {
            // State new styles alone; the selection follows in the next record.
            m_bits.Bits(0, 1);
            // This sets only the new-styles flag; the pending bits are flushed before the
            // byte-aligned arrays.
            m_bits.Bits(0b10000, 5);
            m_out.Append(m_bits.Take());
            m_bits = BitWriter();
            m_out.Append(LayerStyles(layer));
            // One bit per fill index, and one line bit only when the layer is outlined.
            m_out.U8((1u << 4) | (outlined ? 1u : 0u));
        }
        // Only a layer's first move selects its styles; later subpaths keep that selection.
        bool selected = false;
        for (int i = 0; i < layer.path.elementCount(); ++i) {
            const auto e = layer.path.elementAt(i);
            if (e.isMoveTo()) {
                CloseSubpath();
                MoveTo(QPointF(e.x, e.y), !selected, outlined);
                selected = true;
            } else if (e.isLineTo()) {
                LineTo(QPointF(e.x, e.y));
            } else if (e.isCurveTo()) {
                // In a QPainterPath, a curveTo element holds the first control point and is
                // followed by two data elements, the second control point and the end. Skipping
                // two here steps past them.
                const auto c2 = layer.path.elementAt(i + 1);
                const auto end = layer.path.elementAt(i + 2);
                CubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
                i += 2;
            }
        }
        CloseSubpath();
    }

    // The end record is six zero bits: a non-edge flag and five clear flags.
    void End() {
        m_bits.Bits(0, 6);
        m_out.Append(m_bits.Take());
    }

private:
    // Coordinates are absolute twips. When select is false, only the move flag is set.
    void MoveTo(QPointF p, bool select, bool outlined) {
        const std::int32_t x = Twips(p.x()), y = Twips(p.y());
        m_bits.Bits(0, 1);
        // new styles, line style, fill style 1, fill style 0, move to. The line
        // style is always set: an index left over from the layer before would
        // point past this layer's styles.
        m_bits.Bits(select ? 0b01011u : 0b00001u, 5);
        const int n = SignedBitCount({x, y});
        m_bits.Bits(static_cast<std::uint32_t>(n), 5);
        m_bits.SignedBits(x, n);
        m_bits.SignedBits(y, n);
        if (select) {
            m_bits.Bits(1, 1);  // fill style 0 = 1 (one bit per index)
            if (outlined)
                m_bits.Bits(1, 1);  // line style = 1; none takes no bits and means 0
        }
        // Later edges are deltas from the pen in twips. m_exact keeps the unrounded point for
        // curve maths.
        m_penX = m_startX = x;
        m_penY = m_startY = y;
        m_exact = p;
        m_open = true;
    }

    void LineTo(QPointF p) {
        // The delta is measured from the rounded pen, so each endpoint lands on its own rounded
        // twip and rounding error never builds up.
        Straight(Twips(p.x()) - m_penX, Twips(p.y()) - m_penY);
        m_exact = p;
    }

    // Zero edges are dropped. Deltas too large are halved recursively: dx = 100000 becomes two
    // edges of 50000.
    void Straight(std::int32_t dx, std::int32_t dy) {
        if (dx == 0 && dy == 0)
            return;
        if (std::abs(dx) > kMaxDelta || std::abs(dy) > kMaxDelta) {
            const std::int32_t hx = dx / 2, hy = dy / 2;
            Straight(hx, hy);
            Straight(dx - hx, dy - hy);
            return;
        }
        // n is at least 2 because the field stores n − 2.
        const int n = std::max(2, SignedBitCount({dx, dy}));
        m_bits.Bits(0b11, 2);  // edge, straight
        m_bits.Bits(static_cast<std::uint32_t>(n - 2), 4);
        m_bits.Bits(1, 1);  // general line
        m_bits.SignedBits(dx, n);
        m_bits.SignedBits(dy, n);
        m_penX += dx;
        m_penY += dy;
    }

    // A cubic Bézier as quadratic pieces: each half (or quarter, for long
    // curves) takes the control point that matches its end tangents on
    // average; exact for the quadratics a font's outline comes from.
    void CubicTo(QPointF c1, QPointF c2, QPointF end) {
        const QPointF p0 = m_exact;
        const double span =
            QLineF(p0, c1).length() + QLineF(c1, c2).length() + QLineF(c2, end).length();
        // Control-polygon length in pixels chooses the piece count: more than 120 gives 4, more
        // than 8 gives 2, otherwise 1. A span of 50 gives pieces over t 0–0.5 and 0.5–1.
        const int pieces = span > 120 ? 4 : span > 8 ? 2 : 1;
        const auto at = [&](double t) {
            const double u = 1 - t;
            return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
        };
        const auto tangent = [&](double t) {
            const double u = 1 - t;
            return 3 * u * u * (c1 - p0) + 6 * u * t * (c2 - c1) + 3 * t * t * (end - c2);
        };
        for (int i = 0; i < pieces; ++i) {
            const double t0 = static_cast<double>(i) / pieces,
                         t1 = static_cast<double>(i + 1) / pieces;
            const double h = t1 - t0;
            const QPointF a = at(t0), b = at(t1);
            // q1 and q2 are the cubic control points of the sub-piece. Each alone implies a
            // quadratic control: (3q1 − a)/2 and (3q2 − b)/2. The next line averages the two.
            const QPointF q1 = a + tangent(t0) * (h / 3), q2 = b - tangent(t1) * (h / 3);
            const QPointF control = (3 * (q1 + q2) - (a + b)) / 4;
            Curve(control, b);
        }
        // The next segment starts from the exact end, not the rounded pen.
        m_exact = end;
    }

    // SWF stores the control point relative to the pen and the anchor relative to the control. An
    // oversized curve becomes a straight edge to the anchor.
    void Curve(QPointF control, QPointF anchor) {
        const std::int32_t cx = Twips(control.x()) - m_penX, cy = Twips(control.y()) - m_penY;
        const std::int32_t ax = Twips(anchor.x()) - m_penX - cx,
                           ay = Twips(anchor.y()) - m_penY - cy;
        if (cx == 0 && cy == 0 && ax == 0 && ay == 0)
            return;
        if (std::max({std::abs(cx), std::abs(cy), std::abs(ax), std::abs(ay)}) > kMaxDelta) {
            Straight(cx + ax, cy + ay);
            return;
        }
        const int n = std::max(2, SignedBitCount({cx, cy, ax, ay}));
        m_bits.Bits(0b10, 2);  // edge, curved
        m_bits.Bits(static_cast<std::uint32_t>(n - 2), 4);
        m_bits.SignedBits(cx, n);
        m_bits.SignedBits(cy, n);
        m_bits.SignedBits(ax, n);
        m_bits.SignedBits(ay, n);
        m_penX += cx + ax;
        m_penY += cy + ay;
    }

    // A straight edge returns to the subpath start; Straight writes nothing if the pen is already
    // there.
    void CloseSubpath() {
        if (m_open)
            Straight(m_startX - m_penX, m_startY - m_penY);
        m_open = false;
    }

    ByteWriter& m_out;
    BitWriter m_bits;
    std::int32_t m_penX = 0, m_penY = 0, m_startX = 0, m_startY = 0;
    QPointF m_exact;
    bool m_open = false;
};

// CXFORMWITHALPHA: alpha as a multiplier, the tint as add terms.
Bytes ColourTransform(const Transform& t) {
    // Multipliers are 8.8 fixed point with 256 meaning 1.0, so alpha 0.5 becomes 128. Red, green
    // and blue multipliers stay 256.
    const std::int32_t alpha =
        static_cast<std::int32_t>(std::lround(std::clamp(t.alpha, 0.0, 1.0) * 256));
    const std::int32_t add[] = {std::clamp(t.tintR, -255, 255), std::clamp(t.tintG, -255, 255),
                                std::clamp(t.tintB, -255, 255), 0};
    const bool hasAdd = add[0] != 0 || add[1] != 0 || add[2] != 0;
    BitWriter bits;
    bits.Bits(hasAdd ? 1 : 0, 1);
    bits.Bits(1, 1);  // multiply terms
    // The bit count also covers the 256 multipliers, not just the alpha and tints.
    const int n = SignedBitCount({256, alpha, add[0], add[1], add[2]});
    bits.Bits(static_cast<std::uint32_t>(n), 4);
    for (const std::int32_t m : {256, 256, 256, alpha})
        bits.SignedBits(m, n);
    if (hasAdd)
        for (const std::int32_t a : add)
            bits.SignedBits(a, n);
    return bits.Take();
}

// 4-bit ADPCM as movies carry it: packets of 4096 samples, each a 16-bit
// first sample and a 6-bit step index, then 4095 codes of 4 bits; the encoder
// follows the decoder's own prediction so the errors do not add up.
Bytes EncodeAdpcm(const Samples& samples) {
    // Codes 0–3 in magnitude lower the step index by 1; codes 4–7 raise it by 2, 4, 6 or 8.
    static constexpr int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static constexpr int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    BitWriter bits;
    // The 2-bit field holds the code size minus 2.
    bits.Bits(2, 2);  // 4-bit codes
    int predicted = 0, index = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % 4096 == 0) {
            predicted = samples[i];
            // Start each packet on a step that fits the signal near it.
            int swing = 0;
            // swing is the largest jump between neighbours among the next seven samples. The index
            // is the first step at least that large: a swing of 30 gives index 15, step 31.
            for (std::size_t j = i + 1; j < std::min(samples.size(), i + 8); ++j)
                swing = std::max(swing, std::abs(samples[j] - samples[j - 1]));
            index = 0;
            while (index < 88 && kSteps[index] < swing)
                ++index;
            bits.SignedBits(predicted, 16);
            bits.Bits(static_cast<std::uint32_t>(index), 6);
            continue;
        }
        const int step = kSteps[index];
        int delta = samples[i] - predicted;
        std::uint32_t code = 0;
        if (delta < 0) {
            code = 8;
            delta = -delta;
        }
        // diff is rebuilt the way a decoder reads the code: step/8 plus each part whose bit is
        // set. With step 16 and delta 13, code 3 adds 2 + 8 + 4 = 14.
        int diff = step >> 3;
        if (delta >= step) {
            code |= 4;
            delta -= step;
            diff += step;
        }
        if (delta >= step >> 1) {
            code |= 2;
            delta -= step >> 1;
            diff += step >> 1;
        }
        if (delta >= step >> 2) {
            code |= 1;
            diff += step >> 2;
        }
        // Keeps the prediction within the 16-bit sample range and the step index within the table.
        predicted = std::clamp(code & 8 ? predicted - diff : predicted + diff, -32768, 32767);
        index = std::clamp(index + kIndexShift[code & 7], 0, 88);
        bits.Bits(code, 4);
    }
    return bits.Take();
}

Bytes TransformMatrix(const Transform& t) {
    // Transform rotation is in degrees.
    return Matrix(t.scaleX, t.scaleY, t.rotation * std::numbers::pi / 180, Twips(t.x), Twips(t.y));
}

bool IsPlainColour(const Transform& t) {
    // Fully opaque with no tint needs no colour transform.
    return t.alpha >= 1 && t.tintR == 0 && t.tintG == 0 && t.tintB == 0;
}

// PlaceObject2: a new character at the depth (character != 0) or a move of the
// one there; an empty matrix or colour transform is left as it was.
Bytes PlaceBody(std::uint16_t depth, std::uint16_t character, const Bytes& matrix,
                const Bytes& colour) {
    ByteWriter out;
    // Flags: 0x01 moves the existing object, 0x02 carries a character, 0x04 a matrix, 0x08 a
    // colour transform.
    out.U8((matrix.empty() ? 0 : 0x04) | (colour.empty() ? 0 : 0x08) | (character ? 0x02 : 0x01));
    out.U16(depth);
    if (character)
        out.U16(character);
    out.Append(matrix);
    out.Append(colour);
    return out.Take();
}

}  // namespace

Bytes DefineShape3Body(std::uint16_t id, const Picture& picture) {
    if (picture.empty())
        throw std::invalid_argument("a picture needs a layer");
    // Each layer's box grows by half its outline width plus one pixel, so an outline of 4 pads it
    // by 3 px.
    QRectF bounds;
    for (const auto& layer : picture) {
        const double pad = layer.outlineWidth / 2 + 1;
        bounds |= layer.path.boundingRect().adjusted(-pad, -pad, pad, pad);
    }
    ByteWriter out;
    out.U16(id);
    out.Append(swf::assembly::Rect(Twips(bounds.left()), Twips(bounds.right()), Twips(bounds.top()),
                                   Twips(bounds.bottom())));
    const Layer& first = picture.front();
    // The header carries the first layer's styles and bit counts. Later layers bring their own
    // through ShapeRecords, so style indices are always 1.
    out.Append(LayerStyles(first));
    out.U8((1u << 4) | (first.outlineWidth > 0 ? 1u : 0u));
    ShapeRecords records(out);
    for (std::size_t i = 0; i < picture.size(); ++i)
        records.Layer(picture[i], i == 0);
    records.End();
    return out.Take();
}

Bytes PlaceObject2Body(std::uint16_t depth, std::uint16_t character, bool first,
                       const Transform& t) {
    // The first placement carries the character and drops a plain colour transform. Later moves
    // always carry both matrix and colour.
    return PlaceBody(depth, first ? character : 0, TransformMatrix(t),
                     first && IsPlainColour(t) ? Bytes{} : ColourTransform(t));
}

MovieBuilder::MovieBuilder(int stageWidth, int stageHeight, double frameRate, int frameCount,
                           std::uint32_t backgroundRgb)
    : m_width(stageWidth),
      m_height(stageHeight),
      m_frameRate(frameRate),
      m_frameCount(std::clamp(frameCount, 1, 65535)),
      m_background(backgroundRgb) {}

std::uint16_t MovieBuilder::AddPicture(const Picture& picture) {
    // Pictures and sounds share one rising id counter. m_definitionIsSound runs parallel to
    // m_definitions and picks each one's tag code.
    const std::uint16_t id = m_nextId++;
    m_definitions.push_back(DefineShape3Body(id, picture));
    m_definitionIsSound.push_back(false);
    return id;
}

std::uint16_t MovieBuilder::AddSound(const Samples& samples) {
    const std::uint16_t id = m_nextId++;
    ByteWriter out;
    out.U16(id);
    out.U8((1 << 4) | (1 << 2) | (1 << 1));  // ADPCM, 11 kHz, 16-bit, mono
    // The sample count comes before the ADPCM data.
    out.U32(static_cast<std::uint32_t>(samples.size()));
    out.Append(EncodeAdpcm(samples));
    m_definitions.push_back(out.Take());
    m_definitionIsSound.push_back(true);
    return id;
}

void MovieBuilder::AddActor(std::uint16_t picture, std::function<Transform(int)> motion) {
    // Finish calls motion once for each frame, with the frame index.
    m_actors.push_back({picture, std::move(motion)});
}

void MovieBuilder::StartSound(int frame, std::uint16_t sound) {
    // A start outside frames 0 to frameCount − 1 is dropped.
    if (frame >= 0 && frame < m_frameCount)
        m_sounds.emplace(frame, sound);
}

Bytes MovieBuilder::Finish(bool compressed) const {
    swf::assembly::TagStream tags;
    const auto tag = [&tags](std::uint16_t code, const Bytes& body) {
        tags.Tag(static_cast<swf::assembly::TagCode>(code), body);
    };
    // Every definition comes before frame 0, so each placed shape and started sound is already
    // defined.
    tag(kFileAttributes, swf::assembly::FileAttributesBody(false));
    tag(kSetBackgroundColor, swf::assembly::BackgroundBody(m_background));
    for (std::size_t i = 0; i < m_definitions.size(); ++i)
        tag(m_definitionIsSound[i] ? kDefineSound : kDefineShape3, m_definitions[i]);

    // Only what changed since the previous frame is written.
    std::vector<Bytes> lastMatrix(m_actors.size()), lastColour(m_actors.size());
    for (int frame = 0; frame < m_frameCount; ++frame) {
        const auto [from, to] = m_sounds.equal_range(frame);
        for (auto it = from; it != to; ++it)
            tag(kStartSound, {static_cast<std::uint8_t>(it->second),
                              static_cast<std::uint8_t>(it->second >> 8), 0});
        for (std::size_t a = 0; a < m_actors.size(); ++a) {
            // Depth is the actor index plus one, so later actors draw on top.
            const auto depth = static_cast<std::uint16_t>(a + 1);
            const Transform t = m_actors[a].motion(frame);
            Bytes matrix = TransformMatrix(t);
            // A colour transform is left out while the actor is plain and none has been written.
            // Once one has been written, plain frames write an identity transform. Example: alpha
            // 0.5 at frame 3 and 1.0 at frame 4 writes multiplier 256 at frame 4, and nothing more
            // while it stays the same.
            Bytes colour = IsPlainColour(t) && (frame == 0 || lastColour[a].empty())
                               ? Bytes{}
                               : ColourTransform(t);
            if (frame == 0) {
                tag(kPlaceObject2, PlaceBody(depth, m_actors[a].picture, matrix, colour));
            } else if (matrix != lastMatrix[a] || colour != lastColour[a]) {
                tag(kPlaceObject2, PlaceBody(depth, 0, matrix == lastMatrix[a] ? Bytes{} : matrix,
                                             colour == lastColour[a] ? Bytes{} : colour));
            }
            lastMatrix[a] = std::move(matrix);
            lastColour[a] = std::move(colour);
        }
        // Every frame gets a ShowFrame, even when nothing moved.
        tag(kShowFrame, {});
    }
    tag(kEnd, {});
    return swf::assembly::AssembleMovie(kVersion, {m_width, m_height, m_frameRate, m_frameCount},
                                        tags, compressed);
}

}  // namespace demotitles
