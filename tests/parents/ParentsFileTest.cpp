// What becomes of a "Parents.dat" that cannot be used as it is: damaged, cut
// short, empty, written with another key, in a folder that takes no writes,
// removed, held by another instance, made by a newer version. Nothing is ever
// overwritten or deleted, and the health tells the corner what happened.
#include "tests/support/ParentsTestSupport.h"

#include "store/Connection.h"
#include "store/ParentsSql.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using parentstest::At;
using store::ParentsHealth;
using store::ParentsStore;

namespace {

// Every day gets the same budget switched on, so the contents of a loaded file can be told apart
// by the minutes alone.
store::WeekRules RulesWithBudget(int minutes) {
    store::WeekRules rules;
    for (store::DayRules& day : rules.days) {
        day.budgetOn = true;
        day.budgetMinutes = minutes;
    }
    return rules;
}

// A folder with a good "Parents.dat" holding a budget of `minutes` and its good
// copy (made by a second open, as every open refreshes it).
void MakeGoodFile(const std::filesystem::path& folder, int minutes) {
    { ParentsStore(folder).SaveRules(RulesWithBudget(minutes)); }
    { ParentsStore reopened(folder); }
}

// The name a file damaged at `at` is set aside as: the local time of the machine.
std::string AsideName(const store::Moment& at, const char* more = "") {
    // Formats the local time as yyyyMMdd-HHmmss after the prefix. `more` adds a suffix such as
    // "-2", which is used when the plain name is already taken.
    return "Parents.dat.damaged-" + at.utc.toLocalTime().toString("yyyyMMdd-HHmmss").toStdString() +
           more;
}

// Drops the lock file from a folder listing, so before-and-after comparisons of the folder's names
// ignore it.
std::vector<std::string> WithoutLock(std::vector<std::string> names) {
    std::erase(names, "Parents.lock");
    return names;
}

TEST(ParentsFile, ABrokenFileIsSetAsideAndTheLastGoodCopyUsed) {
    // Each broken-file kind from the support table is made from the bytes of a good file.
    for (const parentstest::BrokenFile& broken : parentstest::BrokenFiles()) {
        SCOPED_TRACE(broken.name);
        testsupport::ScratchDir scratch;
        const std::filesystem::path file = scratch.Path() / "Parents.dat";
        MakeGoodFile(scratch.Path(), 30);
        // The copy holds 30 minutes; the file moved on to 50 before it broke.
        { ParentsStore(scratch.Path()).SaveRules(RulesWithBudget(50)); }
        // The good bytes are copied out under another name and removed again once read, so the
        // folder ends up holding only the store's own files.
        std::filesystem::copy_file(file, scratch.Path() / "good-bytes");
        const std::string bad = broken.make(parentstest::Bytes(scratch.Path() / "good-bytes"));
        std::filesystem::remove(scratch.Path() / "good-bytes");
        // Parents.dat now holds the broken bytes, while Parents.dat.good still holds the 30-minute
        // rules.
        testsupport::WriteFile(file, bad);

        // The given moment names the set-aside file and dates the logged event.
        ParentsStore store(scratch.Path(), At(2024, 6, 3, 7, 30));
        EXPECT_EQ(store.Health().file, ParentsHealth::File::RestoredFromCopy);
        EXPECT_EQ(store.Health().saving, ParentsHealth::Saving::ToFile);
        // The 50-minute rules are lost with the broken file; only what the copy held comes back.
        EXPECT_EQ(store.Rules(), RulesWithBudget(30)) << "the copy's rules";
        const std::filesystem::path aside = store.Health().setAsideAs;
        EXPECT_EQ(aside.filename(), AsideName(At(2024, 6, 3, 7, 30)));
        EXPECT_EQ(parentstest::Bytes(aside), bad) << "the damaged file is kept as it was";
        const auto events = store.EventsOf(QDate(2024, 6, 3));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, store::ParentsEventKind::StoreRestored);
        // The amount is 1 when a copy was restored; the test without a copy expects 0.
        EXPECT_EQ(events[0].amount, 1);
        EXPECT_EQ(events[0].detail, AsideName(At(2024, 6, 3, 7, 30)));
        EXPECT_TRUE(store.OnDisk());
        // After a restore, the store writes to Parents.dat again as usual.
        EXPECT_TRUE(store.SaveRules(RulesWithBudget(40)));
    }
}

