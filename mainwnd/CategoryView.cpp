// The left-hand column: the trees filled from the catalogue, and one table of
// what each view shows.
#include "CategoryView.h"

#include "TreeItems.h"

#include "external/skin/SkinDLL.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/DataFaultBox.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"
#include "store/CatalogueSession.h"

#include <QAbstractButton>
#include <QTreeWidget>

#include <optional>

using namespace res;

namespace {

// The tree's items are replaced in one go, so a long list is not laid out item by item.
class TreeFill {
public:
    // Painting stays off for the guard's whole scope and is turned on again on every exit from it.
    explicit TreeFill(QTreeWidget* tree) : m_tree(tree) { m_tree->setUpdatesEnabled(false); }
    ~TreeFill() { m_tree->setUpdatesEnabled(true); }
    TreeFill(const TreeFill&) = delete;
    TreeFill& operator=(const TreeFill&) = delete;

private:
    QTreeWidget* m_tree;
};

// A session for one fill, or the CODE:1002 box (owned by the main window) and nothing.
std::optional<store::CatalogueSession> OpenCatalogue(QWidget* owner,
                                                     const store::CatalogueFile& catalogue) {
    // An empty optional means the box has already been shown.
    std::optional<store::CatalogueSession> session = store::CatalogueSession::Open(catalogue);
    if (!session)
        ShowCode1002(owner, platform::MB_OK);
    return session;
}

// What the column shows in each view.
struct ColumnRule {
    // Rows are looked up by this mode. A mode with no row makes Show do nothing.
    ViewMode mode;
    bool homeTree;  // tree 1022 with the tabs
    bool catalogueTree;
    bool caption;         // 1018 with the view's caption
    bool clearCatalogue;  // tree 1021 emptied (the club's keeps its items)
};

// There is one row per view. Home shows the home tree and tabs; titles and cartoons show the
// catalogue tree and caption; the club shows neither tree and is the only row that leaves the
// catalogue tree's items in place.
constexpr ColumnRule kColumnRules[] = {
    {VIEW_HOME, true, false, false, true},
    {VIEW_TITLES, false, true, true, true},
    {VIEW_CARTOONS, false, true, true, true},
    {VIEW_CLUB, false, false, false, false},
};

void ShowOrHide(QWidget* window, bool show) {
    platform::ShowWindow(window, show ? platform::SW_SHOW : platform::SW_HIDE);
}

}  // namespace

// The catalogue is moved in, and the tree pointers stay null until Attach runs.
CategoryView::CategoryView(platform::CDialog& window, store::CatalogueFile catalogue)
    : m_window(window), m_catalogue(std::move(catalogue)) {}

// Must run after the dialog's controls exist, because they are looked up by id. Each handler is
// moved into a lambda with the window as context, so the connection ends with the window; the
// previous-item argument of currentItemChanged is dropped.
void CategoryView::Attach(SelectionHandler onCatalogueSelection, SelectionHandler onHomeSelection) {
    m_treeCatalogue = m_window.GetDlgItemAs<QTreeWidget>(IDC_TREE_CATALOGUE);
    m_treeHome = m_window.GetDlgItemAs<QTreeWidget>(IDC_TREE_HOME);
    m_btnTabLatest = m_window.GetDlgItemAs<QAbstractButton>(IDC_TAB_LATEST);
    QObject::connect(
        m_treeCatalogue, &QTreeWidget::currentItemChanged, &m_window,
        [handler = std::move(onCatalogueSelection)](QTreeWidgetItem* item) { handler(item); });
    QObject::connect(
        m_treeHome, &QTreeWidget::currentItemChanged, &m_window,
        [handler = std::move(onHomeSelection)](QTreeWidgetItem* item) { handler(item); });
}

void CategoryView::SkinTrees() {
    SkinDLL_SubclassWindow(m_treeHome, "tree.videolist");
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
}

// Skipped until Attach has set the tree pointer. The tabs sit side by side at y 106 (x 2, 70 and
// 138), and both trees share one rectangle at y 135 so only the shown one is seen. A height of 600
// gives each tree 600 - 166 = 434 pixels.
void CategoryView::Layout(int /*w*/, int h) {
    if (!m_treeCatalogue)
        return;
    platform::MoveWindow(m_window.GetDlgItem(IDC_TAB_LATEST), 2, 106, 68, 30);
    platform::MoveWindow(m_window.GetDlgItem(IDC_TAB_FAVOURITES), 70, 106, 68, 30);
    platform::MoveWindow(m_window.GetDlgItem(IDC_TAB_HISTORY), 138, 106, 69, 30);
    // The category's caption stands where the tabs stand in the home view.
    platform::MoveWindow(m_window.GetDlgItem(IDC_BTN_NAVTEXT), 2, 106, 205, 29);
    platform::MoveWindow(m_treeHome, 2, 135, 205, h - 166);
    platform::MoveWindow(m_treeCatalogue, 2, 135, 205, h - 166);
}

