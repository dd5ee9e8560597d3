/*
 * Keeps the skin state of each top-level window in one process-wide object: the bound element,
 * sub-item values, sub-item visibility and the visibility of sub-items inside event items, keyed
 * by the window pointer. An entry appears on the first write through Track and is erased when the
 * window's destroyed signal fires. Tree items instead keep their element and sub-values in their
 * own item data roles, so that state goes with the item. Every setter emits Changed with the
 * window, or tree, to redraw; SetHsb emits it with null to mean all windows. Getters return
 * nullopt for anything never set, which tells it apart from an empty value.
 */
#include "SkinState.h"

#include <QTreeWidgetItem>
#include <QWidget>

SkinState& SkinState::Instance() {
    // Constructed on the first call and kept until the program ends.
    static SkinState state;
    return state;
}

SkinState::WindowSkin& SkinState::Track(QWidget* window) {
    // try_emplace creates the entry only once, so each window gets one destroyed connection and
    // one erase.
    auto [it, inserted] = m_windows.try_emplace(window);
    if (inserted)
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.erase(window); });
    return it->second;
}

const SkinState::WindowSkin* SkinState::Find(const QWidget* window) const {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

std::optional<std::string> SkinState::ElementOf(const QWidget* window) const {
    const auto* skin = Find(window);
    // An empty element name counts as unbound.
    if (!skin || skin->element.empty())
        return std::nullopt;
    return skin->element;
}

std::optional<std::string> SkinState::SubItemValue(const QWidget* window,
                                                   const std::string& item) const {
    const auto* skin = Find(window);
    if (!skin)
        return std::nullopt;
    auto it = skin->values.find(item);
    // An item never set yields nullopt; a value set to an empty string is returned as an empty
    // string.
    return it == skin->values.end() ? std::nullopt : std::optional(it->second);
}

std::optional<bool> SkinState::SubItemVisible(const QWidget* window,
                                              const std::string& item) const {
    const auto* skin = Find(window);
    if (!skin)
        return std::nullopt;
    auto it = skin->visible.find(item);
    return it == skin->visible.end() ? std::nullopt : std::optional(it->second);
}

std::optional<bool> SkinState::EventSubItemVisible(const QWidget* window,
                                                   const std::string& eventItem,
                                                   const std::string& subItem) const {
    const auto* skin = Find(window);
    if (!skin)
        return std::nullopt;
    // The key is the (event item, sub-item) pair, so the same sub-item name under two event items
    // is kept apart.
    auto it = skin->eventVisible.find({eventItem, subItem});
    return it == skin->eventVisible.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> SkinState::ItemElementOf(const QTreeWidgetItem* item) {
    const QVariant element = item->data(0, kItemElementRole);
    // Invalid until BindItem has stored an element on this item.
    if (!element.isValid())
        return std::nullopt;
    return element.toByteArray().toStdString();
}

std::optional<std::string> SkinState::ItemSubValue(const QTreeWidgetItem* item,
                                                   const std::string& subItem) {
    const QVariantMap values = item->data(0, kItemValuesRole).toMap();
    // Keys are built from Latin-1 the same way SetItemSubValue builds them, so lookups match what
    // was stored.
    auto it = values.find(QString::fromLatin1(subItem.c_str()));
    if (it == values.end())
        return std::nullopt;
    return it->toByteArray().toStdString();
}

void SkinState::SetHsb(SkinHsb hsb) {
    m_hsb = hsb;
    // Null: the shift affects every window.
    emit Changed(nullptr);
}

void SkinState::Bind(QWidget* window, std::string element) {
    Track(window).element = std::move(element);
    emit Changed(window);
}

void SkinState::SetSubItemValue(QWidget* window, std::string item, std::string value) {
    Track(window).values[std::move(item)] = std::move(value);
    emit Changed(window);
}

void SkinState::SetSubItemVisible(QWidget* window, std::string item, bool visible) {
    Track(window).visible[std::move(item)] = visible;
    emit Changed(window);
}

void SkinState::SetEventSubItemVisible(QWidget* window, std::string eventItem, std::string subItem,
                                       bool visible) {
    Track(window).eventVisible[{std::move(eventItem), std::move(subItem)}] = visible;
    emit Changed(window);
}

void SkinState::BindItem(QWidget* tree, QTreeWidgetItem* item, std::string element) {
    // Stored on the item itself, so nothing is tracked per widget; Changed names the tree so it
    // repaints.
    item->setData(0, kItemElementRole, QByteArray::fromStdString(element));
    emit Changed(tree);
}

void SkinState::SetItemSubValue(QWidget* tree, QTreeWidgetItem* item, std::string subItem,
                                std::string value) {
    // data() returns a copy of the map, so it is read, changed and written back whole.
    QVariantMap values = item->data(0, kItemValuesRole).toMap();
    values.insert(QString::fromLatin1(subItem.c_str()), QByteArray::fromStdString(value));
    item->setData(0, kItemValuesRole, values);
    emit Changed(tree);
}
