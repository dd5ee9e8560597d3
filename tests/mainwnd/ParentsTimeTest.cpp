// The parents' time in the real main window, on a fake clock and a real
// "Parents.dat" in a scratch data folder: nothing changes without a rule; the
// warning; the time's-up screen that holds titles back and hides the pages;
// the lock button, the code and +15 minutes; the rest screen that pauses the
// title and plays it on afterwards.
#include "MainWndFixture.h"

#include "mainwnd/parents/ChimeSound.h"
#include "mainwnd/parents/ParentsPart.h"
#include "mainwnd/parents/TimeIndicator.h"
#include "mainwnd/TreeItems.h"
#include "mainwnd/parents/TimeScreens.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "platform/Menu.h"
#include "player/DlgPlayer.h"
#include "player/playtime/FakeClock.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "settings/parents/Keypad.h"
#include "store/ParentCode.h"
#include "web/DlgMovie.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace mainwndtest {
namespace {

using playtime::TimeState;
using timescreens::TimeScreen;

constexpr const char* kCode = "2468";

class ParentsTimeTest : public MainWndTest {
protected:
    // Later than any day the window's own clock may have booked to before
    // the test hands the part this clock: an earlier date would continue that day.
    ParentsTimeTest() : clock(QDateTime(QDate(2030, 3, 6), QTime(15, 0))) {}

    ParentsPart& Part() { return *dialog->findChild<ParentsPart*>("parentsPart"); }
    TimeScreen& Screen() { return *Part().Screen(); }

    // Today's rules and the time already used, then the fake clock.
    void SetRules(const std::function<void(store::DayRules&)>& change, int usedMinutes = 0) {
        store::ParentsStore& store = Part().Store();
        ASSERT_EQ(store::ParentCode(store).Set(kCode, kCode), store::CodeEntryProblem::None);
        store::WeekRules rules;
        for (store::DayRules& day : rules.days)
            change(day);
        ASSERT_TRUE(store.SaveRules(rules));
        const QDate today = clock.Wall().LocalDate();
        ASSERT_TRUE(store.SaveUsage({{today, usedMinutes * 60}}, {}, today));
        Part().UseClock(clock);
    }
    void Tick(std::chrono::milliseconds span) {
        clock.Advance(span);
        Part().Keeper().Tick();
    }
    // Presses the lock button; the parent types the code and chooses `choice`.
    void UnlockAndChoose(const std::string& choice) {
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            QWidget* unlock = nullptr;
            ASSERT_TRUE(testsupport::WaitFor(
                [&] {
                    unlock = QApplication::activeModalWidget();
                    return unlock && unlock->objectName() == "parentUnlock";
                },
                5s));
            auto* pad = unlock->findChild<parents::Keypad*>("keypad");
            QTest::keyClicks(pad, kCode);
            QTest::keyClick(pad, Qt::Key_Return);
            auto* button = unlock->findChild<QAbstractButton*>(platform::GbkToQString(choice));
            ASSERT_NE(button, nullptr);
            button->click();
            chosen = true;
        });
        Screen().LockButton()->click();
        EXPECT_TRUE(chosen);
    }
    playtime::FakeClock clock;
};

TEST_F(ParentsTimeTest, WithoutARuleNothingShowsAndTitlesPlay) {
    CacheTitle("小星星", 48);
    StartMainWindow();
    Part().UseClock(clock);
    EXPECT_EQ(Part().Keeper().State(), TimeState::NoRules);
    EXPECT_FALSE(Part().Indicator()->isVisible());
    EXPECT_FALSE(Screen().isVisible());
    EXPECT_TRUE(PlaySong("小星星"));
    // Ten minutes of play: the time is kept for the parents' record, and no
    // rule, picture or screen comes of it.
    Tick(std::chrono::minutes(10));
    EXPECT_EQ(Part().Keeper().State(), TimeState::NoRules);
    EXPECT_FALSE(Part().Indicator()->isVisible());
    EXPECT_FALSE(Part().Notice()->isVisible());
    EXPECT_FALSE(Screen().isVisible());
    EXPECT_FALSE(Part().Store().Rules().HasAnyRule());
}

