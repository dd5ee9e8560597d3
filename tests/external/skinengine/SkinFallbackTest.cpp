// The engine without usable packages: every load fails cleanly and bound
// widgets are still drawn, with plain colours.
#include "external/skin/SkinDLL.h"
#include "external/skin/SkinLibrary.h"
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The correct package password; every case below except the wrong-password one uses it.
constexpr const char* kPassword = kSkinPackagePassword;

fs::path InstalledPackage() {
    return fs::path(LALORA_PROGRAM_DIR) / "Themes" / "Vantri";
}

// Copies the installed package, spoils it and reports whether it still loads.
bool LoadsAfter(const std::function<void(const fs::path&)>& spoil,
                const char* password = kPassword) {
    // Works on a fresh copy in its own scratch folder, so spoiling never touches the installed
    // package. Only a return of 1 counts as loading.
    testsupport::ScratchDir scratch;
    const fs::path copy = scratch.Path() / "Vantri";
    fs::copy(InstalledPackage(), copy, fs::copy_options::recursive);
    spoil(copy);
    return SkinDLL_LoadSkinResourceFromFolder(platform::GbkPath(copy).c_str(), password) == 1;
}

// Writes a new index and seals it with the correct password, so the seal check passes and the
// refusal must come from a later check.
void Reseal(const fs::path& folder, const std::string& index) {
    testsupport::WriteFile(folder / skinformat::kIndexFile, index);
    testsupport::WriteFile(
        folder / skinformat::kSealFile,
        skinformat::Seal(QByteArray::fromStdString(index), kPassword).toStdString());
}

TEST(SkinFallback, BrokenPackagesAreRefused) {
    // A missing folder, an empty name and null arguments are refused with 0 rather than crashing.
    EXPECT_EQ(SkinDLL_LoadSkinResourceFromFolder("/no/such/folder", kPassword), 0);
    EXPECT_EQ(SkinDLL_LoadSkinResourceFromFolder("", kPassword), 0);
    EXPECT_EQ(SkinDLL_LoadSkinResourceFromFolder(nullptr, nullptr), 0);
    // An untouched copy with the wrong password must fail, so the password takes part in the
    // check.
    EXPECT_FALSE(LoadsAfter([](const fs::path&) {}, "WRONGPASSWD1"));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) { fs::remove(p / "skin.sig"); }));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) { fs::remove(p / "tool.bb.normal.png"); }));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) {
        std::string png = testsupport::ReadFile(p / "tool.bb.normal.png");
        // XOR with a non-zero byte always changes that byte, so the image's contents no longer
        // match while its size stays the same.
        png[png.size() / 2] ^= 0x5A;
        testsupport::WriteFile(p / "tool.bb.normal.png", png);
    }));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) {
        // Appending one trailing space to skin.json is enough to refuse the package.
        testsupport::WriteFile(p / "skin.json", testsupport::ReadFile(p / "skin.json") + " ");
    }));
    // The seal is valid, but the index cannot be parsed.
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) { Reseal(p, "{not json"); }));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) {
        // A sealed index naming a file outside the package.
        Reseal(p, R"({"format":1,"files":{"../escape.png":"00"},"elements":{}})");
    }));
    EXPECT_FALSE(LoadsAfter([](const fs::path& p) {
        // Sealed, digests right, but the file is no image.
        const std::string junk = "not a png";
        testsupport::WriteFile(p / "junk.png", junk);
        // The seal and the file digest both match, so only the image decode can refuse this
        // package.
        Reseal(p, R"({"format":1,"files":{"junk.png":")" +
                      skinformat::FileDigest(QByteArray::fromStdString(junk)).toStdString() +
                      R"("},"elements":{}})");
    }));
}

TEST(SkinFallback, WidgetsAreDrawnWithPlainColours) {
    // No usable package is loaded, so binding still changes the picture, and a colour shift still
    // recolours it.
    SkinDLL_SetHSB(0, 0, 0);
    QPushButton plain("OK"), skinned("OK");
    for (QPushButton* b : {&plain, &skinned})
        b->resize(70, 40);
    SkinDLL_SubclassWindow(&skinned, "tool.bb");
    const QImage drawn = skinned.grab().toImage();
    EXPECT_NE(drawn, plain.grab().toImage());
    SkinDLL_SetHSB(136, 0, 0);
    EXPECT_NE(skinned.grab().toImage(), drawn);
    SkinDLL_SetHSB(0, 0, 0);

    QWidget frame;
    frame.resize(200, 120);
    SkinDLL_SubclassWindow(&frame, "mainframe11");
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.text", " Lalora", 1);
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.texture", "skin.texture33", 1);
    // With no package, the texture and title calls must leave the frame drawable. Only a non-null
    // grab is checked.
    EXPECT_FALSE(frame.grab().isNull());

    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"key"});
    SkinDLL_SubclassWindow(&tree, "tree.videolist");
    SkinDLL_TreeCtrl_SetDrawItemSkin(&tree, item, "drawitem.item", 0);
    SkinDLL_TreeCtrl_SetDrawItemSubItemValue(&tree, item, "item.name", "名字", 0);
    EXPECT_FALSE(tree.grab().isNull());
}

TEST(SkinFallback, ButtonsWithoutTextShowWhatTheyDo) {
    SkinDLL_SetHSB(0, 0, 0);
    // The buttons that carry no text, at about their template size: the main
    // window's, and the player's five (favourite, play, pause, stop, full screen).
    const char* elements[] = {"button.system.close", "button.system.max",  "button.system.restore",
                              "button.system.min",   "button.system.menu", "button.system.feed",
                              "item.btn.skin",       "item.bb.btn.Open",   "item.bb.btn.Play",
                              "item.bb.btn.Pause",   "item.bb.btn.Stop",   "item.bb.btn.Full"};
    QPushButton blank;
    blank.resize(30, 23);
    // The reference: a button bound to tool.bb with plain colours and no text, which every
    // text-less button must differ from.
    SkinDLL_SubclassWindow(&blank, "tool.bb");  // plain colours, nothing on it
    const QImage empty = blank.grab().toImage();
    std::vector<QImage> drawn;
    for (const char* element : elements) {
        QPushButton button;
        button.resize(30, 23);
        SkinDLL_SubclassWindow(&button, element);
        drawn.push_back(button.grab().toImage());
        EXPECT_NE(drawn.back(), empty) << element << " is a blank square";
    }
    // All 66 pairs of the twelve elements are compared, so no two buttons may share a picture.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_NE(drawn[i], drawn[j]) << elements[i] << " looks like " << elements[j];
}

}  // namespace
