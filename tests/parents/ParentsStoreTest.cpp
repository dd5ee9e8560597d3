// "Parents.dat" read and written through the store: made on the first write
// only, every kind of record kept across a reopen, the corner's queries, the
// pruning of old days, a schema brought forward with its data.
#include "tests/support/ParentsTestSupport.h"

#include "store/Connection.h"
#include "store/ParentsSql.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using parentstest::At;
using store::ParentsStore;

namespace {

// Monday has every rule set and Saturday only a 120-minute budget; the other days stay at their
// defaults. All values lie within the ranges the refusal test checks.
store::WeekRules SomeRules() {
    store::WeekRules rules;
    store::DayRules& monday = rules.Of(Qt::Monday);
    monday.budgetOn = true;
    monday.budgetMinutes = 45;
    monday.windowOn = true;
    // Times are minutes from midnight: 480 is 8:00 and 1170 is 19:30.
    monday.allowedFromMinute = 8 * 60;
    monday.allowedToMinute = 19 * 60 + 30;
    monday.graceMinutes = 3;
    monday.restOn = true;
    monday.restEveryMinutes = 25;
    monday.restMinutes = 4;
    monday.warningSound = false;
    rules.Of(Qt::Saturday).budgetOn = true;
    rules.Of(Qt::Saturday).budgetMinutes = 120;
    return rules;
}

TEST(ParentsStore, ReadingMakesNothingAndGivesTheDefaults) {
    testsupport::ScratchDir scratch;
    // The folder does not exist yet, and reads must not make it.
    const std::filesystem::path folder = scratch.Path() / "Lalora";
    ParentsStore store(folder);
    EXPECT_EQ(store.Rules(), store::WeekRules());
    EXPECT_FALSE(store.Rules().HasAnyRule());
    EXPECT_TRUE(store.Code().hash.empty());
    EXPECT_EQ(store.Settings(), store::ViewSettings());
    // The default cache cap is 2 GiB: 2 * 1024^3 = 2147483648 bytes.
    EXPECT_EQ(store.Settings().cacheCapBytes, 2LL * 1024 * 1024 * 1024);
    EXPECT_EQ(store.UsageOf(QDate(2024, 6, 3)).usedSeconds, 0);
    EXPECT_FALSE(store.LastDaySeen().isValid());
    EXPECT_TRUE(store.TitlesPlayed(QDate(2024, 6, 1), QDate(2024, 6, 7)).empty());
    EXPECT_FALSE(store.ResumePointOf("t").has_value());
    EXPECT_EQ(store.Health(), store::ParentsHealth());
    // Without a file, nothing is on disk and the health is the default.
    EXPECT_FALSE(store.OnDisk());
    EXPECT_FALSE(std::filesystem::exists(folder)) << "a read made the folder";
}

TEST(ParentsStore, TheFirstWriteMakesTheFileItsFolderAndItsGoodCopy) {
    testsupport::ScratchDir scratch;
    // The first save makes two levels of missing folders.
    const std::filesystem::path folder = scratch.Path() / "data" / "Lalora";
    {
        ParentsStore store(folder);
        ASSERT_TRUE(store.SaveRules(SomeRules()));
        EXPECT_TRUE(store.OnDisk());
        EXPECT_EQ(store.FilePath(), folder / "Parents.dat");
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "Parents.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Parents.dat.good"));
    ParentsStore reopened(folder);
    EXPECT_EQ(reopened.Rules(), SomeRules());
    EXPECT_EQ(reopened.Health(), store::ParentsHealth());
    // The key reads it; no readable text of the rules stands in it.
    EXPECT_EQ(parentstest::Bytes(folder / "Parents.dat").find("rules"), std::string::npos);
}

