#pragma once
// The pictures demo titles are made of: animals, plants, sky, toys and
// letters, drawn as filled paths with a soft outline. Every prop is drawn
// around its own centre, except rooted ones (plants, houses), whose origin is
// the middle of their foot so that swaying bends them at the ground.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "SwfArt.h"

namespace demotitles {

// The names a scene may use.
const std::vector<std::string>& PropNames();
bool IsProp(const std::string& name);
bool IsRooted(const std::string& name);

// `name` at about `size` pixels across; `colour` (0xRRGGBB) is the main colour
// where the prop has one to vary (balloons, flowers, cars ...), others keep
// their own. Throws std::invalid_argument for an unknown name.
Picture DrawProp(const std::string& name, std::uint32_t colour, double size);

// A text as filled glyph outlines, centred on the origin; `pixelSize` is the
// font's pixel size. Needs a running QGuiApplication (for the fonts).
Picture DrawText(const QString& text, double pixelSize, std::uint32_t fillRgb,
                 std::uint32_t outlineRgb, double outlineWidth);

// The backdrop of a scene, covering the stage: "day", "night", "dusk",
// "meadow", "farm", "pond", "sea", "underwater", "snow", "room", "forest",
// "road", "field". `GroundLine` is where feet stand on it.
const std::vector<std::string>& BackdropNames();
Picture DrawBackdrop(const std::string& name, int width, int height);
double GroundLine(const std::string& backdrop, int height);
double WaterLine(const std::string& backdrop, int height);  // surface for swimmers and boats

// A rounded banner with the title's name for the top of the stage.
Picture DrawBanner(const QString& title, double maxWidth);

}  // namespace demotitles
