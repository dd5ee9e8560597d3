// The settings dialog against the real INI file beside the test program, the
// cache-folder rules every reader shares, and the autostart entry.
#include "settings/Autostart.h"
#include "settings/CacheFolder.h"
#include "settings/DlgSettings.h"

#include "platform/FileSystem.h"
#include "platform/FolderChooser.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include "tests/support/Readable.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Sets an environment variable for one test.
class EnvGuard {
public:
    // Remembers the earlier value, if there was one, then sets the variable, or removes it when
    // value is empty. The destructor brings back exactly that earlier state, including the
    // variable being absent.
    EnvGuard(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvGuard() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the caller's pointer is kept, so the name must outlive the guard. Every use here passes
    // a string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

// The INI file beside the test program, taken for one test: copies of this
// program run side by side take turns, and each test starts without the file.
class SettingsTest : public ::testing::Test {
protected:
    // An exclusive flock on a lock file in the program's folder makes copies of this test program
    // queue for the shared INI file. The lock is held until TearDown closes the descriptor. The
    // INI file is removed only after the lock is taken, so another run's file is never deleted
    // mid-test.
    void SetUp() override {
        m_lock = ::open((platform::ExecutableFolder() + ".settings-ini.lock").c_str(),
                        O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(::flock(m_lock, LOCK_EX), 0);
        std::filesystem::remove(IniFile());
        // Records each message box and whether its owner window was already visible, then answers
        // OK without showing anything.
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& box) {
            boxes.push_back(box);
            shownWhenBoxed.push_back(box.owner && box.owner->isVisible());
            return platform::IDOK;
        });
        // Answers with whatever chosenFolder holds at the moment of the call, so tests set it
        // before clicking Browse. An empty string plays a cancelled chooser.
        platform::SetFolderChooserHook([this](const platform::FolderChooserCall& call) {
            choosers.push_back(call);
            return chosenFolder;
        });
    }
    // Hooks are cleared so that later tests get the real boxes and chooser. The remove takes an
    // error_code, so a file that is already gone does not throw.
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetFolderChooserHook({});
        std::error_code ignored;
        std::filesystem::remove(IniFile(), ignored);
        if (m_lock >= 0)
            ::close(m_lock);
    }

    // The same file settings::IniPath names, as the CacheFolder test checks, so the dialog and
    // these tests work on one file.
    static std::filesystem::path IniFile() {
        return platform::FsPath(platform::ExecutableFolder() + "Vantri.ini");
    }

    // Runs the dialog modally; `script` acts on it once it is up and must end it.
    int Run(const std::function<void(CDlgSettings&)>& script) {
        CDlgSettings dialog;
        // The zero-delay timer fires only once DoModal has entered its event loop. The 10000 ms
        // timer ends a dialog left open with -2 and records a failure, so a broken script cannot
        // hang the run. Both timers use dialog as their context, so neither fires after it is
        // destroyed.
        QTimer::singleShot(0, &dialog, [&] { script(dialog); });
        QTimer::singleShot(10000, &dialog, [&] {
            ADD_FAILURE() << "the dialog was not closed";
            dialog.EndDialog(-2);
        });
        return dialog.DoModal();
    }

    // A real mouse click on the control with that id, so the dialog's own handling runs as it
    // would for a user.
    static void Click(CDlgSettings& dialog, int id) {
        QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
    }
    static QString Field(CDlgSettings& dialog) {
        return dialog.GetDlgItemAs<QLineEdit>(res::IDC_EDIT_CACHE_PATH)->text();
    }
    static bool Checked(CDlgSettings& dialog) {
        return dialog.GetDlgItemAs<QCheckBox>(res::IDC_CHECK_AUTOSTART)->isChecked();
    }

