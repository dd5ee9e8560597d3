#pragma once
// The main window as the download worker sees it: bar 1027 and edit 1028.
#include "platform/DialogTemplate.h"
#include "res/dialogs/Dialogs.h"

namespace downloadtest {

inline const platform::DialogTemplate kStandInTemplate{
    103,
    "MS Shell Dlg",
    9,
    200,
    40,
    platform::DS_POPUP,
    "",
    {
        {res::IDC_PROGRESS, platform::ControlClass::Progress, "", 10, 10, 100, 6,
         platform::CF_HIDDEN},
        {res::IDC_EDIT_PROGRESS, platform::ControlClass::Edit, "", 0, 0, 6, 12,
         platform::CF_HIDDEN | platform::CF_DISABLED},
    }};

}  // namespace downloadtest
