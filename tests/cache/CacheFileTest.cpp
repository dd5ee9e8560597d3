// The cache folder's names for titles.
#include "cache/CacheFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CacheFile, OrdinaryNamesStayAndDangerousOnesGetReversibleNamesOfTheirOwn) {
    struct Case {
        std::string name, file;
    };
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
        EXPECT_EQ(CacheFilePath("/cache", c.name), "/cache/" + c.file + ".swf") << c.name;
        EXPECT_EQ(TitleOfCacheFileName(c.file), c.name) << c.name;
    }
}

TEST(CacheFile, TheTemporaryFileStandsBesideTheTitle) {
    EXPECT_EQ(CacheTempPath("/cache/小星星.swf"), "/cache/小星星.tmp");
    EXPECT_EQ(CacheTempPath("/cache/.%2E%2E.swf"), "/cache/.%2E%2E.tmp");
    EXPECT_EQ(CacheTempPath("/cache/odd"), "/cache/odd.tmp");
}

}  // namespace
