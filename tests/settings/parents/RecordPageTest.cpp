// The record page over a seeded "Parents.dat": the 14 days' bars and today's
// highlight, the budget line, the week's titles in order, the top ten, the
// event log in words, and "还没有记录" where there is nothing to show.
#include "ViewTestSupport.h"

#include "platform/Gbk.h"
#include "settings/parents/RecordPage.h"
#include "tests/support/ParentsTestSupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using parents::RecordPage;
using parentstest::At;

namespace {

// Sunday 15 December 2024; its week began on Monday the 9th.
const store::Moment kNow = At(2024, 12, 15, 18, 30);

// Literals here are GBK, as everywhere in the program.
QString U(const char* gbk) {
    // Turns a GBK literal into a QString for comparison with widget text.
    return platform::GbkToQString(gbk);
}

// Returns the GBK bytes unchanged, since the store keeps titles and categories in GBK.
std::string G(const char* gbk) {
    return gbk;
}

// Last-played time is 17:00 plus seconds % 60 minutes. So 660 seconds gives 17:00 and 90 seconds
// gives 17:30.
store::TitlePlayDelta Play(int day, const char* title, const char* category, int seconds,
                           int plays) {
    return {QDate(2024, 12, day),
            G(title),
            G(category),
            seconds,
            plays,
            At(2024, 12, day, 17, seconds % 60).utc};
}

// Day i of the 14 (0: 2 December) played (i + 1) * 5 minutes; a day before
// them played too, and must not show.
void SeedDays(store::ParentsStore& store) {
    // The 1st, with 7777 seconds, lies before the 14 days and must stay out of the chart.
    std::vector<store::UsedDelta> used{{QDate(2024, 12, 1), 7777}};
    for (int i = 0; i < RecordPage::kDaysShown; ++i)
        used.push_back({QDate(2024, 12, 2).addDays(i), (i + 1) * 300});
    ASSERT_TRUE(store.SaveUsage(used, {}, kNow.day));
}

void SeedWeek(store::ParentsStore& store) {
    // The week runs from Monday the 9th to Sunday the 15th, so the entry on the 8th is left out.
    // Rows for one title on different days add up: for example, 300 + 660 seconds gives 16 minutes
    // over 3 plays.
    const std::vector<store::TitlePlayDelta> titles = {
        Play(8, "上周的歌", "儿歌", 9000, 9),  // the week before: not shown
        Play(10, "小星星", "儿歌", 300, 2),   Play(11, "两只老虎", "儿歌", 1500, 5),
        Play(12, "龟兔赛跑", "故事", 900, 3), Play(15, "小星星", "儿歌", 660, 1),
        Play(13, "认识颜色", "知识", 120, 1), Play(14, "数一数", "知识", 60, 1),
        Play(14, "拔萝卜", "故事", 420, 2),   Play(9, "小燕子", "儿歌", 240, 1),
        Play(9, "找朋友", "儿歌", 180, 1),    Play(10, "三只小猪", "故事", 660, 2),
        Play(11, "丑小鸭", "故事", 30, 1),    Play(12, "春天在哪里", "儿歌", 90, 1),
    };
    ASSERT_TRUE(store.SaveUsage({}, titles, kNow.day));
}

QChart* ChartOf(RecordPage& page, const char* name) {
    auto* view = page.findChild<QChartView*>(name);
    return view ? view->chart() : nullptr;
}

// Returns the chart's first series of the given type, or nullptr if there is none.
template <typename Series>
Series* FirstOf(QChart* chart) {
    for (QAbstractSeries* series : chart->series())
        if (auto* wanted = qobject_cast<Series*>(series))
            return wanted;
    return nullptr;
}

// Checks whether the named stack is currently showing its label with the "nothing recorded" text.
bool ShowsNothing(RecordPage& page, const char* stack) {
    auto* widget = page.findChild<QStackedWidget*>(stack);
    auto* label = widget ? qobject_cast<QLabel*>(widget->currentWidget()) : nullptr;
    return label && label->text() == U("还没有记录");
}

}  // namespace

