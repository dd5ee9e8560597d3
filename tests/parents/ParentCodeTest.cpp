// The parent's code: what is refused as no code at all (never counted), the
// hash that is kept instead of the digits, and the keypad's lock-out, which a
// restart does not end.
#include "tests/support/ParentsTestSupport.h"

#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using parentstest::At;
using store::CodeEntryProblem;
using store::CodeVerdict;
using store::ParentCode;
using store::ParentsStore;
using Outcome = CodeVerdict::Outcome;

namespace {

// One row of the entry table: a name for the failure trace, the text as typed, and the problem
// CheckCodeEntry is expected to give for it.
struct Entry {
    const char* name;
    std::string typed;
    CodeEntryProblem problem;
};

// Every kind of entry the keypad, the keyboard or a paste can bring.
std::vector<Entry> Entries() {
    // Accepted codes run from 4 to 8 ASCII digits, and "0000" shows that leading zeros are fine.
    // Full-width digits count as not digits. The NUL case is split into two literals so that "\0"
    // stays a lone NUL instead of being read as the octal escape "\034". The length 5 keeps the
    // bytes after it.
    return {
        {"nothing", "", CodeEntryProblem::Empty},
        {"letters", "abcd", CodeEntryProblem::NotDigits},
        {"digits and a letter", "12a4", CodeEntryProblem::NotDigits},
        {"pasted with a space", "1234 5", CodeEntryProblem::NotDigits},
        {"pasted with a line end", "123456\n", CodeEntryProblem::NotDigits},
        {"pasted with a leading space", " 1234", CodeEntryProblem::NotDigits},
        {"a sign", "-1234", CodeEntryProblem::NotDigits},
        {"a decimal point", "12.34", CodeEntryProblem::NotDigits},
        {"full-width digits", "１２３４", CodeEntryProblem::NotDigits},
        {"a NUL inside",
         std::string("12\0"
                     "34",
                     5),
         CodeEntryProblem::NotDigits},
        {"3 digits", "123", CodeEntryProblem::TooShort},
        {"9 digits", "123456789", CodeEntryProblem::TooLong},
        {"40 digits", std::string(40, '7'), CodeEntryProblem::TooLong},
        {"4 digits", "0000", CodeEntryProblem::None},
        {"8 digits", "98765432", CodeEntryProblem::None},
    };
}

// Fixture whose code is built over a store in its own scratch folder.
class Code : public ::testing::Test {
protected:
    // Rebuilds both objects from what is on disk, so a test can show that a value or a lock-out
    // outlived the objects that wrote it. code is reset before store, the reverse of their
    // construction, because code was built from *store.
    void Reopen() {
        code.reset();
        store.reset();
        store = std::make_unique<ParentsStore>(scratch.Path());
        code = std::make_unique<ParentCode>(*store);
    }

