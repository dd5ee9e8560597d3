#pragma once
// LIKE for the catalogue's GBK text. SQLite's own LIKE reads text as UTF-8;
// GBK's double-byte characters are not valid UTF-8, so it takes many different
// Chinese names for the same one (小星星 LIKE 小燕子 is true there). Here a
// lead byte 0x81–0xFE and the byte after it are one character; ASCII letters
// compare without case, as SQLite's do; '%' matches any run of characters,
// '_' one character; after the escape character the next one is literal.
#include <optional>
#include <string_view>

struct sqlite3;

bool GbkLike(std::string_view pattern, std::string_view text, std::optional<char> escape);

// Makes the LIKE operator of `db` (both forms, with and without ESCAPE) use GbkLike.
void RegisterGbkLike(sqlite3* db);
