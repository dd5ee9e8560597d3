/*
 * Builds a real encrypted catalogue from source text with the catalogue tool's own parser and
 * writer, then writes an ini whose DataFolder is the scratch folder and swaps it in as the
 * program's global configuration. The destructor puts back the configuration from the executable's
 * folder. Rows and IntOf read the file through their own CDbQoLite connection via ForEachRow,
 * apart from the code under test. BadCatalogue makers write files at the catalogue's place that
 * the catalogue key cannot read.
 */
#include "CatalogueFixture.h"

#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "store/DbQoLite.h"
#include "tools/catalogue/CatalogueFile.h"

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace testsupport {

namespace {

// The source is GBK text, so it is converted to UTF-8 before parsing; the key defaults to the
// program's catalogue key.
void Write(const std::string& source, const std::filesystem::path& file,
           const std::string& key = store::kCatalogueKey) {
    catalogue::WriteCatalogue(catalogue::ParseSource(platform::GbkToUtf8(source)), file.string(),
                              key);
}

// The small catalogue as the tool writes it, cut after `keep` bytes (or halved).
void WriteCut(const std::filesystem::path& file, std::optional<std::size_t> keep) {
    // Writes a whole catalogue and then truncates it: keep 1000 leaves the first 1000 bytes, and
    // no value leaves half the file.
    Write(SmallCatalogueSource(), file);
    const std::string whole = ReadFile(file);
    WriteFile(file, whole.substr(0, keep.value_or(whole.size() / 2)));
}

std::string RandomBytes(std::size_t size) {
    // A fixed seed gives the same bytes on every run, and each character takes the low byte of one
    // engine output.
    std::mt19937 engine(20111);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

// A readable SQLite database with tables, but not encrypted.
void WritePlainDatabase(const std::filesystem::path& file) {
    // Removes any earlier file so that sqlite3_open makes a new one; no key is set, so the pages
    // stay unencrypted.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE T_Rezodi_Class(f_ClassID, f_TypeID, f_ClassName);"
                 "INSERT INTO T_Rezodi_Class VALUES (11, 1, 'songs');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Steps through `sql` on the fixture's file, at most 10,000 rows.
void ForEachRow(const std::filesystem::path& file, const std::string& sql,
                const std::function<void(CSqlStatement&)>& read) {
    CDbQoLite db;
    // If the file does not open, `read` is never called, so Rows returns nothing and IntOf keeps
    // -1.
    if (!db.Open(platform::GbkPath(file).c_str(), store::kCatalogueKey))
        return;
    std::unique_ptr<CSqlStatement> statement(db.Prepare(sql.c_str()));
    // The loop stops at the first false from NextRow, so a statement that starts over never
    // repeats its rows; the guard caps it at 10,000 rows.
    for (int guard = 0; guard < 10000 && statement->NextRow(); ++guard)
        read(*statement);
}

}  // namespace

CatalogueFixture::CatalogueFixture(const std::string& source, const std::string& key) {
    // The catalogue is written first, then the ini naming its folder, then the configuration is
    // replaced, so configuration never names a folder without the file.
    Write(source, File(), key);
    const auto ini = m_folder.Path() / "Lalora.ini";
    WriteFile(ini, "[Lalora]\nDataFolder=" + m_folder.ProgramPath() + "\n");
    platform::Config::ReplaceForTesting(platform::Config(platform::GbkPath(ini)));
}

CatalogueFixture::~CatalogueFixture() {
    // Restores the configuration the program would load from its own folder, undoing the
    // constructor's swap.
    platform::Config::ReplaceForTesting(
        platform::Config(platform::ExecutableFolder() + platform::Config::kFileName));
}

store::CatalogueFile CatalogueFixture::Catalogue() const {
    // The empty second argument is the empty user that the header describes.
    return store::CatalogueFile::InFolder(m_folder.ProgramPath(), "");
}

std::vector<std::vector<std::string>> CatalogueFixture::Rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    ForEachRow(File(), sql, [&](CSqlStatement& statement) {
        std::vector<std::string> row;
        // Each GetText result is copied into a std::string at once, because the next GetText call
        // overwrites the shared buffer.
        for (int c = 0; c < statement.GetColumnCount(); ++c)
            row.emplace_back(statement.GetText(c));
        rows.push_back(std::move(row));
    });
    return rows;
}

int CatalogueFixture::IntOf(const std::string& sql) const {
    int value = -1;
    // Each row overwrites `value`, so the last row's first column wins; with no rows, -1 remains.
    ForEachRow(File(), sql, [&](CSqlStatement& statement) { value = statement.GetInt(0); });
    return value;
}

std::string SmallCatalogueSource() {
    // Class 11 has titles 1 to 3, class 12 has none, class 21 has the other six, and cartoon class
    // 2 is empty.
    return R"(# test catalogue
class: 11 | 1 | 经典儿歌
class: 12 | 1 | 空的类
class: 21 | 2 | 童话故事
title: 1 | 11 | 小星星 | 5
title: 2 | 11 | 两只老虎 | 0
title: 3 | 11 | ABC Song | 0
title: 4 | 21 | 小红帽 | 9
title: 5 | 21 | Tom's Day | 0
title: 6 | 21 | 100% 快乐 | 0
title: 7 | 21 | 1000 快乐 | 0
title: 8 | 21 | a_b | 0
title: 9 | 21 | axb | 0
cartoon-class: 1 | 经典动画
cartoon-class: 2 | 空的动画类
cartoon: 1 | 小蝌蚪找妈妈 | http://127.0.0.1/cartoon/1.htm
cartoon: 1 | 大闹天宫 | http://127.0.0.1/cartoon/2.htm
)";
}

std::vector<BadCatalogue> BadCatalogues() {
    using Path = std::filesystem::path;
    // Truncated files come from WriteCut at half, 4096 and 1000 bytes; the other-key case runs the
    // normal writer with a different key.
    return {
        {"zero bytes", [](const Path& f) { WriteFile(f, ""); }},
        {"cut to half", [](const Path& f) { WriteCut(f, std::nullopt); }},
        {"cut to its first page", [](const Path& f) { WriteCut(f, 4096); }},
        {"cut inside its first page", [](const Path& f) { WriteCut(f, 1000); }},
        {"random bytes", [](const Path& f) { WriteFile(f, RandomBytes(64 * 1024)); }},
        {"written with another key",
         [](const Path& f) { Write(SmallCatalogueSource(), f, "R908@771X"); }},
        {"unencrypted", [](const Path& f) { WritePlainDatabase(f); }},
    };
}

}  // namespace testsupport
