/*
 * Opens "Parents.dat" for ParentsStore and decides where reads and writes go. The constructor
 * either opens an existing file under the folder's lock and checks it with OpenChecked, or starts
 * from an empty in-memory database that Writer turns into a file on first use through MakeFile. A
 * damaged file is renamed aside and replaced from the good copy. A file that is locked elsewhere,
 * read-only or newer is copied into a QTemporaryDir and worked on there, so writes reach no file
 * in the folder. Each open that lands on the file refreshes the good copy, and m_health records
 * the fallbacks taken.
 */
#include "ParentsFile.h"

#include "ParentsSql.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcParents)

namespace store {
namespace {

constexpr const char* kLockName = "Parents.lock";
constexpr const char* kSetAsideMark = ".damaged-";
// The engine's companions of a file in write-ahead-log mode.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    // Appends to the whole name: "Parents.dat" with "-wal" gives "Parents.dat-wal"; the extension
    // is not replaced.
    return std::filesystem::path(file.string() + suffix);
}

QString Shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be checked counts as absent.
    return std::filesystem::exists(path, error);
}

// A copy made beside `to` and renamed over it, so `to` is never half written.
bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::filesystem::path partial = WithSuffix(to, ".tmp");
    std::error_code error;
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing,
                               error);
    // The rename runs only after a complete copy, so the target is replaced in one step.
    if (!error)
        std::filesystem::rename(partial, to, error);
    if (error) {
        // On any failure the partial file is removed and `to` keeps its old content.
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

bool QuickCheckPasses(Connection& connection) {
    std::string verdict;
    connection.Query(parents_sql::kQuickCheck, {}, [&](CSqlStatement& row) {
        // Only the first row counts. A healthy file yields the single row "ok", and a damaged one
        // yields rows describing its problems.
        if (verdict.empty())
            verdict = row.GetBytes(0);
    });
    return verdict == "ok";
}

bool Migrate(Connection& connection, int fromVersion) {
    const auto& steps = parents_sql::SchemaSteps();
    // Steps are indexed by the file's version: a version 1 file runs only steps[1], which brings
    // it to 2. Each step has its own transaction, so a failure leaves the file at the last
    // completed version.
    for (int version = fromVersion; version < parents_sql::CurrentVersion(); ++version) {
        Connection::Transaction transaction(connection);
        if (!transaction.Began() || !connection.RunScript(steps[version]) ||
            !transaction.Commit()) {
            qCInfo(lcParents) << "schema step" << version + 1
                              << "failed:" << connection.LastError();
            return false;
        }
    }
    return true;
}

// Write-ahead log: a save is a few appended pages, no sync. A file in a folder
// that takes no new files cannot have one, which shows here.
bool UseWriteAheadLog(Connection& connection) {
    std::string mode;
    connection.Query(parents_sql::kWriteAheadLog, {},
                     [&](CSqlStatement& row) { mode = row.GetBytes(0); });
    return mode == "wal" && connection.RunScript(parents_sql::kSyncNormal);
}

}  // namespace

ParentsFile::ParentsFile(std::filesystem::path folder, const Moment& openedAt)
    : m_folder(std::move(folder)),
      m_path(m_folder / ParentsStore::kFileName),
      m_goodCopy(WithSuffix(m_path, ParentsStore::kGoodCopySuffix)),
      m_openedAt(openedAt) {
    if (Exists(m_path)) {
        OpenExisting();
        return;
    }
    // Nothing to read: the defaults, until the first write makes the file. A
    // good copy without the file means the file was removed (a forgotten
    // code): it is not brought back.
    if (Exists(m_goodCopy))
        m_health.file = ParentsHealth::File::Removed;
    UseEmptyPrivate();
    m_where = Where::NotMade;
}

ParentsFile::~ParentsFile() = default;

Connection& ParentsFile::Writer() {
    // Attempted once. After a failed make, or once TakeLock or UsePrivateCopy has set
    // m_triedToMake, writes stay on the current connection.
    if (m_where == Where::NotMade && !m_triedToMake) {
        m_triedToMake = true;
        MakeFile();
    }
    return *m_connection;
}

