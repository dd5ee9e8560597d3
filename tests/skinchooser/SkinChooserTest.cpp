// The skin chooser over a real catalogue and the installed skin packages: item
// clicks with what they apply and save, the pages, slider releases, a catalogue
// that goes away, and showing and hiding beside a stand-in main window.
#include "skin/DlgSkin.h"

#include "external/skin/SkinDLL.h"
#include "external/skin/SkinEngine.h"
#include "external/skin/SkinState.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "tests/skinengine/SampleWindow.h"
#include "tests/support/CatalogueFixture.h"
#include "tests/support/Readable.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace res;
using namespace Qt::Literals::StringLiterals;

namespace {

// One row of T_Sys_Skins as Rows reads it; the defaulted equality lets whole tables be compared
// with EXPECT_EQ.
struct SkinRow {
    int hue, saturation, brightness;
    std::string texture, theme, user;
    bool operator==(const SkinRow&) const = default;
};

// Lets googletest print rows in failure messages.
std::ostream& operator<<(std::ostream& out, const SkinRow& r) {
    return out << "(" << r.hue << ", " << r.saturation << ", " << r.brightness << ", '" << r.texture
               << "', '" << r.theme << "', '" << r.user << "')";
}

// The colour shift the engine was last given.
std::tuple<int, int, int> Applied() {
    // Read back from SkinState rather than the sliders, so a test can tell a slider position from
    // a shift actually handed to the engine.
    const SkinHsb hsb = SkinState::Instance().Hsb();
    return {hsb.hue, hsb.saturation, hsb.brightness};
}

// Fills a style option from the slider's current state and asks its style where the handle is
// drawn, so a press there grabs the handle instead of paging the slider.
QRect HandleRect(QSlider* s) {
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_All;
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s);
}

// The event's button is always the left one; held is what is down after the event, so a release
// passes Qt::NoButton.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class SkinChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadInstalledPackages());
        SkinDLL_SetHSB(0, 0, 0);
        catalogue =
            std::make_unique<testsupport::CatalogueFixture>(testsupport::SmallCatalogueSource());
        platform::SetMessageBoxHook([this](const platform::MessageBoxCall& box) {
            boxes.push_back(box);
            return platform::IDOK;
        });
        main = std::make_unique<QWidget>();
        main->setGeometry(100, 100, 960, 640);
        SkinDLL_SubclassWindow(main.get(), "mainframe11");
        platform::SetMainWindow(main.get());
        chooser = std::make_unique<CDlgSkin>(QRect(), catalogue->Catalogue(), main.get());
        ASSERT_TRUE(chooser->Create(main.get()));
    }
    // Undoes SetUp in reverse: the chooser goes before the main window it was made for, the main
    // window is unregistered before it is destroyed, and the hook and shift are reset for the next
    // test.
    void TearDown() override {
        chooser.reset();
        platform::SetMainWindow(nullptr);
        main.reset();
        platform::SetMessageBoxHook({});
        SkinDLL_SetHSB(0, 0, 0);
    }

    // Reads the saved skins in insertion order; an empty vector means nothing was saved. Numeric
    // columns go through std::stoi.
    std::vector<SkinRow> Rows() {
        std::vector<SkinRow> rows;
        for (const auto& r : catalogue->Rows("SELECT f_H, f_S, f_B, f_texture, f_Theme, f_UserID "
                                             "FROM T_Sys_Skins ORDER BY f_ID"))
            rows.push_back({std::stoi(r.at(0)), std::stoi(r.at(1)), std::stoi(r.at(2)), r.at(3),
                            r.at(4), r.at(5)});
        return rows;
    }
    QSlider* Slider(int id) { return chooser->GetDlgItemAs<QSlider>(id); }
    // nullopt while the main window never had its texture sub-item set.
    std::optional<std::string> MainTexture() {
        return SkinState::Instance().SubItemValue(main.get(), "item.texture");
    }
    // Emits the skin's item signal directly, as a click on the drawn item would, without any mouse
    // event.
    void Click(const std::string& name) {
        emit SkinState::Instance().ItemClicked(chooser.get(), name);
    }

    std::unique_ptr<testsupport::CatalogueFixture> catalogue;
    std::vector<platform::MessageBoxCall> boxes;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<CDlgSkin> chooser;
};

