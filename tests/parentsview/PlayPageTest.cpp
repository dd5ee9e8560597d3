// The play page's two switches, saved to "Parents.dat" at once.
#include "ViewTestSupport.h"

#include "settings/parents/PlayPage.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using parents::PlayPage;

TEST(PlayPage, SwitchesAreSavedAndShownAgain) {
    viewtest::DataHome home;
    store::ViewSettings before = home.Store().Settings();
    // 5LL keeps 5 × 1024 × 1024 × 1024 = 5,368,709,120 bytes in 64-bit arithmetic. The page does
    // not own this field, and it is checked again after the page has saved.
    before.cacheCapBytes = 5LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(home.Store().SaveSettings(before));
    {
        PlayPage page(home.Store());
        viewtest::ShowAndShoot(page, "play");
        auto* resume = page.findChild<QCheckBox*>("resume");
        auto* downloadedOnly = page.findChild<QCheckBox*>("downloadedOnly");
        ASSERT_TRUE(resume && downloadedOnly);
        // The page starts from the stored settings: resume on and downloaded-only off, as a fresh
        // data home has them.
        EXPECT_TRUE(resume->isChecked());
        EXPECT_FALSE(downloadedOnly->isChecked());
        EXPECT_FALSE(resume->accessibleName().isEmpty());
        EXPECT_FALSE(downloadedOnly->accessibleName().isEmpty());
        int saved = 0;
        // Each click saves on its own, so two clicks must give two saves before the page is
        // destroyed.
        QObject::connect(&page, &PlayPage::SettingsSaved, [&] { ++saved; });
        resume->click();
        downloadedOnly->click();
        EXPECT_EQ(saved, 2);
    }
    // Read after the page is gone, so only the saves made at click time can account for these
    // values.
    const store::ViewSettings after = home.Store().Settings();
    EXPECT_FALSE(after.resume);
    EXPECT_TRUE(after.downloadedOnly);
    EXPECT_EQ(after.cacheCapBytes, before.cacheCapBytes);  // the cache page's value stays

    // A second page over the same store shows the saved switches again.
    PlayPage again(home.Store());
    EXPECT_FALSE(again.findChild<QCheckBox*>("resume")->isChecked());
    EXPECT_TRUE(again.findChild<QCheckBox*>("downloadedOnly")->isChecked());
}
