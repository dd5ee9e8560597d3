#pragma once
// A real encrypted catalogue in a scratch folder, made by the catalogue tool's
// own code, with the program's configuration pointed at it.
#include "TestSupport.h"

#include "store/CatalogueFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class CatalogueFixture {
public:
    // `source` is catalogue source text as the tests' literals hold it (GBK).
    explicit CatalogueFixture(const std::string& source, const std::string& key = "R908@771T");
    ~CatalogueFixture();

    const ScratchDir& Folder() const { return m_folder; }
    std::filesystem::path File() const { return m_folder.Path() / "VantriBB.dat"; }
    // The catalogue as the program names it: this file, the empty user.
    store::CatalogueFile Catalogue() const;

    // For checks, read past the code under test: every row of `sql` with each
    // column as text (SQL NULL as "(null)"); nothing when the file does not open.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const;
    // The first column of the last row as an integer; -1 when no row comes.
    int IntOf(const std::string& sql) const;

private:
    ScratchDir m_folder;
};

// A small catalogue with every kind of record.
std::string SmallCatalogueSource();

// A file at the catalogue's place that the program's key does not read.
struct BadCatalogue {
    const char* name;
    // Writes it at `file`.
    std::function<void(const std::filesystem::path& file)> make;
};

// Every kind: zero bytes, a real catalogue cut at three places, random bytes,
// one written with another key, and a readable SQLite file without encryption.
std::vector<BadCatalogue> BadCatalogues();

// A catalogue that is not there: whoever opens it shows CODE:1002 and changes nothing.
inline store::CatalogueFile NoCatalogue() {
    return store::CatalogueFile("", "");
}

}  // namespace testsupport
