// The engine with the installed packages: real widgets drawn offscreen.
#include "tests/support/SampleWindow.h"

#include "external/skin/SkinDLL.h"
#include "external/skin/SkinEngine.h"
#include "external/skin/SkinItemDelegate.h"
#include "external/skin/SkinState.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SkinEngineTest : public ::testing::Test {
protected:
    // Both SetUp and TearDown reset the colour shift, so no test inherits a shift left by another,
    // even one that failed halfway.
    void SetUp() override {
        ASSERT_TRUE(LoadInstalledPackages());
        SkinDLL_SetHSB(0, 0, 0);
    }
    void TearDown() override { SkinDLL_SetHSB(0, 0, 0); }

    // Grabs are converted to one pixel format, so the equality checks below compare pixels alone.
    static QImage Shot(QWidget& w) {
        return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

// Both buttons have the same text and size, so any difference in their pictures comes only from
// binding to tool.bb.
TEST_F(SkinEngineTest, BoundButtonIsDrawnFromItsElement) {
    QRadioButton plain(platform::GbkToQString("宝宝屋")), skinned(platform::GbkToQString("宝宝屋"));
    for (QRadioButton* b : {&plain, &skinned})
        b->resize(70, 72);
    SkinDLL_SubclassWindow(&skinned, "tool.bb");
    EXPECT_NE(Shot(plain), Shot(skinned));
}

TEST_F(SkinEngineTest, NormalHoverPressedAndCheckedLookDifferent) {
    QRadioButton b(platform::GbkToQString("听儿歌"));
    b.resize(70, 72);
    SkinDLL_SubclassWindow(&b, "tool.eg");
    const QImage normal = Shot(b);
    // WA_UnderMouse stands in for hover without moving a pointer. Each state is undone before the
    // next, so the checked look is checked alone.
    b.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = Shot(b);
    b.setDown(true);
    const QImage pressed = Shot(b);
    b.setDown(false);
    b.setAttribute(Qt::WA_UnderMouse, false);
    b.setChecked(true);
    const QImage checked = Shot(b);
    const QImage looks[] = {normal, hover, pressed, checked};
    // All six pairs of the four looks are compared, so no two states may share a picture.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(looks[i], looks[j]) << i << " " << j;
}

TEST_F(SkinEngineTest, ColourShiftRecoloursAndRestores) {
    QPushButton b;
    b.resize(36, 24);
    SkinDLL_SubclassWindow(&b, "item.bb.btn.Play");
    const QImage before = Shot(b);
    SkinDLL_SetHSB(136, 0, 0);
    EXPECT_NE(Shot(b), before);
    // Going back to zero must give the identical picture, so shifts do not build up across calls.
    SkinDLL_SetHSB(0, 0, 0);
    EXPECT_EQ(Shot(b), before);
}

TEST_F(SkinEngineTest, TextureChangesTheFrameBackground) {
    QWidget frame;
    frame.resize(400, 300);
    SkinDLL_SubclassWindow(&frame, "mainframe11");
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.text", " Lalora", 1);
    const QImage plain = Shot(frame);
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.texture", "skin.texture33", 1);
    const QImage textured = Shot(frame);
    // The point (200, 200) lies well inside the 400x300 frame, in the textured background rather
    // than on the title text.
    EXPECT_NE(textured.pixel(200, 200), plain.pixel(200, 200));
    // Both an empty texture name and an unknown one must fall back to the untextured picture.
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.texture", "", 1);
    EXPECT_EQ(Shot(frame), plain);
    SkinDLL_DirectUI_SetSubItemValue(&frame, "item.texture", "skin.no-such-texture", 1);
    EXPECT_EQ(Shot(frame), plain);
}

TEST_F(SkinEngineTest, MaximiseButtonRebindsToRestoreLook) {
    QPushButton b;
    b.resize(36, 24);
    SkinDLL_SubclassWindow(&b, "button.system.max");
    const QImage max = Shot(b);
    // Rebinding the same widget to another element replaces its look.
    SkinDLL_SubclassWindow(&b, "button.system.restore");
    EXPECT_NE(Shot(b), max);
}

TEST_F(SkinEngineTest, TreeItemShowsItsDisplayTextNotItsOwnText) {
    QTreeWidget tree;
    tree.resize(205, 200);
    SkinDLL_SubclassWindow(&tree, "tree.videolist");
    auto* item = new QTreeWidgetItem(&tree, QStringList{"http://127.0.0.1/page.html"});
    SkinDLL_TreeCtrl_SetDrawItemSkin(&tree, item, "drawitem.item", 0);
    const QImage before = Shot(tree);
    // The name is passed as GBK bytes, which is why it is compared through GbkToQString below.
    SkinDLL_TreeCtrl_SetDrawItemSubItemValue(&tree, item, "item.name", "小熊过河", 0);

    // The delegate draws the name set on the item, while the item's own column text stays the
    // program's key.
    ASSERT_NE(qobject_cast<SkinItemDelegate*>(tree.itemDelegate()), nullptr);
    const QModelIndex index = tree.model()->index(0, 0);
    EXPECT_EQ(SkinItemDelegate::DisplayText(index), platform::GbkToQString("小熊过河"));
    EXPECT_EQ(item->text(0), "http://127.0.0.1/page.html");  // the program's key stays
    EXPECT_NE(Shot(tree), before);
}

TEST_F(SkinEngineTest, ClickOnDrawnItemEmitsItsName) {
    SampleWindow s = MakeSampleWindow();
    QWidget* chooser = s.chooser.get();
    std::vector<std::string> clicks;
    // Only clicks on the chooser are recorded, in order, so the expected list also proves which
    // clicks emitted nothing.
    QObject::connect(&SkinState::Instance(), &SkinState::ItemClicked, chooser,
                     [&](QWidget* w, const std::string& name) {
                         if (w == chooser)
                             clicks.push_back(name);
                     });
    const SkinElement* e = SkinEngine::Instance().Library().Find("changeskin");
    ASSERT_NE(e, nullptr);
    // Finds the centre of a named item in the changeskin element and fails the test if the name is
    // missing.
    auto centre = [&](const char* name) {
        for (const auto& item : e->items)
            if (item.name == name)
                return item.rect.center();
        ADD_FAILURE() << name;
        return QPoint();
    };
    chooser->show();
    QTest::mouseClick(chooser, Qt::LeftButton, {}, centre("item.color.44"));
    QTest::mouseClick(chooser, Qt::LeftButton, {}, centre("radiobtn.texture"));
    // Clicking an empty spot and a swatch on the hidden texture page must both emit nothing.
    QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(134, 193));  // no item there
    // Hidden page: its swatch at the place of a visible one does not answer.
    QTest::mouseClick(chooser, Qt::LeftButton, {}, centre("item.texture.99"));
    // Hides the colour page and shows the texture page, so the same texture swatch now answers the
    // click.
    SkinDLL_DirectUI_SetSubItemVisible(chooser, "drawitem.color", 0, 1);
    SkinDLL_DirectUI_SetSubItemVisible(chooser, "drawitem.texture", 1, 0);
    QTest::mouseClick(chooser, Qt::LeftButton, {}, centre("item.texture.99"));
    EXPECT_EQ(clicks,
              (std::vector<std::string>{"item.color.44", "radiobtn.texture", "item.texture.99"}));
}

