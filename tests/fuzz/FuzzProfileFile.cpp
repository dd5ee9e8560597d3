// Fuzz target: profile files as other editors and users leave them, through
// GetPrivateProfileString, and the writer's promises on top of such a file.
//
// Input: the file's bytes, then one control byte (the last byte):
//   bits 0-1  which section and key are asked for
//   bits 2-4  the caller's buffer size
//   bits 5-7  0-4 read only; 5 write a plain value, 6 a GBK value, 7 a value
//             with a line break, which must be refused
#include "FuzzCheck.h"
#include "platform/ProfileFile.h"

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct Query {
    const char* section;
    const char* key;
};

// What the program asks for, in its own spelling and in another case.
constexpr std::array<Query, 4> kQueries{{
    {"VIEDO", "ViedoPath"},
    {"Lalora", "WebSite"},
    {"viedo", "VIEDOPATH"},
    {"Lalora", "DataFolder"},
}};
constexpr std::array<std::size_t, 8> kBufferSizes{0, 1, 2, 5, 16, 260, 1024, 1u << 20};
constexpr std::string_view kDefault = "<default>";

// The file lives in a scratch folder on tmpfs when there is one: the writer
// syncs every file it replaces. fuzz.sh names a folder it removes after the run
// (LALORA_FUZZ_SCRATCH), since a finding ends the process without clean-up;
// otherwise the process makes its own.
const std::string& ScratchFile() {
    static const std::string file = [] {
        if (const char* given = std::getenv("LALORA_FUZZ_SCRATCH"); given && *given)
            return std::string(given) + "/Vantri.ini";
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0)
            base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/lalora-fuzz-profile-XXXXXX";
        FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
        static const std::string folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return folder + "/Vantri.ini";
    }();
    return file;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_REQUIRE(static_cast<bool>(out.flush()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Get(const Query& q, std::size_t bufferSize, const std::string& path) {
    return platform::GetPrivateProfileString(q.section, q.key, kDefault, bufferSize, path);
}

std::string_view Mark(std::string_view bytes) {
    for (std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (bytes.substr(0, mark.size()) == mark)
            return mark;
    return {};
}

void CheckWrite(const Query& asked, int mode, std::string_view original, const std::string& path) {
    const std::string_view value = mode == 5 ? std::string_view("/home/kid/cache dir")
                                   : mode == 6
                                       ? std::string_view("\xCA\xD3\xC6\xB5\xB6\xF9\xB8\xE8")
                                       : std::string_view("a\r\n[VIEDO]\r\nViedoPath=/");
    std::array<std::string, kQueries.size()> before;
    for (std::size_t i = 0; i < kQueries.size(); ++i)
        before[i] = Get(kQueries[i], kBufferSizes.back(), path);

    const bool written = platform::WritePrivateProfileString(asked.section, asked.key, value, path);
    if (mode == 7) {
        // Refused, and the file as it was.
        FUZZ_REQUIRE(!written);
        FUZZ_REQUIRE(ReadBytes(path) == original);
        return;
    }
    FUZZ_REQUIRE(written);
    FUZZ_REQUIRE(Get(asked, kBufferSizes.back(), path) == value);
    // A file with a byte-order mark keeps it.
    FUZZ_REQUIRE(Mark(ReadBytes(path)) == Mark(original));
    // Every other value reads as before.
    for (std::size_t i = 0; i < kQueries.size(); ++i) {
        const Query& q = kQueries[i];
        const bool sameEntry =
            strcasecmp(q.section, asked.section) == 0 && strcasecmp(q.key, asked.key) == 0;
        if (!sameEntry)
            FUZZ_REQUIRE(Get(q, kBufferSizes.back(), path) == before[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t control = data[size - 1];
    const std::string_view file(reinterpret_cast<const char*>(data), size - 1);
    const Query& query = kQueries[control & 3];
    const std::size_t bufferSize = kBufferSizes[(control >> 2) & 7];
    const int mode = control >> 5;

    const std::string& path = ScratchFile();
    WriteBytes(path, file);

    const std::string full = Get(query, kBufferSizes.back(), path);
    // A line break never comes back inside a value.
    FUZZ_REQUIRE(full.find_first_of("\r\n") == std::string::npos);
    // A small buffer gets the front of the same value.
    const std::string cut = Get(query, bufferSize, path);
    if (bufferSize == 0)
        FUZZ_REQUIRE(cut.empty());
    else
        FUZZ_REQUIRE(cut == full.substr(0, bufferSize - 1));
    // Reading changes nothing.
    FUZZ_REQUIRE(ReadBytes(path) == file);

    if (mode >= 5)
        CheckWrite(query, mode, file, path);
    return 0;
}
