// Resume in the real main window, with real movies in the real player and a
// real "Parents.dat" in a scratch data folder: a title left for another goes
// on where it was when chosen again, "从头看" starts it afresh; nothing of it
// without a parent's code or with the parent's switch off; the point kept when
// the time is up and when the program ends; "只显示已下载" switched in the
// corner hides the titles that are not in the cache, and shows them again.
#include "MainWndFixture.h"

#include "mainwnd/TreeItems.h"
#include "mainwnd/parents/ParentsPart.h"
#include "platform/Gbk.h"
#include "player/DlgPlayer.h"
#include "player/ShockwaveFlash.h"
#include "player/playtime/FakeClock.h"
#include "res/dialogs/Dialogs.h"
#include "settings/parents/Keypad.h"
#include "store/ParentCode.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace mainwndtest {
namespace {

constexpr const char* kCode = "2468";
// 200 s at 12 frames a second: a point anywhere from 10 s to 190 s.
constexpr int kFrames = 2400;
constexpr int kLeftAt = 600;
// How far a title may play on between two readings of its frame.
constexpr int kSlack = 60;

class ResumeTest : public MainWndTest {
protected:
    ParentsPart& Part() { return *dialog->findChild<ParentsPart*>("parentsPart"); }
    store::ParentsStore& Store() { return Part().Store(); }

    void StartWithTwoSongs() {
        CacheTitle("小星星", kFrames);
        CacheTitle("两只老虎", kFrames);
        StartMainWindow();
    }
    void SetCode() {
        ASSERT_EQ(store::ParentCode(Store()).Set(kCode, kCode), store::CodeEntryProblem::None);
    }
    CShockwaveFlash* Movie() const { return PlayerPanel()->Flash(); }
    // The frame the movie itself last told, once it tells its length.
    int TitleFrame() const {
        return Movie() && Movie()->GetTotalFrames() == kFrames ? Movie()->CurrentFrame() : -1;
    }
    // Plays the song, takes it to `frame` through the seek bar's way, and
    // waits until the movie plays on from there.
    void PlayTo(const std::string& title, int frame) {
        ASSERT_TRUE(PlaySong(title));
        ASSERT_TRUE(testsupport::WaitFor([&] { return TitleFrame() >= 0; }, 30s));
        Movie()->SetFrameNum(frame);
        PlayerPanel()->OnPlay();
        ASSERT_TRUE(testsupport::WaitFor([&] { return TitleFrame() > frame; }, 10s));
    }
    // Plays the song and waits for the movie's first frame it tells.
    int FirstFrameOf(const std::string& title) {
        EXPECT_TRUE(PlaySong(title));
        EXPECT_TRUE(testsupport::WaitFor([&] { return TitleFrame() > 0; }, 30s));
        return TitleFrame();
    }
    QPushButton* FromStart() const { return PlayerPanel()->FromStartButton(); }
    // The time's clock, once the part is given it; outlives the window.
    playtime::FakeClock clock{QDateTime(QDate(2030, 3, 6), QTime(15, 0))};

    bool TitleShown(const std::string& title) {
        QTreeWidgetItem* item = FindItem(CatalogueTree(), title);
        return item && !item->isHidden();
    }
};

TEST_F(ResumeTest, ALeftTitleGoesOnWhereItWasAndFromStartBeginsItAfresh) {
    StartWithTwoSongs();
    SetCode();
    PlayTo("小星星", kLeftAt);
    ASSERT_TRUE(PlaySong("两只老虎"));
    const auto point = Store().ResumePointOf("小星星");
    ASSERT_TRUE(point.has_value());
    EXPECT_GE(point->frame, kLeftAt);
    EXPECT_LT(point->frame, kLeftAt + kSlack);
    EXPECT_EQ(point->totalFrames, kFrames);
    EXPECT_FALSE(FromStart()->isVisible()) << "a title without a point starts as always";

    const int first = FirstFrameOf("小星星");
    EXPECT_GE(first, point->frame);
    EXPECT_LT(first, point->frame + kSlack);
    ASSERT_TRUE(FromStart()->isVisible());
    EXPECT_EQ(FromStart()->accessibleName(), platform::GbkToQString("从头看"));
    const QRect button = FromStart()->geometry();
    EXPECT_TRUE(PlayerPanel()->rect().contains(button));
    EXPECT_GT(button.left(), PlayerPanel()->GetDlgItem(res::IDC_BTN_FULL)->geometry().right())
        << "right of the panel's buttons";

    FromStart()->click();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const int frame = TitleFrame();
            return frame >= 0 && frame < kSlack;
        },
        10s));
    EXPECT_FALSE(FromStart()->isVisible());
    EXPECT_FALSE(Store().ResumePointOf("小星星").has_value());
}

