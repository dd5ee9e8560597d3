#pragma once
// The main window's left-hand column: the view mode, the catalogue tree 1021,
// the home tree 1022 with its tabs 1033-1035, and the category caption 1018.
// It fills the trees from the catalogue (the CODE:1002 box, owned by the
// window, when the catalogue will not open) and shows what each view lists.
#include "ViewMode.h"

#include "store/CatalogueFile.h"

#include <functional>
#include <string>

class QAbstractButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class CDialog;
}

class CategoryView {
public:
    using SelectionHandler = std::function<void(QTreeWidgetItem* item)>;
    // Whether a title (its GBK name) is listed.
    using TitleFilter = std::function<bool(const std::string& title)>;

    // The controls are `window`'s; the trees list `catalogue`.
    CategoryView(platform::CDialog& window, store::CatalogueFile catalogue);
    CategoryView(const CategoryView&) = delete;
    CategoryView& operator=(const CategoryView&) = delete;

    // Binds the trees and tab 1033 (the window's DoDataExchange); a tree's
    // selection changes (TVN_SELCHANGED) go to its handler.
    void Attach(SelectionHandler onCatalogueSelection, SelectionHandler onHomeSelection);
    // Binds both trees to their skin element.
    void SkinTrees();
    // Places the tabs, the caption and the trees for a client area of w × h;
    // nothing before Attach.
    void Layout(int w, int h);

    // Clears and fills tree 1021 with the classes of `type` ("1" … "4") and their titles.
    void FillCatalogueTree(const std::string& type);
    // Fills tree 1021 with cartoon classes and pages; does not clear it first.
    void FillCartoonTree();
    // Clears and fills tree 1022: tab "1" a random list, "2" the favourites,
    // any other the history.
    void FillHomeTree(const std::string& tab);

    // Switches the column to `mode`: which tree, tabs and caption show (the
    // caption text for the title and cartoon views), and tree 1021 emptied
    // for every view but the club's, whose tree keeps its items hidden.
    void Show(ViewMode mode, const char* caption = nullptr);
    ViewMode Mode() const { return m_nViewMode; }

    // From now on the trees list only the titles `listed` lets through (null:
    // every title), the trees as they stand at once; a class left without
    // titles goes with them. Cartoon pages are no titles: always listed.
    void FilterTitles(TitleFilter listed);

private:
    void ShowTabs(bool show);
    void ApplyTitleFilter(QTreeWidget* tree);

    platform::CDialog& m_window;
    const store::CatalogueFile m_catalogue;
    ViewMode m_nViewMode = VIEW_HOME;
    QTreeWidget* m_treeHome = nullptr;
    QTreeWidget* m_treeCatalogue = nullptr;
    QAbstractButton* m_btnTabLatest = nullptr;
    TitleFilter m_titleListed;
};