TEST(ParentsStore, KeepsEveryKindOfRecordAcrossAReopen) {
    testsupport::ScratchDir scratch;
    const QDate monday(2024, 6, 3);
    // The fields in order are hash, wrongTries 2, lockouts 1 and lockedUntil, as the reads below
    // compare them.
    store::CodeRecord code{"$argon2id$v=19$stand-in", 2, 1, At(2024, 6, 3, 9).utc};
    store::ViewSettings settings{false, true, 200LL * 1024 * 1024};
    // Monday's grants: 900 extra seconds, the rest of the day, and an open-until time.
    store::DayUsage grants;
    grants.day = monday;
    grants.extraSeconds = 900;
    grants.restOfDay = true;
    grants.openUntil = At(2024, 6, 3, 20, 15).utc;
    {
        ParentsStore store(scratch.Path());
        ASSERT_TRUE(store.SaveRules(SomeRules()));
        ASSERT_TRUE(store.SaveCode(code));
        ASSERT_TRUE(store.SaveSettings(settings));
        // Each usage entry pairs a day with seconds. Each play gives day, title, category,
        // seconds, play count and time. The last argument is recorded as the last day seen.
        ASSERT_TRUE(store.SaveUsage(
            {{monday, 600}, {monday.addDays(1), 30}},
            {{monday, "小兔子乖乖", "儿歌", 200, 2, At(2024, 6, 3, 10).utc}}, monday.addDays(1)));
        // A second save for Monday adds to the first: 600 + 15 = 615.
        ASSERT_TRUE(store.SaveUsage({{monday, 15}}, {}, monday.addDays(1)));
        ASSERT_TRUE(store.SaveGrants(grants));
        ASSERT_TRUE(store.Log({At(2024, 6, 3, 18), store::ParentsEventKind::ExtraTime, 15, {}}));
        ASSERT_TRUE(store.SaveResumePoint({"小兔子乖乖", 120, 600, At(2024, 6, 3, 10, 5).utc}));
    }
    ParentsStore store(scratch.Path());
    EXPECT_EQ(store.Rules(), SomeRules());
    const store::CodeRecord readCode = store.Code();
    EXPECT_EQ(readCode.hash, code.hash);
    EXPECT_EQ(readCode.wrongTries, 2);
    EXPECT_EQ(readCode.lockouts, 1);
    EXPECT_EQ(readCode.lockedUntil, code.lockedUntil);
    EXPECT_EQ(store.Settings(), settings);
    store::DayUsage expected = grants;
    // The grants and the summed seconds come back together as one day's record.
    expected.usedSeconds = 615;
    EXPECT_EQ(store.UsageOf(monday), expected);
    EXPECT_EQ(store.UsageOf(monday.addDays(1)).usedSeconds, 30);
    // LastDaySeen is the day passed with the latest SaveUsage.
    EXPECT_EQ(store.LastDaySeen(), monday.addDays(1));
    const auto events = store.EventsOf(monday);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, store::ParentsEventKind::ExtraTime);
    EXPECT_EQ(events[0].amount, 15);
    EXPECT_EQ(events[0].at.utc, At(2024, 6, 3, 18).utc);
    const auto point = store.ResumePointOf("小兔子乖乖");
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(point->frame, 120);
    EXPECT_EQ(point->totalFrames, 600);
    EXPECT_EQ(point->savedAt, At(2024, 6, 3, 10, 5).utc);
    // Forgetting reports success, and the point is then gone.
    EXPECT_TRUE(store.ForgetResumePoint("小兔子乖乖"));
    EXPECT_FALSE(store.ResumePointOf("小兔子乖乖").has_value());
}

