/*
 * Helpers for the parents store tests. At builds a Moment from wall-clock time eight hours ahead
 * of UTC. ReadOnlyFolder makes a folder unwritable for its lifetime, checks that with a probe
 * file, and restores owner write afterwards. BrokenFiles maps a good database's bytes to
 * unreadable variants, some of them built through store::Connection in a scratch folder. Bytes and
 * Names read back file contents and folder listings.
 */
#include "ParentsTestSupport.h"

#include "store/Connection.h"
#include "store/ParentsSql.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace parentstest {
namespace {

std::string RandomBytes(std::size_t size) {
    // A fixed seed makes every run produce the same noise.
    std::mt19937 engine(20240601);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine());
    return bytes;
}

// A database file made by `fill` with `key` (none: unencrypted), as bytes.
std::string DatabaseBytes(const char* key, const char* script) {
    testsupport::ScratchDir scratch;
    const std::filesystem::path file = scratch.Path() / "made.dat";
    {
        // The connection is closed at the end of the inner scope, before the file's bytes are
        // read.
        auto db = store::Connection::OpenFile(file, key, true);
        db->RunScript(script);
    }
    return Bytes(file);
}

}  // namespace

store::Moment At(int year, int month, int day, int hour, int minute) {
    // The given time is taken as UTC and moved back eight hours; At(2024, 6, 1, 9, 0) gives 01:00
    // UTC with the date 2024-06-01.
    const QDateTime local(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
    return {local.addSecs(-8 * 3600), QDate(year, month, day)};
}

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    // Clears all write bits; since root ignores mode bits, root also gets the immutable flag.
    std::filesystem::permissions(m_folder,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    if (geteuid() == 0)
        SetImmutable(true);
    const std::filesystem::path probe = m_folder / "probe";
    std::ofstream attempt(probe);
    // The folder counts as read-only only if the probe file could not be created.
    m_works = !attempt.is_open();
    attempt.close();
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The immutable flag is cleared only if this object set it, and owner write is added back
    // afterwards.
    if (m_immutable)
        SetImmutable(false);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

void ReadOnlyFolder::SetImmutable(bool on) {
    const int fd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    int flags = 0;
    // Reads and rewrites the inode flags; m_immutable changes only when the set call succeeds, and
    // a failure leaves everything as it was.
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
            m_immutable = on;
    }
    close(fd);
}

std::vector<BrokenFile> BrokenFiles() {
    auto cut = [](std::size_t keep) {
        // Keeps at most `keep` bytes, for example 700, or the whole file when it is shorter.
        return
            [keep](const std::string& good) { return good.substr(0, std::min(keep, good.size())); };
    };
    return {
        {"zero bytes", [](const std::string&) { return std::string(); }},
        {"cut to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"cut to its first page", cut(1024)},
        {"cut inside its first page", cut(700)},
        {"pages overwritten in the middle",
         [](const std::string& good) {
             std::string bad = good;
             const std::string noise = RandomBytes(2048);
             // Overwrites from the middle with up to 2048 noise bytes, never more than half the
             // file; a 10,000-byte file has bytes 5000 to 7047 replaced.
             bad.replace(bad.size() / 2, std::min(noise.size(), bad.size() / 2), noise);
             return bad;
         }},
        {"random bytes", [](const std::string&) { return RandomBytes(64 * 1024); }},
        {"written with another key",
         [](const std::string&) {
             // The first schema step, written under a different key.
             return DatabaseBytes(
                 "x'00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF'",
                 parents_sql::SchemaSteps()[0]);
         }},
        {"unencrypted",
         [](const std::string&) { return DatabaseBytes(nullptr, parents_sql::SchemaSteps()[0]); }},
        {"our key, another schema",
         [](const std::string&) {
             // The right key, but a table the schema does not have.
             return DatabaseBytes(parents_sql::kKey, "CREATE TABLE t_other (a, b);");
         }},
    };
}

std::string Bytes(const std::filesystem::path& file) {
    return testsupport::ReadFile(file);
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets `error` instead of throwing, so it gives an empty list; names come
    // back sorted.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace parentstest
