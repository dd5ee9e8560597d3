// The cache folder's names for titles.
#include "cache/CacheFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(CacheFile, OrdinaryNamesStayAndDangerousOnesGetReversibleNamesOfTheirOwn) {
    struct Case {
        std::string name, file;
    };
    // An ordinary name is its own file name. A name that is empty, starts with a dot, or holds a
    // slash, a NUL or a byte like \xB0 becomes a dot followed by the name, with those bytes and
    // every dot and percent sign written as % and two uppercase hex digits. Ordinary names never
    // start with a dot, so the leading dot marks an escaped name and the title can be recovered.
    // That is why "%2E%2E" stays as it is, and why the empty name becomes a lone dot.
    const Case cases[] = {
        {"小星星", "小星星"},
        {"ABC Song", "ABC Song"},
        {"Tom's \"Day\"", "Tom's \"Day\""},
        {"a\\b", "a\\b"},
        {"100%", "100%"},
        {"%2E%2E", "%2E%2E"},
        {"a.b", "a.b"},
        {"..", ".%2E%2E"},
        {".", ".%2E"},
        {"", "."},
        {"../x", ".%2E%2E%2Fx"},
        {".hidden", ".%2Ehidden"},
        {"a/b", ".a%2Fb"},
        {"/abs", ".%2Fabs"},
        {std::string("a\0b", 3), ".a%00b"},
        {"小/星", ".小%2F星"},
        {"\xB0", ".%B0"},
        {"ab\xB0/%", ".ab%B0%2F%25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CacheFileName(c.name), c.file) << c.name;
        // The path is the folder, a slash, the file name and ".swf".
        EXPECT_EQ(CacheFilePath("/cache", c.name), "/cache/" + c.file + ".swf") << c.name;
        // Reading the file name back yields the title byte for byte, NUL included.
        EXPECT_EQ(TitleOfCacheFileName(c.file), c.name) << c.name;
    }
}

TEST(CacheFile, TheTemporaryFileStandsBesideTheTitle) {
    EXPECT_EQ(CacheTempPath("/cache/小星星.swf"), "/cache/小星星.tmp");
    EXPECT_EQ(CacheTempPath("/cache/.%2E%2E.swf"), "/cache/.%2E%2E.tmp");
    // A .swf ending is swapped for .tmp; any other path just gets .tmp appended.
    EXPECT_EQ(CacheTempPath("/cache/odd"), "/cache/odd.tmp");
}

// A file that is the placeholder byte for byte is no title; any other file is.
TEST(CacheFile, APlaceholderCopyCountsAsNotCached) {
    testsupport::ScratchDir dir;
    const std::string placeholder = "FWS placeholder movie bytes";
    testsupport::WriteFile(dir.Path() / "Rerad.dll", placeholder);
    const std::string placeholderPath = dir.ProgramPath() + "Rerad.dll";
    // Same length as the placeholder and differing only in its last byte, so telling them apart
    // needs the bytes, not the size.
    std::string sameLengthOther = placeholder;
    sameLengthOther.back() = '!';
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // none: no file
        bool cached;
    } cases[] = {
        {"none", std::nullopt, false},       {"placeholder", placeholder, false},
        {"title", "CWS a real title", true}, {"same-length", sameLengthOther, true},
        {"longer", placeholder + "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.ProgramPath() + c.name + ".swf";
        // The "none" case writes nothing, so a missing file counts as not cached.
        if (c.bytes)
            testsupport::WriteFile(dir.Path() / (std::string(c.name) + ".swf"), *c.bytes);
        EXPECT_EQ(IsCachedTitle(path, placeholderPath), c.cached);
    }
    // Without a placeholder to compare with, a file is a title.
    EXPECT_TRUE(IsCachedTitle(dir.ProgramPath() + "placeholder.swf", dir.ProgramPath() + "gone"));
}

}  // namespace