    // boxes and shownWhenBoxed grow in step, one entry for each message box. choosers gets one
    // entry for each chooser opened through the hook.
    std::vector<platform::MessageBoxCall> boxes;
    std::vector<bool> shownWhenBoxed;
    std::vector<platform::FolderChooserCall> choosers;
    std::string chosenFolder;
    testsupport::ScratchDir scratch;

private:
    // -1 until SetUp opens the lock file, so TearDown closes only a descriptor that was actually
    // opened.
    int m_lock = -1;
};

// None of the three ways of closing without OK may change the file, even after Browse has changed
// the field. The comment, the other section and the spaces around the value are all part of the
// byte comparison.
TEST_F(SettingsTest, CancelEscAndCloseLeaveTheIniFileByteForByte) {
    const std::string original =
        "; kept as it is\r\n[Other]\r\nKey = 1\r\n\r\n[VIEDO]\r\n  ViedoPath =  /home/宝宝/缓存 "
        "\r\n";
    const std::pair<const char*, std::function<void(CDlgSettings&)>> ways[] = {
        {"Cancel button", [](CDlgSettings& d) { Click(d, platform::IDC_CANCEL); }},
        {"Esc", [](CDlgSettings& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window close", [](CDlgSettings& d) { d.close(); }},
    };
    for (const auto& [way, end] : ways) {
        WriteFile(IniFile(), original);
        chosenFolder = "/tmp/另一个";
        const int result = Run([&](CDlgSettings& d) {
            // The field shows the value without the spaces that surround it in the file.
            EXPECT_EQ(Field(d), QStringLiteral(u"/home/宝宝/缓存")) << way;
            Click(d, res::IDC_BTN_BROWSE);
            EXPECT_EQ(Field(d), QStringLiteral(u"/tmp/另一个")) << way;
            end(d);
        });
        // All three endings make DoModal return IDC_CANCEL.
        EXPECT_EQ(result, platform::IDC_CANCEL) << way;
        EXPECT_EQ(ReadFile(IniFile()), original) << way;
    }
    // In every round the file holds a non-empty value, so no box at all is shown.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, ACancelledChooserEmptiesTheFieldAndOkWritesTheEmptyValue) {
    WriteFile(IniFile(), "[VIEDO]\r\nViedoPath=/old/cache\r\n");
    chosenFolder = "";
    const int result = Run([&](CDlgSettings& d) {
        EXPECT_EQ(Field(d), "/old/cache");
        Click(d, res::IDC_BTN_BROWSE);
        EXPECT_EQ(Field(d), "");
        Click(d, platform::IDC_OK);
    });
    EXPECT_EQ(result, platform::IDC_OK);
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(choosers[0].title, "请选择保存视频的文件夹");
    EXPECT_EQ(choosers[0].startFolder, "/old/cache") << "it starts at the field's folder";
    EXPECT_NE(choosers[0].owner, nullptr);
    EXPECT_TRUE(boxes.empty());
    // OK stores the empty value as an empty key rather than removing the key, and the shared
    // reader then returns an empty path.
    EXPECT_EQ(ReadFile(IniFile()), "[VIEDO]\r\nViedoPath=\r\n");
    EXPECT_EQ(settings::ReadViedoPath(), "");

    // The next reader, the dialog itself, shows CODE:1001 before it opens.
    QWidget* owner = nullptr;
    // This second run reads the same file, and the empty value is what brings up the box.
    Run([&](CDlgSettings& d) {
        owner = &d;
        EXPECT_EQ(Field(d), "");
        Click(d, platform::IDC_CANCEL);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, res::Code1001Text());
    EXPECT_EQ(boxes[0].title, "Vantri.Lalora");
    EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(platform::MB_ICONHAND));
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_FALSE(shownWhenBoxed[0]) << "the dialog opens after the box";
}

// The real chooser (no hook): it opens at the folder the field names, or the
// nearest one above it that exists, and speaks Chinese; cancelled, it empties
// the field as before.
TEST_F(SettingsTest, TheChooserOpensAtTheFieldsFolderAndSpeaksChinese) {
    // The real QFileDialog is used below, so its texts can only be judged once Qt's Chinese
    // translations are installed.
    ASSERT_TRUE(platform::UseChineseQtTexts()) << "Qt's Chinese translations are missing";
    // With the hook cleared, Browse opens the real chooser.
    platform::SetFolderChooserHook({});
    const std::string videos = scratch.ProgramPath() + "宝宝/视频";  // as the field holds it
    std::filesystem::create_directories(platform::FsPath(videos));
    // opened is the same folder as QFileDialog reports it, reached through FsPath.
    const std::string opened = platform::FsPath(videos).string();
    const std::string home = QDir::homePath().toStdString();
    // Expected start folders: the folder itself, its nearest existing ancestor when the tail does
    // not exist, and the home folder for an empty or relative value.
    const std::pair<std::string, std::string> cases[] = {
        {videos, opened},
        {videos + "/还没有/这个", opened},
        {"", home},
        {"relative/folder", home},
    };
    for (const auto& [field, opensAt] : cases) {
        SCOPED_TRACE(field);
        WriteFile(IniFile(), "[VIEDO]\r\nViedoPath=" + field + "\r\n");
        QString openedAt, title;
        QStringList english;
        Run([&](CDlgSettings& d) {
            QTimer look;
            // Polls every 10 ms, because the chooser's modal loop keeps the Click below from
            // returning until the chooser closes. Once a visible QFileDialog is the active modal
            // widget, the poll records its folder, title and any text without Chinese, then
            // rejects it, which lets Click return.
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!chooser || !chooser->isVisible())
                    return;
                look.stop();
                openedAt = chooser->directory().absolutePath();
                title = chooser->windowTitle();
                // Every label and button that says something says it in Chinese.
                const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
                const auto check = [&](const QString& text) {
                    const QString shown = testsupport::ShownText(text).trimmed();
                    // Texts that are empty once trimmed are not judged.
                    if (!shown.isEmpty() && !shown.contains(chinese))
                        english << shown;
                };
                // Only visible labels and buttons are judged, since hidden ones are never seen by
                // the user.
                for (const QLabel* label : chooser->findChildren<QLabel*>())
                    if (label->isVisible())
                        check(label->text());
                for (const QAbstractButton* button : chooser->findChildren<QAbstractButton*>())
                    if (button->isVisible())
                        check(button->text());
                chooser->reject();
            });
            look.start(10);
            Click(d, res::IDC_BTN_BROWSE);
            EXPECT_EQ(Field(d), "") << "a cancelled choice empties the field";
            Click(d, platform::IDC_CANCEL);
        });
        EXPECT_EQ(openedAt.toStdString(), opensAt);
        EXPECT_EQ(title, QStringLiteral(u"请选择保存视频的文件夹"));
        EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
    }
}

