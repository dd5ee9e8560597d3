// Which window platform the program asks Qt for: X11 (through XWayland on a
// Wayland desktop) unless the user chose one, and only the platform choice
// of the command line reaches Qt.
#include "app/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

TEST(DisplayPlatformTest, X11UnlessTheUserChoseAPlatform) {
    const struct {
        const char* name;
        Arguments arguments;
        DisplayEnvironment environment;
        Arguments qt;
    } cases[] = {
        {"a Wayland desktop with XWayland", {"lalora"}, {"", ":0"}, {"lalora", "-platform", "xcb"}},
        {"an X11 desktop", {"/opt/lalora"}, {"", ":1"}, {"/opt/lalora", "-platform", "xcb"}},
        {"no X display at all: Qt's own choice", {"lalora"}, {"", ""}, {"lalora"}},
        {"the user's QT_QPA_PLATFORM", {"lalora"}, {"wayland", ":0"}, {"lalora"}},
        {"the user's -platform",
         {"lalora", "-platform", "wayland"},
         {"", ":0"},
         {"lalora", "-platform", "wayland"}},
        {"the user's --platform",
         {"lalora", "--platform", "offscreen"},
         {"xcb", ":0"},
         {"lalora", "-platform", "offscreen"}},
        {"other arguments stay with the program",
         {"lalora", "-n", "x", "-style", "fusion"},
         {"", ":0"},
         {"lalora", "-platform", "xcb"}},
        {"-platform without a name",
         {"lalora", "-platform"},
         {"", ":0"},
         {"lalora", "-platform", "xcb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtArguments(c.arguments, c.environment), c.qt) << c.name;
}
