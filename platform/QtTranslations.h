#pragma once
// Qt's own texts in the program's language: the standard buttons of message
// boxes (是 / 否 / 确定), the folder chooser and every other dialog Qt draws
// itself speak Chinese, as the program's own texts do.
namespace platform {

// Loads Qt's Chinese translations from the system's Qt translations folder
// and makes Chinese the default locale. Call once the application object
// exists and before the first window; later calls do nothing. False when Qt's
// Chinese translations are not installed: Qt's texts then stay English.
bool UseChineseQtTexts();

}  // namespace platform
