/*
 * Reads and writes the parents' data through a ParentsFile, using its Reader connection for
 * queries and its Writer connection for changes, with prepared statements from parents_sql. Days
 * are stored as Julian day numbers and moments as UTC seconds since the epoch, and zero stands for
 * "none" in both directions. Saves with more than one statement share one Connection::Transaction
 * and chain each step with &&. The first failing step skips the rest, and Commit is reached only
 * when every step succeeded. Reads start from default values and overwrite them only from returned
 * rows, so a missing file or row gives the defaults.
 */
#include "ParentsStore.h"

#include "ParentsFile.h"
#include "ParentsSql.h"

#include <QLoggingCategory>
#include <QStandardPaths>

#include <map>

// Silent unless enabled ("lalora.parents.info=true"): what happened to
// "Parents.dat" (made, set aside, restored, not saving) and writes that failed.
Q_LOGGING_CATEGORY(lcParents, "lalora.parents", QtWarningMsg)

namespace store {
namespace {

namespace sql = parents_sql;

constexpr const char* kFolderName = "Lalora";
// Resume points kept whatever their age: the latest this many.
constexpr int kKeepResumePoints = 200;

// A Julian day number makes consecutive dates differ by exactly one, so day ranges bind and
// compare as plain integers.
std::int64_t DayNumber(const QDate& day) {
    return day.toJulianDay();
}

// Zero or a negative number reads back as a null QDate, so a zero column means "no day" rather
// than the Julian epoch.
QDate DayOf(std::int64_t number) {
    return number > 0 ? QDate::fromJulianDay(number) : QDate();
}

// An invalid moment is stored as 0, which MomentOf turns back into an invalid QDateTime, so "not
// set" round-trips.
std::int64_t Seconds(const QDateTime& utc) {
    return utc.isValid() ? utc.toSecsSinceEpoch() : 0;
}

QDateTime MomentOf(std::int64_t seconds) {
    return seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}

// Column order (day, used, extra, rest-of-day flag, open-until) must match both kUsageOfDay and
// kUsageBetween, which are both read here.
DayUsage UsageRow(CSqlStatement& row) {
    DayUsage usage;
    usage.day = DayOf(row.GetInt64(0));
    usage.usedSeconds = row.GetInt64(1);
    usage.extraSeconds = row.GetInt64(2);
    usage.restOfDay = row.GetInt64(3) != 0;
    usage.openUntil = MomentOf(row.GetInt64(4));
    return usage;
}

}  // namespace

std::filesystem::path ParentsStore::DefaultFolder() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(dataHome.toStdString()) / kFolderName;
}

// Logs StoreRestored with amount 1 when a good copy replaced a damaged file and 0 when none
// existed, with the set-aside file's name as detail. The event goes through the Writer, so where
// nothing can be written it is only traced.
ParentsStore::ParentsStore(const std::filesystem::path& folder, const Moment& openedAt)
    : m_file(std::make_unique<ParentsFile>(folder, openedAt)) {
    using File = ParentsHealth::File;
    const ParentsHealth& health = Health();
    if (health.file == File::RestoredFromCopy || health.file == File::DamagedWithoutCopy)
        Log({openedAt, ParentsEventKind::StoreRestored,
             health.file == File::RestoredFromCopy ? 1 : 0, health.setAsideAs.filename().string()});
}

ParentsStore::~ParentsStore() = default;

const ParentsHealth& ParentsStore::Health() const {
    return m_file->Health();
}

std::filesystem::path ParentsStore::FilePath() const {
    return m_file->Path();
}

bool ParentsStore::OnDisk() const {
    return m_file->OnDisk();
}

WeekRules ParentsStore::Rules() {
    WeekRules rules;
    // Rows whose weekday lies outside Monday..Sunday (1..7) are skipped. A day whose values fail
    // Problem() keeps its default rules, so an out-of-range stored row never takes effect.
    m_file->Reader().Query(sql::kRules, {}, [&](CSqlStatement& row) {
        const std::int64_t weekday = row.GetInt64(0);
        if (weekday < Qt::Monday || weekday > Qt::Sunday)
            return;
        DayRules day;
        day.budgetOn = row.GetInt64(1) != 0;
        day.budgetMinutes = row.GetInt(2);
        day.windowOn = row.GetInt64(3) != 0;
        day.allowedFromMinute = row.GetInt(4);
        day.allowedToMinute = row.GetInt(5);
        day.graceMinutes = row.GetInt(6);
        day.restOn = row.GetInt64(7) != 0;
        day.restEveryMinutes = row.GetInt(8);
        day.restMinutes = row.GetInt(9);
        day.warningSound = row.GetInt64(10) != 0;
        if (day.Problem() == RulesProblem::None)
            rules.Of(static_cast<Qt::DayOfWeek>(weekday)) = day;
        else
            qCInfo(lcParents) << "rules of weekday" << weekday << "out of range, not used";
    });
    return rules;
}

