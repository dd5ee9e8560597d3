#pragma once
// Starting another program the way the program's command lines say it: the
// first word names the program, the others are its arguments.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Words of a command line: split at blanks; "double quotes" keep blanks inside
// a word. No shell is involved, so nothing else is special.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Where a program named without a folder is found: the program folder first,
// then each folder of PATH. A name with a '/' is taken as it stands. Empty
// when no executable file of that name exists.
std::string FindProgram(std::string_view name);

// Starts the command line's program detached, with its arguments, in the
// current folder (`showCommand` is the SW_ value the window would open with;
// no window of ours is affected). True when the program started; a missing or
// unstartable program is not reported beyond the result.
bool WinExec(std::string_view commandLine, int showCommand);

}  // namespace platform
