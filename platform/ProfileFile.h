#pragma once
// Windows-style profile (INI) files: "[section]" lines, then "key=value" lines.
// Section and key names compare case-insensitively (ASCII), values are trimmed
// and one pair of enclosing quotes is dropped; bytes are kept as they are, so
// GBK text passes through untouched. Paths are program (GBK) paths.
//
// Files saved by other editors read the same: lines may end with CR LF, LF or
// a lone CR, and a file starting with a UTF-8 or UTF-16 (LE or BE) byte-order
// mark is read as that text (values come back as GBK).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The value, or `defaultValue` when the file, section or key is missing; cut to
// `bufferSize` − 1 bytes like a caller's fixed buffer.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    std::string_view path);

// Sets the value, creating the file and the section when they are missing and
// keeping every other line. Lines are written with CR LF; a file that started
// with a byte-order mark is written back in its own encoding with its mark (a
// UTF-16 file stays UTF-16), any other file as GBK bytes. The file is replaced
// atomically and keeps its permissions; where its folder cannot take a new
// file but the file itself may be written, it is overwritten in place. False,
// and the file unchanged, when it cannot be written (read-only, missing
// folder) or when the section, key or value holds a line break or NUL.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path);

}  // namespace platform