    // Declared first, so the folder exists before store is built from its path and is destroyed
    // only after both objects.
    testsupport::ScratchDir scratch;
    std::unique_ptr<ParentsStore> store = std::make_unique<ParentsStore>(scratch.Path());
    std::unique_ptr<ParentCode> code = std::make_unique<ParentCode>(*store);
};

// Runs the free check alone, with no store, over every entry in the table.
TEST(CodeEntry, EveryEntryGetsItsReason) {
    for (const Entry& entry : Entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(store::CheckCodeEntry(entry.typed), entry.problem);
    }
}

TEST_F(Code, ANewCodeIsRefusedWithTheReasonAndNothingStored) {
    for (const Entry& entry : Entries()) {
        if (entry.problem == CodeEntryProblem::None)
            continue;
        SCOPED_TRACE(entry.name);
        // The confirmation repeats the entry, so only the entry's own problem can be reported.
        EXPECT_EQ(code->Set(entry.typed, entry.typed), entry.problem);
        EXPECT_FALSE(code->IsSet());
    }
    EXPECT_EQ(code->Set("1234", "1243"), CodeEntryProblem::NotTheSame);
    // A valid five-digit confirmation that differs from a valid first entry is NotTheSame, not a
    // length problem.
    EXPECT_EQ(code->Set("1234", "12345"), CodeEntryProblem::NotTheSame);
    EXPECT_FALSE(code->IsSet());
    // No refusal may create Parents.dat, because the file is made only by a write.
    EXPECT_FALSE(store->OnDisk()) << "a refused code made the file";
}

TEST_F(Code, NoFileMeansNoCode) {
    EXPECT_FALSE(code->IsSet());
    // With no code set, Verify answers NoCode instead of comparing the entry.
    EXPECT_EQ(code->Verify("1234", At(2024, 6, 3)).outcome, Outcome::NoCode);
}

TEST_F(Code, OnlyItsSlowSaltedHashIsKept) {
    ASSERT_EQ(code->Set("20240603", "20240603"), CodeEntryProblem::None);
    // After Reopen, the checks below read the hash back from the file, not from memory.
    Reopen();
    EXPECT_TRUE(code->IsSet());
    const std::string hash = store->Code().hash;
    // rfind with position 0 can match only at the start, so the stored text must begin with the
    // argon2id prefix.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("20240603"), std::string::npos);
    EXPECT_EQ(code->Verify("20240603", At(2024, 6, 3)).outcome, Outcome::Accepted);
    // The same code set again is salted anew.
    ASSERT_EQ(code->Set("20240603", "20240603"), CodeEntryProblem::None);
    EXPECT_NE(store->Code().hash, hash);
}

TEST_F(Code, EntriesThatAreNoCodeAreRefusedAndNeverCounted) {
    ASSERT_EQ(code->Set("4321", "4321"), CodeEntryProblem::None);
    for (const Entry& entry : Entries()) {
        if (entry.problem == CodeEntryProblem::None)
            continue;
        SCOPED_TRACE(entry.name);
        const CodeVerdict verdict = code->Verify(entry.typed, At(2024, 6, 3));
        EXPECT_EQ(verdict.outcome, Outcome::Refused);
        EXPECT_EQ(verdict.problem, entry.problem);
        // triesLeft stays at 5 for every malformed entry, so none of them used a try.
        EXPECT_EQ(verdict.triesLeft, 5);
    }
    EXPECT_EQ(store->Code().wrongTries, 0);
    // Nothing is logged either: the day's event list stays empty.
    EXPECT_TRUE(store->EventsOf(QDate(2024, 6, 3)).empty());
}

TEST_F(Code, FiveWrongCodesLockTheKeypadForAMinuteThenTwoAndARestartKeepsIt) {
    ASSERT_EQ(code->Set("4321", "4321"), CodeEntryProblem::None);
    store::Moment now = At(2024, 6, 3, 10);
    for (int lockout = 1; lockout <= 2; ++lockout) {
        SCOPED_TRACE(lockout);
        for (int wrong = 1; wrong <= 5; ++wrong) {
            const CodeVerdict verdict = code->Verify("1111", now);
            EXPECT_EQ(verdict.outcome, Outcome::Wrong);
            // triesLeft counts down 4, 3, 2, 1 over the first four wrong codes. The fifth starts a
            // lock-out and reports 5 again, the tries the next round will have.
            EXPECT_EQ(verdict.triesLeft, wrong == 5 ? 5 : 5 - wrong);
            if (wrong == 5) {
                // The lock length doubles with each lock-out: 60 s for the first and 120 s for the
                // second.
                EXPECT_EQ(verdict.lockedUntil, now.utc.addSecs(60 * lockout));
            }
        }
        // Reopening before the next check means the lock must come back from the file.
        Reopen();
        // Locked: even the right code is not looked at.
        const CodeVerdict locked = code->Verify("4321", now);
        EXPECT_EQ(locked.outcome, Outcome::LockedOut);
        EXPECT_EQ(locked.lockedUntil, now.utc.addSecs(60 * lockout));
        // One second before its end, the lock still reports the same end. At the end itself,
        // LockedUntil gives an invalid time, so the end is exclusive.
        EXPECT_EQ(code->LockedUntil(now.utc.addSecs(60 * lockout - 1)),
                  now.utc.addSecs(60 * lockout));
        // Moves the clock exactly to the lock's end, so the next round starts unlocked.
        now.utc = now.utc.addSecs(60 * lockout);
        EXPECT_FALSE(code->LockedUntil(now.utc).isValid());
    }
    EXPECT_EQ(code->Verify("4321", now).outcome, Outcome::Accepted);
    // The right code clears the doubling.
    for (int wrong = 1; wrong <= 5; ++wrong)
        code->Verify("1111", now);
    // After the accepted code, five wrong tries lock for 60 s again, not 240 s.
    EXPECT_EQ(code->LockedUntil(now.utc), now.utc.addSecs(60));
    int wrongLogged = 0;
    int lockouts = 0;
    for (const store::ParentsEvent& event : store->EventsOf(now.day)) {
        wrongLogged += event.kind == store::ParentsEventKind::WrongCode;
        lockouts += event.kind == store::ParentsEventKind::CodeLockedOut;
    }
    // There are 15 WrongCode events, from 3 rounds of 5, and 3 CodeLockedOut events, one per
    // round. All fall under now.day because only now.utc moved, by 3 minutes in all.
    EXPECT_EQ(wrongLogged, 15);
    EXPECT_EQ(lockouts, 3);
}

TEST_F(Code, AClockSetBackDoesNotLengthenALockOut) {
    ASSERT_EQ(code->Set("4321", "4321"), CodeEntryProblem::None);
    const store::Moment now = At(2024, 6, 3, 10);
    for (int wrong = 1; wrong <= 5; ++wrong)
        code->Verify("1111", now);
    const QDateTime yearBefore = now.utc.addYears(-1);
    // The stored end lies a year and a minute after the given time. LockedUntil answers the given
    // time plus 60 s instead, so a clock set back still waits only the lock's length.
    EXPECT_EQ(code->LockedUntil(yearBefore), yearBefore.addSecs(60));
}

TEST_F(Code, ChangingNeedsTheCurrentCode) {
    ASSERT_EQ(code->Set("4321", "4321"), CodeEntryProblem::None);
    const store::Moment now = At(2024, 6, 3, 10);
    // A wrong current code is answered like a wrong Verify.
    EXPECT_EQ(code->Change("1111", "5555", "5555", now).outcome, Outcome::Wrong);
    const CodeVerdict mismatch = code->Change("4321", "5555", "5556", now);
    EXPECT_EQ(mismatch.outcome, Outcome::Accepted);
    // The current code was right, so the outcome is Accepted, but the two new entries differ, so
    // the problem is NotTheSame. The next line shows that the old code still stands.
    EXPECT_EQ(mismatch.problem, CodeEntryProblem::NotTheSame);
    EXPECT_EQ(code->Verify("4321", now).outcome, Outcome::Accepted);
    const CodeVerdict changed = code->Change("4321", "55556666", "55556666", now);
    EXPECT_EQ(changed.outcome, Outcome::Accepted);
    EXPECT_EQ(changed.problem, CodeEntryProblem::None);
    // After the change, the old code is counted as a wrong try.
    EXPECT_EQ(code->Verify("4321", now).outcome, Outcome::Wrong);
    EXPECT_EQ(code->Verify("55556666", now).outcome, Outcome::Accepted);
}

}  // namespace
