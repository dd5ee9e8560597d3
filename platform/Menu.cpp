/*
 * Keeps a menu's items in order along with a default position. TrackPopupMenu hands the menu to
 * the installed hook, or builds a QMenu from it, and sends any nonzero chosen command to the owner
 * dialog.
 */
#include "Menu.h"

#include "Dialog.h"
#include "Gbk.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace platform {
namespace {

MenuHook& Hook() {
    static MenuHook hook;
    return hook;
}

int Run(const CMenu& menu, QPoint screenPoint) {
    QMenu popup;
    const auto& items = menu.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].separator) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(GbkToQString(items[i].text));
        action->setData(items[i].id);
        // Separators still count in i, matching the positions that SetDefaultItem accepts.
        if (static_cast<int>(i) == menu.DefaultItem()) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            popup.setDefaultAction(action);
        }
    }
    QAction* chosen = popup.exec(screenPoint);
    // A dismissed menu gives a null action, reported as command 0.
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

void CMenu::InsertMenuAfter(int afterId, int id, std::string text) {
    auto at = std::find_if(m_items.begin(), m_items.end(), [afterId](const MenuItem& item) {
        return !item.separator && item.id == afterId;
    });
    // With no match, at is end() and the item is appended.
    if (at != m_items.end())
        ++at;
    const int position = static_cast<int>(at - m_items.begin());
    m_items.insert(at, {id, std::move(text), false});
    // Keeps the default on the same item: with default 2, an insert at position 2 makes it 3. A
    // default of -1 never moves.
    if (m_defaultItem >= position)
        ++m_defaultItem;
}

bool CMenu::SetDefaultItem(int position) {
    if (position < 0 || position >= static_cast<int>(m_items.size()) ||
        m_items[static_cast<std::size_t>(position)].separator)
        return false;
    m_defaultItem = position;
    return true;
}

int CMenu::TrackPopupMenu(QPoint screenPoint, CDialog* owner) const {
    const int command =
        Hook() ? Hook()(MenuCall{*this, screenPoint, owner}) : Run(*this, screenPoint);
    if (command != 0 && owner)
        owner->SendCommand(command);
    return command;
}

void SetMenuHook(MenuHook hook) {
    Hook() = std::move(hook);
}

}  // namespace platform
