#pragma once
// The cache folder's one home: key "ViedoPath" of section "VIEDO" in the
// program's "Vantri.ini". Every reader and the settings dialog's writer use
// these functions, so the buffer rules hold everywhere.
#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

// The INI path is built in a buffer of this many characters (at most one less
// fit), the value is read into one of 256 bytes (at most 255 used).
inline constexpr std::size_t kIniPathBuffer = 255;
inline constexpr std::size_t kIniValueBuffer = 256;

inline constexpr const char* kIniFileName = "Vantri.ini";
inline constexpr const char* kIniSection = "VIEDO";
inline constexpr const char* kIniKey = "ViedoPath";

// `programFolder` (ending with '/') + "Vantri.ini"; "" when that does not fit
// the path buffer: such a program has no INI file to read or write.
std::string IniPathIn(std::string_view programFolder);
// The INI path of the running program.
std::string IniPath();

// The cache folder (GBK program path); "" when the file or key is missing, the
// value is empty, or it is longer than the value buffer holds (a cut path
// would name another folder). Callers show CODE:1001 for "".
std::string ReadViedoPath();

// Writes the value as given, the empty text included. False when the file
// cannot be written; the old value then stays.
bool WriteViedoPath(std::string_view value);

}  // namespace settings
