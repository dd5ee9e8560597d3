// Fuzz target: the catalogue tool's readable source format. Any text either
// parses or fails with a SourceError naming one of its lines; what parses
// writes back into a source that parses to the same records.
#include "FuzzCheck.h"
#include "platform/Gbk.h"
#include "tools/catalogue/CatalogueSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each record becomes one line: its kind, a colon, then its values, the first after a blank and
// the rest after " | ". A null is written as \N, an integer in decimal, and text after conversion
// from GBK to UTF-8; for example kind "T" with values 3 and null gives "T: 3 | \N".
std::string WriteSource(const std::vector<catalogue::Record>& records) {
    std::string text;
    for (const auto& record : records) {
        text += record.kind + ":";
        const char* separator = " ";
        for (const auto& value : record.values) {
            text += separator;
            separator = " | ";
            switch (value.kind) {
            case catalogue::Value::Kind::Null: text += "\\N"; break;
            case catalogue::Value::Kind::Integer: text += std::to_string(value.integer); break;
            case catalogue::Value::Kind::Text: text += platform::GbkToUtf8(value.text); break;
            }
        }
        text += "\n";
    }
    return text;
}

// Compares every field whatever the kind, so both parses must also leave the fields a kind does
// not use equal.
bool Same(const catalogue::Value& a, const catalogue::Value& b) {
    return a.kind == b.kind && a.integer == b.integer && a.text == b.text;
}

bool Same(const std::vector<catalogue::Record>& a, const std::vector<catalogue::Record>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].values.size() != b[i].values.size())
            return false;
        for (std::size_t j = 0; j < a[i].values.size(); ++j)
            if (!Same(a[i].values[j], b[i].values[j]))
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<catalogue::Record> records;
    // Only SourceError is caught; any other exception escapes, terminates the process and so
    // counts as a finding.
    try {
        records = catalogue::ParseSource(text);
    } catch (const catalogue::SourceError& e) {
        // "line N: ..." with N one of the text's lines.
        const std::string what = e.what();
        FUZZ_REQUIRE(what.rfind("line ", 0) == 0);
        // A message with no digits after "line " gives 0 here and fails the next check.
        const long line = std::strtol(what.c_str() + 5, nullptr, 10);
        FUZZ_REQUIRE(line >= 1 && line <= std::count(text.begin(), text.end(), '\n') + 1);
        return 0;
    }
    for (const auto& record : records)
        FUZZ_REQUIRE(!record.kind.empty() && !record.values.empty());
    // Written back and parsed again, the records must come out equal, kind by kind and value by
    // value.
    FUZZ_REQUIRE(Same(catalogue::ParseSource(WriteSource(records)), records));
    return 0;
}
