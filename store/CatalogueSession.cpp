/*
 * Implements the catalogue session. Open turns a CatalogueFile into a connection opened with the
 * catalogue key, paired with the user id. Each query method builds its text with the sql
 * functions, runs it through ForEachRow or Execute, and copies fixed columns into plain structs.
 * Readers that return one record keep whatever the callback set last, and ForEachRow's result
 * tells whether any row came. RecordPlay and AddFavourite chain a title lookup into a history or
 * favourites read, then one or two writes.
 */
#include "CatalogueSession.h"

#include "CatalogueSql.h"

namespace store {
namespace {

// Where "SELECT *" rows hold what the program reads: the catalogue's format
// fixes these positions.
namespace column {
// Positions are zero-based and follow each table's column order; a changed layout must be changed
// here too.
constexpr int kClassNumber = 1;  // T_Rezodi_Class
constexpr int kClassName = 2;
constexpr int kTitleNumber = 0;  // T_Rezodi_FileList
constexpr int kTitleName = 2;
constexpr int kTitleClicks = 4;
constexpr int kCartoonClassNumber = 0;  // T_Rezodi_MovieClass
constexpr int kCartoonClassName = 1;
constexpr int kPageName = 2;  // T_Rezodi_MovieList
constexpr int kPageAddress = 3;
// Both inserts write NULL, title number, time, count and user, which puts the number at 1 and the
// count at 3.
constexpr int kCountedTitleNumber = 1;  // T_Rezodi_Favorites, T_Rezodi_Played
constexpr int kCountedCount = 3;
constexpr int kListedTitleName = 5;  // V_Rezodi_Favorites, V_Rezodi_Played
// Follows InsertSkin's value order after the leading NULL id: hue, saturation, brightness,
// texture.
constexpr int kSkinHue = 1;          // T_Sys_Skins
constexpr int kSkinSaturation = 2;
constexpr int kSkinBrightness = 3;
constexpr int kSkinTexture = 4;
}  // namespace column

}  // namespace

// The session takes the connection over; no connection means no session.
std::optional<CatalogueSession> CatalogueSession::Open(const CatalogueFile& file) {
    std::optional<Connection> connection = Connection::OpenExisting(file.Path(), kCatalogueKey);
    if (!connection)
        return std::nullopt;
    return CatalogueSession(std::move(*connection), file.UserId());
}

void CatalogueSession::PrepareToOpen(const CatalogueFile& file) {
    Connection::PrepareToOpen(file.Path(), kCatalogueKey);
}

CatalogueSession::CatalogueSession(Connection connection, std::string userId)
    : m_connection(std::move(connection)), m_userId(std::move(userId)) {}

// The type goes through IntegerLiteral, so a non-numeric type makes a text the engine rejects, and
// the result is an empty list.
std::vector<TitleClass> CatalogueSession::ClassesOfType(std::string_view type) {
    std::vector<TitleClass> classes;
    m_connection.ForEachRow(sql::ClassesOfType(type), [&](CSqlStatement& row) {
        TitleClass titleClass;
        titleClass.number = row.GetInt(column::kClassNumber);
        titleClass.name = row.GetText(column::kClassName);
        classes.push_back(std::move(titleClass));
    });
    return classes;
}

std::vector<TitleEntry> CatalogueSession::TitlesOfClass(int classNumber) {
    return Titles(sql::TitlesOfClass(classNumber), column::kTitleName);
}

std::vector<CartoonClass> CatalogueSession::CartoonClasses() {
    std::vector<CartoonClass> classes;
    m_connection.ForEachRow(sql::CartoonClasses(), [&](CSqlStatement& row) {
        CartoonClass cartoonClass;
        cartoonClass.number = row.GetInt(column::kCartoonClassNumber);
        cartoonClass.name = row.GetText(column::kCartoonClassName);
        classes.push_back(std::move(cartoonClass));
    });
    return classes;
}

std::vector<CartoonPage> CatalogueSession::PagesOfCartoonClass(int classNumber) {
    std::vector<CartoonPage> pages;
    m_connection.ForEachRow(sql::PagesOfCartoonClass(classNumber), [&](CSqlStatement& row) {
        CartoonPage page;
        page.name = row.GetText(column::kPageName);
        page.address = row.GetText(column::kPageAddress);
        pages.push_back(std::move(page));
    });
    return pages;
}

// History is returned after the switch, so that every HomeTab value leads to a return.
std::vector<TitleEntry> CatalogueSession::HomeList(HomeTab tab) {
    switch (tab) {
    case HomeTab::Latest: return Titles(sql::LatestTitles(), column::kTitleName);
    case HomeTab::Favourites:
        // Favourites and history come from views, whose title name sits in another column than in
        // plain title rows.
        return Titles(sql::FavouritesOfUser(m_userId), column::kListedTitleName);
    case HomeTab::History: break;
    }
    return Titles(sql::HistoryOfUser(m_userId), column::kListedTitleName);
}

// Shared by the tree and home lists; only the column that holds the name differs.
std::vector<TitleEntry> CatalogueSession::Titles(const std::string& sql, int nameColumn) {
    std::vector<TitleEntry> titles;
    m_connection.ForEachRow(
        sql, [&](CSqlStatement& row) { titles.push_back(TitleEntry{row.GetText(nameColumn)}); });
    return titles;
}

// The name is matched with LIKE, escaped so that % and _ in a title are literal. Each row
// overwrites title, so the last match wins.
std::optional<CatalogueTitle> CatalogueSession::FindTitle(std::string_view name) {
    CatalogueTitle title;
    const bool found = m_connection.ForEachRow(sql::TitleByName(name), [&](CSqlStatement& row) {
        title.number = row.GetText(column::kTitleNumber);
        title.clicks = row.GetInt(column::kTitleClicks);
    });
    if (!found)
        return std::nullopt;
    return title;
}

std::optional<CatalogueSession::CountedRow> CatalogueSession::LastCountedRow(
    const std::string& sql) {
    CountedRow counted;
    const bool found = m_connection.ForEachRow(sql, [&](CSqlStatement& row) {
        counted.number = row.GetText(column::kCountedTitleNumber);
        counted.count = row.GetInt(column::kCountedCount);
    });
    if (!found)
        return std::nullopt;
    return counted;
}

// A title with clicks 7 goes to 8. Its history row with count 2 goes to 3 and is re-stamped; with
// no history row, one is inserted with count 0.
void CatalogueSession::RecordPlay(std::string_view title) {
    const std::optional<CatalogueTitle> found = FindTitle(title);
    // Not found: the history texts get an empty title number, which leaves
    // them invalid, so nothing is recorded.
    const std::string number = found ? found->number : std::string();
    if (found)
        m_connection.Execute(sql::UpdateTitleClicks(found->clicks + 1, found->number));
    if (const auto played = LastCountedRow(sql::PlayedOfTitle(number)))
        m_connection.Execute(sql::UpdatePlayed(played->count + 1, played->number));
    else
        m_connection.Execute(sql::InsertPlayed(number, m_userId));
}

// For an unknown title the number is empty, so the favourite lookup finds no row and the insert
// text is rejected, which gives NotAdded. Only the insert's outcome is reported; AlreadyFavourite
// does not depend on the update.
FavouriteResult CatalogueSession::AddFavourite(std::string_view title,
                                               const std::function<void()>& beforeRestamp) {
    const std::optional<CatalogueTitle> found = FindTitle(title);
    const std::string number = found ? found->number : std::string();
    if (const auto favourite = LastCountedRow(sql::FavouriteOfTitle(number))) {
        if (beforeRestamp)
            beforeRestamp();
        // Re-stamped: it moves to the top of the favourites list.
        m_connection.Execute(sql::UpdateFavourite(favourite->count + 1, favourite->number));
        return FavouriteResult::AlreadyFavourite;
    }
    return m_connection.Execute(sql::InsertFavourite(number, m_userId)) ? FavouriteResult::Added
                                                                        : FavouriteResult::NotAdded;
}

// The last row wins, as in FindTitle.
std::optional<SkinRow> CatalogueSession::SavedSkin() {
    SkinRow skin;
    const bool found = m_connection.ForEachRow(sql::SkinsOfUser(m_userId), [&](CSqlStatement& row) {
        skin.hue = row.GetInt(column::kSkinHue);
        skin.saturation = row.GetInt(column::kSkinSaturation);
        skin.brightness = row.GetInt(column::kSkinBrightness);
        skin.texture = row.GetText(column::kSkinTexture);
    });
    if (!found)
        return std::nullopt;
    return skin;
}

void CatalogueSession::SaveSkin(const SkinRow& row, std::string_view theme) {
    // Only whether a row exists is looked at; the update reaches every row of the user.
    const bool exists = m_connection.ForEachRow(sql::SkinsOfUser(m_userId), [](CSqlStatement&) {});
    // The insert happens only when the check found no row, so a user who had none ends up with
    // exactly one.
    if (exists)
        m_connection.Execute(
            sql::UpdateSkin(row.hue, row.saturation, row.brightness, row.texture, theme, m_userId));
    else
        m_connection.Execute(
            sql::InsertSkin(row.hue, row.saturation, row.brightness, row.texture, theme, m_userId));
}

}  // namespace store
