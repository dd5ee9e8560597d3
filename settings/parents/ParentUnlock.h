#pragma once
// What the lock button of the child's time's-up, bedtime and rest screens
// opens: the keypad, then the parent's choices — more minutes, the rest of the
// day, or (on the rest screen) skipping the rest. The caller carries out the
// choice; nothing here knows the time rules.
#include "CodeGate.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace store {
class ParentsStore;
}

namespace parents {

struct ParentGrant {
    enum class Kind { None, ExtraMinutes, RestOfDay, SkipRest };
    Kind kind = Kind::None;
    int minutes = 0;  // ExtraMinutes
};

class ParentUnlock : public QDialog {
    Q_OBJECT
public:
    // `extraMinutes`: the choices of more time; `resting`: skipping the rest is
    // offered instead.
    ParentUnlock(store::ParentsStore& store, NowSource now, std::vector<int> extraMinutes,
                 bool resting, QWidget* parent = nullptr);
    ~ParentUnlock() override;

    // Runs the dialog; None when closed without a choice.
    ParentGrant Ask();

private:
    QWidget* Choices(const std::vector<int>& extraMinutes, bool resting);
    void Choose(ParentGrant grant);

    std::unique_ptr<store::ParentCode> m_code;
    ParentGrant m_grant;
};

}  // namespace parents
