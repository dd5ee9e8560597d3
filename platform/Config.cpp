/*
 * Reads the program's settings from a profile file, with built-in defaults for anything missing,
 * empty or too long. Instance builds the configuration from the executable's folder on first call
 * and hands back the same object after that. ReplaceForTesting overwrites that same stored value,
 * so later Instance calls return the replacement. The constructor strips trailing slashes from the
 * three server addresses and makes the data folder end in '/'.
 */
#include "Config.h"

#include "FileSystem.h"
#include "Gbk.h"
#include "ProfileFile.h"

#include <QLoggingCategory>

#include <optional>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcConfig, "lalora.config")

constexpr std::size_t kValueBuffer = 1024;

// A value that does not fit the buffer counts as none: a cut address would
// lead somewhere else.
std::string Read(std::string_view path, std::string_view key, std::string_view fallback) {
    // One byte more than the buffer: a value that fills it did not fit.
    std::string value = GetPrivateProfileString(Config::kSection, key, "", kValueBuffer + 1, path);
    // A value of 1024 bytes or more filled the buffer and may have been cut off, so it falls back
    // to the default, as does an empty value.
    if (value.size() >= kValueBuffer) {
        qCWarning(lcConfig).noquote()
            << QString::fromLatin1(key.data(), key.size()) << "in" << GbkToQString(path)
            << "is too long; the built-in value stands";
        return std::string(fallback);
    }
    return value.empty() ? std::string(fallback) : value;
}

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}  // namespace

namespace {
std::optional<Config>& Current() {
    static std::optional<Config> config;
    return config;
}
}  // namespace

const Config& Config::Instance() {
    auto& config = Current();
    if (!config)
        config.emplace(ExecutableFolder() + kFileName);
    return *config;
}

void Config::ReplaceForTesting(const Config& config) {
    Current() = config;
}

Config::Config(std::string_view profilePath)
    : m_webSite(WithoutTrailingSlash(Read(profilePath, "WebSite", "http://www.lalora.example"))),
      m_webServer(WithoutTrailingSlash(Read(profilePath, "WebServer", "http://bb.lalora.example"))),
      m_downloadServer(
          WithoutTrailingSlash(Read(profilePath, "DownloadServer", "http://down.lalora.example"))),
      m_makerAddress(Read(profilePath, "MakerAddress", "www.lalora.example")),
      m_dataFolder(Read(profilePath, "DataFolder", "")) {
    // An empty folder means the executable's own folder; "/data" becomes "/data/".
    if (m_dataFolder.empty())
        m_dataFolder = ExecutableFolder();
    else if (m_dataFolder.back() != '/')
        m_dataFolder += '/';
}

}  // namespace platform
