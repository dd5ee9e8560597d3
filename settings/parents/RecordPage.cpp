// The corner's "记录" page: the days' play time, the week's titles, the events.
#include "RecordPage.h"

#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace parents {
namespace {

// The skin's warm colours, as the child's side of the program wears them.
const QColor kBarColour(0xff, 0x9a, 0x3c);
const QColor kTodayColour(0xd9, 0x4f, 0x1e);
const QColor kBudgetColour(0x4a, 0x86, 0xc8);
const QColor kInkColour(0x7a, 0x4a, 0x1e);
const QColor kPaperColour(0xff, 0xf8, 0xe8);
// A name longer than this is cut on the top ten's axis (the table has it whole).
constexpr int kAxisNameLength = 10;

QString Text(const char* gbk) {
    return platform::GbkToQString(gbk);
}

QString Text(const std::string& gbk) {
    return platform::GbkToQString(gbk);
}

QString DayText(const QDate& day) {
    return Text(platform::Format(res::kRecordDayFormat, day.month(), day.day()));
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so kRecordWeekdays is read at index 0 (Monday)
// to 6.
QString WeekdayText(const QDate& day) {
    return Text(res::kRecordWeekdays[day.dayOfWeek() - 1]);
}

// "3 分 20 秒" tooltips: exact where the bars round.
QString PlayedTip(const char* format, const QString& what, std::int64_t seconds) {
    // The seconds are split into whole minutes and the remainder: 200 seconds gives 3 and 20.
    return Text(platform::Format(format, platform::QStringToGbk(what).c_str(),
                                 static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)));
}

std::string DurationText(std::int64_t seconds) {
    // The sign is dropped, so callers word the direction themselves.
    seconds = std::llabs(seconds);
    const auto value = static_cast<long long>(seconds);
    // An hour or more shows hours and whole minutes, truncated: 3725 gives 1 and 2. From a minute
    // up, minutes are rounded: 90 gives (90+30)/60 = 2, and 3599 gives 60. Below a minute, plain
    // seconds.
    if (seconds >= 3600)
        return platform::Format(res::kDurationHoursFormat, value / 3600, value % 3600 / 60);
    if (seconds >= 60)
        return platform::Format(res::kDurationMinutesFormat, (value + 30) / 60);
    return platform::Format(res::kDurationSecondsFormat, value);
}

QLabel* SectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

// A chart view with its "还没有记录" in front of empty axes.
QStackedWidget* WithEmptyLabel(QWidget* content, const char* objectName, QWidget* parent) {
    // Page 0 is the content and page 1 the empty label; callers choose one with setCurrentIndex.
    auto* stack = new QStackedWidget(parent);
    stack->setObjectName(objectName);
    stack->addWidget(content);
    auto* empty = new QLabel(Text(res::kRecordNothing), stack);
    empty->setObjectName("recordNothing");
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet("color: #a08060; font-size: 16px");
    stack->addWidget(empty);
    return stack;
}

QChartView* MakeChartView(const char* objectName, int height, QWidget* parent) {
    auto* view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(height);
    return view;
}

// Gives the view a fresh chart in the page's colours; the old one goes.
QChart* NewChart(QChartView* view) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(kPaperColour);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setLabelColor(kInkColour);
    QChart* old = view->chart();
    view->setChart(chart);
    // setChart gives the view the new chart but does not delete the old one. Deleting it here
    // keeps charts, with their series and hover connections, from piling up on every refresh.
    delete old;
    return chart;
}

void StyleAxis(QAbstractAxis* axis) {
    axis->setLabelsColor(kInkColour);
    axis->setTitleBrush(kInkColour);
    QFont font = axis->labelsFont();
    font.setPointSize(8);
    axis->setLabelsFont(font);
}

// Each weekday's budget as a level step over its bar; days without one leave a gap.
void AddBudgetLine(QChart* chart, QAbstractAxis* x, QAbstractAxis* y,
                   const std::vector<double>& budgets) {
    // Each positive budget draws a level step from i-0.45 to i+0.45. Consecutive days share one
    // series and join between their steps, and a budget of 0 or less breaks the line. Budgets {60,
    // 60, 0, 45} give one series over days 0 and 1 and a second series at day 3.
    QLineSeries* run = nullptr;
    for (std::size_t i = 0; i < budgets.size(); ++i) {
        if (budgets[i] <= 0) {
            run = nullptr;
            continue;
        }
        if (!run) {
            // With only the bar series added so far, this run is the first; later runs hide their
            // legend marker, so the budget appears in the legend once.
            const bool first = chart->series().size() == 1;
            run = new QLineSeries;
            run->setName(Text(res::kRecordBudget));
            run->setPen(QPen(kBudgetColour, 2, Qt::DashLine));
            chart->addSeries(run);
            run->attachAxis(x);
            run->attachAxis(y);
            if (!first)
                chart->legend()->markers(run).front()->setVisible(false);
        }
        const double at = static_cast<double>(i);
        run->append(at - 0.45, budgets[i]);
        run->append(at + 0.45, budgets[i]);
    }
}

}  // namespace

