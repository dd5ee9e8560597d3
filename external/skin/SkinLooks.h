#pragma once
// The global colour shift applied to artwork and colours, with the shifted
// pixmaps cached until the shift changes, and the rule that keeps text
// readable on whatever the shift makes of its background.
#include "external/skin/SkinState.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <unordered_map>

// How far brightness at −100 dims a colour towards black: half the way, so
// that artwork keeps its shapes and a window never turns one flat colour.
inline constexpr float kDimReach = 0.5f;
// The contrast text keeps against its background, whatever the shift.
inline constexpr double kTextContrast = 4.5;

// Hue turns the skin's own colours, the warm ones (reds, oranges, creams,
// browns, yellows: hues from 340° to 75°), by `hue` degrees and leaves the
// others (the sky, the grass, the cool category colours) as they are: a blue
// or a green skin keeps no warm trace. Saturation moves the HSL saturation
// towards 0 (at −100) or 1 (at +100) proportionally, greys staying grey.
// Brightness above 0 lifts the light and middle tones and hardly the dark
// ones (at +100 the HSL lightness l becomes l·(2 − l): white stays white, an
// ink stays dark); below 0 it dims every colour alike towards black, up to
// kDimReach of the way, as a lower light would.
QColor ShiftColour(const QColor& colour, SkinHsb hsb);
bool IsThemeHue(float degrees);
QImage ShiftImage(const QImage& image, SkinHsb hsb);

// The contrast ratio of two colours (1 … 21) by their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// `text` with its hue and saturation, its lightness moved as little as needed
// for `minimum` contrast against the opaque `background` (or as far as it
// goes, to black or white).
QColor ReadableOn(const QColor& text, const QColor& background, double minimum = kTextContrast);

class SkinLooks {
public:
    void SetHsb(SkinHsb hsb);
    SkinHsb Hsb() const { return m_hsb; }
    // `fixed`: artwork that keeps its colours (swatches, colour sliders).
    QPixmap Pixmap(const QImage& image, bool fixed = false);
    QColor Colour(const QColor& colour) const { return ShiftColour(colour, m_hsb); }
    // A text colour shifted and kept readable on the shifted `background` (an
    // invalid background: shifted only).
    QColor TextColour(const QColor& text, const QColor& background, bool fixed = false) const;

private:
    SkinHsb m_hsb;
    std::unordered_map<qint64, QPixmap> m_cache;
    std::unordered_map<qint64, QPixmap> m_fixedCache;
};
