// The time accounting and the rules at work, on a fake clock and a real
// "Parents.dat": what counts, midnight, clocks set forward and back, zones and
// daylight saving, suspend, warnings, the grace, time's up, bedtime, rest
// breaks, extra time, restarts. No real waiting: the tests move the clock and
// tick the keeper as its timer would.
#include "player/playtime/FakeClock.h"
#include "player/playtime/TimeKeeper.h"

#include "store/ParentsStore.h"
#include "tests/support/ParentsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using playtime::FakeClock;
using playtime::StartRefusal;
using playtime::TimeKeeper;
using playtime::TimeState;
using store::ParentsEventKind;

namespace {

// Monday 3 June 2024, 09:00, 8 hours east of UTC.
const QDate kMonday(2024, 6, 3);

// Each test starts at Monday 09:00 on a fake clock, with a store over the scratch folder and a
// keeper on both. Every StateChanged emission is appended to states, so a test can check the exact
// order of transitions.
class Keeper : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // The store is made first because the keeper is built on a reference to it.
    void Start() {
        store = std::make_unique<store::ParentsStore>(scratch.Path());
        keeper = std::make_unique<TimeKeeper>(clock, *store);
        QObject::connect(keeper.get(), &TimeKeeper::StateChanged,
                         [this](TimeState state) { states.push_back(state); });
    }
    // The keeper is destroyed before the store it refers to. Both are rebuilt over the same
    // scratch folder, so the new keeper can only know the day's use, rules and grants from the
    // file.
    void Restart() {
        keeper.reset();
        store.reset();
        states.clear();
        Start();
    }
    // The same rules on every weekday, saved as the corner saves them.
    void SetRules(const std::function<void(store::DayRules&)>& set) {
        // Default WeekRules, with each of the days edited by set. ReloadRules follows the save so
        // the keeper applies the new rules without a restart.
        store::WeekRules rules;
        for (store::DayRules& day : rules.days)
            set(day);
        ASSERT_TRUE(store->SaveRules(rules));
        keeper->ReloadRules();
    }
    // Time passes second by second, the keeper ticking as its timer would.
    void Pass(std::chrono::seconds span) {
        // One tick per simulated second, clock first, so each tick sees the second that has just
        // passed; 10min means 600 ticks.
        for (std::chrono::seconds done = 0s; done < span; done += 1s) {
            clock.Advance(1s);
            keeper->Tick();
        }
    }
    // Used reads the keeper's memory. SavedUsed saves first, so it reads what the file holds.
    std::int64_t Used() const { return keeper->Status().usedSeconds; }
    // Play time of a day as the file has it, after a save.
    std::int64_t SavedUsed(const QDate& day) {
        keeper->Save();
        return store->UsageOf(day).usedSeconds;
    }
    // The day's event log, filtered by kind.
    std::vector<store::ParentsEvent> Events(ParentsEventKind kind, const QDate& day = kMonday) {
        std::vector<store::ParentsEvent> found;
        for (const store::ParentsEvent& event : store->EventsOf(day))
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }

    testsupport::ScratchDir scratch;
    FakeClock clock{QDateTime(kMonday, QTime(9, 0))};
    std::unique_ptr<store::ParentsStore> store;
    std::unique_ptr<TimeKeeper> keeper;
    std::vector<TimeState> states;
};

