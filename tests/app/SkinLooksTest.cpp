// The main window in the installed skin, by its pixels (offscreen): every
// skinned button takes a press wherever it is drawn, and its texts and tree
// names stay readable in every colour the skin chooser can set.
#include "tests/support/ShellTestSupport.h"

#include "app/Globals.h"
#include "app/PlayerApp.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "external/skin/SkinLooks.h"
#include "external/skin/SkinState.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/Controls.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace res;

namespace {

[[maybe_unused]] const bool kWebEngineConfigured = (ConfigureWebEngineProcess(), true);

// Titles with Chinese and Latin names in two classes, for both trees.
constexpr const char* kCatalogue =
    "class: 11 | 1 | 经典儿歌\n"
    "class: 12 | 1 | 英文儿歌\n"
    "title: 1001 | 11 | 小星星 | 7\n"
    "title: 1002 | 11 | 两只老虎 | 14\n"
    "title: 1003 | 11 | 世上只有妈妈好 | 21\n"
    "title: 1004 | 12 | ABC Song | 28\n"
    "title: 1005 | 12 | Baa Baa Black Sheep | 35\n";

// The pixels a widget paints of itself, on nothing.
QImage DrawnAlone(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How readable text is in `area`: the pixels that differ between the window
// with its texts and without them are the text; each is compared with what it
// hides. The contrast most of the text's own colour reaches (the 95th
// percentile: a glyph's edges blend into the background), and how many text
// pixels there are.
struct Readability {
    double contrast = 0;
    int pixels = 0;
    double strongest = 0;  // the 8th strongest pixel's: a small glyph's ink
};

Readability ReadabilityIn(const QImage& withText, const QImage& withoutText, QRect area) {
    std::vector<double> contrasts;
    area &= withText.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = withText.pixel(x, y), b = withoutText.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            if (difference > 16)
                contrasts.push_back(ContrastRatio(QColor(a), QColor(b)));
        }
    if (contrasts.empty())
        return {};
    std::sort(contrasts.begin(), contrasts.end());
    const std::size_t n = contrasts.size();
    return {contrasts[n * 95 / 100], static_cast<int>(n),
            contrasts[n - std::min<std::size_t>(n, 8)]};
}

class SkinLooksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QApplication::setQuitOnLastWindowClosed(false);
        if (!g_pPfcSystem)
            g_pPfcSystem = new CQoPfcSystem;
    }

    void SetUp() override {
        ASSERT_TRUE(LoadInstalledPackages());
        SkinDLL_SetHSB(0, 0, 0);
        testsupport::WriteFile(platform::FsPath(platform::ExecutableFolder() + "Vantri.ini"),
                               "[VIEDO]\r\nViedoPath=" + cache.ProgramPath() + "\r\n");
        // The catalogue tool reads UTF-8; the literals here are GBK.
        shelltest::BuildCatalogue(platform::GbkToQString(kCatalogue).toStdString(),
                                  std::filesystem::path(SHELL_TEST_DATA) / "VantriBB.dat");
        server.SetBody(shelltest::LinkList(1));
        g_bExiting = 0;
        dialog = std::make_unique<CBBDlg>(UserCatalogue());
        ASSERT_TRUE(dialog->Create());
        // The panels and pages of the first tick are not needed here.
        dialog->Timers().KillTimer(IDT_STARTUP);
        dialog->show();
        dialog->FillHomeTree("1");
        dialog->FillCatalogueTree("1");
        dialog->SetDlgItemText(IDC_LINK_TEXT, "欢迎来到宝宝乐园");
    }
    void TearDown() override {
        dialog.reset();
        SkinDLL_SetHSB(0, 0, 0);
    }

    QAbstractButton* Button(int id) const { return dialog->GetDlgItemAs<QAbstractButton>(id); }
    QTreeWidget* Tree(int id) const { return testsupport::Control<QTreeWidget>(dialog.get(), id); }

    shelltest::SharedFilesLock lock;  // first: the port and the INI files are shared
    shelltest::LinkListServer server{SHELL_TEST_PORT};
    testsupport::ScratchDir cache;
    shelltest::BoxRecorder boxes;
    std::unique_ptr<CBBDlg> dialog;
};

}  // namespace

