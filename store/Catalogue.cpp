#include "Catalogue.h"

#include "app/Globals.h"
#include "external/qopfc/QoPfcSystem.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"

namespace {

// Open runs no query, so a file the key does not decrypt (another key, a plain
// database, random bytes) opens "successfully". Reading the schema proves the
// key fits; an empty schema (an empty or zero-byte file) is no catalogue
// either. A file cut short fails here too: its header names more pages than
// the file holds.
bool KeyFits(CDbQoLite& db) {
    std::unique_ptr<CSqlStatement> probe(db.Prepare("SELECT count(*) FROM sqlite_master"));
    return probe && probe->NextRow() && probe->GetInt(0) > 0;
}

}  // namespace

std::string CataloguePath() {
    const CQoPfcSystem fallback;
    const CQoPfcSystem& pfc = g_pPfcSystem ? *g_pPfcSystem : fallback;
    return pfc.GetDbPath(g_strUserId) + "VantriBB.dat";
}

std::unique_ptr<CDbQoLite> OpenCatalogue(QWidget* owner, unsigned boxFlags) {
    const std::string path = CataloguePath();
    if (platform::FindFile(path)) {
        auto db = std::make_unique<CDbQoLite>();
        if (db->Open(path.c_str(), kCatalogueKey) && KeyFits(*db))
            return db;
    }
    platform::MessageBox(owner, res::Code1002Text(), res::kTitleVantri, boxFlags);
    return nullptr;
}
