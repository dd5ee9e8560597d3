#pragma once
// Which of Qt's window platforms the program runs on. Its instance mark, the
// notification area it docks in (XEmbed), its window placement and the
// caption drag are X11's: on a Wayland desktop it runs through XWayland, as
// an X11 client, unless the user chose a platform (QT_QPA_PLATFORM, or Qt's
// own "-platform" argument).
#include <string>
#include <vector>

struct DisplayEnvironment {
    std::string qpaPlatform;  // QT_QPA_PLATFORM
    std::string x11Display;   // DISPLAY
};

DisplayEnvironment CurrentDisplayEnvironment();

// The command line Qt gets: the program's name, then the user's own
// "-platform <name>" when there is one (Qt reads nothing else of ours), else
// "-platform xcb" when no platform is chosen and an X display is there.
std::vector<std::string> QtArguments(const std::vector<std::string>& arguments,
                                     const DisplayEnvironment& environment);