// A drawn item takes the click over the whole of its picture, to its corners,
// on each page.
TEST_F(SkinEngineTest, EveryDrawnItemTakesTheClickOverItsWholePicture) {
    SampleWindow s = MakeSampleWindow();
    QWidget* chooser = s.chooser.get();
    std::string clicked;
    QObject::connect(&SkinState::Instance(), &SkinState::ItemClicked, chooser,
                     [&](QWidget* w, const std::string& name) {
                         if (w == chooser)
                             clicked = name;
                     });
    const SkinElement* e = SkinEngine::Instance().Library().Find("changeskin");
    ASSERT_NE(e, nullptr);
    chooser->show();
    int items = 0;
    // Each pass shows only one page's group and hides the other two.
    for (const char* page : {"drawitem.color", "drawitem.texture", "drawitem.theme"}) {
        for (const std::string group : {"drawitem.color", "drawitem.texture", "drawitem.theme"})
            SkinDLL_DirectUI_SetSubItemVisible(chooser, group.c_str(), group == page ? 1 : 0,
                                               group == page ? 0 : 1);
        for (const auto& item : e->items) {
            // Items with an empty group belong to every page, so they are tested on each pass.
            if (!item.clickable || (item.group != page && !item.group.empty()))
                continue;
            ++items;
            // The rectangle is shrunk by one pixel on each side, e.g. (10,10) 20x20 gives corners
            // (11,11) and (28,28), just inside the item's last pixels.
            const QRect r = item.rect.adjusted(1, 1, -1, -1);
            for (const QPoint at :
                 {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
                // The name is cleared before each click, so a name left from the previous item
                // cannot pass.
                clicked.clear();
                QTest::mouseClick(chooser, Qt::LeftButton, {}, at);
                EXPECT_EQ(clicked, item.name) << page << " at " << at.x() << "," << at.y();
            }
        }
    }
    // Guards against a trivial pass: if no clickable items were found, the loop would check
    // nothing.
    EXPECT_GT(items, 20);
}

TEST_F(SkinEngineTest, SubItemVisibilityRedrawsThePanel) {
    SampleWindow s = MakeSampleWindow();
    QWidget* chooser = s.chooser.get();
    const QImage colourPage = Shot(*chooser);
    // Hiding the radio button's check sub-item and showing its uncheck sub-item must change the
    // panel at once, without any other event.
    SkinDLL_DirectUI_SetEventItemSubItemVisible(chooser, "radiobtn.color", "item.check", 0, 0);
    SkinDLL_DirectUI_SetEventItemSubItemVisible(chooser, "radiobtn.color", "item.uncheck", 1, 1);
    const QImage unchecked = Shot(*chooser);
    EXPECT_NE(unchecked, colourPage);
    SkinDLL_DirectUI_SetSubItemVisible(chooser, "drawitem.color", 0, 1);
    EXPECT_NE(Shot(*chooser), unchecked);
}

TEST_F(SkinEngineTest, RelativeFolderWithBackslashesIsTakenFromTheProgramFolder) {
    const auto base = platform::FsPath(platform::ExecutableFolder()) / "skin-relative-test";
    // Any leftover folder is removed first, and the copy sits under the executable's folder, so
    // the relative, backslash-separated name can resolve only from there.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::filesystem::copy(std::filesystem::path(LALORA_PROGRAM_DIR) / "Themes" / "changeskin",
                          base / "changeskin", std::filesystem::copy_options::recursive);
    EXPECT_EQ(
        SkinDLL_LoadSkinResourceFromFolder("skin-relative-test\\changeskin", kSkinPackagePassword),
        1);
    // Clean-up still runs after a failed EXPECT_EQ, because EXPECT checks do not end the test.
    std::filesystem::remove_all(base);
}