void ParentsFile::OpenExisting() {
    // Without the lock another process may be writing, so the file is only read, through a private
    // copy.
    if (!TakeLock()) {
        UsePrivateCopy();
        return;
    }
    std::optional<Connection> opened;
    switch (OpenChecked(m_path, opened)) {
    case Check::Fine:
        m_connection = std::move(opened);
        m_where = Where::File;
        // The good copy is refreshed from a file that has just passed the check.
        RefreshGoodCopy();
        return;
    case Check::ReadOnly:
        m_health.saving = ParentsHealth::Saving::ReadOnlyFolder;
        UsePrivateCopy();
        return;
    case Check::Newer:
        m_health.saving = ParentsHealth::Saving::NewerFile;
        UsePrivateCopy();
        return;
    case Check::Damaged: break;
    }
    // An empty path means the rename failed.
    m_health.setAsideAs = SetAside(m_path);
    if (m_health.setAsideAs.empty()) {
        // It cannot even be renamed: leave it be, work from the copy in memory.
        m_health.saving = ParentsHealth::Saving::ReadOnlyFolder;
        UsePrivateCopy();
        return;
    }
    if (RestoreGoodCopy())
        return;
    m_health.file = ParentsHealth::File::DamagedWithoutCopy;
    UseEmptyPrivate();
    // NotMade lets the next Writer create a fresh file where the damaged one was.
    m_where = Where::NotMade;
}

void ParentsFile::MakeFile() {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (!TakeLock())
        return;  // keeps working in memory
    std::optional<Connection> made = Connection::OpenFile(m_path, parents_sql::kKey, true);
    // Version 0 runs every schema step on the new file.
    if (!made || !UseWriteAheadLog(*made) || !Migrate(*made, 0)) {
        qCInfo(lcParents).noquote() << "cannot make" << Shown(m_path);
        m_health.saving = ParentsHealth::Saving::ReadOnlyFolder;
        return;
    }
    qCInfo(lcParents).noquote() << "made" << Shown(m_path);
    m_connection = std::move(made);
    m_where = Where::File;
    RefreshGoodCopy();
}

ParentsFile::Check ParentsFile::OpenChecked(const std::filesystem::path& file,
                                            std::optional<Connection>& opened) {
    opened = Connection::OpenFile(file, parents_sql::kKey, false);
    if (!opened || !QuickCheckPasses(*opened)) {
        qCInfo(lcParents).noquote() << "damaged:" << Shown(file);
        // The connection is dropped so that the file can then be renamed aside.
        opened.reset();
        return Check::Damaged;
    }
    const std::int64_t version = opened->QueryInteger(parents_sql::kUserVersion).value_or(0);
    // A user_version of 0 means no schema step ever ran, so the file was not made by this store.
    if (version < 1) {
        qCInfo(lcParents).noquote() << "not ours:" << Shown(file);
        opened.reset();
        return Check::Damaged;
    }
    if (version > parents_sql::CurrentVersion()) {
        qCInfo(lcParents).noquote() << "made by a newer version:" << Shown(file);
        // The connection is kept: a newer file is still read, but no migration runs on it.
        return Check::Newer;
    }
    // Migrate runs here too, so an older file is brought forward before the store reads it.
    if (opened->IsReadOnly() || !UseWriteAheadLog(*opened) ||
        !Migrate(*opened, static_cast<int>(version))) {
        qCInfo(lcParents).noquote() << "cannot write:" << Shown(file);
        return Check::ReadOnly;
    }
    return Check::Fine;
}

bool ParentsFile::TakeLock() {
    // A second call, such as the one from MakeFile, reuses the lock that is already held.
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(Shown(m_folder / kLockName));
    // Held for the life of the process: only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 means it does not wait for another holder.
    if (m_lock->tryLock(0))
        return true;
    // LockFailedError means another process holds the lock; any other error is taken to mean a
    // folder that takes no writes.
    m_health.saving = m_lock->error() == QLockFile::LockFailedError
                          ? ParentsHealth::Saving::InUse
                          : ParentsHealth::Saving::ReadOnlyFolder;
    qCInfo(lcParents).noquote() << "not saving:" << Shown(m_folder)
                                << (m_health.saving == ParentsHealth::Saving::InUse
                                        ? "in use by another instance"
                                        : "takes no writes");
    m_lock.reset();
    // Prevents any later Writer call from trying to make the file.
    m_triedToMake = true;
    return false;
}