TEST_F(SettingsTest, OkWritesTheChosenFolderAndEnterDoesTheSame) {
    // SetUp removed the INI file, so OK must create it.
    chosenFolder = "/home/宝宝/视频";
    EXPECT_EQ(Run([&](CDlgSettings& d) {
                  Click(d, res::IDC_BTN_BROWSE);
                  Click(d, platform::IDC_OK);
              }),
              platform::IDC_OK);
    EXPECT_EQ(settings::ReadViedoPath(), "/home/宝宝/视频");
    EXPECT_EQ(boxes.size(), 1u) << "only the CODE:1001 box of the missing file";

    EXPECT_EQ(Run([&](CDlgSettings& d) {
                  d.GetDlgItemAs<QLineEdit>(res::IDC_EDIT_CACHE_PATH)
                      ->setText(QStringLiteral(u"/媒体/缓存"));
                  // Return in the line edit acts as OK and writes the typed text.
                  QTest::keyClick(&d, Qt::Key_Return);
              }),
              platform::IDC_OK);
    EXPECT_EQ(settings::ReadViedoPath(), "/媒体/缓存");
}

// A value the 256-byte buffer cannot hold would be cut to another folder: it
// counts as no value, for every reader.
TEST_F(SettingsTest, AValueThatDoesNotFitCountsAsNone) {
    // Lengths are in bytes and include the leading '/'. 255 bytes plus the terminator fit the
    // 256-byte buffer and 256 do not. For example, length 256 builds '/' followed by 255 'v's,
    // which reads back as "".
    const std::pair<std::size_t, bool> lengths[] = {
        {1, true}, {255, true}, {256, false}, {1000, false}};
    for (const auto& [length, fits] : lengths) {
        const std::string value = "/" + std::string(length - 1, 'v');
        WriteFile(IniFile(), "[VIEDO]\r\nViedoPath=" + value + "\r\n");
        EXPECT_EQ(settings::ReadViedoPath(), fits ? value : "") << length;
    }
    // Cleared so that the count below covers only the dialog run.
    boxes.clear();
    Run([&](CDlgSettings& d) {
        EXPECT_EQ(Field(d), "");
        Click(d, platform::IDC_CANCEL);
    });
    // The file still holds the 1000-byte value, which the dialog shows as an empty field together
    // with the one box.
    EXPECT_EQ(boxes.size(), 1u);
    // With no file at all, the reader also answers empty.
    std::filesystem::remove(IniFile());
    EXPECT_EQ(settings::ReadViedoPath(), "");
}

