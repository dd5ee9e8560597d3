// The category buttons, the home tabs and the two trees they fill from the
// catalogue.
#include "BBDlg.h"

#include "TreeItems.h"

#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/DataFaultBox.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "store/CatalogueSession.h"

#include <QTreeWidget>

#include <optional>

using namespace res;

namespace {

// The tree's items are replaced in one go, so a long list is not laid out item by item.
class TreeFill {
public:
    // Painting of the tree is off from construction to destruction, so every return path after the
    // guard turns it back on.
    explicit TreeFill(QTreeWidget* tree) : m_tree(tree) { m_tree->setUpdatesEnabled(false); }
    ~TreeFill() { m_tree->setUpdatesEnabled(true); }
    // Copying is deleted so that a single fill turns painting back on only once.
    TreeFill(const TreeFill&) = delete;
    TreeFill& operator=(const TreeFill&) = delete;

private:
    QTreeWidget* m_tree;
};

// A session for one fill, or the CODE:1002 box (owned by the main window) and nothing.
std::optional<store::CatalogueSession> OpenCatalogue(QWidget* owner,
                                                     const store::CatalogueFile& catalogue) {
    // The box is shown here on failure, so callers only have to return on an empty optional.
    std::optional<store::CatalogueSession> session = store::CatalogueSession::Open(catalogue);
    if (!session)
        ShowCode1002(owner, platform::MB_OK);
    return session;
}

}  // namespace

// The catalogue is opened before the tree is touched, so a failed open leaves the old items in
// place. Each class of the type becomes a top-level item with its titles as children.
void CBBDlg::FillCatalogueTree(const std::string& type) {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(this, m_catalogue);
    if (!catalogue)
        return;
    TreeFill fill(m_treeCatalogue);
    m_treeCatalogue->clear();
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
    int index = 0;
    // Only the first class is expanded: with classes A and B, index is 0 on A's pass, so A opens
    // and B stays closed.
    for (const store::TitleClass& titleClass : catalogue->ClassesOfType(type)) {
        QTreeWidgetItem* classItem = NewSkinnedItem(m_treeCatalogue, titleClass.name);
        QList<QTreeWidgetItem*> titles;
        // Titles are gathered in a list and added with one addChildren call per class.
        for (const store::TitleEntry& title : catalogue->TitlesOfClass(titleClass.number))
            titles.append(NewSkinnedItem(m_treeCatalogue, title.name));
        classItem->addChildren(titles);
        m_treeCatalogue->addTopLevelItem(classItem);
        if (index++ == 0)
            classItem->setExpanded(true);
    }
    // The session is released once no more rows are needed, before the trim.
    catalogue.reset();
    platform::TrimWorkingSet();
}

// The tree is not cleared here; OnCartoons empties it first. Each page's address goes in as the
// item's own text, which ActivateTitle opens as a web page.
void CBBDlg::FillCartoonTree() {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(this, m_catalogue);
    if (!catalogue)
        return;
    TreeFill fill(m_treeCatalogue);
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
    int index = 0;
    for (const store::CartoonClass& cartoonClass : catalogue->CartoonClasses()) {
        QTreeWidgetItem* classItem = NewSkinnedItem(m_treeCatalogue, cartoonClass.name);
        QList<QTreeWidgetItem*> pages;
        for (const store::CartoonPage& page : catalogue->PagesOfCartoonClass(cartoonClass.number))
            pages.append(NewSkinnedItem(m_treeCatalogue, page.address, page.name));
        classItem->addChildren(pages);
        m_treeCatalogue->addTopLevelItem(classItem);
        if (index++ == 0)
            classItem->setExpanded(true);
    }
}

// Any tab string other than "1" or "2" gives the History list under the watched caption; "3" is
// one such string.
void CBBDlg::FillHomeTree(const std::string& tab) {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(this, m_catalogue);
    if (!catalogue)
        return;
    TreeFill fill(m_treeHome);
    m_treeHome->clear();
    SkinDLL_SubclassWindow(m_treeHome, "tree.videolist");
    const char* caption = kTabWatched;
    store::HomeTab list = store::HomeTab::History;
    if (tab == "1") {
        caption = kTabLatest;
        list = store::HomeTab::Latest;
    } else if (tab == "2") {
        caption = kTabFavourites;
        list = store::HomeTab::Favourites;
    }
    // The root is there even when no row comes.
    QTreeWidgetItem* root = NewSkinnedItem(m_treeHome, caption);
    m_treeHome->addTopLevelItem(root);
    QList<QTreeWidgetItem*> titles;
    for (const store::TitleEntry& title : catalogue->HomeList(list))
        titles.append(NewSkinnedItem(m_treeHome, title.name));
    root->addChildren(titles);
    // The session closes before the root is expanded.
    catalogue.reset();
    root->setExpanded(true);
    platform::TrimWorkingSet();
}

// The three tab buttons are shown or hidden together.
void CBBDlg::ShowTabs(bool show) {
    for (int id : {IDC_TAB_LATEST, IDC_TAB_FAVOURITES, IDC_TAB_HISTORY})
        platform::ShowWindow(GetDlgItem(id), show ? platform::SW_SHOW : platform::SW_HIDE);
}

// The caption control is shown before its text is set.
void CBBDlg::ShowCategoryCaption(const char* caption) {
    platform::ShowWindow(GetDlgItem(IDC_BTN_NAVTEXT), platform::SW_SHOW);
    SetDlgItemText(IDC_BTN_NAVTEXT, caption);
}

// Empties the catalogue tree and shows the home tree with its tabs; the home tree keeps its items.
// On the right the player is hidden, the ad page shows m_strShowAdUrl, and the movie page is
// reset.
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

// Switches the column to the catalogue tree with the caption and empties it. It then sets the
// panels and fills the tree with the classes of the given type.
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
        // While the player is active it is handed an empty path, and the ad page stays hidden.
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

// The caption control is hidden and then shown again by ShowCategoryCaption. The movie page
// replaces the player and the ad, and the tree is emptied before FillCartoonTree adds to it.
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

// The club hides the whole column and every panel, leaving the browser alone on screen. The
// catalogue tree keeps its items.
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

// FillHomeTree maps "1" to Latest, "2" to Favourites and "3" to History.
void CBBDlg::OnTabLatest() {
    FillHomeTree("1");
}

void CBBDlg::OnTabFavourites() {
    FillHomeTree("2");
}

void CBBDlg::OnTabWatched() {
    FillHomeTree("3");
}
