/*
 * Tests the profile-file reader and writer, which take section, key, value and path as GBK byte
 * strings, along with the GBK conversions, exact-path file lookup and the Config that reads its
 * settings from such a file. Each fixture test gets a fresh scratch folder and the path of an ini
 * file in it that does not exist until a test writes it. Reads are checked against hand-written
 * files. Writes are checked by reading back through the same functions and by searching the raw
 * file text.
 */
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/ProfileFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

namespace {

// Every test gets its own scratch folder, so files from one test never reach another.
class ProfileFileTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
    // The file path in the byte form the profile functions take, made by GbkPath from the scratch
    // folder.
    std::string path = platform::GbkPath(dir.Path() / "Vantri.ini");

    // `size` counts the terminator, so at most size − 1 bytes come back. The default of 256 gives
    // up to 255 bytes.
    std::string Get(const char* section, const char* key, const char* def = "",
                    std::size_t size = 256) {
        return GetPrivateProfileString(section, key, def, size, path);
    }
};

// Three ways to miss, each giving the default: no file, no such section in an existing file, and
// no such key in an existing section.
TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(Get("VIEDO", "ViedoPath", "none"), "none");
    testsupport::WriteFile(dir.Path() / "Vantri.ini", "[OTHER]\nViedoPath=x\n");
    EXPECT_EQ(Get("VIEDO", "ViedoPath", "none"), "none");
    EXPECT_EQ(Get("OTHER", "Missing", "none"), "none");
}

// Lines before the first section and lines without '=' are skipped. CRLF and bare LF endings are
// both accepted.
TEST_F(ProfileFileTest, ReadsLikeTheSystemsProfileFunctions) {
    testsupport::WriteFile(dir.Path() / "Vantri.ini",
                           "junk before any section\r\n"
                           "[viedo]\r\n"
                           "no equals sign here\r\n"
                           "  ViedoPath  =   /home/宝宝/缓存   \r\n"
                           "Quoted=\"  kept blanks  \"\r\n"
                           "Empty=\r\n"
                           "[VIEDO2]\r\n"
                           "ViedoPath=other\r\n"
                           "Long=" +
                               std::string(5000, 'x') +
                               "\n"
                               "Bad=\xFF\xFE\x81\n");
    // "VIEDO" finds "[viedo]" and "viedopath" finds "ViedoPath", so names compare without regard
    // to case. The blanks around the key and the value are trimmed away.
    EXPECT_EQ(Get("VIEDO", "viedopath"), "/home/宝宝/缓存");
    // Surrounding double quotes are removed, and the blanks inside them are kept.
    EXPECT_EQ(Get("VIEDO", "Quoted"), "  kept blanks  ");
    // An empty value still counts as a value, so the default is not used.
    EXPECT_EQ(Get("VIEDO", "Empty", "default"), "");
    EXPECT_EQ(Get("VIEDO2", "ViedoPath"), "other");
    // A 5000-byte value read into the default 256-byte buffer comes back as 255 bytes.
    EXPECT_EQ(Get("VIEDO2", "Long").size(), 255u);
    // Bytes that are not valid text pass through unchanged.
    EXPECT_EQ(Get("VIEDO2", "Bad"), "\xFF\xFE\x81");
    // A 5-byte buffer holds 4 bytes plus the terminator, so "/home/…" comes back as "/hom".
    EXPECT_EQ(Get("VIEDO", "ViedoPath", "", 5), "/hom");
}

TEST_F(ProfileFileTest, WriteCreatesFileAndSectionAndKeepsOtherLines) {
    // The file does not exist yet, so this first write creates it along with the section.
    ASSERT_TRUE(WritePrivateProfileString("VIEDO", "ViedoPath", "/缓存/一", path));
    EXPECT_EQ(Get("VIEDO", "ViedoPath"), "/缓存/一");

    ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "v", path));
    // Different case in both names still hits the existing VIEDO section and its ViedoPath key. No
    // new section or key is added.
    ASSERT_TRUE(WritePrivateProfileString("viedo", "VIEDOPATH", "/缓存/二", path));
    ASSERT_TRUE(WritePrivateProfileString("VIEDO", "Second", "2", path));
    EXPECT_EQ(Get("VIEDO", "ViedoPath"), "/缓存/二");
    EXPECT_EQ(Get("VIEDO", "Second"), "2");
    EXPECT_EQ(Get("Other", "Key"), "v");
    // find equals rfind only when the key text occurs at most once in the file.
    const std::string text = testsupport::ReadFile(dir.Path() / "Vantri.ini");
    EXPECT_EQ(text.find("ViedoPath"), text.rfind("ViedoPath")) << "the key is replaced, not added";
    EXPECT_NE(text.find("/缓存/二"), std::string::npos) << "GBK kept as bytes";
}

// Names in GBK: a trail byte that looks like ']' or a capital letter belongs to
// its character ("\x81\x5D" and "\x81\x41" are characters, "\x81\x61" another).
TEST_F(ProfileFileTest, GbkNamesAreReadCharacterByCharacter) {
    // Two sections named by two-byte characters. The second section also has a key named by one.
    testsupport::WriteFile(dir.Path() / "Vantri.ini",
                           "[\x81\x5D]\r\nKey=bracket\r\n"
                           "[\x81\x41]\r\nKey=upper\r\n\x81\x41=name\r\n");
    EXPECT_EQ(Get("\x81\x5D", "Key"), "bracket");
    EXPECT_EQ(Get("\x81\x41", "key"), "upper");
    // Case folding does not touch the trail byte of a two-byte character, so "\x81\x61" never
    // matches "\x81\x41".
    EXPECT_EQ(Get("\x81\x61", "Key", "none"), "none");
    EXPECT_EQ(Get("\x81\x41", "\x81\x61", "none"), "none");
    EXPECT_EQ(Get("\x81\x41", "\x81\x41"), "name");

    // The writer must recognise the existing header whose name ends in a ']'-like trail byte.
    // Otherwise it would append a second header with the same name.
    ASSERT_TRUE(WritePrivateProfileString("\x81\x5D", "Key", "again", path));
    EXPECT_EQ(Get("\x81\x5D", "Key"), "again");
    const std::string text = testsupport::ReadFile(dir.Path() / "Vantri.ini");
    EXPECT_EQ(text.find("[\x81\x5D]"), text.rfind("[\x81\x5D]")) << "the section is found again";
}