// Works like the window's own fill, but the title filter is applied after the session closes, so a
// predicate from FilterTitles hides rows at once.
void CategoryView::FillCatalogueTree(const std::string& type) {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(&m_window, m_catalogue);
    if (!catalogue)
        return;
    TreeFill fill(m_treeCatalogue);
    m_treeCatalogue->clear();
    SkinDLL_SubclassWindow(m_treeCatalogue, "tree.videolist");
    int index = 0;
    for (const store::TitleClass& titleClass : catalogue->ClassesOfType(type)) {
        QTreeWidgetItem* classItem = NewSkinnedItem(m_treeCatalogue, titleClass.name);
        QList<QTreeWidgetItem*> titles;
        for (const store::TitleEntry& title : catalogue->TitlesOfClass(titleClass.number))
            titles.append(NewSkinnedItem(m_treeCatalogue, title.name));
        classItem->addChildren(titles);
        m_treeCatalogue->addTopLevelItem(classItem);
        if (index++ == 0)
            classItem->setExpanded(true);
    }
    catalogue.reset();
    ApplyTitleFilter(m_treeCatalogue);
    platform::TrimWorkingSet();
}

// Adds classes without clearing the tree; Show has already emptied it for VIEW_CARTOONS. No title
// filter runs, because ApplyTitleFilter skips cartoon pages.
void CategoryView::FillCartoonTree() {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(&m_window, m_catalogue);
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

// A tab other than "1" or "2" gives the History list. The filter runs before the root is expanded,
// and it never hides the root itself.
void CategoryView::FillHomeTree(const std::string& tab) {
    std::optional<store::CatalogueSession> catalogue = OpenCatalogue(&m_window, m_catalogue);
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
    catalogue.reset();
    ApplyTitleFilter(m_treeHome);
    root->setExpanded(true);
    platform::TrimWorkingSet();
}

// Finds the mode's row and sets every part of the column from it. The caption text is written only
// for rows that show it, and a null caption becomes empty text. The mode is stored before the tree
// is cleared.
void CategoryView::Show(ViewMode mode, const char* caption) {
    for (const ColumnRule& rule : kColumnRules) {
        if (rule.mode != mode)
            continue;
        ShowOrHide(m_treeHome, rule.homeTree);
        ShowTabs(rule.homeTree);
        ShowOrHide(m_window.GetDlgItem(IDC_BTN_NAVTEXT), rule.caption);
        if (rule.caption)
            m_window.SetDlgItemText(IDC_BTN_NAVTEXT, caption ? caption : "");
        ShowOrHide(m_treeCatalogue, rule.catalogueTree);
        m_nViewMode = mode;
        if (rule.clearCatalogue)
            m_treeCatalogue->clear();
        return;
    }
}

// The predicate is stored even before Attach, so a later fill uses it. Once the trees exist, both
// are refiltered at once; an empty predicate shows every title.
void CategoryView::FilterTitles(TitleFilter listed) {
    m_titleListed = std::move(listed);
    if (!m_treeCatalogue)
        return;
    ApplyTitleFilter(m_treeHome);
    ApplyTitleFilter(m_treeCatalogue);
}

// Cartoon pages in the catalogue tree are never filtered. A class of three titles where none
// passes is hidden whole; one where a single title passes stays, showing that title only.
void CategoryView::ApplyTitleFilter(QTreeWidget* tree) {
    if (tree == m_treeCatalogue && m_nViewMode == VIEW_CARTOONS)
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        int listed = 0;
        for (int j = 0; j < group->childCount(); ++j) {
            QTreeWidgetItem* title = group->child(j);
            // With no predicate set, every title counts as shown.
            const bool shown = !m_titleListed || m_titleListed(ItemOwnText(title));
            title->setHidden(!shown);
            listed += shown;
        }
        // The home tree's root stands even when empty.
        if (tree == m_treeCatalogue)
            group->setHidden(m_titleListed && group->childCount() > 0 && listed == 0);
    }
}

// The three tabs are shown or hidden as one.
void CategoryView::ShowTabs(bool show) {
    for (int id : {IDC_TAB_LATEST, IDC_TAB_FAVOURITES, IDC_TAB_HISTORY})
        ShowOrHide(m_window.GetDlgItem(id), show);
}
