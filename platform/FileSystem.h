#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Whether an entry (file or folder) stands at exactly this program path; no
// wildcards are expanded, unlike a pattern search.
bool FindFile(std::string_view path);

// The running executable's folder (program path, trailing '/') and its base
// name without folder and extension.
std::string ExecutableFolder();
std::string ExecutableBaseName();
// The running executable's full path as the file system spells it.
std::filesystem::path ExecutableFile();

// Replaces the file's content atomically (a new file beside it, renamed over
// it), keeping its permissions; a link is followed, so the link stays. Where
// the folder cannot take a new file but the file may be written, the file is
// overwritten in place. False, with the file as it was, when it cannot be
// written (read-only, not a plain file, missing folder).
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);

// Gives unused heap pages back to the system, on a thread of its own: the
// caller does not wait, and requests made while a trim runs make one more.
void TrimWorkingSet();

}  // namespace platform
