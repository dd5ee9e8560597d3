/*
 * Reads and writes INI files by reading the whole file on each call, decoding it into GBK lines
 * according to its byte-order mark, and scanning those lines for "[section]" headers and
 * "key=value" lines. GetPrivateProfileString stops at the first matching key inside the first
 * matching section. WritePrivateProfileString edits the same line list in memory, re-encodes it in
 * the file's own encoding and replaces the file as a whole through ReplaceFileContent. Nothing is
 * kept between calls, so each call sees the file as it is on disk.
 */
#include "ProfileFile.h"

#include "FileSystem.h"
#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

// A string of blanks only gives an empty view; otherwise both ends are cut, so " a b\r" gives "a
// b".
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// ASCII letters match in either case; a GBK character (whose trail byte may
// look like a letter) only as itself.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Lengths must match exactly, so GBK and ASCII names of different byte counts never compare
    // equal; "Main" and "mAIN" match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both bytes of a double-byte character are compared raw and skipped together, so a trail
        // byte in 'A'..'Z' is never folded to lower case.
        if (GbkCharLength(a, i) == 2) {
            if (a.compare(i, 2, b, i, 2) != 0)
                return false;
            ++i;
            continue;
        }
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// How the file's text was stored. Other editors save profile files with a
// byte-order mark (UTF-8 or UTF-16); those are read as text and written back
// the same way, so a write never turns such a file into a mix of encodings.
enum class TextEncoding { Plain, Utf8Bom, Utf16LE, Utf16BE };

struct ProfileText {
    TextEncoding encoding = TextEncoding::Plain;
    std::vector<std::string> lines;  // GBK, without line ends
};

// A file that cannot be opened yields no bytes, so a missing profile reads as one with no lines.
std::string ReadAll(std::string_view path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

// The program's GBK text of the file, whatever mark it starts with.
std::string DecodeText(std::string_view bytes, TextEncoding& encoding) {
    if (StartsWith(bytes, kUtf8Bom)) {
        encoding = TextEncoding::Utf8Bom;
        return Utf8ToGbk(bytes.substr(kUtf8Bom.size()));
    }
    const bool le = StartsWith(bytes, kUtf16LEBom);
    if (le || StartsWith(bytes, kUtf16BEBom)) {
        encoding = le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::Stateless);
        // Both UTF-16 marks are two bytes long, and the mark is not part of the decoded text.
        const std::string_view body = bytes.substr(2);
        const QString text =
            decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
        return QStringToGbk(text);
    }
    encoding = TextEncoding::Plain;
    return std::string(bytes);
}

// The inverse of DecodeText: the mark is put back in front of the converted text, and Plain falls
// out of the switch to return the GBK bytes unchanged.
std::string EncodeText(const std::string& gbk, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Plain: break;
    case TextEncoding::Utf8Bom: return std::string(kUtf8Bom) + GbkToUtf8(gbk);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool le = encoding == TextEncoding::Utf16LE;
        QStringEncoder encode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::Stateless);
        const QByteArray body = encode(GbkToQString(gbk));
        return std::string(le ? kUtf16LEBom : kUtf16BEBom) + body.toStdString();
    }
    }
    return gbk;
}

// Lines end with CR LF, LF or a lone CR (old Mac files).
ProfileText ReadProfile(std::string_view path) {
    ProfileText profile;
    const std::string text = DecodeText(ReadAll(path), profile.encoding);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            profile.lines.push_back(text.substr(start));
            break;
        }
        profile.lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return profile;
}

// "[name]" → name; anything else → nothing. The name ends at the first ']'
// that is a character of its own, not the trail byte of a GBK one.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    for (std::size_t i = 1; i < line.size(); i += GbkCharLength(line, i))
        if (line[i] == ']')
            return Trim(line.substr(1, i - 1));
    return std::nullopt;
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The line is split at its first '=', so "a = b=c" gives key "a" and value "b=c"; a line without
// '=' is not a key line.
std::optional<KeyLine> SplitKey(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Only a pair of the same quote at both ends is removed: "'x'" gives x, while "'x\"" stays as it
// is.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    std::string_view path) {
    std::optional<std::string> found;
    bool inSection = false;
    // The first header that matches opens the section, and the next header ends the search, so a
    // section repeated later in the file is never read.
    for (const auto& line : ReadProfile(path).lines) {
        if (auto name = SectionName(line)) {
            if (inSection)
                break;
            inSection = EqualsNoCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto kv = SplitKey(line); kv && EqualsNoCase(kv->key, key)) {
            found = std::string(Unquote(kv->value));
            break;
        }
    }
    // The default also covers a missing file, since that reads as no lines at all.
    std::string value = found ? *found : std::string(defaultValue);
    // A size of 0 returns empty before `bufferSize - 1` could wrap around; with size 4, "hello" is
    // cut to "hel", leaving room for the caller's terminating NUL.
    if (bufferSize == 0)
        return {};
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path) {
    // A line break would let the value write lines of its own.
    for (std::string_view part : {section, key, value})
        if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            return false;
    // Reading first keeps every existing line and the file's encoding, which EncodeText uses again
    // on the way out.
    ProfileText profile = ReadProfile(path);
    std::vector<std::string>& lines = profile.lines;
    const std::string entry = std::string(key) + "=" + std::string(value);

    // `sectionLine` marks the first matching header; `insertAt` moves to just past the section's
    // last non-blank line, so a new key goes above the blank lines that separate it from the next
    // section.
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> insertAt;
    bool written = false;
    for (std::size_t i = 0; i < lines.size() && !written; ++i) {
        if (auto name = SectionName(lines[i])) {
            // A second header after the matching one ends the section; only the first matching
            // section is ever changed.
            if (sectionLine)
                break;
            if (EqualsNoCase(*name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (auto kv = SplitKey(lines[i]); kv && EqualsNoCase(kv->key, key)) {
            // The whole line is replaced, so the key takes the caller's spelling and any quotes
            // around the old value are dropped.
            lines[i] = entry;
            written = true;
        } else if (!Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionLine) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
        } else {
            // A missing section is added at the end of the file together with its single key.
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
    }

    // Every line, the last one included, ends with CR LF, so a file that used LF or lone CR ends
    // up with CR LF throughout.
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return ReplaceFileContent(FsPath(path), EncodeText(text, profile.encoding));
}

}  // namespace platform
