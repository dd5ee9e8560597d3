/*
 * Derives play time from a movie header's frame count and rate, and the share still to play from a
 * given frame.
 */
#include "TitleLength.h"

#include "swf/Swf.h"

namespace playtime {

std::optional<double> TitleLengthSeconds(const std::string& utf8Path) {
    const std::optional<swf::SwfInfo> info = swf::ReadInfoFromFile(utf8Path);
    if (!info || info->frameRate <= 0 || info->frameCount <= 0)
        return std::nullopt;
    return info->frameCount / info->frameRate;
}

std::optional<double> RemainingSeconds(double lengthSeconds, int frame, int totalFrames) {
    if (totalFrames <= 0 || frame < 0 || frame >= totalFrames)
        return std::nullopt;
    // For example, 120 s at frame 30 of 120 gives 120*90/120 = 90 s.
    return lengthSeconds * (totalFrames - frame) / totalFrames;
}

}  // namespace playtime