// Steps run in order and each builds on the state the last one left. After every act, 60 s pass
// and the count must grow by exactly 60 or 0. A resume after a stop counts nothing because no
// title is left, and a title that started and ended at once counts nothing.
TEST_F(Keeper, OnlyPlayingInAVisibleWindowCounts) {
    struct Step {
        const char* name;
        std::function<void(TimeKeeper&)> act;
        bool counts;
    };
    const Step steps[] = {
        {"nothing shown", [](TimeKeeper&) {}, false},
        {"a title plays", [](TimeKeeper& k) { k.TitleStarted("两只老虎", "儿歌"); }, true},
        {"paused", [](TimeKeeper& k) { k.TitlePaused(); }, false},
        {"resumed", [](TimeKeeper& k) { k.TitleResumed(); }, true},
        {"window minimised", [](TimeKeeper& k) { k.WindowMinimised(); }, false},
        {"window shown again", [](TimeKeeper& k) { k.WindowShown(); }, true},
        {"hidden to the tray", [](TimeKeeper& k) { k.WindowHidden(); }, false},
        {"shown again", [](TimeKeeper& k) { k.WindowShown(); }, true},
        {"stopped", [](TimeKeeper& k) { k.TitleStopped(); }, false},
        {"resumed after a stop", [](TimeKeeper& k) { k.TitleResumed(); }, false},
        {"a cartoon page shown", [](TimeKeeper& k) { k.PageShown(); }, true},
        {"the page in a minimised window", [](TimeKeeper& k) { k.WindowMinimised(); }, false},
        {"the page shown again, with input",
         [](TimeKeeper& k) {
             k.WindowShown();
             k.UserInput();
         },
         true},
        {"the page hidden", [](TimeKeeper& k) { k.PageHidden(); }, false},
        {"a title that ended",
         [](TimeKeeper& k) {
             k.TitleStarted("龟兔赛跑", "故事");
             k.TitleEnded();
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*keeper);
        const std::int64_t before = Used();
        Pass(60s);
        EXPECT_EQ(Used() - before, step.counts ? 60 : 0);
    }
}

// Showing the page counts as input. The first 4 min count; after the input at 4 min only 5 of the
// next 10 count, giving 9 min. The second input adds the 2 min that follow, giving 11 min.
TEST_F(Keeper, APageCountsForFiveMinutesAfterTheLastInput) {
    keeper->PageShown();
    Pass(4min);
    keeper->UserInput();
    Pass(10min);
    EXPECT_EQ(Used(), 4 * 60 + 5 * 60);
    keeper->UserInput();
    Pass(2min);
    EXPECT_EQ(Used(), 11 * 60);
}

// With no rules, no StateChanged is ever emitted and any length may start, yet the 3 h still reach
// both the day's total and the title's seconds.
TEST_F(Keeper, WithoutRulesNothingChangesButTheTimeIsRecorded) {
    keeper->TitleStarted("两只老虎", "儿歌");
    Pass(3h);
    EXPECT_EQ(keeper->State(), TimeState::NoRules);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(keeper->MayStart(99999.0).allowed);
    EXPECT_EQ(SavedUsed(kMonday), 3 * 3600);
    EXPECT_EQ(store->TitlesPlayed(kMonday, kMonday).at(0).seconds, 3 * 3600);
}

// Budget 10 and grace 2. Warning5 starts at exactly 5 min left, after 5:00 of play; Warning1 comes
// at 9:00, InGrace at 10:00 and TimesUp at 12:00. The saved total is 720 s, so the grace is
// counted as play.
TEST_F(Keeper, TheTitlePlayingAtTheEndFinishesWithinTheGrace) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 2;
    });
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    keeper->TitleStarted("很长的故事", "故事");
    Pass(5min - 1s);
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    Pass(1s);
    EXPECT_EQ(keeper->State(), TimeState::Warning5);
    Pass(4min);
    EXPECT_EQ(keeper->State(), TimeState::Warning1);
    Pass(1min);
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    EXPECT_EQ(keeper->Status().end, playtime::EndReason::Budget);
    EXPECT_FALSE(keeper->MayStart(1.0).allowed) << "nothing new starts in the grace";
    Pass(2min - 1s);
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    Pass(1s);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
    EXPECT_EQ(states,
              (std::vector<TimeState>{TimeState::Counting, TimeState::Warning5, TimeState::Warning1,
                                      TimeState::InGrace, TimeState::TimesUp}))
        << "the rules set first";
    const playtime::StartDecision start = keeper->MayStart(1.0);
    EXPECT_FALSE(start.allowed);
    EXPECT_EQ(start.reason, StartRefusal::Time);
    EXPECT_EQ(SavedUsed(kMonday), 12 * 60) << "the grace is play time too";
}

// The grace does not run while the title is paused, even for 30 min. When the title ends the grace
// ends with it, before its 5 min are over.
TEST_F(Keeper, TheEndOfTheGraceComesEarlierWhenTheTitleEnds) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 5;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(10min);
    ASSERT_EQ(keeper->State(), TimeState::InGrace);
    keeper->TitlePaused();
    Pass(30min);
    EXPECT_EQ(keeper->State(), TimeState::InGrace) << "a pause keeps the title's grace";
    keeper->TitleResumed();
    Pass(1min);
    keeper->TitleEnded();
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
}

