/*
 * Keeps one colour as 8-bit RGB and as float HSL and converts between them on demand. Each setter
 * stores one form and marks the other stale. Each getter first calls UpdateHSL or UpdateRGB, which
 * recompute only when that form's valid flag is false. Hue is in degrees, and saturation and
 * lightness run from 0 to 1.
 */
#include "HslColor.h"

#include <algorithm>

// The hue is wrapped once: 300 + 120 = 420 becomes 60. The channel then ramps from m1 to m2 over
// 0..60, holds m2 below 180, ramps back down until 240, and stays at m1 after that.
std::uint8_t HueToChannel(float m1, float m2, float h) {
    if (h > 360)
        h -= 360;
    else if (h < 0)
        h += 360;
    float v;
    if (h < 60)
        v = m1 + (m2 - m1) * h / 60;
    else if (h < 180)
        v = m2;
    else if (h < 240)
        v = m1 + (m2 - m1) * (240 - h) / 60;
    else
        v = m1;
    const float scaled = v * 255;
    // Truncates, then keeps the low byte: 0.5 * 255 = 127.5 gives 127.
    return static_cast<std::uint8_t>(static_cast<int>(scaled) & 0xFF);
}

// Only RGB is filled in; the field defaults mark HSL stale, so the first HSL read computes it.
CHslColor::CHslColor(COLORREF color)
    : red(static_cast<std::uint8_t>(GetRValue(color))),
      green(static_cast<std::uint8_t>(GetGValue(color))),
      blue(static_cast<std::uint8_t>(GetBValue(color))) {}

void CHslColor::SetRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    red = r;
    green = g;
    blue = b;
    rgbValid = true;
    hslValid = false;
}

void CHslColor::SetHLS(float h, float l, float s) {
    hue = h;
    lightness = l;
    saturation = s;
    hslValid = true;
    rgbValid = false;
}

float CHslColor::GetHue() {
    UpdateHSL();
    return hue;
}
float CHslColor::GetSaturation() {
    UpdateHSL();
    return saturation;
}
float CHslColor::GetLightness() {
    UpdateHSL();
    return lightness;
}
int CHslColor::GetRed() {
    UpdateRGB();
    return red;
}
int CHslColor::GetGreen() {
    UpdateRGB();
    return green;
}
int CHslColor::GetBlue() {
    UpdateRGB();
    return blue;
}

void CHslColor::UpdateHSL() {
    if (hslValid)
        return;
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    const float delta = static_cast<float>(max - min);
    const float sum = static_cast<float>(max + min);
    // (max + min) / 2 scaled to 0..1: pure red, with max 255 and min 0, gives 255 / 510 = 0.5.
    lightness = sum / 510;
    if (max == min) {
        saturation = 0;
        hue = 0;
        hslValid = true;
        return;
    }
    const float rd = static_cast<float>(max - red) / delta;
    const float gd = static_cast<float>(max - green) / delta;
    const float bd = static_cast<float>(max - blue) / delta;
    saturation = lightness <= 0.5f ? delta / sum : delta / (510 - sum);
    // When channels tie for max, the later test wins: blue over green over red. For pure green, rd
    // = 1 and bd = 1, so hue = (2 + 1 - 1) * 60 = 120.
    if (red == max)
        hue = (6 + bd - gd) * 60;
    if (green == max)
        hue = (2 + rd - bd) * 60;
    if (blue == max)
        hue = (4 + gd - rd) * 60;
    if (hue > 360)
        hue -= 360;
    hslValid = true;
}

void CHslColor::UpdateRGB() {
    if (rgbValid)
        return;
    // Grey: all three channels become lightness * 255 truncated, and hue is ignored.
    if (saturation == 0) {
        const float scaled = lightness * 255;
        red = green = blue = static_cast<std::uint8_t>(static_cast<int>(scaled) & 0xFF);
        rgbValid = true;
        return;
    }
    // Lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0. Hue 120 then yields red 0 (from 240),
    // green 255 and blue 0.
    const float m2 = lightness <= 0.5f ? lightness * (1 + saturation)
                                       : lightness + saturation - lightness * saturation;
    const float m1 = 2 * lightness - m2;
    red = HueToChannel(m1, m2, hue + 120);
    green = HueToChannel(m1, m2, hue);
    blue = HueToChannel(m1, m2, hue - 120);
    rgbValid = true;
}
