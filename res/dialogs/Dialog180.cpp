#include "Dialogs.h"

#include "res/Strings.h"

namespace res {

using namespace platform;

// The feedback dialog: a captioned pop-up holding nothing but the browser.
const DialogTemplate& Dialog180() {
    static const DialogTemplate dialog{
        180,
        "MS Shell Dlg",
        8,
        350,
        173,
        DS_CAPTION,
        kFeedbackTitle,
        {
            {IDC_WEB_BROWSER, ControlClass::Placeholder, "", 7, 7, 332, 159},
        }};
    return dialog;
}

}  // namespace res
