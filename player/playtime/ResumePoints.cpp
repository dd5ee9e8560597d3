/*
 * Decides whether a title reopens at a saved frame, and keeps that point up to date. No call reads
 * or writes the store until a parent's code is set. FrameToResume trusts a stored point only after
 * re-reading the file's header: the frame count must match and the point must still pass
 * KeepsResumePoint at the file's frame rate. SecondsToPlay builds on FrameToResume. Left either
 * saves or removes the point, using the same test.
 */
#include "ResumePoints.h"

#include "TitleLength.h"

#include "store/ParentsStore.h"
#include "swf/Swf.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcResume, "lalora.parents.resume", QtWarningMsg)

namespace playtime {

// At 25 frames a second, frame 300 is 12 s in, past the 10 s floor. With 1000 frames, 300 is below
// 950, so the point is kept. Frame 960 of 1000 falls in the last 5 % and keeps none. A rate of 0
// or below never keeps a point.
bool KeepsResumePoint(int frame, int totalFrames, double frameRate) {
    if (frame <= 0 || totalFrames <= 0 || frameRate <= 0 || frame >= totalFrames)
        return false;
    return frame / frameRate >= kResumeNotBeforeSeconds &&
           frame < totalFrames * (1 - kResumeNotInLastShare);
}

ResumePoints::ResumePoints(store::ParentsStore& store, Now now)
    : m_store(store), m_now(std::move(now)) {}

bool ResumePoints::CodeSet() {
    return !m_store.Code().hash.empty();
}

bool ResumePoints::IsOn() {
    return CodeSet() && m_store.Settings().resume;
}

std::optional<int> ResumePoints::FrameToResume(const std::string& title,
                                               const std::string& utf8Path) {
    if (!IsOn())
        return std::nullopt;
    const std::optional<store::ResumePoint> point = m_store.ResumePointOf(title);
    if (!point)
        return std::nullopt;
    const std::optional<swf::SwfInfo> info = swf::ReadInfoFromFile(utf8Path);
    // The rate comes from the file as it is now, so a stored point is checked again against the
    // current header rather than trusted as saved.
    if (!info || info->frameCount != point->totalFrames ||
        !KeepsResumePoint(point->frame, point->totalFrames, info->frameRate)) {
        qCInfo(lcResume) << "a resume point does not fit its title's file; starting afresh";
        return std::nullopt;
    }
    return point->frame;
}

std::optional<double> ResumePoints::SecondsToPlay(const std::string& title,
                                                  const std::string& utf8Path) {
    const std::optional<double> length = TitleLengthSeconds(utf8Path);
    if (!length)
        return std::nullopt;
    const std::optional<swf::SwfInfo> info = swf::ReadInfoFromFile(utf8Path);
    // The remaining time replaces the whole length only when both a resume frame and the header
    // are known.
    if (const std::optional<int> frame = FrameToResume(title, utf8Path); frame && info)
        return RemainingSeconds(*length, *frame, info->frameCount);
    return length;
}

void ResumePoints::Left(const std::string& title, const std::string& utf8Path, int frame,
                        int totalFrames) {
    if (!IsOn())
        return;
    const std::optional<swf::SwfInfo> info = swf::ReadInfoFromFile(utf8Path);
    // A file that cannot be read gives rate 0, which KeepsResumePoint rejects, so the old point is
    // removed instead of saved.
    const double rate = info ? info->frameRate : 0;
    if (KeepsResumePoint(frame, totalFrames, rate))
        m_store.SaveResumePoint({title, frame, totalFrames, m_now()});
    else
        m_store.ForgetResumePoint(title);
}

void ResumePoints::Forget(const std::string& title) {
    // Only the code is checked, not the switch, so points are still removed while resume is turned
    // off.
    if (CodeSet())
        m_store.ForgetResumePoint(title);
}

}  // namespace playtime
