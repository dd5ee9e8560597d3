/*
 * Turns a UTF-8 text source into a list of Records, one for each line of the form "kind: field |
 * field | ...". Blank lines and lines starting with '#' are skipped. Each kind is looked up in a
 * fixed table of field shapes that says how many fields it takes and whether each is an integer or
 * text. Text fields are converted to GBK, integers must parse completely, and missing optional
 * trailing fields take the table's defaults. Any bad line throws SourceError with its line number,
 * so a source either parses fully or not at all.
 */
#include "CatalogueSource.h"

#include "platform/Gbk.h"

#include <charconv>
#include <map>
#include <sstream>
#include <string_view>

namespace catalogue {
namespace {

// How ParseValue reads one field: as a whole number or as text.
enum class Field { Integer, Text };

// The fields a kind takes: every required field must be present, then up to optional.size() more,
// read left to right.
struct KindShape {
    std::vector<Field> required;
    std::vector<Field> optional;
    // One default for each optional field, by position, used when the line stops before it.
    std::vector<Value> optionalDefaults;
};

const std::map<std::string, KindShape, std::less<>>& Shapes() {
    using F = Field;
    // Only "title" has optional fields: two of them (an integer defaulting to 0 and a text), so a
    // title line has 3 to 5 fields.
    static const std::map<std::string, KindShape, std::less<>> shapes{
        {"class", {{F::Integer, F::Integer, F::Text}, {}, {}}},
        {"title",
         {{F::Integer, F::Integer, F::Text},
          {F::Integer, F::Text},
          {Value{Value::Kind::Integer, 0, {}},
           Value{Value::Kind::Text, 0, "2011-01-01 00:00:00"}}}},
        {"cartoon-class", {{F::Integer, F::Text}, {}, {}}},
        {"cartoon", {{F::Integer, F::Text, F::Text}, {}, {}}},
        {"favourite", {{F::Integer, F::Text, F::Integer, F::Text}, {}, {}}},
        {"played", {{F::Integer, F::Text, F::Integer, F::Text}, {}, {}}},
        {"skin", {{F::Integer, F::Integer, F::Integer, F::Text, F::Text, F::Text}, {}, {}}},
    };
    return shapes;
}

// Strips spaces, tabs and carriage returns at both ends, so CRLF sources parse like LF ones; an
// all-blank input gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splitting always yields at least one field: "" gives one empty field, and "a|b|" gives three
// with the last one empty.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const auto bar = text.find('|');
        fields.push_back(Trim(text.substr(0, bar)));
        if (bar == std::string_view::npos)
            return fields;
        text.remove_prefix(bar + 1);
    }
}

// A field of exactly \N becomes an empty Value whatever its type; otherwise text goes through GBK
// conversion and integers are checked strictly.
Value ParseValue(std::string_view field, Field type, int line) {
    if (field == "\\N")
        return Value{};
    if (type == Field::Text)
        return Value{Value::Kind::Text, 0, platform::Utf8ToGbk(field)};
    long long number = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), number);
    // from_chars must consume the whole field, so "12x", "" or " 1" are rejected; overflow sets ec
    // and is rejected too.
    if (ec != std::errc() || end != field.data() + field.size())
        throw SourceError(line, "not a whole number: \"" + std::string(field) + "\"");
    return Value{Value::Kind::Integer, number, {}};
}

}  // namespace

// Lines are counted from 1 and the count goes into every SourceError, including the ones
// ParseValue throws.
std::vector<Record> ParseSource(const std::string& utf8Text) {
    std::vector<Record> records;
    std::istringstream in(utf8Text);
    std::string rawLine;
    int line = 0;
    while (std::getline(in, rawLine)) {
        ++line;
        std::string_view text = Trim(rawLine);
        // A three-byte prefix with these exact values is dropped from the first line only, before
        // the blank and comment checks.
        if (line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF")
            text = Trim(text.substr(3));
        if (text.empty() || text.front() == '#')
            continue;
        const auto colon = text.find(':');
        if (colon == std::string_view::npos)
            throw SourceError(line, "expected \"kind: fields\"");
        // The kind ends at the first colon, so later colons belong to the fields.
        const std::string_view kind = Trim(text.substr(0, colon));
        const auto shape = Shapes().find(kind);
        if (shape == Shapes().end())
            throw SourceError(line, "unknown kind \"" + std::string(kind) + "\"");
        const auto fields = SplitFields(text.substr(colon + 1));
        const auto& required = shape->second.required;
        const auto& optional = shape->second.optional;
        // Example: "title: 1 | 2 | x" has 3 fields, within 3..5, while "class: 1 | 2" fails with 2
        // of 3.
        if (fields.size() < required.size() || fields.size() > required.size() + optional.size())
            throw SourceError(line, "wrong number of fields for \"" + std::string(kind) + "\"");
        Record record{std::string(kind), {}};
        // The loop runs over every declared field, so every record of a kind holds the same number
        // of values, with defaults filling the gaps.
        for (std::size_t i = 0; i < required.size() + optional.size(); ++i) {
            const bool present = i < fields.size();
            const Field type = i < required.size() ? required[i] : optional[i - required.size()];
            record.values.push_back(present ? ParseValue(fields[i], type, line)
                                            : shape->second.optionalDefaults[i - required.size()]);
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace catalogue