TEST(RecordPage, DaysChartHasFourteenBarsWithTheMinutesAndTodayHighlighted) {
    viewtest::DataHome home;
    SeedDays(home.Store());
    // Budgets of 90 minutes for Saturday and 45 minutes for Sunday give the chart weekend level
    // lines to draw.
    store::WeekRules rules;
    rules.Of(Qt::Saturday).budgetOn = true;
    rules.Of(Qt::Saturday).budgetMinutes = 90;
    rules.Of(Qt::Sunday).budgetOn = true;
    rules.Of(Qt::Sunday).budgetMinutes = 45;
    ASSERT_TRUE(home.Store().SaveRules(rules));

    RecordPage page(home.Store(), [] { return kNow; });
    EXPECT_FALSE(ShowsNothing(page, "recordDaysStack"));
    QChart* chart = ChartOf(page, "recordDays");
    ASSERT_TRUE(chart);
    auto* bars = FirstOf<QBarSeries>(chart);
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->count(), 1);
    QBarSet* played = bars->barSets().front();
    ASSERT_EQ(played->count(), RecordPage::kDaysShown);
    for (int i = 0; i < RecordPage::kDaysShown; ++i) {
        EXPECT_DOUBLE_EQ(played->at(i), (i + 1) * 5.0) << "day " << i;
        // Only the last bar, today, is selected, and the highlight is drawn as a selection.
        EXPECT_EQ(played->isBarSelected(i), i == RecordPage::kDaysShown - 1) << "day " << i;
    }
    // The selected colour must differ from the normal one, or the highlight would not show.
    EXPECT_NE(played->selectedColor(), played->color());

    auto* days = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).front());
    ASSERT_TRUE(days);
    // Each category label is the day and the weekday, joined by a <br> break.
    EXPECT_EQ(days->at(0), U("2日<br>周一"));
    EXPECT_EQ(days->at(13), U("15日<br>周日"));
    EXPECT_EQ(days->titleText(), U("12月2日 至 12月15日"));

    // Saturdays and Sundays carry their budget as a level line over their bars.
    std::vector<QPointF> budget;
    for (QAbstractSeries* series : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            for (const QPointF& point : line->points())
                budget.push_back(point);
    // Each weekend day gets a two-point line, one point at each end of its bar. The 7th sits at
    // index 5, since the 2nd is index 0, and the 15th sits at index 13.
    ASSERT_EQ(budget.size(), 8u);  // 7–8 and 14–15 December, two ends each
    EXPECT_NEAR(budget.front().x(), 5, 0.5);
    EXPECT_EQ(budget.front().y(), 90);
    EXPECT_NEAR(budget.back().x(), 13, 0.5);
    EXPECT_EQ(budget.back().y(), 45);
}

TEST(RecordPage, WeekTableListsThisWeeksTitlesMostMinutesFirstAndTheTopTenAsBars) {
    viewtest::DataHome home;
    SeedDays(home.Store());
    SeedWeek(home.Store());
    ASSERT_TRUE(
        home.Store().Log({At(2024, 12, 14, 19, 0), store::ParentsEventKind::ExtraTime, 15, ""}));
    ASSERT_TRUE(
        home.Store().Log({At(2024, 12, 15, 10, 0), store::ParentsEventKind::RestSkipped, 240, ""}));
    RecordPage page(home.Store(), [] { return kNow; });
    viewtest::ShowAndShoot(page, "record", 1500);

    auto* table = page.findChild<QTableWidget*>("recordWeek");
    ASSERT_TRUE(table);
    // Rows are sorted by stored seconds, and minutes are rounded with halves going up. So 120 s
    // and 90 s both show as "2" but keep that order, and 60 s and 30 s both show as "1".
    const std::vector<std::vector<const char*>> expected = {
        {"两只老虎", "儿歌", "25", "5"},  {"小星星", "儿歌", "16", "3"},
        {"龟兔赛跑", "故事", "15", "3"},  {"三只小猪", "故事", "11", "2"},
        {"拔萝卜", "故事", "7", "2"},     {"小燕子", "儿歌", "4", "1"},
        {"找朋友", "儿歌", "3", "1"},     {"认识颜色", "知识", "2", "1"},
        {"春天在哪里", "儿歌", "2", "1"}, {"数一数", "知识", "1", "1"},
        {"丑小鸭", "故事", "1", "1"},
    };
    ASSERT_EQ(table->rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(table->item(row, column)->text(), U(expected[row][column]))
                << "row " << row << " column " << column;
    // 小星星 last played on Sunday at 17:00 (zone +8), in local time.
    const QDateTime sunday = At(2024, 12, 15, 17, 0).utc.toLocalTime();
    EXPECT_EQ(table->item(1, 4)->text(), U("%1月%2日 %3")
                                             .arg(sunday.date().month())
                                             .arg(sunday.date().day())
                                             .arg(sunday.time().toString("HH:mm")));

    QChart* top = ChartOf(page, "recordTop");
    ASSERT_TRUE(top);
    auto* bars = FirstOf<QHorizontalBarSeries>(top);
    ASSERT_TRUE(bars);
    QBarSet* minutes = bars->barSets().front();
    ASSERT_EQ(minutes->count(), RecordPage::kTopTitles);
    // In a horizontal bar set, index 0 is drawn at the bottom, so the top ten run from fewest to
    // most. 数一数 (60 s) makes the ten, and 丑小鸭 (30 s) does not.
    EXPECT_DOUBLE_EQ(minutes->at(RecordPage::kTopTitles - 1), 25.0);  // the most at the top
    EXPECT_DOUBLE_EQ(minutes->at(0), 1.0);                            // 数一数, tenth
    auto* names = qobject_cast<QBarCategoryAxis*>(top->axes(Qt::Vertical).front());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->at(RecordPage::kTopTitles - 1), U("两只老虎"));
}