TEST(ParentsStore, RulesOutOfRangeAreRefusedAndNothingChanges) {
    struct Case {
        const char* name;
        // Spoils one field of one day's rules.
        std::function<void(store::DayRules&)> spoil;
        store::RulesProblem problem;
    };
    // Each pair of cases brackets a range. Budget runs from 10 to 240. The window must end after
    // its start and no later than 1440. Grace runs from 0 to 15, rest every 10 to 60, and rest
    // length 1 to 15.
    const Case cases[] = {
        {"budget of 9 minutes", [](auto& d) { d.budgetMinutes = 9; }, store::RulesProblem::Budget},
        {"budget of 241 minutes", [](auto& d) { d.budgetMinutes = 241; },
         store::RulesProblem::Budget},
        {"window closing before it opens",
         [](auto& d) {
             d.allowedFromMinute = 600;
             d.allowedToMinute = 540;
         },
         store::RulesProblem::Window},
        {"window closing after midnight", [](auto& d) { d.allowedToMinute = 1441; },
         store::RulesProblem::Window},
        {"grace of 16 minutes", [](auto& d) { d.graceMinutes = 16; }, store::RulesProblem::Grace},
        {"negative grace", [](auto& d) { d.graceMinutes = -1; }, store::RulesProblem::Grace},
        {"rest every 9 minutes", [](auto& d) { d.restEveryMinutes = 9; },
         store::RulesProblem::RestEvery},
        {"rest every 61 minutes", [](auto& d) { d.restEveryMinutes = 61; },
         store::RulesProblem::RestEvery},
        {"rest of 0 minutes", [](auto& d) { d.restMinutes = 0; }, store::RulesProblem::RestLength},
        {"rest of 16 minutes", [](auto& d) { d.restMinutes = 16; },
         store::RulesProblem::RestLength},
    };
    testsupport::ScratchDir scratch;
    ParentsStore store(scratch.Path());
    ASSERT_TRUE(store.SaveRules(SomeRules()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::WeekRules rules = SomeRules();
        // Wednesday is spoiled, a day that SomeRules leaves at its defaults.
        c.spoil(rules.Of(Qt::Wednesday));
        EXPECT_EQ(rules.Problem(), c.problem);
        // A refused save leaves the stored rules as they were.
        EXPECT_FALSE(store.SaveRules(rules));
        EXPECT_EQ(store.Rules(), SomeRules());
    }
    store::WeekRules edges;
    // Fields run in SomeRules' order: budgetOn, budgetMinutes, windowOn, from, to, grace, restOn,
    // restEvery, restMinutes, warningSound. Sunday takes every upper bound and the full day, 0 to
    // 1440.
    edges.Of(Qt::Sunday) = {true, 10, true, 0, 1440, 15, true, 60, 15, true};
    // Monday takes the lower bounds and a one-minute window, from 1439 to 1440.
    edges.Of(Qt::Monday) = {true, 240, true, 1439, 1440, 0, true, 10, 1, false};
    EXPECT_TRUE(store.SaveRules(edges));
    EXPECT_EQ(store.Rules(), edges);
}

TEST(ParentsStore, TheChartGetsOneRecordForEachDay) {
    testsupport::ScratchDir scratch;
    ParentsStore store(scratch.Path());
    const QDate today(2024, 6, 14);
    ASSERT_TRUE(store.SaveUsage({{today, 1200}, {today.addDays(-3), 60}, {today.addDays(-20), 5}},
                                {}, today));
    // The range is inclusive, so 13 days back through today gives 14 records. Days without usage
    // are filled with 0, and the day 20 back is left out.
    const auto days = store.UsageBetween(today.addDays(-13), today);
    ASSERT_EQ(days.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days[i].day, today.addDays(i - 13));
        // Index 13 is today and index 10 is three days back.
        EXPECT_EQ(days[i].usedSeconds, i == 13 ? 1200 : i == 10 ? 60 : 0);
    }
}

TEST(ParentsStore, TitlesOfTheWeekMostPlayedFirstEvenWhenTheCatalogueLostThem) {
    testsupport::ScratchDir scratch;
    ParentsStore store(scratch.Path());
    const QDate monday(2024, 6, 3);
    // Plays from Monday to Wednesday count. The Sunday before lies outside the week asked for.
    ASSERT_TRUE(store.SaveUsage(
        {},
        {
            {monday, "两只老虎", "儿歌", 120, 1, At(2024, 6, 3, 9).utc},
            {monday, "龟兔赛跑", "故事", 300, 2, At(2024, 6, 3, 10).utc},
            {monday.addDays(2), "两只老虎", "儿歌精选", 400, 3, At(2024, 6, 5, 16).utc},
            {monday.addDays(-1), "上周的歌", "儿歌", 999, 9, At(2024, 6, 2, 9).utc},
            // A name the catalogue never had, with bytes no text would hold.
            {monday.addDays(1), std::string("\x81\x30'; DROP TABLE rules; --", 28), "", 10, 1,
             At(2024, 6, 4, 9).utc},
        },
        monday.addDays(2)));
    // Plays are summed per title over the range and sorted by seconds, most first.
    const auto titles = store.TitlesPlayed(monday, monday.addDays(6));
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].title, "两只老虎");
    EXPECT_EQ(titles[0].category, "儿歌精选") << "the category of the latest play";
    // 120 + 400 = 520 seconds and 1 + 3 = 4 plays.
    EXPECT_EQ(titles[0].seconds, 520);
    EXPECT_EQ(titles[0].plays, 4);
    EXPECT_EQ(titles[0].lastPlayed, At(2024, 6, 5, 16).utc);
    EXPECT_EQ(titles[1].title, "龟兔赛跑");
    // The title comes back byte for byte, quote and all.
    EXPECT_EQ(titles[2].title, std::string("\x81\x30'; DROP TABLE rules; --", 28));
    EXPECT_EQ(titles[2].seconds, 10);
    EXPECT_TRUE(store.SaveRules(SomeRules())) << "the rules table is still there";
}