QString DayAxisText(const QDate& day) {
    // The axis draws its labels as rich text: a line break is "<br>".
    return Text(platform::Format(res::kRecordAxisDayFormat, day.day())) + "<br>" + WeekdayText(day);
}

QString EventText(const store::ParentsEvent& event) {
    using Kind = store::ParentsEventKind;
    // The amount is widened to long long to match the integer format arguments.
    const auto amount = static_cast<long long>(event.amount);
    std::string text;
    switch (event.kind) {
    case Kind::ExtraTime:
        // kRestOfDayAmount marks a rest-of-day grant; any other amount is a number of minutes.
        text = event.amount == store::kRestOfDayAmount
                   ? std::string(res::kEventRestOfDay)
                   : platform::Format(res::kEventExtraFormat, amount);
        break;
    case Kind::ClockJump:
        // A non-negative jump uses the ahead wording and a negative one the back wording;
        // DurationText shows only its size.
        text = platform::Format(
            event.amount >= 0 ? res::kEventClockAheadFormat : res::kEventClockBackFormat,
            DurationText(event.amount).c_str());
        break;
    case Kind::ZoneChange:
        text = platform::Format(res::kEventZoneFormat, event.detail.c_str());
        break;
    case Kind::DateSetBack: text = platform::Format(res::kEventDateBackFormat, amount); break;
    case Kind::RestSkipped:
        text = platform::Format(res::kEventRestSkippedFormat, DurationText(event.amount).c_str());
        break;
    case Kind::WrongCode: text = platform::Format(res::kEventWrongCodeFormat, amount); break;
    case Kind::CodeLockedOut:
        text = platform::Format(res::kEventLockedFormat, DurationText(event.amount).c_str());
        break;
    case Kind::StoreRestored:
        // Any non-zero amount means the restore succeeded.
        text = event.amount != 0 ? res::kEventRestored : res::kEventNotRestored;
        break;
    }
    return Text(text);
}

RecordPage::RecordPage(store::ParentsStore& store, std::function<store::Moment()> now,
                       QWidget* parent)
    : QWidget(parent), m_store(store), m_now(std::move(now)) {
    setObjectName("recordPage");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);

    layout->addWidget(SectionTitle(Text(res::kRecordDaysTitle), content));
    m_days = MakeChartView("recordDays", 260, content);
    m_daysStack = WithEmptyLabel(m_days, "recordDaysStack", content);
    layout->addWidget(m_daysStack);

    m_weekTitle = SectionTitle(QString(), content);
    layout->addWidget(m_weekTitle);
    auto* week = new QWidget(content);
    auto* weekLayout = new QVBoxLayout(week);
    weekLayout->setContentsMargins(0, 0, 0, 0);
    // The five columns are filled in ShowWeek: name, category, minutes, plays and last played.
    m_week = new QTableWidget(0, 5, week);
    m_week->setObjectName("recordWeek");
    QStringList headers;
    for (const char* column : res::kRecordColumns)
        headers << Text(column);
    m_week->setHorizontalHeaderLabels(headers);
    m_week->setAccessibleName(m_weekTitle->text());
    m_week->verticalHeader()->hide();
    m_week->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_week->setSelectionMode(QAbstractItemView::NoSelection);
    m_week->setMinimumHeight(180);
    weekLayout->addWidget(m_week);
    weekLayout->addWidget(SectionTitle(Text(res::kRecordTopTitle), week));
    m_top = MakeChartView("recordTop", 300, week);
    weekLayout->addWidget(m_top);
    // The table and the top-ten chart share one empty label, because both come from the same
    // week's titles.
    m_weekStack = WithEmptyLabel(week, "recordWeekStack", content);
    layout->addWidget(m_weekStack);

    layout->addWidget(SectionTitle(Text(res::kRecordEventsTitle), content));
    m_events = new QListWidget(content);
    m_events->setObjectName("recordEvents");
    m_events->setAccessibleName(Text(res::kRecordEventsTitle));
    m_events->setMinimumHeight(140);
    m_eventsStack = WithEmptyLabel(m_events, "recordEventsStack", content);
    layout->addWidget(m_eventsStack);

    // Drawn once here and again on every show, so returning to the tab picks up new records.
    Refresh();
}

void RecordPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void RecordPage::Refresh() {
    // Today comes from the Moment the store records events with.
    const QDate today = m_now().day;
    ShowDays(today);
    ShowWeek(today);
    ShowEvents(today);
}

void RecordPage::ShowDays(const QDate& today) {
    const std::vector<store::DayUsage> days =
        m_store.UsageBetween(today.addDays(1 - kDaysShown), today);
    const store::WeekRules rules = m_store.Rules();
    const bool any = std::any_of(days.begin(), days.end(),
                                 [](const store::DayUsage& day) { return day.usedSeconds > 0; });
    // The empty label shows only when no day in the range has any time played.
    m_daysStack->setCurrentIndex(any ? 0 : 1);

    QChart* chart = NewChart(m_days);
    auto* played = new QBarSet(Text(res::kRecordPlayed));
    played->setColor(kBarColour);
    played->setBorderColor(kBarColour);
    // The selected colour marks today's bar, which is selected below.
    played->setSelectedColor(kTodayColour);
    played->setLabelColor(kInkColour);
    QStringList categories;
    QStringList tipDays;  // the whole date: the axis names only the day of the month
    // The rules of a weekday as they stand now: the store keeps no history of them.
    std::vector<double> budgets;
    // highest covers both the minutes played and the budgets, so the budget line fits inside the y
    // range.
    double highest = 0;
    for (const store::DayUsage& day : days) {
        const double minutes = static_cast<double>(day.usedSeconds) / 60.0;
        played->append(minutes);
        categories << DayAxisText(day.day);
        tipDays << DayText(day.day) + ' ' + WeekdayText(day.day);
        const store::DayRules& dayRules = rules.Of(day.day);
        // A day whose budget is off gets 0, which AddBudgetLine leaves as a gap.
        budgets.push_back(dayRules.budgetOn ? dayRules.budgetMinutes : 0);
        highest = std::max({highest, minutes, budgets.back()});
    }
    // Today's bar is selected only when the last day returned really is today.
    if (!days.empty() && days.back().day == today)
        played->selectBar(static_cast<int>(days.size()) - 1);

    auto* series = new QBarSeries;
    series->append(played);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat("@value");
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    // The axis measures a two-line label as one line and would cut "13日" to "1…".
    x->setTruncateLabels(false);
    if (!days.empty())
        x->setTitleText(Text(platform::Format(
            res::kRecordRangeFormat, platform::QStringToGbk(DayText(days.front().day)).c_str(),
            platform::QStringToGbk(DayText(days.back().day)).c_str())));
    StyleAxis(x);
    auto* y = new QValueAxis;
    // Adds 15% headroom with a floor of 10 minutes: a highest of 52 gives ceil(59.8) = 60, and
    // applyNiceNumbers may widen it further.
    y->setRange(0, std::max(10.0, std::ceil(highest * 1.15)));
    y->applyNiceNumbers();
    y->setLabelFormat("%d");
    y->setTitleText(Text(res::kRecordMinutesAxis));
    StyleAxis(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // Runs after the axes are attached, since the budget series attach to them. It also relies on
    // the bars being the only series so far.
    AddBudgetLine(chart, x, y, budgets);
    chart->legend()->setAlignment(Qt::AlignTop);

    // The hover lambda captures copies of tipDays and seconds, so it outlives this call along with
    // the series.
    std::vector<std::int64_t> seconds;
    for (const store::DayUsage& day : days)
        seconds.push_back(day.usedSeconds);
    connect(series, &QBarSeries::hovered, this, [tipDays, seconds](bool on, int index, QBarSet*) {
        // seconds has one entry per day, like tipDays, so one bound check covers both.
        if (!on || index < 0 || index >= tipDays.size()) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), PlayedTip(res::kRecordDayTipFormat, tipDays[index],
                                                     seconds[static_cast<std::size_t>(index)]));
    });
}

