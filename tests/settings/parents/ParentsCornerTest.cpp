// The parents' corner as a parent meets it: the keypad on first use, what it
// refuses, the lock-out after five wrong codes (kept across windows, ended by
// the clock), the rules' page writing to "Parents.dat", and the store's health.
#include "settings/parents/CodeGate.h"
#include "settings/parents/Keypad.h"
#include "settings/parents/ParentUnlock.h"
#include "settings/parents/ParentsCorner.h"
#include "settings/parents/TimePage.h"

#include "platform/Format.h"
#include "platform/Gbk.h"
#include "player/playtime/FakeClock.h"
#include "res/Strings.h"
#include "store/ParentCode.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Turns a GBK string from the resources into a QString, so it can be compared with widget text.
QString Q(const char* gbk) {
    return platform::GbkToQString(gbk);
}

class ParentsCornerTest : public ::testing::Test {
protected:
    // The fake clock starts at a fixed local time, so the lock-out's minute passes only when the
    // test calls Advance.
    ParentsCornerTest() : clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0))) {}

    // Each call opens a new store over the same folder, as a new start of the program would, so
    // anything it shows must have come from the file.
    std::unique_ptr<store::ParentsStore> OpenStore() {
        return std::make_unique<store::ParentsStore>(folder.Path() / "Lalora");
    }
    // Reads the fake clock on every call and pairs its UTC time with its local date.
    parents::NowSource Now() {
        return [this] {
            const playtime::WallTime wall = clock.Wall();
            return store::Moment{wall.Utc(), wall.LocalDate()};
        };
    }
    std::unique_ptr<parents::ParentsCorner> OpenCorner(store::ParentsStore& store) {
        auto corner = std::make_unique<parents::ParentsCorner>(store, Now(), nullptr);
        // Delete-on-close is turned off because the unique_ptr owns the window. Qt deleting the
        // window on close would free it a second time.
        corner->setAttribute(Qt::WA_DeleteOnClose, false);
        corner->show();
        return corner;
    }
    // The keypad the parent sees (the 密码 page holds another, out of sight).
    static parents::Keypad* PadOf(QWidget* window) {
        // Two keypads share the name "keypad". The one returned is the first visible relative to
        // the window, or nullptr if none is visible.
        for (parents::Keypad* pad : window->findChildren<parents::Keypad*>("keypad")) {
            if (pad->isVisibleTo(window))
                return pad;
        }
        return nullptr;
    }
    static QString Prompt(parents::Keypad* pad) {
        return pad->findChild<QLabel*>("keypadPrompt")->text();
    }
    static QString Message(parents::Keypad* pad) {
        return pad->findChild<QLabel*>("keypadMessage")->text();
    }
    // Types on the keyboard, then Enter.
    static void Type(parents::Keypad* pad, const char* keys) {
        // Sends each character as a key event, then Return submits the entry.
        QTest::keyClicks(pad, keys);
        QTest::keyClick(pad, Qt::Key_Return);
    }
    // Presses the on-screen keys, found by their accessible names.
    static void Press(parents::Keypad* pad, const std::string& digits) {
        for (char digit : digits) {
            // digit - '0' turns a character such as '7' into the number 7 for the format.
            // findChild matches objectName, so each key button must carry this formatted string as
            // its object name.
            const QString name = Q(platform::Format(res::kKeypadDigitFormat, digit - '0').c_str());
            pad->findChild<QAbstractButton*>(name)->click();
        }
        // After the digits, the OK button submits, just as Return does in Type.
        pad->findChild<QAbstractButton*>(Q(res::kKeypadOk))->click();
    }

    testsupport::ScratchDir folder;
    playtime::FakeClock clock;
};

TEST_F(ParentsCornerTest, FirstUseSetsTheCodeTypedTwiceAndOpensThePages) {
    auto store = OpenStore();
    auto corner = OpenCorner(*store);
    EXPECT_EQ(corner->windowTitle(), Q(res::kMenuParents));
    parents::Keypad* pad = PadOf(corner.get());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(Prompt(pad), Q(res::kCodeNewFirst));

    // Two entries that differ start again.
    Type(pad, "1357");
    EXPECT_EQ(Prompt(pad), Q(res::kCodeNewAgain));
    Type(pad, "1358");
    // A second entry that differs shows a message, returns to the first prompt, and leaves the
    // corner closed.
    EXPECT_EQ(Message(pad), Q(res::kCodeNotTheSame));
    EXPECT_EQ(Prompt(pad), Q(res::kCodeNewFirst));
    EXPECT_FALSE(corner->IsOpen());

    // The keyboard the first time, the on-screen keys the second.
    Type(pad, "1357");
    // Both input paths feed the same entry, so typing once and pressing once still counts as
    // entering the code twice.
    Press(pad, "1357");
    EXPECT_TRUE(corner->IsOpen());
    EXPECT_TRUE(store::ParentCode(*store).IsSet());
    EXPECT_EQ(corner->Pages()->tabText(0), Q(res::kPageTime));
    // The corner has five tabs, and the time page is the first of them.
    EXPECT_EQ(corner->Pages()->count(), 5);

    // Kept in the file: a new store asks for the code, and the code opens it.
    corner.reset();
    store = OpenStore();
    corner = OpenCorner(*store);
    pad = PadOf(corner.get());
    // The new store reads the saved code from the file, so the keypad asks for the existing code
    // instead of a new one.
    EXPECT_EQ(Prompt(pad), Q(res::kCodeAsk));
    Type(pad, "1357");
    EXPECT_TRUE(corner->IsOpen());
}