TEST_F(ResumeTest, WithoutACodeOrWithTheSwitchOffTitlesStartAtTheirBeginning) {
    StartWithTwoSongs();
    // No parent yet: the program plays as it always has and writes no file.
    PlayTo("小星星", kLeftAt);
    ASSERT_TRUE(PlaySong("两只老虎"));
    EXPECT_LT(FirstFrameOf("小星星"), kSlack);
    EXPECT_FALSE(FromStart()->isVisible());
    EXPECT_FALSE(Store().OnDisk());

    // A parent with a code who turned resume off: the point stays unused.
    SetCode();
    ASSERT_TRUE(
        Store().SaveResumePoint({"两只老虎", kLeftAt, kFrames, QDateTime::currentDateTimeUtc()}));
    store::ViewSettings settings = Store().Settings();
    settings.resume = false;
    ASSERT_TRUE(Store().SaveSettings(settings));
    EXPECT_LT(FirstFrameOf("两只老虎"), kSlack);
    EXPECT_FALSE(FromStart()->isVisible());
}

TEST_F(ResumeTest, TheTitleKeepsItsPointWhenTheTimeIsUp) {
    StartWithTwoSongs();
    SetCode();
    store::WeekRules rules;
    for (store::DayRules& day : rules.days) {
        day.budgetOn = true;
        day.budgetMinutes = 30;
        day.graceMinutes = 0;
    }
    ASSERT_TRUE(Store().SaveRules(rules));
    const QDate today = clock.Wall().LocalDate();
    // Five minutes left: the song (200 s) fits, and is still playing when they are over.
    ASSERT_TRUE(Store().SaveUsage({{today, 25 * 60}}, {}, today));
    Part().UseClock(clock);
    PlayTo("小星星", kLeftAt);
    ASSERT_FALSE(Store().ResumePointOf("小星星").has_value());
    clock.Advance(std::chrono::minutes(5) + 1s);
    Part().Keeper().Tick();
    ASSERT_EQ(Part().Keeper().State(), playtime::TimeState::TimesUp);
    const auto point = Store().ResumePointOf("小星星");
    ASSERT_TRUE(point.has_value());
    EXPECT_GE(point->frame, kLeftAt);
}

TEST_F(ResumeTest, TheProgramClosedInTheMiddleOfATitleKeepsItsPoint) {
    StartWithTwoSongs();
    SetCode();
    PlayTo("小星星", kLeftAt);
    dialog->DestroyWindow();
    dialog.reset();
    store::ParentsStore reopened(store::ParentsStore::DefaultFolder());
    const auto point = reopened.ResumePointOf("小星星");
    ASSERT_TRUE(point.has_value());
    EXPECT_GE(point->frame, kLeftAt);
    EXPECT_LT(point->frame, kLeftAt + kSlack);
}

TEST_F(ResumeTest, DownloadedOnlyHidesTitlesNotInTheCacheAndShowsThemAgain) {
    CacheTitle("小星星", kFrames);
    StartMainWindow();
    SetCode();
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_SONGS)->click();
    ASSERT_TRUE(TitleShown("两只老虎"));

    // The parent opens the corner with the code and switches on its 播放 page.
    Part().OpenCorner();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Part().Corner() != nullptr; }, 5s));
    parents::Keypad* pad = nullptr;
    for (parents::Keypad* candidate : Part().Corner()->findChildren<parents::Keypad*>("keypad"))
        if (candidate->isVisibleTo(Part().Corner()))
            pad = candidate;
    ASSERT_NE(pad, nullptr);
    QTest::keyClicks(pad, kCode);
    QTest::keyClick(pad, Qt::Key_Return);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Part().Corner()->IsOpen(); }, 5s));
    auto* downloadedOnly = Part().Corner()->findChild<QCheckBox*>("playDownloadedOnly");
    ASSERT_NE(downloadedOnly, nullptr);
    downloadedOnly->click();

    EXPECT_TRUE(TitleShown("小星星"));
    for (const char* uncached : {"两只老虎", "ABC Song", "Tom's Day"})
        EXPECT_FALSE(TitleShown(uncached)) << uncached;
    // A class with none of its titles in the cache goes with them.
    EXPECT_TRUE(FindItem(CatalogueTree(), "特别的名字")->isHidden());
    EXPECT_FALSE(FindItem(CatalogueTree(), "经典儿歌")->isHidden());
    // So do the other trees, and the lists filled from now on.
    for (int i = 0; i < HomeTree()->topLevelItem(0)->childCount(); ++i) {
        QTreeWidgetItem* item = HomeTree()->topLevelItem(0)->child(i);
        EXPECT_EQ(item->isHidden(), ItemOwnText(item) != "小星星");
    }
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_STORIES)->click();
    EXPECT_FALSE(TitleShown("小红帽"));
    EXPECT_TRUE(Store().Settings().downloadedOnly);

    downloadedOnly->click();
    EXPECT_TRUE(TitleShown("小红帽"));
    dialog->GetDlgItemAs<QAbstractButton>(res::IDC_RADIO_SONGS)->click();
    for (const char* title : {"小星星", "两只老虎", "ABC Song", "Tom's Day"})
        EXPECT_TRUE(TitleShown(title)) << title;
    Part().Corner()->close();
}

}  // namespace
}  // namespace mainwndtest
