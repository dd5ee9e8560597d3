// The category buttons, the home tabs and the two trees they fill from the
// catalogue.
#include "BBDlg.h"

#include "TreeItems.h"

#include "app/Globals.h"
#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "store/Catalogue.h"
#include "store/CatalogueSql.h"

#include <QTreeWidget>

#include <memory>

using namespace res;

namespace {

std::unique_ptr<CSqlStatement> Query(CDbQoLite& db, const std::string& sql) {
    return std::unique_ptr<CSqlStatement>(db.Prepare(sql.c_str()));
}

// The tree's items are replaced in one go, so a long list is not laid out item by item.
class TreeFill {
public:
    explicit TreeFill(QTreeWidget* tree) : m_tree(tree) { m_tree->setUpdatesEnabled(false); }
    ~TreeFill() { m_tree->setUpdatesEnabled(true); }
    TreeFill(const TreeFill&) = delete;
    TreeFill& operator=(const TreeFill&) = delete;

private:
    QTreeWidget* m_tree;
};

}  // namespace

void CBBDlg::FillCatalogueTree(const std::string& type) {
    std::unique_ptr<CDbQoLite> db = OpenCatalogue(this, platform::MB_OK);
    if (!db)
        return;
    TreeFill fill(m_treeCatalogue);
    m_treeCatalogue->clear();
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
    {
        auto classes = Query(*db, sql::ClassesOfType(type));
        for (int index = 0; classes->NextRow(); ++index) {
            const int classNumber = classes->GetInt(1);
            QTreeWidgetItem* classItem = NewSkinnedItem(m_treeCatalogue, classes->GetText(2));
            QList<QTreeWidgetItem*> titles;
            auto rows = Query(*db, sql::TitlesOfClass(classNumber));
            while (rows->NextRow())
                titles.append(NewSkinnedItem(m_treeCatalogue, rows->GetText(2)));
            classItem->addChildren(titles);
            m_treeCatalogue->addTopLevelItem(classItem);
            if (index == 0)
                classItem->setExpanded(true);
        }
    }
    db.reset();
    platform::TrimWorkingSet();
}

void CBBDlg::FillCartoonTree() {
    std::unique_ptr<CDbQoLite> db = OpenCatalogue(this, platform::MB_OK);
    if (!db)
        return;
    TreeFill fill(m_treeCatalogue);
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
    auto classes = Query(*db, sql::CartoonClasses());
    for (int index = 0; classes->NextRow(); ++index) {
        const int classNumber = classes->GetInt(0);
        QTreeWidgetItem* classItem = NewSkinnedItem(m_treeCatalogue, classes->GetText(1));
        QList<QTreeWidgetItem*> pages;
        auto rows = Query(*db, sql::PagesOfCartoonClass(classNumber));
        while (rows->NextRow()) {
            const std::string name = rows->GetText(2);
            pages.append(NewSkinnedItem(m_treeCatalogue, rows->GetText(3), name));
        }
        classItem->addChildren(pages);
        m_treeCatalogue->addTopLevelItem(classItem);
        if (index == 0)
            classItem->setExpanded(true);
    }
}

void CBBDlg::FillHomeTree(const std::string& tab) {
    std::unique_ptr<CDbQoLite> db = OpenCatalogue(this, platform::MB_OK);
    if (!db)
        return;
    TreeFill fill(m_treeHome);
    m_treeHome->clear();
    SkinDLL_SubclassWindow(m_treeHome, "tree.videolist");
    const char* caption = kTabWatched;
    std::string text = sql::HistoryOfUser(g_strUserId);
    int nameColumn = 5;
    if (tab == "1") {
        caption = kTabLatest;
        text = sql::LatestTitles();
        nameColumn = 2;
    } else if (tab == "2") {
        caption = kTabFavourites;
        text = sql::FavouritesOfUser(g_strUserId);
    }
    // The root is there even when no row comes.
    QTreeWidgetItem* root = NewSkinnedItem(m_treeHome, caption);
    m_treeHome->addTopLevelItem(root);
    {
        QList<QTreeWidgetItem*> titles;
        auto rows = Query(*db, text);
        while (rows->NextRow())
            titles.append(NewSkinnedItem(m_treeHome, rows->GetText(nameColumn)));
        root->addChildren(titles);
    }
    db.reset();
    root->setExpanded(true);
    platform::TrimWorkingSet();
}

