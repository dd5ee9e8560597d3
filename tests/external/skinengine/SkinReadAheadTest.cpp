// Skin packages read ahead on a thread of their own, as the program's start
// does while its application object is made: a load takes what was read, once,
// and a package that failed its checks stays refused.
#include "external/skin/SkinDLL.h"
#include "external/skin/SkinLibrary.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(SkinReadAhead, ALoadTakesWhatWasReadAheadOnceAndRefusedPackagesStayRefused) {
    testsupport::ScratchDir scratch;
    const fs::path installed = fs::path(LALORA_PROGRAM_DIR) / "Themes" / "Vantri";
    const fs::path good = scratch.Path() / "good";
    const fs::path spoiled = scratch.Path() / "spoiled";
    fs::copy(installed, good, fs::copy_options::recursive);
    fs::copy(installed, spoiled, fs::copy_options::recursive);
    std::string png = testsupport::ReadFile(spoiled / "tool.bb.normal.png");
    png[png.size() / 2] ^= 0x5A;
    testsupport::WriteFile(spoiled / "tool.bb.normal.png", png);

    SkinLibrary::ReadAhead({{good, kSkinPackagePassword},
                            {spoiled, kSkinPackagePassword},
                            {good, "WRONGPASSWD1"}});
    SkinLibrary library;
    ASSERT_TRUE(library.LoadPackage(good, kSkinPackagePassword));
    // Read ahead: gone from the disk now, it still loads no more than once.
    fs::remove_all(good);
    const SkinElement* close = library.Find("button.system.close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->Image(close->props.value("back").toObject(), "normal").isNull());
    EXPECT_FALSE(library.LoadPackage(spoiled, kSkinPackagePassword));
    EXPECT_FALSE(library.LoadPackage(good, "WRONGPASSWD1"));

    SkinLibrary again;
    EXPECT_FALSE(again.LoadPackage(good, kSkinPackagePassword)) << "read again, from a folder gone";
    EXPECT_EQ(again.Find("button.system.close"), nullptr);
}

}  // namespace
