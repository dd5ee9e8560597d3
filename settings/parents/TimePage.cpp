/*
 * Edits one weekday's rules at a time. Seven checkable weekday buttons choose which DayRules from
 * the cached WeekRules fill the controls below. Every control change is read back into a copy of
 * that cache and handed to Save. m_showing suppresses saving while ShowRules fills the controls.
 * Save checks the whole week's Problem before writing, updates m_rules only after the store
 * accepts, and reports each outcome in the status label.
 */
#include "TimePage.h"

#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace parents {

namespace {

QString Text(const char* gbk) {
    return platform::GbkToQString(gbk);
}

// The % 24 folds the store's end of day back to midnight: 1440 gives hour 24 % 24 = 0 and minute
// 1440 % 60 = 0, so an end of 1440 shows as 00:00 in the editor. EndMinuteOf turns it back into
// 1440.
QTime TimeOfMinute(int minute) {
    return QTime(minute / 60 % 24, minute % 60);
}

// The end of the window as the store counts it: 0:00 is the end of the day.
int EndMinuteOf(const QTime& time) {
    // For example 21:30 gives 1290, while 00:00 gives 1440, so a window from 20:00 to 00:00 ends
    // after it starts. Only the "to" edit goes through this; a "from" of 0:00 stays 0.
    const int minute = time.hour() * 60 + time.minute();
    return minute == 0 ? store::DayRules::kMinutesPerDay : minute;
}

}  // namespace