// The writer does not create missing folders, and it reports the failure.
TEST_F(ProfileFileTest, WriteIntoAFolderThatDoesNotExistFails) {
    const std::string bad = platform::GbkPath(dir.Path() / "missing" / "Vantri.ini");
    EXPECT_FALSE(WritePrivateProfileString("VIEDO", "ViedoPath", "x", bad));
}

TEST(Gbk, RoundTripsAndReplacesInvalidBytes) {
    EXPECT_EQ(platform::GbkToUtf8("小星星"), "\xE5\xB0\x8F\xE6\x98\x9F\xE6\x98\x9F");
    EXPECT_EQ(platform::Utf8ToGbk("\xE5\xB0\x8F\xE6\x98\x9F\xE6\x98\x9F"), "小星星");
    EXPECT_EQ(platform::GbkToQString("宝宝"), QStringLiteral(u"宝宝"));
    EXPECT_EQ(platform::QStringToGbk(QStringLiteral(u"宝宝")), "宝宝");
    // A byte that cannot start a character becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(platform::GbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");
    const std::string korean = "\xED\x95\x9C\xEA\xB8\x80";  // not in GBK; GB18030 keeps it
    EXPECT_EQ(platform::GbkToUtf8(platform::Utf8ToGbk(korean)), korean);
}

// '*' and '?' are plain characters here, so only a file with exactly that name is found. An empty
// path finds nothing.
TEST(FindFile, ExactPathsOnlyNoPatterns) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile(platform::FsPath(dir.ProgramPath() + "小星星.swf"), "x");
    EXPECT_TRUE(platform::FindFile(dir.ProgramPath() + "小星星.swf"));
    EXPECT_FALSE(platform::FindFile(dir.ProgramPath() + "*.swf"));
    EXPECT_FALSE(platform::FindFile(dir.ProgramPath() + "小星?.swf"));
    EXPECT_FALSE(platform::FindFile(""));
}

// With no file, the built-in values are used and DataFolder is the executable's folder. Values
// read from the file are normalised: the trailing slash is removed from WebServer and one is added
// to DataFolder.
TEST(Config, DefaultsAndValuesFromTheProfileFile) {
    testsupport::ScratchDir dir;
    const auto ini = dir.Path() / "Lalora.ini";
    const platform::Config defaults(platform::GbkPath(ini));
    EXPECT_FALSE(defaults.WebServer().empty());
    EXPECT_EQ(defaults.DataFolder(), platform::ExecutableFolder());
    testsupport::WriteFile(ini, "[Lalora]\nWebServer=http://127.0.0.1:8080/\nDataFolder=/data\n");
    const platform::Config config(platform::GbkPath(ini));
    EXPECT_EQ(config.WebServer(), "http://127.0.0.1:8080");
    EXPECT_EQ(config.DataFolder(), "/data/");
    EXPECT_EQ(config.WebSite(), defaults.WebSite());
}

// A value as long as the 1024-byte buffer holds (1023 bytes) is taken; a longer
// one would be cut, so it counts as no value and the built-in one stands.
TEST(Config, AValueThatDoesNotFitCountsAsNone) {
    testsupport::ScratchDir dir;
    const auto ini = dir.Path() / "Lalora.ini";
    const platform::Config defaults(platform::GbkPath(ini));
    // "http://" and a host name padded to `length` bytes in all.
    const auto address = [](std::size_t length) {
        return "http://" + std::string(length - 7 - 8, 'a') + ".example";
    };
    // Pairs each key name with a pointer to its getter, so all four addresses are tested by the
    // same loop.
    struct Key {
        const char* name;
        const std::string& (platform::Config::*value)() const;
    };
    const Key keys[] = {{"WebSite", &platform::Config::WebSite},
                        {"WebServer", &platform::Config::WebServer},
                        {"DownloadServer", &platform::Config::DownloadServer},
                        {"MakerAddress", &platform::Config::MakerAddress}};
    for (const Key& key : keys) {
        // 1023 bytes plus the terminator just fill the 1024-byte buffer. 1024, 1025 and 5000 bytes
        // would be cut.
        for (std::size_t length : {1023u, 1024u, 1025u, 5000u}) {
            SCOPED_TRACE(std::string(key.name) + " of " + std::to_string(length) + " bytes");
            testsupport::WriteFile(
                ini, "[Lalora]\n" + std::string(key.name) + "=" + address(length) + "\n");
            // A new Config for each case, so each reads the file that was just written.
            const platform::Config config(platform::GbkPath(ini));
            EXPECT_EQ((config.*key.value)(),
                      length <= 1023 ? address(length) : (defaults.*key.value)());
        }
    }
    // '/' plus 1100 'd's is 1101 bytes, too long for the buffer, so DataFolder falls back to the
    // executable's folder.
    testsupport::WriteFile(ini, "[Lalora]\nDataFolder=/" + std::string(1100, 'd') + "\n");
    EXPECT_EQ(platform::Config(platform::GbkPath(ini)).DataFolder(), platform::ExecutableFolder());
}

}  // namespace