// With a grace of 0, time is up the moment the budget runs out. Later the page spends the 5
// granted minutes and goes straight to TimesUp, though the new rules give a grace of 5.
TEST_F(Keeper, NoGraceForAPageOrWhenTheGraceIsZero) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 0;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(10min);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
    keeper->GrantExtraMinutes(5);
    keeper->TitleStopped();
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 5;
    });
    keeper->PageShown();
    Pass(5min);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
}

// 7 of 10 min used leaves 180 s. A title of 180 s may start, 181 s may not, and an unknown length
// passes too. Refusing a start leaves the state as it was: Warning5, since 3 min are left.
TEST_F(Keeper, ATitleThatDoesNotFitIsNotStarted) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 3;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(7min);
    keeper->TitleEnded();
    EXPECT_TRUE(keeper->MayStart(180.0).allowed);
    EXPECT_TRUE(keeper->MayStart(std::nullopt).allowed) << "unknown: the grace, 3 minutes";
    const playtime::StartDecision tooLong = keeper->MayStart(181.0);
    EXPECT_FALSE(tooLong.allowed);
    EXPECT_EQ(tooLong.reason, StartRefusal::Time);
    EXPECT_EQ(keeper->State(), TimeState::Warning5) << "refusing starts nothing";
}

// The window is 07:00 to 09:30 and the clock is at 09:00, so a 29-minute title fits and a
// 31-minute one is refused for bedtime. At 09:30 the grace begins with end reason Bedtime, and 4
// min later the state is Bedtime.
TEST_F(Keeper, BedtimeFromTheStartAndWhenItComes) {
    SetRules([](store::DayRules& day) {
        day.windowOn = true;
        day.allowedFromMinute = 7 * 60;
        day.allowedToMinute = 9 * 60 + 30;
        day.graceMinutes = 4;
    });
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    EXPECT_EQ(keeper->MayStart(29 * 60.0).reason, StartRefusal::None);
    EXPECT_EQ(keeper->MayStart(31 * 60.0).reason, StartRefusal::Bedtime);
    keeper->TitleStarted("歌", "儿歌");
    Pass(30min);
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    EXPECT_EQ(keeper->Status().end, playtime::EndReason::Bedtime);
    Pass(4min);
    EXPECT_EQ(keeper->State(), TimeState::Bedtime);
    // A start in the evening: bedtime at once.
    keeper->TitleStopped();
    // 09:34 plus 11 h is 20:34, outside the window, so the new keeper starts in Bedtime.
    clock.Advance(11h);
    Restart();
    EXPECT_EQ(keeper->State(), TimeState::Bedtime);
    EXPECT_EQ(keeper->MayStart(1.0).reason, StartRefusal::Bedtime);
    // Idle overnight: the window opens in the morning.
    clock.Advance(12h);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::Counting);
}

// The budget and grace are gone at 09:12. Five extra minutes give exactly 300 s left: the 2 min of
// grace played beyond the budget are not taken from them.
TEST_F(Keeper, ExtraTimeFromTheEndScreensIsLoggedAndGivesItsMinutes) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 2;
        day.windowOn = true;
        day.allowedFromMinute = 7 * 60;
        day.allowedToMinute = 10 * 60;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(12min);
    ASSERT_EQ(keeper->State(), TimeState::TimesUp);
    keeper->GrantExtraMinutes(5);
    EXPECT_EQ(keeper->Status().secondsLeft, 5 * 60) << "the grace overrun is forgiven";
    EXPECT_EQ(keeper->State(), TimeState::Warning5);
    Pass(5min);
    keeper->TitleEnded();
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
    // Bedtime at 10:00: extra time holds it off.
    clock.Advance(43min);
    keeper->Tick();
    ASSERT_EQ(keeper->State(), TimeState::Bedtime);
    // Extra time also lifts bedtime. The rest of the day removes any limit, so the hour played
    // past 10:00 stays Counting.
    keeper->GrantExtraMinutes(15);
    EXPECT_EQ(keeper->Status().secondsLeft, 15 * 60);
    keeper->GrantRestOfDay();
    EXPECT_EQ(keeper->Status().secondsLeft, std::nullopt);
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    keeper->TitleStarted("歌", "儿歌");
    Pass(1h);
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    const auto extra = Events(ParentsEventKind::ExtraTime);
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(extra[0].amount, 5);
    EXPECT_EQ(extra[1].amount, 15);
    // Each grant is logged as one ExtraTime event: 5, 15, and kRestOfDayAmount for the rest of the
    // day.
    EXPECT_EQ(extra[2].amount, store::kRestOfDayAmount);
    // The grants stay with the day across a restart.
    Restart();
    EXPECT_EQ(keeper->State(), TimeState::Counting);
}

