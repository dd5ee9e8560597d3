// Where titles were left, over a real "Parents.dat" and real movie files: the
// thresholds that keep a point or not, nothing at all (not even the file)
// before a parent has set a code, the parent's switch, points that no longer
// fit their title, and rows naming titles the catalogue no longer has.
#include "player/playtime/ResumePoints.h"

#include "store/ParentsStore.h"
#include "swf/Swf.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using playtime::KeepsResumePoint;
using playtime::ResumePoints;

namespace {

// The table pins where KeepsResumePoint's thresholds fall: a frame is kept from 10 seconds in
// (frame ≥ 10 × rate) up to but not including the last 5% (frame < 0.95 × total). At 12 a second
// over 1200 frames that is 120 ≤ frame < 1140. At 24 a second over 2400 it is 240 ≤ frame < 2280,
// so frame 120 (5 s) is dropped. For 126 frames, 10 s is frame 120 but the last 5% starts at
// 119.7, so no frame qualifies.
TEST(ResumePoint, KeptOnlyPastTheFirstTenSecondsAndBeforeTheLastShare) {
    struct Case {
        const char* name;
        int frame;
        int total;
        double rate;
        bool kept;
    };
    const Case cases[] = {
        {"at the start", 0, 1200, 12, false},
        {"9.9 s in", 119, 1200, 12, false},
        {"exactly 10 s in", 120, 1200, 12, true},
        {"the middle", 600, 1200, 12, true},
        {"just before the last 5%", 1139, 1200, 12, true},
        {"at the last 5%", 1140, 1200, 12, false},
        {"the last frame", 1199, 1200, 12, false},
        {"past the end", 1300, 1200, 12, false},
        {"10 s at 24 a second", 240, 2400, 24, true},
        {"5 s at 24 a second", 120, 2400, 24, false},
        // A title of 10.5 s: its last 5% begins before 10 s are over.
        {"a title too short for any point", 120, 126, 12, false},
        {"no frame count", 200, 0, 12, false},
        {"no rate", 200, 1200, 0, false},
        {"a negative frame", -5, 1200, 12, false},
    };
    // A zero total, a zero rate and a negative frame all give false. The case name is streamed so
    // a failure names its row.
    for (const Case& c : cases)
        EXPECT_EQ(KeepsResumePoint(c.frame, c.total, c.rate), c.kept) << c.name;
}

// Members are initialised in declaration order, and each one uses the one before: m_folder needs
// m_scratch, m_store needs m_folder, and m_points needs m_store. ResumePoints reads the time
// through the lambda, so every saved point carries exactly m_now.
class ResumePointsTest : public ::testing::Test {
protected:
    // A movie of `frames` frames at `rate`, under a UTF-8 path as the cache has it.
    std::string Movie(const std::string& name, int frames, double rate = 12) {
        swf::MovieOptions options;
        options.frameCount = frames;
        options.frameRate = rate;
        // 1200 frames at the default 12 a second make a 100-second title, which the SecondsToPlay
        // test relies on.
        const swf::Bytes bytes = swf::WriteMovie(options);
        const std::filesystem::path path = m_scratch.Path() / (name + ".swf");
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path.string();
    }
    // A saved code record is what lets resume points be kept. ASSERT_TRUE in a void helper returns
    // only from the helper, so a failed save is reported but the test body still runs.
    void SetCode() {
        store::CodeRecord code;
        code.hash = "$argon2id$stands-for-a-code";
        ASSERT_TRUE(m_store.SaveCode(code));
    }

