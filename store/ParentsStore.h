#pragma once
// "Parents.dat": the parents' rules, the code's hash, the time used and the
// titles played per day, the event log, the view pages' settings and resume
// points, in one SQLCipher file in the user's data folder. Typed reads and
// writes over one connection kept open for the process, so a save is a short
// transaction of prepared statements on the caller's thread.
//
// The file is made on the first write, never by a read: until then every read
// gives the defaults (no rules, no code). A file that is damaged, cut short,
// empty or not ours is set aside under a new name (never overwritten or
// deleted) and the last good copy ("Parents.dat.good", refreshed after every
// open that passed the engine's quick check) is used instead. Where nothing can
// be written (a read-only folder, another running instance holding the file),
// the store works on a private copy in memory: everything reads and writes as
// usual, nothing reaches the folder. Health() says which of these happened, for
// the corner's first page.
//
// One store per process, made after the single-instance check has passed: a
// second start of the program ends before it opens the file. Should another
// store open the same folder while one holds it (another process, a test), it
// sees the folder as in use, works on a private copy and writes nothing there.
//
// Every call is on one thread (the GUI thread). Writes that fail leave a trace
// in "lalora.parents" and report false; reads that fail give the defaults.
#include "ParentsData.h"

#include <QDate>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class ParentsFile;

struct ParentsHealth {
    enum class File {
        Fine,                // opened, or not made yet
        Removed,             // no "Parents.dat" but its copy is there: removed, so no
                             // code and no rules (how a parent resets a forgotten code)
        RestoredFromCopy,    // damaged: set aside, the last good copy in use
        DamagedWithoutCopy,  // damaged: set aside, no good copy, running without rules
    };
    enum class Saving {
        ToFile,          // writes reach "Parents.dat"
        ReadOnlyFolder,  // the folder (or file) takes no writes: rules from memory, not saved
        InUse,           // another running instance holds the file: not saved
        NewerFile,       // made by a newer version of the program: read, never written
    };

    File file = File::Fine;
    Saving saving = Saving::ToFile;
    std::filesystem::path setAsideAs;  // where a damaged file went; empty when none

    bool operator==(const ParentsHealth&) const = default;
};

class ParentsStore {
public:
    static constexpr const char* kFileName = "Parents.dat";
    static constexpr const char* kGoodCopySuffix = ".good";
    // Days of history kept: older days go, but never one of the last 90 days
    // that have a record (a clock set far ahead must not wipe the history).
    static constexpr int kKeepDays = 90;

    // "$XDG_DATA_HOME/Lalora" ("~/.local/share/Lalora" when unset).
    static std::filesystem::path DefaultFolder();

    // Opens "Parents.dat" in `folder` if it is there (a missing folder is made
    // on the first write). `openedAt` dates the event a restore logs.
    explicit ParentsStore(const std::filesystem::path& folder,
                          const Moment& openedAt = Moment::SystemNow());
    ~ParentsStore();
    ParentsStore(const ParentsStore&) = delete;
    ParentsStore& operator=(const ParentsStore&) = delete;

    const ParentsHealth& Health() const;
    std::filesystem::path FilePath() const;
    // Whether "Parents.dat" stands in the folder and is the file in use.
    bool OnDisk() const;

    // --- rules
    WeekRules Rules();
    // False, with nothing changed, when a value is out of range (Problem()).
    bool SaveRules(const WeekRules& rules);

    // --- time
    // The day's record; a day without one reads as nothing used or granted.
    DayUsage UsageOf(const QDate& day);
    // One record per day from `first` to `last`, oldest first, days without a
    // record as zero: the corner's chart of the last 14 days.
    std::vector<DayUsage> UsageBetween(const QDate& first, const QDate& last);
    // Adds the accounting's unsaved play time and title plays and records the
    // last day seen, in one transaction.
    bool SaveUsage(const std::vector<UsedDelta>& used, const std::vector<TitlePlayDelta>& titles,
                   const QDate& lastDaySeen);
    // Sets what the parent granted for `usage.day` (extra, rest of the day,
    // bedtime held off); its used seconds are left as stored.
    bool SaveGrants(const DayUsage& usage);
    // The latest day the accounting booked time to; null before the first.
    QDate LastDaySeen();
    // Removes days before `today` - kKeepDays (see kKeepDays), events and
    // resume points with them.
    bool Prune(const QDate& today);

    // --- what was watched
    // Titles played from `first` to `last`, most seconds first.
    std::vector<TitlePlay> TitlesPlayed(const QDate& first, const QDate& last);

    // --- event log
    bool Log(const ParentsEvent& event);
    // The day's events in the order they happened.
    std::vector<ParentsEvent> EventsOf(const QDate& day);

    // --- the parent's code (ParentCode reads and writes it)
    CodeRecord Code();
    bool SaveCode(const CodeRecord& code);

    // --- view pages
    ViewSettings Settings();
    bool SaveSettings(const ViewSettings& settings);
    std::optional<ResumePoint> ResumePointOf(std::string_view title);
    bool SaveResumePoint(const ResumePoint& point);
    bool ForgetResumePoint(std::string_view title);

private:
    std::unique_ptr<ParentsFile> m_file;
};

}  // namespace store
