/*
 * Reads and writes the cache folder value in the program's INI file, guarding both ends against
 * the fixed buffers. IniPathIn refuses a path too long for the path buffer, and ReadViedoPath
 * refuses a value that could have been cut.
 */
#include "CacheFolder.h"

#include "external/qopfc/QoPfcSystem.h"
#include "platform/Gbk.h"
#include "platform/ProfileFile.h"

#include <QLoggingCategory>

namespace settings {
namespace {

Q_LOGGING_CATEGORY(lcSettings, "lalora.settings")

}  // namespace

std::string IniPathIn(std::string_view programFolder) {
    std::string path = std::string(programFolder) + kIniFileName;
    // Example: a 246-character folder plus the 10-character file name gives 256, not under 255, so
    // the path is empty and reads and writes both fail.
    return path.size() < kIniPathBuffer ? path : std::string();
}

std::string IniPath() {
    return IniPathIn(CQoPfcSystem().GetExePath());
}

std::string ReadViedoPath() {
    const std::string path = IniPath();
    if (path.empty())
        return {};
    // One byte more than the buffer: a value that fills it did not fit.
    std::string value =
        platform::GetPrivateProfileString(kIniSection, kIniKey, "", kIniValueBuffer + 1, path);
    if (value.size() >= kIniValueBuffer) {
        qCWarning(lcSettings) << "the cache folder in" << platform::GbkToQString(path)
                              << "is too long";
        return {};
    }
    return value;
}

bool WriteViedoPath(std::string_view value) {
    const std::string path = IniPath();
    if (path.empty() || !platform::WritePrivateProfileString(kIniSection, kIniKey, value, path)) {
        qCWarning(lcSettings) << "cannot write the cache folder into"
                              << platform::GbkToQString(path);
        return false;
    }
    return true;
}

}  // namespace settings
