// The engine's colour arithmetic: what the hue, saturation and brightness of
// SkinDLL_SetHSB do to one colour, and the rule that keeps text readable.
#include "external/skin/SkinLooks.h"

#include <gtest/gtest.h>

namespace {

float HueOf(const QColor& c) {
    return c.toHsl().hslHueF() * 360;
}

TEST(SkinColours, ReadableTextKeepsItsHueAndMovesOnlyAsFarAsNeeded) {
    const struct {
        QColor text, background;
    } cases[] = {
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x9A, 0x33)},  // white on orange: goes dark
        {QColor(0x5A, 0x33, 0x12), QColor(0x40, 0x30, 0x20)},  // brown on dark brown: goes light
        {QColor(0xD9, 0x58, 0x0D), QColor(0xFF, 0xF1, 0xCE)},  // orange on cream: a little darker
        {QColor(0x1E, 0x6F, 0xD9), QColor(0x2A, 0x4A, 0x8A)},  // blue on blue
        {QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)},  // grey on the same grey
        {QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0x00)},  // black on black
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.name().toStdString() + " on " + c.background.name().toStdString());
        const QColor readable = ReadableOn(c.text, c.background);
        EXPECT_GE(ContrastRatio(readable, c.background), kTextContrast);
        if (c.text.toHsl().hslSaturationF() > 0.2f && readable.toHsl().hslSaturationF() > 0.2f) {
            EXPECT_NEAR(HueOf(readable), HueOf(c.text), 2.0f);
        }
    }
    // Readable already: unchanged.
    const QColor ink(0x5A, 0x33, 0x12);
    EXPECT_EQ(ReadableOn(ink, Qt::white), ink);
    // Just enough: a little more lightness would do, not the whole way.
    const QColor orange = ReadableOn(QColor(0xD9, 0x58, 0x0D), QColor(0xFF, 0xF1, 0xCE));
    EXPECT_LT(ContrastRatio(orange, QColor(0xFF, 0xF1, 0xCE)), kTextContrast + 0.2);
}

TEST(SkinColours, BrightnessAtItsEndsKeepsTheSkinApart) {
    const QColor ink(0x5A, 0x33, 0x12), cream(0xFF, 0xF8, 0xE8), orange(0xFF, 0x9A, 0x3C);
    for (const int brightness : {-100, 100}) {
        SCOPED_TRACE(brightness);
        const SkinHsb hsb{0, 0, brightness};
        // Nothing turns one colour: black and white, ink and cream stay apart.
        EXPECT_GE(ContrastRatio(ShiftColour(Qt::black, hsb), ShiftColour(Qt::white, hsb)), 3.5);
        EXPECT_GE(ContrastRatio(ShiftColour(ink, hsb), ShiftColour(cream, hsb)), 2.0);
        EXPECT_NE(ShiftColour(orange, hsb), ShiftColour(cream, hsb));
    }
    // Darker is dimmer, not more vivid: cream at −100 is a quiet beige.
    const QColor dimmed = ShiftColour(cream, {0, 0, -100});
    EXPECT_LT(dimmed.toHsv().hsvSaturationF(), 0.15f);
    EXPECT_LT(dimmed.lightnessF(), 0.6f);
    EXPECT_GT(ShiftColour(ink, {0, 0, 100}).lightnessF(), ink.lightnessF());
}

TEST(SkinColours, HueTurnsTheWarmColoursOnlyAndGreysStayGrey) {
    const SkinHsb blue{-150, -25, 0};
    for (const QColor warm :
         {QColor(0xFF, 0x9A, 0x3C), QColor(0xFF, 0xF8, 0xE8), QColor(0x5A, 0x33, 0x12),
          QColor(0xEE, 0x44, 0x3C), QColor(0xFF, 0xD2, 0x3F)}) {
        const float hue = HueOf(ShiftColour(warm, blue));
        EXPECT_TRUE(hue >= 180 && hue <= 290) << warm.name().toStdString() << " -> " << hue;
    }
    // The sky, the grass and the cool category colours keep their hue.
    for (const QColor cool : {QColor(0xB8, 0xE6, 0xFF), QColor(0x4C, 0xC3, 0x6B),
                              QColor(0x2E, 0xC4, 0xB6), QColor(0xA0, 0x7C, 0xF4)})
        EXPECT_NEAR(HueOf(ShiftColour(cool, blue)), HueOf(cool), 1.0f) << cool.name().toStdString();
    for (const QColor grey : {QColor(Qt::white), QColor(0x80, 0x80, 0x80), QColor(Qt::black)}) {
        const QColor shifted = ShiftColour(grey, {120, 100, 0});
        EXPECT_EQ(shifted.red(), shifted.green()) << grey.name().toStdString();
        EXPECT_EQ(shifted.green(), shifted.blue()) << grey.name().toStdString();
    }
    // Grey skin: no colour at all.
    EXPECT_EQ(ShiftColour(QColor(0xFF, 0x9A, 0x3C), {23, -100, 0}).toHsl().hslSaturation(), 0);
}

}  // namespace