bool ParentsStore::SaveRules(const WeekRules& rules) {
    // The whole week is checked before a transaction opens, so invalid input leaves the stored
    // rules untouched.
    if (rules.Problem() != RulesProblem::None)
        return false;
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    bool written = transaction.Began();
    // All seven weekdays are written in one transaction, and the loop stops at the first failing
    // Run, so a partial week is never committed.
    for (int weekday = Qt::Monday; written && weekday <= Qt::Sunday; ++weekday) {
        const DayRules& day = rules.Of(static_cast<Qt::DayOfWeek>(weekday));
        written = db.Run(sql::kSaveRules, [&](CSqlStatement& s) {
            s.Bind(1, std::int64_t{weekday});
            s.Bind(2, std::int64_t{day.budgetOn});
            s.Bind(3, std::int64_t{day.budgetMinutes});
            s.Bind(4, std::int64_t{day.windowOn});
            s.Bind(5, std::int64_t{day.allowedFromMinute});
            s.Bind(6, std::int64_t{day.allowedToMinute});
            s.Bind(7, std::int64_t{day.graceMinutes});
            s.Bind(8, std::int64_t{day.restOn});
            s.Bind(9, std::int64_t{day.restEveryMinutes});
            s.Bind(10, std::int64_t{day.restMinutes});
            s.Bind(11, std::int64_t{day.warningSound});
        });
    }
    return written && transaction.Commit();
}

DayUsage ParentsStore::UsageOf(const QDate& day) {
    DayUsage usage;
    // The day is preset so a day without a row reads as that day with zeros; a matching row
    // replaces the whole value.
    usage.day = day;
    m_file->Reader().Query(
        sql::kUsageOfDay, [&](CSqlStatement& s) { s.Bind(1, DayNumber(day)); },
        [&](CSqlStatement& row) { usage = UsageRow(row); });
    return usage;
}

std::vector<DayUsage> ParentsStore::UsageBetween(const QDate& first, const QDate& last) {
    // Rows are keyed by day number so the loop below can fill gaps. For example, a three-day range
    // with only the middle day stored gives three entries, and the outer two are zero.
    std::map<std::int64_t, DayUsage> stored;
    m_file->Reader().Query(
        sql::kUsageBetween,
        [&](CSqlStatement& s) {
            s.Bind(1, DayNumber(first));
            s.Bind(2, DayNumber(last));
        },
        [&](CSqlStatement& row) {
            DayUsage usage = UsageRow(row);
            stored[DayNumber(usage.day)] = usage;
        });
    std::vector<DayUsage> days;
    // A null `first` ends the loop at once, and `first` after `last` also gives an empty result.
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1)) {
        auto found = stored.find(DayNumber(day));
        DayUsage usage;
        usage.day = day;
        days.push_back(found != stored.end() ? found->second : usage);
    }
    return days;
}

bool ParentsStore::SaveUsage(const std::vector<UsedDelta>& used,
                             const std::vector<TitlePlayDelta>& titles, const QDate& lastDaySeen) {
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    bool written = transaction.Began();
    for (const UsedDelta& delta : used) {
        // One binder feeds both statements: kEnsureDay makes sure the day's row exists before
        // kAddUsed adds the seconds to it.
        auto bind = [&](CSqlStatement& s) {
            s.Bind(1, DayNumber(delta.day));
            s.Bind(2, delta.seconds);
        };
        // Once `written` is false, && skips every later statement, so nothing more runs before the
        // failed commit path.
        written = written && db.Run(sql::kEnsureDay, bind) && db.Run(sql::kAddUsed, bind);
    }
    for (const TitlePlayDelta& delta : titles) {
        auto bind = [&](CSqlStatement& s) {
            s.Bind(1, DayNumber(delta.day));
            s.Bind(2, delta.title);
            s.Bind(3, delta.category);
            s.Bind(4, delta.seconds);
            s.Bind(5, std::int64_t{delta.plays});
            s.Bind(6, Seconds(delta.lastPlayed));
        };
        written = written && db.Run(sql::kEnsureTitleDay, bind) && db.Run(sql::kAddTitlePlay, bind);
    }
    // A null lastDaySeen leaves the stored value as it was.
    if (lastDaySeen.isValid())
        written = written && db.Run(sql::kSetState, [&](CSqlStatement& s) {
            s.Bind(1, std::string_view(sql::kLastDaySeen));
            s.Bind(2, DayNumber(lastDaySeen));
        });
    if (written && transaction.Commit())
        return true;
    qCInfo(lcParents) << "play time not saved";
    return false;
}

