#pragma once
// Starting with the desktop session: an XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/Lalora.desktop" (~/.config without the
// variable) that runs the program's own executable.
#include <filesystem>
#include <string>
#include <string_view>

namespace settings {

// The entry's place; empty when there is no configuration folder at all.
std::filesystem::path AutostartEntryPath();

// One argument of an Exec line, quoted and escaped by the desktop-entry rules
// (reserved characters quoted, '%' doubled, backslashes written for both the
// quoting and the string escapes). Empty when the text cannot stand in an
// entry (not UTF-8, or a control character other than tab, CR and LF).
std::string DesktopExecArgument(std::string_view utf8);

// The whole entry for an executable (a file-system path); empty as above.
std::string AutostartEntryText(std::string_view executable);

// Writes the entry for the running executable, atomically, creating the
// folders it needs. False with a reason when it cannot.
bool WriteAutostartEntry(std::string* error = nullptr);

}  // namespace settings
