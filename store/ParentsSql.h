#pragma once
// Every SQL text "Parents.dat" is read and written with, its schema steps and
// its key. Values always go in as bound parameters ("?1"), never spliced.
// Days are stored as Julian day numbers, moments as seconds since 1970 (UTC).
#include <vector>

namespace parents_sql {

// A raw 256-bit key compiled into the program: it stops casual editing of the
// rules (the code itself is a salted slow hash). Raw, so opening the file
// costs no key derivation: the key is in the program anyway, a derivation
// would protect nothing.
inline constexpr const char* kKey =
    "x'91C7E3168D10CF439A4ACE287AFD957BD12C37B1E4790C7DC1E30F5A75CEB07C'";

// Schema steps: step i (from 0) brings a file of version i to version i + 1.
// Each sets "PRAGMA user_version" itself; a step, once shipped, never changes.
const std::vector<const char*>& SchemaSteps();
int CurrentVersion();

// Opening: the file's health, its version, how it is written.
inline constexpr const char* kQuickCheck = "PRAGMA quick_check";
inline constexpr const char* kUserVersion = "PRAGMA user_version";
inline constexpr const char* kWriteAheadLog = "PRAGMA journal_mode=WAL";
// Commits in the log are not synced one by one: a kill loses nothing
// committed, a power cut at most the last commits (and the good copy stands).
inline constexpr const char* kSyncNormal = "PRAGMA synchronous=NORMAL";
inline constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(TRUNCATE)";

// Rules: one row per weekday (1 Monday … 7 Sunday).
inline constexpr const char* kRules =
    "SELECT weekday, budget_on, budget_minutes, window_on, allowed_from, allowed_to, "
    "grace_minutes, rest_on, rest_every_minutes, rest_minutes, warning_sound FROM rules";
inline constexpr const char* kSaveRules =
    "INSERT OR REPLACE INTO rules (weekday, budget_on, budget_minutes, window_on, allowed_from, "
    "allowed_to, grace_minutes, rest_on, rest_every_minutes, rest_minutes, warning_sound) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

// Named values: the code's record, the settings, the last day seen.
inline constexpr const char* kStateValue = "SELECT value FROM state WHERE name = ?1";
inline constexpr const char* kSetState =
    "INSERT OR REPLACE INTO state (name, value) VALUES (?1, ?2)";
inline constexpr const char* kCodeHash = "code_hash";
inline constexpr const char* kCodeWrongTries = "code_wrong_tries";
inline constexpr const char* kCodeLockouts = "code_lockouts";
inline constexpr const char* kCodeLockedUntil = "code_locked_until";
inline constexpr const char* kLastDaySeen = "last_day_seen";
inline constexpr const char* kResume = "resume";
inline constexpr const char* kDownloadedOnly = "downloaded_only";
inline constexpr const char* kCacheCapBytes = "cache_cap_bytes";

// Days.
inline constexpr const char* kUsageOfDay =
    "SELECT day, used_seconds, extra_seconds, rest_of_day, open_until FROM day_usage "
    "WHERE day = ?1";
inline constexpr const char* kUsageBetween =
    "SELECT day, used_seconds, extra_seconds, rest_of_day, open_until FROM day_usage "
    "WHERE day BETWEEN ?1 AND ?2 ORDER BY day";
inline constexpr const char* kEnsureDay = "INSERT OR IGNORE INTO day_usage (day) VALUES (?1)";
inline constexpr const char* kAddUsed =
    "UPDATE day_usage SET used_seconds = used_seconds + ?2 WHERE day = ?1";
inline constexpr const char* kSetGrants =
    "UPDATE day_usage SET extra_seconds = ?2, rest_of_day = ?3, open_until = ?4 WHERE day = ?1";

// Titles played per day.
inline constexpr const char* kEnsureTitleDay =
    "INSERT OR IGNORE INTO title_play (day, title, category, seconds, plays, last_played) "
    "VALUES (?1, ?2, ?3, 0, 0, 0)";
inline constexpr const char* kAddTitlePlay =
    "UPDATE title_play SET category = ?3, seconds = seconds + ?4, plays = plays + ?5, "
    "last_played = max(last_played, ?6) WHERE day = ?1 AND title = ?2";
// The category comes from the row of the latest play (the engine takes a bare
// column from the row max() picked).
inline constexpr const char* kTitlesBetween =
    "SELECT title, category, sum(seconds), sum(plays), max(last_played) FROM title_play "
    "WHERE day BETWEEN ?1 AND ?2 GROUP BY title ORDER BY 3 DESC, 5 DESC, title";

// Events.
inline constexpr const char* kAddEvent =
    "INSERT INTO events (day, at, kind, amount, detail) VALUES (?1, ?2, ?3, ?4, ?5)";
inline constexpr const char* kEventsOfDay =
    "SELECT day, at, kind, amount, detail FROM events WHERE day = ?1 ORDER BY id";

// Resume points.
inline constexpr const char* kResumePoint =
    "SELECT frame, total_frames, saved_at FROM resume_points WHERE title = ?1";
inline constexpr const char* kSaveResumePoint =
    "INSERT OR REPLACE INTO resume_points (title, frame, total_frames, saved_at) "
    "VALUES (?1, ?2, ?3, ?4)";
inline constexpr const char* kForgetResumePoint = "DELETE FROM resume_points WHERE title = ?1";

// Pruning: ?1 the first day (or moment) to keep by the calendar, ?2 how many of
// the latest days (or points) stay whatever the calendar says.
inline constexpr const char* kPruneDays =
    "DELETE FROM day_usage WHERE day < ?1 AND day < "
    "(SELECT min(day) FROM (SELECT day FROM day_usage ORDER BY day DESC LIMIT ?2))";
inline constexpr const char* kPruneTitleDays =
    "DELETE FROM title_play WHERE day < ?1 AND day < "
    "(SELECT min(day) FROM (SELECT DISTINCT day FROM title_play ORDER BY day DESC LIMIT ?2))";
inline constexpr const char* kPruneEvents =
    "DELETE FROM events WHERE day < ?1 AND day < "
    "(SELECT min(day) FROM (SELECT DISTINCT day FROM events ORDER BY day DESC LIMIT ?2))";
inline constexpr const char* kPruneResumePoints =
    "DELETE FROM resume_points WHERE saved_at < ?1 AND saved_at < "
    "(SELECT min(saved_at) FROM (SELECT saved_at FROM resume_points ORDER BY saved_at DESC "
    "LIMIT ?2))";

}  // namespace parents_sql