TEST(ParentsStore, PruningKeepsNinetyDaysAndNeverTheLatestNinetyWithRecords) {
    testsupport::ScratchDir scratch;
    ParentsStore store(scratch.Path());
    const QDate today(2024, 6, 30);
    // Each of the 120 days gets 60 s of usage, one play and one event.
    for (int back = 0; back < 120; ++back) {
        const QDate day = today.addDays(-back);
        const store::Moment at{day.startOfDay(Qt::UTC).addSecs(3600), day};
        ASSERT_TRUE(store.SaveUsage({{day, 60}}, {{day, "t", "c", 60, 1, at.utc}}, today));
        ASSERT_TRUE(store.Log({at, store::ParentsEventKind::ClockJump, 1, {}}));
    }
    // A clock set ten years ahead prunes nothing of the latest 90 days.
    ASSERT_TRUE(store.Prune(today.addYears(10)));
    // Days 0 to 89 back are the latest 90 with records, so they stay; the day 90 back is gone.
    EXPECT_EQ(store.UsageOf(today.addDays(-89)).usedSeconds, 60);
    EXPECT_EQ(store.UsageOf(today.addDays(-90)).usedSeconds, 0);
    // The plays of "t" over the 90 remaining days sum to 90.
    EXPECT_EQ(store.TitlesPlayed(today.addDays(-200), today)[0].plays, 90);
    // Pruning against the real today keeps the same 90 days.
    ASSERT_TRUE(store.Prune(today));
    EXPECT_EQ(store.UsageOf(today.addDays(-90)).usedSeconds, 0);
    EXPECT_EQ(store.TitlesPlayed(today.addDays(-200), today)[0].plays, 90);
    EXPECT_EQ(store.EventsOf(today.addDays(-89)).size(), 1u);
    EXPECT_EQ(store.EventsOf(today.addDays(-90)).size(), 0u);
    // Events follow the same cut: the day 89 back is kept, while 90 and 119 back are gone.
    EXPECT_EQ(store.EventsOf(today.addDays(-119)).size(), 0u);
}

TEST(ParentsStore, AFileOfTheFirstVersionIsBroughtForwardWithItsData) {
    testsupport::ScratchDir scratch;
    const std::filesystem::path file = scratch.Path() / "Parents.dat";
    {
        // Builds a file at schema version 1 by hand with the store's key, running only the first
        // schema step.
        auto db = store::Connection::OpenFile(file, parents_sql::kKey, true);
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->RunScript(parents_sql::SchemaSteps()[0]));
        // Raw rows in the version-1 layout: the rule row the test then reads as Monday's 30-minute
        // budget, a code hash in state, one day's usage and one event.
        ASSERT_TRUE(db->RunScript(
            "INSERT INTO rules VALUES (1, 1, 30, 0, 420, 1200, 5, 1, 20, 5, 1);"
            "INSERT INTO state VALUES ('code_hash', 'kept-hash');"
            "INSERT INTO day_usage VALUES (2460465, 1234, 0, 0, 0);"
            "INSERT INTO events (day, at, kind, amount, detail) VALUES (2460465, 1, 4, 2, '');"));
        // user_version reads 1, the version the next open must bring forward.
        ASSERT_EQ(db->QueryInteger(parents_sql::kUserVersion), 1);
    }
    {
        ParentsStore store(scratch.Path());
        // Bringing the schema forward is not reported as a problem in the health.
        EXPECT_EQ(store.Health(), store::ParentsHealth());
        EXPECT_TRUE(store.Rules().Of(Qt::Monday).budgetOn);
        EXPECT_EQ(store.Rules().Of(Qt::Monday).budgetMinutes, 30);
        EXPECT_EQ(store.Code().hash, "kept-hash");
        EXPECT_EQ(store.UsageOf(QDate::fromJulianDay(2460465)).usedSeconds, 1234);
        EXPECT_EQ(store.EventsOf(QDate::fromJulianDay(2460465)).size(), 1u);
        const QDate day = QDate::fromJulianDay(2460465);
        // A play can be saved on the brought-forward file and read back.
        ASSERT_TRUE(store.SaveUsage({}, {{day, "t", "c", 5, 1, At(2024, 6, 3).utc}}, day));
        EXPECT_EQ(store.TitlesPlayed(day, day).size(), 1u);
    }
    auto db = store::Connection::OpenFile(file, parents_sql::kKey, false);
    // After the store is closed, the file carries the current schema version.
    EXPECT_EQ(db->QueryInteger(parents_sql::kUserVersion), parents_sql::CurrentVersion());
}

}  // namespace