TEST_F(ParentsCornerTest, EntriesThatAreNoCodeAreRefusedWithAWordAndNotCounted) {
    auto store = OpenStore();
    ASSERT_EQ(store::ParentCode(*store).Set("2468", "2468"), store::CodeEntryProblem::None);
    auto corner = OpenCorner(*store);
    parents::Keypad* pad = PadOf(corner.get());
    // Each case gives its keys, the message expected, and the digits left. Letters are refused,
    // leaving 0 digits. A carriage return after "123" submits three digits as too short. A ninth
    // digit is refused, leaving 8. The accepted "2468" shows that four digits are enough.
    const struct {
        const char* keys;
        const char* message;
        int typed;  // digits left on the keypad
    } cases[] = {
        {"ab", res::kCodeOnlyDigits, 0},
        {"123\r", res::kCodeTooShort, 3},
        {"123456789", res::kCodeTooLong, 8},
    };
    for (const auto& c : cases) {
        // The keypad is cleared before each case, so digits from the previous case do not add up.
        pad->findChild<QAbstractButton*>(Q(res::kKeypadClear))->click();
        QTest::keyClicks(pad, c.keys);
        EXPECT_EQ(Message(pad), Q(c.message)) << c.keys;
        EXPECT_EQ(pad->TypedCount(), c.typed) << c.keys;
    }
    // None of the refused entries counts as a wrong code.
    EXPECT_EQ(store->Code().wrongTries, 0);
    EXPECT_FALSE(corner->IsOpen());
}

TEST_F(ParentsCornerTest, FiveWrongCodesLockTheKeypadForAMinuteAcrossWindows) {
    auto store = OpenStore();
    ASSERT_EQ(store::ParentCode(*store).Set("2468", "2468"), store::CodeEntryProblem::None);
    auto corner = OpenCorner(*store);
    parents::Keypad* pad = PadOf(corner.get());
    for (int i = 0; i < 4; ++i)
        Type(pad, "1111");
    // After four wrong codes, the message carries 1, the one try left of the five.
    EXPECT_EQ(Message(pad), Q(platform::Format(res::kCodeWrongFormat, 1).c_str()));
    Type(pad, "1111");
    EXPECT_TRUE(pad->IsLocked());
    // The fifth wrong code locks the keypad, and the message shows a minute as "1:00".
    EXPECT_EQ(Message(pad), Q(platform::Format(res::kCodeLockedFormat, "1:00").c_str()));
    // The right code now does nothing: the keys take nothing.
    Type(pad, "2468");
    EXPECT_FALSE(corner->IsOpen());
    EXPECT_FALSE(pad->findChild<QAbstractButton*>(Q(res::kKeypadOk))->isEnabled());

    // Another window (and another start of the program) finds it locked.
    corner.reset();
    store = OpenStore();
    corner = OpenCorner(*store);
    pad = PadOf(corner.get());
    // The lock is kept in the file, so a new store and window start locked.
    EXPECT_TRUE(pad->IsLocked());

    // A minute later the keypad opens and the right code works.
    clock.Advance(61s);
    QSignalSpy ended(pad, &parents::Keypad::LockEnded);
    // Once the clock has moved past the minute, the test gives the keypad up to five seconds to
    // notice and unlock.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !pad->IsLocked(); }, 5s));
    Type(pad, "2468");
    EXPECT_TRUE(corner->IsOpen());
}

