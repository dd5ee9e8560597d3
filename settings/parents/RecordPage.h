#pragma once
// The corner's "记录" page: what the child watched. The play time of each of
// the last 14 days as bars (today's in a deeper colour, each weekday's budget
// drawn as a line where the rules set one), this week's titles as a table
// and their top ten as bars, and the event log of the 14 days (extra time,
// clock changes, rests skipped, wrong codes), newest first. Parents would
// rather look than read: every number is also a tooltip in words.
#include "store/ParentsData.h"

#include <QString>
#include <QWidget>

#include <functional>

class QChartView;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTableWidget;

namespace store {
class ParentsStore;
}

namespace parents {

class RecordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDaysShown = 14;
    static constexpr int kTopTitles = 10;

    // `now` gives today (the time accounting's clock in the program).
    RecordPage(store::ParentsStore& store, std::function<store::Moment()> now,
               QWidget* parent = nullptr);

    // Reads the store again (also each time the page is shown).
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowDays(const QDate& today);
    void ShowWeek(const QDate& today);
    void ShowEvents(const QDate& today);

    store::ParentsStore& m_store;
    std::function<store::Moment()> m_now;

    QStackedWidget* m_daysStack = nullptr;
    QChartView* m_days = nullptr;
    QLabel* m_weekTitle = nullptr;
    QStackedWidget* m_weekStack = nullptr;
    QTableWidget* m_week = nullptr;
    QChartView* m_top = nullptr;
    QStackedWidget* m_eventsStack = nullptr;
    QListWidget* m_events = nullptr;
};

// One event of the log in words.
QString EventText(const store::ParentsEvent& event);
// A day as the chart's axis names it: "13日<br>周日" (the months stand in the axis title).
QString DayAxisText(const QDate& day);

}  // namespace parents
