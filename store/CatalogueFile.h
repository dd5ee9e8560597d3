#pragma once
// Names the catalogue an action opens: the file, and the user whose favourites,
// history and skin row it reads and writes. The application forms it once and
// hands it to every part that opens the catalogue.
#include <string>

namespace store {

inline constexpr const char* kCatalogueKey = "R908@771T";
inline constexpr const char* kCatalogueFileName = "VantriBB.dat";

class CatalogueFile {
public:
    CatalogueFile(std::string path, std::string userId)
        : m_path(std::move(path)), m_userId(std::move(userId)) {}

    // "VantriBB.dat" in `folder`, a program path that ends with '/'.
    static CatalogueFile InFolder(const std::string& folder, std::string userId) {
        return CatalogueFile(folder + kCatalogueFileName, std::move(userId));
    }

    // A program (GBK) path.
    const std::string& Path() const { return m_path; }
    // Spliced into the per-user texts; the program's user is always "".
    const std::string& UserId() const { return m_userId; }

private:
    std::string m_path;
    std::string m_userId;
};

}  // namespace store