void CBBDlg::ShowTabs(bool show) {
    for (int id : {IDC_TAB_LATEST, IDC_TAB_FAVOURITES, IDC_TAB_HISTORY})
        platform::ShowWindow(GetDlgItem(id), show ? platform::SW_SHOW : platform::SW_HIDE);
}

void CBBDlg::ShowCategoryCaption(const char* caption) {
    platform::ShowWindow(GetDlgItem(IDC_BTN_NAVTEXT), platform::SW_SHOW);
    SetDlgItemText(IDC_BTN_NAVTEXT, caption);
}

void CBBDlg::OnHome() {
    m_treeCatalogue->clear();
    platform::ShowWindow(m_treeHome, platform::SW_SHOW);
    ShowTabs(true);
    platform::ShowWindow(GetDlgItem(IDC_BTN_NAVTEXT), platform::SW_HIDE);
    platform::ShowWindow(&m_browser, platform::SW_HIDE);
    platform::ShowWindow(m_treeCatalogue, platform::SW_HIDE);
    m_nViewMode = VIEW_HOME;
    HidePlayerPanel();
    ShowAdPanel(m_strShowAdUrl);
    ResetMoviePanel();
}

void CBBDlg::ShowTitleCategory(const char* caption, const char* type) {
    platform::ShowWindow(m_treeHome, platform::SW_HIDE);
    ShowTabs(false);
    ShowCategoryCaption(caption);
    platform::ShowWindow(m_treeCatalogue, platform::SW_SHOW);
    m_nViewMode = VIEW_TITLES;
    platform::ShowWindow(&m_browser, platform::SW_HIDE);
    m_treeCatalogue->clear();
    // A title that is playing stays on screen.
    if (IsPlayerActive()) {
        PlayTitle("");
        HideAdPanel();
    } else {
        HidePlayerPanel();
        ShowAdPanel(m_strShowAdUrl);
    }
    ResetMoviePanel();
    FillCatalogueTree(type);
    platform::TrimWorkingSet();
}

void CBBDlg::OnSongs() {
    ShowTitleCategory(kCategorySongs, "1");
}

void CBBDlg::OnStories() {
    ShowTitleCategory(kCategoryStories, "2");
}

void CBBDlg::OnKnowledge() {
    ShowTitleCategory(kCategoryKnowledge, "3");
}

void CBBDlg::OnGames() {
    ShowTitleCategory(kCategoryGames, "4");
}

void CBBDlg::OnCartoons() {
    platform::ShowWindow(m_treeHome, platform::SW_HIDE);
    ShowTabs(false);
    platform::ShowWindow(GetDlgItem(IDC_BTN_NAVTEXT), platform::SW_HIDE);
    platform::ShowWindow(m_treeCatalogue, platform::SW_SHOW);
    ShowCategoryCaption(kCategoryCartoons);
    platform::ShowWindow(&m_browser, platform::SW_HIDE);
    m_nViewMode = VIEW_CARTOONS;
    HidePlayerPanel();
    HideAdPanel();
    ShowMoviePanel("");
    m_treeCatalogue->clear();
    FillCartoonTree();
    platform::TrimWorkingSet();
}

void CBBDlg::OnClub() {
    platform::ShowWindow(m_treeHome, platform::SW_HIDE);
    ShowTabs(false);
    platform::ShowWindow(GetDlgItem(IDC_BTN_NAVTEXT), platform::SW_HIDE);
    platform::ShowWindow(m_treeCatalogue, platform::SW_HIDE);
    m_nViewMode = VIEW_CLUB;
    HidePlayerPanel();
    HideAdPanel();
    ResetMoviePanel();
    platform::ShowWindow(&m_browser, platform::SW_SHOW);
    platform::TrimWorkingSet();
    NavigateBrowser(platform::Config::Instance().WebServer() + "/bbad.asp?from=shop");
}

void CBBDlg::OnTabLatest() {
    FillHomeTree("1");
}

void CBBDlg::OnTabFavourites() {
    FillHomeTree("2");
}

void CBBDlg::OnTabWatched() {
    FillHomeTree("3");
}