bool ParentsStore::SaveGrants(const DayUsage& usage) {
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    // The day's row is ensured first so kSetGrants has a row to set. Used seconds are not bound,
    // so they keep their stored value.
    const bool written = transaction.Began() && db.Run(sql::kEnsureDay, [&](CSqlStatement& s) {
        s.Bind(1, DayNumber(usage.day));
    }) && db.Run(sql::kSetGrants, [&](CSqlStatement& s) {
        s.Bind(1, DayNumber(usage.day));
        s.Bind(2, usage.extraSeconds);
        s.Bind(3, std::int64_t{usage.restOfDay});
        s.Bind(4, Seconds(usage.openUntil));
    });
    return written && transaction.Commit();
}

QDate ParentsStore::LastDaySeen() {
    QDate day;
    m_file->Reader().Query(
        sql::kStateValue, [](CSqlStatement& s) { s.Bind(1, std::string_view(sql::kLastDaySeen)); },
        [&](CSqlStatement& row) { day = DayOf(row.GetInt64(0)); });
    return day;
}

bool ParentsStore::Prune(const QDate& today) {
    // The cut-off is today minus 90 days. kKeepDays is bound beside it so the statements can also
    // spare the latest 90 recorded days, as its comment in the header describes.
    const QDate firstKept = today.addDays(-kKeepDays);
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    auto byDay = [&](CSqlStatement& s) {
        s.Bind(1, DayNumber(firstKept));
        s.Bind(2, std::int64_t{kKeepDays});
    };
    const bool written = transaction.Began() && db.Run(sql::kPruneDays, byDay) &&
                         db.Run(sql::kPruneTitleDays, byDay) && db.Run(sql::kPruneEvents, byDay) &&
                         db.Run(sql::kPruneResumePoints, [&](CSqlStatement& s) {
                             // Resume points are dated by UTC seconds, so the cut-off becomes the
                             // start of firstKept's day in UTC. kKeepResumePoints is bound with it
                             // so the latest 200 stay whatever their age.
                             s.Bind(1, Seconds(firstKept.startOfDay(Qt::UTC)));
                             s.Bind(2, std::int64_t{kKeepResumePoints});
                         });
    return written && transaction.Commit();
}

std::vector<TitlePlay> ParentsStore::TitlesPlayed(const QDate& first, const QDate& last) {
    std::vector<TitlePlay> titles;
    m_file->Reader().Query(
        sql::kTitlesBetween,
        [&](CSqlStatement& s) {
            s.Bind(1, DayNumber(first));
            s.Bind(2, DayNumber(last));
        },
        [&](CSqlStatement& row) {
            // Columns are title, category, seconds, plays and last played, in the order of
            // TitlePlay's members for aggregate initialisation.
            titles.push_back({row.GetBytes(0), row.GetBytes(1), row.GetInt64(2), row.GetInt(3),
                              MomentOf(row.GetInt64(4))});
        });
    return titles;
}

bool ParentsStore::Log(const ParentsEvent& event) {
    // A single statement with no transaction. The kind is stored as its integer value and EventsOf
    // casts it back, so stored events depend on the enum's numbering staying fixed.
    const bool written = m_file->Writer().Run(sql::kAddEvent, [&](CSqlStatement& s) {
        s.Bind(1, DayNumber(event.at.day));
        s.Bind(2, Seconds(event.at.utc));
        s.Bind(3, std::int64_t{static_cast<int>(event.kind)});
        s.Bind(4, event.amount);
        s.Bind(5, event.detail);
    });
    if (!written)
        qCInfo(lcParents) << "event not logged" << static_cast<int>(event.kind);
    return written;
}

std::vector<ParentsEvent> ParentsStore::EventsOf(const QDate& day) {
    std::vector<ParentsEvent> events;
    m_file->Reader().Query(
        sql::kEventsOfDay, [&](CSqlStatement& s) { s.Bind(1, DayNumber(day)); },
        [&](CSqlStatement& row) {
            // Column 0 is the day and column 1 the UTC seconds, placed into the Moment as utc
            // first, then day.
            events.push_back({{MomentOf(row.GetInt64(1)), DayOf(row.GetInt64(0))},
                              static_cast<ParentsEventKind>(row.GetInt(2)),
                              row.GetInt64(3),
                              row.GetBytes(4)});
        });
    return events;
}