    testsupport::ScratchDir m_scratch;
    std::filesystem::path m_folder = m_scratch.Path() / "Lalora";
    store::ParentsStore m_store{m_folder};
    // A fixed UTC instant, so savedAt can be compared for equality.
    QDateTime m_now = QDateTime(QDate(2030, 3, 6), QTime(15, 0), Qt::UTC);
    ResumePoints m_points{m_store, [this] { return m_now; }};
};

// Before any code exists, Left and Forget must touch nothing: the store reports nothing on disk
// and the file itself is never created.
TEST_F(ResumePointsTest, WithoutAParentsCodeNothingIsKeptAndNoFileIsMade) {
    const std::string movie = Movie("song", 1200);
    EXPECT_FALSE(m_points.IsOn());
    m_points.Left("song", movie, 600, 1200);
    m_points.Forget("song");
    EXPECT_FALSE(m_points.FrameToResume("song", movie).has_value());
    EXPECT_FALSE(m_store.OnDisk());
    EXPECT_FALSE(std::filesystem::exists(m_folder / store::ParentsStore::kFileName));
}

// Setting a code alone turns points on; the row keeps the frame, the title's frame count and the
// time from the lambda.
TEST_F(ResumePointsTest, ALeftTitleGoesOnFromItsFrameAndAFreshStartForgetsIt) {
    SetCode();
    const std::string movie = Movie("song", 1200);
    ASSERT_TRUE(m_points.IsOn()) << "on by default once a parent has a code";
    m_points.Left("song", movie, 600, 1200);
    const auto point = m_store.ResumePointOf("song");
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(point->frame, 600);
    EXPECT_EQ(point->totalFrames, 1200);
    EXPECT_EQ(point->savedAt, m_now);
    EXPECT_EQ(m_points.FrameToResume("song", movie), std::optional<int>(600));

    // Left again later, then near its end: the point moves, then goes.
    m_points.Left("song", movie, 900, 1200);
    EXPECT_EQ(m_points.FrameToResume("song", movie), std::optional<int>(900));
    // 1190 is at or past the last 5% (1140 of 1200), so leaving there removes the stored point
    // instead of keeping it.
    m_points.Left("song", movie, 1190, 1200);
    EXPECT_FALSE(m_store.ResumePointOf("song").has_value());

    // Frame 300 is past 10 s and would be kept, so only Forget explains its absence.
    m_points.Left("song", movie, 300, 1200);
    m_points.Forget("song");
    EXPECT_FALSE(m_points.FrameToResume("song", movie).has_value());
}

// Without a point the whole title is timed (1200 / 12 = 100 s), and this needs no code. With a
// point at 900 only the rest is timed: (1200 − 900) / 12 = 25 s. A missing file gives no value at
// all.
TEST_F(ResumePointsTest, ATitleGoingOnFromItsPointNeedsOnlyTheTimeOfItsRest) {
    const std::string movie = Movie("song", 1200);  // 100 s
    EXPECT_EQ(m_points.SecondsToPlay("song", movie), std::optional<double>(100));
    SetCode();
    m_points.Left("song", movie, 900, 1200);
    EXPECT_EQ(m_points.SecondsToPlay("song", movie), std::optional<double>(25));
    m_points.Forget("song");
    EXPECT_EQ(m_points.SecondsToPlay("song", movie), std::optional<double>(100));
    EXPECT_FALSE(m_points.SecondsToPlay("song", (m_scratch.Path() / "gone.swf").string()));
}

// At 24 a second, frame 1000 is kept first; frame 120 is 5 s, under the 10-second threshold, so
// leaving there removes the earlier point rather than leaving it in place.
TEST_F(ResumePointsTest, LeavingInTheFirstSecondsForgetsAnEarlierPoint) {
    SetCode();
    const std::string movie = Movie("story", 2400, 24);
    m_points.Left("story", movie, 1000, 2400);
    ASSERT_TRUE(m_store.ResumePointOf("story").has_value());
    // Started again from the beginning (Stop) and left 5 s in.
    m_points.Left("story", movie, 120, 2400);
    EXPECT_FALSE(m_store.ResumePointOf("story").has_value());
}

// The switch is saved through the store only, yet IsOn and FrameToResume follow it at once, and
// the point at 600 survives the time the switch is off.
TEST_F(ResumePointsTest, TheParentsSwitchOffAppliesNoPointAndKeepsNone) {
    SetCode();
    const std::string movie = Movie("song", 1200);
    m_points.Left("song", movie, 600, 1200);
    store::ViewSettings settings = m_store.Settings();
    settings.resume = false;
    ASSERT_TRUE(m_store.SaveSettings(settings));
    EXPECT_FALSE(m_points.IsOn());
    EXPECT_FALSE(m_points.FrameToResume("song", movie).has_value());
    m_points.Left("song", movie, 800, 1200);
    EXPECT_EQ(m_store.ResumePointOf("song")->frame, 600) << "nothing kept while off";
    settings.resume = true;
    ASSERT_TRUE(m_store.SaveSettings(settings));
    EXPECT_EQ(m_points.FrameToResume("song", movie), std::optional<int>(600));
}

// The point was saved for a 1200-frame title. Files of 700 or 3000 frames, bytes that are no
// movie, and a missing file all yield no frame to resume.
TEST_F(ResumePointsTest, APointThatNoLongerFitsItsTitleIsNotUsed) {
    SetCode();
    ASSERT_TRUE(m_store.SaveResumePoint({"song", 600, 1200, m_now}));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"the title was replaced by a shorter one", Movie("song-short", 700)},
        {"the title was replaced by a longer one", Movie("song-long", 3000)},
        {"the file is no movie",
         [&] {
             const auto path = m_scratch.Path() / "text.swf";
             testsupport::WriteFile(path, "not a movie");
             return path.string();
         }()},
        {"the file is gone", (m_scratch.Path() / "gone.swf").string()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(m_points.FrameToResume("song", c.path).has_value()) << c.name;
    // A point saved by hand inside the first seconds is no point either.
    ASSERT_TRUE(m_store.SaveResumePoint({"song", 12, 1200, m_now}));
    // Frame 12 at 12 a second is 1 s in, so the 10-second threshold is applied when a point is
    // read, not only when it is saved.
    EXPECT_FALSE(m_points.FrameToResume("song", Movie("song", 1200)).has_value());
}

// Rows for other titles, including an empty name, give "song" no point, and saving "song" leaves
// them as they were.
TEST_F(ResumePointsTest, RowsOfTitlesNoLongerInTheCatalogueDoNoHarm) {
    SetCode();
    // Points of titles long gone from the catalogue, one with a name that is no file name.
    for (const char* gone : {"gone-title", "../../etc/passwd", "a'quote", ""})
        ASSERT_TRUE(m_store.SaveResumePoint({gone, 500, 1200, m_now})) << gone;
    const std::string movie = Movie("song", 1200);
    EXPECT_FALSE(m_points.FrameToResume("song", movie).has_value());
    m_points.Left("song", movie, 400, 1200);
    EXPECT_EQ(m_points.FrameToResume("song", movie), std::optional<int>(400));
    EXPECT_EQ(m_store.ResumePointOf("gone-title")->frame, 500) << "left alone";
}

}  // namespace