void ParentsFile::UsePrivateCopy() {
    m_where = Where::Private;
    m_triedToMake = true;
    // The temporary folder, and the copy in it, live as long as this object.
    m_privateFolder = std::make_unique<QTemporaryDir>();
    const std::filesystem::path copy =
        std::filesystem::path(m_privateFolder->path().toStdString()) / ParentsStore::kFileName;
    auto copyWithCompanions = [&](const std::filesystem::path& from) {
        std::error_code error;
        std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error)
            return false;
        // Only the log holds data; the engine rebuilds its index.
        const std::filesystem::path log = WithSuffix(copy, "-wal");
        // Cleared first so that a log from an earlier copy cannot mix into this one.
        std::filesystem::remove(log, error);
        if (Exists(WithSuffix(from, "-wal")))
            std::filesystem::copy_file(WithSuffix(from, "-wal"), log, error);
        return true;
    };
    std::optional<Connection> opened;
    if (copyWithCompanions(m_path)) {
        const Check check = OpenChecked(copy, opened);
        // Newer is accepted here, because the copy only needs to be read.
        if (check == Check::Fine || check == Check::Newer) {
            m_connection = std::move(opened);
            return;
        }
    }
    // The file itself is damaged and cannot be set aside: the good copy, if any.
    if (Exists(m_goodCopy) && copyWithCompanions(m_goodCopy) &&
        OpenChecked(copy, opened) == Check::Fine) {
        m_health.file = ParentsHealth::File::RestoredFromCopy;
        m_connection = std::move(opened);
        return;
    }
    m_health.file = ParentsHealth::File::DamagedWithoutCopy;
    UseEmptyPrivate();
}

void ParentsFile::UseEmptyPrivate() {
    m_connection = Connection::InMemory();
    // Runs the same schema steps as a new file, so readers find every table, empty.
    Migrate(*m_connection, 0);
}

bool ParentsFile::RestoreGoodCopy() {
    if (!Exists(m_goodCopy) || !CopyWhole(m_goodCopy, m_path))
        return false;
    std::optional<Connection> opened;
    if (OpenChecked(m_path, opened) != Check::Fine) {
        // The copy is no better: set it aside as well, and start afresh.
        opened.reset();
        // The restored copy is set aside as well, under the next free name.
        SetAside(m_path);
        return false;
    }
    qCInfo(lcParents).noquote() << "restored" << Shown(m_path) << "from its good copy";
    m_health.file = ParentsHealth::File::RestoredFromCopy;
    m_connection = std::move(opened);
    m_where = Where::File;
    RefreshGoodCopy();
    return true;
}

std::filesystem::path ParentsFile::SetAside(const std::filesystem::path& file) {
    // Named by the local time the store was opened; a name that is already taken gets "-2", "-3"
    // and so on.
    const std::string stamp =
        m_openedAt.utc.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::filesystem::path aside = WithSuffix(file, (kSetAsideMark + stamp).c_str());
    for (int n = 2; Exists(aside); ++n)
        aside = WithSuffix(file, (kSetAsideMark + stamp + "-" + std::to_string(n)).c_str());
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        qCInfo(lcParents).noquote() << "cannot set aside" << Shown(file);
        return {};
    }
    // The -wal and -shm files move to the new name too, so no leftover log stays beside the old
    // path.
    for (const char* companion : kCompanions)
        if (Exists(WithSuffix(file, companion)))
            std::filesystem::rename(WithSuffix(file, companion), WithSuffix(aside, companion),
                                    error);
    qCInfo(lcParents).noquote() << "set aside as" << Shown(aside);
    return aside;
}

void ParentsFile::RefreshGoodCopy() {
    // Everything into the file itself first, so the file alone is the whole.
    m_connection->Query(parents_sql::kCheckpoint, {}, [](CSqlStatement&) {});
    // TRUNCATE empties the log, so copying the main file alone takes in every commit.
    if (!CopyWhole(m_path, m_goodCopy))
        qCInfo(lcParents).noquote() << "cannot refresh" << Shown(m_goodCopy);
}

}  // namespace store