// Every 20 min of play brings a 5-minute rest; during it, starts are refused for Rest. The rest
// keeps counting down while the title is paused (300 s, then 180 s after 2 min) and ends by itself
// after 5 min. SkipRest logs the seconds that were left.
TEST_F(Keeper, ARestBreakPausesAndEndsAfterItsMinutes) {
    SetRules([](store::DayRules& day) {
        day.restOn = true;
        day.restEveryMinutes = 20;
        day.restMinutes = 5;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(20min - 1s);
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    Pass(1s);
    ASSERT_EQ(keeper->State(), TimeState::Resting);
    EXPECT_EQ(keeper->Status().restSecondsLeft, 5 * 60);
    EXPECT_EQ(keeper->MayStart(1.0).reason, StartRefusal::Rest);
    keeper->TitlePaused();  // what the window does on Resting
    Pass(2min);
    EXPECT_EQ(keeper->Status().restSecondsLeft, 3 * 60);
    Pass(3min);
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    keeper->TitleResumed();
    Pass(20min);
    EXPECT_EQ(keeper->State(), TimeState::Resting) << "a new run of 20 minutes";
    keeper->TitlePaused();
    keeper->SkipRest();
    EXPECT_EQ(keeper->State(), TimeState::Counting);
    ASSERT_EQ(Events(ParentsEventKind::RestSkipped).size(), 1u);
    EXPECT_EQ(Events(ParentsEventKind::RestSkipped)[0].amount, 5 * 60);
    EXPECT_EQ(states,
              (std::vector<TimeState>{TimeState::Counting, TimeState::Resting, TimeState::Counting,
                                      TimeState::Resting, TimeState::Counting}))
        << "the rules set first";
}

// A pause as long as the rest (5 min) restarts the 20-minute run, so 15 + 15 minutes bring no
// rest. A 4-minute pause does not, so 15 + 5 minutes do.
TEST_F(Keeper, ABreakAsLongAsTheRestStartsANewRunAShorterOneDoesNot) {
    SetRules([](store::DayRules& day) {
        day.restOn = true;
        day.restEveryMinutes = 20;
        day.restMinutes = 5;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(15min);
    keeper->TitlePaused();
    Pass(5min);
    keeper->TitleResumed();
    Pass(15min);
    EXPECT_EQ(keeper->State(), TimeState::Counting) << "the 5-minute break was a rest";
    keeper->TitlePaused();
    Pass(4min);
    keeper->TitleResumed();
    Pass(5min);
    EXPECT_EQ(keeper->State(), TimeState::Resting) << "15 + 5 minutes in a row";
    // A suspend counts as rest.
    keeper->TitlePaused();
    // A 10-minute suspend is longer than the 5-minute rest, so one tick after waking ends the
    // Resting state.
    clock.Suspend(10min);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::Counting);
}

// The restart makes the keeper start at 23:58. Of the 6 min, 2 are booked to Monday and 4 to
// Tuesday, for both the day and the title, and Tuesday's 10-minute budget is left at 6 min.
TEST_F(Keeper, MidnightWhilePlayingSplitsTheTimeAndOpensANewDay) {
    clock.SetLocal(QDateTime(kMonday, QTime(23, 58)));
    Restart();
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
    });
    keeper->TitleStarted("摇篮曲", "儿歌");
    Pass(6min);
    EXPECT_EQ(keeper->Today(), kMonday.addDays(1));
    EXPECT_EQ(SavedUsed(kMonday), 120);
    EXPECT_EQ(SavedUsed(kMonday.addDays(1)), 240);
    EXPECT_EQ(store->TitlesPlayed(kMonday, kMonday).at(0).seconds, 120);
    EXPECT_EQ(store->TitlesPlayed(kMonday.addDays(1), kMonday.addDays(1)).at(0).seconds, 240);
    EXPECT_EQ(keeper->Status().secondsLeft, 6 * 60) << "the new day's budget, less its minutes";
}

// Each jump gets its own folder, clock and store. The wall clock is moved after 600 s of play and
// 300 s more are played. A forward jump books the later time to the new date; a backward one keeps
// Monday. Every case keeps all 900 s and logs one ClockJump whose amount is the jump in seconds.
TEST_F(Keeper, AWallClockSetForwardOrBackNeitherAddsNorErasesTime) {
    struct Jump {
        const char* name;
        std::chrono::milliseconds by;
        QDate dayAfter;  // the day time is booked to after the jump
    };
    const Jump jumps[] = {
        {"5 minutes forward", 5min, kMonday},
        {"5 minutes back", -5min, kMonday},
        {"a day forward", 24h, kMonday.addDays(1)},
        {"a day back", -24h, kMonday},
        {"ten years forward", std::chrono::hours(24 * 3653), kMonday.addDays(3653)},
        {"ten years back", -std::chrono::hours(24 * 3653), kMonday},
    };
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.name);
        testsupport::ScratchDir folder;
        FakeClock wall{QDateTime(kMonday, QTime(9, 0))};
        store::ParentsStore parents(folder.Path());
        {
            TimeKeeper timeKeeper(wall, parents);
            timeKeeper.TitleStarted("歌", "儿歌");
            for (int i = 0; i < 600; ++i) {
                wall.Advance(1s);
                timeKeeper.Tick();
            }
            wall.JumpWall(jump.by);
            for (int i = 0; i < 300; ++i) {
                wall.Advance(1s);
                timeKeeper.Tick();
            }
            EXPECT_EQ(timeKeeper.Today(), jump.dayAfter);
        }
        const std::int64_t total =
            parents.UsageOf(kMonday).usedSeconds +
            (jump.dayAfter != kMonday ? parents.UsageOf(jump.dayAfter).usedSeconds : 0);
        EXPECT_EQ(total, 900) << "exactly the time played";
        EXPECT_GE(parents.UsageOf(kMonday).usedSeconds, 600) << "nothing erased";
        std::vector<store::ParentsEvent> logged = parents.EventsOf(kMonday);
        const auto later = parents.EventsOf(jump.dayAfter);
        if (jump.dayAfter != kMonday)
            logged.insert(logged.end(), later.begin(), later.end());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].kind, ParentsEventKind::ClockJump);
        EXPECT_EQ(logged[0].amount,
                  std::chrono::duration_cast<std::chrono::seconds>(jump.by).count());
    }
}

