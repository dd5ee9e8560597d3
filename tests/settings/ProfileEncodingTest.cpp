// The INI reader on files other editors save (lone CR line ends, UTF-8 and
// UTF-16 byte-order marks), what a write does to them, and writes the file
// system refuses.
#include "OtherUser.h"

#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/ProfileFile.h"

#include "tests/support/TestSupport.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The same profile, as UTF-8 text.
const QString kProfile = QStringLiteral(
    u"; 由其他编辑器保存\n[Other]\nViedoPath=/不是这个\n[VIEDO]\nViedoPath = "
    u"/home/宝宝/缓存\nNext=1\n");

// One way of storing kProfile on disk: a label that also names the test instance, and a function
// that turns the text into the file's bytes.
struct Encoding {
    const char* name;
    std::string (*encode)(const QString& text);
};

// Puts the two-byte order mark given in bom in front, then the text encoded as UTF-16 in the
// chosen byte order. The encoder is built without the WriteBom flag, so the mark comes only from
// bom and appears once.
std::string Utf16(const QString& text, QStringConverter::Encoding which, const char* bom) {
    QStringEncoder encode(which);
    return std::string(bom, 2) + QByteArray(encode(text)).toStdString();
}

// The GBK pair differ only in line ends, UTF-16 LE uses CR LF while UTF-16 BE and UTF-8 keep LF,
// so reading is checked with LF, CR LF and lone CR line ends.
const Encoding kEncodings[] = {
    {"GBK with CR only",
     [](const QString& t) {
         // Every LF becomes a lone CR, so the reader must find the line ends without any LF in the
         // file.
         return platform::QStringToGbk(QString(t).replace(QLatin1Char('\n'), QLatin1Char('\r')));
     }},
    {"GBK with CR LF",
     [](const QString& t) {
         return platform::QStringToGbk(
             QString(t).replace(QLatin1String("\n"), QLatin1String("\r\n")));
     }},
    {"UTF-8 with BOM", [](const QString& t) { return "\xEF\xBB\xBF" + t.toStdString(); }},
    {"UTF-16 LE with BOM",
     [](const QString& t) {
         return Utf16(QString(t).replace("\n", "\r\n"), QStringConverter::Utf16LE, "\xFF\xFE");
     }},
    {"UTF-16 BE with BOM",
     [](const QString& t) { return Utf16(t, QStringConverter::Utf16BE, "\xFE\xFF"); }},
};

class ProfileEncodingTest : public ::testing::TestWithParam<Encoding> {
protected:
    // dir must stay declared above file and path, since members are initialised in declaration
    // order and both are built from it.
    testsupport::ScratchDir dir;
    std::filesystem::path file = dir.Path() / "Vantri.ini";
    // file is used for the test's own reads and writes, and path is the same location as GbkPath
    // spells it, which is the form the profile functions take.
    std::string path = platform::GbkPath(file);

    // The default "none" tells an absent key apart from an empty one. 256 is the buffer size
    // passed through.
    std::string Get(const char* section, const char* key) {
        return GetPrivateProfileString(section, key, "none", 256, path);
    }
};

TEST_P(ProfileEncodingTest, ReadsAndWritesBackInItsOwnEncoding) {
    // original is kept so the check below can tell from its first bytes which encoding the written
    // file must have.
    const std::string original = GetParam().encode(kProfile);
    WriteFile(file, original);
    EXPECT_EQ(Get("VIEDO", "ViedoPath"), "/home/宝宝/缓存");
    EXPECT_EQ(Get("VIEDO", "Next"), "1");
    EXPECT_EQ(Get("Other", "ViedoPath"), "/不是这个");

    // Writing one key must leave the sibling key and the same-named key in the other section as
    // they were.
    ASSERT_TRUE(WritePrivateProfileString("VIEDO", "ViedoPath", "/新的/文件夹", path));
    EXPECT_EQ(Get("VIEDO", "ViedoPath"), "/新的/文件夹");
    EXPECT_EQ(Get("VIEDO", "Next"), "1");
    EXPECT_EQ(Get("Other", "ViedoPath"), "/不是这个");

    // The written file is the same text in the same encoding, lines ending CR LF.
    const std::string written = ReadFile(file);
    // The rewritten line loses the spaces around = and gains the new value. Every line end becomes
    // CR LF, whatever the input used. The comment line and the other section are kept.
    QString expected = kProfile;
    expected.replace(QStringLiteral(u"ViedoPath = /home/宝宝/缓存"),
                     QStringLiteral(u"ViedoPath=/新的/文件夹"));
    expected.replace("\n", "\r\n");
    // Three bytes cover the UTF-8 mark and the UTF-16 marks are two, hence substr(0, 2). GBK files
    // have no mark and fall through to the last branch.
    const std::string mark = original.substr(0, 3);
    if (mark == "\xEF\xBB\xBF")
        EXPECT_EQ(written, "\xEF\xBB\xBF" + expected.toStdString());
    else if (mark.substr(0, 2) == "\xFF\xFE")
        EXPECT_EQ(written, Utf16(expected, QStringConverter::Utf16LE, "\xFF\xFE"));
    else if (mark.substr(0, 2) == "\xFE\xFF")
        EXPECT_EQ(written, Utf16(expected, QStringConverter::Utf16BE, "\xFE\xFF"));
    else
        EXPECT_EQ(written, platform::QStringToGbk(expected));
}