TEST(ParentsFile, ABrokenFileWithoutACopyMeansNoRulesUntilTheParentSetsThem) {
    for (const parentstest::BrokenFile& broken : parentstest::BrokenFiles()) {
        SCOPED_TRACE(broken.name);
        testsupport::ScratchDir scratch;
        MakeGoodFile(scratch.Path(), 30);
        // With the copy removed, there is nothing to fall back on.
        std::filesystem::remove(scratch.Path() / "Parents.dat.good");
        const std::string bad = broken.make(parentstest::Bytes(scratch.Path() / "Parents.dat"));
        testsupport::WriteFile(scratch.Path() / "Parents.dat", bad);
        {
            ParentsStore store(scratch.Path(), At(2024, 6, 3, 7, 30));
            EXPECT_EQ(store.Health().file, ParentsHealth::File::DamagedWithoutCopy);
            // Rules and code both start empty, so nothing is enforced and no code is asked for
            // until the parent sets them again.
            EXPECT_FALSE(store.Rules().HasAnyRule());
            EXPECT_TRUE(store.Code().hash.empty());
            EXPECT_EQ(parentstest::Bytes(store.Health().setAsideAs), bad);
            // The day's first event carries amount 0, the value for no copy.
            EXPECT_EQ(store.EventsOf(QDate(2024, 6, 3)).at(0).amount, 0);
            EXPECT_TRUE(store.SaveRules(RulesWithBudget(20)));
        }
        ParentsStore reopened(scratch.Path());
        // The first write made a fresh file, so a later open finds nothing wrong.
        EXPECT_EQ(reopened.Health(), ParentsHealth());
        EXPECT_EQ(reopened.Rules(), RulesWithBudget(20));
        // The set-aside file is still there after the new file was written.
        EXPECT_EQ(parentstest::Bytes(scratch.Path() / AsideName(At(2024, 6, 3, 7, 30))), bad);
    }
}

TEST(ParentsFile, ADamagedCopyIsNoRescue) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    // An empty Parents.dat counts as damaged.
    testsupport::WriteFile(scratch.Path() / "Parents.dat", "");
    testsupport::WriteFile(scratch.Path() / "Parents.dat.good", "not a database either");
    ParentsStore store(scratch.Path(), At(2024, 6, 3, 7, 30));
    // A copy that is not a database is treated as no copy at all.
    EXPECT_EQ(store.Health().file, ParentsHealth::File::DamagedWithoutCopy);
    EXPECT_FALSE(store.Rules().HasAnyRule());
    // Both are kept aside as they were: the file first, then the copy that was
    // tried in its place.
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / AsideName(At(2024, 6, 3, 7, 30))), "");
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / AsideName(At(2024, 6, 3, 7, 30), "-2")),
              "not a database either");
}

TEST(ParentsFile, SetAsideNeverOverwritesAnEarlierDamagedFile) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    for (const char* bad : {"first", "second"}) {
        testsupport::WriteFile(scratch.Path() / "Parents.dat", bad);
        // Both opens use the same moment, so both want the same set-aside name.
        ParentsStore store(scratch.Path(), At(2024, 6, 3, 7, 30));
        // The copy stays good, so each open restores from it.
        EXPECT_EQ(store.Health().file, ParentsHealth::File::RestoredFromCopy);
    }
    // The plain name keeps the first damaged file, and the second one gets "-2" instead of
    // replacing it.
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / AsideName(At(2024, 6, 3, 7, 30))), "first");
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / AsideName(At(2024, 6, 3, 7, 30), "-2")),
              "second");
}

TEST(ParentsFile, ARemovedFileMeansNoCodeAndTheCopyIsNotBroughtBack) {
    testsupport::ScratchDir scratch;
    {
        ParentsStore store(scratch.Path());
        store::CodeRecord code;
        code.hash = "forgotten";
        // The code record needs only a hash here, and it is stored as given.
        store.SaveCode(code);
    }
    { ParentsStore reopened(scratch.Path()); }
    std::filesystem::remove(scratch.Path() / "Parents.dat");
    ParentsStore store(scratch.Path());
    // A missing file with a copy beside it is read as removed, not damaged. The copy is not used,
    // so the code is gone.
    EXPECT_EQ(store.Health().file, ParentsHealth::File::Removed);
    EXPECT_TRUE(store.Code().hash.empty());
    // Opening alone does not write a new file.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "Parents.dat"));
}

TEST(ParentsFile, AReadOnlyFolderKeepsTheRulesInMemoryAndWritesNothing) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    const auto namesBefore = WithoutLock(parentstest::Names(scratch.Path()));
    const std::string bytesBefore = parentstest::Bytes(scratch.Path() / "Parents.dat");
    {
        // Makes the folder read-only for this scope. Some file systems cannot do this, and the
        // test then skips.
        parentstest::ReadOnlyFolder readOnly(scratch.Path());
        if (!readOnly.Works())
            GTEST_SKIP() << "this file system will not make a folder read-only";
        ParentsStore store(scratch.Path());
        EXPECT_EQ(store.Health().saving, ParentsHealth::Saving::ReadOnlyFolder);
        EXPECT_EQ(store.Health().file, ParentsHealth::File::Fine);
        EXPECT_EQ(store.Rules(), RulesWithBudget(30)) << "the rules are enforced";
        // OnDisk is false: the store does not write to the file it read from.
        EXPECT_FALSE(store.OnDisk());
        // The saves report success because the values are kept in memory for this run.
        EXPECT_TRUE(store.SaveRules(RulesWithBudget(60)));
        EXPECT_TRUE(store.SaveUsage({{QDate(2024, 6, 3), 100}}, {}, QDate(2024, 6, 3)));
        EXPECT_EQ(store.Rules(), RulesWithBudget(60)) << "kept in memory";
        EXPECT_EQ(store.UsageOf(QDate(2024, 6, 3)).usedSeconds, 100);
    }
    // After the scope, the folder lists the same names and the file holds the same bytes as
    // before.
    EXPECT_EQ(WithoutLock(parentstest::Names(scratch.Path())), namesBefore);
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / "Parents.dat"), bytesBefore);
}