TEST_F(SkinChooserTest, StartsHiddenWithItsRangesAndElements) {
    EXPECT_FALSE(chooser->isVisible());
    const std::tuple<int, const char*, int, int, int> sliders[] = {
        {IDC_SLIDER_HUE, "slider.hue", -180, 180, 0},
        {IDC_SLIDER_SATURATION, "slider.sat", -100, 100, 0},
        {IDC_SLIDER_BRIGHTNESS, "slider.bri", -100, 100, 0},
        {IDC_SLIDER_TRANSPARENCY, "slider.tran", 30, 255, 30}};
    for (const auto& [id, element, low, high, start] : sliders) {
        QSlider* s = Slider(id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->minimum(), low);
        EXPECT_EQ(s->maximum(), high);
        EXPECT_EQ(s->value(), start);
        EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(SkinState::Instance().ElementOf(s), std::optional<std::string>(element));
        // kWidth by kHeight is the chooser's own size.
        EXPECT_TRUE(QRect(0, 0, CDlgSkin::kWidth, CDlgSkin::kHeight).contains(s->geometry()))
            << element << " fits the chooser";
    }
    EXPECT_EQ(SkinState::Instance().ElementOf(chooser.get()),
              std::optional<std::string>("changeskin"));
    // Nothing is saved until an item or slider acts.
    EXPECT_TRUE(Rows().empty());
}