TEST(RecordPage, NothingRecordedShowsAFriendlyWordInPlaceOfEmptyAxes) {
    viewtest::DataHome home;
    RecordPage page(home.Store(), [] { return kNow; });
    viewtest::ShowAndShoot(page, "record-empty");
    EXPECT_TRUE(ShowsNothing(page, "recordDaysStack"));
    EXPECT_TRUE(ShowsNothing(page, "recordWeekStack"));
    EXPECT_TRUE(ShowsNothing(page, "recordEventsStack"));
    // Building the page with nothing stored does not create the file.
    EXPECT_FALSE(home.Store().OnDisk());  // looking makes no file
}

TEST(RecordPage, EventLogReadsNewestFirstInWords) {
    viewtest::DataHome home;
    using Kind = store::ParentsEventKind;
    struct Case {
        store::ParentsEvent event;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{At(2024, 12, 3, 9, 5), Kind::WrongCode, 2, ""}, "密码输错了（连续第 2 次）"},
        {{At(2024, 12, 3, 9, 6), Kind::CodeLockedOut, 120, ""}, "密码输错太多次，键盘锁定 2 分钟"},
        {{At(2024, 12, 14, 19, 0), Kind::ExtraTime, 15, ""}, "多给了 15 分钟"},
        {{At(2024, 12, 14, 20, 0), Kind::ExtraTime, store::kRestOfDayAmount, ""},
         "今天剩下的时间不再限制"},
        {{At(2024, 12, 15, 8, 0), Kind::ClockJump, 3 * 3600 + 600, ""},
         "电脑时钟被调快了 3 小时 10 分钟（不影响已玩的时间）"},
        {{At(2024, 12, 15, 8, 1), Kind::ClockJump, -45, ""},
         "电脑时钟被调慢了 45 秒（不影响已玩的时间）"},
        {{At(2024, 12, 15, 8, 2), Kind::ZoneChange, 3600, "Asia/Shanghai -> Asia/Tokyo"},
         "时区改了：Asia/Shanghai -> Asia/Tokyo（不影响已玩的时间）"},
        {{At(2024, 12, 15, 8, 3), Kind::DateSetBack, 2, ""},
         "日期被调回了 2 天，接着算后一天的时间"},
        {{At(2024, 12, 15, 10, 0), Kind::RestSkipped, 240, ""}, "跳过了休息（还剩 4 分钟）"},
        {{At(2024, 12, 15, 11, 0), Kind::StoreRestored, 1, "Parents.dat.damaged"},
         "数据文件损坏，已用备份恢复"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(home.Store().Log(c.event));
    // This entry falls before the window the list covers, so only the ten cases appear.
    ASSERT_TRUE(home.Store().Log({At(2024, 11, 20), Kind::WrongCode, 1, ""}));  // too old

    RecordPage page(home.Store(), [] { return kNow; });
    auto* list = page.findChild<QListWidget*>("recordEvents");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The list is newest first, so case i sits at the mirrored index.
        const QString item = list->item(static_cast<int>(cases.size() - 1 - i))->text();
        // Each item starts with a time, so only the ending is compared. For example, 3 × 3600 +
        // 600 seconds reads as "3 小时 10 分钟", and 240 seconds of rest left reads as "4 分钟".
        EXPECT_TRUE(item.endsWith(U(cases[i].text))) << item.toStdString();
        EXPECT_EQ(parents::EventText(cases[i].event), U(cases[i].text));
    }
    EXPECT_TRUE(list->item(0)->text().startsWith(U("12月15日 ")));
}