// A zone change, or daylight saving starting or ending, changes the offset without any play time
// passing. Each case plays 600 s, all on Monday, and logs one ZoneChange whose amount is the
// offset difference (+3600, +3600, −3600) and whose detail names the new zone.
TEST_F(Keeper, AnotherZoneOrDaylightSavingNeitherAddsNorErasesTime) {
    struct Change {
        const char* name;
        int fromOffset;
        const char* fromZone;
        int toOffset;
        const char* toZone;
        QTime at;  // local time of the change, before it
    };
    const Change changes[] = {
        {"to another zone", 8 * 3600, "CST", 9 * 3600, "JST", QTime(15, 0)},
        {"daylight saving begins", 3600, "CET", 7200, "CEST", QTime(1, 55)},
        {"daylight saving ends", 7200, "CEST", 3600, "CET", QTime(2, 55)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        testsupport::ScratchDir folder;
        FakeClock wall{QDateTime(kMonday, change.at), change.fromOffset, change.fromZone};
        store::ParentsStore parents(folder.Path());
        {
            TimeKeeper timeKeeper(wall, parents);
            timeKeeper.TitleStarted("歌", "儿歌");
            for (int i = 0; i < 300; ++i) {
                wall.Advance(1s);
                timeKeeper.Tick();
            }
            wall.SetZone(change.toOffset, change.toZone);
            for (int i = 0; i < 300; ++i) {
                wall.Advance(1s);
                timeKeeper.Tick();
            }
            EXPECT_EQ(timeKeeper.Today(), kMonday);
        }
        EXPECT_EQ(parents.UsageOf(kMonday).usedSeconds, 600);
        const auto logged = parents.EventsOf(kMonday);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].kind, ParentsEventKind::ZoneChange);
        EXPECT_EQ(logged[0].amount, change.toOffset - change.fromOffset);
        EXPECT_NE(logged[0].detail.find(change.toZone), std::string::npos) << logged[0].detail;
    }
}