// One table: each item click, what it sets and the one saved row after it.
TEST_F(SkinChooserTest, ItemsApplyAndSaveTheirPresetsInTheOrderOfClicks) {
    struct Step {
        const char* item;
        int hue, saturation;
        const char* saved;                  // the texture in the saved row
        std::optional<std::string> onMain;  // the main window's "item.texture"
    };
    // nullopt: the main window's texture was never set in this run.
    const std::optional<std::string> untouched;
    // A texture item applies the same shift as the colour item with its number and sets the
    // texture; a colour item keeps whatever texture is chosen. texture.99 clears it to an empty
    // string with the shift of item.color.11, and the main window gets that empty string rather
    // than staying unset.
    const Step steps[] = {
        {"item.color.11", 10, -30, "", untouched},  // no texture chosen in this run
        {"item.color.22", 0, 0, "", untouched},
        {"item.texture.33", 108, -35, "skin.texture33", "skin.texture33"},
        {"item.color.44", 136, 0, "skin.texture33", "skin.texture33"},
        {"item.color.33", 108, -35, "skin.texture33", "skin.texture33"},
        {"item.texture.99", 10, -30, "", ""},
        {"item.color.55", -180, -25, "", ""},
        {"item.texture.11", 10, -30, "skin.texture11", "skin.texture11"},
        {"item.texture.22", 0, 0, "skin.texture22", "skin.texture22"},
        {"item.texture.44", 136, 0, "skin.texture44", "skin.texture44"},
        {"item.color.66", -150, -25, "skin.texture44", "skin.texture44"},
        {"item.texture.55", -180, -25, "skin.texture55", "skin.texture55"},
        {"item.texture.66", -150, -25, "skin.texture66", "skin.texture66"},
        {"item.color.77", -100, -49, "skin.texture66", "skin.texture66"},
        {"item.texture.77", -100, -49, "skin.texture77", "skin.texture77"},
        {"item.color.88", 23, -100, "skin.texture77", "skin.texture77"},
        {"item.texture.88", 23, -100, "skin.texture88", "skin.texture88"},
    };
    for (const Step& step : steps) {
        Click(step.item);
        EXPECT_EQ(Applied(), std::make_tuple(step.hue, step.saturation, 0)) << step.item;
        EXPECT_EQ(Slider(IDC_SLIDER_HUE)->value(), step.hue) << step.item;
        EXPECT_EQ(Slider(IDC_SLIDER_SATURATION)->value(), step.saturation) << step.item;
        EXPECT_EQ(Slider(IDC_SLIDER_BRIGHTNESS)->value(), 0) << step.item;
        EXPECT_EQ(Slider(IDC_SLIDER_TRANSPARENCY)->value(), 30) << step.item;
        EXPECT_EQ(chooser->Texture(), step.saved) << step.item;
        // Each click replaces the saved row, so the table always holds exactly one row, with
        // brightness 0 and empty theme and user.
        EXPECT_EQ(Rows(),
                  (std::vector<SkinRow>{{step.hue, step.saturation, 0, step.saved, "", ""}}))
            << step.item;
        EXPECT_EQ(MainTexture(), step.onMain) << step.item;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(main->windowOpacity(), 1.0) << "items leave the transparency alone";
}

// Theme items, case changes, unknown numbers, a one-digit number, a misspelt page name, an empty
// name and a trailing space all leave the shift, saved row, texture and shown page as
// item.texture.44 set them.
TEST_F(SkinChooserTest, ThemeAndUnknownItemsChangeNothing) {
    Click("item.texture.44");
    const std::vector<SkinRow> saved = Rows();
    for (const char* item : {"item.theme.11", "item.theme.22", "item.theme.33", "item.theme.44",
                             "ITEM.COLOR.11", "item.color.99", "item.color.1", "item.texture.00",
                             "radiobtn.colour", "", "item.color.11 "}) {
        Click(item);
        EXPECT_EQ(Applied(), std::make_tuple(136, 0, 0)) << item;
        EXPECT_EQ(Rows(), saved) << item;
        EXPECT_EQ(chooser->Texture(), "skin.texture44") << item;
        EXPECT_FALSE(Slider(IDC_SLIDER_HUE)->isHidden()) << item;
    }
}

// Each page radio shows its own drawitem and checked mark and hides the others'; the four sliders
// are shown only on the colour page.
TEST_F(SkinChooserTest, PageItemsShowOnePageAndTheSlidersOnlyWithTheColours) {
    const auto& state = SkinState::Instance();
    for (const char* page : {"texture", "theme", "color"}) {
        Click(std::string("radiobtn.") + page);
        const bool colours = std::string(page) == "color";
        for (int id : {IDC_SLIDER_HUE, IDC_SLIDER_SATURATION, IDC_SLIDER_BRIGHTNESS,
                       IDC_SLIDER_TRANSPARENCY})
            EXPECT_EQ(Slider(id)->isHidden(), !colours) << page << " " << id;
        for (const char* other : {"color", "texture", "theme"}) {
            const bool on = std::string(other) == page;
            const std::string radio = std::string("radiobtn.") + other;
            EXPECT_EQ(state.EventSubItemVisible(chooser.get(), radio, "item.check"), on) << page;
            EXPECT_EQ(state.EventSubItemVisible(chooser.get(), radio, "item.uncheck"), !on) << page;
            EXPECT_EQ(state.SubItemVisible(chooser.get(), std::string("drawitem.") + other), on)
                << page;
        }
    }
    EXPECT_TRUE(Rows().empty()) << "pages save nothing";
}

TEST_F(SkinChooserTest, RealClicksOnTheDrawnItemsReachTheChooser) {
    // The drawn item rectangles come from the changeskin element in the loaded skin library.
    const SkinElement* e = SkinEngine::Instance().Library().Find("changeskin");
    ASSERT_NE(e, nullptr);
    auto centre = [&](const char* name) {
        for (const auto& item : e->items)
            if (item.name == name)
                return item.rect.center();
        ADD_FAILURE() << name;
        return QPoint();
    };
    // Shown first so the chooser receives mouse events; the texture page is opened before its item
    // is clicked.
    chooser->ShowUnder(QRect(600, 150, 42, 28));
    QTest::mouseClick(chooser.get(), Qt::LeftButton, {}, centre("radiobtn.texture"));
    QTest::mouseClick(chooser.get(), Qt::LeftButton, {}, centre("item.texture.55"));
    // The texture item brings the shift of its number with it: -180, -25.
    EXPECT_EQ(Rows(), (std::vector<SkinRow>{{-180, -25, 0, "skin.texture55", "", ""}}));
    EXPECT_EQ(MainTexture(), std::optional<std::string>("skin.texture55"));
}

TEST_F(SkinChooserTest, ASliderActsOnlyWhenLetGo) {
    chooser->ShowUnder(QRect(600, 150, 42, 28));
    Click("item.color.33");  // hue 108, saturation −35
    const std::vector<SkinRow> before = Rows();

    QSlider* transparency = Slider(IDC_SLIDER_TRANSPARENCY);
    // Pressing on the handle grabs it; the moves then drag it right.
    const QPoint grab = HandleRect(transparency).center();
    Mouse(transparency, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    for (int dx : {10, 25, 40})
        Mouse(transparency, QEvent::MouseMove, grab + QPoint(dx, 0), Qt::LeftButton);
    ASSERT_GT(transparency->value(), 30) << "the thumb follows the drag";
    // Dragging alone saves nothing, changes no opacity and leaves the applied shift as
    // item.color.33 set it.
    EXPECT_EQ(Rows(), before) << "nothing until the release";
    EXPECT_DOUBLE_EQ(main->windowOpacity(), 1.0);
    EXPECT_EQ(Applied(), std::make_tuple(108, -35, 0));

    Slider(IDC_SLIDER_BRIGHTNESS)->setValue(20);  // a position the release picks up
    // The release applies every slider's position at once, brightness 20 included, and saves a
    // row; the texture stays empty since none was chosen.
    Mouse(transparency, QEvent::MouseButtonRelease, grab + QPoint(40, 0), Qt::NoButton);
    const int t = transparency->value();
    // Opacity is (285 - t) / 255: at the minimum t = 30 that is 255/255 = 1.0, and larger values
    // make the window more transparent; the tolerance is half a step of 1/255.
    EXPECT_NEAR(main->windowOpacity(), (285 - t) / 255.0, 0.5 / 255);
    EXPECT_EQ(Applied(), std::make_tuple(108, -35, 20));
    EXPECT_EQ(Rows(), (std::vector<SkinRow>{{108, -35, 20, "", "", ""}}));

    // A step by key and its release act the same way, on any slider.
    QSlider* hue = Slider(IDC_SLIDER_HUE);
    hue->setFocus();
    QTest::keyClick(hue, Qt::Key_Right);
    // A key step is a press and a release, so it saves at once; the opacity from the drag stays
    // unchanged.
    EXPECT_EQ(Rows(), (std::vector<SkinRow>{{hue->value(), -35, 20, "", "", ""}}));
    EXPECT_EQ(hue->value(), 108 + hue->singleStep());
    EXPECT_NEAR(main->windowOpacity(), (285 - t) / 255.0, 0.5 / 255);
    EXPECT_TRUE(boxes.empty());
}

// With the catalogue file gone, changes still apply but saving fails, once for the item click and
// once for the slider release, each with a Code1002 error box owned by the chooser.
TEST_F(SkinChooserTest, ACatalogueThatGoesAwayShowsCode1002AndSavesNothing) {
    Click("item.color.44");
    ASSERT_EQ(Rows().size(), 1u);
    const std::filesystem::path file = catalogue->File();
    std::filesystem::rename(file, file.string() + ".away");
    Click("item.texture.22");
    EXPECT_EQ(Applied(), std::make_tuple(0, 0, 0)) << "the change stays applied";
    EXPECT_EQ(MainTexture(), std::optional<std::string>("skin.texture22"));
    QSlider* transparency = Slider(IDC_SLIDER_TRANSPARENCY);
    transparency->setValue(100);
    transparency->setFocus();
    // setValue(100) then one step gives 101, so the opacity becomes (285 - 101) / 255 = 184/255.
    QTest::keyClick(transparency, Qt::Key_Right);
    EXPECT_NEAR(main->windowOpacity(), (285 - 101) / 255.0, 0.5 / 255);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, res::Code1002Text());
        EXPECT_EQ(box.title, "Vantri.Lalora");
        EXPECT_EQ(box.flags, static_cast<unsigned>(platform::MB_ICONERROR));
        EXPECT_EQ(box.owner, chooser.get());
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "no empty catalogue is made";
    std::filesystem::rename(file.string() + ".away", file);
    // Once the file is back it still holds only the row from item.color.44.
    EXPECT_EQ(Rows(), (std::vector<SkinRow>{{136, 0, 0, "", "", ""}}));
}

TEST_F(SkinChooserTest, OpensUnderTheButtonAndHidesWhenItLosesTheActivation) {
    main->show();
    chooser->ShowUnder(QRect(700, 130, 42, 28));
    // The chooser's 138 by 197 size is right-aligned to the button's right edge, 700 + 42 = 742,
    // and its top sits at the button's bottom, 130 + 28 = 158.
    EXPECT_EQ(chooser->geometry(), QRect(742 - 138, 158, 138, 197));
    ASSERT_TRUE(testsupport::WaitFor([&] { return chooser->isActiveWindow(); }));
    Slider(IDC_SLIDER_HUE)->setValue(-60);
    // Focus moving among its own sliders keeps it open.
    Slider(IDC_SLIDER_SATURATION)->setFocus();
    Slider(IDC_SLIDER_HUE)->setFocus();
    EXPECT_TRUE(chooser->isVisible());

    // Activating the main window takes the activation from the chooser, which hides it.
    platform::SetForegroundWindow(main.get());
    EXPECT_TRUE(testsupport::WaitFor([&] { return !chooser->isVisible(); }));

    // The same chooser again under the button's new place, sliders as left.
    chooser->ShowUnder(QRect(300, 400, 42, 28));
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->geometry(), QRect(342 - 138, 428, 138, 197));
    // Hiding keeps the chooser and its slider positions; only the place follows the new button
    // rectangle.
    EXPECT_EQ(Slider(IDC_SLIDER_HUE)->value(), -60);
}

