/*
 * A modal dialog over a two-page stack: an Open-mode CodeGate first, then a page of grant buttons.
 * The dialog owns the ParentCode the gate checks, built on the given store. The gate's Opened
 * signal switches the stack to the choices. A button stores its ParentGrant in m_grant and accepts
 * the dialog. Ask resets m_grant, runs exec and returns what was stored, so closing without a
 * choice gives Kind::None.
 */
#include "ParentUnlock.h"

#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentCode.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace parents {

ParentUnlock::ParentUnlock(store::ParentsStore& store, NowSource now, std::vector<int> extraMinutes,
                           bool resting, QWidget* parent)
    : QDialog(parent), m_code(std::make_unique<store::ParentCode>(store)) {
    setObjectName("parentUnlock");
    setWindowTitle(platform::GbkToQString(res::kMenuParents));
    resize(420, 520);
    auto* layout = new QVBoxLayout(this);
    auto* stack = new QStackedWidget(this);
    layout->addWidget(stack);
    auto* gate = new CodeGate(*m_code, std::move(now), CodeGate::Purpose::Open, stack);
    stack->addWidget(gate);
    QWidget* choices = Choices(extraMinutes, resting);
    stack->addWidget(choices);
    // Captures plain pointers to two children of this dialog.
    connect(gate, &CodeGate::Opened, this, [stack, choices] { stack->setCurrentWidget(choices); });
}

ParentUnlock::~ParentUnlock() = default;

QWidget* ParentUnlock::Choices(const std::vector<int>& extraMinutes, bool resting) {
    auto* page = new QWidget(this);
    page->setObjectName("parentChoices");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    // The parent sees what the buttons are for before choosing.
    auto* heading = new QLabel(
        platform::GbkToQString(resting ? res::kSkipRestHeading : res::kExtraTimeHeading), page);
    heading->setObjectName("choicesHeading");
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    // Each button captures its own ParentGrant by value, and a click hands that grant to Choose.
    const auto add = [this, page, layout](const std::string& text, ParentGrant grant) {
        auto* button = new QPushButton(platform::GbkToQString(text), page);
        // The object name and accessible name are the button's visible text.
        button->setObjectName(button->text());
        button->setAccessibleName(button->text());
        button->setMinimumHeight(52);
        QFont font = button->font();
        font.setPixelSize(20);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this, [this, grant] { Choose(grant); });
        layout->addWidget(button);
    };
    // The rest screen offers only skipping. Otherwise each extraMinutes entry gets a button in
    // order, then rest of day: {10, 30} gives buttons carrying 10 and 30 minutes. An empty list
    // leaves only rest of day.
    if (resting) {
        add(res::kSkipRest, {ParentGrant::Kind::SkipRest, 0});
    } else {
        for (int minutes : extraMinutes)
            add(platform::Format(res::kExtraMinutesFormat, minutes),
                {ParentGrant::Kind::ExtraMinutes, minutes});
        add(res::kRestOfDay, {ParentGrant::Kind::RestOfDay, 0});
    }
    layout->addStretch();
    return page;
}

void ParentUnlock::Choose(ParentGrant grant) {
    m_grant = grant;
    accept();
}

ParentGrant ParentUnlock::Ask() {
    // Reset so that asking twice never returns an earlier choice.
    m_grant = {};
    exec();
    return m_grant;
}

}  // namespace parents
