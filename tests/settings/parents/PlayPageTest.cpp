// The "播放" page over a real "Parents.dat": its switches show what is stored,
// each switch is saved as it is switched (the other pages' settings kept), and
// "只显示已下载" is told at once.
#include "ViewTestSupport.h"

#include "platform/Gbk.h"
#include "settings/parents/PlayPage.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using parents::PlayPage;

namespace {

TEST(PlayPage, ShowsTheStoredSwitchesAndSavesEachAsItIsSwitched) {
    viewtest::DataHome home;
    store::ViewSettings stored;
    stored.cacheCapBytes = 512LL * 1024 * 1024;
    ASSERT_TRUE(home.Store().SaveSettings(stored));

    PlayPage page(home.Store());
    viewtest::ShowAndShoot(page, "play");
    auto* resume = page.findChild<QCheckBox*>("playResume");
    auto* downloadedOnly = page.findChild<QCheckBox*>("playDownloadedOnly");
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(downloadedOnly, nullptr);
    EXPECT_EQ(resume->text(), platform::GbkToQString("从上次停下的地方继续播放"));
    EXPECT_EQ(downloadedOnly->accessibleName(), platform::GbkToQString("只显示已下载"));
    EXPECT_TRUE(resume->isChecked()) << "resume is on once a parent uses the corner";
    EXPECT_FALSE(downloadedOnly->isChecked());

    QSignalSpy told(&page, &PlayPage::DownloadedOnlyChanged);
    resume->click();
    EXPECT_FALSE(home.Store().Settings().resume);
    EXPECT_EQ(told.count(), 0);
    downloadedOnly->click();
    EXPECT_TRUE(home.Store().Settings().downloadedOnly);
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(told.at(0).at(0).toBool());
    downloadedOnly->click();
    EXPECT_FALSE(home.Store().Settings().downloadedOnly);
    EXPECT_FALSE(told.at(1).at(0).toBool());
    EXPECT_EQ(home.Store().Settings().cacheCapBytes, 512LL * 1024 * 1024) << "the cap stays";

    // A new page (the corner opened again) shows what was saved.
    PlayPage again(home.Store());
    EXPECT_FALSE(again.findChild<QCheckBox*>("playResume")->isChecked());
    EXPECT_FALSE(again.findChild<QCheckBox*>("playDownloadedOnly")->isChecked());
}

}  // namespace
