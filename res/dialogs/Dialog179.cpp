#include "Dialogs.h"

namespace res {

using namespace platform;

// The movie panel: a child of the main window holding nothing but the browser.
const DialogTemplate& Dialog179() {
    static const DialogTemplate dialog{
        179,
        "MS Shell Dlg",
        8,
        316,
        183,
        DS_CHILD,
        "",
        {
            {IDC_WEB_BROWSER, ControlClass::Placeholder, "", 7, 6, 302, 170},
        }};
    return dialog;
}

}  // namespace res
