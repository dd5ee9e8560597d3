#pragma once
// Items of the two catalogue trees: each has its own text, the key that item
// activation uses (a title name or a cartoon page's address, GBK bytes kept
// exactly), and is drawn by the skin from "drawitem.item" with its display text
// as "item.name".
#include <QList>

#include <string>

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

// A new item, not yet in `tree`, already bound to its skin element and display
// text; the caller adds it where it belongs.
QTreeWidgetItem* NewSkinnedItem(QTreeWidget* tree, const std::string& ownText,
                                const std::string& displayText);
inline QTreeWidgetItem* NewSkinnedItem(QTreeWidget* tree, const std::string& text) {
    return NewSkinnedItem(tree, text, text);
}

std::string ItemOwnText(const QTreeWidgetItem* item);
std::string ItemOwnText(const QModelIndex& index);
