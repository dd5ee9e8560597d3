/*
 * Builds the updater's command line from the executable's base name, quoting a name with blanks,
 * and starts it. The copy-data check compares the received bytes, cut at the first NUL or at the
 * byte count, with the acknowledgement text.
 */
#include "Updater.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Window.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

namespace settings {

std::string UpdaterCommandLine(bool onlineUpgrade) {
    std::string name = platform::ExecutableBaseName();
    // A name with blanks stays one argument.
    if (name.find_first_of(" \t") != std::string::npos)
        name = '"' + name + '"';
    return "Pondel.exe " + name + (onlineUpgrade ? " -n" : "");
}

void StartUpdater(bool onlineUpgrade) {
    platform::WinExec(UpdaterCommandLine(onlineUpgrade), platform::SW_SHOWNORMAL);
}

bool IsUpdaterAcknowledgement(const char* data, std::size_t cbData) {
    if (!data)
        return false;
    const auto* end = static_cast<const char*>(std::memchr(data, '\0', cbData));
    // Without a NUL all cbData bytes count, so any trailing bytes make the match fail.
    const std::string_view text(data, end ? static_cast<std::size_t>(end - data) : cbData);
    return text == kUpdaterAcknowledgement;
}

bool IsUpdaterAcknowledgement(const QByteArray& data) {
    return IsUpdaterAcknowledgement(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace settings