TEST(CacheFolder, APathBeyondTheBufferMeansNoFile) {
    // 244 characters plus the 10 of Vantri.ini make 254. One more character and IniPathIn gives up
    // with an empty path.
    EXPECT_EQ(settings::IniPathIn(std::string(244, 'x')), std::string(244, 'x') + "Vantri.ini");
    EXPECT_EQ(settings::IniPathIn(std::string(245, 'x')), "");
    EXPECT_EQ(settings::IniPath(), platform::ExecutableFolder() + "Vantri.ini");
}

TEST_F(SettingsTest, EveryClickWritesTheAutostartEntryAndTheBoxStartsUnchecked) {
    // Neither new nor config exists yet, so writing the entry must create the autostart folder and
    // its parents.
    const std::filesystem::path config = scratch.Path() / "new" / "config";
    EnvGuard xdg("XDG_CONFIG_HOME", config.string());
    const auto entry = config / "autostart" / "Lalora.desktop";
    // The expected entry is built from the running program's own path, which must sit on an Exec
    // line of its own.
    const std::string expected = settings::AutostartEntryText(platform::ExecutableFile().string());
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(expected.find("\nExec=" + platform::ExecutableFile().string() + "\n"),
              std::string::npos)
        << expected;

    // Checking and unchecking both rewrite the same entry. Removing the entry between the clicks
    // proves that the second click wrote it.
    Run([&](CDlgSettings& d) {
        EXPECT_FALSE(Checked(d));
        Click(d, res::IDC_CHECK_AUTOSTART);
        EXPECT_TRUE(Checked(d));
        EXPECT_EQ(ReadFile(entry), expected);
        std::filesystem::remove(entry);
        Click(d, res::IDC_CHECK_AUTOSTART);  // unchecking writes it again
        EXPECT_FALSE(Checked(d));
        EXPECT_EQ(ReadFile(entry), expected);
        Click(d, res::IDC_CHECK_AUTOSTART);
        Click(d, platform::IDC_CANCEL);  // Cancel does not undo it
    });
    EXPECT_EQ(ReadFile(entry), expected);
    // The entry exists now, yet the second run still starts unchecked.
    Run([&](CDlgSettings& d) {
        EXPECT_FALSE(Checked(d)) << "starts unchecked whatever the entry says";
        Click(d, platform::IDC_CANCEL);
    });
    EXPECT_EQ(boxes.size(), 2u) << "only the CODE:1001 boxes of the missing INI file";
    // Nothing else is left beside the entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// XDG_CONFIG_HOME points at a plain file, or at a path below one, so the autostart folder cannot
// be created. The click must show the exclamation box, owned by the dialog, and leave the plain
// file as it was.
TEST_F(SettingsTest, AnAutostartEntryThatCannotBeWrittenShowsTheBox) {
    WriteFile(IniFile(), "[VIEDO]\r\nViedoPath=/c\r\n");
    WriteFile(scratch.Path() / "plain-file", "not a folder");
    const std::filesystem::path places[] = {scratch.Path() / "plain-file",
                                            scratch.Path() / "plain-file" / "below"};
    for (const auto& place : places) {
        EnvGuard xdg("XDG_CONFIG_HOME", place.string());
        boxes.clear();
        QWidget* owner = nullptr;
        Run([&](CDlgSettings& d) {
            owner = &d;
            Click(d, res::IDC_CHECK_AUTOSTART);
            Click(d, platform::IDC_CANCEL);
        });
        ASSERT_EQ(boxes.size(), 1u) << place;
        EXPECT_EQ(boxes[0].text, "系统参数错误，不能随系统启动！");
        // This box is titled with the program's base name, not the fixed title of the CODE:1001
        // box.
        EXPECT_EQ(boxes[0].title, platform::ExecutableBaseName());
        EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(platform::MB_ICONEXCLAMATION));
        EXPECT_EQ(boxes[0].owner, owner);
    }
    EXPECT_EQ(ReadFile(scratch.Path() / "plain-file"), "not a folder");
}