namespace {

// The named values of the state table, read in one pass.
std::map<std::string, std::pair<std::int64_t, std::string>> StateValues(
    Connection& db, std::initializer_list<const char*> names) {
    // A name without a row is absent from the map. Each found value is read both as an integer and
    // as bytes of column 0, and the caller picks the form it needs.
    std::map<std::string, std::pair<std::int64_t, std::string>> values;
    for (const char* name : names)
        db.Query(
            sql::kStateValue, [&](CSqlStatement& s) { s.Bind(1, std::string_view(name)); },
            [&](CSqlStatement& row) {
                values[name] = {row.GetInt64(0), row.GetBytes(0)};
            });
    return values;
}

// The integer form of a state value; the string_view overload below stores text, such as the
// code's hash.
bool SetState(Connection& db, const char* name, std::int64_t value) {
    return db.Run(sql::kSetState, [&](CSqlStatement& s) {
        s.Bind(1, std::string_view(name));
        s.Bind(2, value);
    });
}

bool SetState(Connection& db, const char* name, std::string_view text) {
    return db.Run(sql::kSetState, [&](CSqlStatement& s) {
        s.Bind(1, std::string_view(name));
        s.Bind(2, text);
    });
}

}  // namespace

CodeRecord ParentsStore::Code() {
    // Missing names come back from operator[] as zero and empty, so with no stored code the hash
    // is empty, the counts are 0 and lockedUntil is invalid.
    auto values = StateValues(m_file->Reader(), {sql::kCodeHash, sql::kCodeWrongTries,
                                                 sql::kCodeLockouts, sql::kCodeLockedUntil});
    CodeRecord code;
    code.hash = values[sql::kCodeHash].second;
    code.wrongTries = static_cast<int>(values[sql::kCodeWrongTries].first);
    code.lockouts = static_cast<int>(values[sql::kCodeLockouts].first);
    code.lockedUntil = MomentOf(values[sql::kCodeLockedUntil].first);
    return code;
}

bool ParentsStore::SaveCode(const CodeRecord& code) {
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    const bool written = transaction.Began() && SetState(db, sql::kCodeHash, code.hash) &&
                         SetState(db, sql::kCodeWrongTries, code.wrongTries) &&
                         SetState(db, sql::kCodeLockouts, code.lockouts) &&
                         SetState(db, sql::kCodeLockedUntil, Seconds(code.lockedUntil));
    return written && transaction.Commit();
}

ViewSettings ParentsStore::Settings() {
    auto values =
        StateValues(m_file->Reader(), {sql::kResume, sql::kDownloadedOnly, sql::kCacheCapBytes});
    ViewSettings settings;
    // count() keeps ViewSettings' own defaults for missing names, unlike Code. A negative stored
    // cap is clamped to 0, so -5 reads as 0.
    if (values.count(sql::kResume))
        settings.resume = values[sql::kResume].first != 0;
    if (values.count(sql::kDownloadedOnly))
        settings.downloadedOnly = values[sql::kDownloadedOnly].first != 0;
    if (values.count(sql::kCacheCapBytes))
        settings.cacheCapBytes = std::max<std::int64_t>(0, values[sql::kCacheCapBytes].first);
    return settings;
}

bool ParentsStore::SaveSettings(const ViewSettings& settings) {
    Connection& db = m_file->Writer();
    Connection::Transaction transaction(db);
    const bool written = transaction.Began() && SetState(db, sql::kResume, settings.resume) &&
                         SetState(db, sql::kDownloadedOnly, settings.downloadedOnly) &&
                         SetState(db, sql::kCacheCapBytes, settings.cacheCapBytes);
    return written && transaction.Commit();
}

std::optional<ResumePoint> ParentsStore::ResumePointOf(std::string_view title) {
    std::optional<ResumePoint> point;
    // Stays nullopt when the title has no row. The title is copied into the point rather than read
    // from the row.
    m_file->Reader().Query(
        sql::kResumePoint, [&](CSqlStatement& s) { s.Bind(1, title); },
        [&](CSqlStatement& row) {
            point = ResumePoint{std::string(title), row.GetInt(0), row.GetInt(1),
                                MomentOf(row.GetInt64(2))};
        });
    return point;
}

bool ParentsStore::SaveResumePoint(const ResumePoint& point) {
    // A single upsert-style statement outside any transaction; failure is reported by the return
    // value only, with no trace.
    return m_file->Writer().Run(sql::kSaveResumePoint, [&](CSqlStatement& s) {
        s.Bind(1, point.title);
        s.Bind(2, std::int64_t{point.frame});
        s.Bind(3, std::int64_t{point.totalFrames});
        s.Bind(4, Seconds(point.savedAt));
    });
}

bool ParentsStore::ForgetResumePoint(std::string_view title) {
    // Removes the title's resume point, so ResumePointOf gives nullopt for it afterwards if the
    // statement succeeds.
    return m_file->Writer().Run(sql::kForgetResumePoint,
                                [&](CSqlStatement& s) { s.Bind(1, title); });
}

}  // namespace store
