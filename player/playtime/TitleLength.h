#pragma once
// How long a title plays: its frame count over its frame rate, from its header.
#include <optional>
#include <string>

namespace playtime {

// Seconds; nothing when the file is no readable movie or states no rate or
// frames (the decisions count an unknown length as the grace).
std::optional<double> TitleLengthSeconds(const std::string& utf8Path);
// The part still to play from `frame` (counting from 0) of `totalFrames`.
std::optional<double> RemainingSeconds(double lengthSeconds, int frame, int totalFrames);

}  // namespace playtime
