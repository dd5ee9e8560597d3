// The settings dialog: the cache folder and starting with the desktop session.
#include "Dialogs.h"

#include "res/Strings.h"

namespace res {

using namespace platform;

// Positions and sizes are dialog units of the 8-point font: the edit field spans x 64 to 263, and
// the browse button starts just right of it at 265.
const DialogTemplate& Dialog178() {
    // A function-local static, built once on the first call; every caller then gets the same
    // object.
    static const DialogTemplate dialog{
        178,
        "MS Shell Dlg",
        8,
        306,
        97,
        DS_CAPTION,
        "Lalora设置",
        {
            {IDC_OK, ControlClass::PushButton, "确定", 197, 76, 50, 14, CF_GROUP},
            {IDC_CANCEL, ControlClass::PushButton, "取消", 249, 76, 50, 14},
            {-1, ControlClass::Static, "缓存路径：", 23, 21, 41, 8},
            {IDC_EDIT_CACHE_PATH, ControlClass::Edit, "", 64, 19, 199, 14, 0, kNameCacheFolder},
            {IDC_BTN_BROWSE, ControlClass::PushButton, "...", 265, 19, 19, 14, 0, kNameBrowse},
            {IDC_CHECK_AUTOSTART, ControlClass::CheckBox, kAutostartCheckBox, 23, 48, 149, 10},
        }};
    return dialog;
}

}  // namespace res
