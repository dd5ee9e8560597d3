/*
 * Exposes the skin engine's C-style entry points by forwarding each call to two singletons.
 * SkinState records per-widget bindings, sub-item values, visibility and colour settings;
 * SkinEngine loads packages and hooks windows. Null strings become empty std::strings, and a null
 * widget makes a call return 0 without touching either singleton. The redraw arguments are
 * ignored.
 */
#include "SkinDLL.h"

#include "SkinEngine.h"
#include "SkinState.h"

#include <QTreeWidget>

#include <string>
#include <vector>

namespace {
std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}
}  // namespace

// The folder is recorded in SkinState even when LoadPackage fails; the result is 1 only on
// success.
int SkinDLL_LoadSkinResourceFromFolder(const char* folder, const char* password) {
    SkinState::Instance().AddFolder(Text(folder));
    return SkinEngine::Instance().LoadPackage(Text(folder), Text(password)) ? 1 : 0;
}

void SkinDLL_ReadSkinResourcesAhead(std::span<const char* const> folders, const char* password) {
    std::vector<std::string> named;
    for (const char* folder : folders)
        named.push_back(Text(folder));
    SkinEngine::ReadPackagesAhead(named, Text(password));
}

// Unlike SkinDLL_EnableHookSkin, only the menu flag is stored in the state, yet the engine hook is
// switched the same way.
int SkinDLL_Menu_EnableSkin(int enable) {
    SkinEngine::Instance().EnableHook(enable != 0);  // menus are skinned as they appear
    SkinState::Instance().SetMenusSkinned(enable != 0);
    return 1;
}

int SkinDLL_EnableHookSkin(int enable) {
    SkinState::Instance().SetHookEnabled(enable != 0);
    SkinEngine::Instance().EnableHook(enable != 0);
    return 1;
}

// The engine singleton is touched only so that it exists before the colour values are stored; its
// result is unused.
int SkinDLL_SetHSB(int hue, int saturation, int brightness) {
    SkinEngine::Instance();  // sees the change
    SkinState::Instance().SetHsb({hue, saturation, brightness});
    return 1;
}

// The element is bound before Attach, so the state already names it when the engine takes the
// window.
int SkinDLL_SubclassWindow(QWidget* window, const char* element) {
    if (!window)
        return 0;
    SkinState::Instance().Bind(window, Text(element));
    SkinEngine::Instance().Attach(window);
    return 1;
}

int SkinDLL_DirectUI_SetSubItemValue(QWidget* window, const char* item, const char* value,
                                     int /*redraw*/) {
    if (!window)
        return 0;
    SkinState::Instance().SetSubItemValue(window, Text(item), Text(value));
    return 1;
}

int SkinDLL_DirectUI_SetSubItemVisible(QWidget* window, const char* item, int visible,
                                       int /*redraw*/) {
    if (!window)
        return 0;
    SkinState::Instance().SetSubItemVisible(window, Text(item), visible != 0);
    return 1;
}

int SkinDLL_DirectUI_SetEventItemSubItemVisible(QWidget* window, const char* eventItem,
                                                const char* subItem, int visible, int /*redraw*/) {
    if (!window)
        return 0;
    SkinState::Instance().SetEventSubItemVisible(window, Text(eventItem), Text(subItem),
                                                 visible != 0);
    return 1;
}

int SkinDLL_TreeCtrl_SetDrawItemSkin(QTreeWidget* tree, QTreeWidgetItem* item, const char* element,
                                     int /*redraw*/) {
    // Both the tree and the item are needed; if either is null the call returns 0.
    if (!tree || !item)
        return 0;
    SkinState::Instance().BindItem(tree, item, Text(element));
    return 1;
}

int SkinDLL_TreeCtrl_SetDrawItemSubItemValue(QTreeWidget* tree, QTreeWidgetItem* item,
                                             const char* subItem, const char* value,
                                             int /*redraw*/) {
    if (!tree || !item)
        return 0;
    SkinState::Instance().SetItemSubValue(tree, item, Text(subItem), Text(value));
    return 1;
}
