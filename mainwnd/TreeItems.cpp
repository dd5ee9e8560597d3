/*
 * Builds catalogue tree items that carry two texts: the visible column-0 text decoded from GBK,
 * and the raw key bytes stored under a private role so they come back byte for byte. The skin then
 * draws each item from its element with the display text, and the two ItemOwnText overloads read
 * the key back from an item or from any cell of its row.
 */
#include "TreeItems.h"

#include "external/skin/SkinDLL.h"
#include "platform/Gbk.h"

#include <QModelIndex>
#include <QTreeWidgetItem>

namespace {

// Well clear of the skin engine's roles.
constexpr int kOwnTextRole = Qt::UserRole + 1;

}  // namespace

QTreeWidgetItem* NewSkinnedItem(QTreeWidget* tree, const std::string& ownText,
                                const std::string& displayText) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, platform::GbkToQString(ownText));
    // Stored as bytes rather than decoded text, so ItemOwnText returns exactly the std::string
    // given here.
    item->setData(0, kOwnTextRole, QByteArray::fromStdString(ownText));
    SkinDLL_TreeCtrl_SetDrawItemSkin(tree, item, "drawitem.item", 0);
    SkinDLL_TreeCtrl_SetDrawItemSubItemValue(tree, item, "item.name", displayText.c_str(), 0);
    return item;
}

std::string ItemOwnText(const QTreeWidgetItem* item) {
    // A null item, or an item made without this role, gives an empty string.
    return item ? item->data(0, kOwnTextRole).toByteArray().toStdString() : std::string();
}

std::string ItemOwnText(const QModelIndex& index) {
    // The key is stored only on column 0, so siblingAtColumn lets an index from any column of the
    // row find it.
    return index.siblingAtColumn(0).data(kOwnTextRole).toByteArray().toStdString();
}