TEST(Autostart, ExecArgumentsAreQuotedAndEscapedForTheDesktopEntry) {
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/lalora/lalora", "/opt/lalora/lalora"},
        {"/opt/my apps/lalora", R"("/opt/my apps/lalora")"},
        {"/opt/a$b/lalora", R"("/opt/a\\$b/lalora")"},
        {"/opt/a\"b`c/lalora", R"("/opt/a\\"b\\`c/lalora")"},
        {"/opt/a\\b/lalora", R"("/opt/a\\\\b/lalora")"},
        {"/opt/100%/lalora", "/opt/100%%/lalora"},
        {"/opt/new\nline/lalora", R"("/opt/new\nline/lalora")"},
        {"/opt/tab\there", R"("/opt/tab\there")"},
        {"/opt/(x);y&z|w~/lalora", R"("/opt/(x);y&z|w~/lalora")"},
        {"/opt/\xE5\xAE\x9D\xE5\xAE\x9D/lalora", "/opt/\xE5\xAE\x9D\xE5\xAE\x9D/lalora"},
        {"/opt/bad\x01/lalora", ""},
        {"/opt/bad\xFF/lalora", ""},
        {"", ""},
    };
    // Paths and entries are UTF-8, as the file system and the entry spell them.
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(settings::DesktopExecArgument(path), exec) << path;
    // The whole entry: five lines, each ending in LF, with the quoted Exec value.
    EXPECT_EQ(settings::AutostartEntryText("/opt/my apps/lalora"),
              "[Desktop Entry]\nType=Application\nName=Lalora\n"
              "Exec=\"/opt/my apps/lalora\"\nTerminal=false\n");
}

// XDG_CONFIG_HOME counts only when it is an absolute path. A relative, empty or unset value falls
// back to HOME/.config, and HOME is held fixed by the outer guard.
TEST(Autostart, TheEntryLivesInTheUsersConfigurationFolder) {
    EnvGuard home("HOME", "/home/someone");
    {
        EnvGuard xdg("XDG_CONFIG_HOME", "/etc/xdg-here");
        EXPECT_EQ(settings::AutostartEntryPath(), "/etc/xdg-here/autostart/Lalora.desktop");
    }
    for (std::optional<std::string> value :
         {std::optional<std::string>("relative/config"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        EnvGuard xdg("XDG_CONFIG_HOME", value);
        EXPECT_EQ(settings::AutostartEntryPath(), "/home/someone/.config/autostart/Lalora.desktop");
    }
}

}  // namespace
