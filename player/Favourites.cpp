#include "Favourites.h"

#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "store/Catalogue.h"
#include "store/CatalogueSql.h"
#include "store/CatalogueUser.h"

#include <memory>
#include <optional>

namespace {

using Statement = std::unique_ptr<CSqlStatement>;

Statement Query(CDbQoLite& db, const std::string& sql) {
    return Statement(db.Prepare(sql.c_str()));
}

// The title number of the last catalogue row with this name ("" for none) and
// that row's play count.
struct CatalogueRow {
    std::string number;
    int clicks = 0;
    bool found = false;
};

CatalogueRow FindTitle(CDbQoLite& db, const std::string& title) {
    CatalogueRow row;
    auto rows = Query(db, sql::TitleByName(title));
    while (rows->NextRow()) {
        row.number = rows->GetText(0);
        row.clicks = rows->GetInt(4);
        row.found = true;
    }
    return row;
}

// The last row of a favourites or history query: title number and count.
// Nothing when the first step yields no row.
struct CountedRow {
    std::string number;
    int count = 0;
};

std::optional<CountedRow> LastCountedRow(CDbQoLite& db, const std::string& sql) {
    auto rows = Query(db, sql);
    if (!rows->NextRow())
        return std::nullopt;
    CountedRow row;
    do {
        row.number = rows->GetText(1);
        row.count = rows->GetInt(3);
    } while (rows->NextRow());
    return row;
}

}  // namespace

namespace favourites {

void Add(QWidget* panel, const std::string& title) {
    std::unique_ptr<CDbQoLite> db = OpenCatalogue(panel, platform::MB_ICONHAND);
    if (!db)
        return;
    const std::string number = FindTitle(*db, title).number;
    if (const auto favourite = LastCountedRow(*db, sql::FavouriteOfTitle(number))) {
        platform::MessageBox(nullptr, platform::Format(res::kFavouriteAgainFormat, title.c_str()),
                             res::kTitleLalora, platform::MB_ICONINFORMATION);
        // Re-stamped only after the box: it moves to the top of the list.
        db->ExecuteSql(sql::UpdateFavourite(favourite->count + 1, favourite->number).c_str());
        return;
    }
    const bool added = db->ExecuteSql(sql::InsertFavourite(number, g_strUserId).c_str());
    platform::MessageBox(
        nullptr,
        platform::Format(added ? res::kFavouriteAddedFormat : res::kFavouriteFailedFormat,
                         title.c_str()),
        res::kTitleLalora, platform::MB_ICONEXCLAMATION);
}

void RecordPlay(QWidget* panel, const std::string& title) {
    std::unique_ptr<CDbQoLite> db = OpenCatalogue(panel, platform::MB_ICONHAND);
    if (!db)
        return;
    CatalogueRow row = FindTitle(*db, title);
    if (row.found)
        db->ExecuteSql(sql::UpdateTitleClicks(row.clicks + 1, row.number).c_str());
    if (const auto played = LastCountedRow(*db, sql::PlayedOfTitle(row.number)))
        db->ExecuteSql(sql::UpdatePlayed(played->count + 1, played->number).c_str());
    else
        db->ExecuteSql(sql::InsertPlayed(row.number, g_strUserId).c_str());
}

}  // namespace favourites
