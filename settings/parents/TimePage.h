#pragma once
// The corner's "时间" page: the rules of each weekday (a daily budget, an
// allowed window, the grace for the title playing at the end, rest breaks,
// the warning sound), each change saved to the store at once. A value the
// store would refuse is never saved; the page says why.
#include "store/ParentsData.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTimeEdit;

namespace store {
class ParentsStore;
}

namespace parents {

class TimePage : public QWidget {
    Q_OBJECT
public:
    explicit TimePage(store::ParentsStore& store, QWidget* parent = nullptr);

    // The weekday shown (Monday 1 … Sunday 7).
    Qt::DayOfWeek Weekday() const { return m_weekday; }
    void ShowWeekday(Qt::DayOfWeek weekday);

signals:
    // The store holds new rules.
    void RulesSaved();

private:
    QSpinBox* AddSpin(int min, int max, const char* accessibleName);
    QCheckBox* AddCheck(const char* text);
    void ShowRules(const store::DayRules& rules);
    store::DayRules ReadRules() const;
    void OnEdited();
    void ApplyToEveryDay();
    void Save(const store::WeekRules& rules);
    void ShowEnabled();

    store::ParentsStore& m_store;
    store::WeekRules m_rules;
    Qt::DayOfWeek m_weekday = Qt::Monday;
    bool m_showing = false;  // controls being filled: their changes are no edits

    QButtonGroup* m_days = nullptr;
    QCheckBox* m_budgetOn = nullptr;
    QSpinBox* m_budget = nullptr;
    QCheckBox* m_windowOn = nullptr;
    QTimeEdit* m_from = nullptr;
    QTimeEdit* m_to = nullptr;
    QSpinBox* m_grace = nullptr;
    QCheckBox* m_restOn = nullptr;
    QSpinBox* m_restEvery = nullptr;
    QSpinBox* m_restLength = nullptr;
    QCheckBox* m_sound = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace parents