TimePage::TimePage(store::ParentsStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_rules(store.Rules()) {
    auto* layout = new QVBoxLayout(this);

    auto* dayRow = new QHBoxLayout;
    // Button ids are the Qt::DayOfWeek values 1 to 7. idClicked's id therefore casts straight back
    // to a weekday, and res::kWeekdays is indexed from Monday at 0.
    m_days = new QButtonGroup(this);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        auto* button = new QPushButton(Text(res::kWeekdays[day - 1]), this);
        button->setCheckable(true);
        button->setAccessibleName(button->text());
        button->setObjectName(button->text());
        m_days->addButton(button, day);
        dayRow->addWidget(button);
    }
    connect(m_days, &QButtonGroup::idClicked, this,
            [this](int day) { ShowWeekday(static_cast<Qt::DayOfWeek>(day)); });
    layout->addLayout(dayRow);

    auto* grid = new QGridLayout;
    int row = 0;
    m_budgetOn = AddCheck(res::kRuleBudget);
    m_budget = AddSpin(store::DayRules::kMinBudgetMinutes, store::DayRules::kMaxBudgetMinutes,
                       res::kRuleBudget);
    m_budget->setSingleStep(5);
    grid->addWidget(m_budgetOn, row, 0);
    grid->addWidget(m_budget, row++, 1, Qt::AlignLeft);

    m_windowOn = AddCheck(res::kRuleWindow);
    m_from = new QTimeEdit(this);
    m_to = new QTimeEdit(this);
    // Each timeChanged of either edit runs OnEdited, so every change of the time as it is typed is
    // saved at once.
    for (QTimeEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat("HH:mm");
        connect(edit, &QTimeEdit::timeChanged, this, &TimePage::OnEdited);
    }
    m_from->setObjectName("allowedFrom");
    m_to->setObjectName("allowedTo");
    m_from->setAccessibleName(Text(res::kRuleWindow));
    m_to->setAccessibleName(Text(res::kRuleWindowTo));
    auto* window = new QHBoxLayout;
    window->addWidget(m_from);
    window->addWidget(new QLabel(Text(res::kRuleWindowTo), this));
    window->addWidget(m_to);
    window->addStretch();
    grid->addWidget(m_windowOn, row, 0);
    grid->addLayout(window, row++, 1);

    m_grace = AddSpin(0, store::DayRules::kMaxGraceMinutes, res::kRuleGrace);
    grid->addWidget(new QLabel(Text(res::kRuleGrace), this), row, 0);
    grid->addWidget(m_grace, row++, 1, Qt::AlignLeft);

    m_restOn = AddCheck(res::kRuleRest);
    m_restEvery = AddSpin(store::DayRules::kMinRestEveryMinutes,
                          store::DayRules::kMaxRestEveryMinutes, res::kRuleRest);
    m_restLength = AddSpin(store::DayRules::kMinRestMinutes, store::DayRules::kMaxRestMinutes,
                           res::kRuleRestFor);
    auto* rest = new QHBoxLayout;
    rest->addWidget(m_restEvery);
    rest->addWidget(new QLabel(Text(res::kRuleRestFor), this));
    rest->addWidget(m_restLength);
    rest->addStretch();
    grid->addWidget(m_restOn, row, 0);
    grid->addLayout(rest, row++, 1);

    m_sound = AddCheck(res::kRuleSound);
    grid->addWidget(m_sound, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* everyDay = new QPushButton(Text(res::kRulesToAllDays), this);
    everyDay->setObjectName("rulesToAllDays");
    everyDay->setAccessibleName(everyDay->text());
    connect(everyDay, &QPushButton::clicked, this, &TimePage::ApplyToEveryDay);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(everyDay);
    m_status = new QLabel(this);
    m_status->setObjectName("rulesStatus");
    bottom->addWidget(m_status, 1);
    layout->addLayout(bottom);
    layout->addStretch();

    // Opens on today's weekday. ShowRules fills the controls under m_showing, so nothing is saved
    // here. The status stays empty unless no rule is set at all.
    ShowWeekday(static_cast<Qt::DayOfWeek>(QDate::currentDate().dayOfWeek()));
    if (!m_rules.HasAnyRule())
        m_status->setText(Text(res::kRulesNone));
}

QSpinBox* TimePage::AddSpin(int min, int max, const char* accessibleName) {
    auto* spin = new QSpinBox(this);
    spin->setRange(min, max);
    spin->setSuffix(Text(res::kMinutesSuffix));
    spin->setAccessibleName(Text(accessibleName));
    spin->setObjectName(Text(accessibleName));
    // Like the check boxes, each value change goes to OnEdited, which saves immediately unless the
    // page is filling its controls.
    connect(spin, &QSpinBox::valueChanged, this, &TimePage::OnEdited);
    return spin;
}

QCheckBox* TimePage::AddCheck(const char* text) {
    auto* check = new QCheckBox(Text(text), this);
    check->setAccessibleName(check->text());
    check->setObjectName(check->text());
    connect(check, &QCheckBox::toggled, this, &TimePage::OnEdited);
    return check;
}

void TimePage::ShowWeekday(Qt::DayOfWeek weekday) {
    m_weekday = weekday;
    m_days->button(weekday)->setChecked(true);
    ShowRules(m_rules.Of(weekday));
}

void TimePage::ShowRules(const store::DayRules& rules) {
    // Each setter below emits the signals connected to OnEdited. Without this flag, every filled
    // control would save a mix of the old day's and the new day's values. ShowEnabled runs
    // afterwards because OnEdited skipped it.
    m_showing = true;
    m_budgetOn->setChecked(rules.budgetOn);
    m_budget->setValue(rules.budgetMinutes);
    m_windowOn->setChecked(rules.windowOn);
    m_from->setTime(TimeOfMinute(rules.allowedFromMinute));
    m_to->setTime(TimeOfMinute(rules.allowedToMinute));
    m_grace->setValue(rules.graceMinutes);
    m_restOn->setChecked(rules.restOn);
    m_restEvery->setValue(rules.restEveryMinutes);
    m_restLength->setValue(rules.restMinutes);
    m_sound->setChecked(rules.warningSound);
    m_showing = false;
    ShowEnabled();
}

store::DayRules TimePage::ReadRules() const {
    store::DayRules rules;
    rules.budgetOn = m_budgetOn->isChecked();
    rules.budgetMinutes = m_budget->value();
    rules.windowOn = m_windowOn->isChecked();
    rules.allowedFromMinute = m_from->time().hour() * 60 + m_from->time().minute();
    rules.allowedToMinute = EndMinuteOf(m_to->time());
    rules.graceMinutes = m_grace->value();
    rules.restOn = m_restOn->isChecked();
    rules.restEveryMinutes = m_restEvery->value();
    rules.restMinutes = m_restLength->value();
    rules.warningSound = m_sound->isChecked();
    return rules;
}

void TimePage::ShowEnabled() {
    m_budget->setEnabled(m_budgetOn->isChecked());
    m_from->setEnabled(m_windowOn->isChecked());
    m_to->setEnabled(m_windowOn->isChecked());
    m_restEvery->setEnabled(m_restOn->isChecked());
    m_restLength->setEnabled(m_restOn->isChecked());
}

// Only the shown day is replaced, in a copy. If Save refuses, m_rules still holds the last saved
// week, while the controls keep what was entered.
void TimePage::OnEdited() {
    if (m_showing)
        return;
    ShowEnabled();
    store::WeekRules rules = m_rules;
    rules.Of(m_weekday) = ReadRules();
    Save(rules);
}

// Starts from a default WeekRules and fills all seven days with the shown controls' rules, so
// every weekday's earlier rules are replaced.
void TimePage::ApplyToEveryDay() {
    store::WeekRules rules;
    rules.days.fill(ReadRules());
    Save(rules);
}

void TimePage::Save(const store::WeekRules& rules) {
    // An empty window gets its own message. Any other Problem, or a store write that fails, gets
    // the generic not-saved message. In both cases the cache and the signal are left untouched.
    if (rules.Problem() == store::RulesProblem::Window) {
        m_status->setText(Text(res::kRulesWindowEmpty));
        return;
    }
    if (rules.Problem() != store::RulesProblem::None || !m_store.SaveRules(rules)) {
        m_status->setText(Text(res::kRulesNotSaved));
        return;
    }
    // The cache and RulesSaved change only after the store has accepted the rules.
    m_rules = rules;
    m_status->setText(Text(m_rules.HasAnyRule() ? res::kRulesSaved : res::kRulesNone));
    emit RulesSaved();
}

}  // namespace parents
