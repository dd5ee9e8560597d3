// Two real processes: one killed (SIGKILL) while playing loses at most 30 s and
// gives no fresh budget; a second start that reached the store while the first
// runs writes nothing to the folder.
#include "player/playtime/FakeClock.h"
#include "player/playtime/TimeKeeper.h"
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// This is the day PlayChild's fake clock plays on, so its usage is stored under this date.
const QDate kMonday(2024, 6, 3);

QString Folder(const testsupport::ScratchDir& scratch) {
    return QString::fromStdString(scratch.Path().string());
}

// Every day gets a 60-minute budget, so a fresh TimeKeeper should report 3600 s minus whatever the
// killed player managed to save.
TEST(KilledWhilePlaying, LosesAtMostThirtySecondsAndGivesNoFreshBudget) {
    testsupport::ScratchDir scratch;
    {
        store::ParentsStore parents(scratch.Path());
        store::WeekRules rules;
        for (store::DayRules& day : rules.days) {
            day.budgetOn = true;
            day.budgetMinutes = 60;
        }
        ASSERT_TRUE(parents.SaveRules(rules));
    }
    QProcess player;
    player.start(PLAYTIME_CHILD, {Folder(scratch), "play"});
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return player.canReadLine(); }, std::chrono::seconds(60)))
        << player.readAllStandardError().toStdString();
    // The player has ticked 600 fake seconds and now blocks on its input while still holding the
    // store.
    EXPECT_EQ(player.readLine().trimmed(), "played 600");

    QProcess second;
    second.start(PLAYTIME_CHILD, {Folder(scratch), "second"});
    // While the first player runs, the second start must report that saving is refused because the
    // store is in use.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed(),
              QByteArray("saving ") +
                  QByteArray::number(static_cast<int>(store::ParentsHealth::Saving::InUse)));

    player.kill();
    ASSERT_TRUE(player.waitForFinished(30000));
    EXPECT_EQ(player.exitStatus(), QProcess::CrashExit);

    store::ParentsStore parents(scratch.Path());
    // Health back at its default shows the dead player's lock no longer blocks a new store.
    EXPECT_EQ(parents.Health(), store::ParentsHealth()) << "the lock of the dead one is stale";
    const std::int64_t used = parents.UsageOf(kMonday).usedSeconds;
    // At most 30 of the 600 played seconds may be lost, so at least 570 must be saved.
    EXPECT_GE(used, 600 - 30);
    EXPECT_LE(used, 600) << "the second start's minute never reached the file";
    playtime::FakeClock clock(QDateTime(kMonday, QTime(9, 30)));
    playtime::TimeKeeper keeper(clock, parents);
    EXPECT_EQ(keeper.Status().secondsLeft, 3600 - used);
}

}  // namespace
