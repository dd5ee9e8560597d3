#include "ParentsSql.h"

namespace parents_sql {
namespace {

// Version 1: what the time rules need.
constexpr const char* kVersion1 = R"SQL(
CREATE TABLE rules (
  weekday INTEGER PRIMARY KEY CHECK (weekday BETWEEN 1 AND 7),
  budget_on INTEGER NOT NULL, budget_minutes INTEGER NOT NULL,
  window_on INTEGER NOT NULL, allowed_from INTEGER NOT NULL, allowed_to INTEGER NOT NULL,
  grace_minutes INTEGER NOT NULL,
  rest_on INTEGER NOT NULL, rest_every_minutes INTEGER NOT NULL, rest_minutes INTEGER NOT NULL,
  warning_sound INTEGER NOT NULL);
CREATE TABLE state (name TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE day_usage (
  day INTEGER PRIMARY KEY,
  used_seconds INTEGER NOT NULL DEFAULT 0, extra_seconds INTEGER NOT NULL DEFAULT 0,
  rest_of_day INTEGER NOT NULL DEFAULT 0, open_until INTEGER NOT NULL DEFAULT 0);
CREATE TABLE events (
  id INTEGER PRIMARY KEY, day INTEGER NOT NULL, at INTEGER NOT NULL, kind INTEGER NOT NULL,
  amount INTEGER NOT NULL, detail TEXT NOT NULL);
CREATE INDEX events_by_day ON events (day);
PRAGMA user_version = 1;
)SQL";

// Version 2: what the view pages need — titles played per day, resume points.
constexpr const char* kVersion2 = R"SQL(
CREATE TABLE title_play (
  day INTEGER NOT NULL, title TEXT NOT NULL, category TEXT NOT NULL,
  seconds INTEGER NOT NULL, plays INTEGER NOT NULL, last_played INTEGER NOT NULL,
  PRIMARY KEY (day, title)) WITHOUT ROWID;
CREATE TABLE resume_points (
  title TEXT PRIMARY KEY, frame INTEGER NOT NULL, total_frames INTEGER NOT NULL,
  saved_at INTEGER NOT NULL) WITHOUT ROWID;
PRAGMA user_version = 2;
)SQL";

}  // namespace

const std::vector<const char*>& SchemaSteps() {
    // Adding a step raises CurrentVersion. The existing steps stay as they are, because files
    // already past them never run them again.
    static const std::vector<const char*> steps = {kVersion1, kVersion2};
    return steps;
}

int CurrentVersion() {
    // With two steps this is 2; OpenChecked treats any higher user_version as a file made by a
    // newer version.
    return static_cast<int>(SchemaSteps().size());
}

}  // namespace parents_sql