// Rows of titles the catalogue no longer has (taken off, renamed by an update)
// read as they were stored: the page never asks the catalogue. A long name is
// cut on the top ten's axis but stands whole in the table and the tooltip.
TEST(RecordPage, TitlesNoLongerInTheCatalogueShowAsStored) {
    viewtest::DataHome home;
    const std::string gone = G("已经下架的很长很长的一首儿歌名字第二版");
    // 600 seconds shows as "10" minutes and 300 seconds as 5, so this long name comes first in the
    // table.
    ASSERT_TRUE(home.Store().SaveUsage(
        {{QDate(2024, 12, 14), 900}},
        {{QDate(2024, 12, 14), gone, G("儿歌"), 600, 2, At(2024, 12, 14, 17, 0).utc},
         {QDate(2024, 12, 14), G("旧故事"), G("故事"), 300, 1, At(2024, 12, 14, 18, 0).utc}},
        kNow.day));
    RecordPage page(home.Store(), [] { return kNow; });
    viewtest::ShowAndShoot(page, "record-gone-titles", 1500);
    auto* table = page.findChild<QTableWidget*>("recordWeek");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), platform::GbkToQString(gone));
    EXPECT_EQ(table->item(0, 2)->text(), "10");
    EXPECT_EQ(table->item(1, 0)->text(), U("旧故事"));
    auto* names =
        qobject_cast<QBarCategoryAxis*>(ChartOf(page, "recordTop")->axes(Qt::Vertical).front());
    ASSERT_TRUE(names);
    ASSERT_EQ(names->count(), 2);
    // The top-ten axis runs from fewest minutes to most, so 旧故事 (5 min) is index 0 and the long
    // name is index 1.
    EXPECT_EQ(names->at(0), U("旧故事"));
    // The cut name ends with an ellipsis character, and the rest of it is a prefix of the full
    // name.
    EXPECT_TRUE(names->at(1).endsWith(QChar(0x2026)));
    EXPECT_TRUE(platform::GbkToQString(gone).startsWith(names->at(1).chopped(1)));
}

// The computer's clock changed in the middle of the 14 days: set forward over
// three days (no rows for them), then back, after rows for a day still to come
// had been written. The chart keeps its 14 days ending today, the skipped days
// at zero, the day to come not shown; the log says what happened.
TEST(RecordPage, AClockChangeInTheMiddleOfTheFourteenDaysKeepsTheDaysInOrder) {
    viewtest::DataHome home;
    std::vector<store::UsedDelta> used;
    // Days 2 to 15, except 7 to 9, each get 600 seconds. Later, the 20th gets 1200 seconds with 20
    // as today.
    for (int day = 2; day <= 15; ++day)
        if (day < 7 || day > 9)
            used.push_back({QDate(2024, 12, day), 600});
    used.push_back({QDate(2024, 12, 20), 1200});  // written while the clock stood ahead
    ASSERT_TRUE(home.Store().SaveUsage(used, {}, QDate(2024, 12, 20)));
    using Kind = store::ParentsEventKind;
    ASSERT_TRUE(home.Store().Log({At(2024, 12, 10, 8, 0), Kind::ClockJump, 3 * 86400, ""}));
    ASSERT_TRUE(home.Store().Log({At(2024, 12, 12, 8, 0), Kind::DateSetBack, 8, ""}));

    RecordPage page(home.Store(), [] { return kNow; });
    viewtest::ShowAndShoot(page, "record-clock-change", 1500);
    QChart* chart = ChartOf(page, "recordDays");
    ASSERT_TRUE(chart);
    QBarSet* played = FirstOf<QBarSeries>(chart)->barSets().front();
    ASSERT_EQ(played->count(), RecordPage::kDaysShown);
    for (int i = 0; i < RecordPage::kDaysShown; ++i) {
        const int day = 2 + i;
        // Each 600 seconds shows as 10 minutes. The skipped days 7 to 9 have no rows and show as
        // zero.
        EXPECT_DOUBLE_EQ(played->at(i), day >= 7 && day <= 9 ? 0.0 : 10.0) << "day " << day;
    }
    // Today, the 15th, is still the last and selected bar, even though the store holds a row for
    // the 20th.
    EXPECT_TRUE(played->isBarSelected(RecordPage::kDaysShown - 1));
    auto* days = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).front());
    EXPECT_EQ(days->at(13), U("15日<br>周日"));
    auto* list = page.findChild<QListWidget*>("recordEvents");
    // Newest first: the date set back on the 12th comes before the clock jump on the 10th.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().endsWith(U("日期被调回了 8 天，接着算后一天的时间")));
    EXPECT_TRUE(list->item(1)->text().contains(U("电脑时钟被调快了")));
}