TEST_F(ParentsTimeTest, TheFiveMinuteWarningPulsesAndShowsAPictureWhileTheTitlePlays) {
    CacheTitle("小星星", 48);
    StartMainWindow();
    SetRules(
        [](store::DayRules& day) {
            day.budgetOn = true;
            day.budgetMinutes = 30;
        },
        24);
    EXPECT_TRUE(Part().Indicator()->isVisible());
    // In the tab row, left of the skin button and on its height.
    const QRect indicator = Part().Indicator()->geometry();
    const QRect skin = dialog->GetDlgItem(res::IDC_BTN_SKIN)->geometry();
    EXPECT_LT(indicator.right(), skin.left());
    EXPECT_NEAR(indicator.center().y(), skin.center().y(), 1);
    EXPECT_LT(indicator.bottom(), 106) << "above the content area";
    EXPECT_EQ(Part().Keeper().State(), TimeState::Counting);
    ASSERT_TRUE(PlaySong("小星星"));
    Tick(std::chrono::minutes(1) + 1s);
    EXPECT_EQ(Part().Keeper().State(), TimeState::Warning5);
    EXPECT_TRUE(Part().Notice()->isVisible());
    EXPECT_EQ(Part().Notice()->Shown(), timescreens::NoticePicture::Kind::FiveMinutes);
    EXPECT_TRUE(Part().Indicator()->IsPulsing());
    EXPECT_FALSE(Screen().isVisible()) << "the title keeps playing";
    // Without a sound device the warning goes on silently.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !Part().Notice()->isVisible(); }, 10s));
}

TEST_F(ParentsTimeTest, TimesUpHoldsTitlesBackHidesPagesAndTheParentsCodeGivesFifteenMinutes) {
    CacheTitle("小星星", 48);
    StartMainWindow();
    SetRules(
        [](store::DayRules& day) {
            day.budgetOn = true;
            day.budgetMinutes = 30;
        },
        30);
    EXPECT_EQ(Part().Keeper().State(), TimeState::TimesUp);
    ASSERT_TRUE(Screen().isVisible());
    EXPECT_EQ(Screen().Shown(), TimeScreen::Kind::TimesUp);
    EXPECT_EQ(Screen().geometry(), QRect(207, 106, dialog->width() - 209, dialog->height() - 137));
    // A panel shown later (as the home page is at start) stays below the screen.
    auto* late = new QWidget(dialog.get());
    late->setGeometry(Screen().geometry());
    late->show();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return Screen().isAncestorOf(dialog->childAt(Screen().geometry().center())) ||
                   dialog->childAt(Screen().geometry().center()) == &Screen();
        },
        5s));
    delete late;

    // The tree starts nothing; the child sees the empty sand-glass.
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_SONGS)->click();
    Select(CatalogueTree(), "小星星");
    EXPECT_TRUE(testsupport::WaitFor([&] { return Part().Notice()->isVisible(); }, 5s));
    EXPECT_EQ(Part().Notice()->Shown(), timescreens::NoticePicture::Kind::NoTime);
    EXPECT_EQ(PlayerTitle(), "");
    // A cartoon page does not show either.
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_CARTOONS)->click();
    CatalogueTree()->setCurrentItem(CatalogueTree()->topLevelItem(0)->child(0));
    QTest::qWait(50);
    EXPECT_FALSE(MoviePanel()->isVisible());

    UnlockAndChoose(platform::Format(res::kExtraMinutesFormat, 15));
    EXPECT_FALSE(Screen().isVisible());
    EXPECT_NE(Part().Keeper().State(), TimeState::TimesUp);
    const auto left = Part().Keeper().Status().secondsLeft;
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(static_cast<double>(*left), 15 * 60, 2);
    EXPECT_TRUE(PlaySong("小星星"));
}

TEST_F(ParentsTimeTest, BedtimeShowsTheMoonFromTheStart) {
    StartMainWindow();
    SetRules([](store::DayRules& day) {
        day.windowOn = true;
        day.allowedFromMinute = 7 * 60;
        day.allowedToMinute = 14 * 60;
    });
    EXPECT_EQ(Part().Keeper().State(), TimeState::Bedtime);
    EXPECT_TRUE(Screen().isVisible());
    EXPECT_EQ(Screen().Shown(), TimeScreen::Kind::Bedtime);
    EXPECT_TRUE(Part().Indicator()->ShowsMoon());
}

