/*
 * Builds and writes the XDG autostart entry that starts the running executable with the session.
 * WriteAutostartEntry finds the place through AutostartEntryPath and ConfigHome, turns the
 * executable's path into an Exec value through DesktopExecArgument, then creates the folders and
 * replaces the file. Each failure goes through Fail, which logs it and hands the reason to the
 * caller.
 */
#include "Autostart.h"

#include "platform/FileSystem.h"

#include <QLoggingCategory>
#include <QString>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace settings {
namespace {

Q_LOGGING_CATEGORY(lcAutostart, "lalora.settings")

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Invalid UTF-8 decodes with replacement characters, so its re-encoding no longer equals the input
// bytes.
bool IsValidUtf8(std::string_view text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return decoded.toUtf8() == QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path ConfigHome() {
    // The variable counts only when it names an absolute folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    // HOME first, then the password database when HOME is unset or relative; without an absolute
    // home the result is empty, and so is the entry path.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".config";
}

// Always false, so a caller can return it directly.
bool Fail(std::string* error, std::string why) {
    qCWarning(lcAutostart) << "no autostart entry:" << why.c_str();
    if (error)
        *error = std::move(why);
    return false;
}

}  // namespace

std::filesystem::path AutostartEntryPath() {
    const std::filesystem::path config = ConfigHome();
    return config.empty() ? config : config / "autostart" / "Lalora.desktop";
}

std::string DesktopExecArgument(std::string_view utf8) {
    if (utf8.empty() || !IsValidUtf8(utf8))
        return {};
    bool quote = false;
    // The first pass only decides: a control character other than tab, LF and CR rejects the whole
    // text, and any reserved character or CR quotes the whole argument.
    for (unsigned char c : utf8) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return {};
        quote =
            quote || kReserved.find(static_cast<char>(c)) != std::string_view::npos || c == '\r';
    }
    // The quoting rule: inside double quotes, " ` $ and \ take a backslash.
    std::string argument;
    if (quote)
        argument += '"';
    // Example: "/opt/my app" becomes "\"/opt/my app\""; "50%/x" stays unquoted as "50%%/x".
    for (char c : utf8) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += '\\';
        argument += c;
        if (c == '%')
            argument += '%';  // not a field code
    }
    if (quote)
        argument += '"';
    // The string escapes come on top: a backslash is written twice, line
    // breaks and tabs as escapes.
    std::string value;
    // Example: a\b holds a reserved backslash, so it becomes "a\\b" above and "a\\\\b" here, since
    // a reader undoes both layers.
    for (char c : argument) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c; break;
        }
    }
    return value;
}

std::string AutostartEntryText(std::string_view executable) {
    const std::string exec = DesktopExecArgument(executable);
    if (exec.empty())
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lalora\n"
           "Exec=" +
           exec +
           "\n"
           "Terminal=false\n";
}

bool WriteAutostartEntry(std::string* error) {
    const std::filesystem::path entry = AutostartEntryPath();
    if (entry.empty())
        return Fail(error, "no home folder");
    const std::string executable = platform::ExecutableFile().string();
    const std::string text = AutostartEntryText(executable);
    if (text.empty())
        return Fail(error, "the executable's path cannot stand in a desktop entry");
    std::error_code ec;
    // The autostart folder may not exist yet; errors come back through ec, not as exceptions.
    std::filesystem::create_directories(entry.parent_path(), ec);
    if (ec)
        return Fail(error, "cannot create " + entry.parent_path().string() + ": " + ec.message());
    if (!platform::ReplaceFileContent(entry, text))
        return Fail(error, "cannot write " + entry.string());
    return true;
}

}  // namespace settings
