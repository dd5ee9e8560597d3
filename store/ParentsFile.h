#pragma once
// How ParentsStore reaches "Parents.dat": finding it, checking it (the key
// reads it, the engine's quick check passes, its version is one we know),
// bringing its schema forward, keeping the last good copy, setting a damaged
// file aside and restoring the copy, holding the folder's lock for the process,
// and falling back to a private copy or an empty database in memory where the
// folder takes no writes. See ParentsStore.h for what each case means to the
// parent.
#include "Connection.h"
#include "ParentsData.h"
#include "ParentsStore.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>

namespace store {

class ParentsFile {
public:
    ParentsFile(std::filesystem::path folder, const Moment& openedAt);
    ~ParentsFile();
    ParentsFile(const ParentsFile&) = delete;
    ParentsFile& operator=(const ParentsFile&) = delete;

    // Where reads go: the file, a private copy, or (before the file is made)
    // an empty database in memory.
    Connection& Reader() { return *m_connection; }
    // Where writes go: as Reader(), but the first write makes the file (and
    // its folder) when there is none yet.
    Connection& Writer();

    const ParentsHealth& Health() const { return m_health; }
    const std::filesystem::path& Path() const { return m_path; }
    bool OnDisk() const { return m_where == Where::File; }

private:
    enum class Where { NotMade, File, Private };
    enum class Check { Fine, Damaged, ReadOnly, Newer };

    void OpenExisting();
    void MakeFile();
    Check OpenChecked(const std::filesystem::path& file, std::optional<Connection>& opened);
    bool TakeLock();
    void UsePrivateCopy();
    void UseEmptyPrivate();
    bool RestoreGoodCopy();
    std::filesystem::path SetAside(const std::filesystem::path& file);
    void RefreshGoodCopy();

    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::filesystem::path m_goodCopy;
    Moment m_openedAt;
    ParentsHealth m_health;
    Where m_where = Where::NotMade;
    bool m_triedToMake = false;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTemporaryDir> m_privateFolder;
    std::optional<Connection> m_connection;
};

}  // namespace store
