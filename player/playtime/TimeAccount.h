#pragma once
// Counts play time. It counts only while a title plays (not paused or stopped)
// in a visible main window, or while a cartoon or club page is shown in a
// visible window with input in the last five minutes. Time is added on the
// monotonic clock, so a wall clock set forward or back, another zone or
// daylight saving neither adds nor erases any (each is logged), and a suspend
// adds nothing. Time is booked to the local calendar day of the wall clock but
// never to a day before the last day seen: a date set back, at start or while
// running, continues the later day's record (logged). Across midnight the
// seconds after it go to the new day, a title's seconds likewise.
//
// Nothing runs on its own: every report books the time up to it, and the owner
// (TimeKeeper) calls Update() on its tick. Unsaved time goes to the store at
// least every 25 s of counting (SaveIfDue) and at Save(), so a kill loses less
// than 30 s and never gives a fresh day.
#include "Clock.h"

#include "store/ParentsData.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace store {
class ParentsStore;
}

namespace playtime {

enum class WindowShow { Visible, Minimised, Hidden };

class TimeAccount {
public:
    static constexpr std::int64_t kInputKeepsCountingMs = 5 * 60 * 1000;
    static constexpr std::int64_t kSavePeriodMs = 25 * 1000;
    // A wall clock that moved this much more (or less) than the time that
    // passed was set.
    static constexpr std::int64_t kJumpToleranceMs = 2000;

    // Reads the day's record from the store; logs a date set back.
    TimeAccount(const Clock& clock, store::ParentsStore& store);
    // Saves what is unsaved.
    ~TimeAccount();
    TimeAccount(const TimeAccount&) = delete;
    TimeAccount& operator=(const TimeAccount&) = delete;

    struct Progress {
        std::int64_t countedMs = 0;  // play time added by this update
        bool suspended = false;      // the machine slept since the last update
        bool dayChanged = false;     // the booking day moved on (midnight, a clock set forward)
    };

    // --- what the windows report; each books the time up to now first and
    // says what that booking found
    // A title starts playing (a play of it is counted).
    Progress TitleStarted(const std::string& title, const std::string& category);
    Progress TitlePaused();
    Progress TitleResumed();
    // Stopped by the child, or ended by itself: either way no title plays.
    Progress TitleStopped();
    // The title that ended starts over by itself (a looping title): it plays
    // on as the same play of it.
    Progress TitleWentRound();
    // The main window shown, minimised or hidden to the tray (Visible at first).
    Progress SetWindow(WindowShow show);
    // A cartoon or club page shown (which counts as input) or hidden.
    Progress SetPageShown(bool shown);
    // Input in the main window. Cheap: it books only when the input makes a
    // shown page count again, and then says what that booking found.
    std::optional<Progress> UserInput();

    // Books the time since the last update.
    Progress Update();

    bool IsCounting() const;  // as of the last update
    bool TitlePlaying() const { return m_title.has_value() && m_titlePlaying; }
    bool TitleOpen() const { return m_title.has_value(); }
    // The day time is booked to, and the wall reading of the last update.
    const QDate& Today() const { return m_day; }
    const WallTime& LastWall() const { return m_lastWall; }
    std::int64_t LastBootMs() const { return m_lastBootMs; }
    // Play time booked to Today(), saved or not.
    std::int64_t UsedMsToday() const { return m_savedUsedToday * 1000 + UnsavedMsOf(m_day); }
    // The last update's moment, as the store records it.
    store::Moment Now() const;

    // Writes the unsaved time to the store; false (kept for the next try) when
    // the store did not take it.
    bool Save();
    // Save() when 25 s have passed since the last save and something is unsaved.
    bool SaveIfDue();

private:
    struct TitleKey {
        QDate day;
        std::string title;
        bool operator<(const TitleKey& other) const {
            return day != other.day ? day < other.day : title < other.title;
        }
    };
    struct UnsavedTitle {
        std::string category;
        std::int64_t ms = 0;
        int plays = 0;
        QDateTime lastPlayed;
    };
    struct OpenTitle {
        std::string name;
        std::string category;
    };

    bool CountsNow(std::int64_t monotonicMs) const;
    std::int64_t CountedSince(std::int64_t monotonicMs) const;
    // Adds to the day, and to the open title's day when it played.
    void Book(const QDate& day, std::int64_t ms, bool toTitle);
    // Logs a wall clock that moved more or less than `passedMs`, and a new zone.
    void NoteWallChanges(const WallTime& wall, std::int64_t passedMs);
    std::int64_t UnsavedMsOf(const QDate& day) const;
    bool HasUnsaved() const;

    const Clock& m_clock;
    store::ParentsStore& m_store;

    QDate m_day;
    QDate m_savedDay;                   // the last day seen as the store has it
    std::int64_t m_savedUsedToday = 0;  // seconds, as the store has them for m_day
    std::map<QDate, std::int64_t> m_unsavedMs;
    std::map<TitleKey, UnsavedTitle> m_unsavedTitles;
    std::int64_t m_lastSaveMs = 0;

    std::optional<OpenTitle> m_title;
    std::optional<OpenTitle> m_lastTitle;  // the last one started, for its loops
    bool m_titlePlaying = false;
    WindowShow m_window = WindowShow::Visible;
    bool m_pageShown = false;
    std::int64_t m_lastInputMs = 0;

    std::int64_t m_lastMonotonicMs = 0;
    std::int64_t m_lastBootMs = 0;
    WallTime m_lastWall;
};

}  // namespace playtime