void RecordPage::ShowWeek(const QDate& today) {
    // Steps back to Monday: a Wednesday (dayOfWeek 3) moves by 1 - 3 = -2 days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    m_weekTitle->setText(Text(platform::Format(res::kRecordWeekTitleFormat,
                                               platform::QStringToGbk(DayText(monday)).c_str())));
    // Most minutes first, as the store gives them.
    const std::vector<store::TitlePlay> titles = m_store.TitlesPlayed(monday, today);
    m_weekStack->setCurrentIndex(titles.empty() ? 1 : 0);

    m_week->setRowCount(static_cast<int>(titles.size()));
    for (int row = 0; row < static_cast<int>(titles.size()); ++row) {
        const store::TitlePlay& title = titles[static_cast<std::size_t>(row)];
        const QString name = Text(title.title);
        // Minutes are rounded to the nearest: 89 seconds gives 1 and 90 gives 2; the tooltip keeps
        // the exact time.
        auto* minutes = new QTableWidgetItem(QString::number((title.seconds + 30) / 60));
        minutes->setToolTip(PlayedTip(res::kRecordTitleTipFormat, name, title.seconds));
        auto* plays = new QTableWidgetItem(QString::number(title.plays));
        for (QTableWidgetItem* number : {minutes, plays})
            number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The last-played time is shown in local time.
        const QDateTime last = title.lastPlayed.toLocalTime();
        m_week->setItem(row, 0, new QTableWidgetItem(name));
        m_week->setItem(row, 1, new QTableWidgetItem(Text(title.category)));
        m_week->setItem(row, 2, minutes);
        m_week->setItem(row, 3, plays);
        m_week->setItem(row, 4,
                        new QTableWidgetItem(Text(platform::Format(
                            res::kRecordWhenFormat, last.date().month(), last.date().day(),
                            last.time().hour(), last.time().minute()))));
    }
    m_week->resizeColumnsToContents();
    // The name column takes the spare width after the others fit their contents.
    m_week->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    // The top ten, the most watched at the top (the axis counts from the bottom).
    QChart* chart = NewChart(m_top);
    chart->legend()->hide();
    auto* minutes = new QBarSet(Text(res::kRecordPlayed));
    minutes->setColor(kBarColour);
    minutes->setBorderColor(kBarColour);
    minutes->setLabelColor(kInkColour);
    QStringList names;
    std::vector<QString> tips;
    // At most kTopTitles bars. Walking from the last of these down to index 0 puts the most
    // watched title at the top of the axis.
    const auto top = static_cast<int>(std::min<std::size_t>(titles.size(), kTopTitles));
    for (int i = top - 1; i >= 0; --i) {
        const store::TitlePlay& title = titles[static_cast<std::size_t>(i)];
        QString name = Text(title.title);
        if (name.size() > kAxisNameLength)
            name = name.left(kAxisNameLength - 1) + QChar(0x2026);
        // Equal cut names would merge into one category.
        while (names.contains(name))
            name += ' ';
        names << name;
        minutes->append(static_cast<double>(title.seconds) / 60.0);
        // Tips keep the full name and are in bar order, so a bar's index finds its tip.
        tips.push_back(PlayedTip(res::kRecordTitleTipFormat, Text(title.title), title.seconds));
    }
    auto* series = new QHorizontalBarSeries;
    series->append(minutes);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat("@value");
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    // The names are cut to kAxisNameLength already; the axis would cut them
    // again to nothing, its width reckoned before the labels'.
    y->setTruncateLabels(false);
    StyleAxis(y);
    auto* x = new QValueAxis;
    // Relies on the store's most-minutes-first order. Adds 20% headroom with a floor of 10
    // minutes, as the day chart does.
    const double most = titles.empty() ? 0 : static_cast<double>(titles.front().seconds) / 60.0;
    x->setRange(0, std::max(10.0, std::ceil(most * 1.2)));
    x->applyNiceNumbers();
    x->setLabelFormat("%d");
    x->setTitleText(Text(res::kRecordMinutesAxis));
    StyleAxis(x);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
    connect(series, &QHorizontalBarSeries::hovered, this, [tips](bool on, int index, QBarSet*) {
        if (!on || index < 0 || index >= static_cast<int>(tips.size())) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), tips[static_cast<std::size_t>(index)]);
    });
}

void RecordPage::ShowEvents(const QDate& today) {
    // The list is rebuilt from scratch on every refresh.
    m_events->clear();
    // Days go from today back to kDaysShown - 1 days ago, and each day's events are listed in
    // reverse of the store's order.
    for (int back = 0; back < kDaysShown; ++back) {
        std::vector<store::ParentsEvent> events = m_store.EventsOf(today.addDays(-back));
        for (auto event = events.rbegin(); event != events.rend(); ++event) {
            const QDateTime at = event->at.utc.toLocalTime();
            // The date comes from the event's own day, and the hour and minute from its UTC time
            // converted to local time.
            const QString when =
                Text(platform::Format(res::kRecordWhenFormat, event->at.day.month(),
                                      event->at.day.day(), at.time().hour(), at.time().minute()));
            m_events->addItem(when + "    " + EventText(*event));
        }
    }
    // The empty label shows only when no day in the range had any events.
    m_eventsStack->setCurrentIndex(m_events->count() == 0 ? 1 : 0);
}

}  // namespace parents
