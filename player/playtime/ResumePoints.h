#pragma once
// Where titles were left, so that choosing one again goes on from there. A
// title left in its first seconds or near its end keeps no point: going on
// there would skip little or show only the end. Resume belongs to the parents'
// corner: until a parent has set a code it does nothing and writes nothing
// (the store makes "Parents.dat" on its first write), and the parent's switch
// turns it off. Window-free; the player panel asks and tells it.
#include <QDateTime>

#include <functional>
#include <optional>
#include <string>

namespace store {
class ParentsStore;
}

namespace playtime {

// No point before this many seconds of a title, nor in its last share.
inline constexpr double kResumeNotBeforeSeconds = 10;
inline constexpr double kResumeNotInLastShare = 0.05;

// Whether a title left on `frame` (from 0) of `totalFrames` at `frameRate`
// frames a second keeps a point.
bool KeepsResumePoint(int frame, int totalFrames, double frameRate);

class ResumePoints {
public:
    // Now, in UTC: when a point is saved (the store prunes the oldest).
    using Now = std::function<QDateTime()>;
    ResumePoints(store::ParentsStore& store, Now now);

    // A parent has set a code and left resume on.
    bool IsOn();
    // The frame (from 0) the title in `utf8Path` goes on from; nothing when it
    // starts at its beginning. A point whose frame count is not the file's
    // (the title was replaced since) is not used.
    std::optional<int> FrameToResume(const std::string& title, const std::string& utf8Path);
    // How long the title plays from where it starts: the rest from its point,
    // else its whole length; nothing when its file states no length.
    std::optional<double> SecondsToPlay(const std::string& title, const std::string& utf8Path);
    // `title` was left on `frame` of `totalFrames`: its point is saved, or
    // removed where it would keep none.
    void Left(const std::string& title, const std::string& utf8Path, int frame, int totalFrames);
    // `title` starts from its beginning: its point goes.
    void Forget(const std::string& title);

private:
    bool CodeSet();

    store::ParentsStore& m_store;
    Now m_now;
};

}  // namespace playtime
