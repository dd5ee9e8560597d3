/*
 * Builds Qt's argument list from the command line and the environment: the program name, then the
 * user's "-platform" pair if one is given, else "xcb" when QT_QPA_PLATFORM is unset or empty and
 * DISPLAY is set.
 */
#include "DisplayPlatform.h"

#include <cstdlib>

DisplayEnvironment CurrentDisplayEnvironment() {
    const auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    return {value("QT_QPA_PLATFORM"), value("DISPLAY")};
}

std::vector<std::string> QtArguments(const std::vector<std::string>& arguments,
                                     const DisplayEnvironment& environment) {
    std::vector<std::string> qt{arguments.empty() ? std::string("lalora") : arguments.front()};
    // Qt takes its options with one dash or two.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform") {
            // The first match wins, and a "-platform" that ends the command line with no value
            // after it is never matched.
            qt.insert(qt.end(), {"-platform", arguments[i + 1]});
            return qt;
        }
    if (environment.qpaPlatform.empty() && !environment.x11Display.empty())
        qt.insert(qt.end(), {"-platform", "xcb"});
    return qt;
}