// Test names must be identifiers, so every character that is not a letter or digit becomes '_'.
// For example, "UTF-8 with BOM" becomes UTF_8_with_BOM.
INSTANTIATE_TEST_SUITE_P(Encodings, ProfileEncodingTest, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A value or key that would make a single write add lines or sections is rejected, and the file
// stays byte for byte as it was.
TEST(ProfileWrite, RefusesValuesThatWouldWriteLinesOfTheirOwn) {
    testsupport::ScratchDir dir;
    const std::string path = platform::GbkPath(dir.Path() / "Vantri.ini");
    ASSERT_TRUE(WritePrivateProfileString("VIEDO", "ViedoPath", "/a", path));
    const std::string before = ReadFile(dir.Path() / "Vantri.ini");
    // Three line-break forms: CR LF followed by a new section header, LF alone, and CR alone.
    for (const char* value : {"/b\r\n[Other]\r\nKey=x", "/b\nx", "/b\rx"})
        EXPECT_FALSE(WritePrivateProfileString("VIEDO", "ViedoPath", value, path)) << value;
    // The length 10 keeps the embedded NUL in the key. The const char* constructor would stop at
    // the NUL and give a plain, valid key.
    EXPECT_FALSE(WritePrivateProfileString("VIEDO", std::string("Viedo\0Path", 10), "x", path));
    EXPECT_EQ(ReadFile(dir.Path() / "Vantri.ini"), before);
}

// The write goes through the symlink to its target. The link stays a link, the target gets the new
// content, and the target's 0640 mode survives.
TEST(ProfileWrite, KeepsTheFilesPermissionsAndFollowsALink) {
    testsupport::ScratchDir dir;
    const auto real = dir.Path() / "real.ini";
    WriteFile(real, "[VIEDO]\r\nViedoPath=/a\r\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, dir.Path() / "Vantri.ini");
    ASSERT_TRUE(WritePrivateProfileString("VIEDO", "ViedoPath", "/b",
                                          platform::GbkPath(dir.Path() / "Vantri.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "Vantri.ini"));
    EXPECT_EQ(ReadFile(real), "[VIEDO]\r\nViedoPath=/b\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A read-only INI file stays as it is; a writable one in a folder the user may
// not write into (an installed program) is written in place.
TEST(ProfileWrite, AnswersToTheFilesAndTheFoldersPermissions) {
    // Skipped rather than failed, because RunAsOtherUser cannot switch users without root.
    if (!settingstest::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root to act as another user";
    testsupport::ScratchDir dir;  // root's, 0755: another user cannot add files
    ::chmod(dir.Path().c_str(), 0755);
    const auto readOnly = dir.Path() / "readonly.ini";
    const auto shared = dir.Path() / "shared.ini";
    const std::string text = "[VIEDO]\r\nViedoPath=/old\r\n";
    WriteFile(readOnly, text);
    WriteFile(shared, text);
    ::chmod(readOnly.c_str(), 0644);
    ::chmod(shared.c_str(), 0666);

    // The child's exit code carries the write's result: 1 when it succeeded and 0 when it was
    // refused. -1 or 125 would mean the child itself could not run as nobody.
    EXPECT_EQ(settingstest::RunAsOtherUser([&] {
                  return WritePrivateProfileString("VIEDO", "ViedoPath", "/new",
                                                   platform::GbkPath(readOnly))
                             ? 1
                             : 0;
              }),
              0);
    // A refused write must neither replace nor truncate the read-only file.
    EXPECT_EQ(ReadFile(readOnly), text);

    EXPECT_EQ(settingstest::RunAsOtherUser([&] {
                  return WritePrivateProfileString("VIEDO", "ViedoPath", "/new",
                                                   platform::GbkPath(shared))
                             ? 1
                             : 0;
              }),
              1);
    EXPECT_EQ(ReadFile(shared), "[VIEDO]\r\nViedoPath=/new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    // Mode and owner are checked together: a replacement file made by nobody would carry nobody's
    // uid, and the root-owned 0755 folder does not let nobody create one there anyway.
    EXPECT_EQ(info.st_mode & 0777, 0666u);
    EXPECT_EQ(info.st_uid, 0u) << "written in place, still root's file";
}

}  // namespace