// 20 of 30 min are used, then the date is set back two days before a restart. The keeper stays on
// Monday with 10 min left and logs DateSetBack with amount 2.
TEST_F(Keeper, ADateSetBackAtStartContinuesTheLaterDay) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 30;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(20min);
    keeper->TitleStopped();
    clock.JumpWall(-std::chrono::hours(24 * 2));
    Restart();
    EXPECT_EQ(keeper->Today(), kMonday);
    EXPECT_EQ(keeper->Status().secondsLeft, 10 * 60) << "no fresh budget";
    const auto logged = Events(ParentsEventKind::DateSetBack);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].amount, 2);
}

// The 2 h of suspend are not counted: 10 min plus the 1 min after it gives 11 min. No clock jump
// is logged.
TEST_F(Keeper, ASuspendCountsNothing) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 30;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(10min);
    clock.Suspend(2h);
    keeper->Tick();
    Pass(1min);
    EXPECT_EQ(Used(), 11 * 60);
    EXPECT_TRUE(Events(ParentsEventKind::ClockJump).empty()) << "a suspend is no clock change";
}

// Budget 10 and grace 1. At 9:20 there are 40 s left and the state is Warning1; a suspend keeps
// both the state and the 40 s. The grace also waits through a suspend and ends only after its own
// minute of play.
TEST_F(Keeper, ASuspendDuringAWarningKeepsItAndTheEndComesAfterThePlayLeft) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 1;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(9min + 20s);
    ASSERT_EQ(keeper->State(), TimeState::Warning1);
    clock.Suspend(3h);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::Warning1);
    EXPECT_EQ(keeper->Status().secondsLeft, 40);
    Pass(40s);
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    // Asleep in the grace: it waits, then time's up after its last minute.
    clock.Suspend(1h);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    Pass(1min);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
    clock.Suspend(1h);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::TimesUp) << "waking after the end";
}

// The window ends at 09:10, so at 09:06 it is Warning5. Waking at 09:36 is past the end, and the
// state goes straight to Bedtime with no grace, though the grace is 10 min.
TEST_F(Keeper, WakingIntoBedtimeGivesBedtimeWithoutAGrace) {
    SetRules([](store::DayRules& day) {
        day.windowOn = true;
        day.allowedFromMinute = 7 * 60;
        day.allowedToMinute = 9 * 60 + 10;
        day.graceMinutes = 10;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(6min);
    ASSERT_EQ(keeper->State(), TimeState::Warning5);
    clock.Suspend(30min);
    keeper->Tick();
    EXPECT_EQ(keeper->State(), TimeState::Bedtime);
}

// The 25 minutes come back from the file, so only 5 min are left and the state is Warning5 right
// away.
TEST_F(Keeper, ARestartGivesNoFreshBudget) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 30;
    });
    keeper->TitleStarted("歌", "儿歌");
    Pass(25min);
    Restart();
    EXPECT_EQ(keeper->Status().usedSeconds, 25 * 60);
    EXPECT_EQ(keeper->State(), TimeState::Warning5);
}

