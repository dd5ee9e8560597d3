// The cache file name of a title: ordinary names unchanged, dangerous ones
// escaped into names of their own.
#include "CacheFile.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <string_view>

namespace {

// GBK and GB18030 trail bytes are 0x30 and above, so a byte scan for '/', '.',
// '%' and NUL never cuts a Chinese character.
// Undecodable bytes would all become U+FFFD on disk and two titles could meet.
bool IsValidGbk(const std::string& name) {
    // Holds when the name converts to UTF-8 and back to the same bytes, so a name with bytes GBK
    // cannot decode fails here.
    return platform::Utf8ToGbk(platform::GbkToUtf8(name)) == name;
}

// Names that start with '.' are kept for escaped names, so an ordinary name may not start with
// one.
bool IsOrdinaryName(const std::string& name, bool validGbk) {
    if (name.empty() || name.front() == '.')
        return false;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    return validGbk;
}

// For valid GBK, bytes of 0x80 and above stay, so Chinese titles keep their own bytes on disk;
// otherwise they are escaped too and the name becomes ASCII only.
bool MustEscape(unsigned char c, bool validGbk) {
    if (c == '%' || c == '/' || c == '.' || c < 0x20 || c == 0x7F)
        return true;
    return c >= 0x80 && !validGbk;
}

}  // namespace

std::string CacheFileName(const std::string& titleName) {
    const bool validGbk = IsValidGbk(titleName);
    if (IsOrdinaryName(titleName, validGbk))
        return titleName;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The leading '.' marks the name as escaped, and every '.' after it is written as %2E; for
    // example ".x" becomes ".%2Ex".
    std::string escaped = ".";
    for (unsigned char c : titleName) {
        if (MustEscape(c, validGbk)) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string CacheFilePath(const std::string& cacheFolder, const std::string& titleName) {
    return cacheFolder + "/" + CacheFileName(titleName) + ".swf";
}

std::string TitleOfCacheFileName(const std::string& fileName) {
    if (fileName.empty() || fileName.front() != '.')
        return fileName;
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string title;
    for (std::size_t i = 1; i < fileName.size(); ++i) {
        if (fileName[i] != '%') {
            title += fileName[i];
            continue;
        }
        // Both hex digits must exist and be upper case, as CacheFileName writes them; for example
        // ".a%2Fb" gives 2*16+15 = 47, which is '/', so the title is "a/b".
        const int high = i + 2 < fileName.size() ? hexValue(fileName[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(fileName[i + 2]) : -1;
        if (low < 0)
            return fileName;  // not a name CacheFileName made
        title += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return title;
}

std::string CacheTempPath(const std::string& titlePath) {
    constexpr std::string_view kSwf = ".swf";
    // For example "c/t.swf" gives "c/t.tmp", while a path without the suffix gets ".tmp" appended.
    if (titlePath.size() >= kSwf.size() &&
        titlePath.compare(titlePath.size() - kSwf.size(), kSwf.size(), kSwf) == 0)
        return titlePath.substr(0, titlePath.size() - kSwf.size()) + ".tmp";
    return titlePath + ".tmp";
}

bool IsCachedTitle(const std::string& titlePath, const std::string& placeholderPath) {
    namespace fs = std::filesystem;
    const fs::path title = platform::FsPath(titlePath);
    const fs::path placeholder = platform::FsPath(placeholderPath);
    std::error_code error;
    // A missing path, a folder or a failed check means no title stands there.
    if (!fs::is_regular_file(title, error))
        return false;
    const auto size = fs::file_size(title, error);
    // A size that cannot be read or differs from the placeholder's marks a real title without
    // reading its bytes.
    if (error || size != fs::file_size(placeholder, error) || error)
        return true;
    std::ifstream a(title, std::ios::binary), b(placeholder, std::ios::binary);
    if (!a || !b)
        return true;
    // The four-iterator std::equal also compares lengths, so only an exact copy of the placeholder
    // counts as not cached.
    return !std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                       std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}