TEST(ParentsFile, AReadOnlyFolderWithoutAFileRunsFromMemory) {
    testsupport::ScratchDir scratch;
    parentstest::ReadOnlyFolder readOnly(scratch.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "this file system will not make a folder read-only";
    // Covers an existing empty folder and a subfolder that cannot be made inside it.
    for (const std::filesystem::path& folder : {scratch.Path(), scratch.Path() / "missing"}) {
        SCOPED_TRACE(folder.string());
        ParentsStore store(folder);
        EXPECT_TRUE(store.SaveRules(RulesWithBudget(60)));
        EXPECT_EQ(store.Health().saving, ParentsHealth::Saving::ReadOnlyFolder);
        EXPECT_EQ(store.Rules(), RulesWithBudget(60));
    }
    // Neither case left anything in the folder.
    EXPECT_TRUE(parentstest::Names(scratch.Path()).empty());
}

TEST(ParentsFile, ADamagedFileInAReadOnlyFolderIsLeftAndTheCopyRead) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    // "damaged" replaces the file, while the good copy stays.
    testsupport::WriteFile(scratch.Path() / "Parents.dat", "damaged");
    parentstest::ReadOnlyFolder readOnly(scratch.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "this file system will not make a folder read-only";
    ParentsStore store(scratch.Path());
    // The copy is read even though the damaged file cannot be set aside.
    EXPECT_EQ(store.Health().file, ParentsHealth::File::RestoredFromCopy);
    EXPECT_EQ(store.Health().saving, ParentsHealth::Saving::ReadOnlyFolder);
    EXPECT_EQ(store.Rules(), RulesWithBudget(30));
    // Nothing in the folder can be renamed, so the damaged file stays in place, unchanged.
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / "Parents.dat"), "damaged");
}

TEST(ParentsFile, ASecondStoreOnTheSameFolderWritesNothing) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    ParentsStore first(scratch.Path());
    // The first store holds the folder and opens with the default health.
    ASSERT_EQ(first.Health(), ParentsHealth());
    {
        ParentsStore second(scratch.Path());
        // The second store reads the file but, finding the folder held, keeps its changes in
        // memory.
        EXPECT_EQ(second.Health().saving, ParentsHealth::Saving::InUse);
        EXPECT_EQ(second.Rules(), RulesWithBudget(30));
        EXPECT_TRUE(second.SaveRules(RulesWithBudget(90)));
        EXPECT_TRUE(second.SaveUsage({{QDate(2024, 6, 3), 500}}, {}, QDate(2024, 6, 3)));
    }
    // The first store sees neither the second's rules nor its usage.
    EXPECT_EQ(first.Rules(), RulesWithBudget(30));
    EXPECT_EQ(first.UsageOf(QDate(2024, 6, 3)).usedSeconds, 0);
}

TEST(ParentsFile, AFileOfANewerVersionIsReadAndNeverWritten) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    {
        auto db =
            store::Connection::OpenFile(scratch.Path() / "Parents.dat", parents_sql::kKey, false);
        // Raises the file's schema version above any the store knows.
        ASSERT_TRUE(db->RunScript("PRAGMA user_version = 99"));
    }
    const std::string before = parentstest::Bytes(scratch.Path() / "Parents.dat");
    {
        ParentsStore store(scratch.Path());
        // The store reads the rules but marks saving as NewerFile.
        EXPECT_EQ(store.Health().saving, ParentsHealth::Saving::NewerFile);
        EXPECT_EQ(store.Rules(), RulesWithBudget(30));
        // The save's result is not checked; only the file's bytes matter here.
        store.SaveRules(RulesWithBudget(45));
    }
    // The bytes are identical, so the save never reached the file.
    EXPECT_EQ(parentstest::Bytes(scratch.Path() / "Parents.dat"), before);
}

TEST(ParentsFile, EveryOpenThatPassedTheCheckRefreshesTheCopy) {
    testsupport::ScratchDir scratch;
    MakeGoodFile(scratch.Path(), 30);
    { ParentsStore(scratch.Path()).SaveRules(RulesWithBudget(70)); }
    { ParentsStore reopened(scratch.Path()); }
    // After the reopen, the copy holds the 70-minute rules. Putting the copy in place of the file
    // shows this.
    std::filesystem::remove(scratch.Path() / "Parents.dat");
    std::filesystem::copy_file(scratch.Path() / "Parents.dat.good", scratch.Path() / "Parents.dat");
    ParentsStore fromCopy(scratch.Path());
    EXPECT_EQ(fromCopy.Rules(), RulesWithBudget(70));
}

}  // namespace