// A press anywhere on a button's picture goes down on that button, and what
// assistive tools are told of its extents is the same rectangle. The category
// tiles, the tabs, the frame buttons, the skin button and the player's buttons.
TEST_F(SkinLooksTest, EverySkinnedButtonTakesAPressWhereverItIsDrawn) {
    ASSERT_TRUE(dialog->CreatePlayerPanel());
    dialog->LayoutControls();
    platform::ShowWindow(testsupport::OnlyChild<CDlgPlayer>(dialog.get()), platform::SW_SHOW);
    std::vector<QAbstractButton*> buttons;
    for (int id :
         {IDC_RADIO_HOME, IDC_RADIO_SONGS, IDC_RADIO_CARTOONS, IDC_RADIO_CLUB, IDC_TAB_LATEST,
          IDC_TAB_FAVOURITES, IDC_TAB_HISTORY, IDC_BTN_CLOSE, IDC_BTN_MAXIMIZE, IDC_BTN_MINIMIZE,
          IDC_BTN_MENU, IDC_BTN_FEEDBACK, IDC_BTN_SKIN})
        buttons.push_back(Button(id));
    for (int id : {IDC_BTN_OPEN, IDC_BTN_PLAY, IDC_BTN_PAUSE, IDC_BTN_STOP, IDC_BTN_FULL})
        buttons.push_back(
            testsupport::OnlyChild<CDlgPlayer>(dialog.get())->GetDlgItemAs<QAbstractButton>(id));

    QWindow* window = dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    // An empty place of the frame, right of the category tiles: a release there
    // clicks nothing.
    const QPoint away(400, 60);
    ASSERT_EQ(dialog->childAt(away), nullptr);
    for (QAbstractButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage drawn = DrawnAlone(button);
        int drawnPoints = 0, missed = 0;
        QPoint firstMiss;
        for (int y = 1; y < drawn.height(); y += 3)
            for (int x = 1; x < drawn.width(); x += 3) {
                if (qAlpha(drawn.pixel(x, y)) < 128)
                    continue;
                ++drawnPoints;
                QTest::mousePress(window, Qt::LeftButton, {},
                                  button->mapTo(dialog.get(), QPoint(x, y)));
                if (!button->isDown() && missed++ == 0)
                    firstMiss = {x, y};
                QTest::mouseRelease(window, Qt::LeftButton, {}, away);
            }
        EXPECT_GT(drawnPoints, 20) << "nothing drawn";
        EXPECT_EQ(missed, 0) << "of " << drawnPoints << " drawn points, the first at "
                             << firstMiss.x() << "," << firstMiss.y() << " in a " << button->width()
                             << "x" << button->height() << " button";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->rect(), QRect(button->mapToGlobal(QPoint()), button->size()));
    }
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_RADIO_HOME)) << "no press became a click";
    EXPECT_TRUE(boxes.boxes.empty());
}

