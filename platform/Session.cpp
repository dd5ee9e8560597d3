/*
 * Turns the DISPLAY variable into a tag fit for file names, so each display gets names of its own.
 */
#include "Session.h"

#include <cctype>
#include <cstdlib>

namespace platform {

std::string DisplayTag() {
    const char* display = std::getenv("DISPLAY");
    std::string tag = display ? display : "";
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    return tag;
}

}  // namespace platform
