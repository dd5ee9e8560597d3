#pragma once
// Which desktop session this process belongs to, for the names of what must be
// one per user and display: the instance lock and the copy-data channel. A
// user may run one instance on each display (two X servers, a remote desktop
// beside the local one); they must not meet each other.
#include <string>

namespace platform {

// The X display this process shows its windows on, fit for a file name:
// DISPLAY with every character other than a letter, a digit, '.' and '-'
// replaced by '_' (":0" gives "_0"); empty without a display.
std::string DisplayTag();

}  // namespace platform