// Every colour the chooser's sliders reach, the extremes and a grid between:
// the category captions, the tabs, the category caption, the frame's caption,
// the status and link texts and every tree name keep a contrast of at least
// 3:1 against what they stand on, and the buttons without text (the frame's
// and the skin button) keep their pictures apart from what is around them.
TEST_F(SkinLooksTest, TextsTreeNamesAndButtonsStayReadableInEveryColour) {
    const int textIds[] = {IDC_RADIO_HOME,  IDC_RADIO_SONGS,    IDC_RADIO_CARTOONS, IDC_RADIO_CLUB,
                           IDC_TAB_LATEST,  IDC_TAB_FAVOURITES, IDC_TAB_HISTORY,    IDC_BTN_NAVTEXT,
                           IDC_STATUS_TEXT, IDC_LINK_TEXT};
    const int pictureIds[] = {IDC_BTN_CLOSE, IDC_BTN_MAXIMIZE, IDC_BTN_MINIMIZE,
                              IDC_BTN_MENU,  IDC_BTN_FEEDBACK, IDC_BTN_SKIN};
    std::map<QWidget*, QString> savedTexts;
    std::map<QTreeWidgetItem*, std::string> savedNames;
    // Takes every text of the window away (blanks keep a button's text band, so
    // only the glyphs differ) or gives it back.
    const auto showTexts = [&](bool on) {
        SkinDLL_DirectUI_SetSubItemValue(dialog.get(), "item.text", on ? " Lalora" : " ", 1);
        for (int id : textIds) {
            QWidget* w = dialog->GetDlgItem(id);
            auto* button = qobject_cast<QAbstractButton*>(w);
            auto* label = qobject_cast<QLabel*>(w);
            if (!on)
                savedTexts[w] = button ? button->text() : label->text();
            const QString shown = on ? savedTexts[w] : QStringLiteral(" ");
            button ? button->setText(shown) : label->setText(shown);
        }
        for (QTreeWidget* tree : {Tree(IDC_TREE_HOME), Tree(IDC_TREE_CATALOGUE)})
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if (!on)
                    savedNames[*it] = SkinState::ItemSubValue(*it, "item.name").value_or("");
                SkinDLL_TreeCtrl_SetDrawItemSubItemValue(tree, *it, "item.name",
                                                         on ? savedNames[*it].c_str() : " ", 0);
            }
    };
    const auto showPictures = [&](bool on) {
        for (int id : pictureIds)
            dialog->GetDlgItem(id)->setVisible(on);
    };
    const auto rowsOf = [this](QTreeWidget* tree) {
        std::vector<QRect> rows;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect row = tree->visualItemRect(*it);
            if (row.isValid() && tree->viewport()->rect().contains(row))
                rows.emplace_back(tree->viewport()->mapTo(dialog.get(), row.topLeft()), row.size());
        }
        return rows;
    };

    // The lowest text contrast met at each brightness, printed as a figure.
    std::map<int, std::pair<double, std::string>> lowest;
    // Two views: home (the tabs, the home tree with a row selected) and a title
    // category (its caption button, the class tree with its first class open).
    for (const bool homeView : {true, false}) {
        const char* view = homeView ? "home" : "songs";
        if (homeView) {
            Tree(IDC_TREE_HOME)->setCurrentItem(Tree(IDC_TREE_HOME)->topLevelItem(0)->child(1));
        } else {
            dialog->SendCommand(IDC_RADIO_SONGS);
            ASSERT_TRUE(dialog->GetDlgItem(IDC_BTN_NAVTEXT)->isVisible());
        }
        std::vector<std::pair<std::string, QRect>> texts = {
            {"the frame's caption", {0, 0, 160, 30}}};
        for (int id : textIds)
            if (dialog->GetDlgItem(id)->isVisible())
                texts.emplace_back(std::to_string(id), dialog->GetDlgItem(id)->geometry());
        const std::vector<QRect> rows = rowsOf(Tree(homeView ? IDC_TREE_HOME : IDC_TREE_CATALOGUE));
        ASSERT_GE(rows.size(), 4u) << view;
        for (const QRect& row : rows)
            texts.emplace_back("a tree row at y " + std::to_string(row.y()), row);

        for (int hue : {-180, -100, 0, 60, 136})
            for (int saturation : {-100, 0, 100})
                for (int brightness : {-100, -50, 0, 50, 100}) {
                    SkinDLL_SetHSB(hue, saturation, brightness);
                    const QImage shown = dialog->grab().toImage();
                    showTexts(false);
                    const QImage noTexts = dialog->grab().toImage();
                    showTexts(true);
                    showPictures(false);
                    const QImage noPictures = dialog->grab().toImage();
                    showPictures(true);
                    const auto where = [&] {
                        return "at (" + std::to_string(hue) + ", " + std::to_string(saturation) +
                               ", " + std::to_string(brightness) + ") in the " + view + " view";
                    };
                    for (const auto& [name, area] : texts) {
                        const Readability r = ReadabilityIn(shown, noTexts, area);
                        EXPECT_GT(r.pixels, 15) << name << " is not drawn " << where();
                        EXPECT_GE(r.contrast, 3.0) << name << " " << where() << ": " << r.contrast;
                        auto& [least, what] =
                            lowest.try_emplace(brightness, 99.0, "").first->second;
                        if (r.contrast < least) {
                            least = r.contrast;
                            what = name + " " + where();
                        }
                    }
                    for (int id : pictureIds) {
                        const Readability r =
                            ReadabilityIn(shown, noPictures, dialog->GetDlgItem(id)->geometry());
                        EXPECT_GE(r.strongest, 2.0)
                            << "button " << id << " " << where() << ": " << r.strongest;
                    }
                }
    }
    for (const auto& [brightness, least] : lowest)
        std::printf("brightness %4d: lowest text contrast %.2f:1 (%s)\n", brightness, least.first,
                    least.second.c_str());
}
