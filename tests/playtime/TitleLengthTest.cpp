// A title's length from its header: frames over the frame rate of real movies
// written by our movie writer, nothing for files that are no movie, and the
// part still to play from a resume point.
#include "player/playtime/TitleLength.h"

#include "swf/Swf.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TitleLength, FramesOverTheFrameRateOfTheHeader) {
    struct Case {
        const char* name;
        int frames;
        double rate;
        bool compressed;
        double seconds;
    };
    const Case cases[] = {
        {"12 frames a second", 240, 12, false, 20.0},
        {"compressed, 24 frames a second", 600, 24, true, 25.0},
        {"a fractional rate", 30, 7.5, false, 4.0},
        {"one frame", 1, 12, false, 1.0 / 12},
    };
    testsupport::ScratchDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swf::MovieOptions options;
        options.frameCount = c.frames;
        options.frameRate = c.rate;
        options.compressed = c.compressed;
        const swf::Bytes movie = swf::WriteMovie(options);
        const auto path = scratch.Path() / u8"两只老虎.swf";  // a UTF-8 path, as the cache has it
        testsupport::WriteFile(path, std::string(movie.begin(), movie.end()));
        const std::optional<double> length = playtime::TitleLengthSeconds(path.string());
        ASSERT_TRUE(length.has_value());
        EXPECT_NEAR(*length, c.seconds, 1e-9);
    }
}

TEST(TitleLength, AFileThatIsNoMovieHasNoLength) {
    testsupport::ScratchDir scratch;
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"text", "not a movie"},
        {"a signature and nothing more", "FWS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = scratch.Path() / (std::string(c.name) + ".swf");
        if (c.bytes)
            testsupport::WriteFile(path, c.bytes);
        EXPECT_EQ(playtime::TitleLengthSeconds(path.string()), std::nullopt);
    }
}

TEST(TitleLength, WhatIsLeftFromAFrame) {
    const struct {
        int frame;
        int total;
        std::optional<double> left;
    } cases[] = {
        {0, 100, 60.0},           {50, 100, 30.0},         {99, 100, 0.6},
        {100, 100, std::nullopt}, {-1, 100, std::nullopt}, {0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " of " << c.total);
        const std::optional<double> left = playtime::RemainingSeconds(60.0, c.frame, c.total);
        ASSERT_EQ(left.has_value(), c.left.has_value());
        if (left) {
            EXPECT_NEAR(*left, *c.left, 1e-9);
        }
    }
}

}  // namespace
