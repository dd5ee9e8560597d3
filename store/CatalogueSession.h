#pragma once
// The catalogue as one action sees it: opened for the action, closed when the
// session ends, with a typed query for each thing the program reads or writes.
// Each runs its texts from CatalogueSql once, in the order the program has
// always sent them, and reads the columns of "SELECT *" by their positions
// here and nowhere else. A text the engine rejects reads as no row; failed
// writes are silent, as the program has always treated them.
#include "CatalogueFile.h"
#include "Connection.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// A class of titles (T_Rezodi_Class) of one content type.
struct TitleClass {
    int number = 0;    // what the titles' f_ClassID holds
    std::string name;  // shown as a top-level tree node
};

// A title as the trees and home lists show it: its name, which is also the
// base name of its file.
struct TitleEntry {
    std::string name;
};

// A class of cartoon pages (T_Rezodi_MovieClass).
struct CartoonClass {
    int number = 0;
    std::string name;
};

// A cartoon page (T_Rezodi_MovieList): a web page shown in the movie panel.
struct CartoonPage {
    std::string name;     // what the tree shows
    std::string address;  // what the movie panel opens
};

// The catalogue row a title name finds (T_Rezodi_FileList).
struct CatalogueTitle {
    std::string number;  // f_FileID as text: the favourites' and history's key
    int clicks = 0;      // play count
};

// The user's saved appearance (T_Sys_Skins).
struct SkinRow {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
    std::string texture;  // texture skin item, "" for none
};

// The three lists of the home tree, one per tab.
enum class HomeTab {
    Latest,      // up to 22 titles drawn at random, anew each time
    Favourites,  // every favourite, latest favouriting first
    History,     // the 22 titles started last, latest first
};

enum class FavouriteResult {
    Added,             // a new favourite, count 0
    AlreadyFavourite,  // re-stamped: count plus one, time now
    NotAdded,          // the insert failed (title not in the catalogue, for one)
};

class CatalogueSession {
public:
    // One action's connection to the catalogue; nothing when the file is
    // missing or this key does not read it (the caller tells the user).
    static std::optional<CatalogueSession> Open(const CatalogueFile& file);
    // Starts the slow part of the first Open (the key's stretching) on a
    // thread of its own, while the program does other work.
    static void PrepareToOpen(const CatalogueFile& file);

    // Catalogue tree: the classes of a content type ("1" … "4"), then the
    // titles of each class. Rows in table order.
    std::vector<TitleClass> ClassesOfType(std::string_view type);
    std::vector<TitleEntry> TitlesOfClass(int classNumber);
    // Cartoon tree: the cartoon classes, then the pages of each.
    std::vector<CartoonClass> CartoonClasses();
    std::vector<CartoonPage> PagesOfCartoonClass(int classNumber);
    // Home tree: the list of one tab, in the list's own order.
    std::vector<TitleEntry> HomeList(HomeTab tab);

    // The catalogue row with this title name; the last one when several match.
    std::optional<CatalogueTitle> FindTitle(std::string_view name);
    // A start of the title: its play count plus one, and its history row
    // re-stamped with count plus one or added with count 0. A title the
    // catalogue does not know changes nothing.
    void RecordPlay(std::string_view title);
    // The title added to the favourites, or, when it is one already,
    // re-stamped with count plus one. `beforeRestamp` runs first in that case,
    // so the user is told before anything changes.
    FavouriteResult AddFavourite(std::string_view title,
                                 const std::function<void()>& beforeRestamp);

    // The user's skin row; the last one when there are several.
    std::optional<SkinRow> SavedSkin();
    // Writes `row` over every skin row of the user, or adds one when there is none.
    void SaveSkin(const SkinRow& row, std::string_view theme);

private:
    // A favourites or history row: the title number and its count.
    struct CountedRow {
        std::string number;
        int count = 0;
    };

    CatalogueSession(Connection connection, std::string userId);
    // The last row of a favourites or history query; nothing when none comes.
    std::optional<CountedRow> LastCountedRow(const std::string& sql);
    std::vector<TitleEntry> Titles(const std::string& sql, int nameColumn);

    Connection m_connection;
    std::string m_userId;
};

}  // namespace store