// Over the accessibility bus the chooser is its sliders and every item the
// skin draws on it, each with a name; a press through the bus clicks the item
// as the mouse would. Items of a page not shown are there but invisible.
TEST_F(SkinChooserTest, EveryDrawnItemHasANameAndAPressAction) {
    // Shown so that its children have places on the screen for the checks below.
    chooser->ShowUnder(QRect(700, 130, 42, 28));
    EXPECT_EQ(testsupport::UnnamedControls(chooser.get()), QStringList());
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(chooser.get());
    ASSERT_NE(window, nullptr);
    std::map<QString, QAccessibleInterface*> byName;
    QStringList shown;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(window->indexOfChild(child), i);
        byName[child->text(QAccessible::Name)] = child;
        if (!child->state().invisible)
            shown << child->text(QAccessible::Name);
    }
    // The colour page: its three tabs, eight colours and four sliders.
    shown.sort();
    QStringList colourPage = {u"色调"_s, u"饱和"_s, u"亮度"_s, u"透明"_s, u"颜色"_s,
                              u"纹理"_s, u"主题"_s, u"浅棕"_s, u"橙色"_s, u"绿色"_s,
                              u"青色"_s, u"天蓝"_s, u"蓝色"_s, u"紫色"_s, u"灰色"_s};
    colourPage.sort();
    EXPECT_EQ(shown, colourPage);
    // Items of the texture and theme pages exist on the bus but are marked invisible.
    for (const QString& name : {u"纹理 1"_s, u"纹理 8"_s, u"无纹理"_s, u"阳光"_s, u"海洋"_s})
        EXPECT_TRUE(byName.count(name) && byName[name]->state().invisible) << name.toStdString();

    // Pressed through the bus: the blue preset, then the texture page.
    const auto press = [&](const QString& name) {
        ASSERT_TRUE(byName.count(name)) << name.toStdString();
        QAccessibleActionInterface* action = byName[name]->actionInterface();
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
    };
    press(u"蓝色"_s);
    // The same shift as item.color.66 in the click table.
    EXPECT_EQ(Applied(), std::make_tuple(-150, -25, 0));
    press(u"纹理"_s);
    EXPECT_TRUE(byName[u"纹理"_s]->state().checked);
    EXPECT_FALSE(byName[u"颜色"_s]->state().checked);
    EXPECT_FALSE(byName[u"纹理 1"_s]->state().invisible);
    EXPECT_TRUE(byName[u"蓝色"_s]->state().invisible);
    // An item's place is where the skin draws it, on the screen.
    const QRect place = byName[u"纹理 1"_s]->rect();
    EXPECT_TRUE(chooser->geometry().contains(place)) << place.x() << "," << place.y();
    EXPECT_EQ(window->childAt(place.center().x(), place.center().y()), byName[u"纹理 1"_s]);
    press(u"纹理 1"_s);
    EXPECT_EQ(chooser->Texture(), "skin.texture11");
    // A hidden item does nothing when pressed.
    press(u"灰色"_s);
    // The shift is still the one texture 1 brought, 10 and -30, as item.texture.11 does in the
    // click table.
    EXPECT_EQ(Applied(), std::make_tuple(10, -30, 0));
}

}  // namespace
