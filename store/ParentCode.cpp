/*
 * Checks and stores the parent's keypad code through ParentsStore. The digits are hashed with
 * libsodium's crypto_pwhash_str before they are saved. Verify reads the CodeRecord, answers from
 * its lock-out state first, and writes the record back when a wrong try is counted or a right code
 * clears the counters. The fifth wrong try in a row starts a lock-out whose length LockOutSeconds
 * doubles with the lockouts count. Entries that CheckCodeEntry rejects return before the hash is
 * touched, so they are never counted. Change runs Verify and calls Set only on Accepted.
 */
#include "ParentCode.h"

#include "ParentsStore.h"

#include <QLoggingCategory>

#include <sodium.h>

#include <algorithm>
#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcParents)

namespace store {
namespace {

constexpr std::int64_t kFirstLockOutSeconds = 60;
constexpr std::int64_t kLongestLockOutSeconds = 24 * 60 * 60;

bool SodiumReady() {
    // sodium_init runs once per process through the function-local static. Its result is cached,
    // so after a failure Hash and Matches refuse every call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string Hash(std::string_view code) {
    char hash[crypto_pwhash_STRBYTES];
    if (!SodiumReady() ||
        crypto_pwhash_str(hash, code.data(), code.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qCInfo(lcParents) << "the code's hash could not be made";
        return {};
    }
    // crypto_pwhash_str writes a NUL-terminated string into the array, so the std::string ends at
    // that terminator.
    return hash;
}

bool Matches(const std::string& hash, std::string_view code) {
    // An empty hash never matches, so a record without a code accepts no entry.
    return SodiumReady() && !hash.empty() &&
           crypto_pwhash_str_verify(hash.c_str(), code.data(), code.size()) == 0;
}

// The n-th lock-out (from 1) lasts a minute, doubling, up to a day.
std::int64_t LockOutSeconds(int lockouts) {
    std::int64_t seconds = kFirstLockOutSeconds;
    // Trace: lockouts 1 gives 60 s, 2 gives 120 and 3 gives 240. For lockouts 12 the last doubling
    // takes 61440 to 122880, and the min below clamps that to 86400.
    for (int i = 1; i < lockouts && seconds < kLongestLockOutSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, kLongestLockOutSeconds);
}

// When a lock-out ends, as of `now`: a clock set back never makes it longer
// than its own duration.
QDateTime LockEnd(const CodeRecord& code, const QDateTime& nowUtc) {
    if (!code.lockedUntil.isValid() || code.lockedUntil <= nowUtc)
        return {};
    // Example: a second lock-out (120 s) is stored as ending at 10:02, and the clock is then set
    // back to 09:00. The lock now ends at 09:02, not at 10:02.
    return std::min(code.lockedUntil, nowUtc.addSecs(LockOutSeconds(code.lockouts)));
}

}  // namespace

CodeEntryProblem CheckCodeEntry(std::string_view typed) {
    if (typed.empty())
        return CodeEntryProblem::Empty;
    // Checked before the length, so long pasted text with letters reports NotDigits, not TooLong.
    if (!std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return CodeEntryProblem::NotDigits;
    if (typed.size() < static_cast<std::size_t>(kMinCodeDigits))
        return CodeEntryProblem::TooShort;
    if (typed.size() > static_cast<std::size_t>(kMaxCodeDigits))
        return CodeEntryProblem::TooLong;
    return CodeEntryProblem::None;
}

ParentCode::ParentCode(ParentsStore& store) : m_store(store) {}

bool ParentCode::IsSet() {
    return !m_store.Code().hash.empty();
}

CodeEntryProblem ParentCode::Set(std::string_view first, std::string_view second) {
    if (const CodeEntryProblem problem = CheckCodeEntry(first); problem != CodeEntryProblem::None)
        return problem;
    if (first != second)
        return CodeEntryProblem::NotTheSame;
    // A fresh CodeRecord, so storing a new code also clears wrongTries, lockouts and lockedUntil.
    CodeRecord code;
    code.hash = Hash(first);
    if (code.hash.empty() || !m_store.SaveCode(code))
        qCInfo(lcParents) << "the code was not saved";
    return CodeEntryProblem::None;
}

CodeVerdict ParentCode::Verify(std::string_view typed, const Moment& now) {
    CodeRecord code = m_store.Code();
    CodeVerdict verdict;
    if (code.hash.empty())
        return verdict;  // NoCode
    // Filled before the early returns, so the keypad can show the count even for LockedOut or
    // Refused.
    verdict.triesLeft = kWrongTriesBeforeLockOut - code.wrongTries;
    // The lock is checked before the entry itself, so while locked not even a malformed entry is
    // looked at.
    if (const QDateTime end = LockEnd(code, now.utc); end.isValid()) {
        verdict.outcome = CodeVerdict::Outcome::LockedOut;
        verdict.lockedUntil = end;
        return verdict;
    }
    verdict.problem = CheckCodeEntry(typed);
    if (verdict.problem != CodeEntryProblem::None) {
        verdict.outcome = CodeVerdict::Outcome::Refused;
        return verdict;
    }
    if (Matches(code.hash, typed)) {
        verdict.outcome = CodeVerdict::Outcome::Accepted;
        verdict.triesLeft = kWrongTriesBeforeLockOut;
        // Saved only when something needs clearing, so a right code on a clean record writes
        // nothing.
        if (code.wrongTries != 0 || code.lockouts != 0 || code.lockedUntil.isValid()) {
            code.wrongTries = 0;
            code.lockouts = 0;
            code.lockedUntil = {};
            m_store.SaveCode(code);
        }
        return verdict;
    }
    verdict.outcome = CodeVerdict::Outcome::Wrong;
    ++code.wrongTries;
    m_store.Log({now, ParentsEventKind::WrongCode, code.wrongTries, {}});
    if (code.wrongTries >= kWrongTriesBeforeLockOut) {
        ++code.lockouts;
        // Reset so that the next lock-out again needs five wrong tries; lockouts keeps growing,
        // which drives the doubling, until a right code clears it.
        code.wrongTries = 0;
        const std::int64_t seconds = LockOutSeconds(code.lockouts);
        code.lockedUntil = now.utc.addSecs(seconds);
        verdict.lockedUntil = code.lockedUntil;
        m_store.Log({now, ParentsEventKind::CodeLockedOut, seconds, {}});
    }
    // After a lock-out this is back to 5; otherwise, for example, three wrong tries leave 2.
    verdict.triesLeft = kWrongTriesBeforeLockOut - code.wrongTries;
    m_store.SaveCode(code);
    return verdict;
}

CodeVerdict ParentCode::Change(std::string_view current, std::string_view first,
                               std::string_view second, const Moment& now) {
    CodeVerdict verdict = Verify(current, now);
    if (verdict.outcome == CodeVerdict::Outcome::Accepted)
        verdict.problem = Set(first, second);
    return verdict;
}

QDateTime ParentCode::LockedUntil(const QDateTime& nowUtc) {
    return LockEnd(m_store.Code(), nowUtc);
}

}  // namespace store
