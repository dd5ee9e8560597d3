#pragma once
// The keypad with the code's steps behind it: asking for the code (or, when
// none is set, setting one by typing it twice) before the corner or the extra
// time opens, and changing it (the current code, then the new one twice).
// Wrong codes count and lock the keypad as ParentCode decides; a lock that
// outlives the window is picked up the next time it opens.
#include "store/ParentsData.h"

#include <QWidget>

#include <functional>
#include <string>

namespace store {
class ParentCode;
}

namespace parents {

class Keypad;

// Now, as the store records events (the time accounting's clock in the program).
using NowSource = std::function<store::Moment()>;

class CodeGate : public QWidget {
    Q_OBJECT
public:
    enum class Purpose {
        Open,    // the code opens what is behind it; with none set, one is set first
        Change,  // the current code, then a new one
    };

    CodeGate(store::ParentCode& code, NowSource now, Purpose purpose, QWidget* parent = nullptr);

    // Back to the first step with nothing typed.
    void Restart();
    Keypad& Pad() { return *m_keypad; }

signals:
    // Purpose::Open: the right code was typed, or a first code was set.
    void Opened();
    // Purpose::Change: the new code is stored.
    void Changed();

private:
    enum class Step { Current, NewFirst, NewAgain };

    void Enter(Step step);
    void OnEntered(const std::string& typed);
    void OnCurrent(const std::string& typed);
    void OnNewAgain(const std::string& typed);
    void LockIfLocked(const QDateTime& untilUtc);

    store::ParentCode& m_code;
    NowSource m_now;
    Purpose m_purpose;
    Keypad* m_keypad = nullptr;
    Step m_step = Step::Current;
    std::string m_first;
};

}  // namespace parents