TEST_F(ParentsTimeTest, TheRestScreenPausesTheTitleAndPlaysItOnAfterTheRest) {
    CacheTitle("小星星", 4800);
    StartMainWindow();
    SetRules([](store::DayRules& day) {
        day.restOn = true;
        day.restEveryMinutes = 10;
        day.restMinutes = 1;
    });
    ASSERT_TRUE(PlaySong("小星星"));
    QSignalSpy states(PlayerPanel(), &CDlgPlayer::PlayStateChanged);
    Tick(std::chrono::minutes(10) + 1s);
    ASSERT_EQ(Part().Keeper().State(), TimeState::Resting);
    EXPECT_TRUE(Screen().isVisible());
    EXPECT_EQ(Screen().Shown(), TimeScreen::Kind::Rest);
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).value<CDlgPlayer::PlayState>(), CDlgPlayer::PlayState::Paused);

    Tick(std::chrono::minutes(1) + 1s);
    EXPECT_NE(Part().Keeper().State(), TimeState::Resting);
    EXPECT_FALSE(Screen().isVisible());
    EXPECT_EQ(states.last().at(0).value<CDlgPlayer::PlayState>(), CDlgPlayer::PlayState::Playing);
}

TEST_F(ParentsTimeTest, ATitleIsBookedUnderTheClassItWasChosenIn) {
    CacheTitle("小星星", 48);
    StartMainWindow();
    Part().UseClock(clock);
    ASSERT_TRUE(PlaySong("小星星"));
    const QTreeWidgetItem* chosen = CatalogueTree()->currentItem();
    ASSERT_TRUE(chosen && chosen->parent());
    const std::string category = ItemOwnText(chosen->parent());
    ASSERT_FALSE(category.empty());
    Tick(30s);
    Part().Keeper().Save();
    const QDate today = clock.Wall().LocalDate();
    const std::vector<store::TitlePlay> titles = Part().Store().TitlesPlayed(today, today);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].title, "小星星");
    EXPECT_EQ(titles[0].category, category);
}

TEST_F(ParentsTimeTest, TheFrameMenuAndTheTrayMenuOpenTheCornerAfterSettings) {
    StartMainWindow();
    std::vector<std::string> frameMenu;
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        for (const platform::MenuItem& item : call.menu.Items())
            frameMenu.push_back(item.text);
        return int(res::ID_TRAY_PARENTS);
    });
    dialog->SendCommand(res::IDC_BTN_MENU);
    platform::SetMenuHook({});
    ASSERT_GE(frameMenu.size(), 2u);
    EXPECT_EQ(frameMenu[0], res::kMenuSettings);
    EXPECT_EQ(frameMenu[1], res::kMenuParents);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Part().Corner() != nullptr; }, 5s));
    EXPECT_EQ(Part().Corner()->windowTitle(), platform::GbkToQString(res::kMenuParents));
    Part().Corner()->close();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Part().Corner() == nullptr; }, 5s));

    // The tray menu as the icon's right click shows it: "家长中心" right after
    // "设置", with the corner's command.
    std::vector<platform::MenuItem> trayMenu;
    platform::SetMenuHook([&](const platform::MenuCall& call) {
        trayMenu = call.menu.Items();
        return int(res::ID_TRAY_PARENTS);
    });
    dialog->OnTrayNotify(136, platform::WM_RBUTTONUP);
    platform::SetMenuHook({});
    ASSERT_GE(trayMenu.size(), 2u);
    EXPECT_EQ(trayMenu[0].text, res::kMenuSettings);
    EXPECT_EQ(trayMenu[1].id, res::ID_TRAY_PARENTS);
    EXPECT_EQ(trayMenu[1].text, res::kMenuParents);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Part().Corner() != nullptr; }, 5s));
    Part().Corner()->close();
}

}  // namespace
}  // namespace mainwndtest
