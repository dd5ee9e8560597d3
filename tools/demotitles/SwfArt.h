#pragma once
// Pictures, motion and notes as Flash movie tags: the vocabulary the demo
// titles are written in. A picture is a stack of filled (and outlined) paths;
// an actor is a picture on its own depth with a transform for every frame; a
// note is an event sound started on a frame, so the music follows the timeline
// and a stopped movie starts no new notes.
#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "swf/Swf.h"

namespace demotitles {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Rgba RgbOf(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), alpha};
}

// How a layer is filled. Gradients run from `from` to `to` across the layer's
// bounds: linear ones along `angleDegrees` (90 = top to bottom), radial ones
// from a centre shifted by `focus` (fractions of the bounds) to the rim.
struct Fill {
    enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
    Rgba from;
    Rgba to;
    double angleDegrees = 90;
    QPointF focus;
};

inline Fill Solid(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {Fill::Kind::Solid, RgbOf(rgb, alpha), RgbOf(rgb, alpha), 90, {}};
}
inline Fill Linear(std::uint32_t from, std::uint32_t to, double angleDegrees = 90) {
    return {Fill::Kind::Linear, RgbOf(from), RgbOf(to), angleDegrees, {}};
}
inline Fill Radial(std::uint32_t centre, std::uint32_t rim, QPointF focus = {}) {
    return {Fill::Kind::Radial, RgbOf(centre), RgbOf(rim), 0, focus};
}

// One layer of a picture; coordinates in pixels. Subpaths of one layer should
// not overlap (the player fills even-odd); overlapping parts go on layers of
// their own, later layers drawn on top.
struct Layer {
    QPainterPath path;
    Fill fill;
    double outlineWidth = 0;  // pixels; 0 = no outline
    Rgba outline = RgbOf(0x3A2A1A);
};

using Picture = std::vector<Layer>;

// Where and how an actor stands on one frame. The picture's origin goes to
// (x, y); it is scaled, then rotated clockwise by `rotation` degrees. `alpha`
// fades it, `tint` is added to its colours (-255..255 per channel).
struct Transform {
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;
    double alpha = 1;
    int tintR = 0, tintG = 0, tintB = 0;
};

// Mono 16-bit samples at kSampleRate.
using Samples = std::vector<std::int16_t>;
inline constexpr int kSampleRate = 11025;

// Builds one movie: pictures and sounds are defined once; actors get a
// transform for every frame (only changes are written); sounds start on frames.
class MovieBuilder {
public:
    MovieBuilder(int stageWidth, int stageHeight, double frameRate, int frameCount,
                 std::uint32_t backgroundRgb);

    int FrameCount() const { return m_frameCount; }

    // Character ids of the defined picture or sound.
    std::uint16_t AddPicture(const Picture& picture);
    std::uint16_t AddSound(const Samples& samples);

    // The actor goes on the next depth, in front of every earlier actor.
    void AddActor(std::uint16_t picture, std::function<Transform(int frame)> motion);
    void StartSound(int frame, std::uint16_t sound);

    // The finished movie (ActionScript 2, loops when played through).
    swf::Bytes Finish(bool compressed) const;

private:
    struct Actor {
        std::uint16_t picture;
        std::function<Transform(int frame)> motion;
    };

    int m_width, m_height;
    double m_frameRate;
    int m_frameCount;
    std::uint32_t m_background;
    std::uint16_t m_nextId = 1;
    std::vector<swf::Bytes> m_definitions;  // DefineShape3 / DefineSound tags, in order
    std::vector<bool> m_definitionIsSound;
    std::vector<Actor> m_actors;
    std::multimap<int, std::uint16_t> m_sounds;  // frame -> sound
};

// Tag bodies, exposed for tests.
swf::Bytes DefineShape3Body(std::uint16_t id, const Picture& picture);
swf::Bytes PlaceObject2Body(std::uint16_t depth, std::uint16_t character, bool first,
                            const Transform& transform);

}  // namespace demotitles
