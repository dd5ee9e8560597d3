/*
 * Applies a user hue/saturation/brightness shift to colours and images, measures the contrast
 * between two colours from their relative luminance, and moves a text colour's lightness until it
 * reads on its background. ShiftImage runs ShiftColour once per distinct pixel value. SkinLooks
 * holds the current shift and two pixmap caches keyed by QImage::cacheKey: one for shifted
 * artwork, emptied whenever the shift changes, and one for fixed artwork, which the shift never
 * touches. TextColour shifts both colours and then passes them to ReadableOn.
 */
#include "SkinLooks.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsIdentity(SkinHsb hsb) {
    return hsb.hue == 0 && hsb.saturation == 0 && hsb.brightness == 0;
}

// Moves value proportionally towards 1 (positive amount) or 0 (negative): value 0.4 at +50 gives
// 0.4 + 0.6·0.5 = 0.7; at −50 gives 0.2.
float Towards(float value, int amount) {
    const float f = std::clamp(amount, -100, 100) / 100.0f;
    return f >= 0 ? value + (1 - value) * f : value * (1 + f);
}

// Turns a gamma-encoded channel into linear light: 0.5 gives ((0.555)/1.055)^2.4 ≈ 0.214.
double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

}  // namespace

bool IsThemeHue(float degrees) {
    return degrees >= 340.0f || degrees < 75.0f;
}

QColor ShiftColour(const QColor& colour, SkinHsb hsb) {
    if (IsIdentity(hsb))
        return colour;
    float h, s, l, a;
    colour.toHsl().getHslF(&h, &s, &l, &a);
    // Qt reports hue −1 for achromatic colours; hue 0 is used to rebuild them, and their
    // saturation is forced back to 0 below.
    const bool grey = h < 0;
    if (grey)
        h = 0;
    else if (IsThemeHue(h * 360))
        h = std::fmod(h * 360 + static_cast<float>(hsb.hue % 360) + 720.0f, 360.0f) / 360.0f;
    const float brightness = std::clamp(hsb.brightness, -100, 100) / 100.0f;
    // With brightness 0.5 and l 0.5, l becomes 0.5 + 0.5·0.5·0.5 = 0.625; l 1 and l 0 stay put.
    if (brightness > 0)
        l += (1 - l) * brightness * l;
    const QColor shifted = QColor::fromHslF(h, grey ? 0.0f : Towards(s, hsb.saturation), l, a);
    if (brightness >= 0)
        return shifted.toRgb();
    // Dimmed by blending with black: a dim cream is a quiet beige, not the
    // vivid yellow a lower HSL lightness would make of it.
    const float keep = 1 + brightness * kDimReach;
    return QColor::fromRgbF(shifted.redF() * keep, shifted.greenF() * keep, shifted.blueF() * keep,
                            a);
}

QImage ShiftImage(const QImage& image, SkinHsb hsb) {
    // ARGB32 is unpremultiplied, so each scanline can be read as QRgb values that QColor::fromRgba
    // takes as they are; the identity shift still returns this converted copy.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (IsIdentity(hsb))
        return out;
    // Artwork uses few distinct colours; remember each one's result.
    std::unordered_map<QRgb, QRgb> memo;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            // Fully transparent pixels keep their value and are not shifted.
            if (qAlpha(px) == 0)
                continue;
            // The key is the whole ARGB value, so the same colour at two alphas is shifted twice.
            auto [it, fresh] = memo.try_emplace(px);
            if (fresh)
                it->second = ShiftColour(QColor::fromRgba(px), hsb).rgba();
            line[x] = it->second;
        }
    }
    return out;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Ranges from 1 (equal luminance) to 21: white on black gives 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background, double minimum) {
    // Invalid colours, and text that already has the minimum contrast, come back unchanged.
    if (!text.isValid() || !background.isValid() || ContrastRatio(text, background) >= minimum)
        return text;
    float h, s, l, a;
    text.toHsl().getHslF(&h, &s, &l, &a);
    const auto at = [&](float lightness) {
        // Hue −1 (achromatic) is clamped to 0; saturation and alpha are kept.
        return QColor::fromHslF(std::max(h, 0.0f), s, lightness, a).toRgb();
    };
    const auto enough = [&](float lightness) {
        return ContrastRatio(at(lightness), background) >= minimum;
    };
    // Away from the background first (lighter text gets lighter), else across it.
    const bool lighter = Luminance(text) >= Luminance(background);
    for (const float end : {lighter ? 1.0f : 0.0f, lighter ? 0.0f : 1.0f}) {
        // An end that cannot reach the minimum is skipped, so the search only runs towards an end
        // that succeeds.
        if (!enough(end))
            continue;
        // On the way to `end` the contrast only falls (while crossing the
        // background) and then only rises: find where it first suffices.
        constexpr int kSteps = 32;
        // before always holds a failing lightness; it starts at l, which failed the early test.
        float before = l;
        for (int i = 1; i <= kSteps; ++i) {
            float t = l + (end - l) * static_cast<float>(i) / kSteps;
            if (!enough(t)) {
                before = t;
                continue;
            }
            // Twelve halvings narrow the 1/32 step between the last failing and first passing
            // point to 1/4096 of it; t stays on the passing side.
            for (int k = 0; k < 12; ++k) {
                const float middle = (before + t) / 2;
                (enough(middle) ? t : before) = middle;
            }
            return at(t);
        }
    }
    // Neither end suffices: the one of white or black that gives more contrast is returned.
    return ContrastRatio(at(1), background) >= ContrastRatio(at(0), background) ? at(1) : at(0);
}

void SkinLooks::SetHsb(SkinHsb hsb) {
    m_hsb = hsb;
    // Only shifted pixmaps depend on the shift; m_fixedCache is kept.
    m_cache.clear();
}

QPixmap SkinLooks::Pixmap(const QImage& image, bool fixed) {
    if (image.isNull())
        return {};
    // Entries stay until SetHsb; a null image gets a null pixmap and no entry.
    auto& cache = fixed ? m_fixedCache : m_cache;
    auto it = cache.find(image.cacheKey());
    if (it == cache.end())
        it = cache
                 .emplace(image.cacheKey(),
                          QPixmap::fromImage(fixed ? image : ShiftImage(image, m_hsb)))
                 .first;
    return it->second;
}

QColor SkinLooks::TextColour(const QColor& text, const QColor& background, bool fixed) const {
    // Fixed text and its background stay unshifted; an invalid text colour is passed on as it is.
    const QColor shifted = fixed || !text.isValid() ? text : Colour(text);
    if (!background.isValid())
        return shifted;
    return ReadableOn(shifted, fixed ? background : Colour(background));
}