TEST_F(SkinEngineTest, HookSkinsDialogsCreatedWhileOn) {
    // Hooking is on only while the first two dialogs are shown, so the dialog shown after it is
    // switched off must have no element.
    SkinDLL_EnableHookSkin(1);
    QDialog hooked;
    hooked.show();
    // The program's own dialogs (the settings dialog, the about box) are hooked too.
    platform::CDialog programDialog(
        platform::DialogTemplate{1, "MS Shell Dlg", 8, 100, 50, platform::DS_CAPTION, "t", {}});
    programDialog.Create();
    programDialog.show();
    SkinDLL_EnableHookSkin(0);
    QDialog unhooked;
    unhooked.show();
    EXPECT_EQ(SkinState::Instance().ElementOf(&hooked), "window.auto");
    EXPECT_EQ(SkinState::Instance().ElementOf(&programDialog), "window.auto");
    EXPECT_FALSE(SkinState::Instance().ElementOf(&unhooked).has_value());

    // Menus are styled when the packages load, not by the hook, so this menu gets a style sheet
    // even with hooking off.
    QMenu menu;  // menus were skinned when the packages were loaded
    menu.addAction("A");
    menu.ensurePolished();
    EXPECT_FALSE(menu.styleSheet().isEmpty());
}

}  // namespace
