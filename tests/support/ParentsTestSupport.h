#pragma once
// Helpers for the parents' corner tests: moments, a folder that takes no
// writes (for root too), and every kind of broken "Parents.dat".
#include "store/ParentsData.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parentstest {

// A moment on a local day at a local time, the zone 8 hours east of UTC.
store::Moment At(int year, int month, int day, int hour = 12, int minute = 0);

// Makes `folder` take no new files or renames for the life of the object: no
// write permission, and for root (whom permissions do not stop) the
// file system's immutable attribute. Works() is false where neither holds.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Works() const { return m_works; }

private:
    void SetImmutable(bool on);

    std::filesystem::path m_folder;
    bool m_works = false;
    bool m_immutable = false;
};

// A "Parents.dat" broken one way, made from a good one's bytes.
struct BrokenFile {
    const char* name;
    std::function<std::string(const std::string& good)> make;
};

// Zero bytes, cut short (three places), pages overwritten in the middle,
// random bytes, written with another key, an unencrypted database, a file of
// ours whose schema is not.
std::vector<BrokenFile> BrokenFiles();

// All of a file's bytes, and the folder's file names.
std::string Bytes(const std::filesystem::path& file);
std::vector<std::string> Names(const std::filesystem::path& folder);

}  // namespace parentstest
