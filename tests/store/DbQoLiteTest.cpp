// The SQLite wrapper on real encrypted files.
#include "store/CatalogueFile.h"
#include "store/DbQoLite.h"

#include "tests/support/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::CatalogueFixture;

namespace {

// Opens `file` with `key` (the catalogue key unless given) and only records a non-fatal failure
// when Open returns false, so the caller still gets the object and can go on probing it, as the
// bad-file cases below do.
std::unique_ptr<CDbQoLite> OpenFile(const std::filesystem::path& file,
                                    const char* key = store::kCatalogueKey) {
    auto db = std::make_unique<CDbQoLite>();
    EXPECT_TRUE(db->Open(file.string().c_str(), key));
    return db;
}

// Counts rows until NextRow first returns false, stopping at 1000 so the loop ends even if it
// never does; the statement belongs to the unique_ptr and is deleted at return.
int CountRows(CDbQoLite& db, const char* sql) {
    std::unique_ptr<CSqlStatement> statement(db.Prepare(sql));
    int rows = 0;
    while (statement->NextRow() && rows < 1000)
        ++rows;
    return rows;
}

// Each test gets its own encrypted catalogue built from the small source, and the fixture's
// constructor points the program's configuration at it.
class DbQoLiteTest : public ::testing::Test {
protected:
    CatalogueFixture catalogue{testsupport::SmallCatalogueSource()};
};

// Class 11 holds titles 1 to 3 in the small source, so three rows come before NextRow returns
// false once; the call after that starts the statement over and yields the first row again.
TEST_F(DbQoLiteTest, ExhaustedStatementStartsAgainAfterOneFalse) {
    auto db = OpenFile(catalogue.File());
    std::unique_ptr<CSqlStatement> s(
        db->Prepare("SELECT f_ProgramName FROM T_Rezodi_FileList WHERE f_ClassID=11"));
    std::vector<std::string> first;
    while (s->NextRow() && first.size() < 10)
        first.emplace_back(s->GetText(0));
    ASSERT_EQ(first.size(), 3u);
    ASSERT_TRUE(s->NextRow());
    EXPECT_EQ(s->GetText(0), first[0]);
}

// ExecuteSql returns false both when a row comes and when the statement fails (the missing table);
// it returns true only when the statement completes without a row, as with f_FileID=-1 or the
// update.
TEST_F(DbQoLiteTest, ExecuteIsTrueOnlyWhenNoRowComes) {
    auto db = OpenFile(catalogue.File());
    EXPECT_FALSE(db->ExecuteSql("SELECT * FROM T_Rezodi_FileList"));
    EXPECT_TRUE(db->ExecuteSql("SELECT * FROM T_Rezodi_FileList WHERE f_FileID=-1"));
    EXPECT_TRUE(db->ExecuteSql("UPDATE T_Rezodi_FileList SET f_Clicks=1 WHERE f_FileID=2"));
    EXPECT_FALSE(db->ExecuteSql("UPDATE no_such_table SET x=1"));
}

// SQL NULL, and a column index past the two the query returns, both read as the text "(null)";
// NULL also reads as the integer 0.
TEST_F(DbQoLiteTest, NullReadsAsTextNullAndZero) {
    auto db = OpenFile(catalogue.File());
    std::unique_ptr<CSqlStatement> s(db->Prepare("SELECT NULL, 'x'"));
    ASSERT_TRUE(s->NextRow());
    EXPECT_STREQ(s->GetText(0), "(null)");
    EXPECT_EQ(s->GetInt(0), 0);
    EXPECT_STREQ(s->GetText(7), "(null)");  // a column outside the result
    EXPECT_EQ(s->GetColumnCount(), 2);
}

TEST_F(DbQoLiteTest, GetTextBufferIsOverwrittenByTheNextCall) {
    auto db = OpenFile(catalogue.File());
    std::unique_ptr<CSqlStatement> s(db->Prepare("SELECT 'first', 'second'"));
    ASSERT_TRUE(s->NextRow());
    const char* first = s->GetText(0);
    const char* second = s->GetText(1);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "second");
}

// Open still reports success with the wrong key; only the statements that read or write the file
// fail.
TEST_F(DbQoLiteTest, WrongKeyOpensButNothingRuns) {
    auto db = OpenFile(catalogue.File(), "wrong-key");
    EXPECT_EQ(CountRows(*db, "SELECT * FROM T_Rezodi_FileList"), 0);
    EXPECT_FALSE(db->ExecuteSql("UPDATE T_Rezodi_FileList SET f_Clicks=1"));
}

TEST(DbQoLiteBadFiles, NothingCrashesNoRowsNoExecute) {
    testsupport::ScratchDir dir;
    CatalogueFixture good(testsupport::SmallCatalogueSource());
    const std::string catalogueBytes = testsupport::ReadFile(good.File());
    // A catalogue with one class and nothing else, used for the dropped-view check at the end.
    CatalogueFixture noView("class: 1 | 1 | x\n");
    {
        // A catalogue missing a view: the view's query fails, the rest works.
        auto db = OpenFile(noView.File());
        EXPECT_TRUE(db->ExecuteSql("DROP VIEW V_Rezodi_Played"));
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each byte pattern is one kind of unreadable file: plain text, nothing, the first third of a
    // real catalogue, its first 100 bytes, and a SQLite header padded with zeros to 4096 bytes (16
    // + 4080).
    const Case cases[] = {
        {"text.dat", "this is not a database at all\n"},
        {"empty.dat", ""},
        {"truncated.dat", catalogueBytes.substr(0, catalogueBytes.size() / 3)},
        {"header-only.dat", catalogueBytes.substr(0, 100)},
        {"plain-sqlite.dat", std::string("SQLite format 3\0", 16) + std::string(4080, '\0')},
    };
    for (const auto& c : cases) {
        const auto path = dir.Path() / c.name;
        testsupport::WriteFile(path, c.bytes);
        auto db = OpenFile(path);
        // OpenFile still expects Open to succeed on these files, so the failure has to show up as
        // no rows and a false ExecuteSql.
        EXPECT_EQ(CountRows(*db, "SELECT * FROM T_Rezodi_FileList"), 0) << c.name;
        EXPECT_FALSE(db->ExecuteSql("INSERT INTO T_Rezodi_Played VALUES (NULL, 1, 'now', 0, '')"))
            << c.name;
    }
    auto db = OpenFile(noView.File());
    // With the view dropped, only the view's query gives no rows; the class table still returns
    // its single row.
    EXPECT_EQ(CountRows(*db, "SELECT * FROM V_Rezodi_Played"), 0);
    EXPECT_EQ(CountRows(*db, "SELECT * FROM T_Rezodi_Class"), 1);
}

TEST(DbQoLiteBadFiles, OpenOfAMissingFileCreatesNothing) {
    testsupport::ScratchDir dir;
    const auto path = dir.Path() / "VantriBB.dat";
    CDbQoLite db;
    // Opening a path that does not exist fails, and the file must not be created as a side effect.
    EXPECT_FALSE(db.Open(path.string().c_str(), store::kCatalogueKey));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
