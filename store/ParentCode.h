#pragma once
// The parent's code: 4 to 8 digits, set by typing it twice, kept in
// "Parents.dat" only as a salted slow hash (libsodium's crypto_pwhash_str,
// Argon2id at the library's interactive limits: about 0.1 s a try here), and
// the keypad's lock-out: five wrong codes in a row lock it for one minute, the
// next five for two, doubling up to a day; a right code clears it. The
// lock-out is stored, so a restart does not end it; a clock set back does not
// lengthen it beyond its own duration.
//
// Entries that are no code at all (letters, pasted text with other characters,
// too few or too many digits) are refused with the reason and never count as a
// wrong try. Window-free: the keypad and the corner show the outcomes.
#include "ParentsData.h"

#include <QDateTime>

#include <string_view>

namespace store {

class ParentsStore;

inline constexpr int kMinCodeDigits = 4;
inline constexpr int kMaxCodeDigits = 8;
inline constexpr int kWrongTriesBeforeLockOut = 5;

// Why an entry is no code.
enum class CodeEntryProblem {
    None,
    Empty,       // nothing typed
    NotDigits,   // anything but the digits 0–9 (letters, spaces, pasted text)
    TooShort,    // fewer than 4 digits
    TooLong,     // more than 8 digits
    NotTheSame,  // the second entry of a new code differs from the first
};

// Whether `typed` is a code at all (4–8 ASCII digits, nothing else).
CodeEntryProblem CheckCodeEntry(std::string_view typed);

struct CodeVerdict {
    enum class Outcome {
        Accepted,   // the right code: the lock-out state is cleared
        Wrong,      // a wrong code: counted (triesLeft), maybe locking the keypad
        Refused,    // no code at all (problem says why): not counted
        LockedOut,  // the keypad is locked until lockedUntil: nothing was checked
        NoCode,     // no code is set: the corner asks for a new one
    };
    Outcome outcome = Outcome::NoCode;
    CodeEntryProblem problem = CodeEntryProblem::None;
    int triesLeft = kWrongTriesBeforeLockOut;  // wrong tries before the next lock-out
    QDateTime lockedUntil;                     // (UTC) when LockedOut, or Wrong that locked
};

class ParentCode {
public:
    explicit ParentCode(ParentsStore& store);

    // Whether a code is set; a missing or reset "Parents.dat" has none.
    bool IsSet();
    // Sets the code from the two entries of the keypad. Only for a first code
    // or from inside the corner (the parent has just given the code). None
    // when stored; otherwise why not, with nothing changed.
    CodeEntryProblem Set(std::string_view first, std::string_view second);
    // Checks an entry against the code, counting wrong tries and logging them
    // (and any lock-out) at `now`.
    CodeVerdict Verify(std::string_view typed, const Moment& now);
    // Verify(current) and, when accepted, Set(first, second). The verdict of the
    // current code; `problem` tells why a new code was refused.
    CodeVerdict Change(std::string_view current, std::string_view first, std::string_view second,
                       const Moment& now);
    // When the keypad opens again; null when it is not locked at `now`.
    QDateTime LockedUntil(const QDateTime& nowUtc);

private:
    ParentsStore& m_store;
};

}  // namespace store
