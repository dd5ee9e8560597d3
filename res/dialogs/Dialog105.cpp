// The skin chooser's pop-up: four sliders; everything else it shows is drawn
// by the skin element "changeskin".
#include "Dialogs.h"

#include "res/Strings.h"

namespace res {

using namespace platform;

const DialogTemplate& Dialog105() {
    static const DialogTemplate dialog{
        105,
        "宋体",
        10,
        0,
        0,
        DS_POPUP,
        "",
        {
            {IDC_SLIDER_HUE, ControlClass::Trackbar, "", 8, 64, 100, 15, 0, kNameHue},
            {IDC_SLIDER_SATURATION, ControlClass::Trackbar, "", 6, 81, 100, 15, 0, kNameSaturation},
            {IDC_SLIDER_BRIGHTNESS, ControlClass::Trackbar, "", 6, 103, 100, 15, 0,
             kNameBrightness},
            {IDC_SLIDER_TRANSPARENCY, ControlClass::Trackbar, "", 6, 132, 100, 15, 0,
             kNameTransparency},
        }};
    return dialog;
}

}  // namespace res