TEST_F(ParentsCornerTest, TheTimePageSavesEachEditToTheStore) {
    auto store = OpenStore();
    ASSERT_EQ(store::ParentCode(*store).Set("2468", "2468"), store::CodeEntryProblem::None);
    auto corner = OpenCorner(*store);
    Type(PadOf(corner.get()), "2468");
    ASSERT_TRUE(corner->IsOpen());
    auto* page = corner->findChild<parents::TimePage*>();
    ASSERT_NE(page, nullptr);
    QSignalSpy saved(corner.get(), &parents::ParentsCorner::RulesSaved);
    // Wednesday is shown, so the following edits apply to that day only.
    page->ShowWeekday(Qt::Wednesday);
    page->findChild<QCheckBox*>(Q(res::kRuleBudget))->click();
    page->findChild<QSpinBox*>(Q(res::kRuleBudget))->setValue(30);
    page->findChild<QCheckBox*>(Q(res::kRuleRest))->click();
    // Each of the three edits emits RulesSaved once.
    EXPECT_EQ(saved.count(), 3);

    // A store opened fresh reads these rules, which shows that every edit reached the file.
    const store::WeekRules rules = OpenStore()->Rules();
    EXPECT_TRUE(rules.Of(Qt::Wednesday).budgetOn);
    EXPECT_EQ(rules.Of(Qt::Wednesday).budgetMinutes, 30);
    EXPECT_TRUE(rules.Of(Qt::Wednesday).restOn);
    EXPECT_FALSE(rules.Of(Qt::Tuesday).HasAnyRule());

    // This button copies the shown day's rules to every day. Sunday then matches Wednesday.
    page->findChild<QAbstractButton*>("rulesToAllDays")->click();
    EXPECT_EQ(OpenStore()->Rules().Of(Qt::Sunday), rules.Of(Qt::Wednesday));
}

TEST_F(ParentsCornerTest, TheCornerTellsTheParentWhatBecameOfTheFile) {
    // A file that is not ours, and no good copy of it.
    std::filesystem::create_directories(folder.Path() / "Lalora");
    // The store's file is filled with 4096 'x' bytes and has no backup beside it. The store still
    // opens, and the corner reports that no copy was found.
    testsupport::WriteFile(folder.Path() / "Lalora" / store::ParentsStore::kFileName,
                           std::string(4096, 'x'));
    auto store = OpenStore();
    auto corner = OpenCorner(*store);
    auto* health = corner->findChild<QLabel*>("parentsHealth");
    EXPECT_TRUE(health->isVisible());
    EXPECT_EQ(health->text(), Q(res::kHealthNoCopy));

    // All well: nothing is said.
    testsupport::ScratchDir fresh;
    // A store in an empty folder has nothing to report, so the health label stays hidden.
    store::ParentsStore fine(fresh.Path());
    auto quiet = std::make_unique<parents::ParentsCorner>(fine, Now(), nullptr);
    quiet->show();
    EXPECT_FALSE(quiet->findChild<QLabel*>("parentsHealth")->isVisible());
}

}  // namespace

// The lock button's window: after the code, a heading says what the choices
// are for, above them.
TEST_F(ParentsCornerTest, TheUnlockChoicesStandUnderAHeading) {
    struct Case {
        bool resting;
        const char* heading;
        const char* firstChoice;
    };
    // When not resting, the first choice is the button for the first amount in the list, 5
    // minutes.
    const std::string fiveMore = platform::Format(res::kExtraMinutesFormat, 5);
    for (const Case& c : {Case{false, res::kExtraTimeHeading, fiveMore.c_str()},
                          Case{true, res::kSkipRestHeading, res::kSkipRest}}) {
        SCOPED_TRACE(c.resting ? "resting" : "time is up");
        auto store = OpenStore();
        ASSERT_EQ(store::ParentCode(*store).Set("2468", "2468"), store::CodeEntryProblem::None);
        parents::ParentUnlock unlock(*store, Now(), {5, 15, 30}, c.resting);
        QLabel* heading = nullptr;
        QAbstractButton* first = nullptr;
        // Ask blocks until a choice is made. This lambda therefore runs from the event loop Ask
        // starts: it types the code, waits for the heading, checks it, and clicks the first
        // choice, which ends Ask.
        QTimer::singleShot(0, [&] {
            Type(PadOf(&unlock), "2468");
            ASSERT_TRUE(testsupport::WaitFor(
                [&] {
                    heading = unlock.findChild<QLabel*>("choicesHeading");
                    return heading && heading->isVisible();
                },
                5s));
            first = unlock.findChild<QAbstractButton*>(Q(c.firstChoice));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(heading->text(), Q(c.heading));
            // The heading's bottom edge must lie above the first choice's top edge.
            EXPECT_LT(heading->geometry().bottom(), first->geometry().top());
            first->click();
        });
        EXPECT_NE(unlock.Ask().kind, parents::ParentGrant::Kind::None);
        // Because ASSERTs inside the lambda only leave the lambda, this check confirms here that
        // the heading was found.
        ASSERT_NE(heading, nullptr);
    }
}