// The first title gets 60 s, then 30 s after the pause, so 90 s over 2 plays. The second gets its
// 45 s. The 10 s after the second start count for nothing, because the window is still minimised.
TEST_F(Keeper, ATitlesMinutesAreTheMinutesItReallyPlayed) {
    keeper->TitleStarted("两只老虎", "儿歌");
    Pass(60s);
    keeper->TitlePaused();
    Pass(30s);
    keeper->TitleResumed();
    Pass(30s);
    keeper->TitleStarted("龟兔赛跑", "故事");
    Pass(45s);
    keeper->WindowMinimised();
    Pass(45s);
    keeper->TitleStarted("两只老虎", "儿歌");
    Pass(10s);
    keeper->Save();
    const auto titles = store->TitlesPlayed(kMonday, kMonday);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].title, "两只老虎");
    EXPECT_EQ(titles[0].seconds, 90);
    EXPECT_EQ(titles[0].plays, 2);
    EXPECT_EQ(titles[1].title, "龟兔赛跑");
    EXPECT_EQ(titles[1].seconds, 45);
    EXPECT_EQ(titles[1].category, "故事");
}

// Ending and going round again stays the same play: 3 × 40 s + 20 s = 140 s in one play.
TEST_F(Keeper, ALoopingTitleIsOnePlayHoweverOftenItGoesRound) {
    keeper->TitleStarted("小星星", "儿歌");
    for (int round = 0; round < 3; ++round) {
        Pass(40s);
        keeper->TitleEnded();
        keeper->TitleWentRound();
    }
    Pass(20s);
    keeper->Save();
    const auto titles = store->TitlesPlayed(kMonday, kMonday);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].plays, 1);
    EXPECT_EQ(titles[0].seconds, 140) << "every round's seconds are the title's";
    EXPECT_EQ(titles[0].category, "儿歌");
    EXPECT_EQ(Used(), 140);
}

// At every second the file must be no more than 30 s behind the play time.
TEST_F(Keeper, PlayTimeReachesTheFileWithinThirtySeconds) {
    keeper->TitleStarted("歌", "儿歌");
    for (int second = 1; second <= 300; ++second) {
        clock.Advance(1s);
        keeper->Tick();
        ASSERT_GE(store->UsageOf(kMonday).usedSeconds, second - 30) << "at second " << second;
    }
}

// 20 min are already past the new 15-minute budget, so setting the rules goes straight to InGrace,
// and TimesUp follows 2 min later.
TEST_F(Keeper, RulesSetWhilePlayingTakeEffectAtOnce) {
    keeper->TitleStarted("歌", "儿歌");
    Pass(20min);
    EXPECT_EQ(keeper->State(), TimeState::NoRules);
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 15;
        day.graceMinutes = 2;
    });
    EXPECT_EQ(keeper->State(), TimeState::InGrace);
    Pass(2min);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
}

// The rules are saved while the folder can still be written. Keeper and store are destroyed before
// the folder is made read-only, and the new ones must still enforce the budget.
TEST_F(Keeper, RulesAreEnforcedFromMemoryInAReadOnlyFolder) {
    SetRules([](store::DayRules& day) {
        day.budgetOn = true;
        day.budgetMinutes = 10;
        day.graceMinutes = 0;
    });
    keeper.reset();
    store.reset();
    parentstest::ReadOnlyFolder readOnly(scratch.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "this file system will not make a folder read-only";
    Start();
    EXPECT_EQ(store->Health().saving, store::ParentsHealth::Saving::ReadOnlyFolder);
    keeper->TitleStarted("歌", "儿歌");
    Pass(10min);
    EXPECT_EQ(keeper->State(), TimeState::TimesUp);
}

// The keeper's own QTimer: stopped with no rules and nothing playing, 25 s for saves when playing
// without rules, and 1 s once rules apply. It stays running while paused, at 60 s or more.
TEST_F(Keeper, TheTimerTicksOnlyWhileSomethingCounts) {
    auto timer = keeper->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "no rules, nothing plays";
    keeper->TitleStarted("歌", "儿歌");
    EXPECT_EQ(timer->interval(), 25000) << "no rules: only the saves";
    SetRules([](store::DayRules& day) { day.budgetOn = true; });
    EXPECT_EQ(timer->interval(), 1000);
    keeper->TitlePaused();
    EXPECT_TRUE(timer->isActive()) << "rules: wake at midnight";
    EXPECT_GE(timer->interval(), 60 * 1000);
}

}  // namespace
