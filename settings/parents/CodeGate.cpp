/*
 * Drives the code steps over one Keypad: Current asks for the stored code, then NewFirst and
 * NewAgain take a new code twice. The keypad's Entered signal reaches OnEntered, which dispatches
 * on m_step. OnCurrent asks ParentCode::Verify for a verdict, and OnNewAgain hands both entries to
 * ParentCode::Set. Enter is the only place that changes m_step, and it also sets the prompt.
 * m_first holds the first new entry only until the second one arrives. Lock times come from
 * ParentCode and are passed to the keypad, whose LockEnded signal puts the same step's prompt
 * back.
 */
#include "CodeGate.h"

#include "Keypad.h"

#include "platform/Format.h"
#include "res/Strings.h"
#include "store/ParentCode.h"

#include <QVBoxLayout>

namespace parents {

CodeGate::CodeGate(store::ParentCode& code, NowSource now, Purpose purpose, QWidget* parent)
    : QWidget(parent), m_code(code), m_now(std::move(now)), m_purpose(purpose) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_keypad = new Keypad(this);
    layout->addWidget(m_keypad);
    connect(m_keypad, &Keypad::Entered, this, &CodeGate::OnEntered);
    // When a lock runs out the keypad clears its message; entering the same step again sets its
    // prompt again and leaves the step itself unchanged.
    connect(m_keypad, &Keypad::LockEnded, this, [this] { Enter(m_step); });
    // Runs after m_keypad is built, because Enter and LockIfLocked both write to it.
    Restart();
}

void CodeGate::Restart() {
    m_first.clear();
    // Only Open with no stored code starts by choosing one. Change always starts at Current; if no
    // code exists there, Verify's NoCode outcome moves on to NewFirst.
    Enter(m_purpose == Purpose::Open && !m_code.IsSet() ? Step::NewFirst : Step::Current);
    // A lock stored by an earlier window is applied at once; an invalid time from LockedUntil
    // means there is no lock.
    LockIfLocked(m_code.LockedUntil(m_now().utc));
}

void CodeGate::Enter(Step step) {
    m_step = step;
    switch (step) {
    case Step::Current:
        // Open and Change share the Current step but show different prompts.
        m_keypad->SetPrompt(m_purpose == Purpose::Change ? res::kCodeChangeCurrent : res::kCodeAsk);
        break;
    case Step::NewFirst: m_keypad->SetPrompt(res::kCodeNewFirst); break;
    case Step::NewAgain: m_keypad->SetPrompt(res::kCodeNewAgain); break;
    }
}

void CodeGate::LockIfLocked(const QDateTime& untilUtc) {
    // The keypad gets its own clock so it can count down and end the lock without help from the
    // gate.
    if (untilUtc.isValid())
        m_keypad->LockUntil(untilUtc, [this] { return m_now().utc; });
}

void CodeGate::OnEntered(const std::string& typed) {
    switch (m_step) {
    case Step::Current: OnCurrent(typed); break;
    case Step::NewFirst:
        // Nothing is stored yet; Set sees both entries together in OnNewAgain.
        m_first = typed;
        Enter(Step::NewAgain);
        break;
    case Step::NewAgain: OnNewAgain(typed); break;
    }
}

void CodeGate::OnCurrent(const std::string& typed) {
    const store::CodeVerdict verdict = m_code.Verify(typed, m_now());
    using Outcome = store::CodeVerdict::Outcome;
    switch (verdict.outcome) {
    case Outcome::Accepted:
        if (m_purpose == Purpose::Open) {
            emit Opened();
        } else {
            Enter(Step::NewFirst);
        }
        break;
    case Outcome::Wrong:
        // The message carries the verdict's triesLeft. If this wrong try also started a lock,
        // lockedUntil is valid and the keypad's countdown replaces the message straight away.
        m_keypad->ShowProblem(platform::Format(res::kCodeWrongFormat, verdict.triesLeft));
        LockIfLocked(verdict.lockedUntil);
        break;
    case Outcome::LockedOut: LockIfLocked(verdict.lockedUntil); break;
    case Outcome::Refused: m_keypad->ShowProblem(res::kCodeOnlyDigits); break;
    // With no stored code there is nothing to check, so the flow goes straight to choosing one.
    case Outcome::NoCode: Enter(Step::NewFirst); break;
    }
}

void CodeGate::OnNewAgain(const std::string& typed) {
    // NotTheSame gets its own message; every other problem Set reports is shown as the digits-only
    // message, and the flow restarts at NewFirst.
    const store::CodeEntryProblem problem = m_code.Set(m_first, typed);
    // Cleared before branching, so the first entry does not outlive this attempt, whether it
    // succeeds or fails.
    m_first.clear();
    if (problem != store::CodeEntryProblem::None) {
        m_keypad->ShowProblem(problem == store::CodeEntryProblem::NotTheSame
                                  ? res::kCodeNotTheSame
                                  : res::kCodeOnlyDigits);
        Enter(Step::NewFirst);
        return;
    }
    if (m_purpose == Purpose::Open) {
        emit Opened();
        return;
    }
    // After a change the gate goes back to Current, ready for another change, and the note appears
    // under that prompt.
    Enter(Step::Current);
    m_keypad->ShowNote(res::kCodeChanged);
    emit Changed();
}

}  // namespace parents
