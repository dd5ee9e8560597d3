/*
 * Loads the three installed skin package folders under the program directory once, kept in a
 * function-local static; later calls return the first outcome. Each folder is tried even after a
 * failure, because `ok` is the right operand of &&.
 */
#include "InstalledSkin.h"

#include "external/skin/SkinDLL.h"

#include <string>

bool LoadInstalledPackages() {
    static const bool loaded = [] {
        bool ok = true;
        for (const char* folder : {"Themes\\Vantri", "Themes\\VantriBB", "Themes\\changeskin"})
            ok = SkinDLL_LoadSkinResourceFromFolder(
                     (std::string(LALORA_PROGRAM_DIR) + "/" + folder).c_str(),
                     kSkinPackagePassword) &&
                 ok;
        SkinDLL_Menu_EnableSkin(1);
        return ok;
    }();
    return loaded;
}
