/*
 * Implements the GBK-aware LIKE and installs it in SQLite as like() with two and three arguments.
 * GbkLike walks the text one GBK character at a time (platform::GbkCharLength), matching literals,
 * '_' and escapes directly. On a mismatch it returns to the last '%' and lets it take one more
 * character. LikeFunction adapts SQLite's argument order and its NULL and ESCAPE rules to this
 * matcher.
 */
#include "GbkLike.h"

#include "platform/Gbk.h"

#include <sqlcipher/sqlite3.h>

#include <cctype>

namespace {

bool SameChar(std::string_view a, std::string_view b) {
    // Only single-byte characters fold case; double-byte GBK characters must be byte-identical.
    if (a.size() == 1 && b.size() == 1)
        return std::tolower(static_cast<unsigned char>(a[0])) ==
               std::tolower(static_cast<unsigned char>(b[0]));
    return a == b;
}

void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto textOf = [&](int i) {
        // argv[0] is the pattern and argv[1] the text, the reverse of how the operator reads.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        return std::string_view(bytes ? bytes : "",
                                static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
    };
    // Any NULL argument makes the result NULL, as with SQLite's LIKE.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    std::optional<char> escape;
    if (argc == 3) {
        const std::string_view e = textOf(2);
        // ESCAPE '' and ESCAPE 'ab' are both rejected with this error.
        if (e.size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character",
                                        -1);
        escape = e[0];
    }
    // like(pattern, text[, escape]) stands for "text LIKE pattern".
    sqlite3_result_int(context, GbkLike(textOf(0), textOf(1), escape) ? 1 : 0);
}

}  // namespace

bool GbkLike(std::string_view pattern, std::string_view text, std::optional<char> escape) {
    constexpr auto npos = std::string_view::npos;
    std::size_t p = 0, t = 0;
    // Where the last '%' was, and how much of the text it has taken so far.
    std::size_t starPattern = npos, starText = 0;
    // Trace for pattern "a%c" and text "abc": 'a' matches, and '%' sets starPattern=2, starText=1.
    // 'c' fails against 'b', so starText becomes 2 and t=2, p=2. 'c' then matches, and p=3 equals
    // the pattern size, giving true.
    while (t < text.size()) {
        const std::string_view textChar = text.substr(t, platform::GbkCharLength(text, t));
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (escape && c == *escape) {
                // An escape as the last pattern byte, or before a character that differs, falls
                // through to the mismatch step.
                if (p + 1 < pattern.size()) {
                    const std::string_view literal =
                        pattern.substr(p + 1, platform::GbkCharLength(pattern, p + 1));
                    if (SameChar(literal, textChar)) {
                        p += 1 + literal.size();
                        t += textChar.size();
                        continue;
                    }
                }
            } else if (c == '%') {
                // The '%' first takes nothing; each later mismatch widens it by one character.
                starPattern = ++p;
                starText = t;
                continue;
            } else if (c == '_') {
                ++p;
                t += textChar.size();
                continue;
            } else {
                const std::string_view patternChar = pattern.substr(p, platform::GbkCharLength(pattern, p));
                if (SameChar(patternChar, textChar)) {
                    p += patternChar.size();
                    t += textChar.size();
                    continue;
                }
            }
        }
        // A mismatch: the last '%' takes one character more, or there is none.
        if (starPattern == npos)
            return false;
        // The step is a whole GBK character, so a double-byte character is never split.
        starText += platform::GbkCharLength(text, starText);
        t = starText;
        p = starPattern;
    }
    // Trailing '%' match an empty rest, so "ab%%" matches "ab".
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

void RegisterGbkLike(sqlite3* db) {
    // Defining "like" for a connection replaces the built-in LIKE operator for both the plain form
    // and the ESCAPE form.
    for (int argc : {2, 3})
        sqlite3_create_function(db, "like", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                LikeFunction, nullptr, nullptr);
}
