#include "Dialogs.h"

namespace res {

using namespace platform;

// The ad panel: a child of the main window holding nothing but the browser.
const DialogTemplate& Dialog177() {
    static const DialogTemplate dialog{
        177,
        "MS Shell Dlg",
        8,
        318,
        182,
        DS_CHILD,
        "",
        {
            {IDC_WEB_BROWSER, ControlClass::Placeholder, "", 7, 7, 303, 168},
        }};
    return dialog;
}

}  // namespace res
