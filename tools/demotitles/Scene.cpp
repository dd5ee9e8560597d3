/*
 * Reads a line-based title list into scene plans and builds a scene into a looping movie of props,
 * a banner and a tune. ParseTitleList splits each line into a kind and '|' fields. ParseScene
 * checks backdrop and tune names against BackdropNames and TuneNames, and ParseActor reads
 * "prop[*count] motion [#RRGGBB]". MakeTitleMovie makes the tune first, because its length in
 * beats sets the frame count that every motion loops over; it then draws pictures once per actor
 * group and gives each copy a motion closure from MakeMotion. All variation comes from Random
 * seeded by the caller, so one seed always gives one movie.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <sstream>

#include "Music.h"
#include "Props.h"
#include "Random.h"

namespace demotitles {
namespace {

// Every position below is in pixels on this 550 by 400 stage; at 20 frames a second, 340 frames
// last 17 seconds.
constexpr int kWidth = 550, kHeight = 400;
constexpr double kFrameRate = 20;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kBannerBottom = 64;  // nothing important is placed above this

// Returns the text between the first and last non-whitespace characters; an empty or
// all-whitespace string gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits on `sep` and trims each part. std::getline drops a final empty field, so a trailing
// separator adds it back: Split("a|b|", '|') gives "a", "b" and "", and ParseTitleList's field
// count sees all three. Empty input gives no parts at all.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        parts.push_back(Trim(part));
    if (!s.empty() && s.back() == sep)
        parts.emplace_back();
    return parts;
}

// Props that come in colours; the others keep their own.
bool IsColourful(const std::string& prop) {
    // Only these props take a colour from the cheerful palette in MakeTitleMovie; the rest get 0
    // from it unless the actor names a colour.
    static const std::set<std::string> colourful = {
        "balloon", "flower",  "fish",   "car",   "bird",   "butterfly",
        "card",    "heart",   "puzzle", "hanky", "circle", "triangle",
        "square",  "diamond", "boat",   "leaf",  "apple",  "brush"};
    return colourful.count(prop) > 0;
}

// Used when a colourful prop has no colour of its own; MakeTitleMovie steps through it three
// places at a time from a random start.
constexpr std::uint32_t kCheerful[] = {0xFF6B6B, 0xFFA53D, 0xFFD93B, 0x6BD66A,
                                       0x5EB8F0, 0x8A7BFF, 0xFF7BAC, 0x4FD6C8};

// Pixels across a prop is drawn at.
double DefaultSize(const std::string& prop) {
    // A prop missing from this table, "text:" letters included, is drawn 86 pixels across;
    // MakeTitleMovie also shrinks the size by 0.85 when more than six copies are asked for.
    static const std::map<std::string, double> sizes = {
        {"star", 44},    {"bubble", 40},        {"snowflake", 34},   {"butterfly", 56},
        {"bird", 64},    {"fish", 66},          {"flower", 80},      {"tree", 150},
        {"house", 130},  {"castle", 150},       {"balloon", 66},     {"cloud", 120},
        {"sun", 110},    {"moon", 96},          {"car", 120},        {"boat", 130},
        {"dino", 170},   {"clock", 170},        {"carrot", 120},     {"card", 74},
        {"leaf", 44},    {"drop", 46},          {"pebble", 40},      {"heart", 60},
        {"sprout", 70},  {"seaweed", 90},       {"rice", 120},       {"hanky", 50},
        {"hole", 110},   {"rainbow", 260},      {"jar", 130},        {"pear", 70},
        {"apple", 64},   {"elephant", 120},     {"duck", 80},        {"goose", 90},
        {"turtle", 100}, {"traffic-light", 90}, {"tooth", 110},      {"brush", 90},
        {"puzzle", 70},  {"circle", 70},        {"triangle", 70},    {"square", 70},
        {"diamond", 70}, {"hour-hand", 100},    {"minute-hand", 100}};
    const auto it = sizes.find(prop);
    return it == sizes.end() ? 86 : it->second;
}

// Accepts '#' and six hex digits and returns them as 0xRRGGBB, so "#FFA53D" gives 0xFFA53D. The
// length check and the count of digits std::stoul used work together: "#12ab3z" stops after five
// digits and is refused.
std::uint32_t ParseColour(const std::string& text, int line) {
    if (text.size() != 7 || text[0] != '#')
        throw TitleListError(line, "bad colour " + text);
    std::size_t used = 0;
    const unsigned long v = std::stoul(text.substr(1), &used, 16);
    if (used != 6)
        throw TitleListError(line, "bad colour " + text);
    return static_cast<std::uint32_t>(v);
}

// Reads up to three space-separated words: the prop with an optional '*count', the motion, and an
// optional colour. "balloon*5 rise #FF6B6B" gives prop "balloon", count 5, motion "rise" and that
// colour. A missing motion leaves an empty word, which MotionNames does not hold, so it is
// reported as an unknown motion.
ActorPlan ParseActor(const std::string& text, int line) {
    std::istringstream in(text);
    std::string what, motion, colour;
    in >> what >> motion >> colour;
    ActorPlan actor;
    const auto star = what.find('*');
    actor.prop = what.substr(0, star);
    if (star != std::string::npos) {
        try {
            actor.count = std::stoi(what.substr(star + 1));
        } catch (const std::exception&) {
            throw TitleListError(line, "bad count in " + what);
        }
        // Counts run from 1 to 40, so "bird*0" and "bird*41" are both refused.
        if (actor.count < 1 || actor.count > 40)
            throw TitleListError(line, "count out of range in " + what);
    }
    // A "text:" prop spells out its characters, one copy per code point: "text:ABC" gets count 3.
    // Counting UCS-4 code points rather than bytes keeps a multi-byte character as one copy,
    // matching the one picture per character that MakeTitleMovie draws.
    if (actor.prop.rfind("text:", 0) == 0) {
        // One copy per character.
        const QString letters = QString::fromUtf8(actor.prop.substr(5).c_str());
        if (letters.isEmpty() || star != std::string::npos)
            throw TitleListError(line, "text: takes its characters and no count");
        actor.count = static_cast<int>(letters.toUcs4().size());
    } else if (actor.prop != "shapes" && !IsProp(actor.prop)) {
        throw TitleListError(line, "unknown prop " + actor.prop);
    }
    const auto& motions = MotionNames();
    if (std::find(motions.begin(), motions.end(), motion) == motions.end())
        throw TitleListError(line, "unknown motion '" + motion + "'");
    actor.motion = motion;
    // With no colour word the colour stays unset, and MakeTitleMovie picks from the palette.
    if (!colour.empty())
        actor.colour = ParseColour(colour, line);
    return actor;
}

// Expects the four fields that ParseTitleList has counted: caption, backdrop, tune and actors.
// fields[3] is a comma list of actors, and empty entries, as in "a,,b" or after a trailing comma,
// are skipped.
ScenePlan ParseScene(const std::vector<std::string>& fields, int line) {
    ScenePlan scene;
    const auto& backdrops = BackdropNames();
    if (std::find(backdrops.begin(), backdrops.end(), fields[1]) == backdrops.end())
        throw TitleListError(line, "unknown backdrop " + fields[1]);
    scene.backdrop = fields[1];
    const auto& tunes = TuneNames();
    if (std::find(tunes.begin(), tunes.end(), fields[2]) == tunes.end())
        throw TitleListError(line, "unknown tune " + fields[2]);
    scene.tune = fields[2];
    for (const auto& actor : Split(fields[3], ','))
        if (!actor.empty())
            scene.actors.push_back(ParseActor(actor, line));
    return scene;
}

// ---- motion ----------------------------------------------------------------

struct StageFacts {
    double ground;  // where feet stand
    double water;   // surface for swimmers and boats
    // True only for the "underwater" backdrop; swimmers and bobbers then use the depth of the
    // stage rather than the water line.
    bool underwater;
    // Length of the movie; every motion turns frame numbers into fractions of it.
    int frames;
};

// Whole cycles over the movie, so the last frame leads smoothly into the first.
int Cycles(int frames, double seconds) {
    // Rounds frames / 20 / seconds to the nearest whole count, at least one: 340 frames with 8
    // seconds is 2.125 and gives 2, and 340 frames with 24 seconds is 0.71 and gives 1. A motion
    // then runs slightly faster or slower than asked, so that it is back in its frame-0 pose after
    // the last frame.
    return std::max(1, static_cast<int>(std::lround(frames / kFrameRate / seconds)));
}

// Maps v into [0, span), negative v included: Wrap(-30, 100) is 70 and Wrap(230, 100) is 30.
double Wrap(double v, double span) {
    return v - span * std::floor(v / span);
}

using Motion = std::function<Transform(int frame)>;

// Walkers, runners, cars and boats share the ground (or the water): each
// group gets its own stretch of the crossing so that groups do not overlap.
bool UsesLane(const std::string& motion) {
    // These motions travel across the stage at ground or water height, so when a scene has several
    // such groups they divide the crossing between them.
    return motion == "run" || motion == "hop" || motion == "walk" || motion == "drive" ||
           motion == "sail";
}

// The defaults put a lone group over the first 60% of the crossing; with three lane groups,
// MakeTitleMovie gives group k a start of k/3 and a share of 0.8/3.
struct Lane {
    double start = 0;    // fraction of a crossing where the group begins
    double share = 0.6;  // fraction of a crossing the group spreads over
};

// The motion of copy `i` of `n`; `r` draws this copy's own variation.
Motion MakeMotion(const std::string& kind, const std::string& prop, int i, int n, double size,
                  const StageFacts& s, Random& r, Lane lane = {}) {
    // F is the movie length in frames; each closure below turns frame f into cycles * f / F, so
    // frame F matches frame 0.
    const double w = kWidth, h = kHeight, F = s.frames;
    // With four copies, copy 0 gets 0.125 and copy 3 gets 0.875: evenly spaced and kept off the
    // edges.
    const double slot = (i + 0.5) / n;  // spread across the stage
    const double phase = r.Unit();
    // Movers go this far past each edge so they slide in and out of view: a 100-pixel prop wraps
    // 70 pixels outside the stage, over a span of 690.
    const double margin = size * 0.7;
    const double span = w + 2 * margin;
    const bool rooted = IsRooted(prop);
    // Rooted props have their origin at the foot and stand right on the ground line; the others
    // are drawn around their centre, so they are raised by 0.42 of their size to bring their
    // bottom close to the ground.
    const double standY = rooted ? s.ground : s.ground - size * 0.42;

    if (kind == "twinkle") {
        // Twinkling props stay at fixed random spots between the banner and about half the height,
        // with their scale pulsing between 0.65 and 1.05 times `base`.
        const double x = w * (0.08 + 0.84 * slot) + r.Between(-20, 20);
        const double y = r.Between(kBannerBottom + 10, h * 0.52);
        const int cycles = Cycles(s.frames, r.Between(1.2, 2.4));
        const double base = r.Between(0.7, 1.1);
        return [=](int f) {
            const double a = kTwoPi * (cycles * f / F + phase);
            return Transform{x,
                             y,
                             base * (0.85 + 0.2 * std::sin(a)),
                             base * (0.85 + 0.2 * std::sin(a)),
                             12 * std::sin(a / 2),
                             1};
        };
    }
    if (kind == "drift" || kind == "fly" || kind == "run" || kind == "hop" || kind == "walk" ||
        kind == "swim" || kind == "drive" || kind == "sail") {
        // All crossing motions move left to right, one crossing per cycle; the branches below only
        // choose how long a crossing takes and at what height. Cars use a road near 84% of the
        // height, with every other copy 10 pixels higher, and boats sit 2% of their size above the
        // water line.
        double seconds = 8, y = standY;
        if (kind == "drift") {
            seconds = r.Between(16, 26);
            y = r.Between(kBannerBottom + 6, h * 0.36);
        } else if (kind == "fly") {
            seconds = r.Between(6, 9);
            y = r.Between(kBannerBottom + 20, h * 0.5);
        } else if (kind == "swim") {
            seconds = r.Between(7, 11);
            // Underwater, swimmers spread from 30% to 78% of the height; otherwise they sit just
            // below the water line.
            y = s.underwater ? r.Between(h * 0.3, h * 0.78) : s.water + size * 0.05;
        } else if (kind == "walk" || kind == "sail") {
            seconds = r.Between(12, 16);
            if (kind == "sail")
                y = s.water - size * 0.02;
        } else if (kind == "drive") {
            seconds = r.Between(5, 7);
            y = h * 0.84 - (i % 2) * 10;
        } else if (kind == "hop") {
            seconds = 10;
        }
        const int cycles = Cycles(s.frames, seconds);
        // The lift below, |sin(pi * t * steps * 2)|, peaks twice per step, so with steps 8 a
        // walker rises 16 times per crossing and with steps 3 a hopper rises 6 times.
        const int steps = kind == "hop" ? 3 : 8;  // bounces per crossing
        // Drift, fly and swim copies start at their slot plus some jitter. Lane movers start at
        // their lane's start and spread over its share: copy 2 of 4 in a lane starting at 0.5 with
        // share 0.4 starts at 0.7 of a crossing.
        const double offset = kind == "drift" || kind == "fly" || kind == "swim"
                                  ? slot + r.Between(-0.1, 0.1)
                                  : lane.start + static_cast<double>(i) / n * lane.share;
        return [=](int f) {
            const double t = cycles * f / F + offset;
            // t counts crossings. Wrapping t * span and shifting left by the margin runs x from
            // -margin to width + margin, then back to the left edge.
            const double x = Wrap(t * span, span) - margin;
            Transform tr{x, y};
            if (kind == "fly") {
                tr.y += 18 * std::sin(kTwoPi * t * 3);
                tr.scaleY = 0.82 + 0.18 * std::abs(std::cos(kTwoPi * t * 14));
            } else if (kind == "swim") {
                tr.y += 12 * std::sin(kTwoPi * t * 3 + phase * kTwoPi);
                tr.rotation = -10 * std::cos(kTwoPi * t * 3 + phase * kTwoPi);
            } else if (kind == "drift") {
                tr.y += 5 * std::sin(kTwoPi * t * 2);
            } else if (kind == "sail") {
                tr.y += 4 * std::sin(kTwoPi * t * 5);
                tr.rotation = 5 * std::sin(kTwoPi * t * 5 + 1);
            } else {
                // Run, hop, walk and drive share this lift: 55% of the size for hops, 8% for walks
                // and 22% for runs and cars.
                const double hop = std::abs(std::sin(std::numbers::pi * t * steps * 2));
                const double height = kind == "hop" ? 0.55 : kind == "walk" ? 0.08 : 0.22;
                tr.y -= hop * size * height;
                if (kind == "hop") {
                    // Close to the ground (lift under 0.15) a hopper squashes: at lift 0 it is
                    // 0.88 tall and 1.12 wide.
                    const double squash = hop < 0.15 ? 0.88 + hop : 1;
                    tr.scaleY = squash;
                    tr.scaleX = 2 - squash;
                } else if (kind != "drive") {
                    tr.rotation = (kind == "walk" ? 4 : 7) * std::sin(kTwoPi * t * steps);
                }
            }
            return tr;
        };
    }
    if (kind == "sway" || kind == "still" || kind == "float" || kind == "bob" || kind == "bounce" ||
        kind == "dance" || kind == "colours" || kind == "peek") {
        // These motions keep one place in a row across the middle 80% of the width; copies in a
        // group get a small sideways jitter so they do not sit in a perfectly even line.
        const double x = w * (0.1 + 0.8 * slot) + (n > 1 ? r.Between(-12, 12) : 0);
        double y = standY;
        if (kind == "bob")
            y = s.underwater ? h * 0.55 : s.water;
        // Floaters, and colour changers that are not rooted, hang at mid-height; more than five
        // copies split into two staggered rows at 42% and 64% of the height.
        if (kind == "float" || (kind == "colours" && !rooted))
            y = n > 5 ? (i % 2 ? h * 0.64 : h * 0.42) : h * 0.55;
        // Bounce and dance use one-second cycles and the rest use three, each rounded by Cycles to
        // fit the movie.
        const int cycles = Cycles(s.frames, kind == "bounce" ? 1.0 : kind == "dance" ? 1.0 : 3.0);
        return [=](int f) {
            const double a = kTwoPi * (cycles * f / F + phase);
            Transform tr{x, y};
            if (kind == "sway") {
                tr.rotation = 7 * std::sin(a);
            } else if (kind == "still") {
                tr.scaleX = tr.scaleY = 1 + 0.03 * std::sin(a);
            } else if (kind == "float") {
                tr.y += 8 * std::sin(a);
                tr.rotation = 4 * std::sin(a + 1);
            } else if (kind == "bob") {
                tr.y += 6 * std::sin(a);
                tr.rotation = 6 * std::sin(a + 1);
            } else if (kind == "bounce" || kind == "dance") {
                // |sin(a/2)| rises once per cycle, to 90% of the size for bounce and 30% for
                // dance. Near the bottom (lift under 0.12) the prop squashes, at lift 0 to 0.85
                // high and 1.15 wide.
                const double up = std::abs(std::sin(a / 2));
                tr.y -= up * size * (kind == "bounce" ? 0.9 : 0.3);
                if (kind == "dance")
                    tr.rotation = 12 * std::sin(a / 2 + (i % 2) * std::numbers::pi);
                if (up < 0.12) {
                    tr.scaleY = 0.85 + up;
                    tr.scaleX = 2 - tr.scaleY;
                }
            } else if (kind == "colours") {
                // The hue goes round twice per cycle, with each copy offset by i/n. The three tint
                // channels are sines about a third of a turn apart, each kept between -60 and 60
                // by the int cast.
                const double hue = cycles * f / F * 2 + static_cast<double>(i) / n;
                tr.tintR = static_cast<int>(60 * std::sin(kTwoPi * hue));
                tr.tintG = static_cast<int>(60 * std::sin(kTwoPi * hue + 2.1));
                tr.tintB = static_cast<int>(60 * std::sin(kTwoPi * hue + 4.2));
                tr.y -= 10 * std::abs(std::sin(a));
            } else {  // peek: up from behind the ground and back
                // Copies rise in turn, 2 radians apart. While the sine is negative a copy sits
                // half its size below the ground line with alpha 0; at the peak its centre is 0.4
                // of its size above the ground.
                const double up = std::max(0.0, std::sin(a + i * 2.0));
                tr.y = s.ground + size * 0.5 - up * size * 0.9;
                tr.alpha = up > 0.02 ? 1 : 0;
            }
            return tr;
        };
    }
    if (kind == "rise" || kind == "fall") {
        const double x = w * (0.08 + 0.84 * slot) + r.Between(-15, 15);
        const int cycles = Cycles(s.frames, r.Between(6, 10));
        // The trip runs from one margin below the stage to one margin above the banner's bottom,
        // in the opposite direction for falling props.
        const double spanY = h - kBannerBottom + 2 * margin;
        return [=](int f) {
            const double t = cycles * f / F + phase;
            const double travel = Wrap(t * spanY, spanY);
            Transform tr;
            tr.x = x + 14 * std::sin(kTwoPi * t * 2);
            tr.y = kind == "rise" ? h + margin - travel : kBannerBottom - margin + travel;
            // Falling props spin a full turn twice per trip; rising props only rock by 6 degrees.
            tr.rotation = kind == "fall" ? 360 * Wrap(t * 2, 1) : 6 * std::sin(kTwoPi * t * 2);
            return tr;
        };
    }
    if (kind == "spin" || kind == "shine") {
        double x = w * (0.1 + 0.8 * slot), y = h * 0.45;
        // A lone sun goes top right and a lone moon top left, both under the banner; any other
        // single prop goes in the middle.
        if (n == 1) {
            if (prop == "sun" || prop == "moon") {
                x = prop == "sun" ? w - 80 : 80;
                y = kBannerBottom + 50;
            } else {
                x = w / 2;
                y = h * 0.55;
            }
        }
        // A shine cycle of about 24 seconds rocks the prop by 18 degrees, and a spin makes a full
        // turn about every 4 seconds; both pulse their scale by 5% four times per cycle.
        const int turns = Cycles(s.frames, kind == "shine" ? 24 : 4);
        return [=](int f) {
            Transform tr{x, y};
            const double t = f / F;
            tr.rotation = kind == "shine" ? 18 * std::sin(kTwoPi * turns * t) : 360 * turns * t;
            tr.scaleX = tr.scaleY = 1 + 0.05 * std::sin(kTwoPi * turns * t * 4);
            return tr;
        };
    }
    if (kind == "orbit") {
        // Copies are spaced evenly round an ellipse. The scale 0.8 + 0.2 sin(a) peaks where
        // sin(a), and so y, is largest, which makes the lower half bigger as if it were nearer.
        const double cx = w / 2, cy = h * 0.6, rx = w * 0.32, ry = h * 0.16;
        const int turns = Cycles(s.frames, 10);
        return [=](int f) {
            const double a = kTwoPi * (turns * f / F + static_cast<double>(i) / n);
            Transform tr{cx + rx * std::cos(a), cy + ry * std::sin(a)};
            const double depth = 0.8 + 0.2 * std::sin(a);
            tr.scaleX = tr.scaleY = depth;
            tr.y -= 10 * std::abs(std::sin(a * 4));
            return tr;
        };
    }
    if (kind == "grow") {
        const double x = n == 1 ? w / 2 : w * (0.1 + 0.8 * slot);
        const double y = rooted ? s.ground : h * 0.62;
        const int cycles = Cycles(s.frames, 4);
        return [=](int f) {
            // A single grower starts its cycle at phase 0 and groups keep their random phases.
            // Rooted growers scale about their foot, and the others also lift by up to 18 pixels.
            const double a = kTwoPi * (cycles * f / F + (n > 1 ? phase : 0));
            Transform tr{x, y - (rooted ? 0 : 18 * std::max(0.0, std::sin(a)))};
            tr.scaleX = tr.scaleY = 0.85 + 0.2 * (0.5 + 0.5 * std::sin(a));
            tr.rotation = 6 * std::sin(a * 3);
            return tr;
        };
    }
    if (kind == "pop" || kind == "parade" || kind == "row") {
        // One after another; each stays a while, then all start again.
        const int cols = std::min(n, 5);
        const int row = i / cols, col = i % cols;
        const int rows = (n + cols - 1) / cols;
        const double x = w * (0.5 + (col - (cols - 1) / 2.0) / (cols + 0.6));
        const double y = kind == "row"   ? s.ground
                         : kind == "pop" ? s.ground - size * 0.3
                                         : h * 0.56 + (row - (rows - 1) / 2.0) * size * 1.1;
        // Pop loops every 6 seconds; parade loops every max(6, n) seconds, so a larger group has
        // time for each copy's entrance.
        const int cycles = Cycles(s.frames, kind == "pop" ? 6 : std::max(6.0, n * 1.0));
        return [=](int f) {
            const double t = Wrap(cycles * f / F, 1);
            Transform tr{x, y};
            if (kind == "row") {
                return tr;
            }
            if (kind == "parade") {
                // Copy i appears at 0.85 * i / n of the loop and grows from nothing to full size
                // within 1/(4n) of the loop; before its start time it is hidden.
                const double start = 0.85 * i / n, age = t - start;
                const double grow = std::clamp(age * n * 4, 0.0, 1.0);
                tr.scaleX = tr.scaleY = grow * (1 + 0.25 * std::sin(std::numbers::pi * grow));
                tr.alpha = grow > 0 ? 1 : 0;
            } else {
                // Pop runs twice per loop, with copies 1.7/n apart. Each copy spends the first 35%
                // of its local time rising and sinking back, moving down as it flattens so its
                // bottom stays put, and is hidden for the rest.
                const double local = Wrap(t * 2 - static_cast<double>(i) / n * 1.7, 1);
                const double up = local < 0.35 ? std::sin(std::numbers::pi * local / 0.35) : 0;
                // Up out of the ground: the foot stays where it is.
                tr.y += (1 - up) * size * 0.45;
                tr.scaleY = std::max(0.02, up);
                tr.alpha = up > 0.05 ? 1 : 0;
            }
            return tr;
        };
    }
    if (kind == "flip") {
        // Cards sit in a grid of up to four columns. scaleX follows cos(a), so each card narrows,
        // turns over and widens again, each copy i/n of a cycle behind the previous one.
        const int cols = std::min(n, 4);
        const int col = i % cols, row = i / cols, rows = (n + cols - 1) / cols;
        const double x = w * (0.5 + (col - (cols - 1) / 2.0) / (cols + 0.5));
        const double y = h * 0.58 + (row - (rows - 1) / 2.0) * size * 1.25;
        const int cycles = Cycles(s.frames, 3);
        return [=](int f) {
            const double a = kTwoPi * (cycles * f / F - static_cast<double>(i) / n);
            Transform tr{x, y};
            tr.scaleX = std::cos(a);
            // cos(a) passes zero twice per cycle, and this keeps the width at 0.02 or more; while
            // scaleX is negative, the card's back shows with tintR 40.
            if (std::abs(tr.scaleX) < 0.02)
                tr.scaleX = 0.02;
            tr.tintR = tr.scaleX < 0 ? 40 : 0;
            return tr;
        };
    }
    // "tick" and anything else: stand in the middle.
    return [=](int) { return Transform{w / 2, h * 0.56}; };
}

// Background colour handed to the movie for each backdrop; any backdrop not named here gets the
// last value.
std::uint32_t SkyColour(const std::string& backdrop) {
    if (backdrop == "night")
        return 0x1B2350;
    if (backdrop == "dusk")
        return 0xFF9A6B;
    if (backdrop == "room")
        return 0xFFE8C8;
    if (backdrop == "underwater")
        return 0x5EC8F0;
    return 0x8FD3FF;
}

// Picks the melody's instrument from the voice; the return after the switch handles a value
// outside the listed cases.
Instrument InstrumentFor(Voice voice) {
    switch (voice) {
    case Voice::Songs: return Instrument::MusicBox;
    case Voice::Stories: return Instrument::Marimba;
    case Voice::Knowledge: return Instrument::Chime;
    case Voice::Games: return Instrument::Xylophone;
    }
    return Instrument::MusicBox;
}

}  // namespace

// Every motion ParseActor accepts. "tick" is the only one MakeMotion has no branch for, so it gets
// the fixed centred position.
const std::vector<std::string>& MotionNames() {
    static const std::vector<std::string> names = {
        "twinkle", "drift", "fly",    "run",   "hop",  "walk",   "swim",
        "drive",   "sail",  "sway",   "still", "bob",  "bounce", "dance",
        "colours", "peek",  "rise",   "fall",  "spin", "shine",  "orbit",
        "grow",    "pop",   "parade", "flip",  "tick", "float",  "row"};
    return names;
}

// Each line that is neither blank nor starts with '#' reads "kind: fields", with the fields split
// on '|'. "missing" takes one name; "title" and "placeholder" take caption, backdrop, tune and
// actors. Each title caption may appear only once, a later placeholder replaces an earlier one,
// and if there is none the error gives the number of the last line read.
TitleList ParseTitleList(const std::string& utf8Text) {
    TitleList list;
    std::istringstream in(utf8Text);
    std::string raw;
    int line = 0;
    bool havePlaceholder = false;
    while (std::getline(in, raw)) {
        ++line;
        // Strips this three-byte prefix from the first line only, so that line's kind still
        // parses.
        if (line == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
            raw.erase(0, 3);
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#')
            continue;
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            throw TitleListError(line, "expected 'kind: fields'");
        const std::string kind = Trim(text.substr(0, colon));
        const auto fields = Split(text.substr(colon + 1), '|');
        if (kind == "missing") {
            if (fields.size() != 1 || fields[0].empty())
                throw TitleListError(line, "missing: needs one name");
            list.missing.push_back(fields[0]);
        } else if (kind == "title" || kind == "placeholder") {
            if (fields.size() != 4 || fields[0].empty())
                throw TitleListError(line, "wrong number of fields");
            ScenePlan scene = ParseScene(fields, line);
            if (kind == "placeholder") {
                list.placeholderCaption = fields[0];
                list.placeholder = std::move(scene);
                havePlaceholder = true;
            } else if (!list.titles.emplace(fields[0], std::move(scene)).second) {
                throw TitleListError(line, "title listed twice: " + fields[0]);
            }
        } else {
            throw TitleListError(line, "unknown kind " + kind);
        }
    }
    if (!havePlaceholder)
        throw TitleListError(line, "no placeholder line");
    return list;
}

// Builds a scene from the seed alone: two drifting clouds, four to seven copies of one crowd prop
// using the motion at the same index in kMotions, and one or two dancing friends, on one of four
// backdrops. The draws come in a fixed order, so a seed always gives the same scene.
ScenePlan DefaultScene(std::uint32_t seed) {
    Random r(seed);
    static const char* kBackdrops[] = {"meadow", "day", "pond", "forest"};
    static const char* kCrowds[] = {"balloon", "butterfly", "bird", "flower", "heart", "bubble"};
    static const char* kMotions[] = {"rise", "fly", "fly", "sway", "rise", "rise"};
    static const char* kFriends[] = {"bear", "rabbit", "cat", "duck", "kid", "pig"};
    ScenePlan scene;
    scene.backdrop = kBackdrops[r.Below(4)];
    const int crowd = r.Below(6);
    scene.actors.push_back({"cloud", 2, "drift", std::nullopt});
    scene.actors.push_back({kCrowds[crowd], 4 + r.Below(4), kMotions[crowd], std::nullopt});
    scene.actors.push_back({kFriends[r.Below(6)], 1 + r.Below(2), "dance", std::nullopt});
    return scene;
}

swf::Bytes MakeTitleMovie(const ScenePlan& scene, const QString& caption, std::uint32_t seed,
                          Voice voice) {
    // Work goes in this order: tune, stage facts, backdrop, actor groups, banner, then notes. `r`
    // is shared by all groups, so adding or reordering actors changes the draws of every group
    // after them.
    Random r(seed);
    const Tune tune = MakeTune(scene.tune, seed);
    // At 120 beats a minute a beat lasts 10 frames, so a 32-beat tune gives 320 frames plus 20 for
    // the final second, 340 in all.
    const double framesPerBeat = kFrameRate * 60 / tune.beatsPerMinute;
    // The last note rings out for a second before the movie starts again.
    const int frames =
        static_cast<int>(std::ceil(tune.Beats() * framesPerBeat)) + static_cast<int>(kFrameRate);

    MovieBuilder movie(kWidth, kHeight, kFrameRate, frames, SkyColour(scene.backdrop));
    const StageFacts facts{GroundLine(scene.backdrop, kHeight), WaterLine(scene.backdrop, kHeight),
                           scene.backdrop == "underwater", frames};

    const auto backdrop = movie.AddPicture(DrawBackdrop(scene.backdrop, kWidth, kHeight));
    movie.AddActor(backdrop, [](int) { return Transform{}; });

    // Lane groups are counted first so each can take an equal start offset; a scene with one lane
    // group gives it the default Lane.
    int lanes = 0, lane = 0;
    for (const auto& actor : scene.actors)
        lanes += UsesLane(actor.motion) ? 1 : 0;
    for (const auto& actor : scene.actors) {
        Lane group;
        if (UsesLane(actor.motion) && lanes > 1) {
            group.start = static_cast<double>(lane) / lanes;
            group.share = 0.8 / lanes;
            ++lane;
        }
        // A crowd of seven balloons is drawn at 66 * 0.85 = 56.1 pixels.
        const double size = DefaultSize(actor.prop) * (actor.count > 6 ? 0.85 : 1.0);
        // A few differently coloured pictures for a crowd, reused in turn.
        std::vector<std::uint16_t> pictures;
        // The start colour is drawn for every group, used or not, so the draws that follow do not
        // depend on whether a group is colourful.
        const int firstColour = r.Below(static_cast<int>(std::size(kCheerful)));
        // A named colour wins. Otherwise, with a start of 2, variants 0 to 3 get palette entries
        // 2, 5, 0 and 3.
        const auto cheerful = [&](int v) {
            return actor.colour
                       ? *actor.colour
                       : kCheerful[(firstColour + v * 3) % static_cast<int>(std::size(kCheerful))];
        };
        if (actor.prop.rfind("text:", 0) == 0) {
            // A picture per character, each its own colour.
            const auto letters = QString::fromUtf8(actor.prop.substr(5).c_str()).toUcs4();
            // Each letter becomes its own picture at 0.8 of the size, with a 3-pixel outline.
            for (int v = 0; v < static_cast<int>(letters.size()); ++v)
                pictures.push_back(movie.AddPicture(
                    DrawText(QString::fromUcs4(reinterpret_cast<const char32_t*>(&letters[v]), 1),
                             size * 0.8, cheerful(v), 0x4A3428, 3)));
        } else if (actor.prop == "shapes") {
            static const char* kShapes[] = {"circle", "triangle", "square", "diamond"};
            // Up to four shapes, one of each; further copies reuse them in turn through i %
            // pictures.size().
            for (int v = 0; v < std::min(actor.count, 4); ++v)
                pictures.push_back(movie.AddPicture(DrawProp(kShapes[v], cheerful(v), size)));
        } else {
            // A named colour, or a prop that is not colourful, needs only one picture; otherwise
            // up to four colour variants are made and the copies cycle through them.
            const int variants =
                actor.colour || !IsColourful(actor.prop) ? 1 : std::min(actor.count, 4);
            for (int v = 0; v < variants; ++v)
                pictures.push_back(movie.AddPicture(DrawProp(
                    actor.prop, IsColourful(actor.prop) || actor.colour ? cheerful(v) : 0, size)));
        }
        for (int i = 0; i < actor.count; ++i) {
            // Each copy gets its own generator, seeded from the shared one, so however many
            // numbers one motion draws, the seeds of later copies stay the same.
            Random own(r.Next());
            movie.AddActor(
                pictures[static_cast<std::size_t>(i) % pictures.size()],
                MakeMotion(actor.motion, actor.prop, i, actor.count, size, facts, own, group));
        }
        if (actor.motion == "tick") {
            // The clock's hands: a turn of the minute hand every four seconds.
            const Motion face = MakeMotion("tick", actor.prop, 0, 1, size, facts, r);
            const int turns = Cycles(frames, 4);
            const auto hour = movie.AddPicture(DrawProp("hour-hand", 0, size));
            const auto minute = movie.AddPicture(DrawProp("minute-hand", 0, size));
            movie.AddActor(hour, [=](int f) {
                Transform t = face(f);
                t.rotation = 300 + 360.0 * turns * f / frames / 12;
                return t;
            });
            movie.AddActor(minute, [=](int f) {
                Transform t = face(f);
                t.rotation = 360.0 * turns * f / frames;
                return t;
            });
        }
    }

    // The banner sits at the top centre and bobs 3 pixels around y = 34, on a cycle of about 3
    // seconds.
    const auto banner = movie.AddPicture(DrawBanner(caption, kWidth - 40));
    movie.AddActor(banner, [frames](int f) {
        return Transform{kWidth / 2.0, 34 + 3 * std::sin(kTwoPi * Cycles(frames, 3) * f / frames)};
    });

    // The tune: every note starts on its frame.
    const Instrument lead = InstrumentFor(voice);
    // Caches one sound per (bass flag, pitch): a repeated note reuses the sound already added and
    // is only started again at its new frame.
    std::map<std::pair<int, int>, std::uint16_t> sounds;  // (voice, pitch) -> sound
    const auto schedule = [&](const std::vector<Note>& notes, bool bass) {
        // Rests still add their beats, so each note starts at its running beat count: beat 3.5
        // with 10 frames a beat starts at frame 35.
        double beat = 0;
        for (const auto& note : notes) {
            if (note.pitch != kRest) {
                // Melody notes sound 12 pitch steps above their written pitch, while bass notes
                // keep theirs.
                const int pitch = bass ? note.pitch : note.pitch + 12;
                auto [it, added] = sounds.try_emplace({bass ? 1 : 0, pitch}, 0);
                if (added)
                    it->second = movie.AddSound(
                        Synthesize(bass ? Instrument::Bass : lead, pitch, bass ? 0.3 : 0.36));
                movie.StartSound(static_cast<int>(std::lround(beat * framesPerBeat)), it->second);
            }
            beat += note.beats;
        }
    };
    schedule(tune.melody, false);
    schedule(tune.bass, true);
    return movie.Finish(true);
}

}  // namespace demotitles
